// Playing in the window: presses on the field place dots in their colours,
// the status panels follow, captures show, a repaint rebuilds the same
// picture, the moves menu's short-cuts check their items first, and the
// computer answers (and lets the window close while it thinks).
#include <QAction>
#include <QLabel>
#include <QProgressBar>
#include <QTest>
#include <QTimer>

#include "core/texts.h"
#include "tests/ui/ui_test_support.h"
#include "ui/field_view.h"
#include "ui/qt_host.h"
#include "ui/status_panels.h"
#include "ui/unit1.h"

using kn::MenuItem;

namespace {

QColor Q(kn::Color c) { return QColor(c.r, c.g, c.b); }
QString T(const char* s) { return QString::fromUtf8(s); }

QPoint CrossingPixel(int c, int r) { return {c * 20 + 3, r * 20 + 3}; }

QColor PixelOf(TForm1& form, QPoint p) { return form.Field()->Canvas().PixelAt(p.x(), p.y()); }
QColor CentreOf(TForm1& form, int c, int r) { return PixelOf(form, CrossingPixel(c, r)); }

void Press(TForm1& form, int c, int r, Qt::MouseButton button = Qt::LeftButton) {
    QTest::mouseClick(form.Field(), button, {}, CrossingPixel(c, r));
}

QString Panel(TForm1& form, int i) { return form.StatusBar1()->Panel(i)->text(); }

// Waits until a pending paint request has run.
void Settle(TForm1& form) { QTRY_VERIFY(!form.Field()->FormPaintDue()); }

// A shown, active window with two humans at the mouse.
void StartTwoHumans(TForm1& form) {
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    form.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    Settle(form);
    form.Action(MenuItem::ProtKomp)->trigger();
    QVERIFY(!form.Host().Checked(MenuItem::ProtKomp));
    QVERIFY(form.Action(MenuItem::Redaktor)->isEnabled());
}

}  // namespace

class PlayTest : public QObject {
    Q_OBJECT

private slots:
    void pressesPlaceDotsInTurn();
    void pressesOutsideTheFieldAreIgnored();
    void captureShowsMarkOutlineAndScore();
    void repaintRebuildsTheSamePicture();
    void drawingBetweenPaintsRunsNoRepaint();
    void undoShortcutUpdatesItsItemFirst();
    void disabledMovesMenuBlocksUndo();
    void editingModePlacesByButton();
    void computerAnswers();
    void strongLevelAnswers();
    void closeWhileComputerThinksEndsPromptly();
    void lastDotFlashEndsWithTheDot();
};

void PlayTest::pressesPlaceDotsInTurn() {
    TForm1 form;
    StartTwoHumans(form);
    const QColor white = Q(kn::clWhite);
    QCOMPARE(CentreOf(form, 5, 5), Q(kn::clGray));
    QCOMPARE(PixelOf(form, QPoint(102, 102)), white);

    Press(form, 5, 5);
    QCOMPARE(CentreOf(form, 5, 5), Q(kn::clRed));
    QCOMPARE(PixelOf(form, QPoint(98, 104)), Q(kn::clRed));  // x - DotSize
    QCOMPARE(PixelOf(form, QPoint(107, 104)), Q(kn::clRed));
    QCOMPARE(PixelOf(form, QPoint(108, 104)), Q(kn::clWhite));  // x + DotSize is outside
    QCOMPARE(Panel(form, 0), T("Ходят Зелёные"));
    QCOMPARE(Panel(form, 1), QStringLiteral("0:0"));

    Press(form, 6, 5, Qt::RightButton);
    QCOMPARE(CentreOf(form, 6, 5), Q(kn::clGreen));
    QCOMPARE(Panel(form, 0), T("Ходят Красные"));
    QCOMPARE(form.State().HistoryCount, 2);

    // A press that lands on a dot's crossing again is ignored.
    QTest::mouseClick(form.Field(), Qt::LeftButton, {}, CrossingPixel(6, 5) + QPoint(5, -4));
    QCOMPARE(form.State().HistoryCount, 2);
    QCOMPARE(Panel(form, 0), T("Ходят Красные"));
}

void PlayTest::pressesOutsideTheFieldAreIgnored() {
    TForm1 form;
    StartTwoHumans(form);
    QTest::mouseClick(form.Field(), Qt::LeftButton, {}, QPoint(13, 13));    // crossing (0, 0)
    QTest::mouseClick(form.Field(), Qt::LeftButton, {}, QPoint(100, 324));  // below the frame
    QTest::mouseClick(form.ProgressBar1(), Qt::LeftButton);
    QTest::mouseClick(form.StatusBar1(), Qt::LeftButton, {}, QPoint(10, 10));
    QCOMPARE(form.State().HistoryCount, 0);
    QTest::mouseClick(form.Field(), Qt::LeftButton, {}, QPoint(14, 14));  // crossing (1, 1)
    QCOMPARE(form.State().HistoryCount, 1);
    QCOMPARE(form.State().Board[1][1], kn::CellRed);
}

// Red closes a diamond around Green's dot at (5, 5).
void PlayTest::captureShowsMarkOutlineAndScore() {
    TForm1 form;
    StartTwoHumans(form);
    const QPoint moves[] = {{5, 4}, {5, 5}, {4, 5}, {10, 10}, {6, 5}, {10, 12}};
    for (QPoint m : moves) Press(form, m.x(), m.y());
    QCOMPARE(Panel(form, 1), QStringLiteral("0:0"));
    Press(form, 5, 6);
    QCOMPARE(Panel(form, 1), QStringLiteral("0:1"));
    QCOMPARE(Panel(form, 0), T("Ходят Зелёные"));
    const QPoint c = CrossingPixel(5, 5);
    for (QPoint d : {QPoint(-1, -1), QPoint(0, -1), QPoint(-1, 0), QPoint(0, 0)})
        QCOMPARE(PixelOf(form, c + d), Q(kn::clBlack));
    QCOMPARE(PixelOf(form, c + QPoint(1, 1)), Q(kn::clGreen));
    QCOMPARE(PixelOf(form, c + QPoint(-2, 0)), Q(kn::clGreen));
    // The outline from (5, 6) to (6, 5) passes through (113, 113).
    QCOMPARE(PixelOf(form, QPoint(113, 113)), Q(kn::clRed));
    QCOMPARE(PixelOf(form, QPoint(93, 93)), Q(kn::clRed));
}

void PlayTest::repaintRebuildsTheSamePicture() {
    TForm1 form;
    StartTwoHumans(form);
    const QPoint moves[] = {{5, 4}, {5, 5}, {4, 5}, {10, 10}, {6, 5}, {10, 12}, {5, 6}, {11, 11}};
    for (QPoint m : moves) Press(form, m.x(), m.y());
    const QImage before = form.Field()->Canvas().Image().copy();

    // Scribble over the field; the repaint must not keep any of it.
    kn::Canvas& cv = form.Host().FieldCanvas();
    cv.SetPenColor(kn::clBlack);
    cv.SetBrushColor(kn::clBlack);
    cv.Rectangle(40, 40, 200, 200);
    QVERIFY(form.Field()->Canvas().Image() != before);

    form.RequestRepaint();
    Settle(form);
    QCOMPARE(form.Field()->Canvas().Image(), before);
    QCOMPARE(form.Field()->grab().toImage().convertToFormat(QImage::Format_RGB32), before);
    QCOMPARE(Panel(form, 1), QStringLiteral("0:1"));
    QCOMPARE(form.State().CapturedGreen, 1);
}

// Drawing into the picture only shows it; it never asks for another repaint
// of the game, so a scribble stays until the platform asks.
void PlayTest::drawingBetweenPaintsRunsNoRepaint() {
    TForm1 form;
    StartTwoHumans(form);
    Press(form, 5, 5);
    kn::Canvas& cv = form.Host().FieldCanvas();
    cv.SetPenColor(kn::clBlack);
    cv.SetBrushColor(kn::clBlack);
    cv.Rectangle(200, 200, 210, 210);
    QVERIFY(!form.Field()->FormPaintDue());
    QTest::qWait(100);
    QCOMPARE(form.Field()->Canvas().PixelAt(205, 205), Q(kn::clBlack));
    QCOMPARE(uitest::GrabbedPixel(form.Field()->grab().toImage(), 205, 205), Q(kn::clBlack));
}

// The items of the moves menu were last updated when nothing was played;
// Ctrl+U still steps back, since its handler updates them first.
void PlayTest::undoShortcutUpdatesItsItemFirst() {
    TForm1 form;
    StartTwoHumans(form);
    QTest::keyClick(&form, Qt::Key_U, Qt::ControlModifier);  // nothing to step back
    QCOMPARE(form.State().HistoryPos, 0);
    QVERIFY(!form.Host().Enabled(MenuItem::Undo));

    Press(form, 5, 5);
    Press(form, 6, 6);
    QTest::keyClick(&form, Qt::Key_U, Qt::ControlModifier);
    QCOMPARE(form.State().HistoryPos, 1);
    QCOMPARE(CentreOf(form, 6, 6), Q(kn::clGray));
    QCOMPARE(CentreOf(form, 5, 5), Q(kn::clRed));
    QCOMPARE(Panel(form, 0), T("Ходят Зелёные"));

    QTest::keyClick(&form, Qt::Key_R, Qt::ControlModifier);
    QCOMPARE(form.State().HistoryPos, 2);
    QCOMPARE(CentreOf(form, 6, 6), Q(kn::clGreen));
    QTest::keyClick(&form, Qt::Key_R, Qt::ControlModifier);  // already at the end
    QCOMPARE(form.State().HistoryPos, 2);
    QVERIFY(!form.Host().Enabled(MenuItem::Redo));
}

void PlayTest::disabledMovesMenuBlocksUndo() {
    TForm1 form;
    StartTwoHumans(form);
    Press(form, 5, 5);
    form.Host().SetEnabled(MenuItem::Hody, false);
    QTest::keyClick(&form, Qt::Key_U, Qt::ControlModifier);
    form.UndoClick();
    QCOMPARE(form.State().HistoryPos, 1);
    form.Host().SetEnabled(MenuItem::Hody, true);
    QTest::keyClick(&form, Qt::Key_U, Qt::ControlModifier);
    QCOMPARE(form.State().HistoryPos, 0);
}

void PlayTest::editingModePlacesByButton() {
    TForm1 form;
    StartTwoHumans(form);
    form.Action(MenuItem::Redaktor)->trigger();
    QVERIFY(form.Action(MenuItem::Redaktor)->isChecked());
    QCOMPARE(Panel(form, 0), T("Ходит любой из игроков"));
    Press(form, 3, 3, Qt::RightButton);
    Press(form, 4, 3, Qt::MiddleButton);
    Press(form, 5, 3, Qt::LeftButton);
    QCOMPARE(CentreOf(form, 3, 3), Q(kn::clGreen));
    QCOMPARE(CentreOf(form, 4, 3), Q(kn::clGreen));
    QCOMPARE(CentreOf(form, 5, 3), Q(kn::clRed));
    QCOMPARE(Panel(form, 0), T("Ходит любой из игроков"));
}

void PlayTest::computerAnswers() {
    TForm1 form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    Settle(form);
    Press(form, 5, 5);
    // The first dot is answered diagonally up and to the left.
    QCOMPARE(CentreOf(form, 5, 5), Q(kn::clRed));
    QCOMPARE(CentreOf(form, 4, 4), Q(kn::clGreen));
    QCOMPARE(form.windowTitle(), T("Ваш ход"));
    QCOMPARE(Panel(form, 0), T("Ходят Красные"));
    QCOMPARE(Panel(form, 1), QStringLiteral("0:0"));
    QCOMPARE(form.ProgressBar1()->value(), 0);
    for (MenuItem top : {MenuItem::Failes, MenuItem::Servis, MenuItem::Hody, MenuItem::Pole, MenuItem::Vopros})
        QVERIFY(form.Action(top)->isEnabled());
    QCOMPARE(form.State().HistoryCount, 1);
}

// A close request arriving while the computer thinks is granted without a
// question; the search stops and the window is gone once the press returns.
// «Сильный» ticked from the menu: the strong engine answers the press, the
// window runs its events meanwhile, and the turn ends as at the other levels.
void PlayTest::strongLevelAnswers() {
    TForm1 form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    Settle(form);
    form.Action(MenuItem::Na4)->trigger();
    QVERIFY(form.Action(MenuItem::Na4)->isChecked());
    QVERIFY(!form.Action(MenuItem::Na2)->isChecked());
    QVERIFY(!form.Action(MenuItem::Na3)->isChecked());
    form.Host().StrongEngine()->timeMs = 200;
    int repaintsWhileThinking = 0;
    QTimer probe;
    QObject::connect(&probe, &QTimer::timeout, [&] {
        if (form.State().ComputerBusy == 1 && form.windowTitle() == T("Думаю...")) ++repaintsWhileThinking;
    });
    probe.start(10);
    Press(form, 8, 8);
    probe.stop();
    QVERIFY(repaintsWhileThinking > 0);
    const int c = form.State().MoveLogX[1][2], r = form.State().MoveLogY[1][2];
    QVERIFY(c >= 1 && c <= 15 && r >= 1 && r <= 15);
    QCOMPARE(CentreOf(form, c, r), Q(kn::clGreen));
    QCOMPARE(form.windowTitle(), T("Ваш ход"));
    QCOMPARE(Panel(form, 0), T("Ходят Красные"));
    QCOMPARE(form.ProgressBar1()->value(), 0);
    for (MenuItem top : {MenuItem::Failes, MenuItem::Servis, MenuItem::Hody, MenuItem::Pole, MenuItem::Vopros})
        QVERIFY(form.Action(top)->isEnabled());
}

void PlayTest::closeWhileComputerThinksEndsPromptly() {
    TForm1 form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    Settle(form);
    QString captionAtClose;
    QTimer::singleShot(0, &form, [&] {
        captionAtClose = form.windowTitle();
        form.close();
    });
    uitest::ModalAnswer question(uitest::ClickButton(QMessageBox::Cancel));
    Press(form, 7, 7);
    QCOMPARE(captionAtClose, T("Думаю..."));
    QVERIFY(!question.Seen());
    QVERIFY(!form.isVisible());
    QVERIFY(!form.Host().ProcessMessages());
    QCOMPARE(form.State().ComputerBusy, 0);
}

void PlayTest::lastDotFlashEndsWithTheDot() {
    TForm1 form;
    StartTwoHumans(form);
    form.Action(MenuItem::Redaktor)->trigger();  // editing: the flash is enabled after a dot
    Press(form, 5, 5);
    const QImage before = form.Field()->Canvas().Image().copy();
    QTest::keyClick(&form, Qt::Key_V, Qt::ControlModifier);
    QVERIFY(form.Host().Enabled(MenuItem::LastDot));
    QCOMPARE(form.Field()->Canvas().Image(), before);
    QCOMPARE(CentreOf(form, 5, 5), Q(kn::clRed));
}

QTEST_MAIN(PlayTest)
#include "play_test.moc"
