// The help window: the help file "IndexKrannovelt.hlp" (simple HTML) in a
// text browser, opened at its contents.
#pragma once

#include <QDialog>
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

class HelpViewer final : public QDialog {
    Q_OBJECT

public:
    explicit HelpViewer(QWidget* parent = nullptr);
    // Shows the file at its contents.
    void Open(const QString& path);
    QTextBrowser* Browser() const { return browser_; }

private:
    QTextBrowser* browser_;
};
