/*
 * Adds up finished games and turns the totals into text. Summarize goes through the results once
 * for each engine's totals, then gives engine 0's points to EstimateElo, which maps the share and
 * the ends of its interval through EloOfShare. SummaryTable prints what Summarize gathered and
 * works out the averages itself.
 */
#include "match/match_stats.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

namespace kn::match {

namespace {

constexpr double kZ95 = 1.96;
constexpr double kInf = std::numeric_limits<double>::infinity();

// Half the interval's width, as a share of points: p = 0.5 over 100 games gives 1.96 * 0.05 =
// 0.098. It needs n above 0 and p within 0..1, or the root has no real value.
double Margin(double p, int n) { return kZ95 * std::sqrt(p * (1 - p) / n); }

std::string Format(const char* format, double v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, format, v);
    return buf;
}

}  // namespace

// The ends are answered first, because the formula would divide by 0 at p = 0 and take the
// logarithm of 0 at p = 1. A share of 0.75 gives about +190.8.
double EloOfShare(double p) {
    if (p <= 0) return -kInf;
    if (p >= 1) return kInf;
    return -400.0 * std::log10(1.0 / p - 1.0);
}

EloEstimate EstimateElo(double points, int games) {
    // No games say nothing: a difference of 0 with an unbounded interval, and no division by 0.
    if (games <= 0) return {0, -kInf, kInf};
    const double p = std::clamp(points / games, 0.0, 1.0);
    const double n = games;
    EloEstimate e;
    e.elo = EloOfShare(p);
    if (p >= 1) {
        // Ten wins out of ten are measured at 0.95: the margin is about 0.135, so the low end is
        // the Elo of 0.865, about +323. Ten losses mirror this below.
        e.low = EloOfShare(1 - Margin((n - 0.5) / n, games));
        e.high = kInf;
    } else if (p <= 0) {
        e.low = -kInf;
        e.high = EloOfShare(Margin(0.5 / n, games));
    } else {
        const double m = Margin(p, games);
        e.low = EloOfShare(std::max(0.0, p - m));
        // The margin can reach past the end: 9.5 points of 10 give 0.95 + 0.135, cut to 1, so the
        // high end is infinite though not every point was won.
        e.high = EloOfShare(std::min(1.0, p + m));
    }
    return e;
}

MatchSummary Summarize(const std::vector<GameResult>& games) {
    MatchSummary m;
    for (const GameResult& g : games) {
        for (int e = 0; e < 2; ++e) {
            EngineTotals& t = m.engines[e];
            ++t.games;
            const bool red = g.redEngine == e;
            // With 7 Green and 3 Red dots captured, Red's engine gets +4 and Green's -4. A
            // forfeited game counts here too, with the captures as they stood.
            const int own = red ? g.capturedGreen : g.capturedRed;  // the other side's dots it took
            const int lost = red ? g.capturedRed : g.capturedGreen;
            t.dotMargin += own - lost;
            if (g.winner == e) {
                ++t.wins;
                t.points += 1;
            } else if (g.winner < 0) {
                ++t.draws;
                t.points += 0.5;
            } else {
                ++t.losses;
            }
            if (g.forfeitedBy == e) ++t.forfeits;
            t.slowestMs = std::max(t.slowestMs, g.slowestMs[e]);
        }
    }
    m.elo = EstimateElo(m.engines[0].points, m.engines[0].games);
    return m;
}

std::string EloText(double elo) {
    if (std::isinf(elo)) return elo > 0 ? "+inf" : "-inf";
    // An even score comes out of EloOfShare as -400 * 0, a negative zero; it compares equal to 0
    // and is replaced.
    return Format("%+.1f", elo == 0 ? 0.0 : elo);  // no "-0.0"
}

std::string SummaryTable(const MatchSummary& summary, const std::string& nameA, const std::string& nameB) {
    const std::string names[2] = {"A " + nameA, "B " + nameB};
    // The length of the heading "engine", so the column is never narrower than its title.
    std::size_t width = 6;
    for (const auto& n : names) width = std::max(width, n.size());
    char line[512];
    std::string out;
    std::snprintf(line, sizeof line, "%-*s %6s %6s %6s %6s %8s %10s %13s\n", static_cast<int>(width), "engine", "games",
                  "wins", "draws", "losses", "score", "dots/game", "slowest move");
    out += line;
    for (int e = 0; e < 2; ++e) {
        const EngineTotals& t = summary.engines[e];
        const double share = t.games > 0 ? 100.0 * t.points / t.games : 0;
        const double margin = t.games > 0 ? static_cast<double>(t.dotMargin) / t.games : 0;
        // The units are part of the column widths: 7 digits and the percent sign fill the
        // heading's 8, and 10 digits and " ms" its 13.
        std::snprintf(line, sizeof line, "%-*s %6d %6d %6d %6d %7.1f%% %+10.2f %10d ms\n", static_cast<int>(width),
                      names[e].c_str(), t.games, t.wins, t.draws, t.losses, share, margin, t.slowestMs);
        out += line;
    }
    const EloEstimate& elo = summary.elo;
    out += "Elo difference A - B: " + EloText(elo.elo) + ", 95 % interval " + EloText(elo.low) + " .. " +
           EloText(elo.high) + "\n";
    for (int e = 0; e < 2; ++e)
        if (summary.engines[e].forfeits > 0)
            out += names[e] + " lost " + std::to_string(summary.engines[e].forfeits) + " game(s) by misbehaving\n";
    return out;
}

}  // namespace kn::match
