// Every saved game the tests keep, and games played here and saved, go
// through «Экспорт в SGF» and «Импорт из SGF» and come back as the same
// board, score and dots (in played order, one per turn of a two-player
// game) as loading the saved game gives. Fields above 52 are refused.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/game_state.h"
#include "core/texts.h"
#include "game/menu_commands.h"
#include "game/sgf_commands.h"
#include "history/history.h"
#include "history/saved_game.h"
#include "history/sgf.h"
#include "support/play.h"

namespace kn {
namespace {

namespace fs = std::filesystem;
using testing::FakeHost;

// Three steps up from tests/logic/ to the root of the source tree, where fuzz/ and bench/ lie.
// Moving this file to another depth breaks the path.
const fs::path kSource = fs::path(__FILE__).parent_path().parent_path().parent_path();

struct Dot {
    int side, c, r;
    friend bool operator==(const Dot&, const Dot&) = default;
};

// Walks to HistoryPos, not HistoryCount, so turns past the shown position are not asked for. The
// list can therefore be shorter than the log of a game that was stepped back.
std::vector<Dot> Played(const GameState& s) {
    std::vector<Dot> dots;
    ForEachPlayedDot(s, s.HistoryPos, [&](int side, int c, int r) { dots.push_back({side, c, r}); });
    return dots;
}

struct Window {
    // Declared before `s`, since members are initialised in this order and `s` is bound to the
    // object held here.
    std::unique_ptr<GameState> state = std::make_unique<GameState>();
    GameState& s = *state;
    FakeHost host;
    Window() {
        FormCreate(s, host);
        FormPaint(s, host);
    }
};

// Names of parameterised tests hold '/', which would nest directories, so it becomes '-':
// "Games/SgfPlayedRoundTrip" gives "Games-SgfPlayedRoundTrip". The process id keeps parallel runs
// apart, and leftovers under the same name are removed first. Must be called inside a running
// test, as current_test_info() is null elsewhere.
fs::path TempDir() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "-" + info->name();
    std::replace(name.begin(), name.end(), '/', '-');
    const fs::path dir = fs::temp_directory_path() / ("sgf-" + name + "-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

// Drops the first line of the record. Without a line break, find gives npos, npos + 1 wraps to 0
// and the whole text comes back.
std::string MovesOf(const std::string& record) { return record.substr(record.find('\n') + 1); }

// Loads `knv`, exports it, imports the export in a fresh window and
// compares. False when the file does not load at all.
bool RoundTrip(const fs::path& knv, const fs::path& dir) {
    Window a;
    a.host.openNames.push_back(knv.string());
    LoadGClick(a.s, a.host);
    if (!a.host.messages.empty()) return false;

    const fs::path sgf = dir / (knv.stem().string() + ".sgf");
    // Given without an extension; the export has to write the file as `sgf` names it, or the
    // import below finds nothing.
    a.host.saveNames.push_back((dir / knv.stem()).string());
    ExportSgfClick(a.s, a.host);
    // The name queued above must still be waiting afterwards: the refusal comes before any save
    // dialog takes it.
    if (a.s.FieldCols > kMaxSgfField) {
        const std::string n = std::to_string(a.s.FieldCols);
        EXPECT_EQ(a.host.messages,
                  std::vector<std::string>{"Поле " + n + " × " + n +
                                           " нельзя записать в SGF: в этом формате поле не больше 52 × 52"});
        EXPECT_EQ(a.host.saveNames.size(), 1u) << "no dialog for a field that cannot be written";
        EXPECT_FALSE(fs::exists(sgf));
        return true;
    }
    EXPECT_TRUE(a.host.messages.empty()) << a.host.messages.front();

    Window b;
    b.host.openNames.push_back(sgf.string());
    ImportSgfClick(b.s, b.host);
    EXPECT_TRUE(b.host.messages.empty()) << b.host.messages.front();
    EXPECT_EQ(b.s.FieldCols, a.s.FieldCols);
    EXPECT_TRUE(testing::SameBoard(a.s, b.s));
    EXPECT_EQ(b.s.CapturedRed, a.s.CapturedRed);
    EXPECT_EQ(b.s.CapturedGreen, a.s.CapturedGreen);
    EXPECT_EQ(b.host.PanelText(1), a.host.PanelText(1));
    const std::vector<Dot> dots = Played(a.s);
    EXPECT_TRUE(Played(b.s) == dots);
    // A turn of `a` can hold a dot and its reply, while `b` has one record per dot: 5 full turns
    // there become 10 here. That is why the count is compared with the dots and not with
    // a.s.HistoryCount.
    EXPECT_EQ(b.s.HistoryCount, dots.size());
    EXPECT_EQ(b.s.HistoryPos, b.s.HistoryCount);
    // Column 0 means the side placed no dot in that turn. The two tests must differ, so exactly
    // one side has a dot in each record.
    for (int t = 1; t <= b.s.HistoryCount; ++t) EXPECT_NE(b.s.MoveLogX[t][1] == 0, b.s.MoveLogX[t][2] == 0) << t;
    EXPECT_FALSE(b.host.Checked(MenuItem::ProtKomp));
    EXPECT_FALSE(b.host.Checked(MenuItem::Redaktor));

    // Exported again, the game writes the same nodes.
    std::string first, again, message;
    EXPECT_TRUE(SgfText(a.s, {}, "", first, message));
    EXPECT_TRUE(SgfText(b.s, {}, "", again, message));
    EXPECT_EQ(MovesOf(again), MovesOf(first));
    return true;
}

TEST(SgfRoundTrip, EverySavedGameOfTheTestsAndTheBenchmarks) {
    const fs::path dir = TempDir();
    int loaded = 0, files = 0;
    for (const fs::path& folder : {kSource / "fuzz" / "corpus" / "load_game", kSource / "bench" / "positions"}) {
        ASSERT_TRUE(fs::is_directory(folder)) << folder;
        for (const auto& entry : fs::directory_iterator(folder)) {
            // Other files in these folders are passed over and not counted.
            if (entry.path().extension() != ".knv") continue;
            ++files;
            SCOPED_TRACE(entry.path().string());
            // rfind from position 0 can match only at the start, so the comparison with 0 is true
            // for names that do not begin with "bad_".
            const bool loads = RoundTrip(entry.path(), dir);
            // Only the files kept to be refused do not load.
            EXPECT_EQ(loads, entry.path().filename().string().rfind("bad_", 0) != 0);
            loaded += loads;
        }
    }
    // Lower bounds, so that new saved games need no change here, while a nearly empty folder
    // cannot pass with nothing checked.
    EXPECT_GE(files, 15);
    EXPECT_GE(loaded, 11);
    fs::remove_all(dir);
}

// Games played against the computer, saved through the file menu.
struct PlayedCase {
    // Becomes the last part of the test's name, so it must be unique and hold only letters, digits
    // or underscores.
    const char* name;
    int size, level, human;
    bool stepBack;
};

class SgfPlayedRoundTrip : public ::testing::TestWithParam<PlayedCase> {};

TEST_P(SgfPlayedRoundTrip, GivesTheSavedGame) {
    const PlayedCase& k = GetParam();
    const fs::path dir = TempDir();
    Window w;
    // Queued before the click, which asks for the field size.
    w.host.inputAnswers.push_back(std::to_string(k.size));
    NewGClick(w.s, w.host);
    if (k.level == 3) Na3Click(w.s, w.host);
    w.s.CurrentPlayer = static_cast<std::uint8_t>(k.human);
    // Presses spread over the middle of the field, skipping taken crossings.
    unsigned seed = static_cast<unsigned>(k.size * 31 + k.level * 7 + k.human);
    // At most 14 columns and rows around the middle, to bring the dots close together: size 10
    // gives 1..10, size 30 gives 9..22, size 52 gives 20..33.
    const int span = std::min(k.size, 14), from = (k.size - span) / 2 + 1;
    for (int presses = 0; presses < 40 && !BoardFull(w.s); ++presses) {
        // Unsigned overflow wraps by definition, so each case tries the same presses on every run.
        // Column and row come from higher bits, as the low bits of such a generator repeat
        // quickly.
        seed = seed * 1103515245u + 12345u;
        const int c = from + static_cast<int>((seed >> 8) % static_cast<unsigned>(span));
        const int r = from + static_cast<int>((seed >> 20) % static_cast<unsigned>(span));
        // A taken crossing still uses up one of the 40 presses.
        if (w.s.Board[c][r] == CellEmpty) testing::Press(w.s, w.host, c, r);
    }
    // Guards against a game too short to test anything, and leaves turns for the two steps back.
    ASSERT_GT(w.s.HistoryCount, 10);
    if (k.stepBack) {
        UndoMove(w.s, w.host);
        UndoMove(w.s, w.host);
    }
    w.host.saveNames.push_back((dir / "game").string());
    SaveGClick(w.s, w.host);
    // A game that ended during play may leave its closing message last; any other last message
    // fails the test.
    ASSERT_TRUE(w.host.messages.empty() || w.host.messages.back() == text::kGameOver);
    EXPECT_TRUE(RoundTrip(dir / "game.knv", dir));
    fs::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(Games, SgfPlayedRoundTrip,
                         ::testing::Values(PlayedCase{"Red10", 10, 2, 1, false}, PlayedCase{"Green15", 15, 2, 2, false},
                                           PlayedCase{"Green15SteppedBack", 15, 3, 2, true},
                                           PlayedCase{"Red30Level3", 30, 3, 1, false},
                                           PlayedCase{"Green52", 52, 2, 2, true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kn
