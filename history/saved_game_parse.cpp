// Reading and checking a saved-game file.
//
// What is accepted, beyond the exact text a save writes:
// - lines ended by CR LF or by LF alone; the last line may lack its end;
// - only the first 80 characters of a line count;
// - a field is the text before each ";"; text after the last ";" of a line
//   and fields beyond those a line needs are ignored;
// - numbers with leading zeros (but no sign, blank or other character);
// - record lines in any order, and blank record lines, which are skipped;
// - a record line of only a side, or a side and a turn, stores nothing; the
//   side still counts as the side of the last record line.
// Everything else is refused: a header that differs in any way, a game line
// without its six numbers, a record line with a column but no row, numbers
// out of their ranges, half-empty slots, empty turns, and a log whose replay
// would put a dot on a taken crossing.
#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <string_view>

#include "core/texts.h"
#include "history/loaded_log.h"
#include "history/saved_game.h"

namespace kn {

namespace {

constexpr std::size_t kLineChars = 80;
// Numbers saturate here, above every limit, so that no digit string can
// overflow and every long one is simply out of range.
constexpr std::uint32_t kSaturated = 1'000'000;

class LineReader {
public:
    explicit LineReader(std::string_view bytes) : rest_(bytes) {}

    bool Next(std::string_view& line) {
        if (rest_.empty()) return false;
        const auto nl = rest_.find('\n');
        std::string_view whole = rest_.substr(0, nl);
        rest_ = nl == std::string_view::npos ? std::string_view{} : rest_.substr(nl + 1);
        if (!whole.empty() && whole.back() == '\r') whole.remove_suffix(1);
        line = whole.substr(0, std::min(whole.size(), kLineChars));
        return true;
    }

private:
    std::string_view rest_;
};

struct Fields {
    std::array<std::string_view, 6> text{};
    int count = 0;
};

// The first `want` fields of a line (each one the text before a ";").
Fields Split(std::string_view line, int want) {
    Fields f;
    std::size_t start = 0;
    while (f.count < want) {
        const auto semi = line.find(';', start);
        if (semi == std::string_view::npos) break;
        f.text[static_cast<std::size_t>(f.count++)] = line.substr(start, semi - start);
        start = semi + 1;
    }
    return f;
}

bool Decimal(std::string_view t, std::uint32_t& value) {
    if (t.empty()) return false;
    std::uint32_t v = 0;
    for (char ch : t) {
        if (ch < '0' || ch > '9') return false;
        v = std::min<std::uint32_t>(v * 10 + static_cast<std::uint32_t>(ch - '0'), kSaturated);
    }
    value = v;
    return true;
}

bool InRange(std::string_view t, std::uint32_t lo, std::uint32_t hi, int& out) {
    std::uint32_t v = 0;
    if (!Decimal(t, v) || v < lo || v > hi) return false;
    out = static_cast<int>(v);
    return true;
}

bool ReadGameLine(std::string_view line, LoadedLog& g) {
    const Fields f = Split(line, 6);
    if (f.count < 6) return false;
    // No count can exceed the number of crossings; the replay recounts them.
    return InRange(f.text[0], kMinField, kMaxField, g.fieldCols) &&
           InRange(f.text[1], kMinField, kMaxField, g.fieldRows) && InRange(f.text[2], 0, kMaxTurns, g.capturedRed) &&
           InRange(f.text[3], 0, kMaxTurns, g.capturedGreen) && InRange(f.text[4], 0, kMaxTurns, g.historyCount) &&
           InRange(f.text[5], 0, static_cast<std::uint32_t>(g.historyCount), g.historyPos);
}

class RecordReader {
public:
    explicit RecordReader(LoadedLog& g) : g_(g) {}

    bool Read(std::string_view line) {
        const Fields f = Split(line, 4);
        if (f.count == 0) return true;   // a blank line
        if (f.count == 3) return false;  // a column without its row
        if (!InRange(f.text[0], 1, 2, side_)) return false;
        g_.lastSide = side_;
        if (f.count == 1) return true;
        if (!InRange(f.text[1], 1, static_cast<std::uint32_t>(g_.historyCount), turn_)) return false;
        if (f.count == 2) return true;
        int c = 0, r = 0;
        if (!InRange(f.text[2], 0, static_cast<std::uint32_t>(g_.fieldCols), c) ||
            !InRange(f.text[3], 0, static_cast<std::uint32_t>(g_.fieldRows), r))
            return false;
        g_.moveLogX[turn_][side_] = static_cast<std::uint8_t>(c);
        g_.moveLogY[turn_][side_] = static_cast<std::uint8_t>(r);
        // The turn's first record line tells which of its dots came first.
        if (!seen_[static_cast<std::size_t>(turn_)]) {
            seen_[static_cast<std::size_t>(turn_)] = true;
            g_.moveLogFirst[turn_] = side_ == 2 ? 2 : 0;
        }
        return true;
    }

private:
    LoadedLog& g_;
    int side_ = 0, turn_ = 0;
    std::array<bool, kLogSize> seen_{};
};

void Apply(const LoadedLog& g, GameState& s) {
    s.FieldCols = static_cast<std::uint8_t>(g.fieldCols);
    s.FieldRows = static_cast<std::uint8_t>(g.fieldRows);
    s.CapturedRed = g.capturedRed;
    s.CapturedGreen = g.capturedGreen;
    s.HistoryCount = static_cast<std::uint16_t>(g.historyCount);
    s.HistoryPos = static_cast<std::uint16_t>(g.historyPos);
    std::copy(&g.moveLogX[0][0], &g.moveLogX[0][0] + kLogSize * 3, &s.MoveLogX[0][0]);
    std::copy(&g.moveLogY[0][0], &g.moveLogY[0][0] + kLogSize * 3, &s.MoveLogY[0][0]);
    std::copy(g.moveLogFirst, g.moveLogFirst + kLogSize, s.MoveLogFirst);
    if (g.lastSide != 0) {
        s.LastPlayer = static_cast<std::uint8_t>(g.lastSide);
        s.CurrentPlayer = Opponent(static_cast<std::uint8_t>(g.lastSide));
    } else {
        s.CurrentPlayer = 1;
    }
}

}  // namespace

bool ParseSavedGame(std::string_view bytes, GameState& into) {
    if (bytes.size() > kMaxSavedGameBytes) return false;
    LineReader lines(bytes);
    std::string_view line;
    if (!lines.Next(line) || line != text::kFileHeader) return false;
    auto g = std::make_unique<LoadedLog>();
    if (!lines.Next(line) || !ReadGameLine(line, *g)) return false;
    auto records = std::make_unique<RecordReader>(*g);
    while (lines.Next(line))
        if (!records->Read(line)) return false;
    if (!LogReplaysCleanly(*g)) return false;
    Apply(*g, into);
    return true;
}

}  // namespace kn
