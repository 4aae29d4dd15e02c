// The working state of one computer reply, shared by its searches.
//
// A reply runs the threat searches, the threat labelling, the look-ahead and
// the gap test one after another on a private copy of the game; they all
// read and write this one value. Nothing of it outlives the reply.
#pragma once

#include <chrono>
#include <cstdint>

#include "core/game_state.h"
#include "core/platform.h"

namespace kn::reference {

// The starting best of every search: below any real value, and far enough
// below that a sequence counts only when its last dot captures.
inline constexpr int kNoScore = -1000;

// The mark of the quiet crossing. Marks are chain numbers (1 up to
// kChainsMetSize - 1) once labelled, so the quiet crossing carries a value
// no chain can have; the look-ahead then never mistakes it for a chain.
inline constexpr std::int16_t kQuietMark = -1;
static_assert(kChainsMetSize - 1 <= INT16_MAX, "chain numbers must fit a threat mark");

// [column][row][side], with the same indexing as the game's tables.
using ThreatGrid = std::int16_t[kTableSize][kTableSize][3];

struct ReplyState {
    std::uint8_t Opponent = 0;      // the computer's side
    ThreatGrid ThreatTable{};       // threat marks, then chain labels
    ThreatGrid SearchTable{};       // working copy inside one threat search
    bool AnyThreat = false;         // a first-series search found a capture
    std::uint16_t ThreatCount = 0;  // marks made this reply; the progress total
    bool Found = false;             // result flag of the last step that sets it
    std::uint8_t BestCol = 0, BestRow = 0;
    std::int16_t SearchScore = 0;
    std::int16_t ReplyPeak = 0;  // the human's best answer at the first ply
    std::int16_t HumanChain = 0, ComputerChain = 0;
    std::uint16_t ProgressDone = 0, ProgressTotal = 0;
    std::uint8_t ProbeCol = 0, ProbeRow = 0;
    std::uint64_t TrialDots = 0;  // trial dots placed by the searches (benchmark)

    // The window, for letting its events run and for the progress bar; a
    // search run without one (tests) does neither.
    Host* host = nullptr;
    bool eventsRan = false;
    std::chrono::steady_clock::time_point lastEvents{};
};

// Clears the threat marks.
void ClearThreatTable(ReplyState& rs);

// Called after every trial dot: lets the window's pending events run, at
// most every 15 ms. When the window asks to close, the search's copy stops
// being busy, so every search returns at once and the reply is placed.
void LetEventsRun(GameState& s, ReplyState& rs);

}  // namespace kn::reference
