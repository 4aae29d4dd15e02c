// The saved-game file (.knv).
#pragma once

#include <string>
#include <string_view>

#include "core/game_state.h"
#include "core/platform.h"

namespace kn {

// The file's text for the current game, lines ended by CR LF.
std::string SavedGameText(const GameState& s);

// Checks a whole file and, when it is a valid game, fills `into` (a state
// of which only the log, its counters, the field size and the counts are
// taken) and returns true. A rejected file leaves `into` untouched.
bool ParseSavedGame(std::string_view bytes, GameState& into);

void SaveGClick(GameState& s, Host& host);
void LoadGClick(GameState& s, Host& host);

}  // namespace kn
