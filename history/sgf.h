// SGF records of a game of Dots, the format other Dots programs and sites
// read and write: one game tree, GM[40], one node per dot in the order the
// dots were played, W for Red and B for Green, a crossing written as two
// letters, column then row from 0, "a".."z" for 0..25 and "A".."Z" for
// 26..51 (so no field larger than 52 x 52 can be written).
//
// Export writes the game up to the current step of the move history. Import
// reads the main line of the first game tree (variations are skipped),
// takes AB/AW set-up dots as dots in the order written, ignores every
// property it does not know, and replays the dots by this game's own rules
// (captures included) into a two-player game: one dot per turn. Whatever
// it refuses, the message says what and in which node.
#pragma once

#include <cstddef>
#include <ctime>
#include <string>
#include <string_view>
#include <system_error>

#include "core/game_state.h"
#include "core/played_order.h"

namespace kn {

// No record of a game on the largest field comes near this size; larger
// files are refused unread.
inline constexpr std::size_t kMaxSgfBytes = 4u * 1024u * 1024u;
// The coordinate alphabet's 52 letters.
inline constexpr int kMaxSgfField = 52;

// Calls visit(side, column, row) for every dot of turns 1..upTo, each
// turn's dots in the order they were played (the log's own walk,
// core/played_order.h). Empty slots are passed over.
template <class Visit>
void ForEachPlayedDot(const GameState& s, int upTo, Visit visit) {
    const int last = upTo < kLogSize ? upTo : kMaxTurns;
    ForEachPlayedDot(s.MoveLogFirst, last, [&](int t, int side) {
        if (s.MoveLogX[t][side] != 0 && s.MoveLogY[t][side] != 0)
            visit(side, int{s.MoveLogX[t][side]}, int{s.MoveLogY[t][side]});
        return true;
    });
}

// The names written as PW (Red) and PB (Green).
struct SgfPlayers {
    std::string red, green;
};

// The date as DT writes it, YYYY-MM-DD, in local time.
std::string SgfDate(std::time_t when);

// The record of turns 1..HistoryPos of the game, UTF-8, lines ended by LF.
// RE is written when the board is full at that step. False, with the
// message to show, for a field larger than 52 x 52.
bool SgfText(const GameState& s, const SgfPlayers& players, const std::string& date, std::string& out,
             std::string& message);

// Reads a record and, when it can be played by this game's rules, fills
// `into` and returns true: the field size, a log of one dot per turn with
// HistoryCount = HistoryPos = the number of dots (records above cleared),
// the two counts, and, when there was a dot, LastPlayer (the side of the
// last dot) and CurrentPlayer (the other side; Red otherwise). Nothing else
// of `into` is written. Otherwise `into` is left untouched and `message`
// says what was refused and where.
bool ImportSgf(std::string_view bytes, GameState& into, std::string& message);

// Reads a record file whole. False, with the message to show, when it
// cannot be read or is larger than kMaxSgfBytes.
bool ReadSgfFile(const std::string& path, std::string& bytes, std::string& message);

// The message of an export that could not write `target`.
std::string SgfWriteFailure(const std::string& target, std::error_code ec);

// The name an export writes for the name chosen in the dialog: ".sgf" is
// appended unless the name already ends in it (in any letter case).
std::string SgfTargetName(const std::string& chosen);

}  // namespace kn
