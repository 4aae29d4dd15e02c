// Seeded games played through the window's press handler, with the fast
// computer choosing every reply. At every reply the reference computer is
// run on a copy of the same position and must choose the same crossing and
// leave the game exactly as the fast computer left it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "core/game_state.h"
#include "games/seeded_play.h"
#include "games/state_diff.h"
#include "reference/computer_move.h"
#include "reference/reply.h"

namespace kn {
namespace {

struct Case {
    int size, level;
    bool bistr;
    int humanSide;
    std::uint64_t seed;
    int turns;
};

std::string Name(const Case& k) {
    return std::to_string(k.size) + "x" + std::to_string(k.size) + " level " + std::to_string(k.level) +
           (k.bistr ? " fast" : "") + (k.humanSide == 1 ? " human Red" : " human Green") + " seed " +
           std::to_string(k.seed);
}

// Plays one game; returns the number of replies compared.
int PlayAndCompare(const Case& k) {
    auto game = std::make_unique<GameState>();
    games::GameHost host;
    games::StartGame(*game, host, {k.size, k.level, k.bistr, k.humanSide, k.seed});

    std::unique_ptr<GameState> expected;
    int expectedCol = 0, expectedRow = 0;
    int replies = 0;
    host.onThinking = [&](const GameState& before) {
        const auto ref = reference::ChooseReply(before, k.bistr);
        expectedCol = ref.col;
        expectedRow = ref.row;
        // The reference's whole reply on a copy: placed dot, captures, Area.
        expected = std::make_unique<GameState>(before);
        BasicHost refHost;
        refHost.SetChecked(MenuItem::Bistr, k.bistr);
        reference::ChooseComputerDot(*expected, refHost);
    };
    host.onReplied = [&](const GameState& after) {
        ++replies;
        ASSERT_TRUE(expected) << "a reply without thinking";
        // ReplyCol, ReplyRow hold the placed crossing; the tactics' own
        // choice is what the reference's search left.
        EXPECT_EQ(after.ReplyCol, expected->ReplyCol) << "turn " << after.HistoryCount;
        EXPECT_EQ(after.ReplyRow, expected->ReplyRow) << "turn " << after.HistoryCount;
        const std::string diff = games::FirstDifference(after, *expected);
        EXPECT_EQ(diff, "") << "turn " << after.HistoryCount << ", the reference's tactics chose " << expectedCol << ","
                            << expectedRow;
        expected.reset();
    };

    games::Random random(k.seed);
    for (int t = 0; t < k.turns; ++t) {
        int c = 0, r = 0;
        if (!games::NextPress(*game, random, c, r)) break;
        games::Press(*game, host, c, r);
        if (::testing::Test::HasFailure()) break;
    }
    return replies;
}

class Differential : public ::testing::TestWithParam<Case> {};

TEST_P(Differential, FastAndReferenceAgreeOnEveryReply) {
    const Case& k = GetParam();
    SCOPED_TRACE(Name(k));
    EXPECT_GT(PlayAndCompare(k), 0);
}

bool LongRun() {
    const char* v = std::getenv("KRANNOVELT_LONG_TESTS");
    return v != nullptr && *v != 0 && std::string(v) != "0";
}

std::vector<Case> ShortCases() {
    std::vector<Case> cases;
    // Level 2, both switches, both colours, 15 and 30.
    for (const bool bistr : {false, true})
        for (const int side : {1, 2})
            for (const std::uint64_t seed : {11u, 12u}) cases.push_back({15, 2, bistr, side, seed + side * 10, 30});
    for (const int side : {1, 2}) cases.push_back({30, 2, false, side, 31u + side, 25});
    cases.push_back({30, 2, true, 1, 35, 25});
    // Level 3: the reference's depth-3 searches are slow, so short games.
    for (const int side : {1, 2}) cases.push_back({15, 3, true, side, 41u + side, 12});
    for (const int side : {1, 2}) cases.push_back({15, 3, false, side, 51u + side, 6});
    cases.push_back({63, 2, true, 1, 61, 10});
    return cases;
}

// The long set: more seeds, longer games, the largest field at both
// levels. Some tens of minutes, mostly the reference's.
std::vector<Case> LongCases() {
    std::vector<Case> cases;
    if (!LongRun()) return cases;
    for (std::uint64_t seed = 100; seed < 106; ++seed) {
        const int side = 1 + static_cast<int>(seed % 2);
        cases.push_back({15, 2, seed % 3 == 0, side, seed, 50});
        cases.push_back({15, 3, true, side, seed, 25});
        cases.push_back({15, 3, false, side, seed, 8});
    }
    for (std::uint64_t seed = 110; seed < 114; ++seed)
        cases.push_back({30, 2, seed % 2 == 1, 1 + static_cast<int>(seed % 2), seed, 45});
    for (std::uint64_t seed = 200; seed < 202; ++seed) {
        cases.push_back({63, 2, false, 1, seed, 20});
        cases.push_back({63, 3, true, 2, seed, 10});
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Short, Differential, ::testing::ValuesIn(ShortCases()));
INSTANTIATE_TEST_SUITE_P(Long, Differential, ::testing::ValuesIn(LongCases()));
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(Differential);

}  // namespace
}  // namespace kn
