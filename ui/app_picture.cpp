/*
 * Draws a small picture in memory, pixel by pixel, on a 16-colour indexed image. AppPicture sets
 * up the colour table and paints from back to front, with Line and Dot both writing through Put.
 * Later shapes cover earlier ones, so the order of the calls is part of the drawing.
 */
#include "ui/app_picture.h"

#include <cstdlib>

namespace {

// The sixteen colours of the classic palette, by index.
enum Ink : unsigned char {
    // Each value is an index into kPalette, so both lists must keep the same order: Green is 2,
    // and kPalette[2] is (0, 128, 0).
    Black = 0,
    Maroon,
    Green,
    Olive,
    Navy,
    Purple,
    Teal,
    Silver,
    Gray,
    Red,
    Lime,
    Yellow,
    Blue,
    Fuchsia,
    Aqua,
    White
};

constexpr QRgb kPalette[16] = {
    qRgb(0, 0, 0),       qRgb(128, 0, 0),   qRgb(0, 128, 0),   qRgb(128, 128, 0),
    qRgb(0, 0, 128),     qRgb(128, 0, 128), qRgb(0, 128, 128), qRgb(192, 192, 192),
    qRgb(128, 128, 128), qRgb(255, 0, 0),   qRgb(0, 255, 0),   qRgb(255, 255, 0),
    qRgb(0, 0, 255),     qRgb(255, 0, 255), qRgb(0, 255, 255), qRgb(255, 255, 255),
};

constexpr int kSize = 32;

void Put(QImage& img, int x, int y, Ink ink) {
    // Points outside the image are dropped. In an indexed image setPixel takes the colour's index,
    // not an RGB value.
    if (x >= 0 && y >= 0 && x < kSize && y < kSize) img.setPixel(x, y, ink);
}

// Fills a 5 x 5 square without its corners: offset (2, 1) gives 5 and is drawn, (2, 2) gives 8 and
// is not.
void Dot(QImage& img, int cx, int cy, Ink ink) {
    for (int dy = -2; dy <= 2; ++dy)
        for (int dx = -2; dx <= 2; ++dx)
            if (dx * dx + dy * dy <= 5) Put(img, cx + dx, cy + dy, ink);
}

// Bresenham's line in whole numbers, both ends included. From (12, 12) to (20, 4), dx is 8, dy is
// -8 and err stays 0, so both coordinates step each time and 9 pixels are set.
void Line(QImage& img, int x1, int y1, int x2, int y2, Ink ink) {
    const int dx = std::abs(x2 - x1), dy = -std::abs(y2 - y1);
    const int sx = x1 < x2 ? 1 : -1, sy = y1 < y2 ? 1 : -1;
    int err = dx + dy;
    for (;;) {
        Put(img, x1, y1, ink);
        if (x1 == x2 && y1 == y2) break;
        const int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x1 += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y1 += sy;
        }
    }
}

}  // namespace

QImage AppPicture() {
    QImage img(kSize, kSize, QImage::Format_Indexed8);
    img.setColorCount(16);
    for (int i = 0; i < 16; ++i) img.setColor(i, kPalette[i]);
    // A new QImage has undefined pixels, so the whole background is filled first.
    img.fill(White);

    // Grid lines through the crossings at 4, 12, 20 and 28.
    for (int g = 4; g < kSize; g += 8) {
        Line(img, 0, g, kSize - 1, g, Silver);
        Line(img, g, 0, g, kSize - 1, Silver);
    }
    // The ring's outline, then its four Red dots around the captured
    // Green one with its black centre.
    Line(img, 12, 12, 20, 4, Red);
    Line(img, 20, 4, 28, 12, Red);
    Line(img, 28, 12, 20, 20, Red);
    Line(img, 20, 20, 12, 12, Red);
    // The dots come after the outline so that they cover its corners.
    Dot(img, 12, 12, Red);
    Dot(img, 20, 4, Red);
    Dot(img, 28, 12, Red);
    Dot(img, 20, 20, Red);
    Dot(img, 20, 12, Green);
    for (int y = 11; y <= 12; ++y)
        for (int x = 19; x <= 20; ++x) Put(img, x, y, Black);
    // Two free Green dots below.
    Dot(img, 4, 28, Green);
    Dot(img, 12, 28, Green);
    return img;
}
