// Stepping back and forward through the move log, and the last-dot flash.
// A step never edits the position: it moves HistoryPos and rebuilds the
// field from the log.
#include "history/history.h"

#include "core/texts.h"
#include "view/field.h"
#include "view/redraw.h"

namespace kn {

namespace {

bool TwoHumans(const Host& host) { return !host.Checked(MenuItem::ProtKomp) && !host.Checked(MenuItem::Redaktor); }

void AfterStep(GameState& s, Host& host) {
    if (TwoHumans(host)) s.CurrentPlayer = Opponent(s.CurrentPlayer);
    RedrawAll(s, host);
    s.LastWasTurn = 0;
    host.SetPanelText(0, text::TurnText(s.CurrentPlayer));
    host.SetPanelText(1, text::ScoreText(s.CapturedRed, s.CapturedGreen));
}

bool IsSide(int p) { return p == 1 || p == 2; }

}  // namespace

void UndoMove(GameState& s, Host& host) {
    if (s.HistoryPos == 0) return;
    --s.HistoryPos;
    AfterStep(s, host);
}

void RedoMove(GameState& s, Host& host) {
    if (s.HistoryPos >= s.HistoryCount) return;
    ++s.HistoryPos;
    AfterStep(s, host);
}

void HodyClick(GameState& s, Host& host) {
    host.SetEnabled(MenuItem::Undo, s.HistoryPos != 0);
    host.SetEnabled(MenuItem::Redo, s.HistoryPos != s.HistoryCount);
    const int p = s.CurrentPlayer;
    const bool dot =
        IsSide(p) && s.HistoryPos < kLogSize && s.MoveLogX[s.HistoryPos][p] != 0 && s.MoveLogY[s.HistoryPos][p] != 0;
    host.SetEnabled(MenuItem::LastDot, dot);
    // The hint suggests a dot for the side to move, which editing has not.
    host.SetEnabled(MenuItem::Podskaz, !host.Checked(MenuItem::Redaktor) && !BoardFull(s));
    // The review reads the game up to the current step.
    host.SetEnabled(MenuItem::Razbor, s.HistoryPos != 0);
}

void FlashLastDot(GameState& s, Host& host) {
    const int side = s.LastPlayer;
    if (!IsSide(side) || s.HistoryPos >= kLogSize) return;
    const int c = s.MoveLogX[s.HistoryPos][side];
    const int r = s.MoveLogY[s.HistoryPos][side];
    if (c == 0 || r == 0) return;
    const int x = CrossingPixel(s, c), y = CrossingPixel(s, r);
    Canvas& canvas = host.FieldCanvas();
    for (int i = 0; i < 6; ++i) {
        canvas.SetPenColor(clBlack);
        canvas.SetBrushColor(clBlack);
        canvas.Ellipse(x - 3, y - 3, x + 3, y + 3);
        host.ShowAndWait(200);
        DrawDot(s, canvas, side, c, r);
        host.ShowAndWait(200);
    }
}

}  // namespace kn
