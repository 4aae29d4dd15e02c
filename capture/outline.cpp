#include "capture/outline.h"

#include "capture/table_bounds.h"
#include "core/field_pixels.h"

namespace kn {
namespace {

// Clockwise from up; rows grow downwards.
constexpr int kSteps[8][2] = {{0, -1}, {1, -1}, {1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}, {-1, -1}};

struct Crossing {
    int c, r;
    friend bool operator==(Crossing, Crossing) = default;
};

}  // namespace

void DrawOutline(const GameState& s, Canvas& canvas, int side) {
    const int lastCol = capture_detail::LastCol(s);
    const int lastRow = capture_detail::LastRow(s);
    const auto onOutline = [&](Crossing x) {
        return x.c >= 0 && x.c <= lastCol && x.r >= 0 && x.r <= lastRow && s.OutlineMark[x.c][x.r] == 1;
    };

    // The walk's state is the current crossing and the one before it, a
    // neighbour on the outline: at most 8 per outline crossing. A walk that
    // has not come back within that many steps repeats a state and never will.
    int outlineCrossings = 0;
    for (int c = 0; c <= lastCol; ++c)
        for (int r = 0; r <= lastRow; ++r)
            if (s.OutlineMark[c][r] == 1) ++outlineCrossings;
    const int maxSteps = 8 * outlineCrossings;

    const Crossing start{s.OutlineStartCol, s.OutlineStartRow};
    Crossing current = start;
    Crossing previous{0, 0};
    canvas.SetPenColor(SideColor(side));
    canvas.SetPenWidth(3);
    for (int steps = 0; steps < maxSteps;) {
        bool stepped = false;
        for (const auto& d : kSteps) {
            const Crossing next{current.c + d[0], current.r + d[1]};
            if (next == previous || !onOutline(next)) continue;
            previous = current;
            current = next;
            stepped = true;
            break;
        }
        if (!stepped) break;
        ++steps;
        canvas.MoveTo(CrossingPixel(s, previous.c), CrossingPixel(s, previous.r));
        canvas.LineTo(CrossingPixel(s, current.c), CrossingPixel(s, current.r));
        if (current == start) break;
    }
    canvas.SetPenWidth(1);
}

}  // namespace kn
