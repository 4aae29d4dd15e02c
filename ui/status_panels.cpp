#include "ui/status_panels.h"

#include <algorithm>

#include <QLabel>
#include <QResizeEvent>

StatusPanels::StatusPanels(QWidget* parent) : QStatusBar(parent) {
    setSizeGripEnabled(false);
    setFixedHeight(kHeight);
    for (QLabel*& panel : panels_) {
        panel = new QLabel(this);
        panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        panel->setIndent(2);
        panel->setTextFormat(Qt::PlainText);
    }
}

void StatusPanels::resizeEvent(QResizeEvent* event) {
    QStatusBar::resizeEvent(event);
    const int h = event->size().height();
    panels_[0]->setGeometry(0, 0, kPanel0Width, h);
    panels_[1]->setGeometry(kPanel0Width, 0, std::max(event->size().width() - kPanel0Width, 0), h);
}
