/*
 * Drives undo, redo, the moves menu and the last-dot flash on a GameState, with a FakeHost
 * recording drawing, panel texts and waits. Presses fill the move log: HistoryPos is the turn the
 * board shows and HistoryCount the last one logged, so undo lowers only the first, and redo can
 * climb back until a new press cuts the rest. Against the computer a turn holds a dot of both
 * sides, between humans just one, which decides whether a step changes the side to move. The
 * recorded canvas is cleared before a measured step, so that earlier drawing does not count.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "core/game_state.h"
#include "core/texts.h"
#include "history/history.h"
#include "support/play.h"
#include "view/field.h"

namespace kn {
namespace {

using testing::FakeHost;
using testing::Press;
using testing::Prim;

class Steps : public ::testing::Test {
protected:
    // Must stay declared before s: members are initialised in declaration order, and s binds to
    // *state.
    std::unique_ptr<GameState> state = std::make_unique<GameState>();
    GameState& s = *state;
    FakeHost host;

    void StartAgainstComputer() {
        FormCreate(s, host);
        FormPaint(s, host);
    }
    void StartEditing() {
        testing::StartTwoHumans(s, host);
        host.SetChecked(MenuItem::Redaktor, true);
    }
    // A free crossing away from the dots so far, for presses whose place
    // does not matter.
    std::pair<int, int> FreeCrossing() const {
        // Starting at 2 and ending one short of the edge keeps columns c - 1 and c + 1 on the
        // field.
        for (int c = 2; c <= s.FieldCols - 1; c += 3)
            for (int r = 2; r <= s.FieldRows - 1; r += 3)
                if (s.Board[c][r] == CellEmpty && s.Board[c - 1][r] == CellEmpty && s.Board[c + 1][r] == CellEmpty)
                    return {c, r};
        return {1, 1};
    }
    // The items are read after HodyClick because that call brings them up to date with the
    // position. The order is undo, redo, last dot, which the tests rely on when they index the
    // result.
    std::vector<bool> MovesMenu() {
        HodyClick(s, host);
        return {host.Enabled(MenuItem::Undo), host.Enabled(MenuItem::Redo), host.Enabled(MenuItem::LastDot)};
    }
};

// The dots of turns 1..upTo lie on the board with their side; those of the
// later turns up to HistoryCount do not.
void ExpectBoardShowsTurns(const GameState& s, int upTo) {
    // Runs to HistoryCount, not HistoryPos, so that undone turns still in the log are checked to
    // be off the board. Live dots are compared with the side's number, so this suits only
    // positions without captures: a captured dot has another cell value.
    for (int t = 1; t <= s.HistoryCount; ++t)
        for (int side = 1; side <= 2; ++side) {
            const int c = s.MoveLogX[t][side], r = s.MoveLogY[t][side];
            // Column 0 marks a side that placed no dot in this turn.
            if (c == 0) continue;
            if (t <= upTo)
                EXPECT_EQ(s.Board[c][r], side) << "turn " << t << " side " << side;
            else
                EXPECT_EQ(s.Board[c][r], CellEmpty) << "turn " << t << " side " << side;
        }
}

TEST_F(Steps, AgainstTheComputerOneStepIsATurnOfTwoDots) {
    StartAgainstComputer();
    Press(s, host, 8, 8);
    auto [c, r] = FreeCrossing();
    Press(s, host, c, r);
    // Two presses make two turns, not four, as each answer is logged in the same turn as the press
    // before it.
    ASSERT_EQ(s.HistoryCount, 2);
    ASSERT_NE(s.MoveLogX[2][2], 0);  // the computer answered
    const auto board2 = std::make_unique<GameState>(s);

    UndoMove(s, host);
    EXPECT_EQ(s.HistoryPos, 1);
    // The count stays at 2 after the undo; that is what lets the redo below find turn 2.
    EXPECT_EQ(s.HistoryCount, 2);
    EXPECT_EQ(s.CurrentPlayer, 1);
    EXPECT_EQ(s.LastWasTurn, 0);
    EXPECT_EQ(host.PanelText(0), "Ходят Красные");
    ExpectBoardShowsTurns(s, 1);

    RedoMove(s, host);
    EXPECT_EQ(s.HistoryPos, 2);
    EXPECT_EQ(s.CurrentPlayer, 1);
    ExpectBoardShowsTurns(s, 2);
    EXPECT_TRUE(testing::SameBoard(s, *board2));
}

TEST_F(Steps, BetweenTwoHumansOneStepIsOneDotAndTheMoveChangesHands) {
    testing::StartTwoHumans(s, host);
    testing::PlayAll(s, host, {{3, 3}, {7, 7}, {3, 7}});
    ASSERT_EQ(s.CurrentPlayer, 2);

    UndoMove(s, host);  // Red's (3, 7) goes: Red is to move again
    EXPECT_EQ(s.Board[3][7], CellEmpty);
    EXPECT_EQ(s.CurrentPlayer, 1);
    EXPECT_EQ(host.PanelText(0), "Ходят Красные");
    UndoMove(s, host);  // Green's (7, 7) goes
    EXPECT_EQ(s.Board[7][7], CellEmpty);
    EXPECT_EQ(s.Board[3][3], CellRed);
    EXPECT_EQ(s.CurrentPlayer, 2);
    EXPECT_EQ(host.PanelText(0), "Ходят Зелёные");

    RedoMove(s, host);
    EXPECT_EQ(s.Board[7][7], CellGreen);
    EXPECT_EQ(s.CurrentPlayer, 1);
    EXPECT_EQ(s.HistoryCount, 3);
}

TEST_F(Steps, InEditingTheSideToMoveIsLeftAlone) {
    StartEditing();
    Press(s, host, 3, 3, MouseButton::Left);
    Press(s, host, 4, 4, MouseButton::Right);
    // The right button put a Green dot, yet the move did not pass to Red as it would in play. Both
    // steps below must keep this 2.
    ASSERT_EQ(s.CurrentPlayer, 2);
    UndoMove(s, host);
    EXPECT_EQ(s.CurrentPlayer, 2);
    EXPECT_EQ(s.Board[4][4], CellEmpty);
    RedoMove(s, host);
    EXPECT_EQ(s.CurrentPlayer, 2);
    EXPECT_EQ(s.Board[4][4], CellGreen);
}

TEST_F(Steps, PlayingAfterSteppingBackCutsTheLog) {
    testing::StartTwoHumans(s, host);
    testing::PlayAll(s, host, {{3, 3}, {7, 7}, {3, 7}, {7, 3}});
    UndoMove(s, host);
    UndoMove(s, host);
    ASSERT_EQ(s.HistoryPos, 2);
    ASSERT_EQ(s.CurrentPlayer, 1);
    // With four turns logged and the position at 2, this dot becomes turn 3 and the old turns 3
    // and 4 are dropped.
    Press(s, host, 10, 10);
    EXPECT_EQ(s.HistoryCount, 3);
    EXPECT_EQ(s.HistoryPos, 3);
    EXPECT_EQ(s.MoveLogX[3][1], 10);
    // Turn 4 must be zeroed for both sides, since a nonzero column would read as a dot.
    EXPECT_EQ(s.MoveLogX[4][1], 0);
    EXPECT_EQ(s.MoveLogX[4][2], 0);
    EXPECT_FALSE(MovesMenu()[1]);
    const auto before = std::make_unique<GameState>(s);
    RedoMove(s, host);
    EXPECT_EQ(s.HistoryPos, 3);
    EXPECT_EQ(s.CurrentPlayer, before->CurrentPlayer);
    EXPECT_EQ(s.Board[3][7], CellEmpty);
}

// A byte copy, so that a later comparison sees every byte, padding included.
std::unique_ptr<GameState> Snapshot(const GameState& s) {
    auto copy = std::make_unique<GameState>();
    // Copies raw memory, so a GameState member that owns memory, such as a std::string, would
    // break this.
    std::memcpy(static_cast<void*>(copy.get()), &s, sizeof s);
    return copy;
}

TEST_F(Steps, StepsAtTheEndsOfTheLogDoNothing) {
    testing::StartTwoHumans(s, host);
    Press(s, host, 3, 3);
    // The first pass redoes at the end of the log; the second takes back the only dot, then tries
    // to undo once more from turn 0.
    for (bool back : {false, true}) {
        if (back) UndoMove(s, host);  // now at the start of the log
        host.canvas.Clear();
        const auto panel = host.PanelText(0);
        const auto before = Snapshot(s);
        back ? UndoMove(s, host) : RedoMove(s, host);
        EXPECT_EQ(std::memcmp(before.get(), &s, sizeof s), 0) << back;
        EXPECT_TRUE(host.canvas.calls.empty()) << back;
        EXPECT_EQ(host.PanelText(0), panel) << back;
    }
}

TEST_F(Steps, CapturesAreUndoneAndRedoneWithTheScore) {
    testing::StartTwoHumans(s, host);
    // Red's diamond around Green (5, 5); Red's last dot closes it.
    testing::PlayAll(s, host, {{5, 4}, {5, 5}, {4, 5}, {1, 1}, {6, 5}, {1, 3}, {5, 6}});
    ASSERT_EQ(s.CapturedGreen, 1);

    // Lines of width 3 come with a capture. Clearing before each step means that only what that
    // step drew is counted: none after the undo, some after the redo.
    host.canvas.Clear();
    UndoMove(s, host);
    EXPECT_EQ(s.Board[5][5], CellGreen);
    EXPECT_EQ(s.CapturedGreen, 0);
    EXPECT_EQ(host.PanelText(1), "0:0");
    EXPECT_TRUE(host.canvas.LinesOfWidth(3).empty());

    host.canvas.Clear();
    RedoMove(s, host);
    EXPECT_EQ(s.Board[5][5], CellGreenCaptured);
    EXPECT_EQ(s.CapturedGreen, 1);
    // The second figure is CapturedGreen, so one captured Green dot reads 0:1.
    EXPECT_EQ(host.PanelText(1), "0:1");
    EXPECT_FALSE(host.canvas.LinesOfWidth(3).empty());
}

TEST_F(Steps, MovesMenuFollowsThePosition) {
    StartAgainstComputer();
    EXPECT_EQ(MovesMenu(), (std::vector<bool>{false, false, false}));
    Press(s, host, 8, 8);
    EXPECT_EQ(MovesMenu(), (std::vector<bool>{true, false, true}));
    UndoMove(s, host);
    // Back at turn 0 there is no dot to show, so the last-dot item goes off together with undo,
    // while redo comes on.
    EXPECT_EQ(MovesMenu(), (std::vector<bool>{false, true, false}));
    RedoMove(s, host);
    EXPECT_EQ(MovesMenu(), (std::vector<bool>{true, false, true}));
}

TEST_F(Steps, LastDotStaysDisabledBetweenTwoHumansButNotInEditing) {
    testing::StartTwoHumans(s, host);
    testing::PlayAll(s, host, {{3, 3}, {7, 7}});
    EXPECT_FALSE(MovesMenu()[2]);
    host.SetChecked(MenuItem::Redaktor, true);
    Press(s, host, 9, 9, MouseButton::Right);
    EXPECT_TRUE(MovesMenu()[2]);
}

TEST_F(Steps, FlashBlinksTheLastDotSixTimesAndEndsInItsColour) {
    StartAgainstComputer();
    Press(s, host, 8, 8);
    ASSERT_EQ(s.LastPlayer, 2);
    // The computer, side 2, answered within turn 1, so its dot is the last one and lies at [1][2].
    const int c = s.MoveLogX[1][2], r = s.MoveLogY[1][2];
    const int x = CrossingPixel(s, c), y = CrossingPixel(s, r), d = s.DotSize;
    host.canvas.Clear();
    host.waits.clear();
    const auto before = std::make_unique<GameState>(s);

    FlashLastDot(s, host);
    const auto& calls = host.canvas.calls;
    // Six blinks of two ellipses each: even calls draw a black one of radius 3, odd calls the
    // green dot at its full size. Call 11, the last, is odd, so the dot is left in its own colour.
    ASSERT_EQ(calls.size(), 12u);
    for (std::size_t i = 0; i < calls.size(); ++i) {
        const auto& k = calls[i];
        EXPECT_EQ(k.prim, Prim::Ellipse);
        if (i % 2 == 0) {
            EXPECT_EQ(k.pen, clBlack);
            EXPECT_EQ(k.brush, clBlack);
            EXPECT_EQ((std::vector<int>{k.x1, k.y1, k.x2, k.y2}), (std::vector<int>{x - 3, y - 3, x + 3, y + 3}));
        } else {
            EXPECT_EQ(k.pen, clGreen);
            EXPECT_EQ(k.brush, clGreen);
            EXPECT_EQ((std::vector<int>{k.x1, k.y1, k.x2, k.y2}), (std::vector<int>{x - d, y - d, x + d, y + d}));
        }
    }
    EXPECT_EQ(host.waits, std::vector<int>(12, 200));
    // The flash only draws: the board and the position in the log must come out unchanged.
    EXPECT_TRUE(testing::SameBoard(s, *before));
    EXPECT_EQ(s.HistoryPos, before->HistoryPos);
}

TEST_F(Steps, FlashDoesNothingWithoutADotOfTheLastPlayerHere) {
    testing::StartTwoHumans(s, host);
    host.canvas.Clear();
    FlashLastDot(s, host);  // no dot yet in this run
    Press(s, host, 3, 3);
    UndoMove(s, host);  // turn 0 holds no dot
    host.canvas.Clear();
    FlashLastDot(s, host);
    EXPECT_TRUE(host.canvas.calls.empty());
    // The waits are not cleared in this test, so this covers the first flash too, whose drawing
    // was wiped by the second clear.
    EXPECT_TRUE(host.waits.empty());
}

}  // namespace
}  // namespace kn
