// The main window as it starts: caption, status panels, the menu tree with
// its ticks, enabled states and short-cuts, the sizes, the painted field,
// the close question, and the menus the game disables.
#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>

#include "core/texts.h"
#include "tests/ui/ui_test_support.h"
#include "ui/Unit2.h"
#include "ui/application.h"
#include "ui/field_view.h"
#include "ui/qt_host.h"
#include "ui/status_panels.h"
#include "ui/unit1.h"
#include "view/field.h"

using kn::MenuItem;

namespace {

// Drives the game's main window the way a user would, through menu actions, key presses and close
// requests, and compares what the widgets show with what State() holds. Tests of size, pixels or
// closing go through ShowPainted first, and those that send keys or open a menu through
// ShowActive, which adds activation. A menu item is read on two sides: Action() gives the live
// QAction, Host() the item's own recorded state, and the two may differ while a menu is disabled
// or closed. The slots run in declaration order in one process, so the application names set by
// the first stay in force for the rest.
QColor Q(kn::Color c) { return QColor(c.r, c.g, c.b); }
// The captions are Cyrillic, two bytes a letter in UTF-8; read as Latin-1 each letter would become
// two wrong characters and no comparison would match.
QString T(const char* s) { return QString::fromUtf8(s); }

// Shows the window and lets its first paint run.
void ShowPainted(TForm1& form) {
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    // Exposure tells only that the window is on screen, not that the field has been drawn. The
    // retry keeps the event loop turning until the pending paint is done, and FieldShown must then
    // be 1.
    QTRY_VERIFY(!form.Field()->FormPaintDue());
    QCOMPARE(form.State().FieldShown, 1);
}

// Qt matches a window's short-cuts only while that window is active, and activation arrives later
// as an event. Without the wait a key sent at once could be lost.
void ShowActive(TForm1& form) {
    ShowPainted(form);
    form.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&form));
}

}  // namespace

class MainWindowTest : public QObject {
    Q_OBJECT

private slots:
    void applicationNamesAndVersion();
    void startsAsDesigned();
    // Qt Test pairs this with menuTree by the _data suffix and runs menuTree once for each row, so
    // the two names must change together.
    void menuTree_data();
    void menuTree();
    void topMenusInOrder();
    void levelItemsAreOneRadioGroup();
    void clientAreaFitsTheField();
    void windowIsFixedWithoutMaximise();
    void fieldIsPaintedOnFirstShow();
    void closeAsksAndCancelKeepsWindow();
    void closeWhileThinkingAsksNothing();
    void disabledTopMenuBlocksShortcuts();
    void zoomShortcutResizesWindow();
    void movesMenuRunsHodyClickWhenOpened();
    void largeFieldScrollsInsideScreen();
};

void MainWindowTest::applicationNamesAndVersion() {
    SetUpApplication(*qobject_cast<QApplication*>(QCoreApplication::instance()));
    QCOMPARE(QApplication::applicationName(), QStringLiteral("Krannovelt"));
    QCOMPARE(QApplication::applicationDisplayName(), QStringLiteral("Krannovelt"));
    QCOMPARE(QApplication::applicationVersion(), QStringLiteral("1.0.0.25"));
}

void MainWindowTest::startsAsDesigned() {
    // The window is never shown in this test, so the values below come from construction alone and
    // not from a first paint.
    TForm1 form;
    QCOMPARE(form.windowTitle(), QStringLiteral("Krannovelt"));
    QCOMPARE(form.StatusBar1()->Panel(0)->text(), T("Ходят Красные"));
    QCOMPARE(form.StatusBar1()->Panel(1)->text(), QStringLiteral("0:0"));
    QCOMPARE(form.ProgressBar1()->value(), 0);
    QCOMPARE(form.ProgressBar1()->minimum(), 0);
    QCOMPARE(form.ProgressBar1()->maximum(), 100);

    struct Tick {
        MenuItem item;
        bool checked, enabled;
    };
    const Tick ticks[] = {
        {MenuItem::ProtKomp, true, true}, {MenuItem::Redaktor, false, false}, {MenuItem::Bistr, false, true},
        {MenuItem::Na2, true, true},      {MenuItem::Na3, false, true},       {MenuItem::Na4, false, true},
    };
    for (const Tick& t : ticks) {
        QCOMPARE(form.Action(t.item)->isChecked(), t.checked);
        QCOMPARE(form.Action(t.item)->isEnabled(), t.enabled);
        // With no top menu disabled yet, the action and the host must agree on both tick and
        // enabled state.
        QCOMPARE(form.Host().Checked(t.item), t.checked);
        QCOMPARE(form.Host().Enabled(t.item), t.enabled);
    }
    QCOMPARE(form.State().SkillLevel, 2);
    QCOMPARE(form.State().CellStep, 20);
    // The second form exists from the start but stays hidden.
    QVERIFY(form.Form2() != nullptr);
    QVERIFY(!form.Form2()->isVisible());
}

void MainWindowTest::menuTree_data() {
    QTest::addColumn<int>("item");
    QTest::addColumn<int>("parent");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("shortcut");
    QTest::addColumn<bool>("checkable");
    // The enum values travel as int, which needs no metatype of their own; menuTree casts them
    // back. An empty key text means the item must have no short-cut.
    const auto row = [](const char* name, MenuItem item, MenuItem parent, const char* caption, const char* keys,
                        bool checkable) {
        QTest::newRow(name) << int(item) << int(parent) << T(caption) << QString::fromLatin1(keys) << checkable;
    };
    row("SaveG", MenuItem::SaveG, MenuItem::Failes, "Сохранить", "F2", false);
    row("LoadG", MenuItem::LoadG, MenuItem::Failes, "Загрузить", "F3", false);
    row("NewG", MenuItem::NewG, MenuItem::Servis, "Новая игра", "", false);
    row("ProtKomp", MenuItem::ProtKomp, MenuItem::Servis, "Против Компьютера", "", true);
    row("Redaktor", MenuItem::Redaktor, MenuItem::Servis, "Редактирование", "", true);
    row("Bistr", MenuItem::Bistr, MenuItem::Servis, "Обеспечить наилучшее быстродействие", "", true);
    row("Level", MenuItem::Level, MenuItem::Servis, "Уровень Сложности", "", false);
    row("Na2", MenuItem::Na2, MenuItem::Level, "Кретин", "", true);
    row("Na3", MenuItem::Na3, MenuItem::Level, "Чуть умнее", "", true);
    row("Na4", MenuItem::Na4, MenuItem::Level, "Сильный", "", true);
    row("Undo", MenuItem::Undo, MenuItem::Hody, "Назад на один ход", "Ctrl+U", false);
    row("Redo", MenuItem::Redo, MenuItem::Hody, "Вперёд на один ход", "Ctrl+R", false);
    row("LastDot", MenuItem::LastDot, MenuItem::Hody, "Последняя точка", "Ctrl+V", false);
    row("Podskaz", MenuItem::Podskaz, MenuItem::Hody, "Подсказка", "Ctrl+H", false);
    row("Razbor", MenuItem::Razbor, MenuItem::Hody, "Разбор партии", "", false);
    // The space at the end of the caption counts, because the comparison is exact.
    row("ShagVv", MenuItem::ShagVv, MenuItem::Pole, "Больше ", "Shift+Ins", false);
    row("ShagVn", MenuItem::ShagVn, MenuItem::Pole, "Меньше", "Ctrl+Ins", false);
    row("Help", MenuItem::Help, MenuItem::Vopros, "Помощь", "F1", false);
    row("N1", MenuItem::N1, MenuItem::Vopros, "О программе", "Ctrl+F1", false);
}

void MainWindowTest::menuTree() {
    QFETCH(int, item);
    QFETCH(int, parent);
    QFETCH(QString, caption);
    QFETCH(QString, shortcut);
    QFETCH(bool, checkable);
    TForm1 form;
    QAction* a = form.Action(MenuItem(item));
    QVERIFY(a);
    QCOMPARE(a->text(), caption);
    // PortableText gives the same key names under every system language; native text could name
    // Ctrl differently and fail the row.
    QCOMPARE(a->shortcut().toString(QKeySequence::PortableText), shortcut);
    QCOMPARE(a->isCheckable(), checkable);
    // actions() lists direct children only, so Na2 has to sit in the Level submenu itself; being
    // somewhere below Servis is not enough.
    QVERIFY(form.Menu(MenuItem(parent))->actions().contains(a));
}

void MainWindowTest::topMenusInOrder() {
    TForm1 form;
    QStringList captions;
    for (QAction* a : form.menuBar()->actions()) captions << a->text();
    // Comparing whole lists checks order and completeness together: an extra item, or a separator
    // with its empty text, fails as well as a swapped pair.
    QCOMPARE(captions, (QStringList{T("&Файл"), T("&Сервис"), T("&Ходы"), T("&Поле"), T("&?")}));
    QStringList servis;
    for (QAction* a : form.Menu(MenuItem::Servis)->actions()) servis << a->text();
    QCOMPARE(servis, (QStringList{T("Новая игра"), T("Против Компьютера"), T("Редактирование"),
                                  T("Обеспечить наилучшее быстродействие"), T("Уровень Сложности")}));
}

void MainWindowTest::levelItemsAreOneRadioGroup() {
    TForm1 form;
    QAction* na2 = form.Action(MenuItem::Na2);
    QAction* na3 = form.Action(MenuItem::Na3);
    QAction* na4 = form.Action(MenuItem::Na4);
    // The null check comes first because three actions with no group at all would also compare
    // equal.
    QVERIFY(na2->actionGroup() && na2->actionGroup() == na3->actionGroup());
    QVERIFY(na4->actionGroup() == na2->actionGroup());
    QVERIFY(na2->actionGroup()->isExclusive());

    // trigger() follows the path of a real click, so the tick, the host's record and SkillLevel
    // must all move together: Na3 gives 3, Na4 gives 4, Na2 gives 2.
    na3->trigger();
    QVERIFY(na3->isChecked() && !na2->isChecked());
    QVERIFY(form.Host().Checked(MenuItem::Na3) && !form.Host().Checked(MenuItem::Na2));
    QCOMPARE(form.State().SkillLevel, 3);
    na3->trigger();  // ticking the ticked one keeps it ticked
    QVERIFY(na3->isChecked() && !na2->isChecked());
    na4->trigger();
    QVERIFY(na4->isChecked() && !na3->isChecked() && !na2->isChecked());
    QCOMPARE(form.State().SkillLevel, 4);
    na2->trigger();
    QVERIFY(na2->isChecked() && !na3->isChecked() && !na4->isChecked());
    QCOMPARE(form.State().SkillLevel, 2);
}

// 15 x 15 at step 20: the field is 326 wide and FieldHeightPx is 323; the
// client area adds the progress bar and the status bar: 17 + 323 + 25 high.
void MainWindowTest::clientAreaFitsTheField() {
    TForm1 form;
    ShowPainted(form);
    QCOMPARE(form.State().FieldHeightPx, 323);
    // Width is 15 * 20 + 20 + 6 = 326. The field widget is two pixels taller than FieldHeightPx,
    // 323 + 2 = 325, which leaves a strip below the frame.
    QCOMPARE(form.Field()->size(), QSize(326, 325));
    // The field's 325, the progress bar's 17 and 3 spare pixels make 345; the status bar's 20
    // brings the sum to 365, the same as 17 + 323 + 25.
    QCOMPARE(form.ClientArea()->size(), QSize(326, 345));
    QCOMPARE(form.StatusBar1()->height(), 20);
    QCOMPARE(form.StatusBar1()->width(), 326);
    QCOMPARE(form.ClientArea()->height() + form.StatusBar1()->height(), 17 + 323 + 25);
    // Panel 0 is 130 wide, or as wide as its widest text in the font in use.
    const QRect panel0 = form.StatusBar1()->Panel(0)->geometry();
    QCOMPARE(panel0.topLeft(), QPoint(0, 0));
    QCOMPARE(panel0.height(), 20);
    QVERIFY(panel0.width() >= 130);
    QCOMPARE(panel0.width(), form.StatusBar1()->Panel0Width());
    // Panel 1 takes whatever panel 0 leaves, so the two fill the 326 pixels without gap or overlap
    // whatever the font.
    QCOMPARE(form.StatusBar1()->Panel(1)->geometry(), QRect(panel0.width(), 0, 326 - panel0.width(), 20));
    QCOMPARE(form.ProgressBar1()->geometry(), QRect(0, 325, 322, 17));
    // Both positions are mapped to the form because the menu bar's height is not fixed; the status
    // bar must begin right where the client area ends.
    QCOMPARE(form.StatusBar1()->mapTo(&form, QPoint(0, 0)).y(),
             form.ClientArea()->mapTo(&form, QPoint(0, 0)).y() + 345);
}

void MainWindowTest::windowIsFixedWithoutMaximise() {
    TForm1 form;
    ShowPainted(form);
    // Equal minimum and maximum sizes are what stop the user from resizing the window.
    QCOMPARE(form.minimumSize(), form.maximumSize());
    QCOMPARE(form.size(), form.minimumSize());
    const Qt::WindowFlags f = form.windowFlags();
    QVERIFY(f.testFlag(Qt::WindowMinimizeButtonHint));
    QVERIFY(f.testFlag(Qt::WindowCloseButtonHint));
    QVERIFY(!f.testFlag(Qt::WindowMaximizeButtonHint));
}

void MainWindowTest::fieldIsPaintedOnFirstShow() {
    TForm1 form;
    ShowPainted(form);
    const QImage field = form.Field()->grab().toImage();
    const QColor green = Q(kn::clGreen), gray = Q(kn::clGray), white = Q(kn::clWhite), light = Q(kn::cl3DLight);
    QCOMPARE(uitest::GrabbedPixel(field, 0, 0), green);  // the frame, width 3, centred on (1, 1)
    QCOMPARE(uitest::GrabbedPixel(field, 2, 100), green);
    QCOMPARE(uitest::GrabbedPixel(field, 325, 100), green);  // right edge at FieldWidthPx - 1
    QCOMPARE(uitest::GrabbedPixel(field, 100, 323), green);  // bottom edge down to FieldHeightPx
    QCOMPARE(uitest::GrabbedPixel(field, 100, 324), light);  // the strip below the frame
    QCOMPARE(uitest::GrabbedPixel(field, 13, 13), white);
    QCOMPARE(uitest::GrabbedPixel(field, 3, 3), white);
    QCOMPARE(uitest::GrabbedPixel(field, 23, 23), gray);    // crossing (1, 1)
    QCOMPARE(uitest::GrabbedPixel(field, 303, 303), gray);  // crossing (15, 15)
    QCOMPARE(uitest::GrabbedPixel(field, 3, 23), gray);     // a horizontal line starts at x = 3
    QCOMPARE(uitest::GrabbedPixel(field, 322, 23), gray);   // ... and ends before x = 323
    QCOMPARE(uitest::GrabbedPixel(field, 23, 320), gray);   // a vertical line ends before y = 321
    // The bottom frame line covers y = 321 to 323 and cuts off the vertical line, whose last gray
    // pixel is at 320.
    QCOMPARE(uitest::GrabbedPixel(field, 23, 321), green);
    QCOMPARE(uitest::GrabbedPixel(field, 24, 24), white);

    const QImage client = form.ClientArea()->grab().toImage();
    // The bar spans x = 0 to 321 and y = 325 to 341, so both points lie just outside it and must
    // show the background.
    QCOMPARE(uitest::GrabbedPixel(client, 324, 330), light);  // beside the progress bar
    QCOMPARE(uitest::GrabbedPixel(client, 100, 344), light);  // below it
}

void MainWindowTest::closeAsksAndCancelKeepsWindow() {
    TForm1 form;
    ShowPainted(form);
    QString text, title;
    {
        // The answer has to be armed before close(), which does not return until the question is
        // answered. Its scope ends before the second answer is set up.
        uitest::ModalAnswer answer(uitest::ClickButton(QMessageBox::Cancel, &text, &title));
        QVERIFY(!form.close());
        QVERIFY(answer.Seen());
    }
    QCOMPARE(text, T("Вы уверены что хотите выйти ?"));
    QCOMPARE(title, QStringLiteral("Krannovelt"));
    QVERIFY(form.isVisible());
    // ProcessMessages() reports whether the window is still open: true after Cancel, false once
    // the close has gone through.
    QVERIFY(form.Host().ProcessMessages());

    uitest::ModalAnswer answer(uitest::ClickButton(QMessageBox::Ok));
    QVERIFY(form.close());
    QVERIFY(answer.Seen());
    QVERIFY(!form.isVisible());
    QVERIFY(!form.Host().ProcessMessages());
}

void MainWindowTest::closeWhileThinkingAsksNothing() {
    TForm1 form;
    ShowPainted(form);
    // The caption alone puts the window in the thinking state here; no computer move is running.
    form.Host().SetCaption(kn::text::kThinking);
    QCOMPARE(form.windowTitle(), T("Думаю..."));
    // Armed with Cancel on purpose: if a question did appear, it would be seen and close() would
    // return false.
    uitest::ModalAnswer answer(uitest::ClickButton(QMessageBox::Cancel));
    QVERIFY(form.close());
    QTest::qWait(50);
    QVERIFY(!answer.Seen());
    QVERIFY(!form.isVisible());
    QVERIFY(!form.Host().ProcessMessages());
}

// F1 with no help file shows the message; with the "&?" menu disabled, as
// while the computer thinks, neither F1 nor Ctrl+F1 does anything.
void MainWindowTest::disabledTopMenuBlocksShortcuts() {
    QTemporaryDir empty;
    TForm1 form;
    // An empty help folder makes F1 end in the message on any machine, whether or not help is
    // installed there.
    form.SetHelpFolders({empty.path()});
    ShowActive(form);
    QString text;
    {
        uitest::ModalAnswer answer(uitest::ClickButton(QMessageBox::Ok, &text));
        QTest::keyClick(&form, Qt::Key_F1);
        QTRY_VERIFY(answer.Seen());
    }
    QCOMPARE(text, T(kn::text::kHelpMissing));

    form.Host().SetEnabled(MenuItem::Vopros, false);
    QVERIFY(!form.Action(MenuItem::Vopros)->isEnabled());
    QVERIFY(!form.Action(MenuItem::Help)->isEnabled());
    QVERIFY(!form.Action(MenuItem::N1)->isEnabled());
    QVERIFY(form.Host().Enabled(MenuItem::Help));  // the item's own state is kept
    // Closes any box that turns up, so that a failure shows in Seen() and does not hang the test.
    uitest::ModalAnswer none([](QWidget* w) { w->close(); });
    QTest::keyClick(&form, Qt::Key_F1);
    QTest::keyClick(&form, Qt::Key_F1, Qt::ControlModifier);
    // A direct call goes past the disabled action, so the handler itself must keep silent too.
    form.HelpClick();
    QTest::qWait(50);
    QVERIFY(!none.Seen());

    // Enabling the menu again brings Help back from its kept state, with no call for the item
    // itself.
    form.Host().SetEnabled(MenuItem::Vopros, true);
    QVERIFY(form.Action(MenuItem::Help)->isEnabled());
}

void MainWindowTest::zoomShortcutResizesWindow() {
    TForm1 form;
    ShowActive(form);
    const QSize before = form.size();
    QTest::keyClick(&form, Qt::Key_Insert, Qt::ShiftModifier);
    QCOMPARE(form.State().CellStep, 21);
    // One step up makes the width 15 * 21 + 21 + 6 = 342 and the height 339, each 16 more than at
    // step 20, and the whole window grows by the same 16.
    QCOMPARE(form.Field()->width(), 15 * 21 + 21 + 6);
    QCOMPARE(form.Field()->height(), 15 * 21 + 21 + 3 + 2);
    QCOMPARE(form.ProgressBar1()->geometry(), QRect(0, 15 * 21 + 21 + 3 + 2, 15 * 21 + 21 + 6 - 4, 17));
    QCOMPARE(form.size(), before + QSize(16, 16));

    form.Host().SetEnabled(MenuItem::Pole, false);
    // With the menu disabled neither key may change the step. Both are tried, and each must leave
    // it at 21.
    QTest::keyClick(&form, Qt::Key_Insert, Qt::ShiftModifier);
    QTest::keyClick(&form, Qt::Key_Insert, Qt::ControlModifier);
    QCOMPARE(form.State().CellStep, 21);
    form.Host().SetEnabled(MenuItem::Pole, true);
    QTest::keyClick(&form, Qt::Key_Insert, Qt::ControlModifier);
    QCOMPARE(form.State().CellStep, 20);
    QCOMPARE(form.size(), before);
}

void MainWindowTest::movesMenuRunsHodyClickWhenOpened() {
    TForm1 form;
    ShowActive(form);
    QMenu* moves = form.Menu(MenuItem::Hody);
    // popup() returns at once, where exec() would hold the test until the menu closed.
    moves->popup(QPoint(10, 10));
    QTRY_VERIFY(moves->isVisible());
    // Nothing played yet: nothing to step back, forward or flash.
    QVERIFY(!form.Action(MenuItem::Undo)->isEnabled());
    QVERIFY(!form.Action(MenuItem::Redo)->isEnabled());
    QVERIFY(!form.Action(MenuItem::LastDot)->isEnabled());
    QVERIFY(!form.Host().Enabled(MenuItem::Undo));
    moves->hide();
    QTRY_VERIFY(!moves->isVisible());
    // Closed again, the items' short-cuts stay live for HodyClick to decide.
    QVERIFY(form.Action(MenuItem::Undo)->isEnabled());
    // A disabled QAction ignores its short-cut, so the action is live again while the host still
    // records the item as disabled.
    QVERIFY(!form.Host().Enabled(MenuItem::Undo));
}

// A field larger than the screen keeps the size of the formulas; the window
// stays within the screen and scrolls the field.
void MainWindowTest::largeFieldScrollsInsideScreen() {
    TForm1 form;
    ShowPainted(form);
    kn::GameState& s = form.State();
    // The state is changed directly, so DrawField must follow to carry it into the widgets: 63 *
    // 35 + 35 + 6 = 2246 wide and 2243 high, plus the two pixels below.
    s.FieldCols = 63;
    s.FieldRows = 63;
    s.CellStep = 35;
    kn::DrawField(s, form.Host(), false);
    QCOMPARE(form.Field()->size(), QSize(2246, 2243 + 2));
    const QRect avail = form.screen()->availableGeometry();
    // The window system may apply the new size later, hence the retry.
    QTRY_VERIFY(form.frameGeometry().width() <= avail.width());
    QVERIFY(form.frameGeometry().height() <= avail.height());
    auto* scroll = form.findChild<QScrollArea*>();
    QVERIFY(scroll);
    // A scroll bar's maximum is above 0 only when the content is larger than the view, so this
    // needs a screen smaller than the field in both directions.
    QVERIFY(scroll->horizontalScrollBar()->maximum() > 0);
    QVERIFY(scroll->verticalScrollBar()->maximum() > 0);

    // Going back to the starting field must give the starting client area again, with nothing left
    // over from the large one.
    s.FieldCols = 15;
    s.FieldRows = 15;
    s.CellStep = 20;
    kn::DrawField(s, form.Host(), false);
    QCOMPARE(form.ClientArea()->size(), QSize(326, 345));
}

// Supplies main() with the QApplication that the first test casts to. The moc include after it is
// needed because the Q_OBJECT class is defined in a .cpp.
QTEST_MAIN(MainWindowTest)
#include "main_window_test.moc"
