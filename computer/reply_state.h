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
#include "computer/search_position.h"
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
    std::uint8_t Opponent = 0;       // the computer's side
    ThreatGrid ThreatTable{};        // threat marks, then chain labels
    ThreatGrid SearchTable{};        // working copy inside one threat search
    bool AnyThreat = false;          // a first-series search found a capture
    std::uint16_t ThreatCount = 0;   // marks made this reply; the progress total
    bool Found = false;              // result flag of the last step that sets it
    std::uint8_t BestCol = 0, BestRow = 0;
    std::int16_t SearchScore = 0;
    std::int16_t ReplyPeak = 0;      // the human's best answer at the first ply
    std::int16_t HumanChain = 0, ComputerChain = 0;
    // The crossings the plies below the human's first answer may take,
    // those of the two chains' marks still free once that answer stood,
    // in scan order: deeper dots only fill crossings. Valid while the dot
    // of ply belowDepth - 1 it was listed under is on the board.
    std::uint16_t belowCells[SearchPosition::kCells];
    int belowCount = 0;
    int belowDepth = 0;
    bool belowValid = false;
    std::uint32_t belowSeen[SearchPosition::kCells]{};  // == belowStamp: in belowCells
    std::uint32_t belowStamp = 0;
    std::uint16_t ProgressDone = 0, ProgressTotal = 0;
    // The reply reads ReplyPeak only as ReplyPeak != 0 when SearchScore
    // is 0: with this set, the look-ahead keeps just that exact.
    bool peakSignOnly = false;
    std::uint8_t ProbeCol = 0, ProbeRow = 0;
    std::uint64_t TrialDots = 0;     // trial dots placed by the searches (benchmark)

    // The searches' own copy of the position, for their trial dots. The
    // game does not change during a reply, so a reply loads it once
    // (positionLoaded) and every search starts from it with its undo log
    // empty; a search called on its own loads it itself.
    SearchPosition pos;
    bool positionLoaded = false;

    // The threat search's last level looks only where a dot may close: at
    // the candidates that could make a closing pair when the search began
    // (mayPair) and next to the trial dots of the line above it (line).
    std::uint16_t mayPair[SearchPosition::kCells];
    int mayPairCount = 0;
    // The candidates of the window when the search began, in scan order.
    std::uint16_t firstCandidates[SearchPosition::kCells];
    int firstCandidateCount = 0;
    int line[4] = {};
    int lineDepth = 0;
    std::uint32_t leafSeen[SearchPosition::kCells]{};
    std::uint32_t leafStamp = 0;
    // Below the level-2 dot q, the last level looks only where something
    // can have changed (leafMode: 0 q is not quiet for the regions and
    // merges chains; 1 quiet, merging none; 2 quiet, merging some; 3 not
    // quiet, merging none; see SearchPosition::RegionQuiet). It knows the
    // last-level dots as they stood before q: which captured (capturing),
    // which passed the closing test, what they captured then and where
    // their capture searches looked (valid where surveyed == surveyStamp).
    int leafMode = 0;
    // Whether q's trial capture changed the board around it, and where;
    // the undo log holds q and what it changed from qMark on.
    bool qChanged = false;
    SearchPosition::Box qChangedBox{};
    int qMark = 0;
    // The surveyed dots that captured nothing whose listed crossings hold
    // q or one q's capture changed (== touchedStamp), found once per last
    // level when first asked for.
    std::uint32_t touched[SearchPosition::kCells]{};
    std::uint32_t touchedStamp = 0;
    bool touchedFound = false;
    std::uint16_t capturing[SearchPosition::kCells];
    int capturingCount = 0;
    // For every crossing, the dots that passed then but captured nothing
    // whose capture searches looked at it (look): q changes what such a dot
    // finds only where it stands on one of its crossings or captures
    // there. A dot's fresh crossings are listed in lookPool at lookUsed;
    // lookUsed counts every crossing filed, so that the links fit. The
    // dots whose crossings did not fit are `unlisted`.
    static constexpr std::uint32_t kLookPool = 1u << 16;
    static constexpr int kLookPerDot = 512;
    // Dots filed under crossings: for each crossing, a list of links
    // (valid where stamp equals the stamp they were filed under).
    struct LookIndex {
        struct Link {
            std::uint16_t cell;
            std::uint32_t next;  // index + 1 of the next link, 0 at the end
        };
        Link links[kLookPool];
        std::uint32_t linkCount = 0;
        std::uint32_t first[SearchPosition::kCells];
        std::uint32_t stamp[SearchPosition::kCells]{};
        // Files x under each of the `count` crossings of `list`.
        void File(int x, const std::uint16_t* list, int count, std::uint32_t now) {
            for (int k = 0; k < count; ++k) {
                const int n = list[k];
                if (stamp[n] != now) {
                    stamp[n] = now;
                    first[n] = 0;
                }
                links[linkCount] = {static_cast<std::uint16_t>(x), first[n]};
                first[n] = ++linkCount;
            }
        }
        // Calls visit(x) for every dot filed under crossing n.
        template <typename Visit>
        void ForEachUnder(int n, std::uint32_t now, Visit&& visit) const {
            if (stamp[n] != now) return;
            for (std::uint32_t link = first[n]; link != 0; link = links[link - 1].next) visit(links[link - 1].cell);
        }
    };
    std::uint16_t lookPool[kLookPool];
    std::uint32_t lookUsed = 0;
    LookIndex look;
    // How each surveyed dot that captured nothing has its crossings filed:
    // lookKind 1 in look, 2 in baseLook (baseIndexed), 0 not at all.
    std::uint8_t lookKind[SearchPosition::kCells];
    std::uint16_t unlisted[SearchPosition::kCells];
    int unlistedCount = 0;
    // The same lists and index for the first position's survey (valid
    // under baseStamp); a dot of the survey under a first dot that takes
    // its capture from there is filed there alone (baseIndexed ==
    // surveyStamp).
    std::uint16_t baseLookPool[kLookPool];
    std::uint32_t baseLookUsed = 0;
    std::int16_t baseLookCount[SearchPosition::kCells];
    LookIndex baseLook;
    std::uint32_t baseIndexed[SearchPosition::kCells]{};
    // The dots that passed the closing test then, in the order found.
    std::uint16_t closedList[SearchPosition::kCells];
    int closedCount = 0;
    // The chains (root + 1) of the ring neighbours of the dots that passed
    // then, and of the dots that did not pass but touch two chains or more
    // with two chained neighbours two apart (junctions): only when a dot
    // merges two of those chains can they start to pass, and a dot that
    // passed can stop passing only when a chain it touches merges. For
    // every chain, the list of the junctions touching it.
    std::uint16_t ringRoots[SearchPosition::kCells][8];
    std::uint8_t ringRootCount[SearchPosition::kCells];
    struct JunctionLink {
        std::uint16_t cell;
        std::uint32_t next;  // index + 1 of the next link of the chain, 0 at the end
    };
    JunctionLink junctionLinks[SearchPosition::kCells * 8];
    std::uint32_t junctionLinkCount = 0;
    std::uint32_t junctionFirst[SearchPosition::kCells + 1];  // by root + 1: first link + 1
    std::uint16_t junctionLength[SearchPosition::kCells + 1];
    std::uint32_t junctionStamp[SearchPosition::kCells + 1]{};  // valid where == surveyStamp
    // The chains (root + 1) the level-2 dot merged, as they were before it.
    int mergedRoots[8] = {};
    int mergedCount = 0;
    // A depth-3 search's survey of the first position, which the survey
    // under each first dot copies where that dot cannot have changed it
    // (valid where baseSurveyed == baseStamp).
    bool baseCloses[SearchPosition::kCells];
    std::uint16_t baseRingRoots[SearchPosition::kCells][8];
    std::uint8_t baseRingCount[SearchPosition::kCells];
    std::int16_t baseTaken[SearchPosition::kCells];
    SearchPosition::Box baseLooked[SearchPosition::kCells];
    std::uint32_t baseSurveyed[SearchPosition::kCells]{};
    std::uint32_t baseStamp = 0;
    std::int16_t takenBefore[SearchPosition::kCells];
    SearchPosition::Box lookedBefore[SearchPosition::kCells];
    std::uint32_t surveyed[SearchPosition::kCells]{};
    std::uint32_t surveyStamp = 0;
    // A depth-3 threat search's look at its first position: how quiet each
    // candidate's dot is there (SearchPosition::RegionQuiet), where its own
    // trial capture searched (ownLooked) and what it found, and which dots of its 5 x 5 block
    // pass the closing test once it stands, with what they capture and
    // where their searches looked (nearCells[nearStart[i]] on, nearCount[i]
    // of them). farFrom is the quiet first dot of the line, or -1.
    std::uint32_t pairsSurveyed[SearchPosition::kCells]{};  // == pairsStamp: a candidate then
    std::uint32_t pairsStamp = 0;
    std::int8_t quietFirst[SearchPosition::kCells];
    SearchPosition::Box ownLooked[SearchPosition::kCells];
    bool ownCloses[SearchPosition::kCells];   // its closing test passed
    bool ownChanged[SearchPosition::kCells];  // its trial capture changed the board
    struct NearCell {
        std::uint16_t cell;
        std::int16_t taken;
        SearchPosition::Box looked;
    };
    std::uint32_t nearStart[SearchPosition::kCells];
    std::uint8_t nearCount[SearchPosition::kCells];
    NearCell nearCells[SearchPosition::kCells * 24];
    int farFrom = -1;
    // The second dots of a depth-3 search that may still have something
    // below them under a quiet first dot far from them (threats.cpp,
    // RunSecondsBelowQuiet), in scan order.
    std::uint16_t liveSeconds[SearchPosition::kCells];
    int liveSecondCount = 0;
    // The line's first dot in a depth-3 search: how many chains it merged,
    // and whether (and where) its trial capture changed the board.
    int first = -1;
    int firstMerged = 0;
    int firstRoots[8] = {};
    // The chains (root + 1) with a dot within four crossings of each
    // candidate in the first position, up to kManyRoots of them (a count
    // of kManyRoots + 1 means more): a first dot that merges none of them
    // leaves every closing test of that candidate's block as it was.
    static constexpr int kManyRoots = 16;
    std::uint16_t nearRoots[SearchPosition::kCells][kManyRoots];
    std::uint8_t nearRootCount[SearchPosition::kCells];
    bool firstChanged = false;
    SearchPosition::Box firstChangedBox{};
    // Whether the level-2 dot's block is judged as it was in the first
    // position (nearCells) away from the first dot's block: its closing
    // tests (nearTests), and the captures where their searches saw nothing
    // of the first dot (nearCaptures). nearValid: both, and the level-2 dot
    // itself joins and captures as it did then.
    bool nearValid = false;
    bool nearTests = false;
    bool nearCaptures = false;
    // The last-level dots whose capture nearCells gives, for this line,
    // and those nearCells lists at all (nearListed == nearKnownStamp).
    std::uint32_t nearListed[SearchPosition::kCells]{};
    std::uint32_t nearKnown[SearchPosition::kCells]{};
    std::uint32_t nearKnownStamp = 0;
    std::int16_t nearTaken[SearchPosition::kCells];
    // Last-level dots that would capture before the quiet dot if only
    // their closing test passed, found as they are needed.
    std::uint32_t latentSeen[SearchPosition::kCells]{};
    bool latent[SearchPosition::kCells];
    std::uint32_t latentStamp = 0;

    // The look-ahead's crossings: every marked one in scan order, and each
    // mark with its crossings, sorted by mark and then in scan order.
    std::uint16_t markedCells[SearchPosition::kCells];
    int markedCount = 0;
    struct MarkedCell {
        std::int16_t mark;
        std::uint16_t cell;
    };
    MarkedCell byMark[2 * SearchPosition::kCells];
    int byMarkCount = 0;
    // SearchPosition::MayPair of each marked crossing for each side as the
    // look-ahead began, and the line's dots since: only a dot of the side
    // next to a crossing changes its answer.
    bool mayPairFirst[3][SearchPosition::kCells];
    int plyCell[kMaxLineDots] = {};
    int plySide[kMaxLineDots] = {};
    bool plyMerged[kMaxLineDots] = {};   // the dot joined two chains or more
    bool plyCounted[kMaxLineDots] = {};  // the dot is counted in lineInRing, lineInBlock
    int plyDepth = 0;
    // The look-ahead's depth, the level of its root ply (SearchReply).
    int rootDepth = 0;
    // For each depth of the look-ahead, the dot that last cut a ply there
    // short (-1: none yet): tried first on the next ply at that depth.
    // SearchReply clears it.
    int killer[kMaxLineDots];
    // For each side and crossing, how many dots of that side in the line
    // stand in its ring (or on it) and in its 5 x 5 block.
    std::uint8_t lineInRing[3][SearchPosition::kCells]{};
    std::uint8_t lineInBlock[3][SearchPosition::kCells]{};
    // The closing tests of the look-ahead's position as it began, found as
    // they are needed (valid where firstClosesStamp == lookAheadStamp): a
    // dot's test is the same wherever the line's dots of its side merged
    // no chains and stand outside its 5 x 5 block.
    bool firstCloses[3][SearchPosition::kCells];
    // For each side and marked crossing, the chains (root + 1) with a dot
    // in its 5 x 5 block as the look-ahead began, up to kBlockChains of
    // them (kManyBlockChains: more).
    static constexpr int kBlockChains = 8;
    static constexpr std::uint8_t kManyBlockChains = 0xFF;
    std::uint16_t blockChains[3][SearchPosition::kCells][kBlockChains];
    std::uint8_t blockChainCount[3][SearchPosition::kCells];
    std::uint32_t firstClosesStamp[3][SearchPosition::kCells]{};
    std::uint32_t lookAheadStamp = 0;

    // What each dot of the line changed on the board besides its own
    // crossing, when it changed anything (plyChanged).
    bool plyChanged[kMaxLineDots] = {};
    SearchPosition::Box plyBox[kMaxLineDots]{};

    // The human's closing tests on the look-ahead's last ply, by the
    // crossing and the human dots of the line: a closing test reads only
    // chains, and the computer's dots change none of the human's.
    struct ClosesSlot {
        std::uint64_t key;
        std::uint32_t stamp;  // == lookAheadStamp: found in this look-ahead
        bool closes;
    };
    // A look-ahead uses the first 2^closesBits slots, more for more marked
    // crossings; the first closesCleared of them have been cleared in
    // this reply.
    static constexpr int kClosesBits = 16;
    ClosesSlot closesSlots[1 << kClosesBits];
    int closesBits = 10;
    int closesCleared = 0;

    // The capture last found for each crossing on the last ply, with the
    // line it was found under: it stands under another line wherever no dot
    // past the plies the two lines share, nor what that dot's trial capture
    // changed, lies where the capture's searches looked.
    struct LastPlyCell {
        std::uint32_t stamp;  // == lookAheadStamp: found in this look-ahead
        std::int16_t taken;
        std::uint8_t depth;
        std::uint16_t cell[kMaxLineDots];
        std::uint8_t side[kMaxLineDots];
        bool changed[kMaxLineDots];
        SearchPosition::Box box[kMaxLineDots];
        SearchPosition::Box looked;
        SearchPosition::Box enclosed;  // the regions its searches found enclosed
        // The regions the capture took, keptRegions[regionsAt..) of
        // `regionCount` crossings (-1: too many to keep), while the pool
        // is still on lap regionsLap.
        std::uint32_t regionsLap;
        std::uint32_t regionsAt;
        std::int32_t regionCount;
        // What a computer's capture changed besides its dot, and where
        // (the same wherever its regions are taken again).
        bool ownChanged;
        SearchPosition::Box ownBox;
    };
    // By the dot's side - 1: the human's dots on the last ply, the
    // computer's on the ply above it.
    LastPlyCell lastPly[2][SearchPosition::kCells];  // valid where marked for this look-ahead
    // The pool of those regions, filled in turn and started over on the
    // next lap when it runs short; a lap's regions are gone with it.
    static constexpr int kKeptRegionCells = 1 << 17;
    std::uint16_t keptRegions[kKeptRegionCells];
    // The computer's dot above the last ply whose kept regions are not yet
    // on the board (-1: none), with where they lie in the pool; and the
    // crossings of the regions last looked up (== regionMapStamp).
    int pendingCell = -1;
    int pendingSide = 0;
    std::uint32_t pendingAt = 0;
    int pendingCount = 0;
    std::uint32_t regionMap[SearchPosition::kCells]{};
    std::uint32_t regionMapStamp = 0;
    int regionMapCell = -1;
    std::uint32_t regionMapAt = 0, regionMapLap = 0;
    std::uint32_t keptRegionsLap = 1;
    int keptRegionsUsed = 0;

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
