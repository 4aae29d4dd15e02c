// The computer's reply to the human's dot.
#pragma once

#include "core/game_state.h"
#include "core/platform.h"

namespace kn::reference {

// Chooses and places the computer's dot for side Opponent(CurrentPlayer):
// caption "Думаю...", the five top menus disabled, ComputerBusy set, the
// search run on a private copy of the state while window events keep
// running, the reply placed in the current log record with its captures,
// the Area grown, caption "Ваш ход" and the menus enabled again.
void ChooseComputerDot(GameState& s, Host& host);

}  // namespace kn::reference
