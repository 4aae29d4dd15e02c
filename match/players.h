// The players of a match: the levels and the strong engine in-process, or
// an external program that speaks the engine protocol.
//
// The match asks every player the same three things: a new game, every dot
// played (by either side, its own included: a suggestion places nothing),
// and the dot it plays now. Before a game both players are launched, so that
// an external program that ends at once is seen to have ended while the
// other is still being asked. Each player keeps its own copy of the game, as
// an external program keeps its own, so a player that misbehaves cannot
// spoil the referee's game. A false answer comes with the reason, worded
// for the match's report.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

#include "engine/tuning.h"

namespace kn::match {

struct EngineChoice {
    enum class Type { Level2, Level3, Strong, Command };
    Type type = Type::Level2;
    std::string text;     // as it was given: "level2", "cmd:prog args", ...
    std::string command;  // for Command: the program and its arguments
};

// "level2", "level3", "strong" or "cmd:PROGRAM ARGS"; false with the reason
// for anything else.
bool ParseEngineChoice(const std::string& text, EngineChoice& out, std::string& error);

struct PlayerSettings {
    int threads = 1;         // the strong engine's threads
    int helperThreads = -1;  // the levels' helper threads (-1: the machine's)
    strong::Tuning tuning;   // the strong engine's search settings
    // How long an external program may take over an answer: a move's time
    // plus this, any other answer this.
    int graceMs = 10000;
};

class Player {
public:
    virtual ~Player() = default;
    // Makes it ready for a new game: an external program is started afresh.
    virtual bool Launch(std::string& error) = 0;
    // A new game on a size x size field; seed for players that use one.
    virtual bool NewGame(int size, std::uint64_t seed, std::string& error) = 0;
    // side's dot (1 Red, 2 Green) was played at (col, row), from 1.
    virtual bool Played(int side, int col, int row, std::string& error) = 0;
    // The dot side plays now, thinking for timeMs.
    virtual bool Choose(int side, int timeMs, int& col, int& row, std::string& error) = 0;
    // Whether it has ended by itself since it was launched, though nobody
    // asked it to (an external program that exited or was killed): then the
    // moment it ended and what it ended with. A player in this process
    // never ends so.
    virtual bool EndedUnasked(std::chrono::steady_clock::time_point& when, std::string& why) const = 0;
};

std::unique_ptr<Player> MakePlayer(const EngineChoice& choice, const PlayerSettings& settings);

}  // namespace kn::match
