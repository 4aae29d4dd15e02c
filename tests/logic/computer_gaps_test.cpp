#include <gtest/gtest.h>

#include <cstring>

#include "computer/gaps.h"
#include "computer_position.h"

namespace kn {
namespace {

using testing::Crossing;
using testing::Game;
using testing::NewReply;

// The opening: Red (5, 5), Green's answer (4, 4), then Red (7, 5).
TEST(FindGapCrossing, TakesTheCrossingBetweenTwoHumanChains) {
    Game g;
    g.Edit(1, {{5, 5}});
    g.Edit(2, {{4, 4}});
    g.Edit(1, {{7, 5}});
    g.HumanPlays(1);
    GameState s = g.ThinkingCopy();
    auto rs = NewReply(s);
    FindGapCrossing(s, *rs);
    EXPECT_TRUE(rs->Found);
    EXPECT_EQ((Crossing{s.ReplyCol, s.ReplyRow}), (Crossing{6, 4}));
    // The window is columns 5..9 and rows 3..7, clipped to the Area.
    EXPECT_EQ((Crossing{rs->BestCol, rs->BestRow}), (Crossing{5, 3}));
}

struct NoGapCase {
    const char* name;
    std::initializer_list<Crossing> human;  // the last one is the human's last dot
};

TEST(FindGapCrossing, NoGapBetweenJoinedOrDiagonalDots) {
    const NoGapCase cases[] = {
        {"two apart but one chain", {{5, 5}, {6, 4}, {7, 5}}},
        {"diagonally two apart", {{5, 5}, {7, 7}}},
        {"a lone dot", {{5, 5}}},
    };
    for (const auto& k : cases) {
        Game g;
        g.Edit(1, k.human);
        g.HumanPlays(1);
        GameState s = g.ThinkingCopy();
        auto rs = NewReply(s);
        FindGapCrossing(s, *rs);
        EXPECT_FALSE(rs->Found) << k.name;
    }
}

// Red's (5, 4) alone and the chain (7, 4), (7, 5), (7, 6): with only one
// candidate at a time, (6, 4) pairs (5, 4) with (7, 4), while at (6, 5) the
// last live Red neighbour in ring order, (7, 6), decides, and it lies
// diagonally two away from (5, 4) and in one chain with the others.
TEST(FindGapCrossing, TheLastHumanNeighbourInRingOrderDecides) {
    struct Case {
        Crossing candidate;
        bool found;
    };
    for (const Case& k : {Case{{6, 4}, true}, Case{{6, 5}, false}}) {
        Game g;
        g.Edit(1, {{7, 4}, {7, 5}, {7, 6}, {5, 4}});
        g.HumanPlays(1);
        GameState s = g.ThinkingCopy();
        std::memset(s.Candidates, 0, sizeof s.Candidates);
        s.Candidates[k.candidate.first][k.candidate.second] = 1;
        auto rs = NewReply(s);
        FindGapCrossing(s, *rs);
        EXPECT_EQ(rs->Found, k.found) << k.candidate.first << "," << k.candidate.second;
        if (k.found) {
            EXPECT_EQ((Crossing{s.ReplyCol, s.ReplyRow}), k.candidate);
        }
    }
}

// Red's (2, 4) and (4, 4) leave gap crossings in column 3, but the human's
// last dot is (7, 7), and the window around it starts at column 5.
TEST(FindGapCrossing, LooksOnlyWithinTwoCrossingsOfTheLastDot) {
    Game g;
    g.Edit(1, {{2, 4}, {4, 4}, {7, 7}});
    g.HumanPlays(1);
    GameState s = g.ThinkingCopy();
    auto rs = NewReply(s);
    FindGapCrossing(s, *rs);
    EXPECT_FALSE(rs->Found);
    EXPECT_EQ((Crossing{rs->BestCol, rs->BestRow}), (Crossing{5, 5}));
}

TEST(FindGapCrossing, WindowIsClippedToTheAreaInACorner) {
    Game g;
    g.Edit(1, {{1, 1}});
    g.HumanPlays(1);
    GameState s = g.ThinkingCopy();
    auto rs = NewReply(s);
    FindGapCrossing(s, *rs);
    EXPECT_FALSE(rs->Found);
    EXPECT_EQ((Crossing{rs->BestCol, rs->BestRow}), (Crossing{1, 1}));
}

TEST(IsGapLinkable, PairsDotsTwoApartInDifferentChains) {
    Game g;
    // Chains: (5, 5); (3, 3); and (7, 5), (7, 6), (6, 7), (5, 7).
    g.Edit(1, {{5, 5}, {3, 3}, {7, 5}, {7, 6}, {6, 7}, {5, 7}});
    const GameState& s = g.s;
    struct Case {
        Crossing a, b;
        bool linkable;
    };
    const Case cases[] = {
        {{5, 5}, {7, 5}, true},   // two columns apart
        {{7, 5}, {5, 5}, true},   // either way round
        {{5, 5}, {7, 6}, true},   // two columns, one row
        {{5, 5}, {5, 7}, true},   // two rows apart
        {{7, 5}, {7, 6}, false},  // they touch
        {{7, 6}, {5, 7}, false},  // two columns apart in one chain
        {{3, 3}, {5, 5}, false},  // opposite corners
    };
    for (const auto& k : cases)
        EXPECT_EQ(IsGapLinkable(s, k.a.first, k.a.second, k.b.first, k.b.second, 1), k.linkable)
            << k.a.first << "," << k.a.second << " - " << k.b.first << "," << k.b.second;
}

TEST(HasGapPartner, LooksAtTheOtherNeighboursOfTheProbedCrossing) {
    Game g;
    g.Edit(1, {{5, 5}, {7, 5}});
    GameState s = g.ThinkingCopy();
    auto rs = NewReply(s);
    rs->ProbeCol = 6;
    rs->ProbeRow = 5;
    EXPECT_TRUE(HasGapPartner(s, *rs, 1, 5, 5));
    EXPECT_TRUE(HasGapPartner(s, *rs, 1, 7, 5));
    EXPECT_FALSE(HasGapPartner(s, *rs, 2, 5, 5));  // no Green dot around
    rs->ProbeCol = 4;                              // (7, 5) is no neighbour of (4, 5)
    EXPECT_FALSE(HasGapPartner(s, *rs, 1, 5, 5));
}

}  // namespace
}  // namespace kn
