// The About box as laid out, its picture, notice and links, and its modal
// showing from the menu.
#include <QDesktopServices>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProcess>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include "core/platform.h"
#include "tests/ui/ui_test_support.h"
#include "ui/Unit2.h"
#include "ui/app_picture.h"
#include "ui/link_label.h"
#include "ui/link_opener.h"
#include "ui/unit1.h"

namespace {

// Decodes the bytes as UTF-8, which the Cyrillic literals need to compare equal to what the
// widgets hold.
QString T(const char* s) { return QString::fromUtf8(s); }
// Built from three channels, so the result is opaque (alpha 255), and a palette colour with any
// transparency would not compare equal to it.
QColor Q(kn::Color c) { return QColor(c.r, c.g, c.b); }

}  // namespace

// Qt Test runs initTestCase first and cleanupTestCase last, and calls a slot once per row of the
// slot with the same name plus _data. PATH and the URL handlers belong to the whole process, so
// what initTestCase changes holds for every test until cleanupTestCase puts it back. Each test
// builds its own window, and opened_ is the only record that carries over from one test to the
// next.
class AboutBoxTest : public QObject {
    Q_OBJECT

public slots:
    // Receives what the links open instead of the desktop.
    void Opened(const QUrl& url) { opened_ << url; }

private slots:
    void initTestCase();
    void cleanupTestCase();
    void windowAsDesigned();
    void controlsAtTheirPlaces_data();
    void controlsAtTheirPlaces();
    void captionsAndColours();
    void titleFitsItsLabel();
    void noticeIsReadOnlyAndScrolls();
    void pictureIsOurs();
    void linksOpenSiteAndMail();
    void linkNothingOpensShowsItsAddress_data();
    void linkNothingOpensShowsItsAddress();
    void lateFailureAfterTheBoxIsGoneShowsNothing();
    void desktopOpenerHearsXdgOpen_data();
    void desktopOpenerHearsXdgOpen();
    void menuShowsItModallyAgainAndAgain();

private:
    // Links in the order they were followed. They pile up across tests, so a test that counts them
    // must clear the list first.
    QList<QUrl> opened_;
    // Stays empty and lives as long as the test object. As the whole of PATH, it makes a search
    // for any program by name fail.
    QTemporaryDir noPrograms_;
    // PATH as it was before the tests, kept so that cleanupTestCase can restore it.
    QByteArray path_;
};

void AboutBoxTest::initTestCase() {
    // No xdg-open here: the desktop opener goes through Qt's desktop
    // services, which hand the links to Opened.
    path_ = qgetenv("PATH");
    qputenv("PATH", QFile::encodeName(noPrograms_.path()));
    // Qt calls the handler by its method name, so Opened has to remain a slot with exactly this
    // name and a QUrl parameter.
    for (const char* scheme : {"http", "https", "mailto"})
        QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), this, "Opened");
}

void AboutBoxTest::cleanupTestCase() {
    qputenv("PATH", path_);
    for (const char* scheme : {"http", "https", "mailto"})
        QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
}

void AboutBoxTest::windowAsDesigned() {
    TForm2 box;
    QCOMPARE(box.windowTitle(), T("О программе Krannovelt"));
    // The designed size, or wider where the font in use needs it.
    QVERIFY(box.width() >= 277);
    QCOMPARE(box.height(), 193);
    // Equal minimum and maximum sizes mean that the user cannot resize the window, even where a
    // wider font has made it larger than designed.
    QCOMPARE(box.minimumSize(), box.maximumSize());
    QCOMPARE(box.size(), box.minimumSize());
    const Qt::WindowFlags f = box.windowFlags();
    QVERIFY(f.testFlag(Qt::WindowCloseButtonHint));
    QVERIFY(!f.testFlag(Qt::WindowMinimizeButtonHint));
    QVERIFY(!f.testFlag(Qt::WindowMaximizeButtonHint));
    QVERIFY(!f.testFlag(Qt::WindowContextHelpButtonHint));
    QCOMPARE(box.palette().color(QPalette::Window), Q(kn::clBtnFace));
    QCOMPARE(box.font().pixelSize(), 11);
}

void AboutBoxTest::controlsAtTheirPlaces_data() {
    QTest::addColumn<QString>("control");
    QTest::addColumn<QRect>("geometry");
    QTest::addColumn<bool>("inGroupBox");
    QTest::newRow("Bevel1") << "Bevel1" << QRect(0, 1, 277, 192) << false;
    QTest::newRow("Label1") << "Label1" << QRect(48, 8, 151, 20) << false;
    QTest::newRow("Label2") << "Label2" << QRect(5, 176, 264, 13) << false;
    QTest::newRow("Image1") << "Image1" << QRect(5, 8, 33, 33) << false;
    QTest::newRow("Bevel2") << "Bevel2" << QRect(5, 8, 33, 33) << false;
    QTest::newRow("Label5") << "Label5" << QRect(48, 30, 205, 13) << false;
    QTest::newRow("GroupBox1") << "GroupBox1" << QRect(5, 48, 268, 121) << false;
    // Positions count from the parent widget, so these three rows start at the group box's corner:
    // Memo1 at 8, 16 in GroupBox1 at 5, 48 lies at 13, 64 in the window.
    QTest::newRow("Memo1") << "Memo1" << QRect(8, 16, 249, 73) << true;
    QTest::newRow("Label3") << "Label3" << QRect(8, 90, 194, 13) << true;
    QTest::newRow("Label4") << "Label4" << QRect(8, 104, 86, 13) << true;
}

void AboutBoxTest::controlsAtTheirPlaces() {
    QFETCH(QString, control);
    QFETCH(QRect, geometry);
    QFETCH(bool, inGroupBox);
    TForm2 box;
    const QMap<QString, QWidget*> controls{
        {"Bevel1", box.Bevel1}, {"Label1", box.Label1}, {"Label2", box.Label2},       {"Image1", box.Image1},
        {"Bevel2", box.Bevel2}, {"Label5", box.Label5}, {"GroupBox1", box.GroupBox1}, {"Memo1", box.Memo1},
        {"Label3", box.Label3}, {"Label4", box.Label4},
    };
    QWidget* w = controls.value(control);
    // The map gives a null pointer for a name it does not hold, so a row with a misspelt control
    // fails here before the pointer is used.
    QVERIFY(w);
    // Every control at its place; a size grows only where a text needs it.
    QCOMPARE(w->pos(), geometry.topLeft());
    QVERIFY(w->width() >= geometry.width());
    QVERIFY(w->height() >= geometry.height());
    const bool holdsText = qobject_cast<QLabel*>(w) && w != box.Image1;
    // Bevel1 starts one pixel down and follows the box: at 277 by 193 it is 277 by 192, as in its
    // row, and a wider box widens it too. Text labels and GroupBox1 may grow, which leaves Image1,
    // Bevel2 and Memo1 to match their rows exactly.
    if (control == QLatin1String("Bevel1"))
        QCOMPARE(w->size(), box.size() - QSize(0, 1));
    else if (!holdsText && control != QLatin1String("GroupBox1"))
        QCOMPARE(w->size(), geometry.size());
    QCOMPARE(w->parentWidget(), inGroupBox ? static_cast<QWidget*>(box.GroupBox1) : static_cast<QWidget*>(&box));
}

void AboutBoxTest::captionsAndColours() {
    TForm2 box;
    QCOMPARE(box.Label1->text(), QStringLiteral("Krannovelt Version 0.25"));
    QCOMPARE(box.Label1->palette().color(QPalette::WindowText), Q(kn::clNavy));
    QVERIFY(box.Label1->font().bold() || box.Label1->font().family() == QStringLiteral("Impact"));
    QCOMPARE(box.Label5->text(), T("Дата последней компиляции 21.01.2005"));
    QCOMPARE(box.GroupBox1->title(), T("Лицензионное соглашение"));
    QCOMPARE(box.Label3->text(), T("Офицальный сайт Ombrelunaquestrix"));
    QCOMPARE(box.Label4->text(), T("Написать автору"));
    QVERIFY(!box.Label2->text().isEmpty());
    QVERIFY(!box.Label2->text().contains(QLatin1Char('\n')));
    QCOMPARE(box.Label2->font().pixelSize(), 7);
    for (LinkLabel* link : {box.Label3, box.Label4}) {
        QCOMPARE(link->cursor().shape(), Qt::PointingHandCursor);
        QVERIFY(link->font().underline());
        QCOMPARE(link->font().pixelSize(), 11);
        QCOMPARE(link->palette().color(QPalette::WindowText), Q(kn::clBlue));
    }
}

void AboutBoxTest::titleFitsItsLabel() {
    TForm2 box;
    // Measured with the label's own font on the machine running the test, so a wider substitute
    // font is covered as well.
    QVERIFY(box.Label1->fontMetrics().horizontalAdvance(box.Label1->text()) <= box.Label1->width());
    QVERIFY(box.Label1->fontMetrics().height() <= box.Label1->height());
}

void AboutBoxTest::noticeIsReadOnlyAndScrolls() {
    TForm2 box;
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    QPlainTextEdit* memo = box.Memo1;
    QVERIFY(memo->isReadOnly());
    QCOMPARE(memo->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    // Plain text has one newline between paragraphs and none where a line merely wraps, so the
    // count does not depend on the memo's width or font.
    const QStringList lines = memo->toPlainText().split(QLatin1Char('\n'));
    QCOMPARE(lines.size(), 4);  // disclaimer, rights, law, liability
    for (const QString& line : lines) QVERIFY(!line.trimmed().isEmpty());
    const QString before = memo->toPlainText();
    memo->setFocus();
    // Letters would show an insertion and Backspace a deletion; the text must survive both.
    QTest::keyClicks(memo, QStringLiteral("abc"));
    QTest::keyClick(memo, Qt::Key_Backspace);
    QCOMPARE(memo->toPlainText(), before);
    QVERIFY(memo->verticalScrollBar()->maximum() > 0);  // more than fits: it scrolls
}

void AboutBoxTest::pictureIsOurs() {
    const QImage picture = AppPicture();
    QCOMPARE(picture.size(), QSize(32, 32));
    QCOMPARE(picture.format(), QImage::Format_Indexed8);
    // This counts the entries of the colour table, used or not, so the table itself must stay
    // within 16.
    QVERIFY(picture.colorCount() <= 16);
    bool red = false, green = false;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            red |= picture.pixelColor(x, y) == QColor(255, 0, 0);
            green |= picture.pixelColor(x, y) == QColor(0, 128, 0);
        }
    QVERIFY(red && green);

    TForm2 box;
    const QPixmap shown = box.Image1->pixmap();
    QCOMPARE(shown.size(), QSize(32, 32));
    // The pixmap comes back in a format the platform chooses, while the source is indexed. Images
    // of different formats do not compare equal, so both are converted first.
    QCOMPARE(shown.toImage().convertToFormat(QImage::Format_RGB32), picture.convertToFormat(QImage::Format_RGB32));
    QVERIFY(box.Image1->alignment().testFlag(Qt::AlignLeft) && box.Image1->alignment().testFlag(Qt::AlignTop));
}

void AboutBoxTest::linksOpenSiteAndMail() {
    TForm2 box;
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    opened_.clear();
    QTest::mouseClick(box.Label3, Qt::LeftButton);
    QCOMPARE(opened_, QList<QUrl>{QUrl(QStringLiteral(KRANNOVELT_SITE_URL))});
    QTest::mouseClick(box.Label4, Qt::LeftButton);
    QCOMPARE(opened_.size(), 2);
    QCOMPARE(opened_[1].scheme(), QStringLiteral("mailto"));
    // For a mailto link the path is the bare address, without the scheme.
    QCOMPARE(opened_[1].path(), QStringLiteral(KRANNOVELT_MAIL));
    QTest::mouseClick(box.Label4, Qt::RightButton);  // only the left button follows a link
    QCOMPARE(opened_.size(), 2);
}

void AboutBoxTest::linkNothingOpensShowsItsAddress_data() {
    QTest::addColumn<bool>("site");
    QTest::addColumn<bool>("later");
    QTest::addColumn<QString>("message");
    const QString site = T("Не удалось открыть сайт, его адрес:\n") + QStringLiteral(KRANNOVELT_SITE_URL);
    const QString mail = T("Не удалось открыть почтовую программу, адрес автора:\n") + QStringLiteral(KRANNOVELT_MAIL);
    QTest::newRow("site, told at once") << true << false << site;
    QTest::newRow("site, told later") << true << true << site;
    QTest::newRow("mail, told at once") << false << false << mail;
    QTest::newRow("mail, told later") << false << true << mail;
}

// The desktop cannot open the link: a short message with the address,
// which can be selected and so copied.
void AboutBoxTest::linkNothingOpensShowsItsAddress() {
    QFETCH(bool, site);
    QFETCH(bool, later);
    QFETCH(QString, message);
    TForm2 box;
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    QList<QUrl> asked;
    // Replaces the desktop opener for this box alone, so the test decides when the failure is
    // reported and opened_ is not involved.
    box.SetLinkOpener([&](const QUrl& url, std::function<void()> failed) {
        asked << url;
        // At once means that failed runs before the opener has returned, still inside the click;
        // later means from the event loop, 20 ms on.
        if (later)
            QTimer::singleShot(20, failed);
        else
            failed();
    });
    QString text, title, selected;
    // Has to be in place before the click, because in the rows told at once the message can appear
    // while the click is still being handled.
    uitest::ModalAnswer answer([&](QWidget* w) {
        auto* shown = qobject_cast<QMessageBox*>(w);
        if (shown) {
            text = shown->text();
            title = shown->windowTitle();
            // A message box can hold other labels, such as its icon, so the right one is found by
            // its text. If that label is not selectable, selected stays empty and the last check
            // fails.
            for (QLabel* label : shown->findChildren<QLabel*>()) {
                if (label->text() != text) continue;
                if (label->textInteractionFlags().testFlag(Qt::TextSelectableByMouse)) {
                    label->setSelection(0, static_cast<int>(label->text().size()));
                    // Selected text marks a line break with a paragraph separator, while the
                    // expected message has a newline there.
                    selected = label->selectedText().replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
                }
            }
        }
        uitest::ClickButton(QMessageBox::Ok)(w);
    });
    QTest::mouseClick(site ? static_cast<QWidget*>(box.Label3) : box.Label4, Qt::LeftButton);
    // Waits, since in the rows told later the message comes only after the click has returned.
    QTRY_VERIFY(answer.Seen());
    QCOMPARE(asked, QList<QUrl>{site ? TForm2::SiteUrl() : TForm2::MailUrl()});
    QCOMPARE(text, message);
    QCOMPARE(title, QStringLiteral("Krannovelt"));
    QCOMPARE(selected, message);
}

void AboutBoxTest::lateFailureAfterTheBoxIsGoneShowsNothing() {
    auto* box = new TForm2;
    box->show();
    QVERIFY(QTest::qWaitForWindowExposed(box));
    box->SetLinkOpener([](const QUrl&, std::function<void()> failed) { QTimer::singleShot(20, failed); });
    QTest::mouseClick(box->Label3, Qt::LeftButton);
    // Deleted before the 20 ms timer can fire, as no events are processed in between. The callback
    // then runs without its box and must do nothing.
    delete box;
    // Closes a message that should not have come, so that a failure is reported by the check below
    // instead of blocking the test.
    uitest::ModalAnswer none([](QWidget* w) { w->close(); });
    // Five times the timer's 20 ms, which leaves the late callback time to run.
    QTest::qWait(100);
    QVERIFY(!none.Seen());
}

void AboutBoxTest::desktopOpenerHearsXdgOpen_data() {
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<bool>("failed");
    QTest::newRow("opened") << 0 << false;
    QTest::newRow("no program for it") << 3 << true;
    QTest::newRow("the program failed") << 4 << true;
}

// A stand-in xdg-open notes the link it was given and exits as told.
void AboutBoxTest::desktopOpenerHearsXdgOpen() {
    QFETCH(int, exitCode);
    QFETCH(bool, failed);
    QTemporaryDir bin;
    const QString script = bin.filePath(QStringLiteral("xdg-open"));
    const QString noted = bin.filePath(QStringLiteral("link"));
    {
        // The inner block closes the file before the script is run: the text is then written out,
        // and the system does not refuse to execute a file still open for writing.
        QFile f(script);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // Only %1 and %2 are filled in; the %s stays for the shell's printf. With exit code 3 the
        // last line reads "exit 3".
        f.write(QStringLiteral("#!/bin/sh\nprintf '%s' \"$1\" > '%1'\nexit %2\n").arg(noted).arg(exitCode).toUtf8());
    }
    QVERIFY(QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    // PATH is now this folder alone, so the script is the xdg-open that gets found. It names its
    // shell by full path and needs nothing else from PATH.
    qputenv("PATH", QFile::encodeName(bin.path()));
    bool told = false;
    OpenThroughDesktop(TForm2::MailUrl(), [&] { told = true; });
    // The opener's process is gone once its end was heard.
    QTRY_VERIFY(QCoreApplication::instance()->findChildren<QProcess*>().isEmpty());
    // Back to the empty folder, because bin is deleted when this test ends.
    qputenv("PATH", QFile::encodeName(noPrograms_.path()));
    QFile link(noted);
    // Opening fails if the script never ran, since nothing else creates this file.
    QVERIFY(link.open(QIODevice::ReadOnly));
    QCOMPARE(QString::fromUtf8(link.readAll()), TForm2::MailUrl().toString(QUrl::FullyEncoded));
    // Exit code 0 must leave told false, while 3 and 4 must have called the failure callback.
    QCOMPARE(told, failed);
}

void AboutBoxTest::menuShowsItModallyAgainAndAgain() {
    TForm1 form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    const QString notice = form.Form2()->Memo1->toPlainText();
    // The second round shows that closing only hides the box: the same Form2 must come up again
    // with its notice unchanged.
    for (int i = 0; i < 2; ++i) {
        QWidget* shown = nullptr;
        uitest::ModalAnswer answer([&](QWidget* w) {
            shown = w;
            w->close();
        });
        form.N1Click();
        // Checked without waiting, so the box has to be shown and closed before N1Click returns,
        // which is what makes it modal.
        QVERIFY(answer.Seen());
        QCOMPARE(shown, static_cast<QWidget*>(form.Form2()));
        QVERIFY(!form.Form2()->isVisible());
        QCOMPARE(form.Form2()->Memo1->toPlainText(), notice);
    }
}

// Supplies main with an application object and runs the slots. The moc file has to be included
// below, because a Q_OBJECT class defined in a source file gets its meta-object code from there.
QTEST_MAIN(AboutBoxTest)
#include "about_box_test.moc"
