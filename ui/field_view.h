// The widget the field is painted on. It shows the canvas's picture; a
// paint request from the platform (the window shown, restored, uncovered or
// moved to a screen of another pixel ratio) first lets the game repaint the
// picture through the paint handler, any other repaint only shows it.
#pragma once

#include <functional>

#include <QWidget>

#include "core/platform.h"
#include "ui/qt_canvas.h"

class FieldView final : public QWidget {
    Q_OBJECT

public:
    explicit FieldView(QWidget* parent = nullptr);

    QtCanvas& Canvas() { return canvas_; }
    const QtCanvas& Canvas() const { return canvas_; }

    // Runs the game's paint handler into the canvas.
    void SetPaintHandler(std::function<void()> handler) { paintHandler_ = std::move(handler); }
    // The widget takes the given logical size; the canvas is renewed only
    // when the size or the pixel ratio really changed.
    void SetFieldSize(int w, int h);
    // The platform asked for the window's contents: the next paint runs
    // the paint handler first.
    void RequestFormPaint();
    bool FormPaintDue() const { return formPaintDue_; }
    // Puts the picture on screen now, without running the paint handler.
    void ShowNow();

signals:
    // A press with one of the three buttons, at the field pixel (x, y).
    void Pressed(kn::MouseButton button, int x, int y);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void MatchPixelRatio();

    QtCanvas canvas_;
    std::function<void()> paintHandler_;
    bool formPaintDue_ = false;
    bool inPaintHandler_ = false;
    bool showOnly_ = false;
};
