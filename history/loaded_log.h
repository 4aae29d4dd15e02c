// A game as read from a file, before it is allowed to replace the current one.
#pragma once

#include <cstdint>

#include "core/game_state.h"

namespace kn {

struct LoadedLog {
    int fieldCols = 0, fieldRows = 0;
    int capturedRed = 0, capturedGreen = 0;
    int historyCount = 0, historyPos = 0;
    std::uint8_t moveLogX[kLogSize][3]{};
    std::uint8_t moveLogY[kLogSize][3]{};
    std::uint8_t moveLogFirst[kLogSize]{};  // 2: Green's dot was played first
    int lastSide = 0;                       // side of the last record line, 0 = none
};

// True when every turn 1..historyCount holds at least one dot, every slot
// is either empty or a crossing of the field, and replaying the whole log in
// played order, with its captures, puts every dot on a free crossing. Works
// on a scratch state of its own.
bool LogReplaysCleanly(const LoadedLog& log);

}  // namespace kn
