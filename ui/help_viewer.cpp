/*
 * Finds the help file and shows it in a window placed next to the game's. The search walks an
 * ordered list of folders and takes the first readable file; Open then loads the path it is given.
 * The placement is plain arithmetic on two rectangles, kept apart from the widget, and PlaceBeside
 * turns its result, which includes the window frame, into a size and a position.
 */
#include "ui/help_viewer.h"

#include <algorithm>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QScreen>
#include <QScrollBar>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>
#include <QWindow>

#include "core/texts.h"

#if !defined(KRANNOVELT_DATADIR) || !defined(KRANNOVELT_DATADIR_FROM_BINDIR)
#error "KRANNOVELT_DATADIR and KRANNOVELT_DATADIR_FROM_BINDIR must be defined by the build"
#endif

QStringList HelpFoldersFor(const QString& programDir) {
    QStringList folders{programDir,
                        QDir::cleanPath(programDir + QLatin1Char('/') + QStringLiteral(KRANNOVELT_DATADIR_FROM_BINDIR)),
                        QStringLiteral(KRANNOVELT_DATADIR)};
    // Compares the paths as text, which is why the relative one is cleaned of its \"..\" steps
    // first. The first of equal paths stays, so the order of search is kept.
    folders.removeDuplicates();
    return folders;
}

QStringList DefaultHelpFolders() { return HelpFoldersFor(QCoreApplication::applicationDirPath()); }

QString FindHelpFile(const QStringList& folders) {
    for (const QString& folder : folders) {
        // An empty path would make QDir mean the current directory, which is no place to search.
        if (folder.isEmpty()) continue;
        const QFileInfo file(QDir(folder), QString::fromUtf8(kn::text::kHelpFileName));
        if (file.isFile() && file.isReadable()) return file.absoluteFilePath();
    }
    return {};
}

HelpViewer::HelpViewer(QWidget* parent) : QDialog(parent), browser_(new QTextBrowser(this)) {
    setWindowTitle(QString::fromUtf8(kn::text::kHelpTitle));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setWindowFlag(Qt::WindowMinMaxButtonsHint, true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(browser_);
    browser_->setOpenExternalLinks(true);
    resize(kHelpPageWidth, kHelpPageHeight);
}

QRect HelpPlacement(const QRect& mainFrame, const QRect& available) {
    // QRect::right() is the last pixel inside, not the one after it. With the screen at 0..1919
    // and the main frame at 100..499 the room is 1919 - 499 - 4 = 1416 on the right and 100 - 0 -
    // 4 = 96 on the left.
    const int roomRight = available.right() - mainFrame.right() - kHelpGap;
    const int roomLeft = mainFrame.left() - available.left() - kHelpGap;
    const int h = std::min(kHelpPageHeight, available.height());
    // Level with the main window's top, but moved up if the page would pass the bottom: on a
    // screen of 0..767 a top of 500 becomes 768 - 520 = 248.
    const int y = std::max(available.top(), std::min(mainFrame.top(), available.bottom() + 1 - h));
    const bool right = roomRight >= kHelpNarrowestWidth || (roomLeft < kHelpNarrowestWidth && roomRight >= roomLeft);
    const int room = right ? roomRight : roomLeft;
    const int w = std::min({kHelpPageWidth, std::max(room, kHelpNarrowestWidth), available.width()});
    // When both sides are too small the result may lie off the screen. With the screen at 0..1023
    // and the main frame at 300..899 the left has 296, the right 120; the width is 360 and x is
    // 300 - 4 - 360 = -64, which the clamp makes 0.
    int x = right ? mainFrame.right() + 1 + kHelpGap : mainFrame.left() - kHelpGap - w;
    // Kept on the screen: over the game only where the room is too small.
    x = std::clamp(x, available.left(), std::max(available.left(), available.right() + 1 - w));
    return {x, y, w, h};
}

void HelpViewer::PlaceBeside(const QWidget& main) {
    const QScreen* scr = main.screen();
    if (!scr) return;
    // Before its first showing the window's own frame is not known yet; the
    // main window's is the same desktop's.
    const QSize own = frameGeometry().size() - size();
    const QSize frame = windowHandle() && !own.isEmpty() ? own : main.frameGeometry().size() - main.size();
    const QRect place = HelpPlacement(main.frameGeometry(), scr->availableGeometry());
    // resize() sets the size without the frame while move() places the frame's corner, so the
    // frame is taken off the size only.
    resize(place.size() - frame);
    move(place.topLeft());
}

void HelpViewer::Open(const QString& path) {
    // The file's name does not tell it is HTML, so the type is given.
    browser_->setSource(QUrl::fromLocalFile(path), QTextDocument::HtmlResource);
    // The contents head the file; a viewer opened before starts there again.
    browser_->verticalScrollBar()->setValue(0);
    browser_->horizontalScrollBar()->setValue(0);
}
