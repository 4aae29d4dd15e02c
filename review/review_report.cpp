/*
 * Writes a finished review out as a table line, a summary, CSV or an SVG chart. Each function only
 * reads the GameReview and returns a new string, built up piece by piece through Format. The
 * mistake flags are taken as they stand, so after a change of threshold MarkMistakes has to run
 * before the texts are made again. Shares are stored as 0..1 and shown in percent, except in the
 * CSV, which keeps the fraction.
 */
#include "review/review_report.h"

#include <algorithm>
#include <cstdio>

namespace kn::review {

namespace {

// snprintf returns the length the full text would have had, so it is clamped to the 159 characters
// that fit, and an error (negative) gives an empty string. A longer piece is cut silently: build
// it in parts or enlarge the buffer. Strings must be passed as c_str(), since the values go
// through C varargs.
std::string Format(const char* format, auto... values) {
    char buffer[160];
    const int n = std::snprintf(buffer, sizeof buffer, format, values...);
    return std::string(buffer, static_cast<std::size_t>(std::clamp(n, 0, static_cast<int>(sizeof buffer) - 1)));
}

std::string Crossing(int col, int row) { return std::to_string(col) + "," + std::to_string(row); }

// The chart's frame, in the SVG's pixels.
constexpr int kWidth = 800, kHeight = 320;
constexpr int kLeft = 56, kRight = 16, kTop = 28, kBottom = 40;

}  // namespace

const char* SideName(int side) { return side == 1 ? "red" : "green"; }

std::string TableLine(const GameReview& review, int dot) {
    // `dot` counts from 1; at() throws for 0 or a number past the end.
    const ReviewedDot& d = review.dots.at(static_cast<std::size_t>(dot - 1));
    std::string line = Format("%4d %-5s %-7s red %5.1f %%", dot, SideName(d.side), Crossing(d.col, d.row).c_str(),
                              d.redShare * 100);
    if (d.mistake) {
        // The red column stays Red's share, but this figure is the mover's: a Red share of 0.30
        // before Green's dot is shown as 70.0 % kept for green.
        const double kept = d.side == 1 ? d.redShareBefore : 1.0 - d.redShareBefore;
        line += Format("  mistake: %s kept %.1f %% for %s", Crossing(d.betterCol, d.betterRow).c_str(), kept * 100,
                       SideName(d.side));
    }
    return line;
}

std::string SummaryText(const GameReview& review) {
    std::string text;
    for (int side = 1; side <= 2; ++side) {
        const SideSummary s = Summarize(review, side);
        text += Format("%s: %d dots, %d mistakes, %.1f points lost per dot on average\n", SideName(side), s.dots,
                       s.mistakes, s.averageLoss * 100);
    }
    return text;
}

std::string CsvText(const GameReview& review) {
    std::string text = "dot,side,col,row,red_share,mistake,better_col,better_row\n";
    for (std::size_t k = 0; k < review.dots.size(); ++k) {
        const ReviewedDot& d = review.dots[k];
        text += Format("%zu,%s,%d,%d,%.3f,%d,", k + 1, SideName(d.side), d.col, d.row, d.redShare, d.mistake ? 1 : 0);
        // Both branches add one comma, so each row has the header's eight columns; without a
        // mistake it ends like "0,,".
        if (d.mistake) text += Format("%d,%d", d.betterCol, d.betterRow);
        else text += ",";
        text += "\n";
    }
    return text;
}

std::string SvgChart(const GameReview& review) {
    const int n = static_cast<int>(review.dots.size());
    const double plotW = kWidth - kLeft - kRight, plotH = kHeight - kTop - kBottom;
    // The plot is 728 pixels wide, so in a game of 40 dots dot 10 lies at 56 + 182 = 238. An empty
    // review divides by 1 instead of 0.
    const auto x = [&](int dot) { return kLeft + plotW * dot / std::max(n, 1); };
    // SVG's y grows downwards, hence the inversion: share 1 lies at 28, 0.5 at 154 and 0 at 280.
    const auto y = [&](double share) { return kTop + plotH * (1.0 - share); };
    std::string svg = Format(
        "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%d\" height=\"%d\" viewBox=\"0 0 %d %d\" "
        "font-family=\"sans-serif\" font-size=\"12\">\n",
        kWidth, kHeight, kWidth, kHeight);
    svg += "<title>Red's share of wins, dot by dot</title>\n";
    svg += Format("<rect x=\"0\" y=\"0\" width=\"%d\" height=\"%d\" fill=\"white\"/>\n", kWidth, kHeight);
    svg += Format("<text x=\"%d\" y=\"18\">Red's share of wins after each dot; circles: mistakes</text>\n", kLeft);
    // The share's grid: 0, 25, 50, 75 and 100 %.
    for (int p = 0; p <= 100; p += 25) {
        const double gy = y(p / 100.0);
        svg += Format("<line x1=\"%d\" y1=\"%.1f\" x2=\"%d\" y2=\"%.1f\" stroke=\"%s\"/>\n", kLeft, gy, kWidth - kRight,
                      gy, p == 50 ? "#888" : "#ddd");
        svg += Format("<text x=\"%d\" y=\"%.1f\" text-anchor=\"end\">%d %%</text>\n", kLeft - 6, gy + 4, p);
    }
    // The dots' numbers, about ten marks along the bottom.
    int step = 1;
    // Takes the first step that leaves at most 12 intervals in whole division: for 130 dots, 10
    // gives 13 and 20 gives 6, so the marks are 0, 20, ... 120. `step` is set before the test, so
    // a very long game ends with 2000.
    for (const int nice : {1, 2, 5, 10, 20, 25, 50, 100, 200, 500, 1000, 2000})
        if (step = nice; n / nice <= 12) break;
    for (int dot = 0; dot <= n; dot += step)
        svg += Format("<text x=\"%.1f\" y=\"%d\" text-anchor=\"middle\">%d</text>\n", x(dot), kHeight - kBottom + 18,
                      dot);
    svg += Format("<text x=\"%.1f\" y=\"%d\" text-anchor=\"middle\">dot</text>\n", kLeft + plotW / 2, kHeight - 6);
    svg += Format("<rect x=\"%d\" y=\"%d\" width=\"%.0f\" height=\"%.0f\" fill=\"none\" stroke=\"black\"/>\n", kLeft,
                  kTop, plotW, plotH);
    if (n > 0) {
        svg += "<polyline fill=\"none\" stroke=\"#c00000\" stroke-width=\"2\" points=\"";
        // The line starts at dot 0 with the empty field's share, so n dots make n + 1 points.
        svg += Format("%.1f,%.1f", x(0), y(review.dots[0].redShareBefore));
        for (int k = 1; k <= n; ++k) svg += Format(" %.1f,%.1f", x(k), y(review.dots[k - 1].redShare));
        svg += "\"/>\n";
    }
    // SVG paints in document order, so the circles come after the line to lie on top of it. Their
    // fill is the mover's colour, and the inner title is what browsers show as a tooltip.
    for (int k = 1; k <= n; ++k) {
        const ReviewedDot& d = review.dots[k - 1];
        if (!d.mistake) continue;
        svg += Format(
            "<circle cx=\"%.1f\" cy=\"%.1f\" r=\"5\" fill=\"%s\" stroke=\"black\"><title>dot %d %s %d,%d, better "
            "%d,%d</title></circle>\n",
            x(k), y(d.redShare), d.side == 1 ? "#ff0000" : "#008000", k, SideName(d.side), d.col, d.row, d.betterCol,
            d.betterRow);
    }
    svg += "</svg>\n";
    return svg;
}

}  // namespace kn::review
