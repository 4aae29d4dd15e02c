// One dot's whole effect on the position, shared by every caller that puts
// a dot on the field: a press, the computer's reply, the loader's check of
// a saved log and the full redraw.
#pragma once

#include "core/game_state.h"
#include "core/platform.h"

namespace kn {

// Draws side's dot at (c, r), writes it to the board, joins it to its
// chains and runs the captures it may close (their outlines drawn).
void AddDot(GameState& s, Canvas& canvas, int side, int c, int r);

// A played dot: AddDot with a pen of width 1, side p noted as the last
// player and the dot written to the current log record (HistoryCount).
void PlaceDot(GameState& s, Canvas& canvas, int p, int c, int r);

}  // namespace kn
