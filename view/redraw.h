// The full redraw: the whole position rebuilt and painted from the move log.
#pragma once

#include "core/game_state.h"
#include "core/platform.h"

namespace kn {

// Paints the empty field, replays turns 1..HistoryPos (each turn's dots in
// the order they were played) with their captures, and recounts the score.
void RedrawAll(GameState& s, Host& host);

}  // namespace kn
