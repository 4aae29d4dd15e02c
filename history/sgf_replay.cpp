// Importing a record: the root's game and size checked, then every dot of
// the main line played in order by this game's rules on a game of its own,
// one dot per turn, so that a dot on a taken crossing is found at its node.
#include <algorithm>
#include <memory>

#include "capture/capture.h"
#include "capture/chains.h"
#include "core/texts.h"
#include "history/sgf.h"
#include "history/sgf_record.h"

namespace kn {

namespace {

std::string_view Trimmed(std::string_view v) {
    while (!v.empty() && v.front() == ' ') v.remove_prefix(1);
    while (!v.empty() && v.back() == ' ') v.remove_suffix(1);
    return v;
}

bool Number(std::string_view t, int& n) {
    t = Trimmed(t);
    if (t.empty()) return false;
    int v = 0;
    for (char ch : t) {
        if (ch < '0' || ch > '9') return false;
        v = std::min(v * 10 + (ch - '0'), 100000);  // saturates: no length overflows
    }
    n = v;
    return true;
}

// "N" or "W:H".
bool FieldSize(std::string_view v, int& cols, int& rows) {
    const auto colon = v.find(':');
    if (colon == std::string_view::npos) {
        if (!Number(v, cols)) return false;
        rows = cols;
        return true;
    }
    return Number(v.substr(0, colon), cols) && Number(v.substr(colon + 1), rows);
}

std::string DotName(const SgfDot& d) { return std::string(d.property) + "[" + SgfLetter(d.x) + SgfLetter(d.y) + "]"; }

bool Refuse(std::string& message, std::string text) {
    message = std::move(text);
    return false;
}

}  // namespace

void PlaceRecordedDot(GameState& s, Canvas& canvas, int side, int c, int r) {
    s.LastPlayer = static_cast<std::uint8_t>(side);
    s.Board[c][r] = static_cast<std::uint8_t>(side);
    s.MoveLogX[s.HistoryCount][side] = static_cast<std::uint8_t>(c);
    s.MoveLogY[s.HistoryCount][side] = static_cast<std::uint8_t>(r);
    GrowArea(s, c, r);
    if (JoinDot(s, c, r, side)) CaptureAround(s, canvas, c, r, side, true);
}

bool ImportSgf(std::string_view bytes, GameState& into, std::string& message) {
    if (bytes.size() > kMaxSgfBytes) return Refuse(message, text::kSgfFileTooLarge);
    auto record = std::make_unique<SgfRecord>();
    if (!ParseSgf(bytes, *record, message)) return false;

    // The root: a game of Dots on a square field the game can hold.
    const std::string root = " " + SgfWhere(1);
    if (!record->hasGame || Trimmed(record->game) != "40")
        return Refuse(message, std::string(text::kSgfNotDots) +
                                   (record->hasGame ? "GM[" + SgfShown(record->game) + "]" : text::kSgfNoGame) + root);
    if (!record->hasSize) return Refuse(message, text::kSgfNoSize + root);
    int cols = 0, rows = 0;
    if (!FieldSize(record->size, cols, rows) || cols != rows || cols < kMinField || cols > kMaxField)
        return Refuse(
            message, std::string(text::kSgfBadSize) + "SZ[" + SgfShown(record->size) + "]" + text::kSgfSizeRule + root);

    // The dots, one turn each.
    auto game = std::make_unique<GameState>();
    game->FieldCols = game->FieldRows = static_cast<std::uint8_t>(cols);
    ResetGame(*game);
    NullCanvas canvas;
    for (int i = 0; i < record->dotCount; ++i) {
        const SgfDot& d = record->dots[i];
        const std::string where = " " + SgfWhere(d.node);
        const int c = d.x + 1, r = d.y + 1;
        if (c > cols || r > rows)
            return Refuse(message, text::kSgfDot + DotName(d) + text::kSgfOffField + std::to_string(cols) + " × " +
                                       std::to_string(rows) + where);
        const std::uint8_t cell = game->Board[c][r];
        // Every dot takes a free crossing, so a free one is left for at most
        // kMaxTurns dots; the guard only keeps the log's table in bounds.
        if (cell != CellEmpty || i >= kMaxTurns)
            return Refuse(message,
                          text::kSgfDot + DotName(d) +
                              (cell == CellRed || cell == CellGreen ? text::kSgfOnDot : text::kSgfInEnclosure) + where);
        game->HistoryCount = static_cast<std::uint16_t>(i + 1);
        PlaceRecordedDot(*game, canvas, d.side, c, r);
    }
    CountCaptured(*game, 1, 1, cols, rows);

    const int turns = record->dotCount;
    into.FieldCols = into.FieldRows = static_cast<std::uint8_t>(cols);
    std::copy(&game->MoveLogX[0][0], &game->MoveLogX[0][0] + kLogSize * 3, &into.MoveLogX[0][0]);
    std::copy(&game->MoveLogY[0][0], &game->MoveLogY[0][0] + kLogSize * 3, &into.MoveLogY[0][0]);
    std::fill(into.MoveLogFirst, into.MoveLogFirst + kLogSize, std::uint8_t{0});
    into.HistoryCount = into.HistoryPos = static_cast<std::uint16_t>(turns);
    into.CapturedRed = game->CapturedRed;
    into.CapturedGreen = game->CapturedGreen;
    if (turns > 0) {
        into.LastPlayer = record->dots[turns - 1].side;
        into.CurrentPlayer = Opponent(into.LastPlayer);
    } else {
        into.CurrentPlayer = 1;
    }
    return true;
}

}  // namespace kn
