// The file menu's SGF commands: «Экспорт в SGF» and «Импорт из SGF».
#pragma once

#include "core/game_state.h"
#include "core/platform.h"
#include "history/sgf.h"

namespace kn {

// The names of the two sides as the play mode tells them: against the
// computer the human («Человек») and the computer at its level; with two
// humans or in editing the colours («Красные», «Зелёные»).
SgfPlayers PlayersOf(const GameState& s, const Host& host);

// Writes the game up to the current step of the history to a chosen file
// (".sgf" appended unless given), replacing it in one step. A field larger
// than 52 x 52 is refused before the dialog.
void ExportSgfClick(GameState& s, Host& host);

// Replaces the game, after the loading question, with a chosen record
// replayed by this game's rules; play passes to two humans. A record that
// is refused shows why and leaves the game as it was.
void ImportSgfClick(GameState& s, Host& host);

}  // namespace kn
