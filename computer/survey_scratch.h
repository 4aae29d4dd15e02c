// A depth-3 threat search's survey of its first position (threat_survey.cpp):
// what each candidate and each crossing that may close does there, found
// once before the search's first dot and read below every first dot where
// that dot cannot have changed it (threat_reuse.h says where).
//
// Its caches hold under a stamp: an entry is valid where its stamp equals
// the search's (baseStamp for the first position; the candidates' pairs
// and the latent dots are StampedSets), so a new search "clears" them by
// counting the stamp on.
#pragma once

#include <cstdint>

#include "computer/search_position.h"
#include "computer/stamped_set.h"

namespace kn {

// The lists of crossings the dots' capture searches looked at are kept in
// pools of this many entries.
inline constexpr std::uint32_t kLookPool = 1u << 16;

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

struct FirstSurvey {
    // The same lists and index for the first position's survey (valid
    // under baseStamp); a dot of the survey under a first dot that takes
    // its capture from there is filed there alone (baseIndexed ==
    // surveyStamp).
    std::uint16_t baseLookPool[kLookPool];
    std::uint32_t baseLookUsed = 0;
    std::int16_t baseLookCount[SearchPosition::kCells];
    LookIndex baseLook;
    std::uint32_t baseIndexed[SearchPosition::kCells]{};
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
    // A depth-3 threat search's look at its first position: how quiet each
    // candidate's dot is there (SearchPosition::RegionQuiet), where its own
    // trial capture searched (ownLooked) and what it found, and which dots of its 5 x 5 block
    // pass the closing test once it stands, with what they capture and
    // where their searches looked (nearCells[nearStart[i]] on, nearCount[i]
    // of them).
    StampedSet<SearchPosition::kCells> pairsSurveyed;  // a candidate then
    Quietness quietFirst[SearchPosition::kCells];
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
    // The chains (root + 1) with a dot within four crossings of each
    // candidate in the first position, up to kManyRoots of them (a count
    // of kManyRoots + 1 means more): a first dot that merges none of them
    // leaves every closing test of that candidate's block as it was.
    static constexpr int kManyRoots = 16;
    std::uint16_t nearRoots[SearchPosition::kCells][kManyRoots];
    std::uint8_t nearRootCount[SearchPosition::kCells];
    // Last-level dots that would capture before the quiet dot if only
    // their closing test passed, found as they are needed.
    StampedSet<SearchPosition::kCells> latentSeen;
    bool latent[SearchPosition::kCells];
};

}  // namespace kn
