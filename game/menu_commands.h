// Menu commands that change the play mode, the level, the field and the game.
#pragma once

#include "core/game_state.h"
#include "core/levels.h"
#include "core/platform.h"

namespace kn {

void ProtKompClick(GameState& s, Host& host);
void RedaktorClick(GameState& s, Host& host);
void BistrClick(GameState& s, Host& host);
// Ticks the level's menu item, unticks the other levels' and plays at it.
void LevelClick(GameState& s, Host& host, const Level& level);
void Na2Click(GameState& s, Host& host);
void Na3Click(GameState& s, Host& host);
void NewGClick(GameState& s, Host& host);
void ShagVvClick(GameState& s, Host& host);
void ShagVnClick(GameState& s, Host& host);

}  // namespace kn
