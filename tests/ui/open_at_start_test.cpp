// The game started with a saved game on its command line, as a double click
// on the file starts it: the window opens with that game, or with a new game
// under "Неправильный файл" (or, for a name that leads to no file, a message
// that names it), placed over the window once it is on screen; and the
// program's answers to other arguments.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMessageBox>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>

#include "core/texts.h"
#include "game/open_at_start.h"
#include "tests/ui/ui_test_support.h"
#include "ui/application.h"
#include "ui/field_view.h"
#include "ui/qt_host.h"
#include "ui/status_panels.h"
#include "ui/unit1.h"
#include "view/field.h"

namespace {

QString T(const char* s) { return QString::fromUtf8(s); }
QColor Q(kn::Color c) { return QColor(c.r, c.g, c.b); }

// A 20 x 20 game: Red 8,8, Green 9,9, Red 8,9, Green 10,10, stepped back one turn.
constexpr const char* kTwentyGame =
    "Ombrelunaquestrix - Krannovelt ver.0.1\r\n20;20;0;0;2;1;\r\n1;1;8;8;\r\n2;1;9;9;\r\n1;2;8;9;\r\n2;2;10;10;\r\n";

void Write(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    QCOMPARE(f.write(bytes), bytes.size());
}

// Starts the window as the entry does for `krannovelt FILE`.
void StartWith(TForm1& form, const QString& file) {
    const kn::StartRequest start = kn::ReadStartArguments({file.toStdString()});
    QCOMPARE(start.kind, kn::StartRequest::Kind::OpenFile);
    StartMainWindow(form, start);
}

QString Program() { return QStringLiteral(KRANNOVELT_PROGRAM_DIR "/krannovelt"); }

}  // namespace

class OpenAtStartTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void theSavedGameOpensInTheWindow();
    void aBadFileGivesTheMessageOverANewGame_data();
    void aBadFileGivesTheMessageOverANewGame();
    void theProgramAnswersInTheTerminal_data();
    void theProgramAnswersInTheTerminal();
};

void OpenAtStartTest::initTestCase() { SetUpApplication(*qobject_cast<QApplication*>(QCoreApplication::instance())); }

void OpenAtStartTest::theSavedGameOpensInTheWindow() {
    QTemporaryDir dir;
    const QString file = dir.filePath(T("партия.knv"));
    Write(file, kTwentyGame);

    TForm1 form;
    uitest::ModalAnswer anyBox(uitest::ClickButton(QMessageBox::Cancel));
    StartWith(form, file);
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QTRY_COMPARE(form.windowTitle(), QFileInfo(file).absoluteFilePath());
    QTRY_VERIFY(!form.Field()->FormPaintDue());
    QVERIFY2(!anyBox.Seen(), "no question and no message at start");

    const kn::GameState& s = form.State();
    QCOMPARE(int(s.FieldCols), 20);
    QCOMPARE(int(s.HistoryCount), 2);
    QCOMPARE(int(s.HistoryPos), 1);
    QCOMPARE(int(s.Board[8][8]), int(kn::CellRed));
    QCOMPARE(int(s.Board[9][9]), int(kn::CellGreen));
    QCOMPARE(int(s.Board[8][9]), int(kn::CellEmpty));
    QCOMPARE(form.StatusBar1()->Panel(0)->text(), T("Ходят Красные"));
    QCOMPARE(form.StatusBar1()->Panel(1)->text(), T("0:0"));
    // The window took the loaded size: 20 * 20 + 20 + 6 wide, the frame's
    // height and its two pixels below.
    QCOMPARE(form.Field()->size(), QSize(426, 423 + 2));

    // On screen: Red's dot at 8,8 and Green's at 9,9, after the window's
    // own paints.
    form.RequestRepaint();
    QTRY_VERIFY(!form.Field()->FormPaintDue());
    const QImage field = form.Field()->grab().toImage();
    const int c8 = kn::CrossingPixel(s, 8), c9 = kn::CrossingPixel(s, 9);
    QCOMPARE(uitest::GrabbedPixel(field, c8, c8), Q(kn::clRed));
    QCOMPARE(uitest::GrabbedPixel(field, c9, c9), Q(kn::clGreen));

    // The stepped-back turn is there to step forward to.
    form.RedoClick();
    QCOMPARE(int(form.State().HistoryPos), 2);
    QCOMPARE(int(form.State().Board[8][9]), int(kn::CellRed));
}

void OpenAtStartTest::aBadFileGivesTheMessageOverANewGame_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("contents");  // null: no such file
    QTest::addColumn<bool>("missing");         // the message names the file that is not there
    QTest::newRow("no such file") << QStringLiteral("missing.knv") << QByteArray() << true;
    QTest::newRow("not a saved game") << QStringLiteral("notes.knv") << QByteArray("Dots\r\n15;15;\r\n") << false;
    QTest::newRow("a dot off the field") << QStringLiteral("off.knv")
                                         << QByteArray(
                                                "Ombrelunaquestrix - Krannovelt ver.0.1\r\n15;15;0;0;1;1;\r\n"
                                                "1;1;16;2;\r\n2;1;0;0;\r\n")
                                         << false;
}

void OpenAtStartTest::aBadFileGivesTheMessageOverANewGame() {
    QFETCH(QString, name);
    QFETCH(QByteArray, contents);
    QFETCH(bool, missing);
    QTemporaryDir dir;
    const QString file = dir.filePath(name);
    if (!contents.isNull()) Write(file, contents);

    TForm1 form;
    QString text, title;
    bool windowShown = false, windowExposed = false;
    QWidget* over = nullptr;
    QRect windowFrame, boxFrame;
    uitest::ModalAnswer message([&](QWidget* w) {
        windowShown = form.isVisible();
        windowExposed = form.windowHandle() && form.windowHandle()->isExposed();
        over = w->parentWidget();
        windowFrame = form.frameGeometry();
        boxFrame = w->frameGeometry();
        uitest::ClickButton(QMessageBox::Ok, &text, &title)(w);
    });
    StartWith(form, file);
    QTRY_VERIFY(message.Seen());
    const QString expected = missing ? T(kn::text::kNoSuchFile) + T("«") + QFileInfo(file).absoluteFilePath() + T("»")
                                     : T(kn::text::kBadFile);
    QCOMPARE(text, expected);
    QCOMPARE(title, QStringLiteral("Krannovelt"));
    QVERIFY2(windowShown, "the message comes over the window on screen");
    QCOMPARE(over, static_cast<QWidget*>(&form));
    // Only once the window is on screen does it stand where the desktop put
    // it; a box placed before would stand at the screen's corner.
    QVERIFY2(windowExposed, "the message waits for the window to be on screen");
    QVERIFY2(windowFrame.contains(boxFrame.center()), "the message stands over the window");

    // A new game, ready to play.
    QTRY_VERIFY(!form.Field()->FormPaintDue());
    QCOMPARE(form.windowTitle(), QStringLiteral("Krannovelt"));
    const kn::GameState& s = form.State();
    QCOMPARE(int(s.FieldCols), 15);
    QCOMPARE(int(s.HistoryCount), 0);
    QCOMPARE(form.StatusBar1()->Panel(0)->text(), T("Ходят Красные"));
    QCOMPARE(form.StatusBar1()->Panel(1)->text(), T("0:0"));
}

void OpenAtStartTest::theProgramAnswersInTheTerminal_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("out");  // expected on standard output
    QTest::addColumn<QString>("err");  // expected on standard error
    QTest::newRow("help") << QStringList{QStringLiteral("--help")} << 0 << T("krannovelt [ФАЙЛ]") << QString();
    QTest::newRow("version") << QStringList{QStringLiteral("--version")} << 0 << T("krannovelt 1.0.0.25\n")
                             << QString();
    // Qt's own options are Qt's: the refusal names only the second game.
    QTest::newRow("two games, after Qt's options")
        << QStringList{QStringLiteral("-platform"), QStringLiteral("offscreen"), QStringLiteral("a.knv"),
                       QStringLiteral("b.knv")}
        << 2 << QString() << T("«b.knv»");
    QTest::newRow("an unknown option") << QStringList{QStringLiteral("--fullscreen")} << 2 << QString()
                                       << T("«--fullscreen»");
}

void OpenAtStartTest::theProgramAnswersInTheTerminal() {
    QFETCH(QStringList, args);
    QFETCH(int, exitCode);
    QFETCH(QString, out);
    QFETCH(QString, err);
    QProcess p;
    p.start(Program(), args);
    QVERIFY2(p.waitForFinished(30000), "the program answers and ends without opening a window");
    QCOMPARE(p.exitStatus(), QProcess::NormalExit);
    QCOMPARE(p.exitCode(), exitCode);
    const QString stdOut = QString::fromUtf8(p.readAllStandardOutput());
    const QString stdErr = QString::fromUtf8(p.readAllStandardError());
    if (out.isEmpty())
        QCOMPARE(stdOut, QString());
    else
        QVERIFY2(stdOut.contains(out), qPrintable(stdOut));
    if (!err.isEmpty()) QVERIFY2(stdErr.contains(err), qPrintable(stdErr));
}

QTEST_MAIN(OpenAtStartTest)
#include "open_at_start_test.moc"
