/*
 * Plays a server's game through the ordinary turn cycle: BeginOnlineGame clears the field and
 * returns the play modes, PlaceOnlineDot turns a dot into a left press, and EndOnlineGame restores
 * those modes.
 */
#include "game/online_game.h"

#include "game/turn_cycle.h"
#include "view/field.h"

namespace kn {

OfflineModes BeginOnlineGame(GameState& s, Host& host, int size) {
    OfflineModes modes;
    modes.versusComputer = host.Checked(MenuItem::ProtKomp);
    modes.editing = host.Checked(MenuItem::Redaktor);
    // A ticked ProtKomp would make the turn cycle answer each dot itself; a ticked Redaktor would
    // make every left press side 1's.
    host.SetChecked(MenuItem::ProtKomp, false);
    host.SetChecked(MenuItem::Redaktor, false);
    s.FieldCols = s.FieldRows = static_cast<std::uint8_t>(size);
    DrawField(s, host, false);
    // Keeps the next FormPaint from drawing the field anew over this game.
    s.FieldShown = 1;
    return modes;
}

bool PlaceOnlineDot(GameState& s, Host& host, int side, int col, int row) {
    // Tested before CurrentPlayer changes, and OnField before Board is indexed.
    if ((side != 1 && side != 2) || !OnField(s, col, row) || s.Board[col][row] != CellEmpty) return false;
    // The server decides whose dot it is; the press places it for that side.
    s.CurrentPlayer = static_cast<std::uint8_t>(side);
    const int x = col * s.CellStep + 3, y = row * s.CellStep + 3;
    const int before = s.HistoryCount;
    FormMouseDown(s, host, MouseButton::Left, x, y);
    return s.HistoryCount != before && s.Board[col][row] != CellEmpty;
}

void EndOnlineGame(GameState&, Host& host, const OfflineModes& modes) {
    host.SetChecked(MenuItem::ProtKomp, modes.versusComputer);
    host.SetEnabled(MenuItem::Redaktor, !modes.versusComputer);
    host.SetChecked(MenuItem::Redaktor, modes.editing && !modes.versusComputer);
}

}  // namespace kn
