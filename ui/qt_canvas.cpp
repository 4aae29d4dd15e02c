#include "ui/qt_canvas.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <utility>

namespace {

QRgb ToRgb(kn::Color c) { return qRgb(c.r, c.g, c.b); }

// The pixels of one row of an ellipse with centre cx and radii a, b whose
// pixel centres lie inside it; dy is the row centre's distance from the
// ellipse's centre. False when the row misses the ellipse.
bool EllipseSpan(double cx, double a, double b, double dy, int& lo, int& hi) {
    constexpr double kEps = 1e-9;
    if (a <= 0 || b <= 0) return false;
    const double t = 1.0 - (dy * dy) / (b * b);
    if (t < -kEps) return false;
    const double half = a * std::sqrt(std::max(t, 0.0));
    lo = static_cast<int>(std::ceil(cx - half - 0.5 - kEps));
    hi = static_cast<int>(std::floor(cx + half - 0.5 + kEps));
    return lo <= hi;
}

}  // namespace

void QtCanvas::Resize(int w, int h, qreal devicePixelRatio) {
    w_ = std::max(w, 0);
    h_ = std::max(h, 0);
    dpr_ = devicePixelRatio > 0 ? devicePixelRatio : 1.0;
    image_ = QImage(std::max(Device(w_), 1), std::max(Device(h_), 1), QImage::Format_RGB32);
    image_.fill(ToRgb(kn::cl3DLight));
    image_.setDevicePixelRatio(dpr_);
}

int QtCanvas::Device(int logical) const { return static_cast<int>(std::lround(logical * dpr_)); }

QColor QtCanvas::PixelAt(int x, int y) const {
    if (x < 0 || y < 0 || x >= w_ || y >= h_) return {};
    return image_.pixelColor(Device(x), Device(y));
}

void QtCanvas::Fill(int x1, int y1, int x2, int y2, kn::Color c) {
    x1 = std::max(x1, 0);
    y1 = std::max(y1, 0);
    x2 = std::min(x2, w_);
    y2 = std::min(y2, h_);
    if (x1 >= x2 || y1 >= y2) return;
    const int dx1 = Device(x1), dx2 = std::min(Device(x2), image_.width());
    const int dy1 = Device(y1), dy2 = std::min(Device(y2), image_.height());
    const QRgb rgb = ToRgb(c);
    for (int y = dy1; y < dy2; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image_.scanLine(y));
        std::fill(line + dx1, line + dx2, rgb);
    }
}

void QtCanvas::Changed(int x1, int y1, int x2, int y2) {
    if (!changed_) return;
    const QRect r = QRect(QPoint(x1, y1), QPoint(x2 - 1, y2 - 1)) & QRect(0, 0, w_, h_);
    if (!r.isEmpty()) changed_(r);
}

// Outline on the rectangle's edge pixels x1, x2-1, y1, y2-1; a wider pen is
// centred on them. The brush fills the whole rectangle under the outline.
void QtCanvas::Rectangle(int x1, int y1, int x2, int y2) {
    if (x2 < x1) std::swap(x1, x2);
    if (y2 < y1) std::swap(y1, y2);
    if (x1 == x2 || y1 == y2) return;
    if (BrushStyleNow() == kn::BrushStyle::Solid) Fill(x1, y1, x2, y2, BrushColor());
    const int w = PenW();
    const int lo = w / 2;  // the pen's reach before the edge pixel
    const kn::Color pen = PenColor();
    const int l = x1 - lo, t = y1 - lo, r = x2 - 1 - lo, b = y2 - 1 - lo;
    Fill(l, t, r + w, t + w, pen);  // top
    Fill(l, b, r + w, b + w, pen);  // bottom
    Fill(l, t, l + w, b + w, pen);  // left
    Fill(r, t, r + w, b + w, pen);  // right
    Changed(l, t, r + w, b + w);
}

// The ellipse inscribed in the pixels x1..x2-1, y1..y2-1: a pixel belongs
// to it when its centre does. The pen is the outer ring, as wide as the pen
// (a wider pen reaches outside by half its width); the brush fills inside.
void QtCanvas::Ellipse(int x1, int y1, int x2, int y2) {
    if (x2 < x1) std::swap(x1, x2);
    if (y2 < y1) std::swap(y1, y2);
    if (x1 == x2 || y1 == y2) return;
    const int w = PenW();
    const double cx = (x1 + x2) / 2.0, cy = (y1 + y2) / 2.0;
    const double rx = (x2 - x1) / 2.0, ry = (y2 - y1) / 2.0;
    const double grow = (w - 1) / 2.0;
    const double orx = rx + grow, ory = ry + grow;
    const double irx = rx - grow - 1.0, iry = ry - grow - 1.0;
    const bool fill = BrushStyleNow() == kn::BrushStyle::Solid;
    const kn::Color pen = PenColor(), brush = BrushColor();

    const int top = static_cast<int>(std::floor(cy - ory)), bottom = static_cast<int>(std::ceil(cy + ory));
    for (int py = top; py <= bottom; ++py) {
        const double dy = py + 0.5 - cy;
        int olo, ohi;
        if (!EllipseSpan(cx, orx, ory, dy, olo, ohi)) continue;
        int ilo, ihi;
        if (EllipseSpan(cx, irx, iry, dy, ilo, ihi) && ilo > olo && ihi < ohi) {
            if (fill) Fill(ilo, py, ihi + 1, py + 1, brush);
            Fill(olo, py, ilo, py + 1, pen);
            Fill(ihi + 1, py, ohi + 1, py + 1, pen);
        } else {
            Fill(olo, py, ohi + 1, py + 1, pen);
        }
    }
    const int reach = static_cast<int>(std::ceil(grow));
    Changed(x1 - reach, y1 - reach, x2 + reach, y2 + reach);
}

void QtCanvas::DrawLine(int x1, int y1, int x2, int y2) {
    const int w = PenW();
    if (w == 1)
        ThinLine(x1, y1, x2, y2, PenColor());
    else
        WideLine(x1, y1, x2, y2, w, PenColor());
    const int reach = w / 2 + 1;
    Changed(std::min(x1, x2) - reach, std::min(y1, y2) - reach, std::max(x1, x2) + reach + 1,
            std::max(y1, y2) + reach + 1);
}

// Bresenham from the start pixel up to, but not including, the end pixel.
void QtCanvas::ThinLine(int x1, int y1, int x2, int y2, kn::Color c) {
    if (y1 == y2) {  // the grid's lines: one span
        if (x1 < x2)
            Fill(x1, y1, x2, y1 + 1, c);
        else if (x2 < x1)
            Fill(x2 + 1, y1, x1 + 1, y1 + 1, c);
        return;
    }
    if (x1 == x2) {
        if (y1 < y2)
            Fill(x1, y1, x1 + 1, y2, c);
        else
            Fill(x1, y2 + 1, x1 + 1, y1 + 1, c);
        return;
    }
    const int dx = std::abs(x2 - x1), dy = -std::abs(y2 - y1);
    const int sx = x1 < x2 ? 1 : -1, sy = y1 < y2 ? 1 : -1;
    int err = dx + dy;
    int x = x1, y = y1;
    while (x != x2 || y != y2) {
        Plot(x, y, c);
        const int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y += sy;
        }
    }
}

// A wide pen with round ends: every pixel whose centre lies within half the
// pen's width of the segment between the two pixels' centres.
void QtCanvas::WideLine(int x1, int y1, int x2, int y2, int width, kn::Color c) {
    const double r = width / 2.0;
    const int reach = static_cast<int>(std::ceil(r));
    const double ax = x1, ay = y1, bx = x2, by = y2;
    const double vx = bx - ax, vy = by - ay;
    const double len2 = vx * vx + vy * vy;
    for (int py = std::min(y1, y2) - reach; py <= std::max(y1, y2) + reach; ++py) {
        int runStart = 0;
        bool inRun = false;
        const int left = std::min(x1, x2) - reach, right = std::max(x1, x2) + reach;
        for (int px = left; px <= right + 1; ++px) {
            bool inside = false;
            if (px <= right) {
                double t = len2 > 0 ? ((px - ax) * vx + (py - ay) * vy) / len2 : 0.0;
                t = std::clamp(t, 0.0, 1.0);
                const double ex = px - (ax + t * vx), ey = py - (ay + t * vy);
                inside = ex * ex + ey * ey <= r * r + 1e-9;
            }
            if (inside && !inRun) {
                runStart = px;
                inRun = true;
            }
            if (!inside && inRun) {
                Fill(runStart, py, px, py + 1, c);
                inRun = false;
            }
        }
    }
}
