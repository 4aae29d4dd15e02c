// The turn cycle: one mouse press on the field is one turn.
#pragma once

#include "core/game_state.h"
#include "core/platform.h"

namespace kn {

// Draws side p's dot at (c, r), writes it to the board and the current log
// record, joins it to its chains and runs the captures it may close.
void PlaceDot(GameState& s, Canvas& canvas, int p, int c, int r);

// A press of `button` at client pixel (x, y).
void FormMouseDown(GameState& s, Host& host, MouseButton button, int x, int y);

}  // namespace kn
