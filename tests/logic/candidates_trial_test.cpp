#include <gtest/gtest.h>

#include <cstring>

#include "computer/candidates.h"
#include "computer_position.h"

namespace kn {
namespace {

using testing::Game;

TEST(Candidates, MarkAroundMovesTheMarkToTheFreeNeighbours) {
    Game g;
    g.Edit(1, {{5, 5}, {6, 6}});
    GameState s = g.s;
    std::memset(s.Candidates, 0, sizeof s.Candidates);
    s.Candidates[6][5] = 1;
    s.Board[6][5] = CellRed;  // as a trial dot stands before its update
    MarkCandidatesAround(s, 6, 5);

    EXPECT_EQ(s.Candidates[6][5], 0);
    for (const auto& [c, r] : {std::pair{5, 4}, {6, 4}, {7, 4}, {7, 5}, {7, 6}, {5, 6}})
        EXPECT_EQ(s.Candidates[c][r], 1) << c << "," << r;
    // Occupied neighbours keep what they had.
    EXPECT_EQ(s.Candidates[5][5], 0);
    EXPECT_EQ(s.Candidates[6][6], 0);
}

TEST(Candidates, RebuildMarksFreeCrossingsNextToAnyCodeInTheArea) {
    Game g;
    g.Edit(1, {{5, 5}});
    GameState s = g.s;
    s.Board[8][8] = CellEnclosed;  // any non-zero code counts
    GrowArea(s, 8, 8);
    s.Candidates[2][2] = 1;  // stale marks go
    RebuildCandidates(s);

    for (int c = 1; c <= s.FieldCols; ++c) {
        for (int r = 1; r <= s.FieldRows; ++r) {
            const bool nearFive = std::abs(c - 5) <= 1 && std::abs(r - 5) <= 1;
            const bool nearEight = std::abs(c - 8) <= 1 && std::abs(r - 8) <= 1;
            const bool want = s.Board[c][r] == CellEmpty && (nearFive || nearEight);
            EXPECT_EQ(s.Candidates[c][r], want ? 1 : 0) << c << "," << r;
        }
    }
}

TEST(Candidates, RebuildLooksOnlyInsideTheArea) {
    Game g;
    g.Edit(1, {{5, 5}});
    GameState s = g.s;
    s.AreaRight = 5;  // the dot's right-hand neighbours lie outside
    RebuildCandidates(s);
    EXPECT_EQ(s.Candidates[4][5], 1);
    EXPECT_EQ(s.Candidates[6][5], 0);
}

TEST(TrialFrame, PutsBoardCandidatesChainsAndNextChainBack) {
    Game g;
    g.Edit(2, {{4, 5}, {5, 4}, {6, 5}});
    g.Edit(1, {{5, 5}});
    GameState s = g.s;
    const GameState before = s;
    {
        TrialFrame frame(s);
        s.Board[5][6] = CellGreen;
        MarkCandidatesAround(s, 5, 6);
        ASSERT_EQ(CountTrialCapture(s, 5, 6, 2), 1);
        ASSERT_FALSE(testing::SamePosition(s, before));
    }
    EXPECT_TRUE(testing::SamePosition(s, before));
}

TEST(CountTrialCapture, CountsTheDotsTheTrialDotEncloses) {
    Game g;
    g.Edit(2, {{4, 5}, {5, 4}, {6, 5}, {4, 6}, {6, 6}});
    g.Edit(1, {{5, 5}, {5, 6}});
    GameState s = g.s;
    s.Board[5][7] = CellGreen;
    EXPECT_EQ(CountTrialCapture(s, 5, 7, 2), 2);
    // The trial's capture stays until the caller's frame puts it back.
    EXPECT_EQ(s.Board[5][5], CellRedCaptured);
    EXPECT_EQ(s.Board[5][6], CellRedCaptured);
}

// The dot at (6, 6) closes Green's ring around three Red dots from above
// and from the left: the second call finds the region taken already.
TEST(CountTrialCapture, CountsARegionReachedFromTwoSidesOnce) {
    Game g;
    g.Edit(2, {{6, 4}, {5, 4}, {4, 5}, {4, 6}, {5, 7}, {7, 5}});
    g.Edit(1, {{6, 5}, {5, 5}, {5, 6}});
    GameState s = g.s;
    s.Board[6][6] = CellGreen;
    EXPECT_EQ(CountTrialCapture(s, 6, 6, 2), 3);
}

// On the right edge only the left neighbour can lie in an enclosed region.
TEST(CountTrialCapture, DotOnTheRightEdgeCapturesToItsLeft) {
    Game g;
    g.Edit(2, {{14, 2}, {13, 3}, {13, 4}, {14, 5}, {15, 4}});
    g.Edit(1, {{14, 3}, {14, 4}});
    GameState s = g.s;
    s.Board[15][3] = CellGreen;
    EXPECT_EQ(CountTrialCapture(s, 15, 3, 2), 2);
}

TEST(CountTrialCapture, NoCaptureSearchWhenTheJoinClosesNothing) {
    Game g;
    g.Edit(2, {{4, 5}, {5, 4}});
    g.Edit(1, {{5, 5}});
    GameState s = g.s;
    // Scratch that every capture search rewrites first.
    std::memset(s.OutlineMark, 9, sizeof s.OutlineMark);
    const std::uint16_t next = s.NextChain;
    // (4, 4) touches Green's two dots, which touch each other.
    s.Board[4][4] = CellGreen;
    EXPECT_EQ(CountTrialCapture(s, 4, 4, 2), 0);
    EXPECT_EQ(s.OutlineMark[4][3], 9);
    EXPECT_EQ(s.OutlineMark[0][0], 9);
    // The dot was joined all the same.
    EXPECT_EQ(s.Chains[4][4][2], next);
    EXPECT_EQ(s.Chains[4][5][2], next);
    EXPECT_EQ(s.NextChain, next + 1);
}

}  // namespace
}  // namespace kn
