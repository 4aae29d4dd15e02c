// The strong level's engine: a best-first tree search over random playouts.
//
// The engine answers "which dot would you play here for this side?" for any
// position the game's rules reached (the board, chains, Area and log as the
// turn cycle leaves them). It never answers an occupied or captured
// crossing; it answers column 0 only when no free crossing is left.
//
// The search (engine/search_tree.h): one UCT tree with RAVE per thread,
// grown from the same root; tree moves are the free crossings next to a
// dot, a new child that captures at once or takes away the other side's
// capture starts with won visits, and a playout plays the free crossings
// within two of a dot in a shuffled order and is scored by the captures.
// After the search the root's dot is checked: one that gives the other
// side a capture at once gives way to a well-visited dot that does not, a
// won ladder (engine/ladder.h) is played and a refused one not started.
// In a game the playouts call lost, a dynamic komi counts a smaller loss as
// a win. What the search is tuned by comes with the limits
// (engine/tuning.h); the engine reads nothing from its surroundings.
//
// An Engine keeps its tables (the tree, the threads' playout boards) from
// one call to the next: the owner (the window's host, the engine mode, a
// match game) keeps one Engine per game and asks it move after move, so
// that the tree below the dots played since the last call is reused. All
// its trees together hold at most the tuning's memory bound (256 MB by
// default), shared by the threads' trees, each grown only as it needs;
// a tree that reaches its share recycles its least visited nodes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

#include "core/game_state.h"
#include "engine/tuning.h"

namespace kn::strong {

inline constexpr int kMaxThreads = 8;

struct Limits {
    // Thinking time per move, in milliseconds; used when playouts is 0.
    int timeMs = 1000;
    // A fixed number of playouts instead of a time budget. With a fixed
    // count and seed the answer is the same every time for the same
    // position, whatever the machine: the search grows `threads` trees (4
    // when threads is 0) with fixed shares of the count, from a fresh root
    // (unless keepTree below), and merges their roots.
    std::uint64_t playouts = 0;
    std::uint64_t seed = 1;
    // With a fixed count: keep the subtree below the dots played since the
    // last call, as a timed search does, and count its visits towards the
    // count, so that a walk through a game position by position (the
    // review) runs only the playouts a position lacks. The same calls in
    // the same order, from a forgotten tree, give the same answers.
    bool keepTree = false;
    // Threads to think on; 0 means as many as the machine has, up to
    // kMaxThreads.
    int threads = 0;
    // The search's settings; the defaults are what measured best.
    Tuning tuning;
};

struct Suggestion {
    int col = 0, row = 0;          // the dot; col 0: no free crossing left
    std::uint64_t playouts = 0;    // playouts run for this answer
    std::uint64_t rootVisits = 0;  // the root's visits, those kept from earlier answers included
    double winRate = 0;            // the side's expected result, 0..1
    // The side's result over every playout through the root's children
    // (its dots as the search tried them), 0..1; 0.5 before any.
    double rootWinRate = 0.5;
    int elapsedMs = 0;
};

// Called every few milliseconds on the calling thread with the share of the
// budget spent (0..100); returning false stops the search at once (the best
// dot found so far is still answered).
using Poll = std::function<bool(int percent)>;

class Engine {
public:
    Engine();
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // The dot `side` (1 Red, 2 Green) should play in position s.
    Suggestion Think(const GameState& s, int side, const Limits& limits, const Poll& poll = {});

    // Forgets the tree (a new game, a loaded one); the tables stay.
    void Forget();

    // The memory the trees hold now, all threads' together: within the
    // bound of the last search's tuning (Tuning::memoryMb) once it ran.
    std::size_t MemoryBytes() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace kn::strong
