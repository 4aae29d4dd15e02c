// Where a crossing is painted and in which colour a side's dots are: the
// little geometry the capture code draws its outlines and marks with, kept
// here on the ground so that capture/ needs nothing from view/.
//
// The crossing (c, r) is drawn at client pixel (c * CellStep + 3,
// r * CellStep + 3).
#pragma once

#include "core/game_state.h"
#include "core/platform.h"

namespace kn {

inline int CrossingPixel(const GameState& s, int n) { return n * s.CellStep + 3; }

inline Color SideColor(int side) { return side == 1 ? clRed : clGreen; }

}  // namespace kn
