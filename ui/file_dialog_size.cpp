#include "ui/file_dialog_size.h"

#include <algorithm>
#include <memory>

#include <QDateTime>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QListView>
#include <QLocale>
#include <QMimeDatabase>
#include <QScreen>
#include <QScrollBar>
#include <QSettings>
#include <QSplitter>
#include <QTimer>
#include <QTreeView>

namespace {

// The columns of QFileSystemModel.
enum Column { NameColumn = 0, SizeColumn = 1, TypeColumn = 2, DateColumn = 3 };

// Where the size the user last gave the dialogs is kept.
constexpr const char* kSizeKey = "fileDialog/size";

// Texts as wide as the widest a column usually shows, in the game's
// locale: a large size, a long type and a date with two-digit numbers.
QStringList WidestTexts(int column) {
    const QLocale locale;
    switch (column) {
        case SizeColumn:
            return {locale.formattedDataSize(1023LL * 1000 * 1000 + 999 * 1000)};
        case TypeColumn:
            return {QMimeDatabase().mimeTypeForName(QStringLiteral("inode/directory")).comment(),
                    QMimeDatabase().mimeTypeForName(QStringLiteral("text/plain")).comment(),
                    QMimeDatabase().mimeTypeForName(QStringLiteral("application/octet-stream")).comment()};
        case DateColumn:
            return {locale.toString(QDateTime(QDate(2028, 12, 28), QTime(23, 58)), QLocale::ShortFormat)};
        default:
            return {};
    }
}

// Widens each column to show its title, the texts of the folder shown and
// the widest usual texts whole; a name longer than 80 letters may still be
// cut. Nothing is narrowed: a width the user gave stays.
void FitColumns(QTreeView& list) {
    QHeaderView* header = list.header();
    const QFontMetrics metrics(list.font());
    // The delegate's margins around a cell's text, as the view measures it.
    const int margin = 2 * (list.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &list) + 1) + 8;
    const QAbstractItemView& view = list;  // QTreeView hides the measure
    for (int column : {NameColumn, SizeColumn, TypeColumn, DateColumn}) {
        int needed = std::max(header->sectionSizeHint(column), view.sizeHintForColumn(column));
        if (column == NameColumn) needed = std::min(needed, 80 * metrics.averageCharWidth());
        for (const QString& text : WidestTexts(column))
            needed = std::max(needed, metrics.horizontalAdvance(text) + margin);
        if (header->sectionSize(column) < needed) header->resizeSection(column, needed);
    }
}

// The side panel's width that shows each of its places whole.
int SidePanelWidth(QListView& side) {
    return side.sizeHintForColumn(0) + 2 * side.frameWidth() + side.verticalScrollBar()->sizeHint().width();
}

void FitSidePanel(QSplitter& splitter, QListView& side) {
    QList<int> sizes = splitter.sizes();
    const int needed = SidePanelWidth(side);
    if (sizes.size() != 2 || sizes[0] >= needed) return;
    const int total = sizes[0] + sizes[1];
    sizes = {needed, std::max(total - needed, 0)};
    splitter.setSizes(sizes);
}

// The size at which the side panel and the four columns read whole, with
// Qt's own size as the least.
QSize FittingSize(QFileDialog& dialog, QTreeView& list, QListView& side) {
    const QSize least = dialog.sizeHint().expandedTo(dialog.size());
    int columns = 0;
    for (int c = NameColumn; c <= DateColumn; ++c) columns += list.header()->sectionSize(c);
    // Beside the list: the panel, the splitter's handle, the list's frame
    // and scroll bar, and the dialog's own margins, with some slack for
    // what a style draws between them.
    constexpr int kHandleAndSlack = 28;
    const int around = SidePanelWidth(side) + 2 * list.frameWidth() + list.verticalScrollBar()->sizeHint().width() +
                       2 * dialog.style()->pixelMetric(QStyle::PM_LayoutLeftMargin) + kHandleAndSlack;
    const int width = std::max(least.width(), columns + around);
    return {width, std::max(least.height(), width * 5 / 8)};
}

// Keeps a size within the screen the dialog opens on.
QSize OnScreen(const QFileDialog& dialog, QSize size) {
    const QWidget* parent = dialog.parentWidget();
    const QScreen* screen = parent ? parent->screen() : dialog.screen();
    if (!screen) return size;
    return size.boundedTo(screen->availableGeometry().size() * 9 / 10);
}

}  // namespace

void SizeFileDialog(QFileDialog& dialog) {
    auto* list = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
    auto* side = dialog.findChild<QListView*>(QStringLiteral("sidebar"));
    auto* splitter = dialog.findChild<QSplitter*>(QStringLiteral("splitter"));
    if (!list || !side || !splitter) return;  // not the dialog this was written for: Qt's size stays
    const QSize remembered = QSettings().value(QLatin1String(kSizeKey)).toSize();
    FitColumns(*list);
    dialog.resize(OnScreen(dialog, remembered.isValid() ? remembered : FittingSize(dialog, *list, *side)));
    // The splitter shares out its width once the dialog is laid out.
    QTimer::singleShot(0, &dialog, [splitter, side] { FitSidePanel(*splitter, *side); });
    // The folder's files come in the background: a longer text than the
    // usual ones widens its column and, at the first opening, the dialog,
    // until the user gives it a size of their own.
    auto* files = dialog.findChild<QFileSystemModel*>();
    if (!files || remembered.isValid()) {
        if (files) QObject::connect(files, &QFileSystemModel::directoryLoaded, &dialog, [list] { FitColumns(*list); });
        return;
    }
    auto sizeGiven = std::make_shared<QSize>(dialog.size());
    QObject::connect(files, &QFileSystemModel::directoryLoaded, &dialog, [&dialog, list, side, sizeGiven] {
        FitColumns(*list);
        if (dialog.size() != *sizeGiven) return;  // the user's own size
        dialog.resize(OnScreen(dialog, FittingSize(dialog, *list, *side)));
        *sizeGiven = dialog.size();
    });
}

void RememberFileDialogSize(const QFileDialog& dialog) { QSettings().setValue(QLatin1String(kSizeKey), dialog.size()); }
