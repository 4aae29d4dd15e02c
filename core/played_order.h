// The walk over a move log in the order its dots were played, shared by the
// saved game's text, the loader's replay check and the full redraw.
#pragma once

#include <cstdint>

#include "core/game_state.h"

namespace kn {

// Calls visit(turn, side) for both slots of every turn 1..last: Red's slot
// first unless the turn records that Green's dot came first
// (moveLogFirst[turn] == 2). A slot may be empty (column 0); the visitor
// decides. Stops as soon as visit returns false, and then returns false.
template <class Visit>
bool ForEachPlayedDot(const std::uint8_t (&moveLogFirst)[kLogSize], int last, Visit&& visit) {
    for (int t = 1; t <= last; ++t) {
        const int first = moveLogFirst[t] == 2 ? 2 : 1;
        if (!visit(t, first)) return false;
        if (!visit(t, 3 - first)) return false;
    }
    return true;
}

}  // namespace kn
