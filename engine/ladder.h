// A solver for forced chases ("ladders"): the attacker plays only dots
// that threaten a capture, the defender answers each threat on the
// crossing that would close the ring (the only block there is), and the
// chase goes on next to the defender's new dot, along an edge or towards
// other dots, until the attacker captures or has two threats the defender
// cannot both block (won), or runs out of threats, or the defender
// captures on the way, a "ladder breaker" (refused).
//
// The boards for every ply are made once; a solve allocates nothing. A
// solve ends after a fixed number of dots tried or at the caller's
// deadline, undecided chases counting as refused.
#pragma once

#include <chrono>
#include <memory>

#include "engine/board.h"

namespace kn::strong {

class LadderSolver {
public:
    static constexpr int kMaxPlies = 30;    // attacker dots in one chase
    static constexpr int kMaxNodes = 6000;  // dots tried in one solve

    LadderSolver();

    // The attacker's first dot of a chase from `root` that is won, -1 when
    // none is found; `gain` the dots it captures at its end.
    int WinningChase(const Board& root, int attacker, int& gain, std::chrono::steady_clock::time_point until);
    // Whether the attacker's dot at `move` starts a chase (threatens a
    // capture) and whether that chase is won.
    bool StartsChase(const Board& root, int attacker, int move);
    bool ChaseWins(const Board& root, int attacker, int move, std::chrono::steady_clock::time_point until);
    // Whether the last ChaseWins went past its first threat: the attacker
    // found a second dot that threatens again. A single threat, blocked,
    // is a plain forcing dot, not a chase.
    bool WentOn() const { return longest_ >= 1; }

    // The free crossings where side's dot would capture now, at most `max`
    // of them in `where`; returns how many were found (up to max). With
    // `before`, only the threats that board did not have yet: a chase is
    // made of the threats its own dots make, and a capture left standing
    // elsewhere on the field neither starts one nor wins it.
    static int Threats(Board& b, int side, int* where, int max, Board* before = nullptr);

private:
    // Whether the attacker wins from boards_[2 * ply], the defender's
    // last dot at `near` (-1: anywhere next to the defender's dots).
    bool Chase(int ply, int attacker, int near, int& gain);
    // The attacker's dot at `move` on boards_[2 * ply], answered; true
    // when it wins.
    bool Try(int ply, int attacker, int move, int& gain);

    std::unique_ptr<Board[]> boards_;
    int nodes_ = 0;
    int longest_ = 0;  // the deepest ply whose dot threatened, this solve
    std::chrono::steady_clock::time_point until_;
};

}  // namespace kn::strong
