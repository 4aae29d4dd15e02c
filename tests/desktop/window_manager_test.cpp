// The main window under a real window manager (run by
// under_window_manager.sh: Xvfb and openbox). The manager places a new
// window only after the program asked to show it, which the offscreen
// platform of the other window tests never shows.
#include <QApplication>
#include <QFile>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>

#include "core/texts.h"
#include "game/open_at_start.h"
#include "tests/ui/ui_test_support.h"
#include "ui/application.h"
#include "ui/unit1.h"

class WindowManagerTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void aBadFileOnTheCommandLineGetsItsMessageOverTheWindow();
};

void WindowManagerTest::initTestCase() {
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
    SetUpApplication(*qobject_cast<QApplication*>(QCoreApplication::instance()));
    // The manager is started beside the test: wait until it frames a
    // window (shown afresh now and then, in case the manager missed it).
    QWidget probe;
    probe.resize(200, 100);
    bool framed = false;
    for (int attempt = 0; attempt < 10 && !framed; ++attempt) {
        probe.show();
        for (int wait = 0; wait < 100 && !framed; ++wait) {
            QTest::qWait(20);
            framed = !probe.windowHandle()->frameMargins().isNull();
        }
        probe.hide();
    }
    QVERIFY2(framed, "the window manager frames no window");
}

// `krannovelt FILE` with a file that is not a game: the message stands over
// the window where the manager placed it, not at the screen's corner where
// the window stood before it was placed.
void WindowManagerTest::aBadFileOnTheCommandLineGetsItsMessageOverTheWindow() {
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("notes.knv"));
    {
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("Dots\r\n15;15;\r\n");
    }
    TForm1 form;
    QString text;
    QRect boxFrame, windowFrame;
    uitest::ModalAnswer message([&](QWidget* w) {
        // Where the window stands is known once it is on screen; the
        // manager may still be settling either window, so it gets a moment
        // before the box is called misplaced.
        const auto settled = [&] {
            return form.windowHandle()->isExposed() && form.frameGeometry().contains(w->frameGeometry().center());
        };
        for (int wait = 0; wait < 150 && !settled(); ++wait) QTest::qWait(20);
        boxFrame = w->frameGeometry();
        windowFrame = form.frameGeometry();
        uitest::ClickButton(QMessageBox::Ok, &text)(w);
    });
    StartMainWindow(form, kn::ReadStartArguments({file.toStdString()}));
    QTRY_VERIFY_WITH_TIMEOUT(message.Seen(), 20000);
    QCOMPARE(text, QString::fromUtf8(kn::text::kBadFile));
    QVERIFY2(windowFrame.contains(boxFrame.center()),
             qPrintable(QStringLiteral("the box at (%1, %2), the window at (%3, %4) %5 x %6")
                            .arg(boxFrame.x())
                            .arg(boxFrame.y())
                            .arg(windowFrame.x())
                            .arg(windowFrame.y())
                            .arg(windowFrame.width())
                            .arg(windowFrame.height())));
}

QTEST_MAIN(WindowManagerTest)
#include "window_manager_test.moc"
