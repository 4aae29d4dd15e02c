// Index limits shared by the capture routines.
//
// The searches walk the field and its border ring, 0..FieldCols + 1 by
// 0..FieldRows + 1. On any state the game can reach that lies inside the
// 65 x 65 tables; these limits also hold on a damaged state (a field size
// or Area beyond 63), so no routine of the engine ever indexes past a table.
#pragma once

#include <algorithm>

#include "core/game_state.h"

namespace kn::reference::capture_detail {

inline constexpr int kLastIndex = kTableSize - 1;

inline bool InTable(int c, int r) { return c >= 0 && c <= kLastIndex && r >= 0 && r <= kLastIndex; }

// Last column and row of the border ring, kept inside the tables.
inline int LastCol(const GameState& s) { return std::min(s.FieldCols + 1, kLastIndex); }
inline int LastRow(const GameState& s) { return std::min(s.FieldRows + 1, kLastIndex); }

// The Area as a rectangle of table indices.
struct Window {
    int left, top, right, bottom;
    bool Contains(int c, int r) const { return c >= left && c <= right && r >= top && r <= bottom; }
};

inline Window AreaWindow(const GameState& s) {
    return {s.AreaLeft, s.AreaTop, std::min<int>(s.AreaRight, kLastIndex), std::min<int>(s.AreaBottom, kLastIndex)};
}

}  // namespace kn::reference::capture_detail
