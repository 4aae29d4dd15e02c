/*
 * Maps pixels to crossings and paints the empty field and single dots, sharing one 3-pixel margin
 * and CellStep. DrawField paints the background first, then frame and grid, since each covers what
 * lies beneath.
 */
#include "view/field.h"

#include <cmath>

#include "core/texts.h"

namespace kn {

// At CellStep 20, pixel 33 gives 1.5 and so 2, while pixel 53 gives 2.5 and also 2. The result may
// be 0 or past the last crossing, so it needs a range check before indexing.
std::uint8_t PixelToGrid(const GameState& s, int p) {
    const double q = static_cast<double>(p - 3) / s.CellStep;
    const double rounded = std::nearbyint(q);  // default rounding mode: halves to even
    if (rounded < 0) return 0;
    if (rounded > 255) return 255;
    return static_cast<std::uint8_t>(rounded);
}

void DrawField(GameState& s, Host& host, bool keepGame) {
    if (!keepGame) {
        ResetGame(s);
        host.SetProgress(0);
    }
    s.FieldHeightPx = static_cast<std::uint16_t>(FieldHeightOf(s));
    const int width = FieldWidthPx(s);
    const int height = s.FieldHeightPx;
    host.SetFieldSize(width, height);

    Canvas& cv = host.FieldCanvas();
    cv.SetBrushColor(cl3DLight);
    cv.SetPenColor(cl3DLight);
    cv.Rectangle(0, 0, width, height + 20);

    if (!keepGame) {
        host.SetPanelText(0, text::kRedsToMove);
        host.SetPanelText(1, text::ScoreText(s.CapturedRed, s.CapturedGreen));
    }

    // OutlineRecorder takes width 3 as the start of a capture outline; the Rectangle call before
    // the return to width 1 keeps the frame from being recorded as one.
    cv.SetPenWidth(3);
    cv.SetBrushColor(clWhite);
    cv.SetPenColor(clGreen);
    cv.Rectangle(1, 1, width - 1, height);

    cv.SetPenColor(clGray);
    cv.SetPenWidth(1);
    cv.SetBrushStyle(BrushStyle::Clear);

    for (int r = 1; r <= s.FieldRows; ++r) {
        cv.MoveTo(3, CrossingPixel(s, r));
        cv.LineTo(width - 3, CrossingPixel(s, r));
    }
    for (int c = 1; c <= s.FieldCols; ++c) {
        cv.MoveTo(CrossingPixel(s, c), 3);
        cv.LineTo(CrossingPixel(s, c), height - 2);
    }
}

void DrawDot(const GameState& s, Canvas& canvas, int side, int c, int r) {
    canvas.SetPenColor(SideColor(side));
    canvas.SetBrushColor(SideColor(side));
    const int x = CrossingPixel(s, c), y = CrossingPixel(s, r);
    canvas.Ellipse(x - s.DotSize, y - s.DotSize, x + s.DotSize, y + s.DotSize);
}

}  // namespace kn
