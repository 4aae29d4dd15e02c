// The main window's status bar, StatusBar1: 20 pixels high, panel 0 is 130
// pixels wide and panel 1 reaches from there to the right edge.
#pragma once

#include <array>

#include <QStatusBar>

class QLabel;

class StatusPanels final : public QStatusBar {
public:
    static constexpr int kHeight = 20;
    static constexpr int kPanel0Width = 130;

    explicit StatusPanels(QWidget* parent);
    QLabel* Panel(int i) const { return panels_.at(static_cast<std::size_t>(i)); }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    // Placed by hand: the bar's own layout would add margins and spacing.
    std::array<QLabel*, 2> panels_{};
};
