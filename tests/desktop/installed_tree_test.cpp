// The installed tree as the desktop sees it: run by check_install.sh with
// KRANNOVELT_TEST_PREFIX set to a fresh install and XDG_DATA_DIRS starting
// at its share folder. The installed program finds its help file, its window
// names the installed menu entry, the icon theme finds the icons at every
// size, and the file-type database knows a game saved by the installed
// command-line tool as a Krannovelt game.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIcon>
#include <QImage>
#include <QMimeDatabase>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include "core/texts.h"
#include "ui/application.h"
#include "ui/help_viewer.h"

namespace {

QString Prefix() { return QString::fromLocal8Bit(qgetenv("KRANNOVELT_TEST_PREFIX")); }
QString Installed(const QString& relative) { return QDir(Prefix()).filePath(relative); }
// The game's folder under the prefix: bin for an install, games in the
// Debian package.
QString GameDir() {
    const QString dir = QString::fromLocal8Bit(qgetenv("KRANNOVELT_TEST_GAME_DIR"));
    return dir.isEmpty() ? QStringLiteral("bin") : dir;
}

// How many opaque pixels of the image are mostly red, or mostly green.
int ColouredPixels(const QImage& image, bool green) {
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            const int main = green ? c.green() : c.red(), other = green ? c.red() : c.green();
            if (c.alpha() > 200 && main > 90 && other < main / 2 && c.blue() < main / 2) ++n;
        }
    return n;
}

}  // namespace

class InstalledTreeTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void installedProgramFindsItsHelp();
    void installedGameRuns();
    void windowNamesTheInstalledMenuEntry();
    void iconFiles_data();
    void iconFiles();
    void iconThemeFindsBothIcons();
    void savedGamesAreKrannoveltGames_data();
    void savedGamesAreKrannoveltGames();
    void fileTypeNamesItsIcon();
};

void InstalledTreeTest::initTestCase() {
    QVERIFY2(!Prefix().isEmpty() && QDir(Prefix()).exists(), "KRANNOVELT_TEST_PREFIX must name the install");
}

void InstalledTreeTest::installedProgramFindsItsHelp() {
    const QString help = FindHelpFile(HelpFoldersFor(Installed(GameDir())));
    QCOMPARE(help, QFileInfo(Installed(QStringLiteral("share/krannovelt/IndexKrannovelt.hlp"))).absoluteFilePath());
}

// The installed game starts from its folder with the libraries it needs
// and reads its command line.
void InstalledTreeTest::installedGameRuns() {
    QProcess game;
    game.start(Installed(GameDir() + QStringLiteral("/krannovelt")), {QStringLiteral("--version")});
    QVERIFY(game.waitForFinished(30000));
    QCOMPARE(game.exitCode(), 0);
    QCOMPARE(game.readAllStandardOutput(), QByteArray("krannovelt ") + kn::text::kVersion + "\n");
}

// The desktop ties the window to its menu entry (and so to its icon) by the
// entry's file name.
void InstalledTreeTest::windowNamesTheInstalledMenuEntry() {
    SetUpApplication(*qobject_cast<QApplication*>(QCoreApplication::instance()));
    const QString entry = QGuiApplication::desktopFileName() + QStringLiteral(".desktop");
    QVERIFY2(QFile::exists(Installed(QStringLiteral("share/applications/") + entry)), qPrintable(entry));
}

void InstalledTreeTest::iconFiles_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("size");
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256})
        for (const char* icon : {"apps/krannovelt", "mimetypes/application-x-krannovelt"}) {
            const QString path = QStringLiteral("share/icons/hicolor/%1x%1/%2.png").arg(size).arg(QLatin1String(icon));
            QTest::newRow(qPrintable(path)) << path << size;
        }
}

// Each picture has its size and shows Red and Green dots on the grid.
void InstalledTreeTest::iconFiles() {
    QFETCH(QString, path);
    QFETCH(int, size);
    const QImage image(Installed(path));
    QVERIFY2(!image.isNull(), qPrintable(path));
    QCOMPARE(image.size(), QSize(size, size));
    QVERIFY(image.hasAlphaChannel());
    const int area = size * size;
    QVERIFY(ColouredPixels(image, false) > area / 30);
    QVERIFY(ColouredPixels(image, true) > area / 60);
}

void InstalledTreeTest::iconThemeFindsBothIcons() {
    QIcon::setThemeSearchPaths({Installed(QStringLiteral("share/icons")), QStringLiteral("/usr/share/icons")});
    QIcon::setThemeName(QStringLiteral("hicolor"));
    for (const QString& name : {QStringLiteral("krannovelt"), QStringLiteral("application-x-krannovelt")}) {
        QVERIFY2(QIcon::hasThemeIcon(name), qPrintable(name));
        const QIcon icon = QIcon::fromTheme(name);
        QCOMPARE(icon.pixmap(48, 48).size(), QSize(48, 48));
    }
}

void InstalledTreeTest::savedGamesAreKrannoveltGames_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("mode");
    QTest::newRow("by extension") << QStringLiteral("game.knv") << int(QMimeDatabase::MatchExtension);
    QTest::newRow("by header, renamed") << QStringLiteral("game") << int(QMimeDatabase::MatchContent);
    QTest::newRow("as a file manager asks") << QStringLiteral("game.knv") << int(QMimeDatabase::MatchDefault);
}

// The installed command-line tool saves a game; the file-type database of
// the install names it by its extension and, renamed, by its header line.
void InstalledTreeTest::savedGamesAreKrannoveltGames() {
    QFETCH(QString, name);
    QFETCH(int, mode);
    QTemporaryDir dir;
    QProcess cli;
    cli.start(Installed(QStringLiteral("bin/krannovelt-cli")),
              {QStringLiteral("play"), QStringLiteral("--save"), dir.filePath(QStringLiteral("saved")),
               QStringLiteral("8,8"), QStringLiteral("9,7")});
    QVERIFY(cli.waitForFinished(30000));
    QCOMPARE(cli.exitCode(), 0);
    QVERIFY(QFile::rename(dir.filePath(QStringLiteral("saved.knv")), dir.filePath(name)));
    QFile saved(dir.filePath(name));
    QVERIFY(saved.open(QIODevice::ReadOnly));
    QVERIFY(saved.readLine().startsWith(kn::text::kFileHeader));
    saved.close();

    const QMimeType type = QMimeDatabase().mimeTypeForFile(dir.filePath(name), QMimeDatabase::MatchMode(mode));
    QCOMPARE(type.name(), QStringLiteral("application/x-krannovelt"));
}

void InstalledTreeTest::fileTypeNamesItsIcon() {
    const QMimeType type = QMimeDatabase().mimeTypeForName(QStringLiteral("application/x-krannovelt"));
    QVERIFY(type.isValid());
    QCOMPARE(type.comment(), QString::fromUtf8("Игра в точки"));
    QCOMPARE(type.suffixes(), QStringList{QStringLiteral("knv")});
    QVERIFY(type.inherits(QStringLiteral("text/plain")));
    QCOMPARE(type.iconName(), QStringLiteral("application-x-krannovelt"));
    QCOMPARE(type.genericIconName(), QStringLiteral("krannovelt"));
}

QTEST_MAIN(InstalledTreeTest)
#include "installed_tree_test.moc"
