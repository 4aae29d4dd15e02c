// The main window on a given screen: run as
//   screen_fit_test WIDTH HEIGHT RATIO [Qt Test options]
// which starts the offscreen platform with one screen of that logical size
// and device pixel ratio. The largest field at the largest zoom keeps the
// window within the screen's available area and scrolls, out to its last
// crossing; the field is drawn at the screen's pixel ratio, so what the
// window shows is the game's picture pixel for pixel.
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <QApplication>
#include <QFile>
#include <QMenuBar>
#include <QProgressBar>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>

#include "ui/field_view.h"
#include "ui/qt_host.h"
#include "ui/status_panels.h"
#include "ui/unit1.h"
#include "view/field.h"

namespace {

struct Screen {
    int width = 0, height = 0;
    double ratio = 1.0;
};

void ShowPainted(TForm1& form) {
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QTRY_VERIFY(!form.Field()->FormPaintDue());
}

// Whether a child widget is shown and lies wholly inside the window.
bool InsideWindow(const QWidget& form, const QWidget& child) {
    const QRect r(child.mapTo(&form, QPoint(0, 0)), child.size());
    return child.isVisible() && form.rect().contains(r);
}

}  // namespace

class ScreenFitTest : public QObject {
    Q_OBJECT

public:
    explicit ScreenFitTest(Screen screen) : screen_(screen) {}

private slots:
    void screenIsTheOneAskedFor();
    void startFieldShowsWhole();
    void largestFieldAtLargestZoomScrollsInsideScreen();
    void fieldIsDrawnAtThePixelRatio();

private:
    Screen screen_;
};

void ScreenFitTest::screenIsTheOneAskedFor() {
    const QScreen* s = QGuiApplication::primaryScreen();
    QCOMPARE(s->availableGeometry().size(), QSize(screen_.width, screen_.height));
    QCOMPARE(s->devicePixelRatio(), screen_.ratio);
}

void ScreenFitTest::startFieldShowsWhole() {
    TForm1 form;
    ShowPainted(form);
    auto* scroll = form.findChild<QScrollArea*>();
    QVERIFY(scroll);
    QCOMPARE(scroll->horizontalScrollBar()->maximum(), 0);
    QCOMPARE(scroll->verticalScrollBar()->maximum(), 0);
    QCOMPARE(form.ClientArea()->size(), QSize(326, 345));
    QVERIFY(form.screen()->availableGeometry().contains(form.frameGeometry()));
}

// 63 x 63 by the game's own reset, then "Больше " by its short-cut up to
// step 35: a field of 2246 x 2243 pixels on a far smaller screen.
void ScreenFitTest::largestFieldAtLargestZoomScrollsInsideScreen() {
    TForm1 form;
    ShowPainted(form);
    form.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    kn::GameState& s = form.State();
    s.FieldCols = s.FieldRows = 63;
    kn::DrawField(s, form.Host(), false);
    while (s.CellStep < 35) {
        const int before = s.CellStep;
        QTest::keyClick(&form, Qt::Key_Insert, Qt::ShiftModifier);
        QCOMPARE(s.CellStep, before + 1);
    }
    QCOMPARE(form.Field()->size(), QSize(2246, 2243 + 2));

    const QRect avail = form.screen()->availableGeometry();
    QTRY_VERIFY(form.frameGeometry().width() <= avail.width());
    QVERIFY(form.frameGeometry().height() <= avail.height());
    QVERIFY(avail.contains(form.frameGeometry()));
    // The menu, the progress bar and the status bar stay in the window.
    QVERIFY(InsideWindow(form, *form.menuBar()));
    QVERIFY(InsideWindow(form, *form.ProgressBar1()));
    QVERIFY(InsideWindow(form, *form.StatusBar1()));

    auto* scroll = form.findChild<QScrollArea*>();
    QVERIFY(scroll);
    QVERIFY(InsideWindow(form, *scroll));
    QScrollBar* h = scroll->horizontalScrollBar();
    QScrollBar* v = scroll->verticalScrollBar();
    QVERIFY(h->isVisible() && v->isVisible());
    const QPoint last(kn::CrossingPixel(s, 63), kn::CrossingPixel(s, 63));
    QVERIFY(!form.Field()->visibleRegion().contains(last));

    // Scrolled to the end, the last crossing and the frame's far corner show,
    // and a click there plays the last crossing.
    h->setValue(h->maximum());
    v->setValue(v->maximum());
    QVERIFY(form.Field()->visibleRegion().contains(last));
    QVERIFY(form.Field()->visibleRegion().contains(QPoint(2245, 2242)));
    QVERIFY(!form.Field()->visibleRegion().contains(QPoint(0, 0)));
    QTest::mouseClick(form.Field(), Qt::LeftButton, {}, last);
    QCOMPARE(int(s.Board[63][63]), 1);
    QCOMPARE(s.HistoryCount, 1);
}

// The picture the field widget puts on screen is the game's canvas as it is:
// one screen pixel for each of the canvas's device pixels, nothing scaled.
void ScreenFitTest::fieldIsDrawnAtThePixelRatio() {
    TForm1 form;
    ShowPainted(form);
    kn::GameState& s = form.State();
    for (const auto& [c, r] : std::vector<std::pair<int, int>>{{8, 8}, {5, 6}})
        QTest::mouseClick(form.Field(), Qt::LeftButton, {}, QPoint(kn::CrossingPixel(s, c), kn::CrossingPixel(s, r)));
    QCOMPARE(s.HistoryCount, 2);
    QTRY_VERIFY(!form.Field()->FormPaintDue());

    const QImage& canvas = form.Field()->Canvas().Image();
    QCOMPARE(canvas.devicePixelRatio(), screen_.ratio);
    const QSize logical = form.Field()->size();
    QCOMPARE(canvas.size(), QSize(qRound(logical.width() * screen_.ratio), qRound(logical.height() * screen_.ratio)));

    const QImage shown = form.Field()->grab().toImage().convertToFormat(canvas.format());
    QCOMPARE(shown.devicePixelRatio(), screen_.ratio);
    QCOMPARE(shown.size(), canvas.size());
    QVERIFY(shown == canvas);
}

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fputs("usage: screen_fit_test WIDTH HEIGHT RATIO [Qt Test options]\n", stderr);
        return 2;
    }
    const Screen screen{std::atoi(argv[1]), std::atoi(argv[2]), std::atof(argv[3])};
    if (screen.width < 100 || screen.height < 100 || screen.ratio < 1.0) return 2;

    // The offscreen platform's one screen, described in its configuration file.
    QTemporaryDir dir;
    const QString config = dir.filePath(QStringLiteral("screen.json"));
    {
        QFile file(config);
        if (!file.open(QIODevice::WriteOnly)) return 2;
        file.write(QStringLiteral("{\"screens\": [{\"name\": \"small\", \"x\": 0, \"y\": 0, \"width\": %1, "
                                  "\"height\": %2, \"logicalDpi\": 96, \"logicalBaseDpi\": 96, \"dpr\": %3}]}")
                       .arg(screen.width)
                       .arg(screen.height)
                       .arg(screen.ratio)
                       .toUtf8());
    }
    qputenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + config).toLocal8Bit());

    std::vector<char*> args{argv[0]};
    for (int i = 4; i < argc; ++i) args.push_back(argv[i]);
    int count = static_cast<int>(args.size());
    args.push_back(nullptr);
    QApplication app(count, args.data());
    ScreenFitTest test(screen);
    return QTest::qExec(&test, count, args.data());
}

#include "screen_fit_test.moc"
