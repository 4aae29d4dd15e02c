// The working state of one computer reply, shared by its searches.
//
// A reply runs the threat searches, the threat labelling, the look-ahead and
// the gap test one after another on a private copy of the game; they all
// read and write this one value. Nothing of it outlives the reply.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>

#include "computer/helper_tables.h"
#include "computer/look_ahead_scratch.h"
#include "computer/search_position.h"
#include "computer/survey_scratch.h"
#include "computer/threat_scratch.h"
#include "core/game_state.h"
#include "core/levels.h"
#include "core/platform.h"

namespace kn {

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

// What a helper thread found for a run of first dots of a depth-3 threat
// search, in the order the search tries them: for each first dot its own
// capture and its second dots, for each second dot its own capture and
// the last dots that captured below it. The helper marks only those last
// dots in its own copy of the marks, so it tries every dot the search
// would try, and more; the search then replays the record against the
// real marks (threats.cpp).
struct ThreatRecording {
    struct First {
        std::uint16_t cell;
        std::int16_t own;
        std::uint32_t secondBegin, secondEnd;
    };
    struct Second {
        std::uint16_t cell;
        std::int16_t own;
        std::uint32_t leafBegin, leafEnd;
    };
    struct Leaf {
        std::uint16_t cell;
        std::int16_t taken;
    };
    static constexpr std::uint32_t kSeconds = 1u << 18, kLeaves = 1u << 18;
    First first[kTableSize * kTableSize];
    Second second[kSeconds];
    Leaf leaf[kLeaves];
    std::uint32_t firstCount = 0, secondCount = 0, leafCount = 0;
    bool full = false;  // a table ran out: the record ends at the last whole first dot
};

struct SearchHelper;  // search_helper.h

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

    // The searches' own copy of the position, for their trial dots. The
    // game does not change during a reply, so a reply loads it once
    // (positionLoaded) and every search starts from it with its undo log
    // empty; a search called on its own loads it itself.
    SearchPosition pos;
    bool positionLoaded = false;

    // Each search's own scratch, next to its code.
    ThreatScratch threat;    // the threat searches (threat_scratch.h)
    FirstSurvey survey;      // a depth-3 threat search's first position (survey_scratch.h)
    LookAheadScratch ahead;  // the look-ahead (look_ahead_scratch.h)

    // In a helper thread's state: where it records instead of marking, and
    // the flag that tells it to stop. In the reply's state: the helpers,
    // each made when a search first needs it.
    ThreatRecording* recording = nullptr;
    const std::atomic<bool>* cancel = nullptr;
    bool helperless = false;  // a helper's own state, or a search kept to one thread
    // Below these many first dots a depth-3 threat search, or the
    // look-ahead, runs alone: starting a thread and copying the search
    // would cost more than it saves. A search gets one helper more for
    // every half of that many first dots beyond it, up to one fewer than
    // the machine has processors, kMaxHelpers, and helperLimit when that
    // is not negative.
    int threatHelperMinimum = 160;
    int lookAheadHelperMinimum = 24;
    static constexpr int kMaxHelpers = HelperTables::kCount;
    int helperLimit = -1;
    std::shared_ptr<SearchHelper> helpers[kMaxHelpers];

    // The window, for letting its events run and for the progress bar; a
    // search run without one (tests) does neither.
    Host* host = nullptr;
    bool eventsRan = false;
    std::uint32_t dotsSinceClock = 0;  // trial dots since the clock was last read
    std::chrono::steady_clock::time_point lastEvents{};
};

// Clears the threat marks.
void ClearThreatTable(ReplyState& rs);

// The search position as the game stands, for the next search.
void StartFromGame(const GameState& s, ReplyState& rs);

// Called after every trial dot: lets the window's pending events run, at
// most every 15 ms. When the window asks to close, or a helper is told to
// stop, the search's copy stops being busy, so every search returns at
// once and the reply is placed. Trial dots take well under a microsecond:
// after the first one, the clock and the stop flag are looked at only
// every kDotsPerCheck of them, and a search with neither a window nor a
// stop flag has nothing to do here; both are checked inline.
void LetWindowEventsRun(GameState& s, ReplyState& rs);
inline void LetEventsRun(GameState& s, ReplyState& rs) {
    constexpr std::uint32_t kDotsPerCheck = 32;
    if (rs.host == nullptr && rs.cancel == nullptr) return;
    if (rs.eventsRan && ++rs.dotsSinceClock < kDotsPerCheck) return;
    LetWindowEventsRun(s, rs);
}

}  // namespace kn
