#include <gtest/gtest.h>

#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "capture_position.h"

namespace kn {
namespace {

using testing::Dot;
using testing::Position;

TEST(JoinDot, FirstDotOfEachSideTouchesNoChainAndTakesTheNextNumber) {
    Position p;
    EXPECT_FALSE(p.Join(1, 7, 9));
    EXPECT_EQ(p.s.Chains[7][9][1], 1);
    EXPECT_EQ(p.s.Chains[7][9][2], 0);
    // The numbers count joins of either side, so one is never used twice.
    EXPECT_FALSE(p.Join(2, 8, 9));
    EXPECT_EQ(p.s.Chains[8][9][2], 2);
    EXPECT_EQ(p.s.Chains[7][9][1], 1);
    EXPECT_EQ(p.s.NextChain, 3);
}

struct SideDot {
    int side, c, r;
};

struct ClosingCase {
    const char* name;
    std::vector<SideDot> before;  // joined in this order
    Dot last;                     // a Red dot
    bool closes;
};

void PrintTo(const ClosingCase& k, std::ostream* os) { *os << k.name; }

class ClosingTest : public ::testing::TestWithParam<ClosingCase> {};

TEST_P(ClosingTest, AnswersWhetherTheLastDotMayCloseARing) {
    const ClosingCase& k = GetParam();
    Position p;
    for (const SideDot& d : k.before) p.Join(d.side, d.c, d.r);
    EXPECT_EQ(p.Join(1, k.last.first, k.last.second), k.closes);
}

const ClosingCase kClosingCases[] = {
    // Left and right of D in one row, joined through the chain two rows above.
    {"DiamondClosedFromBelow", {{1, 5, 4}, {1, 4, 5}, {1, 6, 5}}, {5, 6}, true},
    {"PairThatTouchesItself", {{1, 1, 1}, {1, 2, 1}}, {1, 2}, false},
    // Left and right are joined through the upper one; every other pair touches.
    {"LeftRightAndUpOfOneChain", {{1, 5, 4}, {1, 4, 5}, {1, 6, 5}}, {5, 5}, false},
    {"UpLeftAndDownRightOfOneChain", {{1, 4, 4}, {1, 3, 5}, {1, 3, 6}, {1, 4, 7}, {1, 5, 7}, {1, 6, 6}}, {5, 5}, true},
    {"UpLeftAndDownRightOfTwoChains", {{1, 4, 4}, {1, 6, 6}}, {5, 5}, false},
    {"SameSideOfDWithTheChainTwoAbove", {{1, 4, 4}, {1, 5, 3}, {1, 6, 4}}, {5, 5}, true},
    {"SameSideOfDJoinedNextToD", {{1, 4, 4}, {1, 5, 4}, {1, 6, 4}}, {5, 5}, false},
    {"SameSideOfDWithTheChainTwoBelow", {{1, 4, 6}, {1, 5, 7}, {1, 6, 6}}, {5, 5}, true},
    {"SameColumnLeftOfDWithTheChainTwoLeft", {{1, 4, 4}, {1, 3, 5}, {1, 4, 6}}, {5, 5}, true},
    {"SameColumnLeftOfDJoinedNextToD", {{1, 4, 4}, {1, 4, 5}, {1, 4, 6}}, {5, 5}, false},
    {"SameColumnRightOfDWithTheChainTwoRight", {{1, 6, 4}, {1, 7, 5}, {1, 6, 6}}, {5, 5}, true},
    // Two apart in columns, one apart in rows, joined the long way round.
    {"KnightPairJoinedAway", {{1, 4, 4}, {1, 5, 3}, {1, 6, 3}, {1, 7, 4}, {1, 6, 5}}, {5, 5}, true},
    {"KnightPairJoinedThroughACommonNeighbour", {{1, 4, 4}, {1, 5, 4}, {1, 6, 5}}, {5, 5}, false},
    {"TransposedKnightPairJoinedAway", {{1, 4, 4}, {1, 3, 5}, {1, 3, 6}, {1, 4, 7}, {1, 5, 6}}, {5, 5}, true},
    {"TransposedKnightPairJoinedThroughACommonNeighbour", {{1, 4, 4}, {1, 4, 5}, {1, 5, 6}}, {5, 5}, false},
    // Only the dots of D's side count.
    {"GreenDiamondDoesNotCloseForRed", {{2, 5, 4}, {2, 4, 5}, {2, 6, 5}}, {5, 6}, false},
};

INSTANTIATE_TEST_SUITE_P(JoinDot, ClosingTest, ::testing::ValuesIn(kClosingCases),
                         [](const auto& info) { return std::string(info.param.name); });

std::set<int> RedNumbers(const GameState& s) {
    std::set<int> numbers;
    for (int c = 0; c < kTableSize; ++c)
        for (int r = 0; r < kTableSize; ++r)
            if (s.Chains[c][r][1] != 0) numbers.insert(s.Chains[c][r][1]);
    return numbers;
}

TEST(JoinDot, MergingThreeChainsLeavesNoOldNumber) {
    Position p;
    const std::vector<Dot> chainA{{4, 4}};
    const std::vector<Dot> chainB{{6, 4}, {7, 3}};
    const std::vector<Dot> chainC{{5, 6}, {5, 7}};
    for (const auto& group : {chainA, chainB, chainC})
        for (const auto& [c, r] : group) p.Join(1, c, r);
    p.Join(1, 10, 10);  // a chain the new dot does not touch
    p.Join(2, 5, 4);    // Green's dot between two of them
    ASSERT_EQ(RedNumbers(p.s).size(), 4u);
    const int untouched = p.s.Chains[10][10][1];
    const int green = p.s.Chains[5][4][2];

    const int joined = p.s.NextChain;
    p.Join(1, 5, 5);

    for (const auto& group : {chainA, chainB, chainC})
        for (const auto& [c, r] : group) EXPECT_EQ(p.s.Chains[c][r][1], joined) << c << "," << r;
    EXPECT_EQ(p.s.Chains[5][5][1], joined);
    EXPECT_EQ(RedNumbers(p.s), (std::set<int>{untouched, joined}));
    EXPECT_EQ(p.s.Chains[5][4][2], green);
    EXPECT_EQ(p.s.NextChain, joined + 1);
}

TEST(JoinDot, CapturedDotStillLinksItsChain) {
    Position p;
    p.Play(1, 5, 5);
    p.PlayAll(2, {{5, 4}, {4, 5}, {6, 5}, {5, 6}});
    ASSERT_EQ(p.s.Board[5][5], CellRedCaptured);
    const int before = p.s.Chains[5][5][1];
    ASSERT_NE(before, 0);

    p.Join(1, 6, 6);
    EXPECT_EQ(p.s.Chains[5][5][1], p.s.Chains[6][6][1]);
    EXPECT_EQ(RedNumbers(p.s), (std::set<int>{p.s.Chains[6][6][1]}));
}

TEST(JoinDot, NumberBeyondTheSetOfChainsMetStillMerges) {
    // No join hands out such a number; a damaged table must neither be read
    // out of range nor break the merge.
    Position p;
    p.Join(1, 4, 4);
    p.Join(1, 6, 6);
    p.s.Chains[4][4][1] = 60000;
    p.s.Chains[6][6][1] = kChainsMetSize;
    p.Join(1, 5, 5);
    EXPECT_EQ(p.s.Chains[4][4][1], p.s.Chains[5][5][1]);
    EXPECT_EQ(p.s.Chains[6][6][1], p.s.Chains[5][5][1]);
}

}  // namespace
}  // namespace kn
