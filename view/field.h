// Geometry of the field and the painting of the empty field.
//
// The crossing (c, r) is drawn at client pixel (c * CellStep + 3,
// r * CellStep + 3). The painted field is FieldCols * CellStep + CellStep + 6
// pixels wide and FieldHeightPx = FieldRows * CellStep + CellStep + 3 high;
// below it the window keeps room for the progress bar and the status bar.
#pragma once

#include "core/field_pixels.h"
#include "core/game_state.h"
#include "core/platform.h"

namespace kn {

inline int FieldWidthPx(const GameState& s) { return s.FieldCols * s.CellStep + s.CellStep + 6; }
inline int FieldHeightOf(const GameState& s) { return s.FieldRows * s.CellStep + s.CellStep + 3; }

// Nearest crossing number for one pixel coordinate; halves go to the even
// number, and the one negative result (pixel 0 at step 5) gives 0.
std::uint8_t PixelToGrid(const GameState& s, int p);

// Sizes the window for the field and paints the empty field. With keepGame
// false it first resets the game and shows the texts of a new game.
void DrawField(GameState& s, Host& host, bool keepGame);

// The filled circle of side's dot at (c, r), pen width left as it is.
void DrawDot(const GameState& s, Canvas& canvas, int side, int c, int r);

}  // namespace kn
