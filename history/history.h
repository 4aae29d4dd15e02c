// Stepping through the move log and flashing the last dot.
#pragma once

#include "core/game_state.h"
#include "core/platform.h"

namespace kn {

void UndoMove(GameState& s, Host& host);
void RedoMove(GameState& s, Host& host);
// Sets the Enabled state of the items of the moves menu.
void HodyClick(GameState& s, Host& host);
void FlashLastDot(GameState& s, Host& host);

}  // namespace kn
