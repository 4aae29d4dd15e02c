#include "ui/help_viewer.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QScrollBar>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

#include "core/texts.h"

#if !defined(KRANNOVELT_DATADIR) || !defined(KRANNOVELT_DATADIR_FROM_BINDIR)
#error "KRANNOVELT_DATADIR and KRANNOVELT_DATADIR_FROM_BINDIR must be defined by the build"
#endif

QStringList HelpFoldersFor(const QString& programDir) {
    QStringList folders{programDir,
                        QDir::cleanPath(programDir + QLatin1Char('/') + QStringLiteral(KRANNOVELT_DATADIR_FROM_BINDIR)),
                        QStringLiteral(KRANNOVELT_DATADIR)};
    folders.removeDuplicates();
    return folders;
}

QStringList DefaultHelpFolders() { return HelpFoldersFor(QCoreApplication::applicationDirPath()); }

QString FindHelpFile(const QStringList& folders) {
    for (const QString& folder : folders) {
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
    resize(620, 520);
}

void HelpViewer::Open(const QString& path) {
    // The file's name does not tell it is HTML, so the type is given.
    browser_->setSource(QUrl::fromLocalFile(path), QTextDocument::HtmlResource);
    // The contents head the file; a viewer opened before starts there again.
    browser_->verticalScrollBar()->setValue(0);
    browser_->horizontalScrollBar()->setValue(0);
}
