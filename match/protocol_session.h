// The plain-text engine protocol that other Dots programs drive engines by.
//
// One command per line, `ID NAME ARGS`, its tokens separated by blanks
// (spaces or tabs; a CR before the line end is dropped); one answer per
// command, `= ID NAME ARGS` when it succeeded and `? ID NAME` when it did
// not. The ID is any token and comes back as it was sent. Columns and rows
// count from 0 (the game's crossing (c, r) is X = c - 1, Y = r - 1); colour
// 0 is Red, 1 Green. Numbers are decimal digits only.
//
//   list_commands                     = ID list_commands author gen_move ... version  (every NAME, sorted)
//   quit                              = ID quit; the session is over
//   init W H SEED                     = ID init; a new game on a W x H field, W = H, 10..63; SEED
//                                       seeds the strong engine (0..2^64-1)
//   name / version / author / license = ID name Krannovelt / version 1.0.0.25 /
//                                       author Ombrelunaquestrix / license freeware
//   play X Y COLOR                    = ID play X Y COLOR; the dot is placed with its captures, either
//                                       colour in any order; ? for a crossing off the field, occupied,
//                                       captured or enclosed
//   gen_move COLOR                    = ID gen_move X Y COLOR: the dot COLOR would play, placed not;
//                                       the strong level thinks for the session's default time
//   gen_move_with_time COLOR MS       the same in MS milliseconds (1..600000, ten minutes)
//   gen_move_with_complexity COLOR N  the same on a fixed playout budget, N 0..100 mapped onto
//                                       1000 * 2^(N/10) playouts (1000 .. 1024000), seeded by SEED,
//                                       so the answer is the same every time
//   undo                              = ID undo; the last dot played is taken back; ? when none is
//
// A line that is not a command (an unknown NAME, a wrong number of ARGS, a
// number out of range, a command before the first init that needs a game,
// a line over kMaxLineBytes) gets `? ID NAME` with as much of ID and NAME
// as the line has, and changes nothing; a blank line is no command and gets
// no answer. gen_move* answer `?` on a full field.
//
// Every number is read exactly (core/decimal.h) and checked against its
// range; one past it, however many digits long, is refused like any other
// bad argument. The ID is echoed byte for byte, a NUL byte included.
//
// A driver may go on sending while the engine thinks. The session itself
// reads no input: its owner reads on and sets SessionSettings::stop when a
// quit (IsQuit) or the end of the input arrives; every think then ends at
// once with the best dot found so far, and the lines behind it are
// answered in order.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "match/game_record.h"
#include "match/move_choice.h"

namespace kn::match {

inline constexpr std::size_t kMaxLineBytes = 4096;
// The longest think gen_move_with_time and the engine mode's --time allow.
inline constexpr int kMaxThinkMs = 600000;

// One command line split into its tokens.
struct CommandLine {
    std::string id, name;
    std::vector<std::string> args;
};
// Splits a line into tokens; false for a line with no token at all. A line
// of one token has an ID and no NAME.
bool SplitCommandLine(std::string_view line, CommandLine& out);

// The line is a quit the session would take (tooLong: it was cut, and is
// refused): what its owner's reader stops a think on.
bool IsQuit(std::string_view line, bool tooLong);

// The playouts gen_move_with_complexity spends for complexity n, 0..100.
std::uint64_t PlayoutsForComplexity(int n);

struct SessionSettings {
    EngineKind kind = EngineKind::Strong;
    int defaultTimeMs = 1000;  // gen_move's thinking time
    int threads = 0;           // the strong engine's threads (0: the machine's)
    int helperThreads = -1;    // the levels' helper threads (-1: the machine's)
    strong::Tuning tuning;     // the strong engine's search settings
    // When not 0, every gen_move* of the strong engine spends this fixed
    // playout count instead of its time or complexity (the fuzz target's
    // bound on its work).
    std::uint64_t fixedPlayouts = 0;
    // Not owned; when set, it outlives the session. Once it is true, every
    // think stops at once and answers the best dot found so far.
    const std::atomic<bool>* stop = nullptr;
};

class ProtocolSession {
public:
    explicit ProtocolSession(const SessionSettings& settings);

    // The answer to one line, without a line end; empty for a blank line.
    // tooLong: the line was cut at kMaxLineBytes and is refused.
    std::string Answer(std::string_view line, bool tooLong = false);

    // quit has been answered.
    bool Finished() const { return finished_; }
    // The game, once init has started one.
    bool HasGame() const { return hasGame_; }
    const GameRecord& Game() const { return game_; }

private:
    std::string Run(const CommandLine& cmd, bool& ok);
    bool GenMove(int color, const Budget& budget, std::string& reply);

    SessionSettings settings_;
    GameRecord game_;
    MoveChooser chooser_;
    bool hasGame_ = false;
    bool finished_ = false;
    std::uint64_t seed_ = 1;
};

}  // namespace kn::match
