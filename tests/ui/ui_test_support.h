// Helpers for the window tests: answering the modal boxes a command opens.
#pragma once

#include <functional>

#include <QAbstractButton>
#include <QApplication>
#include <QImage>
#include <QMessageBox>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QWidget>

namespace uitest {

// Waits (in the background of the event loop) for the next modal widget,
// then hands it to `answer`. `seen` tells whether one came.
class ModalAnswer {
public:
    // An answer set up while a dialog is being answered (the next one in a
    // chain) waits for another dialog: the one being answered may stay the
    // active modal widget for a while after it was accepted.
    explicit ModalAnswer(std::function<void(QWidget*)> answer)
        : answer_(std::move(answer)), answering_(QApplication::activeModalWidget()) {
        timer_.setInterval(10);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal || modal == answering_ || done_) return;
            done_ = true;
            timer_.stop();
            answer_(modal);
        });
        timer_.start();
    }
    bool Seen() const { return done_; }

private:
    std::function<void(QWidget*)> answer_;
    QPointer<QWidget> answering_;
    QTimer timer_;
    bool done_ = false;
};

// The colour a widget shows at its logical pixel (x, y), whatever the
// screen's pixel ratio.
inline QColor GrabbedPixel(const QImage& grabbed, int x, int y) {
    const qreal dpr = grabbed.devicePixelRatio();
    return grabbed.pixelColor(qRound(x * dpr), qRound(y * dpr));
}

// Clicks `button` of the next message box and keeps its text.
inline std::function<void(QWidget*)> ClickButton(QMessageBox::StandardButton button, QString* text = nullptr,
                                                 QString* title = nullptr) {
    return [button, text, title](QWidget* w) {
        auto* box = qobject_cast<QMessageBox*>(w);
        if (!box) {
            w->close();
            return;
        }
        if (text) *text = box->text();
        if (title) *title = box->windowTitle();
        if (QAbstractButton* b = box->button(button))
            b->click();
        else
            box->reject();
    };
}

}  // namespace uitest
