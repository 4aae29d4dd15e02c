// The help file and its viewer: where the file is looked for, the message
// when it is missing, and a file that covers the game and every command.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScreen>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>

#include "core/texts.h"
#include "tests/ui/ui_test_support.h"
#include "ui/help_viewer.h"
#include "ui/unit1.h"

namespace {

QString T(const char* s) { return QString::fromUtf8(s); }

// A folder holding a copy of the project's help file.
bool CopyHelpInto(const QTemporaryDir& dir) {
    return QFile::copy(QStringLiteral(KRANNOVELT_HELP_SOURCE), QDir(dir.path()).filePath(T(kn::text::kHelpFileName)));
}

}  // namespace

class HelpTest : public QObject {
    Q_OBJECT

private slots:
    void foldersAreBesideTheProgramAndInstalledData();
    void findTakesTheFirstFolderHoldingTheFile();
    void missingFileIsReported();
    void viewerOpensAtTheContents();
    void helpNamesEveryCommandAndShortcut();
    void buildPutsTheFileBesideTheProgram();
    void placedBesideTheGame_data();
    void placedBesideTheGame();
    void opensBesideTheMainWindow();
};

void HelpTest::foldersAreBesideTheProgramAndInstalledData() {
    const QStringList folders = DefaultHelpFolders();
    const QString programDir = QCoreApplication::applicationDirPath();
    QCOMPARE(folders, HelpFoldersFor(programDir));
    QCOMPARE(folders.size(), 3);
    QCOMPARE(folders[0], programDir);
    // The data folder of the tree the program sits in: bin/ beside share/.
    QCOMPARE(folders[1], QDir::cleanPath(programDir + QStringLiteral("/../share/krannovelt")));
    QVERIFY(folders[2].endsWith(QStringLiteral("/krannovelt")));
    for (const QString& f : folders) QVERIFY(QDir::isAbsolutePath(f));
}

void HelpTest::findTakesTheFirstFolderHoldingTheFile() {
    QTemporaryDir empty, first, second;
    QVERIFY(CopyHelpInto(first) && CopyHelpInto(second));
    QCOMPARE(FindHelpFile({empty.path()}), QString());
    QCOMPARE(FindHelpFile({}), QString());
    QCOMPARE(FindHelpFile({empty.path(), second.path(), first.path()}),
             QDir(second.path()).filePath(T(kn::text::kHelpFileName)));
    // A folder of that name is not the file.
    QTemporaryDir odd;
    QVERIFY(QDir(odd.path()).mkdir(T(kn::text::kHelpFileName)));
    QCOMPARE(FindHelpFile({odd.path()}), QString());
}

void HelpTest::missingFileIsReported() {
    QTemporaryDir empty;
    TForm1 form;
    form.SetHelpFolders({empty.path()});
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QString text, title;
    uitest::ModalAnswer answer(uitest::ClickButton(QMessageBox::Ok, &text, &title));
    form.HelpClick();
    QVERIFY(answer.Seen());
    QCOMPARE(text, T("Не найден файл справки IndexKrannovelt.hlp"));
    QCOMPARE(title, QStringLiteral("Krannovelt"));
    QVERIFY(form.Help() == nullptr);
}

void HelpTest::viewerOpensAtTheContents() {
    QTemporaryDir dir;
    QVERIFY(CopyHelpInto(dir));
    TForm1 form;
    form.SetHelpFolders({dir.path()});
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    form.HelpClick();
    QVERIFY(form.Help());
    QTRY_VERIFY(form.Help()->isVisible());
    QTextBrowser* browser = form.Help()->Browser();
    QCOMPARE(browser->source(), QUrl::fromLocalFile(QDir(dir.path()).filePath(T(kn::text::kHelpFileName))));
    QVERIFY(browser->toPlainText().startsWith(QStringLiteral("Krannovelt")));
    QCOMPARE(browser->verticalScrollBar()->value(), 0);
    QVERIFY(browser->document()->toPlainText().contains(T("Содержание")));

    // Asked again, the same window comes back at the contents.
    HelpViewer* viewer = form.Help();
    browser->verticalScrollBar()->setValue(browser->verticalScrollBar()->maximum());
    QVERIFY(browser->verticalScrollBar()->value() > 0);
    form.HelpClick();
    QCOMPARE(form.Help(), viewer);
    QCOMPARE(browser->verticalScrollBar()->value(), 0);
}

void HelpTest::helpNamesEveryCommandAndShortcut() {
    HelpViewer viewer;
    viewer.Open(QStringLiteral(KRANNOVELT_HELP_SOURCE));
    const QString text = viewer.Browser()->toPlainText();
    const char* expected[] = {
        // the rules, the modes, the levels and the files
        "Правила игры", "Окружение", "Конец игры", "пленн", "Против Компьютера", "Два игрока", "Редактирование",
        "Кретин", "Чуть умнее", "Обеспечить наилучшее быстродействие", ".knv", "Неправильный файл",
        // every command with its short-cut
        "Сохранить", "F2", "Загрузить", "F3", "Новая игра", "Назад на один ход", "Ctrl+U", "Вперёд на один ход",
        "Ctrl+R", "Последняя точка", "Ctrl+V", "Больше", "Shift+Ins", "Меньше", "Ctrl+Ins", "Помощь", "F1",
        "О программе", "Ctrl+F1"};
    for (const char* e : expected) QVERIFY2(text.contains(T(e)), e);
}

void HelpTest::buildPutsTheFileBesideTheProgram() {
    const QFileInfo copy(QDir(QStringLiteral(KRANNOVELT_PROGRAM_DIR)), T(kn::text::kHelpFileName));
    QVERIFY(copy.isFile());
    QFile a(copy.absoluteFilePath()), b(QStringLiteral(KRANNOVELT_HELP_SOURCE));
    QVERIFY(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
    QCOMPARE(a.readAll(), b.readAll());
}

void HelpTest::placedBesideTheGame_data() {
    QTest::addColumn<QRect>("main");
    QTest::addColumn<QRect>("screen");
    QTest::addColumn<QRect>("help");
    const QRect wide(0, 0, 1280, 1024);
    // A page to the right of the game, its top level with the game's.
    QTest::newRow("room on the right") << QRect(0, 0, 330, 388) << wide << QRect(334, 0, 620, 520);
    QTest::newRow("less room on the right")
        << QRect(0, 0, 330, 388) << QRect(0, 0, 800, 800) << QRect(334, 0, 466, 520);
    QTest::newRow("room on the left only") << QRect(800, 100, 330, 388) << wide << QRect(176, 100, 620, 520);
    QTest::newRow("less room on the left") << QRect(500, 100, 700, 388) << wide << QRect(0, 100, 496, 520);
    // Kept on the screen: raised to end at the screen's bottom.
    QTest::newRow("game low on the screen") << QRect(0, 600, 330, 388) << wide << QRect(334, 504, 620, 520);
    QTest::newRow("low screen") << QRect(0, 0, 330, 388) << QRect(0, 0, 1280, 400) << QRect(334, 0, 620, 400);
    QTest::newRow("second screen") << QRect(1300, 50, 330, 388) << QRect(1280, 0, 1280, 1024)
                                   << QRect(1634, 50, 620, 520);
    // No side has room for a narrow page: at the edge of the roomier side.
    QTest::newRow("game almost as wide as the screen") << QRect(100, 0, 1000, 700) << wide << QRect(920, 0, 360, 520);
    QTest::newRow("game wider than the screen") << QRect(0, 0, 1280, 1000) << wide << QRect(920, 0, 360, 520);
}

void HelpTest::placedBesideTheGame() {
    QFETCH(QRect, main);
    QFETCH(QRect, screen);
    QFETCH(QRect, help);
    QCOMPARE(HelpPlacement(main, screen), help);
}

// On the offscreen platform's screen (800 x 800) the help window opens
// to the right of the 15 x 15 game, without covering any of it.
void HelpTest::opensBesideTheMainWindow() {
    QTemporaryDir dir;
    QVERIFY(CopyHelpInto(dir));
    TForm1 form;
    form.SetHelpFolders({dir.path()});
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    form.HelpClick();
    QVERIFY(form.Help());
    QVERIFY(QTest::qWaitForWindowExposed(form.Help()));
    const QRect game = form.frameGeometry();
    const QRect help = form.Help()->frameGeometry();
    const QRect avail = form.screen()->availableGeometry();
    QVERIFY2(!help.intersects(game), qPrintable(QStringLiteral("help %1,%2 %3x%4 over the game's %5 wide")
                                                    .arg(help.x())
                                                    .arg(help.y())
                                                    .arg(help.width())
                                                    .arg(help.height())
                                                    .arg(game.width())));
    QVERIFY(help.left() > game.right());
    QVERIFY(avail.contains(help));
    QVERIFY(help.width() >= 360);
    QCOMPARE(help.height(), std::min(520, avail.height()));
    QCOMPARE(help.top(), game.top());

    // Moved by the user and asked for again while open, it stays put.
    form.Help()->move(help.topLeft() + QPoint(10, 10));
    QTRY_COMPARE(form.Help()->pos(), help.topLeft() + QPoint(10, 10));
    form.HelpClick();
    QCOMPARE(form.Help()->pos(), help.topLeft() + QPoint(10, 10));
}

QTEST_MAIN(HelpTest)
#include "help_test.moc"
