// «Экспорт в SGF» and «Импорт из SGF» in the window: where they stand in the
// file menu, their dialogs, a refused record's message over a game that
// stays as it was, and an imported game shown for two players.
#include <cstring>
#include <memory>
#include <optional>

#include <QAction>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>

#include "core/texts.h"
#include "tests/ui/ui_test_support.h"
#include "ui/field_view.h"
#include "ui/help_viewer.h"
#include "ui/qt_host.h"
#include "ui/status_panels.h"
#include "ui/unit1.h"

using kn::MenuItem;

namespace {

QString T(const char* s) { return QString::fromUtf8(s); }
QColor Q(kn::Color c) { return QColor(c.r, c.g, c.b); }

// Waits for the first paint to finish before activating the window, so that later clicks and pixel
// reads meet a drawn field. A failed QVERIFY leaves only this helper, not the test that called it.
void ShowActive(TForm1& form) {
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QTRY_VERIFY(!form.Field()->FormPaintDue());
    form.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&form));
}

// The file is closed when `f` goes out of scope, so its bytes are on disk before an import opens
// it.
void WriteFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Crossing (c, r) lies at pixel (20c + 3, 20r + 3), so (8, 8) is read at (163, 163).
QColor CentreOf(TForm1& form, int c, int r) { return form.Field()->Canvas().PixelAt(c * 20 + 3, r * 20 + 3); }

// Answers the file dialog with `path`, then, for an import, the question
// with OK, then any message box with OK, keeping what they showed.
struct Answers {
    QString path;
    QString filter, title, message;
    bool sawQuestion = false, sawMessage = false;
    // Each is created inside the handler of the window before it, so that it is ready before the
    // next window can open.
    std::optional<uitest::ModalAnswer> question, box;
    // Declared last, so the members its handler fills already exist. The handler keeps `this`, so
    // an Answers must stay where it was built, and it must be built before the menu item is
    // triggered.
    uitest::ModalAnswer dialog{[this](QWidget* w) {
        auto* d = qobject_cast<QFileDialog*>(w);
        // Another window is closed so that it cannot hold up the test; the flags then stay false.
        if (!d) {
            w->close();
            return;
        }
        title = d->windowTitle();
        filter = d->nameFilters().join(QLatin1Char('|'));
        question.emplace([this](QWidget* w2) {
            auto* q = qobject_cast<QMessageBox*>(w2);
            // The load question is told from a plain message by its text. Whatever else comes
            // first after the file dialog is taken as the message.
            if (q && q->text() == T(kn::text::kLoadQuestion)) {
                sawQuestion = true;
                box.emplace([this](QWidget* w3) {
                    sawMessage = true;
                    uitest::ClickButton(QMessageBox::Ok, &message)(w3);
                });
                uitest::ClickButton(QMessageBox::Ok)(w2);
                return;
            }
            sawMessage = true;
            uitest::ClickButton(QMessageBox::Ok, &message)(w2);
        });
        // `question` has to be in place by now, since accepting lets the command go on. The cast
        // is needed because accept() is protected in QFileDialog but public in QDialog; being
        // virtual, it still runs the file dialog's own version.
        d->selectFile(path);
        static_cast<QDialog*>(d)->accept();
    }};
    explicit Answers(QString p) : path(std::move(p)) {}
};

}  // namespace

class SgfWindowTest : public QObject {
    Q_OBJECT

private slots:
    void itemsFollowLoadInTheFileMenu();
    void refusedImportShowsItsMessageAndKeepsTheGame();
    void importedGameIsShownForTwoPlayers();
    void exportWritesTheChosenFile();
    void helpDescribesBothCommands();
};

void SgfWindowTest::itemsFollowLoadInTheFileMenu() {
    TForm1 form;
    QStringList items;
    for (QAction* a : form.Menu(MenuItem::Failes)->actions()) items << a->text();
    // The whole list is compared, so an added, missing or moved item fails the test.
    QCOMPARE(items, (QStringList{T("Сохранить"), T("Загрузить"), T("Экспорт в SGF"), T("Импорт из SGF")}));
    QVERIFY(form.Action(MenuItem::ExportSgf)->isEnabled());
    QVERIFY(form.Action(MenuItem::ImportSgf)->isEnabled());
}

void SgfWindowTest::refusedImportShowsItsMessageAndKeepsTheGame() {
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("bad.sgf"));
    // The root counts as node 1, so the second W[aa], on a crossing already taken, is node 4, the
    // number the message gives.
    WriteFile(file, "(;GM[40]SZ[20]\n;W[aa]\n;B[ab]\n;W[aa])");
    TForm1 form;
    ShowActive(form);
    QTest::mouseClick(form.Field(), Qt::LeftButton, {}, QPoint(8 * 20 + 3, 8 * 20 + 3));
    QTRY_COMPARE(int(form.State().HistoryCount), 1);
    auto before = std::make_unique<kn::GameState>();
    // Copied as raw bytes, padding included, so that the memcmp after the import can compare the
    // two states byte for byte.
    std::memcpy(static_cast<void*>(before.get()), &form.State(), sizeof(kn::GameState));
    const QString panel0 = form.StatusBar1()->Panel(0)->text(), panel1 = form.StatusBar1()->Panel(1)->text();
    const QString caption = form.windowTitle();

    Answers answers(file);
    form.Action(MenuItem::ImportSgf)->trigger();
    QTRY_VERIFY(answers.sawMessage);
    // With sawMessage also set, this shows the order: had the message come first, the question
    // would not have been recorded.
    QVERIFY(answers.sawQuestion);
    QCOMPARE(answers.title, T("Импорт из SGF"));
    QCOMPARE(answers.filter, T("Запись игры SGF (*.sgf)"));
    QCOMPARE(answers.message, T("Точка W[aa] ставится на занятое пересечение (узел 4)"));
    QCOMPARE(std::memcmp(&form.State(), before.get(), sizeof(kn::GameState)), 0);
    QCOMPARE(form.StatusBar1()->Panel(0)->text(), panel0);
    QCOMPARE(form.StatusBar1()->Panel(1)->text(), panel1);
    QCOMPARE(form.windowTitle(), caption);
    // A successful import switches the computer off, so a refused one must leave this item ticked.
    QVERIFY(form.Action(MenuItem::ProtKomp)->isChecked());
    QCOMPARE(CentreOf(form, 8, 8), Q(kn::clRed));
}

void SgfWindowTest::importedGameIsShownForTwoPlayers() {
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("game.sgf"));
    // Green's dot at e5 in a Red ring, then a Green dot elsewhere.
    WriteFile(file, "(;GM[40]SZ[20]PW[Петя]PB[Вася];B[ee];W[ed];W[de];W[fe];W[ef];B[jj])");
    TForm1 form;
    ShowActive(form);
    Answers answers(file);
    form.Action(MenuItem::ImportSgf)->trigger();
    QTRY_VERIFY(answers.sawQuestion);
    QVERIFY(!answers.sawMessage);
    QTRY_VERIFY(!form.Field()->FormPaintDue());
    QCOMPARE(int(form.State().FieldCols), 20);
    QCOMPARE(int(form.State().HistoryCount), 6);
    QCOMPARE(form.StatusBar1()->Panel(0)->text(), T("Ходят Красные"));
    // Red's one capture is the second number, as when the same ring is played by hand.
    QCOMPARE(form.StatusBar1()->Panel(1)->text(), QStringLiteral("0:1"));
    QCOMPARE(form.windowTitle(), file);
    QVERIFY(!form.Action(MenuItem::ProtKomp)->isChecked());
    QVERIFY(!form.Action(MenuItem::Redaktor)->isChecked());
    QVERIFY(form.Action(MenuItem::Redaktor)->isEnabled());
    QCOMPARE(CentreOf(form, 10, 10), Q(kn::clGreen));
    QCOMPARE(CentreOf(form, 5, 4), Q(kn::clRed));

    // Red plays on and no computer answers.
    QTest::mouseClick(form.Field(), Qt::LeftButton, {}, QPoint(15 * 20 + 3, 15 * 20 + 3));
    QTRY_COMPARE(int(form.State().HistoryCount), 7);
    // The count alone would not reveal an answer, since a press and the computer's reply share one
    // history entry. The panel does: after a reply it would be Red's turn again.
    QCOMPARE(form.StatusBar1()->Panel(0)->text(), T("Ходят Зелёные"));
    QCOMPARE(CentreOf(form, 15, 15), Q(kn::clRed));
}

void SgfWindowTest::exportWritesTheChosenFile() {
    QTemporaryDir folder;
    TForm1 form;
    ShowActive(form);
    QTest::mouseClick(form.Field(), Qt::LeftButton, {}, QPoint(8 * 20 + 3, 8 * 20 + 3));
    QTRY_COMPARE(int(form.State().HistoryCount), 1);
    // The name is given without a suffix, and the file is expected as game.sgf.
    Answers answers(folder.filePath(QStringLiteral("game")));
    form.Action(MenuItem::ExportSgf)->trigger();
    // Set once the file dialog has been answered, so title and filter are filled by then.
    QTRY_VERIFY(answers.question.has_value());
    QCOMPARE(answers.title, T("Экспорт в SGF"));
    QCOMPARE(answers.filter, T("Запись игры SGF (*.sgf)"));
    QFile written(folder.filePath(QStringLiteral("game.sgf")));
    QTRY_VERIFY(written.exists());
    QVERIFY(written.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(written.readAll());
    QVERIFY2(text.startsWith(T("(;GM[40]FF[4]CA[UTF-8]AP[Krannovelt:1.0.0.25]SZ[15]PW[Человек]PB[Компьютер (Кретин)]")),
             qPrintable(text));
    // Red's dot at (8, 8) is written as hh. The computer's reply must follow it, but its place is
    // left open.
    QVERIFY2(text.contains(QStringLiteral("\n;W[hh];B[")), qPrintable(text));
    QVERIFY(!answers.sawMessage);
}

void SgfWindowTest::helpDescribesBothCommands() {
    HelpViewer viewer;
    viewer.Open(QStringLiteral(KRANNOVELT_HELP_SOURCE));
    const QString text = viewer.Browser()->toPlainText();
    // The phrase itself is the failure message, so a failed run names the one that is missing.
    for (const char* e : {"Экспорт в SGF", "Импорт из SGF", "GM[40]", "52 на 52", "по правилам этой программы",
                          "считают захваты иначе", "в каком узле записи", "играют двое"})
        QVERIFY2(text.contains(T(e)), e);
}

QTEST_MAIN(SgfWindowTest)
#include "sgf_window_test.moc"
