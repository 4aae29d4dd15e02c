// The field's Qt canvas covers exactly the pixels the drawing code means:
// rectangles and ellipses x1..x2-1, y1..y2-1, thin lines without their end
// pixel, wide pens centred, and each logical pixel one block of device pixels.
#include <functional>

#include <QTest>

#include "core/platform.h"
#include "ui/qt_canvas.h"

namespace {

using Inside = std::function<bool(int x, int y)>;

// Builds an opaque colour from the three channels, so that QCOMPARE can set it against the QColor
// that PixelAt returns.
QColor Q(kn::Color c) { return QColor(c.r, c.g, c.b); }

// A white surface of w x h pixels.
void Blank(QtCanvas& cv, int w, int h, qreal dpr = 1.0) {
    // Pen and brush are both white, so outline and inside come out alike and the whole surface is
    // cleared. They stay white afterwards, which is why each test picks its colours after this
    // call. The brush style is not touched here, so a test that wants Clear sets it after Blank as
    // well.
    cv.Resize(w, h, dpr);
    cv.SetPenWidth(1);
    cv.SetPenColor(kn::clWhite);
    cv.SetBrushColor(kn::clWhite);
    cv.Rectangle(0, 0, w, h);
}

// Every pixel has colour `in` where `inside` holds and `out` elsewhere.
void ExpectPixels(const QtCanvas& cv, const Inside& inside, kn::Color in, kn::Color out) {
    // Stops at the first wrong pixel. QFAIL returns from this helper only, so the calling test is
    // marked failed but still runs its remaining lines.
    for (int y = 0; y < cv.Height(); ++y)
        for (int x = 0; x < cv.Width(); ++x) {
            const QColor want = Q(inside(x, y) ? in : out);
            if (cv.PixelAt(x, y) != want)
                QFAIL(qPrintable(QStringLiteral("pixel (%1, %2) is %3, expected %4")
                                     .arg(x)
                                     .arg(y)
                                     .arg(cv.PixelAt(x, y).name(), want.name())));
        }
}

// Both ends count, unlike the far edges given to Rectangle: Rectangle(2, 3, 7, 6) is matched by
// Between(x, 2, 6) and Between(y, 3, 5).
bool Between(int v, int lo, int hi) { return v >= lo && v <= hi; }

}  // namespace

// Each test draws on a canvas of its own, so no pen, brush or picture carries over from one test
// to the next.
class QtCanvasTest : public QObject {
    Q_OBJECT

private slots:
    void rectangleOutlineCoversEdgePixelsOnly();
    void rectangleBrushFillsInside();
    void captureMarkIsTwoByTwo();
    void widePenFrameIsCentredOnTheEdge();
    void thinLinesLeaveOutTheirEndPixel_data();
    void thinLinesLeaveOutTheirEndPixel();
    void widePenLineIsThreePixelsWide();
    void dotIsSymmetricInItsBox();
    void clearBrushEllipseLeavesTheInside();
    void devicePixelsFollowTheRatio();
    void drawingOutsideIsClipped();
    void changesAreReported();
};

void QtCanvasTest::rectangleOutlineCoversEdgePixelsOnly() {
    QtCanvas cv;
    Blank(cv, 10, 10);
    cv.SetPenColor(kn::clRed);
    // With a clear brush the three inner pixels, x 3..5 on row 4, must keep the white that Blank
    // gave them; a filling brush would paint them too.
    cv.SetBrushStyle(kn::BrushStyle::Clear);
    cv.Rectangle(2, 3, 7, 6);
    ExpectPixels(
        cv,
        [](int x, int y) {
            const bool box = Between(x, 2, 6) && Between(y, 3, 5);
            return box && (x == 2 || x == 6 || y == 3 || y == 5);
        },
        kn::clRed, kn::clWhite);
}

void QtCanvasTest::rectangleBrushFillsInside() {
    QtCanvas cv;
    Blank(cv, 10, 10);
    cv.SetPenColor(kn::clRed);
    cv.SetBrushColor(kn::clBlue);
    cv.Rectangle(2, 3, 7, 6);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x) {
            // The same box as in the outline test, now with an inside: of its 5 x 3 pixels, 12 are
            // red edge and the three at x 3..5 on row 4 are blue.
            kn::Color want = kn::clWhite;
            if (Between(x, 2, 6) && Between(y, 3, 5))
                want = (x == 2 || x == 6 || y == 3 || y == 5) ? kn::clRed : kn::clBlue;
            QCOMPARE(cv.PixelAt(x, y), Q(want));
        }
}

void QtCanvasTest::captureMarkIsTwoByTwo() {
    QtCanvas cv;
    Blank(cv, 10, 10);
    cv.SetPenColor(kn::clBlack);
    cv.SetBrushColor(kn::clBlack);
    // For a mark at (5, 6) the call is Rectangle(4, 5, 6, 7), which covers columns 4..5 and rows
    // 5..6. The mark therefore lies up and to the left of its crossing, and all four pixels belong
    // to the outline, so none is left for the brush.
    const int x = 5, y = 6;
    cv.Rectangle(x - 1, y - 1, x + 1, y + 1);
    ExpectPixels(
        cv, [&](int px, int py) { return Between(px, x - 1, x) && Between(py, y - 1, y); }, kn::clBlack, kn::clWhite);
}

// The field's frame: Rectangle(1, 1, W - 1, H) with a pen of width 3 covers
// columns 0..2 and W-3..W-1 and rows 0..2 and H-2..H, white inside.
void QtCanvasTest::widePenFrameIsCentredOnTheEdge() {
    // The surface is two rows higher than H: the last outline row is H - 1 = 14, a pen of width 3
    // centred there covers 13..15, and row 16 is left over to show that the frame goes no further.
    const int W = 20, H = 15;
    QtCanvas cv;
    Blank(cv, W, H + 2);
    cv.SetPenColor(kn::cl3DLight);
    cv.SetBrushColor(kn::cl3DLight);
    // The background is filled while the pen is still one pixel wide; the wide green pen is set
    // only afterwards, for the frame itself.
    cv.Rectangle(0, 0, W, H + 2);
    cv.SetPenWidth(3);
    cv.SetPenColor(kn::clGreen);
    cv.SetBrushColor(kn::clWhite);
    cv.Rectangle(1, 1, W - 1, H);
    for (int y = 0; y < H + 2; ++y)
        for (int x = 0; x < W; ++x) {
            QColor want = Q(kn::cl3DLight);
            // Rows 0..15 lie under the frame or inside it; row 16 must still show the background.
            if (y <= H) {
                const bool band = x <= 2 || x >= W - 3 || y <= 2 || y >= H - 2;
                want = Q(band ? kn::clGreen : kn::clWhite);
            }
            QCOMPARE(cv.PixelAt(x, y), want);
        }
}

// Qt Test calls this once to fill the table, then runs thinLinesLeaveOutTheirEndPixel for each
// row. The column names and types must match the QFETCH lines there.
void QtCanvasTest::thinLinesLeaveOutTheirEndPixel_data() {
    QTest::addColumn<QPoint>("from");
    QTest::addColumn<QPoint>("to");
    QTest::addColumn<QList<QPoint>>("pixels");
    QTest::newRow("right") << QPoint(3, 5) << QPoint(7, 5) << QList<QPoint>{{3, 5}, {4, 5}, {5, 5}, {6, 5}};
    // The pixel left out is the one the line runs to, not the one with the larger coordinate:
    // drawn from 7 to 3, pixel 7 is painted and 3 is not.
    QTest::newRow("left") << QPoint(7, 5) << QPoint(3, 5) << QList<QPoint>{{7, 5}, {6, 5}, {5, 5}, {4, 5}};
    QTest::newRow("down") << QPoint(2, 1) << QPoint(2, 4) << QList<QPoint>{{2, 1}, {2, 2}, {2, 3}};
    QTest::newRow("up") << QPoint(2, 4) << QPoint(2, 1) << QList<QPoint>{{2, 4}, {2, 3}, {2, 2}};
    QTest::newRow("diagonal") << QPoint(1, 1) << QPoint(5, 5) << QList<QPoint>{{1, 1}, {2, 2}, {3, 3}, {4, 4}};
    // One column over four rows gives x = 1, 1.25, 1.5 and 1.75 on rows 1..4; the half on row 3
    // goes to column 2.
    QTest::newRow("steep") << QPoint(1, 1) << QPoint(2, 5) << QList<QPoint>{{1, 1}, {1, 2}, {2, 3}, {2, 4}};
    // Start and end coincide, so leaving out the end pixel leaves nothing to paint.
    QTest::newRow("one point") << QPoint(4, 4) << QPoint(4, 4) << QList<QPoint>{};
}

void QtCanvasTest::thinLinesLeaveOutTheirEndPixel() {
    QFETCH(QPoint, from);
    QFETCH(QPoint, to);
    QFETCH(QList<QPoint>, pixels);
    QtCanvas cv;
    Blank(cv, 10, 10);
    cv.SetPenColor(kn::clGray);
    cv.MoveTo(from.x(), from.y());
    cv.LineTo(to.x(), to.y());
    // The pen position moves to the end point although that pixel stays unpainted, so a following
    // LineTo starts there and closes the gap.
    QCOMPARE(cv.PenX(), to.x());
    QCOMPARE(cv.PenY(), to.y());
    ExpectPixels(
        cv, [&](int x, int y) { return pixels.contains(QPoint(x, y)); }, kn::clGray, kn::clWhite);
}

// Capture outlines: a pen of width 3 from centre to centre is three pixels
// wide and reaches one pixel past both ends.
void QtCanvasTest::widePenLineIsThreePixelsWide() {
    QtCanvas cv;
    Blank(cv, 16, 10);
    cv.SetPenColor(kn::clRed);
    cv.SetPenWidth(3);
    cv.MoveTo(5, 5);
    cv.LineTo(10, 5);
    ExpectPixels(
        cv, [](int x, int y) { return Between(x, 4, 11) && Between(y, 4, 6); }, kn::clRed, kn::clWhite);

    // Blank also puts the pen back to width 1, so the width has to be set again before the second
    // line.
    Blank(cv, 16, 16);
    cv.SetPenColor(kn::clGreen);
    cv.SetPenWidth(3);
    cv.MoveTo(3, 3);
    cv.LineTo(10, 10);
    for (int i = 3; i <= 10; ++i) {  // the diagonal and its neighbours on either side
        QCOMPARE(cv.PixelAt(i, i), Q(kn::clGreen));
        QCOMPARE(cv.PixelAt(i + 1, i), Q(kn::clGreen));
        QCOMPARE(cv.PixelAt(i, i + 1), Q(kn::clGreen));
    }
    // These two pixels lie five away from the diagonal, so a line that spread over its bounding
    // box would be caught.
    QCOMPARE(cv.PixelAt(8, 3), Q(kn::clWhite));
    QCOMPARE(cv.PixelAt(3, 8), Q(kn::clWhite));
}

// A dot of DotSize 5 at (x, y): its box is x-5..x+4, so the circle is
// symmetric about x - 0.5 and y - 0.5 and holds the centre pixel.
void QtCanvasTest::dotIsSymmetricInItsBox() {
    // With these numbers the box covers 5..14 in both directions: pixel 5 is in the dot and pixel
    // 15 is not.
    const int x = 10, y = 10, d = 5;
    QtCanvas cv;
    Blank(cv, 20, 20);
    cv.SetPenColor(kn::clRed);
    cv.SetBrushColor(kn::clRed);
    cv.Ellipse(x - d, y - d, x + d, y + d);
    const QColor red = Q(kn::clRed), white = Q(kn::clWhite);
    QCOMPARE(cv.PixelAt(x, y), red);
    QCOMPARE(cv.PixelAt(x - d, y), red);
    QCOMPARE(cv.PixelAt(x + d - 1, y), red);
    QCOMPARE(cv.PixelAt(x + d, y), white);
    QCOMPARE(cv.PixelAt(x, y - d), red);
    QCOMPARE(cv.PixelAt(x, y + d), white);
    QCOMPARE(cv.PixelAt(x - d, y - d), white);  // a circle, not its box
    int count = 0;
    for (int py = 0; py < 20; ++py)
        for (int px = 0; px < 20; ++px) {
            const bool in = cv.PixelAt(px, py) == red;
            count += in;
            if (in) {
                QVERIFY(Between(px, x - d, x + d - 1) && Between(py, y - d, y + d - 1));
                // Mirroring about 9.5 turns px into 19 - px, so 5 pairs with 14 and 9 with 10. The
                // last of the three checks swaps the axes, which only works because x and y are
                // equal here.
                QCOMPARE(cv.PixelAt(2 * x - 1 - px, py), red);
                QCOMPARE(cv.PixelAt(px, 2 * y - 1 - py), red);
                QCOMPARE(cv.PixelAt(py, px), red);
            }
        }
    // The full 10 x 10 box would count 100 and fail the upper bound.
    QVERIFY(count > 60 && count < 100);  // about pi * 25
}

void QtCanvasTest::clearBrushEllipseLeavesTheInside() {
    QtCanvas cv;
    Blank(cv, 20, 20);
    cv.SetPenColor(kn::clBlack);
    cv.SetBrushStyle(kn::BrushStyle::Clear);
    // The box covers 2..17, so the outline must touch columns 2 and 17 on row 10. Column 4 on that
    // row must already be white, which keeps the outline thin.
    cv.Ellipse(2, 2, 18, 18);
    QCOMPARE(cv.PixelAt(10, 10), Q(kn::clWhite));
    QCOMPARE(cv.PixelAt(2, 10), Q(kn::clBlack));
    QCOMPARE(cv.PixelAt(17, 10), Q(kn::clBlack));
    QCOMPARE(cv.PixelAt(10, 2), Q(kn::clBlack));
    QCOMPARE(cv.PixelAt(4, 10), Q(kn::clWhite));
}

void QtCanvasTest::devicePixelsFollowTheRatio() {
    QtCanvas cv;
    Blank(cv, 10, 10, 2.0);
    QCOMPARE(cv.Image().size(), QSize(20, 20));
    QCOMPARE(cv.Image().devicePixelRatio(), 2.0);
    cv.SetPenColor(kn::clBlack);
    cv.SetBrushColor(kn::clBlack);
    // Logical pixels 4..5 become device pixels 8..11 at a ratio of 2. The loop below reads the
    // image itself, because QImage::pixelColor counts device pixels whatever the ratio is.
    cv.Rectangle(4, 4, 6, 6);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x) {
            const bool mark = Between(x, 8, 11) && Between(y, 8, 11);
            QCOMPARE(cv.Image().pixelColor(x, y), Q(mark ? kn::clBlack : kn::clWhite));
        }
}

void QtCanvasTest::drawingOutsideIsClipped() {
    QtCanvas cv;
    Blank(cv, 10, 10);
    cv.SetPenColor(kn::clGreen);
    cv.SetBrushColor(kn::clGreen);
    // This rectangle alone turns the surface green. The ellipse and the wide line then reach far
    // outside with the same colour, and must leave every pixel as it is.
    cv.Rectangle(-50, -50, 100, 100);
    cv.Ellipse(-30, 5, 40, 80);
    cv.SetPenWidth(3);
    cv.MoveTo(-20, -20);
    cv.LineTo(300, 40);
    ExpectPixels(
        cv, [](int, int) { return true; }, kn::clGreen, kn::clGreen);
}

void QtCanvasTest::changesAreReported() {
    QtCanvas cv;
    Blank(cv, 30, 30);
    QRegion changed;
    // Set only after Blank; otherwise clearing the surface could report all of it, and the check
    // below would pass whatever the later calls report.
    cv.SetChangeHandler([&](const QRect& r) { changed += r; });
    cv.SetPenColor(kn::clRed);
    cv.SetBrushColor(kn::clRed);
    cv.Ellipse(5, 5, 15, 15);
    cv.SetPenWidth(3);
    cv.MoveTo(20, 20);
    cv.LineTo(25, 28);
    // Checks one direction only: each painted pixel must lie in a reported rectangle, while a
    // report may be larger than what was painted.
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 30; ++x)
            if (cv.PixelAt(x, y) != Q(kn::clWhite)) QVERIFY(changed.contains(QPoint(x, y)));
}

// Runs without a GUI application, since the tests open no window and only read pixels back from an
// image.
QTEST_GUILESS_MAIN(QtCanvasTest)
#include "qt_canvas_test.moc"
