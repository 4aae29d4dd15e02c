/*
 * Paints a dot without touching board or log, so RedrawAll, which replays the log, wipes it away
 * after each showing.
 */
#include "view/flash_dot.h"

#include "view/field.h"
#include "view/redraw.h"

namespace kn {

void FlashDot(GameState& s, Host& host, int side, int col, int row) {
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
