#include <gtest/gtest.h>

#include <vector>

#include "computer/reply_choice.h"
#include "computer/reply_search.h"
#include "computer/threats.h"
#include "computer_position.h"

namespace kn {
namespace {

using testing::Crossing;
using testing::Game;
using testing::NewReply;

// Runs a reply's first steps: the threat searches, the labelling and the
// quiet crossing, as the computer does before its look-ahead.
void PrepareLookAhead(GameState& s, ReplyState& rs) {
    for (int d = 1; d <= s.SkillLevel; ++d) {
        SearchThreats(s, rs, d, d, s.CurrentPlayer);
        SearchThreats(s, rs, d, d, rs.Opponent);
    }
    LabelThreats(s, rs);
    rs.ReplyPeak = kNoScore;
    rs.Found = false;
    MarkQuietCrossing(s, rs);
    rs.ProgressDone = 0;
    rs.ProgressTotal = rs.ThreatCount;
}

// Green's pocket around Red's (5, 5) and (5, 6), open at (5, 7).
TEST(SearchReply, ACaptureWithNothingAfterItIsWorthTheDotsTaken) {
    Game g;
    g.Edit(2, {{4, 5}, {5, 4}, {6, 5}, {4, 6}, {6, 6}});
    g.Edit(1, {{5, 5}, {5, 6}, {12, 12}});
    g.HumanPlays(1);
    GameState s = g.ThinkingCopy();
    auto rs = NewReply(s);
    PrepareLookAhead(s, *rs);
    const GameState before = s;

    EXPECT_EQ(SearchReply(s, *rs, 2, 2), 2);
    EXPECT_EQ((Crossing{s.ReplyCol, s.ReplyRow}), (Crossing{5, 7}));
    EXPECT_EQ(rs->ReplyPeak, 0);
    EXPECT_TRUE(testing::SamePosition(s, before));
}

// Red threatens two Green dots at once: whichever Green dot comes first,
// Red takes the other pocket, so every first dot is worth -1 and the later
// one in scan order is chosen.
TEST(SearchReply, ADoubleThreatMakesEveryDotLoseAndTheLastOneIsTaken) {
    Game g;
    g.Edit(1, {{5, 4}, {4, 5}, {6, 5}, {10, 4}, {9, 5}, {11, 5}});
    g.Edit(2, {{5, 5}, {10, 5}});
    g.HumanPlays(1);
    GameState s = g.ThinkingCopy();
    auto rs = NewReply(s);
    PrepareLookAhead(s, *rs);
    ASSERT_EQ(rs->ThreatCount, 2);
    ASSERT_TRUE(rs->Found);

    EXPECT_EQ(SearchReply(s, *rs, 2, 2), -1);
    EXPECT_EQ((Crossing{s.ReplyCol, s.ReplyRow}), (Crossing{10, 6}));
    EXPECT_EQ(rs->ReplyPeak, 1);
    // All three first dots were tried: the quiet crossing and both pockets.
    EXPECT_EQ(rs->ProgressDone, 3);
}

// Only the quiet crossing is marked: once the computer's dot stands there
// nothing is left for the human, so both plies are worth 0 and the quiet
// crossing is the reply.
TEST(SearchReply, APlyWithNothingEligibleIsWorthZero) {
    Game g;
    g.Edit(1, {{5, 5}});
    g.HumanPlays(1);
    GameState s = g.ThinkingCopy();
    auto rs = NewReply(s);
    MarkQuietCrossing(s, *rs);
    rs->ProgressTotal = 1;
    s.ReplyCol = s.ReplyRow = 0;
    EXPECT_EQ(SearchReply(s, *rs, 2, 2), 0);
    EXPECT_EQ((Crossing{s.ReplyCol, s.ReplyRow}), (Crossing{s.AreaLeft, s.AreaTop}));
    EXPECT_EQ(rs->ReplyPeak, 0);

    // With no mark at all the computer's ply tries nothing.
    auto empty = NewReply(s);
    s.ReplyCol = s.ReplyRow = 0;
    EXPECT_EQ(SearchReply(s, *empty, 2, 2), 0);
    EXPECT_EQ((Crossing{s.ReplyCol, s.ReplyRow}), (Crossing{0, 0}));
}

TEST(SearchReply, StopsAtOnceWhenTheReplyIsNoLongerBusy) {
    Game g;
    g.Edit(1, {{5, 5}});
    g.HumanPlays(1);
    GameState s = g.ThinkingCopy();
    s.ComputerBusy = 0;
    auto rs = NewReply(s);
    MarkQuietCrossing(s, *rs);
    EXPECT_EQ(SearchReply(s, *rs, 2, 2), 0);
    EXPECT_EQ(rs->ProgressDone, 0);
}

class ProgressHost : public testing::FakeHost {
public:
    std::vector<int> positions;
    void SetProgress(int position) override {
        positions.push_back(position);
        FakeHost::SetProgress(position);
    }
};

// Nine marked crossings against a total of eight: the bar moves in
// eighths, rounded half to even, and stops at full.
TEST(SearchReply, MovesTheProgressBarPerComputerFirstDot) {
    Game g;
    g.Edit(1, {{5, 5}, {8, 8}});
    g.HumanPlays(1);
    GameState s = g.ThinkingCopy();
    auto rs = NewReply(s);
    ProgressHost host;
    rs->host = &host;
    int marked = 0;
    for (int c = s.AreaLeft; c <= s.AreaRight && marked < 9; ++c)
        for (int r = s.AreaTop; r <= s.AreaBottom && marked < 9; ++r)
            if (s.Board[c][r] == CellEmpty) rs->ThreatTable[c][r][2] = static_cast<std::int16_t>(100 + marked++);
    rs->ProgressTotal = 8;
    SearchReply(s, *rs, 2, 2);
    EXPECT_EQ(host.positions, (std::vector<int>{12, 25, 38, 50, 62, 75, 88, 100, 100}));
}

TEST(ProgressPosition, RoundsHalvesToEvenAndClips) {
    struct Case {
        int done, total, want;
    };
    const Case cases[] = {{1, 8, 12},  {3, 8, 38},  {5, 8, 62},  {1, 3, 33},  {2, 3, 67},
                          {1, 200, 0}, {3, 200, 2}, {8, 8, 100}, {9, 8, 100}, {40, 3, 100}};
    for (const auto& k : cases) EXPECT_EQ(ProgressPosition(k.done, k.total), k.want) << k.done << "/" << k.total;
}

}  // namespace
}  // namespace kn
