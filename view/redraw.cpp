#include "view/redraw.h"

#include "core/played_order.h"
#include "view/field.h"
#include "view/place_dot.h"

namespace kn {

namespace {

void ReplayDot(GameState& s, Canvas& canvas, int t, int side) {
    const int c = s.MoveLogX[t][side];
    const int r = s.MoveLogY[t][side];
    if (c == 0) return;
    // The log is checked when it is read from a file; a slot off the field
    // can only come from a damaged state and is skipped rather than indexed.
    if (!OnField(s, c, r)) return;
    GrowArea(s, c, r);
    AddDot(s, canvas, side, c, r);
}

}  // namespace

void RedrawAll(GameState& s, Host& host) {
    DrawField(s, host, true);
    s.NextChain = 1;
    for (int c = 1; c <= s.FieldCols; ++c) {
        for (int r = 1; r <= s.FieldRows; ++r) {
            s.Board[c][r] = CellEmpty;
            s.Chains[c][r][1] = 0;
            s.Chains[c][r][2] = 0;
        }
    }
    s.DotsMinCol = s.FieldCols;
    s.DotsMinRow = s.FieldRows;
    s.DotsMaxCol = 1;
    s.DotsMaxRow = 1;

    Canvas& canvas = host.FieldCanvas();
    const int last = s.HistoryPos < kLogSize ? s.HistoryPos : kMaxTurns;
    ForEachPlayedDot(s.MoveLogFirst, last, [&](int t, int side) {
        ReplayDot(s, canvas, t, side);
        return true;
    });
    CountCaptured(s, 1, 1, s.FieldCols, s.FieldRows);
}

}  // namespace kn
