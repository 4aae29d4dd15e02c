// An SGF record as the parser hands it to the replay: the root node's game
// and size, and the dots of the main line in the order they are written.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/game_state.h"
#include "core/platform.h"

namespace kn {

struct SgfDot {
    std::uint8_t side = 0;      // 1 Red (W, AW), 2 Green (B, AB)
    std::uint8_t x = 0, y = 0;  // column and row from 0, 0..51
    int node = 0;               // the node's number in the file, from 1
    char property[3] = {};      // "W", "B", "AW" or "AB", for messages
};

struct SgfRecord {
    // Property values of the root node, as written (cut to a few
    // characters: only the shortest ones are ever valid).
    bool hasGame = false, hasSize = false;
    std::string game, size;
    // More dots than the largest field has crossings cannot all be played;
    // the replay refuses the first one that cannot, so one over is enough.
    SgfDot dots[kMaxTurns + 1];
    int dotCount = 0;
    bool moreDots = false;  // dots beyond the table were left unread
};

// Reads the first game tree of `bytes` into `record`. False, with the
// message, for text that is not SGF's syntax or a move that is not two
// letters.
bool ParseSgf(std::string_view bytes, SgfRecord& record, std::string& message);

// Puts side's dot at (c, r) into the current log record (HistoryCount) and
// onto the board, joins it to its chains and makes its captures: the steps
// of the full redraw, drawing on `canvas`.
void PlaceRecordedDot(GameState& s, Canvas& canvas, int side, int c, int r);

// The letter of a coordinate 0..51.
inline char SgfLetter(int n) { return static_cast<char>(n < 26 ? 'a' + n : 'A' + (n - 26)); }

// "(узел N)" or, with a line, "(узел N, строка L)".
std::string SgfWhere(int node, int line = 0);

// A value for a message: printable ASCII as it is, anything else as "?",
// at most a dozen characters.
std::string SgfShown(std::string_view value);

}  // namespace kn
