// The strong level's dots: the computer's reply at «Сильный» and the hint.
//
// The engine (engine/strong_engine.h) is kept by the host between dots, so
// that its tree below the dots played since is reused; it thinks on its own
// threads while this thread moves the progress bar and lets the window's
// events run, and it stops at once when the window asks to close.
#pragma once

#include "core/game_state.h"
#include "core/levels.h"
#include "core/platform.h"

namespace kn {

// The first row of the level table that the strong engine answers at.
const Level& StrongLevel();

// The dot the strong engine would play for `side` in s, with the time the
// host's engine handle sets or else the strong level's (a quarter of it
// with the best-speed switch ticked). False only on a full board.
bool StrongDot(const GameState& s, Host& host, int side, int& col, int& row);

// The computer's reply to the human's dot at the ticked level: the threat
// searches' or the strong engine's, placed by the same steps.
void ComputerReply(GameState& s, Host& host);

}  // namespace kn
