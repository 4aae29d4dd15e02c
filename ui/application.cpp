#include "ui/application.h"

#include <functional>

#include <QApplication>
#include <QEvent>
#include <QIcon>
#include <QLibraryInfo>
#include <QLocale>
#include <QPixmap>
#include <QTimer>
#include <QTranslator>
#include <QWindow>

#include "core/texts.h"
#include "ui/app_picture.h"
#include "ui/qt_host.h"
#include "ui/unit1.h"

#ifndef KRANNOVELT_APP_ID
#error "KRANNOVELT_APP_ID must be defined by the build"
#endif

namespace {

// Runs a task once the window is first on screen. A window manager places
// a new window only after it was asked to show it, so until its first
// expose the window stands at the screen's corner as far as Qt knows, and
// a box centred over it would stand there too. The task runs from the
// message loop, after the expose itself has been handled.
class AfterFirstExpose final : public QObject {
public:
    AfterFirstExpose(QWindow* window, QObject* context, std::function<void()> task)
        : QObject(window), context_(context), task_(std::move(task)) {
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Expose && static_cast<QWindow*>(watched)->isExposed()) {
            watched->removeEventFilter(this);
            QTimer::singleShot(0, context_, std::move(task_));
            deleteLater();
        }
        return false;
    }

private:
    QObject* context_;
    std::function<void()> task_;
};

}  // namespace

void SetUpApplication(QApplication& app) {
    // The display name is left to default to the application name: set
    // explicitly, Qt would append it to every window caption.
    QApplication::setApplicationName(QString::fromUtf8(kn::text::kAppTitle));
    QApplication::setApplicationVersion(QString::fromUtf8(kn::text::kVersion));
    QApplication::setOrganizationName(QStringLiteral("Ombrelunaquestrix"));
    QApplication::setWindowIcon(QIcon(QPixmap::fromImage(AppPicture())));
    // Ties the window to its menu entry, so the desktop shows the entry's
    // icon and name for it (the Wayland app id).
    QGuiApplication::setDesktopFileName(QStringLiteral(KRANNOVELT_APP_ID));

    // Dates, sizes and file types in the file dialogs in Russian too,
    // whatever language the desktop is set to.
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    // OK, Cancel and the file dialogs in Russian, like the rest of the game.
    auto* qtTexts = new QTranslator(&app);
    if (qtTexts->load(QStringLiteral("qtbase_ru"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(qtTexts);
    else
        delete qtTexts;
}

void StartMainWindow(TForm1& form1, const kn::StartRequest& start) {
    form1.show();
    if (start.kind != kn::StartRequest::Kind::OpenFile) return;
    const std::string file = start.file;
    auto open = [&form1, file] { kn::OpenAtStart(form1.State(), form1.Host(), file); };
    QWindow* window = form1.windowHandle();
    if (window && !window->isExposed())
        new AfterFirstExpose(window, &form1, open);
    else
        QTimer::singleShot(0, &form1, open);
}
