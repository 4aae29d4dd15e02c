// A canvas that draws nothing but keeps the outlines of committed captures:
// the crossings each outline walk visits, in order, and the capturing side.
// The command-line tool writes them out, the game server sends them with
// each dot.
#pragma once

#include <utility>
#include <vector>

#include "core/game_state.h"
#include "core/platform.h"

namespace kn {

struct CaptureOutline {
    int side = 0;
    std::vector<std::pair<int, int>> crossings;
};

class OutlineRecorder final : public Canvas {
public:
    explicit OutlineRecorder(const GameState& s) : state_(s) {}

    std::vector<CaptureOutline> outlines;

    void Rectangle(int, int, int, int) override { sawShape_ = true; }
    void Ellipse(int, int, int, int) override { sawShape_ = true; }

protected:
    void DrawLine(int x1, int y1, int x2, int y2) override {
        if (!inWide_) return;
        if (current_.crossings.empty()) {
            current_.side = PenColor() == clRed ? 1 : 2;
            current_.crossings.push_back(Crossing(x1, y1));
        }
        current_.crossings.push_back(Crossing(x2, y2));
    }
    void PenWidthChanged(int width) override {
        if (width == 3) {
            inWide_ = true;
            sawShape_ = false;
            current_ = {};
            current_.side = PenColor() == clRed ? 1 : 2;
            return;
        }
        // The field's frame is also drawn wide, as a rectangle; an outline
        // is drawn with lines only.
        if (inWide_ && !sawShape_) outlines.push_back(current_);
        inWide_ = false;
    }

private:
    std::pair<int, int> Crossing(int x, int y) const { return {(x - 3) / state_.CellStep, (y - 3) / state_.CellStep}; }

    const GameState& state_;
    bool inWide_ = false;
    bool sawShape_ = false;
    CaptureOutline current_;
};

}  // namespace kn
