// The game record of the engine mode and the match: the game's own rules,
// the window's log shape, and undo as if the dot had never been played.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "history/file_io.h"
#include "history/saved_game.h"
#include "match/game_record.h"
#include "support/play.h"
#include "support/recording_canvas.h"
#include "support/seeded_random.h"

namespace kn::match {
namespace {

// Everything a dot changes, compared whole.
std::string Difference(const GameState& a, const GameState& b) {
    if (std::memcmp(a.Board, b.Board, sizeof a.Board) != 0) return "Board";
    if (std::memcmp(a.Chains, b.Chains, sizeof a.Chains) != 0) return "Chains";
    if (a.NextChain != b.NextChain) return "NextChain";
    if (std::memcmp(a.Candidates, b.Candidates, sizeof a.Candidates) != 0) return "Candidates";
    if (a.HistoryCount != b.HistoryCount || a.HistoryPos != b.HistoryPos) return "log counters";
    for (int t = 0; t <= a.HistoryCount; ++t)
        for (int p = 1; p <= 2; ++p)
            if (a.MoveLogX[t][p] != b.MoveLogX[t][p] || a.MoveLogY[t][p] != b.MoveLogY[t][p] ||
                a.MoveLogFirst[t] != b.MoveLogFirst[t])
                return "log record " + std::to_string(t);
    if (a.CapturedRed != b.CapturedRed || a.CapturedGreen != b.CapturedGreen) return "score";
    if (a.AreaLeft != b.AreaLeft || a.AreaTop != b.AreaTop || a.AreaRight != b.AreaRight ||
        a.AreaBottom != b.AreaBottom)
        return "Area";
    return "";
}

struct LogCase {
    const char* sides;  // the colours in the order played, R or G
    int records;
    const char* firsts;  // MoveLogFirst of each record: 0 or 2
};

class GameRecordLog : public ::testing::TestWithParam<LogCase> {};

TEST_P(GameRecordLog, KeepsTurnsAsTheWindowDoes) {
    const LogCase& c = GetParam();
    GameRecord g(15);
    int col = 2;
    for (const char* p = c.sides; *p; ++p, col += 2) ASSERT_TRUE(g.Play(*p == 'R' ? 1 : 2, col, 3));
    const GameState& s = g.State();
    ASSERT_EQ(s.HistoryCount, c.records);
    EXPECT_EQ(s.HistoryPos, c.records);
    for (int r = 1; r <= c.records; ++r) EXPECT_EQ(s.MoveLogFirst[r], c.firsts[r - 1] - '0') << "record " << r;
    // Every dot stands where it was played, in some record, in its side's slot.
    col = 2;
    for (const char* p = c.sides; *p; ++p, col += 2) {
        const int side = *p == 'R' ? 1 : 2;
        bool logged = false;
        for (int r = 1; r <= c.records; ++r) logged |= s.MoveLogX[r][side] == col && s.MoveLogY[r][side] == 3;
        EXPECT_TRUE(logged) << "the dot at column " << col;
    }
}

INSTANTIATE_TEST_SUITE_P(Orders, GameRecordLog,
                         ::testing::Values(LogCase{"RGRG", 2, "00"}, LogCase{"GRGR", 2, "22"}, LogCase{"RRG", 2, "00"},
                                           LogCase{"RGGR", 2, "02"}, LogCase{"GGG", 3, "222"}, LogCase{"RGR", 2, "00"},
                                           LogCase{"R", 1, "0"}));

// The same dots as presses of two humans in the window: the same board,
// chains, Area and score, and the saved file loads back to that board.
TEST(GameRecord, PlaysByTheWindowsRules) {
    kn::testing::SeededRandom random(5);
    GameRecord g(12);
    auto window = std::make_unique<GameState>();
    kn::testing::FakeHost host;
    kn::testing::StartTwoHumans(*window, host);
    window->FieldCols = window->FieldRows = 12;
    DrawField(*window, host, false);
    int side = 1;
    while (!g.Full()) {
        int c = 0, r = 0;
        do {
            c = random.Between(1, 12);
            r = random.Between(1, 12);
        } while (!g.Free(c, r));
        ASSERT_TRUE(g.Play(side, c, r));
        kn::testing::Press(*window, host, c, r);
        side = 3 - side;
        const GameState& s = g.State();
        ASSERT_EQ(std::memcmp(s.Board, window->Board, sizeof s.Board), 0) << g.DotCount();
        ASSERT_EQ(std::memcmp(s.Chains, window->Chains, sizeof s.Chains), 0) << g.DotCount();
        ASSERT_EQ(s.CapturedRed, window->CapturedRed);
        ASSERT_EQ(s.CapturedGreen, window->CapturedGreen);
        ASSERT_EQ(s.AreaRight, window->AreaRight);
    }
    ASSERT_GT(g.State().CapturedRed + g.State().CapturedGreen, 0);

    kn::testing::FakeHost loadHost;
    const std::string name = ::testing::TempDir() + "game_record_test.knv";
    ASSERT_FALSE(ReplaceFileContents(name, SavedGameText(g.State())));
    loadHost.openNames.push_back(name);
    auto fresh = std::make_unique<GameState>();
    kn::testing::StartTwoHumans(*fresh, loadHost);
    LoadGClick(*fresh, loadHost);
    ASSERT_TRUE(loadHost.messages.empty());
    EXPECT_EQ(std::memcmp(fresh->Board, g.State().Board, sizeof fresh->Board), 0);
    EXPECT_EQ(fresh->CapturedRed, g.State().CapturedRed);
    EXPECT_EQ(fresh->CapturedGreen, g.State().CapturedGreen);
    EXPECT_EQ(fresh->HistoryCount, g.State().HistoryCount);
}

// Undoing back to any earlier dot gives exactly the game of those dots.
TEST(GameRecord, UndoGivesTheGameWithoutTheDot) {
    kn::testing::SeededRandom random(9);
    std::vector<std::unique_ptr<GameRecord>> after;  // the game after 0, 1, 2, ... dots
    GameRecord g(10);
    after.push_back(std::make_unique<GameRecord>(g));
    // Dots crowded on the middle of the field, so that rings close.
    for (int i = 0; i < 40; ++i) {
        int c = 0, r = 0;
        do {
            c = random.Between(3, 9);
            r = random.Between(3, 9);
        } while (!g.Free(c, r));
        // Mostly in turn, now and then the same colour twice.
        const int side = random.Percent(85) ? 1 + g.DotCount() % 2 : 1 + random.Below(2);
        ASSERT_TRUE(g.Play(side, c, r));
        after.push_back(std::make_unique<GameRecord>(g));
    }
    ASSERT_GT(g.State().CapturedRed + g.State().CapturedGreen, 0);
    for (int k = static_cast<int>(after.size()) - 2; k >= 0; --k) {
        ASSERT_TRUE(g.Undo());
        ASSERT_EQ(g.DotCount(), k);
        ASSERT_EQ(Difference(g.State(), after[static_cast<std::size_t>(k)]->State()), "") << "after " << k << " dots";
    }
    EXPECT_FALSE(g.Undo());
}

TEST(GameRecord, RefusesWhatCannotBePlayed) {
    GameRecord g(15);
    // Green's diamond around Red's (5, 5) captures it.
    ASSERT_TRUE(g.Play(1, 5, 5));
    for (auto [c, r] : {std::pair{4, 5}, {5, 4}, {6, 5}, {5, 6}}) ASSERT_TRUE(g.Play(2, c, r));
    ASSERT_EQ(g.State().Board[5][5], CellRedCaptured);
    const GameRecord before = g;
    struct Bad {
        int side, c, r;
    };
    for (const Bad b : {Bad{1, 5, 5}, Bad{2, 5, 5}, Bad{1, 4, 5}, Bad{1, 0, 3}, Bad{1, 16, 3}, Bad{1, 3, 16},
                        Bad{0, 3, 3}, Bad{3, 3, 3}, Bad{1, -1, 3}}) {
        EXPECT_FALSE(g.Play(b.side, b.c, b.r)) << b.side << " " << b.c << "," << b.r;
        EXPECT_EQ(Difference(g.State(), before.State()), "");
    }
    EXPECT_FALSE(g.NewGame(9));
    EXPECT_FALSE(g.NewGame(64));
    EXPECT_EQ(Difference(g.State(), before.State()), "");
    EXPECT_EQ(g.DotCount(), 5);
}

}  // namespace
}  // namespace kn::match
