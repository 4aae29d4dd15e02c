// What a match's games add up to: wins, draws and losses per engine, the
// average score, the Elo difference with its 95 % interval, the slowest
// move; and the table that shows them.
//
// With p the share of points engine A took from n games (a win 1, a draw
// 1/2), the Elo difference is E(p) = -400 * log10(1/p - 1), and its 95 %
// interval maps p -/+ 1.96 * sqrt(p (1 - p) / n) the same way, each end
// kept within 0..1. E(0) is minus infinity and E(1) plus infinity. When A
// won or lost every game the interval's width computed at p itself would be
// 0; it is computed half a game away from the end instead, (n - 1/2) / n or
// 1/2 / n, so that an all-won match of n games reads "+inf" with a finite
// lower end that grows with n.
#pragma once

#include <string>
#include <vector>

namespace kn::match {

struct EloEstimate {
    double elo = 0, low = 0, high = 0;  // may be infinite
};

EloEstimate EstimateElo(double points, int games);
// E(p) for a share of points 0..1.
double EloOfShare(double p);

// One game as the match saw it. Engines are 0 (A, --red) and 1 (B, --green).
struct GameResult {
    int index = 0;
    int redEngine = 0;  // which engine played Red
    int capturedRed = 0, capturedGreen = 0;
    int winner = -1;       // the engine that won; -1 a draw
    int forfeitedBy = -1;  // the engine that lost by misbehaving, or -1
    std::string message;   // why it forfeited
    int redDots = 0, greenDots = 0;
    int slowestMs[2] = {0, 0};  // each engine's slowest move
    std::string savedFile, saveError;
};

struct EngineTotals {
    int games = 0, wins = 0, draws = 0, losses = 0, forfeits = 0;
    double points = 0;
    // Its captures minus the other's, summed over the games.
    long dotMargin = 0;
    int slowestMs = 0;
};

struct MatchSummary {
    EngineTotals engines[2];
    EloEstimate elo;  // A's difference over B
};

MatchSummary Summarize(const std::vector<GameResult>& games);

// "+123.4", "-56.0", "+inf", "-inf".
std::string EloText(double elo);

// The table: a line per engine, then the Elo line. names are A's and B's.
std::string SummaryTable(const MatchSummary& summary, const std::string& nameA, const std::string& nameB);

}  // namespace kn::match
