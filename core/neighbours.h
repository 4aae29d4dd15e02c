// The eight neighbours of a crossing, in the one ring order every part of
// the game walks them in: up-left, up, up-right, right, down-right, down,
// down-left, left. The order matters: where several neighbours answer, the
// last one in ring order often decides.
#pragma once

#include "core/game_state.h"

namespace kn {

inline constexpr int kRingCol[8] = {-1, 0, 1, 1, 1, 0, -1, -1};
inline constexpr int kRingRow[8] = {-1, -1, -1, 0, 1, 1, 1, 0};

// The same ring as steps between indices c * kTableSize + r of a flat table.
inline constexpr int kRingStep[8] = {
    kRingCol[0] * kTableSize + kRingRow[0], kRingCol[1] * kTableSize + kRingRow[1],
    kRingCol[2] * kTableSize + kRingRow[2], kRingCol[3] * kTableSize + kRingRow[3],
    kRingCol[4] * kTableSize + kRingRow[4], kRingCol[5] * kTableSize + kRingRow[5],
    kRingCol[6] * kTableSize + kRingRow[6], kRingCol[7] * kTableSize + kRingRow[7],
};

}  // namespace kn
