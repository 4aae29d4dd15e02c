// Glicko-2 against the worked example of Glickman's paper.
#include <gtest/gtest.h>

#include <cmath>

#include "online/glicko2.h"

namespace kn::online {
namespace {

TEST(Glicko2, PaperExample) {
    const Glicko player{1500, 200, 0.06};
    const std::vector<GlickoGame> games = {
        {{1400, 30, 0.06}, 1.0},
        {{1550, 100, 0.06}, 0.0},
        {{1700, 300, 0.06}, 0.0},
    };
    const Glicko after = GlickoUpdate(player, games, 0.5);
    EXPECT_NEAR(after.rating, 1464.06, 0.01);
    EXPECT_NEAR(after.deviation, 151.52, 0.01);
    EXPECT_NEAR(after.volatility, 0.05999, 0.00001);
}

TEST(Glicko2, NoGameOnlyWidensTheDeviation) {
    const Glicko player{1600, 100, 0.06};
    const Glicko after = GlickoUpdate(player, {});
    EXPECT_EQ(after.rating, 1600);
    // 173.7178 converts between the rating scale and Glicko-2's internal one. The squared
    // volatility is added to the squared deviation on the internal scale, so 100 becomes about
    // 100.54.
    EXPECT_NEAR(after.deviation, 173.7178 * std::sqrt(std::pow(100 / 173.7178, 2) + 0.06 * 0.06), 1e-9);
}

TEST(Glicko2, AWinAgainstTheSameRatingMovesBothWaysAlike) {
    // Equal ratings give an expected score of one half, so the winner's 1.0 - 0.5 mirrors the
    // loser's 0.0 - 0.5.
    const Glicko a, b;
    const Glicko winner = GlickoUpdate(a, {{b, 1.0}});
    // The opponent is a as it stood before the game; passing winner here would break the symmetry.
    const Glicko loser = GlickoUpdate(b, {{a, 0.0}});
    EXPECT_GT(winner.rating, 1500);
    EXPECT_NEAR(winner.rating - 1500, 1500 - loser.rating, 1e-9);
    EXPECT_LT(winner.deviation, 350);
}

}  // namespace
}  // namespace kn::online
