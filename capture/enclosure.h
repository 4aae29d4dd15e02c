// The enclosure search: the capture engine's one flood fill.
#pragma once

#include "core/game_state.h"
#include "core/platform.h"

namespace kn {

enum class SearchMode { Test = 1, Capture = 2, Outside = 3 };

// Wall codes by side: the transient board codes of a capture's wall dots.
inline constexpr std::uint8_t WallCode[3] = {0, CellRedWall, CellGreenWall};

// The code a crossing of an enclosed region takes when the region is
// captured: free dots are captured and captured dots freed, empty
// crossings are enclosed; the side's own free dots are walls and never
// get here.
constexpr std::uint8_t CapturedCode(std::uint8_t code) {
    switch (code) {
        case CellRedCaptured:
            return CellRed;
        case CellGreenCaptured:
            return CellGreen;
        case CellRed:
            return CellRedCaptured;
        case CellGreen:
            return CellGreenCaptured;
        case CellEmpty:
            return CellEnclosed;
        default:
            return code;
    }
}

// Explores from (col, row) by orthogonal steps, stopped only by the side's
// free dots; true when the region stays inside the Area (enclosed). Capture
// mode applies the capture (and draws marks when commit); Outside mode,
// started at (0, 0) with a wall code as side, marks the outline crossings.
bool SearchEnclosure(GameState& s, Canvas& canvas, int col, int row, int side, SearchMode mode, int& taken,
                     bool commit);

}  // namespace kn
