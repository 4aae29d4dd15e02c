// The file dialogs of "Сохранить" and "Загрузить": Qt's own file dialog, not
// the desktop's, so that it speaks Russian like the rest of the game
// whatever language the desktop is set to. Qt's Russian texts cover its
// captions and buttons; the columns of the file list (sizes, dates, the type
// of a folder) follow the game's Russian locale instead of the desktop's.
#pragma once

#include <QIdentityProxyModel>
#include <QString>

class QWidget;

enum class GameFileDialog { Save, Open };

// The chosen file's full path, or an empty string when cancelled. Saving
// asks before replacing an existing file; opening takes existing files only.
QString AskGameFileName(QWidget* parent, GameFileDialog kind, const QString& title, const QString& filter);

// The file list's columns in the default locale (the game sets it to
// Russian): size, type of folders and date modified. Sits between the
// dialog's file system model and its views.
class RussianFileColumns final : public QIdentityProxyModel {
    Q_OBJECT

public:
    using QIdentityProxyModel::QIdentityProxyModel;
    QVariant data(const QModelIndex& index, int role) const override;
};
