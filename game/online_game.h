// A game played on a game server, on the window's own field.
//
// The window shows an online game as an ordinary game between two people:
// a new field of the game's size, then every dot the server tells of, its
// own and the other side's, placed by the turn cycle in two-player mode as
// a press on that crossing, with its captures. So when the game is over it
// is an ordinary game: it saves as .knv, steps back and forward, and can be
// played on. Meanwhile the commands that would change the game behind the
// server's back are locked (kLockedWhileOnline).
#pragma once

#include "core/game_state.h"
#include "core/platform.h"

namespace kn {

// The window's play modes before the online game, given back after it.
struct OfflineModes {
    bool versusComputer = true;
    bool editing = false;
};

inline constexpr MenuItem kLockedWhileOnline[] = {
    MenuItem::Undo, MenuItem::Redo, MenuItem::Redaktor, MenuItem::LoadG, MenuItem::ImportSgf, MenuItem::NewG,
    MenuItem::Level, MenuItem::Na2, MenuItem::Na3, MenuItem::Na4, MenuItem::ProtKomp,
};

// A new, empty size x size game for two players; returns the modes it
// unticked.
OfflineModes BeginOnlineGame(GameState& s, Host& host, int size);

// side's dot (1 Red, 2 Green) at (col, row), from 1, placed as a press of
// that side in two-player mode; false, with nothing changed, when the
// crossing is off the field or not free.
bool PlaceOnlineDot(GameState& s, Host& host, int side, int col, int row);

// The play modes as they were before the online game.
void EndOnlineGame(GameState& s, Host& host, const OfflineModes& modes);

}  // namespace kn
