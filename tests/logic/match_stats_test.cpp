// The match's figures: Elo and its interval on known scores, the totals
// per engine with colours swapped, and the table's lines.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "match/match_stats.h"

namespace kn::match {
namespace {

constexpr double kInf = INFINITY;

struct EloCase {
    double points;
    int games;
    double elo, low, high;
};

class EloFigures : public ::testing::TestWithParam<EloCase> {};

void ExpectNear(double actual, double expected, const char* what) {
    if (std::isinf(expected))
        EXPECT_EQ(actual, expected) << what;
    else
        EXPECT_NEAR(actual, expected, 0.01) << what;
}

// Worked out by hand: E(p) = -400 log10(1/p - 1), the interval's ends p -/+
// 1.96 sqrt(p (1 - p) / n); at p = 1 or 0 the width is taken half a game
// from the end.
TEST_P(EloFigures, MatchTheFormula) {
    const EloCase& c = GetParam();
    const EloEstimate e = EstimateElo(c.points, c.games);
    ExpectNear(e.elo, c.elo, "elo");
    ExpectNear(e.low, c.low, "low");
    ExpectNear(e.high, c.high, "high");
}

INSTANTIATE_TEST_SUITE_P(KnownScores, EloFigures,
                         ::testing::Values(EloCase{50, 100, 0, -68.99, 68.99}, EloCase{75, 100, 190.85, 119.21, 281.52},
                                           EloCase{25, 100, -190.85, -281.52, -119.21},
                                           EloCase{32.5, 50, 107.54, 12.37, 222.11},
                                           EloCase{9, 10, 381.70, 158.98, kInf},  // the upper end past p = 1
                                           EloCase{100, 100, kInf, 741.32, kInf},
                                           EloCase{0, 100, -kInf, -kInf, -741.32}, EloCase{0, 0, 0, -kInf, kInf}));

TEST(EloFigures, AllWonGrowsSurerWithMoreGames) {
    EXPECT_LT(EstimateElo(10, 10).low, EstimateElo(100, 100).low);
    EXPECT_LT(EstimateElo(100, 100).low, EstimateElo(1000, 1000).low);
}

TEST(EloFigures, Texts) {
    EXPECT_EQ(EloText(190.849), "+190.8");
    EXPECT_EQ(EloText(-68.99), "-69.0");
    EXPECT_EQ(EloText(-0.0), "+0.0");
    EXPECT_EQ(EloText(kInf), "+inf");
    EXPECT_EQ(EloText(-kInf), "-inf");
}

GameResult Game(int redEngine, int capturedRed, int capturedGreen, int forfeitedBy = -1) {
    GameResult g;
    g.redEngine = redEngine;
    g.capturedRed = capturedRed;
    g.capturedGreen = capturedGreen;
    g.forfeitedBy = forfeitedBy;
    if (forfeitedBy >= 0)
        g.winner = 1 - forfeitedBy;
    else if (capturedRed != capturedGreen)
        g.winner = capturedGreen > capturedRed ? redEngine : 1 - redEngine;
    return g;
}

TEST(MatchSummary, CountsEachEngineWhateverItsColour) {
    std::vector<GameResult> games = {
        Game(0, 1, 5),     // A Red took 5, lost 1: A wins by 4
        Game(1, 2, 0),     // B Red lost 2: A (Green) wins by 2
        Game(0, 3, 3),     // a draw
        Game(1, 0, 7),     // B Red took 7: B wins by 7
        Game(0, 0, 9, 0),  // A forfeits though ahead on the board
    };
    games[0].slowestMs[0] = 40;
    games[3].slowestMs[0] = 55;
    games[3].slowestMs[1] = 12;
    const MatchSummary m = Summarize(games);
    const EngineTotals &a = m.engines[0], &b = m.engines[1];
    EXPECT_EQ(a.games, 5);
    EXPECT_EQ(a.wins, 2);
    EXPECT_EQ(a.draws, 1);
    EXPECT_EQ(a.losses, 2);
    EXPECT_EQ(a.forfeits, 1);
    EXPECT_DOUBLE_EQ(a.points, 2.5);
    EXPECT_EQ(a.dotMargin, 4 + 2 + 0 - 7 + 9);
    EXPECT_EQ(a.slowestMs, 55);
    EXPECT_EQ(b.wins, 2);
    EXPECT_EQ(b.draws, 1);
    EXPECT_EQ(b.losses, 2);
    EXPECT_EQ(b.forfeits, 0);
    EXPECT_EQ(b.dotMargin, -a.dotMargin);
    EXPECT_EQ(b.slowestMs, 12);
    EXPECT_DOUBLE_EQ(m.elo.elo, 0);
}

TEST(MatchSummary, TableShowsTheFigures) {
    std::vector<GameResult> games;
    for (int i = 0; i < 4; ++i) games.push_back(Game(i % 2, 0, 0));
    games.push_back(Game(0, 0, 3));
    games.push_back(Game(1, 0, 1, 1));
    games[1].slowestMs[1] = 1234;
    const std::string table = SummaryTable(Summarize(games), "level3", "cmd:x");
    EXPECT_EQ(table,
              "engine    games   wins  draws losses    score  dots/game  slowest move\n"
              "A level3      6      2      4      0    66.7%      +0.33          0 ms\n"
              "B cmd:x       6      0      4      2    33.3%      -0.33       1234 ms\n"
              "Elo difference A - B: +120.4, 95 % interval -156.0 .. +inf\n"
              "B cmd:x lost 1 game(s) by misbehaving\n");
}

}  // namespace
}  // namespace kn::match
