#include "game/hint.h"

#include <string>

#include "computer/computer_move.h"
#include "game/strong_reply.h"
#include "view/field.h"
#include "view/redraw.h"

namespace kn {

void PodskazClick(GameState& s, Host& host) {
    if (s.ComputerBusy == 1 || host.Checked(MenuItem::Redaktor) || BoardFull(s)) return;
    const int side = s.CurrentPlayer;
    const std::string caption = host.Caption();
    BeginComputerThinking(s, host);
    int col = 0, row = 0;
    const bool found = StrongDot(s, host, side, col, row);
    EndComputerThinking(host);
    host.SetCaption(caption);
    host.SetProgress(0);
    s.ComputerBusy = 0;
    if (!found) return;

    // The dot shown where it would stand, then the field as it is; a
    // repaint while the flash waits draws the field as it is too.
    for (int i = 0; i < 3; ++i) {
        Canvas& canvas = host.FieldCanvas();
        canvas.SetPenWidth(1);
        DrawDot(s, canvas, side, col, row);
        host.ShowAndWait(300);
        RedrawAll(s, host);
        host.ShowAndWait(200);
    }
}

}  // namespace kn
