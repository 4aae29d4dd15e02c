/*
 * Lays out two labels by hand across the status bar, the first at a width measured from its texts
 * and the second over what is left. The same measurement feeds the minimum width, so the layout
 * and the reported need agree.
 */
#include "ui/status_panels.h"

#include <algorithm>

#include <QLabel>
#include <QResizeEvent>

#include "core/game_state.h"
#include "core/texts.h"
#include "ui/text_fit.h"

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

int StatusPanels::Panel0Width() const {
    namespace t = kn::text;
    int w = kPanel0Width;
    // Measured over all the texts, not the one shown, so the boundary stays put when the turn
    // changes.
    for (const char* text : {t::kRedsToMove, t::kGreensToMove, t::kRedToMoveSingular, t::kEitherPlayer})
        w = std::max(w, LabelWidthFor(*panels_[0], QString::fromUtf8(text)));
    return w;
}

int StatusPanels::MinimumWidth() const {
    // No count can pass the number of crossings of the largest field, and
    // the digits of the font in use are all one width.
    const std::string widest = kn::text::ScoreText(kn::kMaxTurns, kn::kMaxTurns);
    return Panel0Width() + LabelWidthFor(*panels_[1], QString::fromStdString(widest));
}

void StatusPanels::resizeEvent(QResizeEvent* event) {
    QStatusBar::resizeEvent(event);
    const int h = event->size().height();
    const int w0 = Panel0Width();
    panels_[0]->setGeometry(0, 0, w0, h);
    // A bar 100 wide beside a panel 0 of 130 gives width 0, not -30.
    panels_[1]->setGeometry(w0, 0, std::max(event->size().width() - w0, 0), h);
}
