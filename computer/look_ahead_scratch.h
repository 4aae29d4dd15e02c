// The look-ahead's scratch (reply_search.cpp): the line of plies, what each
// marked crossing answers as the look-ahead began, and the caches of the
// last two plies.
//
// Its caches hold for one look-ahead (lookAheadStamp), each under its own
// condition: a closing test while no dot of the line of that side merged
// chains or stands in the crossing's block (firstCloses, closesSlots), a
// last-ply capture while no dot past the plies two lines share touched
// where its searches looked (lastPly), kept regions while their pool is on
// the same lap (keptRegionsLap).
#pragma once

#include <cstdint>

#include "computer/search_position.h"
#include "computer/stamped_set.h"
#include "core/levels.h"

namespace kn {

struct LookAheadScratch {
    // The crossings the plies below the human's first answer may take,
    // those of the two chains' marks still free once that answer stood,
    // in scan order: deeper dots only fill crossings. Valid while the dot
    // of ply belowDepth - 1 it was listed under is on the board.
    std::uint16_t belowCells[SearchPosition::kCells];
    int belowCount = 0;
    int belowDepth = 0;
    bool belowValid = false;
    StampedSet<SearchPosition::kCells> belowListed;  // the crossings in belowCells
    // The reply reads ReplyPeak only as ReplyPeak != 0 when SearchScore
    // is 0: with this set, the look-ahead keeps just that exact.
    bool peakSignOnly = false;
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
    // crossings of the regions last looked up.
    int pendingCell = -1;
    int pendingSide = 0;
    std::uint32_t pendingAt = 0;
    int pendingCount = 0;
    StampedSet<SearchPosition::kCells> regionMap;
    int regionMapCell = -1;
    std::uint32_t regionMapAt = 0, regionMapLap = 0;
    std::uint32_t keptRegionsLap = 1;
    int keptRegionsUsed = 0;
};

}  // namespace kn
