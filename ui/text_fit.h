// Fitting the fixed texts to the widgets that show them. The windows were
// laid out for a narrower font than a Linux desktop has (DejaVu Sans is the
// only one on a plain Debian desktop), so every position and designed size
// stays, as a minimum: a label, a panel or a dialog too small for its text
// in the font actually used grows to it.
#pragma once

class QDialog;
class QFont;
class QLabel;
class QMessageBox;
class QString;
class QWidget;

// The width the text takes in the font, rounded up, with a pixel to spare
// for the rounding of glyph positions at a screen's pixel ratio.
int TextWidth(const QFont& font, const QString& text);
// The width the label needs to show `text` in one line, with its frame,
// margins and indent.
int LabelWidthFor(const QLabel& label, const QString& text);
// Widens the label to its own text and heightens it to one line of its
// font, each only where it is smaller; its top left corner stays.
void GrowToText(QLabel& label);
// Grows the widget, where needed, so that every child lies inside it with
// at least the given room to the right and below; `except` (a frame drawn
// around them all, say) is not counted.
void GrowToChildren(QWidget& widget, int rightRoom, int bottomRoom, const QWidget* except = nullptr);

// The width a window needs for its caption to show whole in the title bar
// the desktop draws: the caption in the bold face of the application's
// font, and room for the frame's icon and buttons beside it.
int TitleBarWidthFor(const QString& caption);
// The dialog becomes at least that wide for its own caption.
void FitCaption(QDialog& dialog);
// The same for a message box, which sizes itself when shown.
void FitCaption(QMessageBox& box);
