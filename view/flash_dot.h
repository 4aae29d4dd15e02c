// A dot shown where it would stand, three times, without placing it: how
// the hint and the review show the engine's dot.
#pragma once

#include "core/game_state.h"
#include "core/platform.h"

namespace kn {

// Draws side's dot at (col, row), waits, repaints the field as it is and
// waits again, three times; a repaint meanwhile draws the field as it is.
void FlashDot(GameState& s, Host& host, int side, int col, int row);

}  // namespace kn
