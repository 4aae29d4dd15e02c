// Glicko-2 ratings as Glickman's paper computes them: a rating, its
// deviation and a volatility per player, moved by the games of one rating
// period (here each rated game is its own period). The volatility is found
// by the paper's iteration (the Illinois variant of regula falsi, to within
// kGlickoTolerance).
#pragma once

#include <vector>

namespace kn::online {

inline constexpr double kGlickoScale = 173.7178;
inline constexpr double kGlickoTau = 0.5;
inline constexpr double kGlickoTolerance = 0.000001;
inline constexpr double kNewRating = 1500, kNewDeviation = 350, kNewVolatility = 0.06;

struct Glicko {
    double rating = kNewRating, deviation = kNewDeviation, volatility = kNewVolatility;
};

struct GlickoGame {
    Glicko opponent;
    double score = 0;  // 1 a win, 0.5 a draw, 0 a loss
};

// The player's rating after the period's games (an empty list only widens
// the deviation, as the paper's step 6 says).
Glicko GlickoUpdate(const Glicko& player, const std::vector<GlickoGame>& games, double tau = kGlickoTau);

}  // namespace kn::online
