// Writing the saved-game text.
#include <string>

#include "core/played_order.h"
#include "core/texts.h"
#include "history/saved_game.h"

namespace kn {

namespace {

void AppendNumber(std::string& out, int value) {
    out += std::to_string(value);
    out += ';';
}

}  // namespace

std::string SavedGameText(const GameState& s) {
    std::string out;
    out.reserve(64 + static_cast<std::size_t>(s.HistoryCount) * 2 * 16);
    out += text::kFileHeader;
    out += "\r\n";
    for (int v :
         {int{s.FieldCols}, int{s.FieldRows}, s.CapturedRed, s.CapturedGreen, int{s.HistoryCount}, int{s.HistoryPos}})
        AppendNumber(out, v);
    out += "\r\n";
    const int last = s.HistoryCount < kLogSize ? s.HistoryCount : kMaxTurns;
    // The turn's two slots in the order they were played, so that a turn
    // in which Green's dot came first loads back the same way.
    ForEachPlayedDot(s.MoveLogFirst, last, [&](int t, int side) {
        for (int v : {side, t, int{s.MoveLogX[t][side]}, int{s.MoveLogY[t][side]}}) AppendNumber(out, v);
        out += "\r\n";
        return true;
    });
    return out;
}

}  // namespace kn
