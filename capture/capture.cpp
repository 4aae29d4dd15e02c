#include "capture/capture.h"

#include <cstring>

#include "capture/enclosure.h"
#include "capture/outline.h"
#include "capture/table_bounds.h"

namespace kn {
namespace {

using capture_detail::AreaWindow;
using capture_detail::Window;

// Searched, applied with its marks, outlined; the wall codes are turned back
// before it returns.
void RealCapture(GameState& s, Canvas& canvas, int col, int row, int side, int& taken) {
    int t = 0;
    const bool enclosed = SearchEnclosure(s, canvas, col, row, side, SearchMode::Test, t, true);
    taken = t;
    if (!enclosed) return;
    SearchEnclosure(s, canvas, col, row, side, SearchMode::Capture, t, true);
    SearchEnclosure(s, canvas, 0, 0, WallCode[side], SearchMode::Outside, t, true);
    DrawOutline(s, canvas, side);

    // Every wall of an enclosed region lies inside the Area: a search that
    // looks beyond it escapes.
    const Window w = AreaWindow(s);
    for (int c = w.left; c <= w.right; ++c)
        for (int r = w.top; r <= w.bottom; ++r)
            if (s.Board[c][r] == WallCode[side]) s.Board[c][r] = static_cast<std::uint8_t>(side);
}

// Applied without drawing; undone when the region is open.
void TrialCapture(GameState& s, Canvas& canvas, int col, int row, int side, int& taken) {
    CellTable board;
    CellTable candidates;
    std::memcpy(board, s.Board, sizeof(CellTable));
    std::memcpy(candidates, s.Candidates, sizeof(CellTable));
    int t = 0;
    if (!SearchEnclosure(s, canvas, col, row, side, SearchMode::Capture, t, false)) {
        std::memcpy(s.Board, board, sizeof(CellTable));
        std::memcpy(s.Candidates, candidates, sizeof(CellTable));
        t = 0;
    }
    taken = t;
}

}  // namespace

void CaptureFrom(GameState& s, Canvas& canvas, int col, int row, int side, bool commit, int& taken) {
    taken = 0;
    if (!capture_detail::InTable(col, row) || (side != 1 && side != 2)) return;
    // A captured dot, a wall code or an enclosed crossing never starts one.
    if (s.Board[col][row] >= CellRedCaptured) return;

    const int lastCol = capture_detail::LastCol(s);
    const int lastRow = capture_detail::LastRow(s);
    for (int c = 0; c <= lastCol; ++c)
        for (int r = 0; r <= lastRow; ++r) s.OutlineMark[c][r] = 2;

    if (commit)
        RealCapture(s, canvas, col, row, side, taken);
    else
        TrialCapture(s, canvas, col, row, side, taken);
}

int CaptureAround(GameState& s, Canvas& canvas, int c, int r, int side, bool commit) {
    int total = 0;
    int t = 0;
    if (r >= 2) {
        CaptureFrom(s, canvas, c, r - 1, side, commit, t);
        total += t;
    }
    if (c + 1 <= s.FieldCols) {
        CaptureFrom(s, canvas, c + 1, r, side, commit, t);
        total += t;
    }
    if (r + 1 <= s.FieldRows) {
        CaptureFrom(s, canvas, c, r + 1, side, commit, t);
        total += t;
    }
    if (c >= 2) {
        CaptureFrom(s, canvas, c - 1, r, side, commit, t);
        total += t;
    }
    return total;
}

}  // namespace kn
