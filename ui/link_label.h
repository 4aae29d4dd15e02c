// A label that acts as a link: blue, underlined, a hand cursor, and one
// click of the left button reports `Clicked`.
#pragma once

#include <QLabel>

class LinkLabel final : public QLabel {
    Q_OBJECT

public:
    LinkLabel(const QString& text, QWidget* parent);

signals:
    void Clicked();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    bool pressed_ = false;
};
