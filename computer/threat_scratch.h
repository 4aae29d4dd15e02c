// The threat search's scratch (threats.cpp, threat_last_level.cpp): the
// line of trial dots, the last level's view of where something can have
// changed below the line's dots, and its own survey below the first dot.
//
// Every cache here is valid only under the line it was found for: the
// stamps (leafSeen, touched, surveyStamp, nearKnownStamp) are counted
// on whenever the line's dot they depend on changes, and the tests in
// threat_reuse.h decide where a finding from above still holds.
#pragma once

#include <cstdint>

#include "computer/search_position.h"
#include "computer/stamped_set.h"
#include "computer/survey_scratch.h"

namespace kn {

// What the level-2 dot q can have changed for the last level below it:
// whether it is quiet for the regions (SearchPosition::RegionQuiet) and
// whether it merges chains of its ring. The first three follow
// RegionQuiet's answer (LeafModeOf).
enum class LeafMode : std::uint8_t {
    NotQuietMerging = 0,
    QuietMergingNone = 1,
    QuietMerging = 2,
    NotQuietMergingNone = 3,
};
// q may have opened or closed a region: the dots that captured nothing
// before must be looked at again where q touches what they looked at.
constexpr bool MayChangeRegions(LeafMode m) {
    return m == LeafMode::NotQuietMerging || m == LeafMode::NotQuietMergingNone;
}
// The leaf mode a dot of the given quietness starts with.
constexpr LeafMode LeafModeOf(Quietness q) {
    return q == Quietness::NotQuiet     ? LeafMode::NotQuietMerging
           : q == Quietness::QuietAlone ? LeafMode::QuietMergingNone
                                        : LeafMode::QuietMerging;
}
// q merged chains: dots that did not pass the closing test may pass now.
constexpr bool MergesChains(LeafMode m) { return m == LeafMode::NotQuietMerging || m == LeafMode::QuietMerging; }

// Where a surveyed dot that captured nothing has its crossings filed.
enum class LookKind : std::uint8_t {
    NotFiled = 0,
    InLook = 1,      // ThreatScratch::look
    InBaseLook = 2,  // FirstSurvey::baseLook, under baseIndexed
};

struct ThreatScratch {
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
    StampedSet<SearchPosition::kCells> leafSeen;
    // Below the level-2 dot q, the last level looks only where something
    // can have changed (leafMode). It knows the
    // last-level dots as they stood before q: which captured (capturing),
    // which passed the closing test, what they captured then and where
    // their capture searches looked (valid where surveyed == surveyStamp).
    LeafMode leafMode = LeafMode::NotQuietMerging;
    // Whether q's trial capture changed the board around it, and where;
    // the undo log holds q and what it changed from qMark on.
    bool qChanged = false;
    SearchPosition::Box qChangedBox{};
    int qMark = 0;
    // The surveyed dots that captured nothing whose listed crossings hold
    // q or one q's capture changed, found once per last
    // level when first asked for.
    StampedSet<SearchPosition::kCells> touched;
    bool touchedFound = false;
    std::uint16_t capturing[SearchPosition::kCells];
    int capturingCount = 0;
    // For every crossing, the dots that passed then but captured nothing
    // whose capture searches looked at it (look): q changes what such a dot
    // finds only where it stands on one of its crossings or captures
    // there. A dot's fresh crossings are listed in lookPool at lookUsed;
    // lookUsed counts every crossing filed, so that the links fit. The
    // dots whose crossings did not fit are `unlisted`.
    static constexpr int kLookPerDot = 512;
    std::uint16_t lookPool[kLookPool];
    std::uint32_t lookUsed = 0;
    LookIndex look;
    // How each surveyed dot that captured nothing has its crossings filed:
    LookKind lookKind[SearchPosition::kCells];
    std::uint16_t unlisted[SearchPosition::kCells];
    int unlistedCount = 0;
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
    // The last level's own survey below the first dot: what each dot
    // captured then and where its capture searches looked (valid where
    // surveyed == surveyStamp).
    std::int16_t takenBefore[SearchPosition::kCells];
    SearchPosition::Box lookedBefore[SearchPosition::kCells];
    std::uint32_t surveyed[SearchPosition::kCells]{};
    std::uint32_t surveyStamp = 0;
    // The quiet first dot of the line, or -1.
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
};

}  // namespace kn
