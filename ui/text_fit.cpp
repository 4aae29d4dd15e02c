#include "ui/text_fit.h"

#include <algorithm>
#include <cmath>

#include <QApplication>
#include <QBoxLayout>
#include <QDialog>
#include <QFontMetricsF>
#include <QGridLayout>
#include <QLabel>
#include <QMessageBox>
#include <QSpacerItem>
#include <QStyle>

int TextWidth(const QFont& font, const QString& text) {
    const QFontMetricsF fm(font);
    const qreal ink = std::max(fm.horizontalAdvance(text), fm.boundingRect(text).right());
    return static_cast<int>(std::ceil(ink)) + 1;
}

int LabelWidthFor(const QLabel& label, const QString& text) {
    // QLabel indents its text only when it is told to, or when it has a
    // frame: then by half an "x".
    int indent = label.indent();
    if (indent < 0) indent = label.frameWidth() > 0 ? label.fontMetrics().horizontalAdvance(QLatin1Char('x')) / 2 : 0;
    const int around = label.width() - label.contentsRect().width();
    return around + 2 * label.margin() + indent + TextWidth(label.font(), text);
}

void GrowToText(QLabel& label) {
    const int around = label.height() - label.contentsRect().height();
    const int lineHeight = static_cast<int>(std::ceil(QFontMetricsF(label.font()).height()));
    label.resize(std::max(label.width(), LabelWidthFor(label, label.text())),
                 std::max(label.height(), around + 2 * label.margin() + lineHeight));
}

void GrowToChildren(QWidget& widget, int rightRoom, int bottomRoom, const QWidget* except) {
    int w = widget.width(), h = widget.height();
    for (QObject* o : widget.children()) {
        const auto* child = qobject_cast<QWidget*>(o);
        if (!child || child == except || child->isWindow()) continue;
        w = std::max(w, child->geometry().right() + 1 + rightRoom);
        h = std::max(h, child->geometry().bottom() + 1 + bottomRoom);
    }
    widget.resize(w, h);
}

int TitleBarWidthFor(const QString& caption) {
    QFont bold = QApplication::font();
    bold.setBold(true);
    // The window's icon at the left, up to three buttons at the right, and
    // a button's width of padding: each about a title bar's height.
    const int bar = QApplication::style()->pixelMetric(QStyle::PM_TitleBarHeight);
    return TextWidth(bold, caption) + 5 * bar;
}

void FitCaption(QDialog& dialog) {
    const int need = TitleBarWidthFor(dialog.windowTitle());
    dialog.setMinimumWidth(std::max(dialog.minimumWidth(), need));
    // A dialog whose layout sets its size (an input box's does) is given the
    // width through the layout; asking its size hint makes a layout that is
    // built only on demand.
    (void)dialog.sizeHint();
    auto* column = qobject_cast<QBoxLayout*>(dialog.layout());
    if (column && (column->direction() == QBoxLayout::TopToBottom || column->direction() == QBoxLayout::BottomToTop)) {
        const QMargins m = column->contentsMargins();
        column->addStrut(need - m.left() - m.right());
    }
}

void FitCaption(QMessageBox& box) {
    // A message box sets its own fixed size from its layout when shown, so
    // the width goes into the layout, as a spacer across its columns.
    auto* grid = qobject_cast<QGridLayout*>(box.layout());
    if (!grid) return;
    const QMargins m = grid->contentsMargins();
    const int inner = TitleBarWidthFor(box.windowTitle()) - m.left() - m.right();
    grid->addItem(new QSpacerItem(inner, 0, QSizePolicy::Minimum, QSizePolicy::Minimum), grid->rowCount(), 0, 1,
                  grid->columnCount());
}
