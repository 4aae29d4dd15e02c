#include <gtest/gtest.h>

#include <cstring>
#include <set>

#include "computer/reply_choice.h"
#include "computer/threats.h"
#include "computer_position.h"

namespace kn {
namespace {

using testing::Crossing;
using testing::Game;
using testing::NewReply;

int CountMarks(const ReplyState& rs, int side) {
    int n = 0;
    for (int c = 0; c < kTableSize; ++c)
        for (int r = 0; r < kTableSize; ++r) n += rs.ThreatTable[c][r][side] != 0;
    return n;
}

// Green's three dots around Red's (5, 5), Red's far dot last: Green's one
// capture is (5, 6).
Game ThreeDotPocket(int level = 2) {
    Game g(level);
    g.Edit(2, {{4, 5}, {5, 4}, {6, 5}});
    g.Edit(1, {{5, 5}, {12, 12}});
    g.HumanPlays(1);
    return g;
}

TEST(SearchThreats, NothingToCaptureGivesNoScoreAndLeavesTheBestDotAlone) {
    Game g;
    g.Edit(1, {{5, 5}, {7, 5}});
    g.Edit(2, {{4, 4}});
    g.HumanPlays(1);
    for (const int depth : {1, 2, 3}) {
        for (const int side : {1, 2}) {
            GameState s = g.ThinkingCopy();
            auto rs = NewReply(s);
            rs->BestCol = 77;
            rs->BestRow = 78;
            EXPECT_EQ(SearchThreats(s, *rs, depth, depth, side), kNoScore) << depth << " " << side;
            EXPECT_EQ(rs->SearchScore, kNoScore);
            EXPECT_EQ((Crossing{rs->BestCol, rs->BestRow}), (Crossing{77, 78}));
            EXPECT_EQ(rs->ThreatCount, 0);
            EXPECT_FALSE(rs->AnyThreat);
            EXPECT_EQ(CountMarks(*rs, 1) + CountMarks(*rs, 2), 0);
            EXPECT_TRUE(testing::SamePosition(s, g.ThinkingCopy()));
        }
    }
}

TEST(SearchThreats, OneDotCaptureIsMarkedAndReported) {
    Game g = ThreeDotPocket();
    GameState s = g.ThinkingCopy();
    auto rs = NewReply(s);
    EXPECT_EQ(SearchThreats(s, *rs, 1, 1, 2), 1);
    EXPECT_EQ((Crossing{rs->BestCol, rs->BestRow}), (Crossing{5, 6}));
    EXPECT_EQ(rs->ThreatTable[5][6][2], 2);
    EXPECT_EQ(CountMarks(*rs, 2), 1);
    EXPECT_EQ(CountMarks(*rs, 1), 0);
    EXPECT_EQ(rs->ThreatCount, 1);
    EXPECT_TRUE(rs->AnyThreat);
    EXPECT_TRUE(rs->Found);
    EXPECT_TRUE(testing::SamePosition(s, g.ThinkingCopy()));
}

// Two pockets of the same worth: the later crossing in scan order wins.
TEST(SearchThreats, TheLaterCrossingWinsATie) {
    Game g;
    g.Edit(2, {{4, 5}, {5, 4}, {6, 5}, {9, 5}, {10, 4}, {11, 5}});
    g.Edit(1, {{5, 5}, {10, 5}});
    g.HumanPlays(1);
    GameState s = g.ThinkingCopy();
    auto rs = NewReply(s);
    EXPECT_EQ(SearchThreats(s, *rs, 1, 1, 2), 1);
    EXPECT_EQ((Crossing{rs->BestCol, rs->BestRow}), (Crossing{10, 6}));
    EXPECT_EQ(rs->ThreatCount, 2);
}

// The computer's depth-2 search after its depth-1 search: the capturing
// (5, 6) is followed by no further capture, so its total is negative, and
// every other first dot needs (5, 6), which the last level skips as known.
TEST(SearchThreats, DeeperSearchSkipsKnownThreatsAtItsLastLevel) {
    Game g = ThreeDotPocket();
    GameState s = g.ThinkingCopy();
    auto rs = NewReply(s);
    ASSERT_EQ(SearchThreats(s, *rs, 1, 1, 2), 1);
    EXPECT_EQ(SearchThreats(s, *rs, 2, 2, 2), kNoScore);
    EXPECT_EQ(rs->ThreatCount, 1);
    EXPECT_EQ(CountMarks(*rs, 2), 1);

    // Alone, the depth-2 search marks (5, 6) and every dot before it.
    auto alone = NewReply(s);
    EXPECT_EQ(SearchThreats(s, *alone, 2, 2, 2), 1);
    EXPECT_EQ(alone->ThreatTable[5][6][2], 2);
    EXPECT_GT(CountMarks(*alone, 2), 1);
}

TEST(SearchThreats, ThreeDotSequencesAreFoundAtDepthThree) {
    // One free crossing below the pocket: Green needs (4, 6), (6, 6), (5, 7).
    Game g = ThreeDotPocket(3);
    g.Edit(1, {{5, 6}});
    g.HumanPlays(1);
    GameState s = g.ThinkingCopy();
    auto rs = NewReply(s);
    EXPECT_EQ(SearchThreats(s, *rs, 3, 3, 2), 2);
    for (const auto& [c, r] : {Crossing{4, 6}, {6, 6}, {5, 7}}) EXPECT_EQ(rs->ThreatTable[c][r][2], 2);
    EXPECT_EQ(CountMarks(*rs, 2), 3);
}

TEST(SearchThreats, ReturnsAtOnceWhenTheReplyIsNoLongerBusy) {
    Game g = ThreeDotPocket();
    GameState s = g.ThinkingCopy();
    s.ComputerBusy = 0;
    auto rs = NewReply(s);
    EXPECT_EQ(SearchThreats(s, *rs, 2, 2, 2), 0);
    EXPECT_EQ(rs->ThreatCount, 0);
}

TEST(LabelThreats, LeavesThePositionAndNumbersMarksByTheChainsTheyJoin) {
    Game g = ThreeDotPocket();
    GameState s = g.ThinkingCopy();
    auto rs = NewReply(s);
    rs->ThreatTable[5][6][2] = 2;  // next to Green's pocket
    rs->ThreatTable[9][9][2] = 2;  // two marks that touch
    rs->ThreatTable[10][10][2] = 2;
    rs->ThreatTable[8][3][2] = 2;    // alone
    rs->ThreatTable[5][6][1] = 1;    // both sides
    rs->ThreatTable[11][11][1] = 1;  // next to Red's far dot
    const GameState before = s;
    LabelThreats(s, *rs);

    EXPECT_TRUE(testing::SamePosition(s, before));
    const auto label = [&](int c, int r, int side) { return rs->ThreatTable[c][r][side]; };
    EXPECT_EQ(label(9, 9, 2), label(10, 10, 2));
    EXPECT_NE(label(9, 9, 2), label(5, 6, 2));
    EXPECT_NE(label(8, 3, 2), label(9, 9, 2));
    EXPECT_NE(label(8, 3, 2), label(5, 6, 2));
    for (const auto& [c, r] : {Crossing{5, 6}, {9, 9}, {10, 10}, {8, 3}}) EXPECT_GT(label(c, r, 2), 0);
    EXPECT_GT(label(5, 6, 1), 0);
    EXPECT_GT(label(11, 11, 1), 0);
    EXPECT_NE(label(5, 6, 1), label(11, 11, 1));
    // Slots that had no mark stay empty.
    EXPECT_EQ(label(9, 9, 1), 0);
    EXPECT_EQ(label(11, 11, 2), 0);
    EXPECT_EQ(CountMarks(*rs, 2), 4);
    EXPECT_EQ(CountMarks(*rs, 1), 2);
    // Labels are chain numbers not handed out to placed dots.
    std::set<int> placed;
    for (int c = 1; c <= s.FieldCols; ++c)
        for (int r = 1; r <= s.FieldRows; ++r)
            for (const int side : {1, 2})
                if (s.Chains[c][r][side] != 0) placed.insert(s.Chains[c][r][side]);
    for (const auto& [c, r] : {Crossing{5, 6}, {9, 9}, {8, 3}}) EXPECT_EQ(placed.count(label(c, r, 2)), 0u);
}

TEST(MarkQuietCrossing, TakesTheFirstEmptyUnmarkedCrossingOfTheArea) {
    Game g = ThreeDotPocket();
    GameState s = g.ThinkingCopy();
    auto rs = NewReply(s);
    const int left = s.AreaLeft, top = s.AreaTop;
    rs->ThreatTable[left][top][1] = 7;
    MarkQuietCrossing(s, *rs);
    EXPECT_TRUE(rs->Found);
    EXPECT_EQ(rs->ThreatTable[left][top + 1][1], kQuietMark);
    EXPECT_EQ(rs->ThreatTable[left][top + 1][2], kQuietMark);
    EXPECT_EQ(CountMarks(*rs, 2), 1);
}

TEST(MarkQuietCrossing, MarksNothingWhenEveryEmptyCrossingIsMarked) {
    Game g = ThreeDotPocket();
    GameState s = g.ThinkingCopy();
    auto rs = NewReply(s);
    for (int c = s.AreaLeft; c <= s.AreaRight; ++c)
        for (int r = s.AreaTop; r <= s.AreaBottom; ++r)
            if (s.Board[c][r] == CellEmpty) rs->ThreatTable[c][r][(c + r) % 2 + 1] = 3;
    std::int16_t before[kTableSize][kTableSize][3];
    std::memcpy(before, rs->ThreatTable, sizeof before);
    MarkQuietCrossing(s, *rs);
    EXPECT_FALSE(rs->Found);
    EXPECT_EQ(std::memcmp(before, rs->ThreatTable, sizeof before), 0);
}

// 54 dots are on the board when the reply labels its threats, so Green's
// one threat at (5, 6) is numbered 55: the quiet crossing must still be told
// apart from it.
TEST(MarkQuietCrossing, QuietMarkNeverMatchesAChain) {
    Game g;
    g.Edit(2, {{4, 5}, {5, 4}, {6, 5}});
    g.Edit(1, {{5, 5}});
    // Rows of Red dots far from the pocket threaten nothing.
    for (const int r : {9, 11, 13}) {
        for (int c = 1; c <= 15; ++c) g.Edit(1, {{c, r}});
    }
    g.Edit(1, {{10, 2}, {12, 2}, {14, 2}, {1, 7}, {15, 6}});
    ASSERT_EQ(g.s.NextChain, 55);
    g.HumanPlays(1);

    GameState s = g.ThinkingCopy();
    auto rs = NewReply(s);
    ChooseReplyCrossing(s, *rs, ReplyDepths(s.SkillLevel, true));
    ASSERT_EQ(rs->ThreatTable[5][6][2], 55);
    ASSERT_TRUE(rs->Found);
    int quiet = 0;
    std::set<int> labels;
    for (int c = 1; c <= s.FieldCols; ++c) {
        for (int r = 1; r <= s.FieldRows; ++r) {
            for (const int side : {1, 2}) {
                const int mark = rs->ThreatTable[c][r][side];
                if (mark == kQuietMark) {
                    ++quiet;
                } else if (mark != 0) {
                    labels.insert(mark);
                }
            }
        }
    }
    EXPECT_EQ(quiet, 2);
    EXPECT_EQ(labels.count(kQuietMark), 0u);
    EXPECT_EQ((Crossing{s.ReplyCol, s.ReplyRow}), (Crossing{5, 6}));
}

}  // namespace
}  // namespace kn
