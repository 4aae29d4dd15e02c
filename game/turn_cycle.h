// The turn cycle: one mouse press on the field is one turn.
#pragma once

#include "core/game_state.h"
#include "core/platform.h"

namespace kn {

// A press of `button` at client pixel (x, y).
void FormMouseDown(GameState& s, Host& host, MouseButton button, int x, int y);

}  // namespace kn
