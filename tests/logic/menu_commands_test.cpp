/*
 * Drives the menu handlers against a GameState and a FakeHost, which supplies queued answers to
 * dialogs and records captions, panel texts and drawing calls. A handler is called with both, then
 * the test reads the result from the state or from the host. Being part of the game, the board,
 * history, captures, grid step and skill level sit in the state, while the play mode and the speed
 * are held as ticks and enabled flags of menu items in the host. FormCreate has to run before a
 * handler, and the first FormPaint is what puts the field on show.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "core/game_state.h"
#include "core/texts.h"
#include "game/menu_commands.h"
#include "support/play.h"
#include "view/field.h"

namespace kn {
namespace {

using testing::FakeHost;
using testing::Press;
using testing::Prim;

class Menu : public ::testing::Test {
protected:
    std::unique_ptr<GameState> state = std::make_unique<GameState>();
    // Bound to *state, so state has to be declared above it: members are initialised in the order
    // of declaration.
    GameState& s = *state;
    FakeHost host;

    // The paint after the creation matters: until it has run, FieldShown is 0 and a command such
    // as zoom starts a fresh field.
    void SetUp() override {
        FormCreate(s, host);
        FormPaint(s, host);
    }
    // Leaves a game with something to lose: seven logged dots and one capture. Red's (5, 4), (4,
    // 5), (6, 5) and (5, 6) close round (5, 5), while Green's (1, 1) and (1, 3) are spent
    // elsewhere. The two menu flags are set first, since with ProtKomp ticked the computer would
    // answer the presses.
    void PlayTwoHumansGame() {
        host.SetChecked(MenuItem::ProtKomp, false);
        host.SetEnabled(MenuItem::Redaktor, true);
        // Red's diamond captures Green (5, 5).
        testing::PlayAll(s, host, {{5, 4}, {5, 5}, {4, 5}, {1, 1}, {6, 5}, {1, 3}, {5, 6}});
        ASSERT_EQ(s.CapturedGreen, 1);
    }
};

// --- New game --------------------------------------------------------------

TEST_F(Menu, NewGameAnsweredWithCancelChangesNothing) {
    PlayTwoHumansGame();
    auto before = std::make_unique<GameState>();
    // Copied as raw bytes because the check below compares raw bytes: an ordinary copy need not
    // carry over padding, and memcmp would then report a difference that is none.
    std::memcpy(static_cast<void*>(before.get()), &s, sizeof s);
    host.confirmAnswers = {false};
    NewGClick(s, host);
    EXPECT_EQ(host.confirmations, std::vector<std::string>{"Вы уверены что хотите всё сначала"});
    // A refused confirmation has to end the command before the size box is reached.
    EXPECT_TRUE(host.inputDefaults.empty());
    EXPECT_EQ(std::memcmp(before.get(), &s, sizeof s), 0);
}

TEST_F(Menu, TheSizeBoxComesBackUntilASizeInRangeIsEntered) {
    PlayTwoHumansGame();
    using A = std::optional<std::string>;
    // The box shown before answer i records its default at inputDefaults[i], so an answer shows
    // its effect one place later: "9" is refused and fills the second box, "64" fills the third,
    // and 64 then stays through "300" to the end. The signed, spaced and lettered texts are
    // refused although they contain digits in range.
    host.inputAnswers = {A("9"), A("64"),  A("300"), A("12345678901"), A("1 5"),
                         A(""),  A("-12"), A("+12"), A("12a"),         A("10")};
    NewGClick(s, host);
    // A refused number up to 254 becomes the next default; larger ones and
    // texts that are no number leave the default as it was.
    EXPECT_EQ(host.inputDefaults,
              (std::vector<std::string>{"15", "9", "64", "64", "64", "64", "64", "64", "64", "64"}));
    // Ten answers make ten boxes, so the first accepted size ends the loop.
    EXPECT_EQ(host.inputCaptions, std::vector<std::string>(10, "Кол-во столбцов"));
    EXPECT_EQ(host.inputPrompts, std::vector<std::string>(10, "Введите число от 10 до 63"));
    EXPECT_EQ(s.FieldCols, 10);
    EXPECT_EQ(s.FieldRows, 10);
    EXPECT_EQ(s.HistoryCount, 0);
    // Red's first dot stood here, so an empty cell shows that the old position was wiped and not
    // just resized.
    EXPECT_EQ(s.Board[5][4], CellEmpty);
    EXPECT_EQ(s.CurrentPlayer, 1);
    EXPECT_EQ(host.PanelText(0), "Ходят Красные");
    EXPECT_EQ(host.PanelText(1), "0:0");
    EXPECT_EQ(host.FieldWidth(), FieldWidthPx(s));
}

// Cancelling the box does not call off the new game, which was already confirmed: one box is
// shown, the size stays 15, and the history and captures are still cleared.
TEST_F(Menu, CancellingTheFirstSizeBoxStartsAGameOfTheCurrentSize) {
    PlayTwoHumansGame();
    host.inputAnswers = {std::nullopt};
    NewGClick(s, host);
    EXPECT_EQ(host.inputDefaults.size(), 1u);
    EXPECT_EQ(s.FieldCols, 15);
    EXPECT_EQ(s.HistoryCount, 0);
    EXPECT_EQ(s.CapturedGreen, 0);
}

// Cancel means "keep the size" in the first box alone. Once a size has been refused, a cancelled
// box comes back with the refused number, here 5 three times over, until 12 is accepted.
TEST_F(Menu, ARefusedSizeStaysTheDefaultWhileTheBoxIsCancelled) {
    host.inputAnswers = {std::string("5"), std::nullopt, std::nullopt, std::nullopt, std::string("12")};
    NewGClick(s, host);
    EXPECT_EQ(host.inputDefaults, (std::vector<std::string>{"15", "5", "5", "5", "5"}));
    EXPECT_EQ(s.FieldCols, 12);
    EXPECT_EQ(s.FieldRows, 12);
}

TEST_F(Menu, SizesAtTheLimitsAndWithLeadingZerosAreTaken) {
    // The first element spells out std::pair so that the type of the list can be deduced; the
    // others convert to it. The long text of zeros ends in 20 and is taken, so a size is judged by
    // its value and not by the number of its digits.
    for (auto [text, size] : {std::pair{"63", 63}, {"10", 10}, {"015", 15}, {"00000000000000000020", 20}}) {
        host.inputAnswers = {std::string(text)};
        NewGClick(s, host);
        EXPECT_EQ(s.FieldCols, size) << text;
        EXPECT_EQ(s.FieldRows, size) << text;
    }
}

// Four settings are moved off their starting values before the new game, so a reset of one would
// show: level to 3, speed on, computer off and the grid step from 20 to 21.
TEST_F(Menu, ANewGameKeepsModeLevelSpeedAndZoom) {
    Na3Click(s, host);
    BistrClick(s, host);
    ProtKompClick(s, host);  // two humans
    ShagVvClick(s, host);
    host.inputAnswers = {std::string("20")};
    NewGClick(s, host);
    EXPECT_FALSE(host.Checked(MenuItem::ProtKomp));
    EXPECT_TRUE(host.Checked(MenuItem::Bistr));
    EXPECT_TRUE(host.Checked(MenuItem::Na3));
    EXPECT_EQ(s.SkillLevel, 3);
    EXPECT_EQ(s.CellStep, 21);
}

// --- Zoom ------------------------------------------------------------------

int DotSizeFor(int step) {
    // The table of dot sizes by grid step.
    const struct {
        // Both ends belong to the range, and the rows join without a gap from 5 to 35. Step 24,
        // for instance, gives size 6.
        int from, to, size;
    } table[] = {{5, 15, 3}, {16, 19, 4}, {20, 23, 5}, {24, 27, 6}, {28, 31, 7}, {32, 35, 8}};
    for (const auto& row : table)
        if (step >= row.from && step <= row.to) return row.size;
    // Matches no dot size, so a step outside 5 to 35 fails the comparison in the caller.
    return -1;
}

TEST_F(Menu, ZoomStepsThroughTheDotSizeTableAndStopsAtItsLimits) {
    // From the starting step of 20, fifteen clicks reach the upper limit of 35; the thirty clicks
    // further down cover the whole way back to 5.
    for (int i = 0; i < 15; ++i) {
        ShagVvClick(s, host);
        EXPECT_EQ(s.DotSize, DotSizeFor(s.CellStep)) << int{s.CellStep};
    }
    EXPECT_EQ(s.CellStep, 35);
    EXPECT_EQ(s.DotSize, 8);
    // Emptied here so that a later empty list proves the click at the limit drew nothing, instead
    // of merely redrawing the same scale.
    host.canvas.Clear();
    ShagVvClick(s, host);
    EXPECT_EQ(s.CellStep, 35);
    EXPECT_TRUE(host.canvas.calls.empty());

    for (int i = 0; i < 30; ++i) {
        ShagVnClick(s, host);
        EXPECT_EQ(s.DotSize, DotSizeFor(s.CellStep)) << int{s.CellStep};
    }
    EXPECT_EQ(s.CellStep, 5);
    EXPECT_EQ(s.DotSize, 3);
    host.canvas.Clear();
    ShagVnClick(s, host);
    EXPECT_EQ(s.CellStep, 5);
    EXPECT_TRUE(host.canvas.calls.empty());
}

TEST_F(Menu, FifteenSmallerStepsFromTheStartReachTheSmallestGrid) {
    for (int i = 0; i < 15; ++i) ShagVnClick(s, host);
    EXPECT_EQ(s.CellStep, 5);
    EXPECT_EQ(s.DotSize, 3);
}

TEST_F(Menu, ZoomingMidGameKeepsThePositionAndRedrawsAtTheNewScale) {
    PlayTwoHumansGame();
    auto before = std::make_unique<GameState>(s);
    host.canvas.Clear();
    // Four clicks take the step from 20 to 24, the first step in the row for dot size 6.
    ShagVvClick(s, host);
    ShagVvClick(s, host);
    ShagVvClick(s, host);
    ShagVvClick(s, host);  // 24: dots of half size 6
    EXPECT_TRUE(testing::SameBoard(s, *before));
    EXPECT_EQ(s.CapturedGreen, 1);
    EXPECT_EQ(s.HistoryCount, before->HistoryCount);
    EXPECT_EQ(host.FieldWidth(), FieldWidthPx(s));
    // The last redraw shows Red's (5, 4) at the new scale.
    const int x = CrossingPixel(s, 5), y = CrossingPixel(s, 4);
    bool found = false;
    // The canvas holds the ellipses of all four redraws and of the other dots, so the search asks
    // for one exact match: a red ellipse reaching 6 pixels to either side of the crossing.
    for (const auto& k : host.canvas.Of(Prim::Ellipse))
        found = found || (k.x1 == x - 6 && k.y1 == y - 6 && k.x2 == x + 6 && k.y2 == y + 6 && k.brush == clRed);
    EXPECT_TRUE(found);
}

// Uses its own state and host because the fixture has already painted its window. The click has to
// do both things: show the field and still take the step from 20 to 21.
TEST_F(Menu, ZoomBeforeTheFirstPaintStartsAFreshField) {
    GameState fresh;
    FakeHost h;
    FormCreate(fresh, h);
    ASSERT_EQ(fresh.FieldShown, 0);
    ShagVvClick(fresh, h);
    EXPECT_EQ(fresh.FieldShown, 1);
    EXPECT_EQ(fresh.CellStep, 21);
    EXPECT_EQ(h.PanelText(0), "Ходят Красные");
}

// --- Play modes ------------------------------------------------------------

enum class Mode { Computer, TwoHumans, Editing };

// A mode is a combination of three flags. Editing is two-player mode with Redaktor ticked, and
// against the computer Redaktor is disabled and unticked.
void SetMode(Host& host, Mode m) {
    host.SetChecked(MenuItem::ProtKomp, m == Mode::Computer);
    host.SetEnabled(MenuItem::Redaktor, m != Mode::Computer);
    host.SetChecked(MenuItem::Redaktor, m == Mode::Editing);
}

// One row of the mode table: the mode and player to start from, the handler to call, and the mode
// and status text expected afterwards.
struct Transition {
    const char* what;
    Mode from;
    void (*click)(GameState&, Host&);
    int currentPlayer;
    Mode to;
    const char* panel0;  // nullptr: unchanged
};

// GoogleTest finds this function by its name and uses it to print a parameter; otherwise the
// struct would appear as raw bytes.
void PrintTo(const Transition& t, std::ostream* os) { *os << t.what; }

class Modes : public Menu, public ::testing::WithParamInterface<Transition> {};

// Forces the starting mode through SetMode instead of clicking to it, so a row depends on no
// handler but its own.
TEST_P(Modes, SwitchTheModeAndTheStatusText) {
    const Transition& t = GetParam();
    PlayTwoHumansGame();
    SetMode(host, t.from);
    s.CurrentPlayer = static_cast<std::uint8_t>(t.currentPlayer);
    // A marker text that no handler writes, so a row with nullptr can prove the panel was left
    // alone.
    host.SetPanelText(0, "before");
    auto before = std::make_unique<GameState>(s);

    t.click(s, host);
    EXPECT_EQ(host.Checked(MenuItem::ProtKomp), t.to == Mode::Computer);
    EXPECT_EQ(host.Checked(MenuItem::Redaktor), t.to == Mode::Editing);
    EXPECT_EQ(host.Enabled(MenuItem::Redaktor), t.to != Mode::Computer);
    EXPECT_EQ(host.PanelText(0), t.panel0 ? t.panel0 : "before");
    // The game itself does not change.
    EXPECT_EQ(s.CurrentPlayer, t.currentPlayer);
    EXPECT_TRUE(testing::SameBoard(s, *before));
    EXPECT_EQ(s.HistoryCount, before->HistoryCount);
}

// The two null rows are the ones where the text must stay: turning the computer off, and clicking
// Redaktor while it is disabled. Turning the computer on during editing also has to clear the
// Redaktor tick. The lambda makes the row's text part of the test name, so these texts must be
// unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(
    Table, Modes,
    ::testing::Values(
        Transition{"ComputerToTwoHumans", Mode::Computer, ProtKompClick, 1, Mode::TwoHumans, nullptr},
        Transition{"TwoHumansToComputerRed", Mode::TwoHumans, ProtKompClick, 1, Mode::Computer, "Ходят Красные"},
        Transition{"TwoHumansToComputerGreen", Mode::TwoHumans, ProtKompClick, 2, Mode::Computer, "Ходят Зелёные"},
        Transition{"TwoHumansToEditing", Mode::TwoHumans, RedaktorClick, 1, Mode::Editing, "Ходит любой из игроков"},
        Transition{"EditingToTwoHumansRed", Mode::Editing, RedaktorClick, 1, Mode::TwoHumans, "Ходит Красные"},
        Transition{"EditingToTwoHumansGreen", Mode::Editing, RedaktorClick, 2, Mode::TwoHumans, "Ходят Зелёные"},
        Transition{"EditingToComputer", Mode::Editing, ProtKompClick, 2, Mode::Computer, "Ходят Зелёные"},
        Transition{"EditingIsNotReachableAgainstTheComputer", Mode::Computer, RedaktorClick, 1, Mode::Computer,
                   nullptr}),
    [](const auto& info) { return std::string(info.param.what); });

// The computer takes whichever side is not to move at the switch. Red's dot at (8, 8) leaves Green
// to move, so the next press places a green dot and Red answers at once, giving the turn back to
// Green.
TEST_F(Menu, AfterSwitchingToTheComputerWithGreenToMoveTheComputerPlaysRed) {
    host.SetChecked(MenuItem::ProtKomp, false);
    host.SetEnabled(MenuItem::Redaktor, true);
    Press(s, host, 8, 8);  // Red; Green to move
    ProtKompClick(s, host);
    Press(s, host, 3, 12);
    EXPECT_EQ(s.Board[3][12], CellGreen);
    // The log is indexed by record and then by side, 1 being Red; a column of 0 means that the
    // side has no dot in that record.
    EXPECT_NE(s.MoveLogX[2][1], 0);  // the computer's Red reply
    EXPECT_EQ(s.CurrentPlayer, 2);
}

TEST_F(Menu, ExactlyOneLevelIsTickedAndSetsTheSkill) {
    // The repeated clicks are deliberate: choosing the level already ticked must leave it ticked,
    // where a plain toggle would clear it.
    for (auto click : {Na3Click, Na3Click, Na2Click, Na3Click, Na2Click, Na2Click}) {
        click(s, host);
        // Two unequal flags mean that exactly one of them is set.
        EXPECT_NE(host.Checked(MenuItem::Na2), host.Checked(MenuItem::Na3));
        EXPECT_EQ(s.SkillLevel, host.Checked(MenuItem::Na2) ? 2 : 3);
        EXPECT_EQ(host.Checked(MenuItem::Na2), click == Na2Click);
    }
}

TEST_F(Menu, TheSpeedSwitchToggles) {
    ASSERT_FALSE(host.Checked(MenuItem::Bistr));
    BistrClick(s, host);
    EXPECT_TRUE(host.Checked(MenuItem::Bistr));
    BistrClick(s, host);
    EXPECT_FALSE(host.Checked(MenuItem::Bistr));
}

}  // namespace
}  // namespace kn
