// The help window: the help file "IndexKrannovelt.hlp" (simple HTML) in a
// text browser, opened at its contents.
#pragma once

#include <QDialog>
#include <QRect>
#include <QStringList>

class QTextBrowser;

// Where the help file is looked for: beside the executable, then in the
// data folder of the tree the executable is installed in (wherever its
// prefix was moved to, as in a package), then in the data folder the build
// was configured for.
QStringList HelpFoldersFor(const QString& programDir);
QStringList DefaultHelpFolders();
// The first existing help file in the folders, or an empty string.
QString FindHelpFile(const QStringList& folders);

// Where the help window's frame goes, given the main window's frame and the
// screen's free area: beside the main window, on the right where there is
// room for a page and otherwise on the left, a page wide (narrower where the
// room is, down to a readable width) and a page high, as far as the screen
// allows. Where neither side has room for even the narrow page, it lies at
// the screen's edge on the roomier side, over as little of the game as can be.
inline constexpr int kHelpPageWidth = 620;
inline constexpr int kHelpPageHeight = 520;
inline constexpr int kHelpNarrowestWidth = 360;
inline constexpr int kHelpGap = 4;
QRect HelpPlacement(const QRect& mainFrame, const QRect& available);

class HelpViewer final : public QDialog {
    Q_OBJECT

public:
    explicit HelpViewer(QWidget* parent = nullptr);
    // Shows the file at its contents.
    void Open(const QString& path);
    // Places the window beside `main` (see HelpPlacement), before it is shown.
    void PlaceBeside(const QWidget& main);
    QTextBrowser* Browser() const { return browser_; }

private:
    QTextBrowser* browser_;
};
