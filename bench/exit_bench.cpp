// krannovelt-exit-bench fresh|strong|windows|hint: the game's window as
// the program's entry makes it, closed the way a player closes it (the quit
// question answered with OK); prints the moment the window closed, in
// milliseconds since the epoch, and then ends as the program does, through
// the same teardown. "strong" plays a dot against «Сильный» first, so that
// the engine's threads and trees are there to end too; "windows" also
// opens and cancels the save dialog and leaves the help viewer open;
// "hint" closes the window while the engine thinks about «Подсказка».
// tools/exit_time.sh runs it under a window manager and prints how long the
// process lived on.
#include <chrono>
#include <cstdio>
#include <cstring>

#include <QAction>
#include <QApplication>
#include <QMessageBox>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "core/texts.h"
#include "tests/ui/ui_test_support.h"
#include "ui/application.h"
#include "ui/field_view.h"
#include "ui/help_viewer.h"
#include "ui/qt_host.h"
#include "ui/unit1.h"
#include "view/field.h"

namespace {

// The moment the window closed, for tools/exit_time.sh.
void PrintNow() {
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    std::printf("%lld\n", static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(now).count()));
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    // The file dialog's size goes to a folder of the run's own, not the
    // user's settings.
    QTemporaryDir settings;
    for (QSettings::Format format : {QSettings::NativeFormat, QSettings::IniFormat})
        QSettings::setPath(format, QSettings::UserScope, settings.path());
    QApplication app(argc, argv);
    SetUpApplication(app);
    const bool windows = argc > 1 && std::strcmp(argv[1], "windows") == 0;
    const bool hint = argc > 1 && std::strcmp(argv[1], "hint") == 0;
    const bool strong = windows || (argc > 1 && std::strcmp(argv[1], "strong") == 0);
    TForm1 form1;
    StartMainWindow(form1, {});
    QTimer::singleShot(0, &form1, [&form1, strong, windows, hint] {
        if (!QTest::qWaitForWindowExposed(&form1)) std::exit(1);
        if (strong) {
            form1.Action(kn::MenuItem::Na4)->trigger();
            form1.Host().StrongEngine()->timeMs = 500;
            const kn::GameState& s = form1.State();
            QTest::mouseClick(form1.Field(), Qt::LeftButton, {},
                              QPoint(kn::CrossingPixel(s, 7), kn::CrossingPixel(s, 7)));
            if (form1.windowTitle() != QString::fromUtf8(kn::text::kYourMove)) std::exit(1);
        }
        if (windows) {
            uitest::ModalAnswer cancel([](QWidget* dialog) { dialog->close(); });
            form1.SaveGClick();
            if (!cancel.Seen()) std::exit(1);
            form1.SetHelpFolders({QStringLiteral(KRANNOVELT_HELP_FOLDER)});
            form1.HelpClick();
            if (!form1.Help() || !QTest::qWaitForWindowExposed(form1.Help())) std::exit(1);
        }
        if (hint) {
            // A dot of the player's, then a hint, and the window closed
            // while the engine thinks about it (no question then).
            const kn::GameState& s = form1.State();
            QTest::mouseClick(form1.Field(), Qt::LeftButton, {},
                              QPoint(kn::CrossingPixel(s, 7), kn::CrossingPixel(s, 7)));
            form1.Host().StrongEngine()->timeMs = 3000;  // well past the close below
            QTimer::singleShot(300, &form1, [&form1] {
                form1.close();
                if (form1.isVisible()) std::exit(1);
                PrintNow();
            });
            form1.PodskazClick();
            return;
        }
        uitest::ModalAnswer ok(uitest::ClickButton(QMessageBox::Ok));
        form1.close();
        if (form1.isVisible()) std::exit(1);
        PrintNow();
    });
    return QApplication::exec();
}
