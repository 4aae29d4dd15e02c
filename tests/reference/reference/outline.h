// The outline of a capture: a thick line through the wall dots facing out.
#pragma once

#include "core/game_state.h"
#include "core/platform.h"

namespace kn::reference {

// Walks the crossings marked 1 in OutlineMark from (OutlineStartCol,
// OutlineStartRow), trying the eight neighbours clockwise from up and never
// stepping straight back, and draws each step as a line of width 3 in the
// side's colour until the walk is back at its start. It also ends when a
// pass finds no step or when it can no longer come back; what it drew stays.
// Leaves the pen width at 1.
void DrawOutline(const GameState& s, Canvas& canvas, int side);

}  // namespace kn::reference
