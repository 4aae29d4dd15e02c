// A review written out: the table the command line prints, its CSV file
// and the chart as an SVG file a browser shows.
#pragma once

#include <string>

#include "review/game_review.h"

namespace kn::review {

// "red" or "green".
const char* SideName(int side);

// One line a dot, without the line end: number, side, crossing, Red's
// share after it, and for a mistake the better crossing and the share the
// mover would have kept with it, for example
//   "  37 green  3,4   red 71.5 %  mistake: 5,6 kept 51.8 % for green".
std::string TableLine(const GameReview& review, int dot);

// The summary lines: each side's dots, mistakes and average share lost per
// dot, in points.
std::string SummaryText(const GameReview& review);

// The header "dot,side,col,row,red_share,mistake,better_col,better_row" and
// one line a dot; lines ended by LF.
std::string CsvText(const GameReview& review);

// The chart: dot numbers along the bottom, Red's share 0..100 % up the side
// (the start's share at dot 0), each mistake a circle in its side's colour.
std::string SvgChart(const GameReview& review);

}  // namespace kn::review
