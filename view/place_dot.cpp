/*
 * Draws a dot, stores it on the board and looks for captures only if JoinDot reports true; replay
 * uses AddDot alone, leaving the log unchanged.
 */
#include "view/place_dot.h"

#include "capture/capture.h"
#include "capture/chains.h"
#include "view/field.h"

namespace kn {

void AddDot(GameState& s, Canvas& canvas, int side, int c, int r) {
    DrawDot(s, canvas, side, c, r);
    s.Board[c][r] = static_cast<std::uint8_t>(side);
    if (JoinDot(s, c, r, side)) CaptureAround(s, canvas, c, r, side, true);
}

void PlaceDot(GameState& s, Canvas& canvas, int p, int c, int r) {
    s.LastPlayer = static_cast<std::uint8_t>(p);
    canvas.SetPenWidth(1);
    // One slot per side: a second dot by p at the same HistoryCount overwrites the first.
    s.MoveLogX[s.HistoryCount][p] = static_cast<std::uint8_t>(c);
    s.MoveLogY[s.HistoryCount][p] = static_cast<std::uint8_t>(r);
    AddDot(s, canvas, p, c, r);
}

}  // namespace kn
