// krannovelt_icon: draws the desktop icons of Krannovelt at build time, so
// that the scalable icon and every pixel size come from one drawing.
//
//   krannovelt_icon app|document svg FILE
//   krannovelt_icon app|document png SIZE FILE
//
// "app" is the program's icon: a few dots on a grid, a ring of Red dots
// around a captured Green one with its black centre, as on the field.
// "document" is the icon of a saved game: the same picture on a sheet with
// a folded corner. Both are drawn in a 64 x 64 box.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <QColor>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QStringList>
#include <QTextStream>

namespace {

constexpr double kBox = 64.0;

// The field's own colours.
const QColor kRed(255, 0, 0);
const QColor kGreen(0, 128, 0);
const QColor kBlack(0, 0, 0);
const QColor kGrid(128, 128, 128);
const QColor kSheet(255, 255, 255);
const QColor kEdge(96, 96, 96);
const QColor kFold(214, 214, 214);

// One element of the drawing, in the 64 x 64 box.
struct Shape {
    enum Kind { Polygon, Polyline, Dot, Square } kind;
    std::vector<QPointF> points;  // corners; for a dot or a square its centre
    QColor fill;                  // invalid: not filled
    QColor stroke;                // invalid: no outline
    double width = 0;             // outline width; for a dot its radius, for a square its side
};

void Add(std::vector<Shape>& d, Shape s) { d.push_back(std::move(s)); }

std::vector<Shape> Drawing(bool document) {
    std::vector<Shape> d;
    // The motif sits on the sheet of a document a little smaller.
    const double s = document ? 0.8 : 1.0;
    const double ox = document ? 7.4 : 0.0, oy = document ? 8.4 : 0.0;
    auto at = [&](double x, double y) { return QPointF(ox + x * s, oy + y * s); };

    if (document) {
        const QPointF corner(48, 4);
        Add(d, {Shape::Polygon, {{8, 4}, corner, {58, 14}, {58, 60}, {8, 60}}, kSheet, kEdge, 2});
        Add(d, {Shape::Polygon, {corner, {48, 14}, {58, 14}}, kFold, kEdge, 1.5});
    } else {
        Add(d, {Shape::Polygon, {{4, 4}, {60, 4}, {60, 60}, {4, 60}}, kSheet, kEdge, 2});
    }
    // Grid lines through the crossings at 16, 32 and 48.
    for (double g : {16.0, 32.0, 48.0}) {
        Add(d, {Shape::Polyline, {at(7, g), at(57, g)}, {}, kGrid, 1.5 * s});
        Add(d, {Shape::Polyline, {at(g, 7), at(g, 57)}, {}, kGrid, 1.5 * s});
    }
    // The ring's outline, its four Red dots, and the captured Green dot.
    const QPointF top = at(32, 16), right = at(48, 32), bottom = at(32, 48), left = at(16, 32);
    Add(d, {Shape::Polygon, {top, right, bottom, left}, {}, kRed, 4 * s});
    for (const QPointF& p : {top, right, bottom, left}) Add(d, {Shape::Dot, {p}, kRed, {}, 5.5 * s});
    Add(d, {Shape::Dot, {at(32, 32)}, kGreen, {}, 5.5 * s});
    Add(d, {Shape::Square, {at(32, 32)}, kBlack, {}, 4.5 * s});
    // Two free dots in the corners.
    Add(d, {Shape::Dot, {at(48, 48)}, kGreen, {}, 5.5 * s});
    Add(d, {Shape::Dot, {at(16, 16)}, kGreen, {}, 5.5 * s});
    return d;
}

QString Hex(const QColor& c) { return c.isValid() ? c.name() : QStringLiteral("none"); }

QString Points(const std::vector<QPointF>& pts) {
    QStringList parts;
    for (const QPointF& p : pts) parts << QStringLiteral("%1,%2").arg(p.x()).arg(p.y());
    return parts.join(QLatin1Char(' '));
}

bool WriteSvg(const std::vector<Shape>& drawing, const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
    QTextStream out(&file);
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"64\" height=\"64\" viewBox=\"0 0 64 64\">\n";
    for (const Shape& sh : drawing) {
        switch (sh.kind) {
            case Shape::Polygon:
            case Shape::Polyline:
                out << "  <" << (sh.kind == Shape::Polygon ? "polygon" : "polyline") << " points=\""
                    << Points(sh.points) << "\" fill=\"" << Hex(sh.fill) << "\" stroke=\"" << Hex(sh.stroke)
                    << "\" stroke-width=\"" << sh.width << "\" stroke-linejoin=\"round\"/>\n";
                break;
            case Shape::Dot:
                out << "  <circle cx=\"" << sh.points[0].x() << "\" cy=\"" << sh.points[0].y() << "\" r=\"" << sh.width
                    << "\" fill=\"" << Hex(sh.fill) << "\"/>\n";
                break;
            case Shape::Square:
                out << "  <rect x=\"" << sh.points[0].x() - sh.width / 2 << "\" y=\"" << sh.points[0].y() - sh.width / 2
                    << "\" width=\"" << sh.width << "\" height=\"" << sh.width << "\" fill=\"" << Hex(sh.fill)
                    << "\"/>\n";
                break;
        }
    }
    out << "</svg>\n";
    return out.status() == QTextStream::Ok && file.flush();
}

bool WritePng(const std::vector<Shape>& drawing, int size, const QString& path) {
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.scale(size / kBox, size / kBox);
        for (const Shape& sh : drawing) {
            p.setBrush(sh.fill.isValid() ? QBrush(sh.fill) : QBrush(Qt::NoBrush));
            if (sh.stroke.isValid())
                p.setPen(QPen(sh.stroke, sh.width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            else
                p.setPen(Qt::NoPen);
            const QPolygonF poly(QList<QPointF>(sh.points.begin(), sh.points.end()));
            switch (sh.kind) {
                case Shape::Polygon:
                    p.drawPolygon(poly);
                    break;
                case Shape::Polyline:
                    p.drawPolyline(poly);
                    break;
                case Shape::Dot:
                    p.drawEllipse(sh.points[0], sh.width, sh.width);
                    break;
                case Shape::Square:
                    p.drawRect(
                        QRectF(sh.points[0].x() - sh.width / 2, sh.points[0].y() - sh.width / 2, sh.width, sh.width));
                    break;
            }
        }
    }
    return image.save(path, "PNG");
}

int Usage() {
    std::fputs(
        "usage: krannovelt_icon app|document svg FILE\n"
        "       krannovelt_icon app|document png SIZE FILE\n",
        stderr);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) return Usage();
    const std::string which = argv[1], format = argv[2];
    if (which != "app" && which != "document") return Usage();
    const std::vector<Shape> drawing = Drawing(which == "document");
    bool ok = false;
    if (format == "svg" && argc == 4) {
        ok = WriteSvg(drawing, QString::fromLocal8Bit(argv[3]));
    } else if (format == "png" && argc == 5) {
        const int size = std::atoi(argv[3]);
        if (size < 8 || size > 1024) return Usage();
        ok = WritePng(drawing, size, QString::fromLocal8Bit(argv[4]));
    } else {
        return Usage();
    }
    if (!ok) std::fprintf(stderr, "krannovelt_icon: cannot write %s\n", argv[argc - 1]);
    return ok ? 0 : 1;
}
