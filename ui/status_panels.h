// The main window's status bar, StatusBar1: 20 pixels high, panel 0 is 130
// pixels wide and panel 1 reaches from there to the right edge. Panel 0
// grows to the widest of its texts in the font in use, and the bar tells
// how wide it must be for panel 1 to show any score whole.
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

    // Panel 0's width: the designed one, or its widest text's.
    int Panel0Width() const;
    // The narrowest bar that shows every text of panel 0 and the widest
    // score in panel 1.
    int MinimumWidth() const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    // Placed by hand: the bar's own layout would add margins and spacing.
    std::array<QLabel*, 2> panels_{};
};
