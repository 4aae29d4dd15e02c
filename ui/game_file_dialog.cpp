/*
 * Runs a modal Qt file dialog and returns the path chosen in it. A proxy model between the file
 * system model and the views rewrites some cells as they are displayed, leaving the files
 * themselves and the other roles alone. The proxy goes in before the dialog is sized, since the
 * column widths are measured from the texts it gives.
 */
#include "ui/game_file_dialog.h"

#include <QDateTime>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLocale>
#include <QMimeDatabase>

#include "ui/file_dialog_size.h"
#include "ui/text_fit.h"

namespace {

// The columns of QFileSystemModel.
enum Column { NameColumn = 0, SizeColumn = 1, TypeColumn = 2, DateColumn = 3 };

}  // namespace

QVariant RussianFileColumns::data(const QModelIndex& index, int role) const {
    const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel());
    if (role != Qt::DisplayRole || !files || !index.isValid()) return QIdentityProxyModel::data(index, role);
    // fileInfo() takes only the file system model's own indexes, so the proxy's index is mapped
    // back first.
    const QFileInfo info = files->fileInfo(mapToSource(index));
    const QLocale locale;
    switch (index.column()) {
        case SizeColumn:
            if (info.isDir()) return QString();
            return locale.formattedDataSize(info.size());
        case TypeColumn:
            if (info.isDir()) return QMimeDatabase().mimeTypeForName(QStringLiteral("inode/directory")).comment();
            // A plain file's type falls through to the source model's text.
            break;
        case DateColumn:
            return locale.toString(info.lastModified(), QLocale::ShortFormat);
        default:
            break;
    }
    return QIdentityProxyModel::data(index, role);
}

QString AskGameFileName(QWidget* parent, GameFileDialog kind, const QString& title, const QString& filter) {
    QFileDialog dialog(parent, title, QString(), filter);
    // A native dialog would not use the proxy model, nor have the child views that SizeFileDialog
    // looks for.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    FitCaption(dialog);
    if (kind == GameFileDialog::Save) {
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
    } else {
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(QFileDialog::ExistingFile);
    }
    auto* columns = new RussianFileColumns(&dialog);
    dialog.setProxyModel(columns);

    SizeFileDialog(dialog);
    const bool accepted = dialog.exec() == QDialog::Accepted;
    // Kept after a cancel too: the user may have resized the dialog before closing it.
    RememberFileDialogSize(dialog);
    if (!accepted) return {};
    const QStringList chosen = dialog.selectedFiles();
    return chosen.isEmpty() ? QString() : chosen.first();
}
