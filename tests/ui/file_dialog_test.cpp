// The file dialogs of «Сохранить», «Загрузить» and the SGF commands: they
// open wide enough for the side panel and the name, size, type and date
// columns to read whole in Russian, and at the size the user gave them last.
#include <functional>

#include <QAbstractItemView>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QHeaderView>
#include <QListView>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>

#include "tests/ui/ui_test_support.h"
#include "ui/application.h"
#include "ui/qt_host.h"
#include "ui/unit1.h"

namespace {

// The settings go to a folder of the test's own, never the user's.
QTemporaryDir& SettingsFolder() {
    static QTemporaryDir folder;
    return folder;
}

using Ask = std::function<void(QtHost&)>;

// What one look at a dialog found.
struct Seen {
    bool dialog = false;
    QSize size;
    QStringList cut;  // every text the dialog shows cut, with where
};

// The texts of the side panel and of the list's rows and titles that are
// wider than the room they get.
QStringList CutTexts(QFileDialog& dialog) {
    QStringList cut;
    auto* list = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
    auto* side = dialog.findChild<QListView*>(QStringLiteral("sidebar"));
    if (!list || !side) return {QStringLiteral("no list or side panel")};
    const QAbstractItemView& sideView = *side;
    if (sideView.sizeHintForColumn(0) > side->viewport()->width()) cut << QStringLiteral("the side panel");
    const QAbstractItemView& listView = *list;
    QHeaderView* header = list->header();
    int columns = 0;
    for (int c = 0; c < 4; ++c) {
        const QString title = list->model()->headerData(c, Qt::Horizontal).toString();
        if (header->sectionSizeHint(c) > header->sectionSize(c)) cut << QStringLiteral("the title ") + title;
        if (listView.sizeHintForColumn(c) > header->sectionSize(c)) cut << QStringLiteral("the column ") + title;
        columns += header->sectionSize(c);
    }
    if (columns > list->viewport()->width()) cut << QStringLiteral("the columns beyond the list's right edge");
    return cut;
}

// Opens a dialog through `ask`, shows `folder` in it, waits for its `rows`,
// looks, then resizes it to `resizeTo` when that is valid, and cancels.
Seen LookAt(TForm1& form, const Ask& ask, const QString& folder, int rows, QSize resizeTo = {}) {
    Seen seen;
    uitest::ModalAnswer answer([&](QWidget* w) {
        auto* dialog = qobject_cast<QFileDialog*>(w);
        if (!dialog) {
            w->close();
            return;
        }
        seen.dialog = true;
        seen.size = dialog->size();
        dialog->setDirectory(folder);
        auto* list = dialog->findChild<QTreeView*>(QStringLiteral("treeView"));
        // The file system model reads the folder in the background.
        for (int wait = 0; wait < 250 && list && list->model()->rowCount(list->rootIndex()) < rows; ++wait)
            QTest::qWait(20);
        QTest::qWait(50);
        seen.cut = CutTexts(*dialog);
        if (resizeTo.isValid()) dialog->resize(resizeTo);
        dialog->reject();
    });
    ask(form.Host());
    return seen;
}

}  // namespace

class FileDialogTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void everyDialogReadsWhole_data();
    void everyDialogReadsWhole();
    void theSizeTheUserGaveIsKept();

private:
    QTemporaryDir folder_;
};

void FileDialogTest::initTestCase() {
    QVERIFY(SettingsFolder().isValid());
    for (QSettings::Format format : {QSettings::NativeFormat, QSettings::IniFormat})
        QSettings::setPath(format, QSettings::UserScope, SettingsFolder().path());
    SetUpApplication(*qobject_cast<QApplication*>(QCoreApplication::instance()));
    // A folder as a player's: a folder of games, a long name, a large file
    // and one of another type.
    QVERIFY(QDir(folder_.path()).mkdir(QStringLiteral("Партии прошлого года")));
    const std::pair<const char*, QByteArray> files[] = {
        {"партия против компьютера, уровень «Сильный».knv", QByteArray("Ombrelunaquestrix - Krannovelt ver.0.1\r\n")},
        {"большая.knv", QByteArray(150000, 'x')},
        {"запись.sgf", QByteArray("(;GM[40]FF[4]SZ[15])")},
        {"заметки.knv", QByteArray("Обычный текст, не игра.\n")},
    };
    for (const auto& [name, bytes] : files) {
        QFile f(folder_.filePath(QString::fromUtf8(name)));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
}

// Each case starts as a first opening ever.
void FileDialogTest::init() { QSettings().clear(); }

void FileDialogTest::everyDialogReadsWhole_data() {
    QTest::addColumn<Ask>("ask");
    QTest::addColumn<int>("rows");  // the folder and the files the filter lets through
    QTest::newRow("save") << Ask([](QtHost& h) { h.AskSaveFileName(); }) << 4;
    QTest::newRow("load") << Ask([](QtHost& h) { h.AskOpenFileName(); }) << 4;
    QTest::newRow("SGF export") << Ask([](QtHost& h) { h.AskSgfSaveFileName(); }) << 2;
    QTest::newRow("SGF import") << Ask([](QtHost& h) { h.AskSgfOpenFileName(); }) << 2;
}

void FileDialogTest::everyDialogReadsWhole() {
    QFETCH(Ask, ask);
    QFETCH(int, rows);
    TForm1 form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    const Seen seen = LookAt(form, ask, folder_.path(), rows);
    QVERIFY(seen.dialog);
    QVERIFY2(seen.cut.isEmpty(), qPrintable(seen.cut.join(QStringLiteral("; "))));
}

// The size the user drags the dialog to is where it opens next time, in
// this run and the next (the settings file).
void FileDialogTest::theSizeTheUserGaveIsKept() {
    TForm1 form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    const Ask save = [](QtHost& h) { h.AskSaveFileName(); };
    const Ask load = [](QtHost& h) { h.AskSgfOpenFileName(); };
    const Seen first = LookAt(form, save, folder_.path(), 4);
    QVERIFY(first.dialog);
    const QSize given = first.size + QSize(90, 70);
    QVERIFY(LookAt(form, save, folder_.path(), 4, given).dialog);
    const Seen again = LookAt(form, load, folder_.path(), 2);
    QCOMPARE(again.size, given);
    QSettings().sync();
    QVERIFY2(QFile::exists(QSettings().fileName()) && QSettings().fileName().startsWith(SettingsFolder().path()),
             qPrintable(QSettings().fileName()));
}

// On a screen of a common size (the offscreen platform's own is 800 x 600).
int main(int argc, char** argv) {
    QTemporaryDir dir;
    const QString config = dir.filePath(QStringLiteral("screen.json"));
    {
        QFile file(config);
        if (!file.open(QIODevice::WriteOnly)) return 2;
        file.write(
            "{\"screens\": [{\"name\": \"desk\", \"x\": 0, \"y\": 0, \"width\": 1366, \"height\": 768, "
            "\"logicalDpi\": 96, \"logicalBaseDpi\": 96, \"dpr\": 1}]}");
    }
    qputenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + config).toLocal8Bit());
    QApplication app(argc, argv);
    FileDialogTest test;
    return QTest::qExec(&test, argc, argv);
}
#include "file_dialog_test.moc"
