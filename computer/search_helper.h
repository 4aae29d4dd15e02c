// Helper threads for the computer's largest searches.
//
// A search hands later shares of its first dots to helpers: each gets its
// own copy of the search state and of the game, works on it with no
// window (it never lets events run), and stops early when told to. The
// search waits for them in order with the window's events running, takes
// what each found from its record and goes on as if it had found it
// itself. A helper's tables are made once and kept by the host
// (HelperTables), as they are large.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

#include "computer/reply_state.h"
#include "core/game_state.h"

namespace kn {

// The look-ahead's first dots, handed out one at a time to whichever
// thread is free, the search's own included. The answers are kept by
// their place in the order, and the search takes them in that order.
struct RootShare {
    int count = 0;
    std::atomic<int> next{0};  // the next first dot to hand out
    // The best value over the answers the search has taken so far, all of
    // dots before any dot still to be handed out.
    std::atomic<int> prefixBest{0};
    struct Answer {
        std::int16_t own;
        std::int32_t answer;
    };
    Answer answers[SearchPosition::kCells];
    std::atomic<bool> ready[SearchPosition::kCells];
};

struct SearchHelper {
    ReplyState state;
    GameState game;
    // Which dots the helper tries: order[from..to) of the search's order.
    std::uint16_t order[SearchPosition::kCells];
    int from = 0, to = 0, side = 0, level = 0;
    int next = 0;  // the first index of order the helper's record does not cover
    // A depth-3 threat search's record (threats.cpp).
    ThreatRecording record;
    // The look-ahead's first dots, shared with the search (RootShare).
    struct RootShare* share = nullptr;
    std::atomic<bool> cancel{false};
    // Set when the work is over; the search waits on `finished` for it.
    bool done = false;
    std::mutex doneMutex;
    std::condition_variable finished;
    std::uint64_t dotsBefore = 0;
    std::thread thread;
};

// How many helpers a search of this many first dots is worth here: 0
// when it runs alone.
int HelpersFor(const ReplyState& rs, int firstDots, int minimum);

// Copies the search and the game for the reply's helper number `slot`
// (made the first time) and starts work(helper) on its own thread; null
// when no thread or memory can be had, and the search then does that
// share itself.
SearchHelper* StartHelper(const GameState& s, ReplyState& rs, int slot, const std::uint16_t* order, int from, int to,
                          int side, int level, void (*work)(SearchHelper&), RootShare* share = nullptr);

// Waits for the helper, letting the window's events run meanwhile (a
// close request stops the helper too), and counts its trial dots. False
// when the reply stopped being busy: the helper's record is then partial.
bool FinishHelper(GameState& s, ReplyState& rs, SearchHelper& h);

// Stops a helper whose work is no longer wanted and waits for its thread.
void AbandonHelper(SearchHelper& h);

}  // namespace kn
