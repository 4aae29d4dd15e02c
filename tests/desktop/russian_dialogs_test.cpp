// Qt's own parts of the window speak Russian like the game: the buttons of
// the confirmation and input boxes, and the file dialogs, which are Qt's
// own (not the desktop's, whose language follows the desktop) and show
// Russian captions, buttons, labels, column titles and file list, whatever
// the language the test runs under.
#include <optional>

#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QInputDialog>
#include <QLabel>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>

#include "core/texts.h"
#include "tests/ui/ui_test_support.h"
#include "ui/application.h"
#include "ui/field_view.h"
#include "ui/unit1.h"

namespace {

// Opens the game's window, brings up a message box, input box or file dialog, and reads the words
// on it while the call that opened it is still waiting. A uitest::ModalAnswer set up beforehand
// runs a handler that copies the texts into local variables and dismisses the box; the checks
// follow once it is gone. LookAndCancel does this for file dialogs and returns a FileDialogSeen,
// while the message and input boxes are read in the tests themselves. SetUpApplication has to run
// before the first window is made, which initTestCase sees to.
QString T(const char* s) { return QString::fromUtf8(s); }

// One Cyrillic letter is enough, so mixed text passes. Empty text, digits and punctuation alone
// give false.
bool HasCyrillic(const QString& text) {
    for (QChar c : text)
        if (c.script() == QChar::Script_Cyrillic) return true;
    return false;
}

// Every word a person reads on the widget: visible labels and buttons.
QStringList VisibleTexts(QWidget* top) {
    // The search goes through all levels of children. Hidden widgets are left out, so the dialog
    // must be on screen when this runs.
    QStringList texts;
    for (QLabel* l : top->findChildren<QLabel*>())
        if (l->isVisible() && !l->text().isEmpty()) texts << l->text();
    for (QAbstractButton* b : top->findChildren<QAbstractButton*>())
        if (b->isVisible() && !b->text().isEmpty()) texts << b->text();
    return texts;
}

// Takes push buttons only, so a file dialog's tool buttons don't appear. The & that marks a
// short-cut letter is removed from a copy of the text: "&Отмена" becomes "Отмена".
QStringList ButtonTexts(QWidget* top) {
    QStringList texts;
    for (QPushButton* b : top->findChildren<QPushButton*>())
        if (b->isVisible()) texts << b->text().remove(QLatin1Char('&'));
    return texts;
}

// The defaults remain when some other window came up, and then the check of qtOwn fails first.
struct FileDialogSeen {
    bool qtOwn = false;
    QString title;
    QStringList texts, buttons, columns, filters;
    QStringList folderRow, gameRow;  // the file list's rows, every column
};

// Finds the row by its text in column 0 and returns the cells of all columns. No match gives an
// empty list, and two matches would give twice the cells, so a size of 4 also proves the name
// occurs once.
QStringList Row(const QAbstractItemModel* model, const QModelIndex& parent, const QString& name) {
    QStringList row;
    for (int r = 0; r < model->rowCount(parent); ++r) {
        if (model->index(r, 0, parent).data().toString() != name) continue;
        for (int c = 0; c < model->columnCount(parent); ++c) row << model->index(r, c, parent).data().toString();
    }
    return row;
}

// Looks at the dialog showing `folder`, which holds a folder and a game.
FileDialogSeen LookAndCancel(QWidget* w, const QString& folder) {
    FileDialogSeen seen;
    auto* dialog = qobject_cast<QFileDialog*>(w);
    if (!dialog) {
        // An unexpected window is closed too, or the call that opened it would never return and
        // the test would hang.
        w->close();
        return seen;
    }
    seen.qtOwn = dialog->testOption(QFileDialog::DontUseNativeDialog);
    seen.title = dialog->windowTitle();
    seen.texts = VisibleTexts(dialog);
    seen.buttons = ButtonTexts(dialog);
    seen.filters = dialog->nameFilters();
    if (auto* model = dialog->findChild<QFileSystemModel*>())
        for (int c = 0; c < model->columnCount(); ++c) seen.columns << model->headerData(c, Qt::Horizontal).toString();
    dialog->setDirectory(folder);
    // Waits for both entries, at most 250 times 20 ms, about five seconds. If they don't come, the
    // rows stay empty and the size checks in the test fail.
    if (auto* list = dialog->findChild<QTreeView*>()) {
        // The file system model reads the folder in the background.
        for (int wait = 0; wait < 250 && list->model()->rowCount(list->rootIndex()) < 2; ++wait) QTest::qWait(20);
        seen.folderRow = Row(list->model(), list->rootIndex(), QStringLiteral("folder"));
        seen.gameRow = Row(list->model(), list->rootIndex(), QStringLiteral("game.knv"));
    }
    // Has the effect of Cancel and lets the waiting call return. It comes last because everything
    // above is read from the open dialog.
    dialog->reject();
    return seen;
}

// A failed QVERIFY leaves only this helper: the test is marked as failed, but its caller goes on.
void ShowActive(TForm1& form) {
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QTRY_VERIFY(!form.Field()->FormPaintDue());
    form.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&form));
}

}  // namespace

// Qt Test calls initTestCase first and runs fileDialogs once for each row from fileDialogs_data.
class RussianDialogsTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void quitQuestionHasRussianButtons();
    void sizeBoxHasRussianButtons();
    void fileDialogs_data();
    void fileDialogs();
};

void RussianDialogsTest::initTestCase() {
    const QString translations = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    // A failure here skips all the tests, with one clear reason instead of many wrong captions.
    QVERIFY2(QFile::exists(translations + QStringLiteral("/qtbase_ru.qm")),
             "Qt's Russian texts are missing: install qt6-translations-l10n");
    SetUpApplication(*qobject_cast<QApplication*>(QCoreApplication::instance()));
}

void RussianDialogsTest::quitQuestionHasRussianButtons() {
    TForm1 form;
    ShowActive(form);
    QStringList buttons;
    QString text;
    {
        // Must exist before form.close(), which doesn't return until the question is answered.
        uitest::ModalAnswer answer([&](QWidget* w) {
            auto* box = qobject_cast<QMessageBox*>(w);
            if (!box) {
                w->close();
                return;
            }
            text = box->text();
            buttons = ButtonTexts(box);
            box->button(QMessageBox::Cancel)->click();
        });
        // Cancel makes the form refuse to close, so close() returns false and the window is still
        // visible below.
        QVERIFY(!form.close());
        QVERIFY(answer.Seen());
    }
    QCOMPARE(text, T(kn::text::kQuitQuestion));
    QCOMPARE(buttons.size(), 2);
    QVERIFY(buttons.contains(QStringLiteral("OK")));
    QVERIFY(buttons.contains(T("Отмена")));
    QVERIFY(form.isVisible());
}

// New game: the question, then the size box; its buttons are Russian too,
// and the number typed in starts the game.
void RussianDialogsTest::sizeBoxHasRussianButtons() {
    TForm1 form;
    ShowActive(form);
    QStringList buttons;
    QString caption;
    // Declared outside the first handler because it has to outlive it: the size box comes up after
    // the question has been answered.
    std::optional<uitest::ModalAnswer> sizeBox;
    uitest::ModalAnswer question([&](QWidget* w) {
        // Set up before OK is clicked, so it is ready when the size box follows. Made any earlier,
        // it would wait for a dialog at the same time as the first one.
        sizeBox.emplace([&](QWidget* w2) {
            auto* box = qobject_cast<QInputDialog*>(w2);
            if (!box) {
                w2->close();
                return;
            }
            caption = box->windowTitle();
            buttons = ButtonTexts(box);
            box->setTextValue(QStringLiteral("20"));
            box->accept();
        });
        uitest::ClickButton(QMessageBox::Ok)(w);
    });
    // Returns only after both boxes are done, so the results can be checked at once.
    form.NewGClick();
    QVERIFY(question.Seen());
    // The optional is still empty if the question never came up, hence the test before the arrow.
    QVERIFY(sizeBox && sizeBox->Seen());
    QCOMPARE(caption, T(kn::text::kSizeCaption));
    QCOMPARE(buttons.size(), 2);
    QVERIFY(buttons.contains(QStringLiteral("OK")));
    QVERIFY(buttons.contains(T("Отмена")));
    QCOMPARE(int(form.State().FieldCols), 20);
}

void RussianDialogsTest::fileDialogs_data() {
    // The key travels as a plain int and is cast back to Qt::Key where it is pressed.
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("accept");
    QTest::newRow("save, F2") << int(Qt::Key_F2) << T(kn::text::kSaveDialogTitle) << T("Сохранить");
    QTest::newRow("load, F3") << int(Qt::Key_F3) << T(kn::text::kOpenDialogTitle) << T("Открыть");
}

void RussianDialogsTest::fileDialogs() {
    QFETCH(int, key);
    QFETCH(QString, title);
    QFETCH(QString, accept);
    QTemporaryDir folder;
    // LookAndCancel looks for exactly these two names, "folder" and "game.knv", and waits for two
    // entries.
    QVERIFY(QDir(folder.path()).mkdir(QStringLiteral("folder")));
    QFile game(folder.filePath(QStringLiteral("game.knv")));
    QVERIFY(game.open(QIODevice::WriteOnly));
    game.write(QByteArray(kn::text::kFileHeader) + "\r\n15;15;0;0;0;0;\r\n");
    // Closing writes the buffered text out before the dialog lists the file.
    game.close();

    TForm1 form;
    ShowActive(form);
    FileDialogSeen seen;
    {
        // The handler fills seen through a reference, so seen is declared outside this block and
        // outlives the answer.
        uitest::ModalAnswer answer([&](QWidget* w) { seen = LookAndCancel(w, folder.path()); });
        QTest::keyClick(&form, Qt::Key(key));
        QTRY_VERIFY(answer.Seen());
    }
    QVERIFY(seen.qtOwn);
    QCOMPARE(seen.title, title);
    QCOMPARE(seen.filters, QStringList{T("Игра в точки (*.knv)")});
    QVERIFY2(seen.buttons.contains(accept), qPrintable(seen.buttons.join(QLatin1Char('|'))));
    QVERIFY2(seen.buttons.contains(T("Отмена")), qPrintable(seen.buttons.join(QLatin1Char('|'))));
    // An empty list would pass the loop below without checking anything.
    QVERIFY(!seen.texts.isEmpty());
    for (const QString& t : seen.texts) QVERIFY2(HasCyrillic(t), qPrintable(t));
    QVERIFY(!seen.columns.isEmpty());
    for (const QString& c : seen.columns) QVERIFY2(HasCyrillic(c), qPrintable(c));
    // The list: name, size, type, date. No English word in it, such as a
    // "Folder", "bytes" or a month's name of an English desktop.
    QCOMPARE(seen.folderRow.size(), 4);
    QCOMPARE(seen.gameRow.size(), 4);
    // Column 2 is the type and column 1 the size, whose unit has to be Russian.
    QVERIFY2(HasCyrillic(seen.folderRow[2]), qPrintable(seen.folderRow.join(QLatin1Char('|'))));
    QVERIFY2(HasCyrillic(seen.gameRow[1]), qPrintable(seen.gameRow.join(QLatin1Char('|'))));
    // mid(1) skips the name column, since both names are in Latin letters.
    for (const QStringList& row : {seen.folderRow, seen.gameRow})
        for (const QString& cell : row.mid(1))
            QVERIFY2(!cell.contains(QRegularExpression(QStringLiteral("[A-Za-z]"))), qPrintable(cell));
    // Cancelled: nothing loaded or saved, the game as it was.
    QCOMPARE(form.windowTitle(), QStringLiteral("Krannovelt"));
}

// Creates the QApplication before the test object, which the cast in initTestCase relies on.
QTEST_MAIN(RussianDialogsTest)
#include "russian_dialogs_test.moc"
