// The replay test a loaded log must pass: the same placements and captures
// the full redraw makes, on a scratch game, refusing any dot that lands on a
// crossing already taken (by a dot or by an enclosure).
#include <memory>

#include "core/played_order.h"
#include "history/loaded_log.h"
#include "view/place_dot.h"

namespace kn {

namespace {

bool SlotsSound(const LoadedLog& log) {
    for (int t = 1; t <= log.historyCount; ++t) {
        bool any = false;
        for (int side = 1; side <= 2; ++side) {
            const int c = log.moveLogX[t][side], r = log.moveLogY[t][side];
            if ((c == 0) != (r == 0)) return false;  // half a crossing
            if (c == 0) continue;
            if (c > log.fieldCols || r > log.fieldRows) return false;
            any = true;
        }
        // Every played turn places a dot; an empty turn would let the log
        // outgrow the field and, at the top, its table.
        if (!any) return false;
    }
    return true;
}

}  // namespace

bool LogReplaysCleanly(const LoadedLog& log) {
    if (log.fieldCols < kMinField || log.fieldCols > kMaxField || log.fieldRows < kMinField ||
        log.fieldRows > kMaxField || log.historyCount < 0 || log.historyCount > kMaxTurns)
        return false;
    if (!SlotsSound(log)) return false;

    auto scratch = std::make_unique<GameState>();
    scratch->FieldCols = static_cast<std::uint8_t>(log.fieldCols);
    scratch->FieldRows = static_cast<std::uint8_t>(log.fieldRows);
    ResetGame(*scratch);
    NullCanvas canvas;
    return ForEachPlayedDot(log.moveLogFirst, log.historyCount, [&](int t, int side) {
        scratch->HistoryCount = static_cast<std::uint16_t>(t);  // PlaceDot writes into this record
        const int c = log.moveLogX[t][side], r = log.moveLogY[t][side];
        if (c == 0) return true;
        if (scratch->Board[c][r] != CellEmpty) return false;
        GrowArea(*scratch, c, r);
        PlaceDot(*scratch, canvas, side, c, r);
        return true;
    });
}

}  // namespace kn
