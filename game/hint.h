// «Подсказка»: the crossing the strong engine would play for the side to
// move, flashed on the field; nothing is placed.
#pragma once

#include "core/game_state.h"
#include "core/platform.h"

namespace kn {

// Thinks as the computer does (caption «Думаю...», the menus disabled,
// presses ignored, the progress bar moving), puts the caption back, then
// flashes the suggested dot three times in the side's colour. Does nothing
// in editing mode, while the computer thinks or on a full board.
void PodskazClick(GameState& s, Host& host);

}  // namespace kn
