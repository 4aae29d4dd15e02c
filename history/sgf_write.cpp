// Writing a record: the root with the game, the field and the sides, then
// one node per dot of turns 1..HistoryPos in played order, ten to a line.
#include <memory>

#include "core/texts.h"
#include "history/sgf.h"
#include "history/sgf_record.h"

namespace kn {

namespace {

// A SimpleText value: "]" and "\" are escaped.
std::string Escaped(const std::string& text) {
    std::string out;
    for (char ch : text) {
        if (ch == ']' || ch == '\\') out += '\\';
        out += ch;
    }
    return out;
}

void Property(std::string& out, const char* ident, const std::string& value) {
    out += ident;
    out += '[';
    out += value;
    out += ']';
}

// RE of a finished game: the side with more captured dots of the other
// wins by the difference; equal counts are a draw.
std::string Result(const GameState& g) {
    const int redAhead = g.CapturedGreen - g.CapturedRed;
    if (redAhead > 0) return "W+" + std::to_string(redAhead);
    if (redAhead < 0) return "B+" + std::to_string(-redAhead);
    return "0";
}

}  // namespace

std::string SgfDate(std::time_t when) {
    std::tm local{};
#ifdef _WIN32
    localtime_s(&local, &when);
#else
    localtime_r(&when, &local);
#endif
    char text[16];
    std::strftime(text, sizeof text, "%Y-%m-%d", &local);
    return text;
}

bool SgfText(const GameState& s, const SgfPlayers& players, const std::string& date, std::string& out,
             std::string& message) {
    if (s.FieldCols > kMaxSgfField || s.FieldRows > kMaxSgfField) {
        message = std::string(text::kSgfField) + std::to_string(s.FieldCols) + " × " + std::to_string(s.FieldRows) +
                  " " + text::kSgfFieldTooLarge;
        return false;
    }

    // The position at HistoryPos, played on a game of its own for the
    // result; a slot the redraw would skip (off the field, or on a crossing
    // already taken, which no checked log holds) is skipped here too.
    auto game = std::make_unique<GameState>();
    game->FieldCols = s.FieldCols;
    game->FieldRows = s.FieldRows;
    ResetGame(*game);
    NullCanvas canvas;
    std::string moves;
    int written = 0;
    ForEachPlayedDot(s, s.HistoryPos, [&](int side, int c, int r) {
        if (!OnField(s, c, r) || game->Board[c][r] != CellEmpty) return;
        PlaceRecordedDot(*game, canvas, side, c, r);
        if (written > 0 && written % 10 == 0) moves += '\n';
        moves += side == 1 ? ";W[" : ";B[";
        moves += SgfLetter(c - 1);
        moves += SgfLetter(r - 1);
        moves += ']';
        ++written;
    });
    CountCaptured(*game, 1, 1, s.FieldCols, s.FieldRows);

    out = "(;";
    Property(out, "GM", "40");
    Property(out, "FF", "4");
    Property(out, "CA", "UTF-8");
    Property(out, "AP", std::string(text::kAppTitle) + ":" + text::kVersion);
    Property(out, "SZ",
             s.FieldCols == s.FieldRows ? std::to_string(s.FieldCols)
                                        : std::to_string(s.FieldCols) + ":" + std::to_string(s.FieldRows));
    Property(out, "PW", Escaped(players.red));
    Property(out, "PB", Escaped(players.green));
    if (!date.empty()) Property(out, "DT", Escaped(date));
    if (BoardFull(*game)) Property(out, "RE", Result(*game));
    if (!moves.empty()) out += '\n' + moves;
    out += ")\n";
    return true;
}

std::string SgfTargetName(const std::string& chosen) {
    const std::string tail = text::kSgfExtension;
    bool ends = chosen.size() >= tail.size();
    for (std::size_t i = 0; ends && i < tail.size(); ++i) {
        char ch = chosen[chosen.size() - tail.size() + i];
        if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
        ends = ch == tail[i];
    }
    return ends ? chosen : chosen + tail;
}

}  // namespace kn
