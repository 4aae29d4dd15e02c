// The size of the game's file dialogs. Qt's own dialog opens too small for
// Russian texts and cuts its columns and side panel («Тек…ент», «Компь…»):
// at its first opening it is made wide enough for the side panel and the
// name, size, type and date columns to read whole; afterwards it opens at
// the size the user gave it last, kept in the program's QSettings (one size
// for all four dialogs: they are one dialog with other titles).
#pragma once

class QFileDialog;

// Sizes `dialog` before it is shown, its columns and side panel included;
// the columns widen once more to the folder's own texts when they come in.
// Nothing is narrowed, so widths the user gave (which Qt keeps) stay.
void SizeFileDialog(QFileDialog& dialog);

// Keeps the dialog's size for its next opening.
void RememberFileDialogSize(const QFileDialog& dialog);
