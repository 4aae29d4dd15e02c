/*
 * Keeps the field's picture in a canvas and copies it to the widget on each paint. A canvas change
 * outside the game's handler schedules an update of the changed rectangle; a requested form paint
 * runs the handler inside paintEvent, before the copy. Flags tell these cases apart: a form paint
 * due, the handler running, and a paint that only shows.
 */
#include "ui/field_view.h"

#include <cmath>

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

FieldView::FieldView(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::NoFocus);
    canvas_.Resize(1, 1, devicePixelRatioF());
    // What the game draws between paints goes on screen with the next
    // ordinary update; while the paint handler itself draws, the paint
    // under way shows it.
    canvas_.SetChangeHandler([this](const QRect& r) {
        if (!inPaintHandler_) update(r);
    });
}

void FieldView::SetFieldSize(int w, int h) {
    if (w != canvas_.Width() || h != canvas_.Height() || devicePixelRatioF() != canvas_.DevicePixelRatio()) {
        canvas_.Resize(w, h, devicePixelRatioF());
        update();
    }
    // Checked apart from the canvas: the canvas may already have the wanted size, as the first 1×1
    // one could, while the widget has not.
    if (size() != QSize(w, h)) setFixedSize(w, h);
}

void FieldView::RequestFormPaint() {
    formPaintDue_ = true;
    update();
}

void FieldView::ShowNow() {
    // repaint() paints before it returns, so the flag covers just that paint; a form paint that is
    // due stays due.
    showOnly_ = true;
    repaint();
    showOnly_ = false;
}

void FieldView::MatchPixelRatio() {
    if (devicePixelRatioF() == canvas_.DevicePixelRatio()) return;
    canvas_.Resize(canvas_.Width(), canvas_.Height(), devicePixelRatioF());
    formPaintDue_ = true;
}

void FieldView::paintEvent(QPaintEvent* event) {
    MatchPixelRatio();
    if (formPaintDue_ && !showOnly_ && paintHandler_) {
        // Cleared before the handler runs, so that a request made during it is kept for the next
        // paint.
        formPaintDue_ = false;
        inPaintHandler_ = true;
        paintHandler_();
        inPaintHandler_ = false;
        // The handler repainted the whole picture; show all of it.
        if (event->rect() != rect()) update();
    }
    QPainter painter(this);
    painter.drawImage(QPointF(0, 0), canvas_.Image());
}

void FieldView::mousePressEvent(QMouseEvent* event) {
    kn::MouseButton button;
    switch (event->button()) {
        case Qt::LeftButton:
            button = kn::MouseButton::Left;
            break;
        case Qt::RightButton:
            button = kn::MouseButton::Right;
            break;
        case Qt::MiddleButton:
            button = kn::MouseButton::Middle;
            break;
        default:
            QWidget::mousePressEvent(event);
            return;
    }
    const QPointF p = event->position();
    // floor, not a plain cast, which rounds towards zero: -0.5 must give pixel -1, outside the
    // field, and not 0.
    emit Pressed(button, static_cast<int>(std::floor(p.x())), static_cast<int>(std::floor(p.y())));
}
