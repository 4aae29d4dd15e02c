#include "computer/reply_search.h"

#include <algorithm>
#include <cassert>
#include <cstring>
#include <memory>
#include <new>

#include "computer/search_helper.h"
#include "computer/search_position.h"

namespace kn {

int ProgressPosition(int done, int total) {
    if (total <= 0) return 100;  // never the case while the look-ahead runs
    const int whole = 100 * done / total;
    const int twiceRest = 2 * (100 * done % total);
    int position = whole;
    if (twiceRest > total || (twiceRest == total && whole % 2 == 1)) ++position;
    return position > 100 ? 100 : position;
}

namespace {

// Wider than any value a line can reach: a value counts captured dots.
constexpr int kWide = 1 << 20;

// The chains of side with a dot in the 5 x 5 block around i as the
// look-ahead begins (LookAheadScratch::blockChains).
void ListBlockChains(ReplyState& rs, int i, int side) {
    const SearchPosition& p = rs.pos;
    const int col = SearchPosition::Col(i), row = SearchPosition::Row(i);
    std::uint16_t* chains = rs.ahead.blockChains[side][i];
    int count = 0;
    for (int c = col - 2; c <= col + 2; ++c) {
        for (int r = row - 2; r <= row + 2; ++r) {
            if (c < 0 || c >= kTableSize || r < 0 || r >= kTableSize) continue;
            const int chain = p.ChainOf(SearchPosition::At(c, r), side);
            if (chain == 0) continue;
            bool met = false;
            for (int k = 0; k < count; ++k) met = met || chains[k] == chain;
            if (met) continue;
            if (count == LookAheadScratch::kBlockChains) {
                rs.ahead.blockChainCount[side][i] = LookAheadScratch::kManyBlockChains;
                return;
            }
            chains[count++] = static_cast<std::uint16_t>(chain);
        }
    }
    rs.ahead.blockChainCount[side][i] = static_cast<std::uint8_t>(count);
}

// Whether no two of the chains listed for i's block have become one
// along the line.
bool BlockChainsApart(const ReplyState& rs, int i, int side) {
    const int count = rs.ahead.blockChainCount[side][i];
    if (count == LookAheadScratch::kManyBlockChains) return false;
    int now[LookAheadScratch::kBlockChains];
    for (int k = 0; k < count; ++k) {
        now[k] = rs.pos.ChainOf(rs.ahead.blockChains[side][i][k] - 1, side);
        for (int j = 0; j < k; ++j)
            if (now[j] == now[k]) return false;
    }
    return true;
}

// The look-ahead's lists of marked crossings for the threat table as it
// stands.
void ListMarkedCrossings(ReplyState& rs) {
    const SearchPosition& p = rs.pos;
    rs.ahead.markedCount = 0;
    rs.ahead.byMarkCount = 0;
    for (int c = p.Left(); c <= p.Right(); ++c) {
        for (int r = p.Top(); r <= p.Bottom(); ++r) {
            const std::int16_t a = rs.ThreatTable[c][r][1], b = rs.ThreatTable[c][r][2];
            if (a == 0 && b == 0) continue;
            const auto cell = static_cast<std::uint16_t>(SearchPosition::At(c, r));
            rs.ahead.markedCells[rs.ahead.markedCount++] = cell;
            rs.ahead.mayPairFirst[1][cell] = p.MayPair(cell, 1);
            rs.ahead.mayPairFirst[2][cell] = p.MayPair(cell, 2);
            ListBlockChains(rs, cell, 1);
            ListBlockChains(rs, cell, 2);
            if (a != 0) rs.ahead.byMark[rs.ahead.byMarkCount++] = {a, cell};
            if (b != 0 && b != a) rs.ahead.byMark[rs.ahead.byMarkCount++] = {b, cell};
        }
    }
    std::sort(rs.ahead.byMark, rs.ahead.byMark + rs.ahead.byMarkCount,
              [](const LookAheadScratch::MarkedCell& x, const LookAheadScratch::MarkedCell& y) {
                  return x.mark != y.mark ? x.mark < y.mark : x.cell < y.cell;
              });
}

// SearchPosition::MayPair for the marked crossing i, from what it was when
// the look-ahead began unless a dot of the line's side stands next to it.
bool MayPairNow(const ReplyState& rs, int i, int side) {
    return rs.ahead.lineInRing[side][i] != 0 ? rs.pos.MayPair(i, side) : rs.ahead.mayPairFirst[side][i];
}

// Counts the line's dot of side at i in the rings and blocks it stands
// in (by +1, or -1 when it is taken back).
void CountInLine(ReplyState& rs, int i, int side, int by) {
    const int c = SearchPosition::Col(i), r = SearchPosition::Row(i);
    std::uint8_t* block = rs.ahead.lineInBlock[side];
    std::uint8_t* ring = rs.ahead.lineInRing[side];
    const auto step = static_cast<std::uint8_t>(by);  // wraps for -1
    if (c >= 2 && c + 2 < kTableSize && r >= 2 && r + 2 < kTableSize) {
        for (int dc = -2; dc <= 2; ++dc)
            for (int n = i + dc * kTableSize - 2; n <= i + dc * kTableSize + 2; ++n)
                block[n] = static_cast<std::uint8_t>(block[n] + step);
        for (int dc = -1; dc <= 1; ++dc)
            for (int n = i + dc * kTableSize - 1; n <= i + dc * kTableSize + 1; ++n)
                ring[n] = static_cast<std::uint8_t>(ring[n] + step);
        return;
    }
    for (int dc = -2; dc <= 2; ++dc) {
        for (int dr = -2; dr <= 2; ++dr) {
            if (c + dc < 0 || c + dc >= kTableSize || r + dr < 0 || r + dr >= kTableSize) continue;
            const int n = SearchPosition::At(c + dc, r + dr);
            rs.ahead.lineInBlock[side][n] = static_cast<std::uint8_t>(rs.ahead.lineInBlock[side][n] + by);
            if (dc >= -1 && dc <= 1 && dr >= -1 && dr <= 1)
                rs.ahead.lineInRing[side][n] = static_cast<std::uint8_t>(rs.ahead.lineInRing[side][n] + by);
        }
    }
}

// Places the look-ahead's dot of side at i and notes it in the line.
// `counted`: whether a ply below may read the line's rings and blocks;
// the computer's last ply has only the human's last ply below it, which
// reads the human's.
int PlaceInLine(ReplyState& rs, int i, int side, bool counted) {
    SearchPosition& p = rs.pos;
    const int mark = p.Mark();
    p.SetBoard(i, static_cast<std::uint8_t>(side));
    const int d = rs.ahead.plyDepth++;
    assert(d < kMaxLineDots);
    rs.ahead.plyCell[d] = i;
    rs.ahead.plySide[d] = side;
    rs.ahead.plyCounted[d] = counted;
    if (counted) CountInLine(rs, i, side, 1);
    int touched = 0;
    const int own = p.JoinDot(i, side, touched) ? p.CaptureAround(i, side) : 0;
    rs.ahead.plyMerged[d] = touched >= 2;
    rs.ahead.plyChanged[d] = p.BoardChangedSince(mark, i, rs.ahead.plyBox[d]);
    return own;
}

void TakeBackFromLine(ReplyState& rs, int mark) {
    rs.ahead.pendingCell = -1;
    const int d = --rs.ahead.plyDepth;
    if (d < rs.ahead.belowDepth) rs.ahead.belowValid = false;
    if (rs.ahead.plyCounted[d]) CountInLine(rs, rs.ahead.plyCell[d], rs.ahead.plySide[d], -1);
    rs.pos.Rollback(mark);
}

// The crossings carrying `mark` in either slot, in scan order.
struct MarkRange {
    const LookAheadScratch::MarkedCell* begin;
    const LookAheadScratch::MarkedCell* end;
};

MarkRange CellsMarked(const ReplyState& rs, std::int16_t mark) {
    if (mark == 0) return {nullptr, nullptr};
    const auto* first = rs.ahead.byMark;
    const auto* last = rs.ahead.byMark + rs.ahead.byMarkCount;
    const auto* lo = std::lower_bound(first, last, mark,
                                      [](const LookAheadScratch::MarkedCell& x, std::int16_t m) { return x.mark < m; });
    const auto* hi = std::upper_bound(lo, last, mark,
                                      [](std::int16_t m, const LookAheadScratch::MarkedCell& x) { return m < x.mark; });
    return {lo, hi};
}

// Calls visit(cell) for every crossing that may take a dot on this ply, in
// scan order, until it returns false: on the first two plies any marked
// crossing, deeper only the crossings of the chains of the line's first
// computer dot and first human answer; always an empty one.
template <typename Visit>
void ForEachEligible(const ReplyState& rs, bool firstPly, Visit&& visit) {
    const SearchPosition& p = rs.pos;
    const auto offer = [&](int cell) {
        if (p.Board(cell) != CellEmpty) return true;
        return visit(cell);
    };
    if (firstPly) {
        for (int k = 0; k < rs.ahead.markedCount; ++k)
            if (!offer(rs.ahead.markedCells[k])) return;
        return;
    }
    if (rs.ahead.belowValid) {
        for (int k = 0; k < rs.ahead.belowCount; ++k)
            if (!offer(rs.ahead.belowCells[k])) return;
        return;
    }
    MarkRange a = CellsMarked(rs, rs.HumanChain), b = CellsMarked(rs, rs.ComputerChain);
    while (a.begin != a.end || b.begin != b.end) {
        int cell;
        if (b.begin == b.end || (a.begin != a.end && a.begin->cell < b.begin->cell)) {
            cell = (a.begin++)->cell;
        } else if (a.begin == a.end || b.begin->cell < a.begin->cell) {
            cell = (b.begin++)->cell;
        } else {
            cell = a.begin->cell;
            ++a.begin;
            ++b.begin;
        }
        if (!offer(cell)) return;
    }
}

// Lists the crossings ForEachEligible offers below the first two plies,
// for as long as the dot just placed stands.
void ListEligibleBelow(ReplyState& rs) {
    rs.ahead.belowValid = false;
    rs.ahead.belowListed.Clear();
    int count = 0;
    ForEachEligible(rs, false, [&](int cell) {
        rs.ahead.belowCells[count++] = static_cast<std::uint16_t>(cell);
        rs.ahead.belowListed.Insert(cell);
        return true;
    });
    rs.ahead.belowCount = count;
    rs.ahead.belowDepth = rs.ahead.plyDepth;
    rs.ahead.belowValid = true;
}

// Whether ForEachEligible is known, without listing, to offer the
// crossing i, which it offered at this depth before: on the first two
// plies every marked crossing is offered, below them the ones listed.
bool KnownEligible(const ReplyState& rs, bool firstPly, int i) {
    if (rs.pos.Board(i) != CellEmpty) return false;
    if (firstPly) return true;
    return rs.ahead.belowValid && rs.ahead.belowListed.Contains(i);
}

// The line as the last ply sees it: how many dots of its side (the
// human's) it holds, whether one of them merged chains, and the key its
// closing tests are kept under (LookAheadScratch::closesSlots), made once for
// all its crossings.
struct LastPlyLine {
    int side = 0;
    int dotCount = 0;
    bool merged = false;
    bool keyed = false;  // few enough dots for a key
    std::uint64_t key = 0;
};

// A line's key holds its side (2 bits), up to kKeyedLineDots crossings of
// 13 bits and their count (2 bits); ClosesFor adds the tested crossing.
constexpr int kKeyedLineDots = 3;
static_assert(SearchPosition::kCells <= 1 << 13, "a crossing fits in 13 bits of a key");
static_assert(kKeyedLineDots <= 3, "the dot count fits in 2 bits of a key");
static_assert(2 + 13 * kKeyedLineDots + 2 + 13 <= 64, "a closing test's key fits in 64 bits");

LastPlyLine LineForLastPly(const ReplyState& rs, int side) {
    LastPlyLine line;
    line.side = side;
    line.key = static_cast<std::uint64_t>(side);
    for (int d = 0; d < rs.ahead.plyDepth; ++d) {
        if (rs.ahead.plySide[d] != side) continue;
        line.merged = line.merged || rs.ahead.plyMerged[d];
        ++line.dotCount;
        line.key = line.key << 13 | static_cast<std::uint64_t>(rs.ahead.plyCell[d]);
    }
    line.keyed = line.dotCount <= kKeyedLineDots;
    line.key = line.key << 2 | static_cast<std::uint64_t>(line.dotCount);
    return line;
}

// The closing test for the human's dot at i on the last ply. Where every
// dot of the line of that side stands outside i's 5 x 5 block and no two
// chains with a dot in that block have become one, it is the test of the
// look-ahead's first position: the test reads only which crossings of
// the block hold a chain and which of them share one. Otherwise it is kept
// with the dots of that side in the line, as the computer's dots change
// no human chain.
bool LastCloses(ReplyState& rs, const LastPlyLine& line, int i) {
    SearchPosition& p = rs.pos;
    const int side = line.side;
    if (rs.ahead.lineInBlock[side][i] == 0 && (!line.merged || BlockChainsApart(rs, i, side))) {
        if (rs.ahead.firstClosesStamp[side][i] != rs.ahead.lookAheadStamp) {
            rs.ahead.firstClosesStamp[side][i] = rs.ahead.lookAheadStamp;
            rs.ahead.firstCloses[side][i] = p.Closes(i, side);
        }
        return rs.ahead.firstCloses[side][i];
    }
    if (!line.keyed) return p.Closes(i, side);
    const std::uint64_t key = line.key << 13 | static_cast<std::uint64_t>(i);
    LookAheadScratch::ClosesSlot& slot =
        rs.ahead.closesSlots[(key * 0x9E3779B97F4A7C15ull) >> (64 - rs.ahead.closesBits)];
    if (slot.stamp == rs.ahead.lookAheadStamp && slot.key == key) return slot.closes;
    slot = {key, rs.ahead.lookAheadStamp, p.Closes(i, side)};
    return slot.closes;
}

// Whether the dot at `cell`, or what its trial capture changed, lies in `looked`.
bool Touches(const SearchPosition::Box& looked, int cell, bool changed, const SearchPosition::Box& box) {
    return looked.Contains(SearchPosition::Col(cell), SearchPosition::Row(cell)) || (changed && looked.Meets(box));
}

// Whether the capture found under the line `was` for a dot of side
// stands under the line as it is: the two lines reach the same position
// after the plies they share, and the dots of either past those, with
// what they changed, lie outside the crossings the capture's searches
// looked at. The other side's dots count only inside the regions the
// searches found enclosed, and what they changed wherever the searches
// looked: elsewhere the searches pass through any crossing but side's own.
// Inside those regions they are what is captured: with one of them there,
// the same regions are enclosed, but what they hold may differ.
enum class Stands { No, SameRegions, Fully };

Stands CaptureStands(const ReplyState& rs, const LookAheadScratch::LastPlyCell& was, int side) {
    if (was.stamp != rs.ahead.lookAheadStamp) return Stands::No;
    int d = 0;
    while (d < was.depth && d < rs.ahead.plyDepth && was.cell[d] == rs.ahead.plyCell[d] &&
           was.side[d] == rs.ahead.plySide[d])
        ++d;
    bool inside = false;
    const auto touches = [&](int cell, int dotSide, bool changed, const SearchPosition::Box& box) {
        if (dotSide == side) return Touches(was.looked, cell, changed, box);
        if (was.enclosed.Contains(SearchPosition::Col(cell), SearchPosition::Row(cell))) inside = true;
        return changed && was.looked.Meets(box);
    };
    for (int e = d; e < was.depth; ++e)
        if (touches(was.cell[e], was.side[e], was.changed[e], was.box[e])) return Stands::No;
    for (int e = d; e < rs.ahead.plyDepth; ++e)
        if (touches(rs.ahead.plyCell[e], rs.ahead.plySide[e], rs.ahead.plyChanged[e], rs.ahead.plyBox[e]))
            return Stands::No;
    return inside ? Stands::SameRegions : Stands::Fully;
}

// Starts tracking a capture search for the dot at i and keeping the
// regions it takes in the pool, on a new lap when the pool runs short.
void StartCapture(ReplyState& rs, int i) {
    if (LookAheadScratch::kKeptRegionCells - rs.ahead.keptRegionsUsed < SearchPosition::kCells) {
        ++rs.ahead.keptRegionsLap;  // the regions of every crossing pass on together
        rs.ahead.keptRegionsUsed = 0;
    }
    rs.pos.StartTracking(i);
    rs.pos.KeepRegions(rs.ahead.keptRegions + rs.ahead.keptRegionsUsed,
                       LookAheadScratch::kKeptRegionCells - rs.ahead.keptRegionsUsed);
}

// Keeps the capture `taken` just found (since StartCapture), with what its
// searches looked at, the regions it took and the line it was found under.
void KeepCapture(ReplyState& rs, LookAheadScratch::LastPlyCell& cell, int taken) {
    SearchPosition& p = rs.pos;
    cell.enclosed = p.EnclosedSinceTracking();
    cell.looked = p.StopTracking();
    cell.regionsLap = rs.ahead.keptRegionsLap;
    cell.regionsAt = static_cast<std::uint32_t>(rs.ahead.keptRegionsUsed);
    cell.regionCount = p.StopKeepingRegions();
    if (cell.regionCount > 0) rs.ahead.keptRegionsUsed += cell.regionCount;
    cell.stamp = rs.ahead.lookAheadStamp;
    cell.taken = static_cast<std::int16_t>(taken);
    cell.depth = static_cast<std::uint8_t>(rs.ahead.plyDepth);
    for (int d = 0; d < rs.ahead.plyDepth; ++d) {
        cell.cell[d] = static_cast<std::uint16_t>(rs.ahead.plyCell[d]);
        cell.side[d] = static_cast<std::uint8_t>(rs.ahead.plySide[d]);
        cell.changed[d] = rs.ahead.plyChanged[d];
        cell.box[d] = rs.ahead.plyBox[d];
    }
}

// Whether the regions `cell` took are still in the pool.
bool RegionsKept(const ReplyState& rs, const LookAheadScratch::LastPlyCell& cell) {
    return cell.regionsLap == rs.ahead.keptRegionsLap && cell.regionCount >= 0;
}

// The other side's dots the kept regions of side's dot at `cell` hold
// now: what taking them again would capture.
int KeptCapture(const ReplyState& rs, const LookAheadScratch::LastPlyCell& cell, int side) {
    const std::uint16_t* cells = rs.ahead.keptRegions + cell.regionsAt;
    const int other = side == 1 ? 2 : 1;
    int taken = 0;
    for (int k = 0; k < cell.regionCount; ++k) taken += rs.pos.Board(cells[k] & ~SearchPosition::kRegionStart) == other;
    return taken;
}

// Puts the computer's dot above the last ply on the board with the kept
// regions it takes, when PlaceAboveLastPly left them for later. The pool
// still holds them: no capture has been kept since.
void TakePendingRegions(ReplyState& rs) {
    if (rs.ahead.pendingCell < 0) return;
    SearchPosition& p = rs.pos;
    p.SetBoard(rs.ahead.pendingCell, static_cast<std::uint8_t>(rs.ahead.pendingSide));
    // The look-ahead reads no candidates.
    p.TakeRegions(rs.ahead.keptRegions + rs.ahead.pendingAt, rs.ahead.pendingCount, rs.ahead.pendingSide, false);
    rs.ahead.pendingCell = -1;
}

// Whether the crossing i, free on the board, is the pending dot's or lies
// in the regions it takes (MapPendingRegions has marked them).
bool PendingHolds(const ReplyState& rs, int i) { return i == rs.ahead.pendingCell || rs.ahead.regionMap.Contains(i); }

// What the human's dot at i, which passes the closing test, captures on
// the last ply.
int LastCaptureOfClosing(ReplyState& rs, const LastPlyLine& line, int i) {
    LookAheadScratch::LastPlyCell& cell = rs.ahead.lastPly[line.side - 1][i];
    const Stands stands = CaptureStands(rs, cell, line.side);
    if (stands == Stands::Fully) return cell.taken;
    TakePendingRegions(rs);
    if (stands == Stands::SameRegions && RegionsKept(rs, cell)) return KeptCapture(rs, cell, line.side);
    StartCapture(rs, i);
    const int taken = rs.pos.CaptureIfPlaced(i, line.side);
    KeepCapture(rs, cell, taken);
    return taken;
}

// What the human's dot at i captures on the last ply. Most crossings
// there fail the closing test, which is looked up first.
int LastCapture(ReplyState& rs, const LastPlyLine& line, int i) {
    return LastCloses(rs, line, i) ? LastCaptureOfClosing(rs, line, i) : 0;
}

// What a computer's dot at i on the ply just above the human's last one
// finds before it is placed, from its closing test and from whether a
// capture found there under another line still stands (its walls the
// same where its searches looked and nothing changed there): whether it
// changes nothing, neither capturing nor closing off anything, and
// whether the regions it took are still kept.
struct AboveLastPly {
    bool quiet, kept;
    bool same;  // the regions hold what they held: the capture is as large
};

AboveLastPly LookAboveLastPly(ReplyState& rs, const LastPlyLine& line, int i) {
    const int side = line.side;
    const bool closes = LastCloses(rs, line, i);
    const LookAheadScratch::LastPlyCell& cell = rs.ahead.lastPly[side - 1][i];
    const Stands stands = closes ? CaptureStands(rs, cell, side) : Stands::No;
    AboveLastPly look{};
    look.same = stands == Stands::Fully;
    look.quiet = !closes || (stands != Stands::No && cell.taken == 0 && cell.enclosed.left > cell.enclosed.right);
    look.kept = stands != Stands::No && RegionsKept(rs, cell);
    return look;
}

// Marks the crossings of the pending dot's regions in regionMap, unless
// they are marked already: the same dot often takes the same regions under
// one line after another.
void MapPendingRegions(ReplyState& rs) {
    if (rs.ahead.regionMapCell == rs.ahead.pendingCell && rs.ahead.regionMapAt == rs.ahead.pendingAt &&
        rs.ahead.regionMapLap == rs.ahead.keptRegionsLap)
        return;
    rs.ahead.regionMap.Clear();
    const std::uint16_t* cells = rs.ahead.keptRegions + rs.ahead.pendingAt;
    for (int k = 0; k < rs.ahead.pendingCount; ++k) rs.ahead.regionMap.Insert(cells[k] & ~SearchPosition::kRegionStart);
    rs.ahead.regionMapCell = rs.ahead.pendingCell;
    rs.ahead.regionMapAt = rs.ahead.pendingAt;
    rs.ahead.regionMapLap = rs.ahead.keptRegionsLap;
}

// Places the computer's dot at i on the ply just above the human's last
// one, which reads only the board and the human's chains: the dot joins
// no chain. It captures only where its closing test passes; regions still
// kept, which hold `keptOwn` of the human's dots, are taken again without
// a search, and only once the human's last ply reads the board there
// (TakePendingRegions): most of its crossings stand apart from them.
int PlaceAboveLastPly(ReplyState& rs, const LastPlyLine& line, int i, const AboveLastPly& look, int keptOwn) {
    SearchPosition& p = rs.pos;
    const int side = line.side;
    LookAheadScratch::LastPlyCell& cell = rs.ahead.lastPly[side - 1][i];
    const int mark = p.Mark();
    const int d = rs.ahead.plyDepth;
    assert(d < kMaxLineDots);
    int own = 0;
    if (look.quiet) {
        p.SetBoard(i, static_cast<std::uint8_t>(side));
        rs.ahead.plyChanged[d] = false;
    } else if (look.kept) {
        rs.ahead.pendingCell = i;
        rs.ahead.pendingSide = side;
        rs.ahead.pendingAt = cell.regionsAt;
        rs.ahead.pendingCount = cell.regionCount;
        MapPendingRegions(rs);
        own = keptOwn;
        rs.ahead.plyChanged[d] = cell.ownChanged;
        rs.ahead.plyBox[d] = cell.ownBox;
    } else {
        p.SetBoard(i, static_cast<std::uint8_t>(side));
        StartCapture(rs, i);
        own = p.CaptureAround(i, side);
        KeepCapture(rs, cell, own);
        rs.ahead.plyChanged[d] = cell.ownChanged = p.BoardChangedSince(mark, i, cell.ownBox);
        rs.ahead.plyBox[d] = cell.ownBox;
    }
    rs.ahead.plyDepth = d + 1;
    rs.ahead.plyCell[d] = i;
    rs.ahead.plySide[d] = side;
    rs.ahead.plyCounted[d] = false;
    rs.ahead.plyMerged[d] = false;  // read for the human's dots only
    return own;
}

// A ply below the computer's first one, searched with the window
// (alpha, beta): the value when it lies inside; otherwise a bound beyond
// the window's edge on the same side as the value (at most alpha, or at
// least beta). The value of a ply is the largest of its dots' captures
// minus the other side's answer, 0 when no crossing is eligible; every
// value of the line inside the window comes out as the full search gives
// it, and lines that cannot change it are left out. Candidate flags play
// no part in the look-ahead, so its trial dots leave them alone; a dot of
// the human's last ply is worth just its capture, so it is placed only
// when the closing test says it may close a ring.
int SearchPly(GameState& s, ReplyState& rs, int level, int side, int alpha, int beta) {
    if (level == 0) return 0;
    const int other = side == 1 ? 2 : 1;
    const bool firstPly = level == rs.ahead.rootDepth;
    const bool human = side == s.CurrentPlayer;
    const bool lastPly = level == 1 && human && !firstPly;
    SearchPosition& p = rs.pos;

    if (lastPly) {
        // Worth the largest capture, 0 when no crossing is eligible or
        // none captures: no capture is worth less than 0, so with beta at
        // most 0 the first eligible crossing settles it.
        bool tried = false;
        int best = 0;
        const LastPlyLine line = LineForLastPly(rs, side);
        ForEachEligible(rs, false, [&](int i) {
            if (s.ComputerBusy == 0) return false;
            if (rs.ahead.pendingCell >= 0 && PendingHolds(rs, i)) return true;
            tried = true;
            if (beta <= 0) return false;
            ++rs.TrialDots;
            // Most crossings there have no two chained neighbours two
            // apart: they cannot close a ring, and capture nothing.
            if (MayPairNow(rs, i, side)) {
                const int taken = LastCapture(rs, line, i);
                if (taken > best) best = taken;
            }
            LetEventsRun(s, rs);
            return best < beta;
        });
        return tried ? best : 0;
    }

    // Only the human's last ply lies below the computer's dots of level 1.
    const bool aboveLast = level == 1 && !human;
    const LastPlyLine line = aboveLast ? LineForLastPly(rs, side) : LastPlyLine{};
    const int depth = rs.ahead.plyDepth;
    int best = kNoScore;
    // Tries the dot at i; true when that settles the ply.
    const auto tryDot = [&](int i) {
        const int c = SearchPosition::Col(i), r = SearchPosition::Row(i);
        const int floor = best > alpha ? best : alpha;
        ++rs.TrialDots;
        AboveLastPly look{};
        int knownOwn = 0;
        if (aboveLast) {
            look = LookAboveLastPly(rs, line, i);
            // A dot whose capture is known and no more than the best so
            // far (or alpha) leaves the human's last ply a beta of at most
            // 0, and that ply is worth 0 then whatever the board holds:
            // the dot is worth its capture and need not be placed.
            if (look.quiet || look.kept) {
                const LookAheadScratch::LastPlyCell& cell = rs.ahead.lastPly[side - 1][i];
                const int own = knownOwn = look.quiet ? 0 : look.same ? cell.taken : KeptCapture(rs, cell, side);
                if (own <= floor) {
                    LetEventsRun(s, rs);
                    if (own > best) best = own;
                    return best >= beta;
                }
            }
        }
        const int mark = p.Mark();
        const int own =
            aboveLast ? PlaceAboveLastPly(rs, line, i, look, knownOwn) : PlaceInLine(rs, i, side, human || level > 1);
        LetEventsRun(s, rs);
        if (firstPly && human) rs.HumanChain = rs.ThreatTable[c][r][s.CurrentPlayer];
        if (firstPly && !human) rs.ComputerChain = rs.ThreatTable[c][r][rs.Opponent];
        if (firstPly) ListEligibleBelow(rs);
        const int answer = SearchPly(s, rs, human ? level - 1 : level, other, own - beta, own - floor);
        TakeBackFromLine(rs, mark);
        const int value = own - answer;
        if (value > best) best = value;
        if (best < beta) return false;
        rs.ahead.killer[depth] = i;
        return true;
    };

    // The dot that last cut a ply at this depth short is tried first when
    // it is known to be eligible without listing and may close a ring
    // here: it often cuts this one short too, and the rest need not be
    // listed.
    const int killer = rs.ahead.killer[depth];
    const bool killerFirst = killer >= 0 && KnownEligible(rs, firstPly, killer) && MayPairNow(rs, killer, side);
    if (killerFirst) {
        if (s.ComputerBusy == 0 || tryDot(killer)) return best;
    }

    // The dots that may close a ring first (their neighbours hold chains
    // two apart), each group in scan order: the order changes which lines
    // are left out, never the value.
    std::uint16_t cells[SearchPosition::kCells];
    std::uint16_t others[SearchPosition::kCells];
    int first = 0, rest = 0;
    ForEachEligible(rs, firstPly, [&](int cell) {
        const auto i = static_cast<std::uint16_t>(cell);
        if (killerFirst && i == killer) return true;
        if (MayPairNow(rs, i, side))
            cells[first++] = i;
        else
            others[rest++] = i;
        return true;
    });
    const int count = first + rest;
    if (count == 0) return killerFirst ? best : 0;
    std::copy(others, others + rest, cells + first);

    for (int k = 0; k < count; ++k) {
        if (s.ComputerBusy == 0) break;
        if (aboveLast && k >= first && (best > alpha ? best : alpha) >= 0) {
            // The rest cannot close a ring: each captures nothing, and
            // leaves the human's last ply a beta of at most 0, so each is
            // worth 0.
            rs.TrialDots += static_cast<std::uint64_t>(count - k);
            if (0 > best) best = 0;
            break;
        }
        if (tryDot(cells[k])) break;
    }
    return best;
}

// One first dot of the computer at i: its own capture, and the human's
// answer searched up to the bound that the best value so far allows.
int AnswerTo(GameState& s, ReplyState& rs, int level, int side, int i, int best, int& own) {
    SearchPosition& p = rs.pos;
    const int c = SearchPosition::Col(i), r = SearchPosition::Row(i);
    ++rs.TrialDots;
    const int mark = p.Mark();
    own = PlaceInLine(rs, i, side, true);
    LetEventsRun(s, rs);
    rs.ComputerChain = rs.ThreatTable[c][r][rs.Opponent];
    // With only the sign of the peak wanted, a later first dot is asked
    // just whether it reaches the best so far; an answer that shows it
    // does not is above own - best, and so above 0 when the best is 0
    // or less, which is all the peak is read for then. A search with a
    // smaller best so far asks more, and its answers serve as well.
    const int beta = rs.ahead.peakSignOnly && best > kNoScore ? own - best + 1 : kWide;
    const int answer = SearchPly(s, rs, level, side == 1 ? 2 : 1, -kWide, beta);
    TakeBackFromLine(rs, mark);
    return answer;
}

// Takes the answer to the first dot at i into the look-ahead's result.
void TakeAnswer(GameState& s, ReplyState& rs, int i, int own, int answer, int& best) {
    if (answer > rs.ReplyPeak) rs.ReplyPeak = static_cast<std::int16_t>(answer);
    const int value = own - answer;
    if (value >= best) {
        best = value;
        s.ReplyCol = static_cast<std::uint8_t>(SearchPosition::Col(i));
        s.ReplyRow = static_cast<std::uint8_t>(SearchPosition::Row(i));
    }
    ++rs.ProgressDone;
    if (rs.host != nullptr) rs.host->SetProgress(ProgressPosition(rs.ProgressDone, rs.ProgressTotal));
}

// A helper answering the first dots it is handed, each with the best of
// its own earlier dots or of the answers the search has taken as the
// bound: both are at most the best before that dot.
void AnswerOnHelper(SearchHelper& h) {
    RootShare& share = *h.share;
    int best = kNoScore;
    for (;;) {
        if (h.game.ComputerBusy == 0) return;
        const int k = share.next.fetch_add(1, std::memory_order_relaxed);
        if (k >= share.count) return;
        int own = 0;
        const int bound = std::max(best, share.prefixBest.load(std::memory_order_relaxed));
        const int answer = AnswerTo(h.game, h.state, h.level, h.side, h.order[k], bound, own);
        if (h.game.ComputerBusy == 0) return;  // told to stop: the answer is cut short
        share.answers[k] = {static_cast<std::int16_t>(own), answer};
        share.ready[k].store(true, std::memory_order_release);
        if (own - answer >= best) best = own - answer;
    }
}

// The computer's first ply. The chosen crossing and the value are exactly
// those of the full look-ahead. Each first dot's answer is searched in
// full, so ReplyPeak is exact too, unless only whether it is 0 matters
// (peakSignOnly). With many first dots, helper threads answer them too,
// each taking the next one as it is free, and the answers are taken in
// order.
int SearchRoot(GameState& s, ReplyState& rs, int level, int side) {
    int best = kNoScore;
    if (level == 0) return 0;  // also the value of a ply with no eligible crossing

    std::uint16_t cells[SearchPosition::kCells];
    int count = 0;
    ForEachEligible(rs, true, [&](int cell) {
        cells[count++] = static_cast<std::uint16_t>(cell);
        return true;
    });
    const int planned = HelpersFor(rs, count, rs.lookAheadHelperMinimum);
    // Without the memory to share them, the first dots are answered here.
    std::unique_ptr<RootShare> share(planned > 0 ? new (std::nothrow) RootShare : nullptr);
    if (!share) {
        for (int k = 0; k < count && s.ComputerBusy != 0; ++k) {
            int own = 0;
            const int answer = AnswerTo(s, rs, level, side, cells[k], best, own);
            if (s.ComputerBusy == 0) break;
            TakeAnswer(s, rs, cells[k], own, answer, best);
        }
        return best > kNoScore ? best : 0;
    }

    share->count = count;
    share->next.store(0);
    share->prefixBest.store(kNoScore);
    for (int k = 0; k < count; ++k) share->ready[k].store(false);
    SearchHelper* helpers[ReplyState::kMaxHelpers];
    int started = 0;
    while (started < planned) {
        SearchHelper* h = StartHelper(s, rs, started, cells, 0, count, side, level, AnswerOnHelper, share.get());
        if (h == nullptr) break;
        helpers[started++] = h;
    }
    int taken = 0;
    const auto takeReady = [&] {
        while (taken < count && share->ready[taken].load(std::memory_order_acquire)) {
            TakeAnswer(s, rs, cells[taken], share->answers[taken].own, share->answers[taken].answer, best);
            ++taken;
        }
        share->prefixBest.store(best, std::memory_order_relaxed);
    };
    int ownBest = kNoScore;  // of this thread's own answers, all before the next it takes
    while (s.ComputerBusy != 0) {
        const int k = share->next.fetch_add(1, std::memory_order_relaxed);
        if (k >= count) break;
        int own = 0;
        const int answer = AnswerTo(s, rs, level, side, cells[k], std::max(best, ownBest), own);
        if (s.ComputerBusy == 0) break;
        share->answers[k] = {static_cast<std::int16_t>(own), answer};
        share->ready[k].store(true, std::memory_order_release);
        if (own - answer >= ownBest) ownBest = own - answer;
        takeReady();
    }
    for (int j = 0; j < started; ++j) {
        if (!FinishHelper(s, rs, *helpers[j])) {
            for (int k = j + 1; k < started; ++k) AbandonHelper(*helpers[k]);
            return best > kNoScore ? best : 0;
        }
    }
    if (s.ComputerBusy == 0) return best > kNoScore ? best : 0;
    takeReady();
    return best > kNoScore ? best : 0;
}

// The last-ply tables hold what earlier look-aheads of the reply left, or
// nothing written yet: the crossings this one can reach are marked, the
// closing-test slots it uses are cleared once per reply, as many as its
// marked crossings call for.
void PrepareLastPlyTables(ReplyState& rs) {
    for (int k = 0; k < rs.ahead.markedCount; ++k)
        rs.ahead.lastPly[0][rs.ahead.markedCells[k]].stamp = rs.ahead.lastPly[1][rs.ahead.markedCells[k]].stamp = 0;
    int wanted = 1;
    while ((1 << wanted) < rs.ahead.markedCount) ++wanted;
    rs.ahead.closesBits = std::clamp(2 * wanted + 3, 10, LookAheadScratch::kClosesBits);
    for (; rs.ahead.closesCleared < 1 << rs.ahead.closesBits; ++rs.ahead.closesCleared)
        rs.ahead.closesSlots[rs.ahead.closesCleared].stamp = 0;
}

}  // namespace

int SearchReply(GameState& s, ReplyState& rs, int level, int side) {
    StartFromGame(s, rs);
    ListMarkedCrossings(rs);
    rs.ahead.rootDepth = level;
    rs.ahead.plyDepth = 0;
    rs.ahead.belowValid = false;
    std::fill(std::begin(rs.ahead.killer), std::end(rs.ahead.killer), -1);
    if (++rs.ahead.lookAheadStamp == 0) {
        std::memset(rs.ahead.firstClosesStamp, 0, sizeof rs.ahead.firstClosesStamp);
        for (int k = 0; k < rs.ahead.closesCleared; ++k) rs.ahead.closesSlots[k].stamp = 0;
        rs.ahead.lookAheadStamp = 1;
    }
    PrepareLastPlyTables(rs);
    if (side == rs.Opponent) return SearchRoot(s, rs, level, side);
    return SearchPly(s, rs, level, side, -kWide, kWide);
}

}  // namespace kn
