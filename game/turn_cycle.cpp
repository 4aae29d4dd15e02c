// One press on the field, in the order the game has always run it, in four
// steps:
//   1. Ignore: a press while the computer thinks, off the field, on a taken
//      crossing, or with the log full, does nothing.
//   2. Open: open the turn's log record, note the press, grow the Area and
//      rebuild the candidates.
//   3. Place: the human's dot with its captures; then the end of the game,
//      or the computer's reply.
//   4. Close: recount the captures, pass the turn and update the texts.
#include "game/turn_cycle.h"

#include "computer/candidates.h"
#include "core/texts.h"
#include "game/strong_reply.h"
#include "view/field.h"
#include "view/place_dot.h"

namespace kn {

namespace {

void ClearRecord(GameState& s, int t) {
    for (int p = 1; p <= 2; ++p) {
        s.MoveLogX[t][p] = 0;
        s.MoveLogY[t][p] = 0;
    }
    s.MoveLogFirst[t] = 0;
}

// Appends a record, or cuts off the turns that were stepped back over; the
// opened record is always empty.
void OpenTurnRecord(GameState& s) {
    if (s.LastWasTurn == 1) {
        ++s.HistoryCount;
        s.HistoryPos = s.HistoryCount;
    } else {
        ++s.HistoryPos;
        for (int t = s.HistoryPos; t <= s.HistoryCount; ++t) ClearRecord(s, t);
        s.HistoryCount = s.HistoryPos;
    }
    ClearRecord(s, s.HistoryCount);
}

}  // namespace

void FormMouseDown(GameState& s, Host& host, MouseButton button, int x, int y) {
    // 1. Ignore.
    if (s.ComputerBusy == 1) return;
    const int c = PixelToGrid(s, x);
    const int r = PixelToGrid(s, y);
    if (!OnField(s, c, r)) return;
    if (s.Board[c][r] != CellEmpty) return;
    // Every turn places one dot on a free crossing, so the log cannot fill
    // before the board does; the guard only protects a damaged state.
    const int nextRecord = s.LastWasTurn == 1 ? s.HistoryCount + 1 : s.HistoryPos + 1;
    if (nextRecord > kMaxTurns) return;

    const bool versusComputer = host.Checked(MenuItem::ProtKomp);
    const bool editing = host.Checked(MenuItem::Redaktor);

    // 2. Open.
    OpenTurnRecord(s);
    s.PlacedCol = static_cast<std::uint8_t>(c);
    s.PlacedRow = static_cast<std::uint8_t>(r);
    if (editing) s.CurrentPlayer = button == MouseButton::Left ? 1 : 2;
    GrowArea(s, c, r);
    RebuildCandidates(s);

    // 3. Place: the human's dot, then the end or the computer's reply.
    PlaceDot(s, host.FieldCanvas(), s.CurrentPlayer, c, r);
    const std::uint8_t opponent = Opponent(s.CurrentPlayer);
    MarkCandidatesAround(s, c, r);

    bool gameOverShown = false;
    if (BoardFull(s)) {
        host.ShowMessage(text::kGameOver);
        gameOverShown = true;
    } else if (versusComputer) {
        ComputerReply(s, host);
    }

    // 4. Close.
    CountCaptured(s, s.AreaLeft, s.AreaTop, s.AreaRight, s.AreaBottom);
    host.SetPanelText(1, text::ScoreText(s.CapturedRed, s.CapturedGreen));
    if (!versusComputer && !editing) s.CurrentPlayer = opponent;
    s.LastWasTurn = 1;
    if (!editing) host.SetPanelText(0, text::TurnText(s.CurrentPlayer));
    if (BoardFull(s) && !gameOverShown) host.ShowMessage(text::kGameOver);
    host.SetProgress(0);
    s.ComputerBusy = 0;
}

}  // namespace kn
