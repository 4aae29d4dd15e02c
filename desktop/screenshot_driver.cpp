// krannovelt_screenshot_driver OUT.png: the picture for the README. Opens the
// game's real main window, switches to two players, zooms in a little, plays
// a short game by clicking on the field, one press at a time, in which each
// side captures, and grabs the window from the screen. tools/screenshot.sh
// runs it under a virtual X server.
#include <cstdio>

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QPixmap>
#include <QScreen>
#include <QTest>

#include "core/texts.h"
#include "ui/application.h"
#include "ui/field_view.h"
#include "ui/status_panels.h"
#include "ui/unit1.h"
#include "view/field.h"

namespace {

struct Press {
    int c, r;
};

// Red and Green in turn. Green's ring at the 9th pair takes two Red dots;
// Red's rings at the 11th and 12th take one Green dot and then two.
constexpr Press kGame[] = {
    {5, 4},  {5, 5},   {6, 5},  {10, 7},  {10, 8}, {11, 7}, {11, 8}, {12, 8}, {5, 6},
    {11, 9}, {8, 10},  {8, 11}, {9, 11},  {8, 12}, {9, 12}, {10, 9}, {8, 13}, {9, 8},
    {7, 12}, {12, 11}, {4, 5},  {13, 10}, {7, 11}, {3, 8},  {12, 4}, {6, 8},  {3, 11},
};
constexpr int kStep = 26;
constexpr const char* kScore = "2:3";

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc != 2) {
        std::fputs("usage: krannovelt_screenshot_driver OUT.png\n", stderr);
        return 2;
    }
    SetUpApplication(app);
    TForm1 form;
    form.show();
    if (!QTest::qWaitForWindowExposed(&form)) return 1;
    QTest::qWait(300);

    form.Action(kn::MenuItem::ProtKomp)->trigger();  // two players share the mouse
    while (form.State().CellStep < kStep) form.Action(kn::MenuItem::ShagVv)->trigger();
    QTest::qWait(300);

    for (const Press& p : kGame) {
        const kn::GameState& s = form.State();
        QTest::mouseClick(form.Field(), Qt::LeftButton, {},
                          QPoint(kn::CrossingPixel(s, p.c), kn::CrossingPixel(s, p.r)));
        QTest::qWait(40);
    }
    const QString score = form.StatusBar1()->Panel(1)->text();
    if (score != QString::fromUtf8(kScore)) {
        std::fprintf(stderr, "the game went another way: score %s, not %s\n", qPrintable(score), kScore);
        return 1;
    }
    QTest::qWait(500);

    const QPixmap shot = form.screen()->grabWindow(form.winId());
    if (shot.isNull() || !shot.save(QString::fromLocal8Bit(argv[1]), "PNG")) {
        std::fprintf(stderr, "cannot grab the window into %s\n", argv[1]);
        return 1;
    }
    std::printf("%s: %dx%d, score %s\n", argv[1], shot.width(), shot.height(), qPrintable(score));
    return 0;
}
