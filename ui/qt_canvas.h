// The field's drawing surface: a QImage kept at the window's device pixel
// ratio, painted pixel by pixel with the coordinate rules of the field's
// drawing code (no antialiasing).
//
// Every primitive first works out which logical pixels it covers; each
// logical pixel then fills the block of device pixels it maps to, so the
// picture is exact at ratio 1 and stays crisp on high-DPI screens.
#pragma once

#include <functional>

#include <QColor>
#include <QImage>
#include <QRect>

#include "core/platform.h"

class QtCanvas final : public kn::Canvas {
public:
    // A new, blank surface of w x h logical pixels (the old picture is
    // dropped: whoever resizes repaints).
    void Resize(int w, int h, qreal devicePixelRatio);
    int Width() const { return w_; }
    int Height() const { return h_; }
    qreal DevicePixelRatio() const { return dpr_; }
    const QImage& Image() const { return image_; }
    // The colour of one logical pixel (its top-left device pixel).
    QColor PixelAt(int x, int y) const;

    // Told the logical rectangle each primitive changed.
    void SetChangeHandler(std::function<void(const QRect&)> handler) { changed_ = std::move(handler); }

    void Rectangle(int x1, int y1, int x2, int y2) override;
    void Ellipse(int x1, int y1, int x2, int y2) override;

protected:
    void DrawLine(int x1, int y1, int x2, int y2) override;

private:
    // Fills the logical pixels x1..x2-1, y1..y2-1, clipped to the surface.
    void Fill(int x1, int y1, int x2, int y2, kn::Color c);
    void Plot(int x, int y, kn::Color c) { Fill(x, y, x + 1, y + 1, c); }
    int Device(int logical) const;
    void Changed(int x1, int y1, int x2, int y2);
    void ThinLine(int x1, int y1, int x2, int y2, kn::Color c);
    void WideLine(int x1, int y1, int x2, int y2, int width, kn::Color c);
    int PenW() const { return PenWidth() < 1 ? 1 : PenWidth(); }

    QImage image_;
    qreal dpr_ = 1.0;
    int w_ = 0, h_ = 0;
    std::function<void(const QRect&)> changed_;
};
