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
// look-ahead begins (ReplyState::blockChains).
void ListBlockChains(ReplyState& rs, int i, int side) {
    const SearchPosition& p = rs.pos;
    const int col = SearchPosition::Col(i), row = SearchPosition::Row(i);
    std::uint16_t* chains = rs.blockChains[side][i];
    int count = 0;
    for (int c = col - 2; c <= col + 2; ++c) {
        for (int r = row - 2; r <= row + 2; ++r) {
            if (c < 0 || c >= kTableSize || r < 0 || r >= kTableSize) continue;
            const int chain = p.ChainOf(SearchPosition::At(c, r), side);
            if (chain == 0) continue;
            bool met = false;
            for (int k = 0; k < count; ++k) met = met || chains[k] == chain;
            if (met) continue;
            if (count == ReplyState::kBlockChains) {
                rs.blockChainCount[side][i] = ReplyState::kManyBlockChains;
                return;
            }
            chains[count++] = static_cast<std::uint16_t>(chain);
        }
    }
    rs.blockChainCount[side][i] = static_cast<std::uint8_t>(count);
}

// Whether no two of the chains listed for i's block have become one
// along the line.
bool BlockChainsApart(const ReplyState& rs, int i, int side) {
    const int count = rs.blockChainCount[side][i];
    if (count == ReplyState::kManyBlockChains) return false;
    int now[ReplyState::kBlockChains];
    for (int k = 0; k < count; ++k) {
        now[k] = rs.pos.ChainOf(rs.blockChains[side][i][k] - 1, side);
        for (int j = 0; j < k; ++j)
            if (now[j] == now[k]) return false;
    }
    return true;
}

// The look-ahead's lists of marked crossings for the threat table as it
// stands.
void ListMarkedCrossings(ReplyState& rs) {
    const SearchPosition& p = rs.pos;
    rs.markedCount = 0;
    rs.byMarkCount = 0;
    for (int c = p.Left(); c <= p.Right(); ++c) {
        for (int r = p.Top(); r <= p.Bottom(); ++r) {
            const std::int16_t a = rs.ThreatTable[c][r][1], b = rs.ThreatTable[c][r][2];
            if (a == 0 && b == 0) continue;
            const auto cell = static_cast<std::uint16_t>(SearchPosition::At(c, r));
            rs.markedCells[rs.markedCount++] = cell;
            rs.mayPairFirst[1][cell] = p.MayPair(cell, 1);
            rs.mayPairFirst[2][cell] = p.MayPair(cell, 2);
            ListBlockChains(rs, cell, 1);
            ListBlockChains(rs, cell, 2);
            if (a != 0) rs.byMark[rs.byMarkCount++] = {a, cell};
            if (b != 0 && b != a) rs.byMark[rs.byMarkCount++] = {b, cell};
        }
    }
    std::sort(rs.byMark, rs.byMark + rs.byMarkCount, [](const ReplyState::MarkedCell& x, const ReplyState::MarkedCell& y) {
        return x.mark != y.mark ? x.mark < y.mark : x.cell < y.cell;
    });
}

// SearchPosition::MayPair for the marked crossing i, from what it was when
// the look-ahead began unless a dot of the line's side stands next to it.
bool MayPairNow(const ReplyState& rs, int i, int side) {
    return rs.lineInRing[side][i] != 0 ? rs.pos.MayPair(i, side) : rs.mayPairFirst[side][i];
}

// Counts the line's dot of side at i in the rings and blocks it stands
// in (by +1, or -1 when it is taken back).
void CountInLine(ReplyState& rs, int i, int side, int by) {
    const int c = SearchPosition::Col(i), r = SearchPosition::Row(i);
    std::uint8_t* block = rs.lineInBlock[side];
    std::uint8_t* ring = rs.lineInRing[side];
    const auto step = static_cast<std::uint8_t>(by);  // wraps for -1
    if (c >= 2 && c + 2 < kTableSize && r >= 2 && r + 2 < kTableSize) {
        for (int dc = -2; dc <= 2; ++dc)
            for (int n = i + dc * kTableSize - 2; n <= i + dc * kTableSize + 2; ++n) block[n] = static_cast<std::uint8_t>(block[n] + step);
        for (int dc = -1; dc <= 1; ++dc)
            for (int n = i + dc * kTableSize - 1; n <= i + dc * kTableSize + 1; ++n) ring[n] = static_cast<std::uint8_t>(ring[n] + step);
        return;
    }
    for (int dc = -2; dc <= 2; ++dc) {
        for (int dr = -2; dr <= 2; ++dr) {
            if (c + dc < 0 || c + dc >= kTableSize || r + dr < 0 || r + dr >= kTableSize) continue;
            const int n = SearchPosition::At(c + dc, r + dr);
            rs.lineInBlock[side][n] = static_cast<std::uint8_t>(rs.lineInBlock[side][n] + by);
            if (dc >= -1 && dc <= 1 && dr >= -1 && dr <= 1)
                rs.lineInRing[side][n] = static_cast<std::uint8_t>(rs.lineInRing[side][n] + by);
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
    const int d = rs.plyDepth++;
    assert(d < kMaxLineDots);
    rs.plyCell[d] = i;
    rs.plySide[d] = side;
    rs.plyCounted[d] = counted;
    if (counted) CountInLine(rs, i, side, 1);
    int touched = 0;
    const int own = p.JoinDot(i, side, touched) ? p.CaptureAround(i, side) : 0;
    rs.plyMerged[d] = touched >= 2;
    rs.plyChanged[d] = p.BoardChangedSince(mark, i, rs.plyBox[d]);
    return own;
}

void TakeBackFromLine(ReplyState& rs, int mark) {
    rs.pendingCell = -1;
    const int d = --rs.plyDepth;
    if (d < rs.belowDepth) rs.belowValid = false;
    if (rs.plyCounted[d]) CountInLine(rs, rs.plyCell[d], rs.plySide[d], -1);
    rs.pos.Rollback(mark);
}

// The crossings carrying `mark` in either slot, in scan order.
struct MarkRange {
    const ReplyState::MarkedCell* begin;
    const ReplyState::MarkedCell* end;
};

MarkRange CellsMarked(const ReplyState& rs, std::int16_t mark) {
    if (mark == 0) return {nullptr, nullptr};
    const auto* first = rs.byMark;
    const auto* last = rs.byMark + rs.byMarkCount;
    const auto* lo = std::lower_bound(first, last, mark, [](const ReplyState::MarkedCell& x, std::int16_t m) { return x.mark < m; });
    const auto* hi = std::upper_bound(lo, last, mark, [](std::int16_t m, const ReplyState::MarkedCell& x) { return m < x.mark; });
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
        for (int k = 0; k < rs.markedCount; ++k)
            if (!offer(rs.markedCells[k])) return;
        return;
    }
    if (rs.belowValid) {
        for (int k = 0; k < rs.belowCount; ++k)
            if (!offer(rs.belowCells[k])) return;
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
    rs.belowValid = false;
    if (++rs.belowStamp == 0) {
        std::memset(rs.belowSeen, 0, sizeof rs.belowSeen);
        rs.belowStamp = 1;
    }
    int count = 0;
    ForEachEligible(rs, false, [&](int cell) {
        rs.belowCells[count++] = static_cast<std::uint16_t>(cell);
        rs.belowSeen[cell] = rs.belowStamp;
        return true;
    });
    rs.belowCount = count;
    rs.belowDepth = rs.plyDepth;
    rs.belowValid = true;
}

// Whether ForEachEligible is known, without listing, to offer the
// crossing i, which it offered at this depth before: on the first two
// plies every marked crossing is offered, below them the ones listed.
bool KnownEligible(const ReplyState& rs, bool firstPly, int i) {
    if (rs.pos.Board(i) != CellEmpty) return false;
    if (firstPly) return true;
    return rs.belowValid && rs.belowSeen[i] == rs.belowStamp;
}

// The line as the last ply sees it: how many dots of its side (the
// human's) it holds, whether one of them merged chains, and the key its
// closing tests are kept under (ReplyState::closesSlots), made once for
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
    for (int d = 0; d < rs.plyDepth; ++d) {
        if (rs.plySide[d] != side) continue;
        line.merged = line.merged || rs.plyMerged[d];
        ++line.dotCount;
        line.key = line.key << 13 | static_cast<std::uint64_t>(rs.plyCell[d]);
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
    if (rs.lineInBlock[side][i] == 0 && (!line.merged || BlockChainsApart(rs, i, side))) {
        if (rs.firstClosesStamp[side][i] != rs.lookAheadStamp) {
            rs.firstClosesStamp[side][i] = rs.lookAheadStamp;
            rs.firstCloses[side][i] = p.Closes(i, side);
        }
        return rs.firstCloses[side][i];
    }
    if (!line.keyed) return p.Closes(i, side);
    const std::uint64_t key = line.key << 13 | static_cast<std::uint64_t>(i);
    ReplyState::ClosesSlot& slot = rs.closesSlots[(key * 0x9E3779B97F4A7C15ull) >> (64 - rs.closesBits)];
    if (slot.stamp == rs.lookAheadStamp && slot.key == key) return slot.closes;
    slot = {key, rs.lookAheadStamp, p.Closes(i, side)};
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

Stands CaptureStands(const ReplyState& rs, const ReplyState::LastPlyCell& was, int side) {
    if (was.stamp != rs.lookAheadStamp) return Stands::No;
    int d = 0;
    while (d < was.depth && d < rs.plyDepth && was.cell[d] == rs.plyCell[d] && was.side[d] == rs.plySide[d]) ++d;
    bool inside = false;
    const auto touches = [&](int cell, int dotSide, bool changed, const SearchPosition::Box& box) {
        if (dotSide == side) return Touches(was.looked, cell, changed, box);
        if (was.enclosed.Contains(SearchPosition::Col(cell), SearchPosition::Row(cell))) inside = true;
        return changed && was.looked.Meets(box);
    };
    for (int e = d; e < was.depth; ++e)
        if (touches(was.cell[e], was.side[e], was.changed[e], was.box[e])) return Stands::No;
    for (int e = d; e < rs.plyDepth; ++e)
        if (touches(rs.plyCell[e], rs.plySide[e], rs.plyChanged[e], rs.plyBox[e])) return Stands::No;
    return inside ? Stands::SameRegions : Stands::Fully;
}

// Starts tracking a capture search for the dot at i and keeping the
// regions it takes in the pool, on a new lap when the pool runs short.
void StartCapture(ReplyState& rs, int i) {
    if (ReplyState::kKeptRegionCells - rs.keptRegionsUsed < SearchPosition::kCells) {
        ++rs.keptRegionsLap;  // the regions of every crossing pass on together
        rs.keptRegionsUsed = 0;
    }
    rs.pos.StartTracking(i);
    rs.pos.KeepRegions(rs.keptRegions + rs.keptRegionsUsed, ReplyState::kKeptRegionCells - rs.keptRegionsUsed);
}

// Keeps the capture `taken` just found (since StartCapture), with what its
// searches looked at, the regions it took and the line it was found under.
void KeepCapture(ReplyState& rs, ReplyState::LastPlyCell& cell, int taken) {
    SearchPosition& p = rs.pos;
    cell.enclosed = p.EnclosedSinceTracking();
    cell.looked = p.StopTracking();
    cell.regionsLap = rs.keptRegionsLap;
    cell.regionsAt = static_cast<std::uint32_t>(rs.keptRegionsUsed);
    cell.regionCount = p.StopKeepingRegions();
    if (cell.regionCount > 0) rs.keptRegionsUsed += cell.regionCount;
    cell.stamp = rs.lookAheadStamp;
    cell.taken = static_cast<std::int16_t>(taken);
    cell.depth = static_cast<std::uint8_t>(rs.plyDepth);
    for (int d = 0; d < rs.plyDepth; ++d) {
        cell.cell[d] = static_cast<std::uint16_t>(rs.plyCell[d]);
        cell.side[d] = static_cast<std::uint8_t>(rs.plySide[d]);
        cell.changed[d] = rs.plyChanged[d];
        cell.box[d] = rs.plyBox[d];
    }
}

// Whether the regions `cell` took are still in the pool.
bool RegionsKept(const ReplyState& rs, const ReplyState::LastPlyCell& cell) {
    return cell.regionsLap == rs.keptRegionsLap && cell.regionCount >= 0;
}

// The other side's dots the kept regions of side's dot at `cell` hold
// now: what taking them again would capture.
int KeptCapture(const ReplyState& rs, const ReplyState::LastPlyCell& cell, int side) {
    const std::uint16_t* cells = rs.keptRegions + cell.regionsAt;
    const int other = side == 1 ? 2 : 1;
    int taken = 0;
    for (int k = 0; k < cell.regionCount; ++k)
        taken += rs.pos.Board(cells[k] & ~SearchPosition::kRegionStart) == other;
    return taken;
}

// Puts the computer's dot above the last ply on the board with the kept
// regions it takes, when PlaceAboveLastPly left them for later. The pool
// still holds them: no capture has been kept since.
void TakePendingRegions(ReplyState& rs) {
    if (rs.pendingCell < 0) return;
    SearchPosition& p = rs.pos;
    p.SetBoard(rs.pendingCell, static_cast<std::uint8_t>(rs.pendingSide));
    // The look-ahead reads no candidates.
    p.TakeRegions(rs.keptRegions + rs.pendingAt, rs.pendingCount, rs.pendingSide, false);
    rs.pendingCell = -1;
}

// Whether the crossing i, free on the board, is the pending dot's or lies
// in the regions it takes (MapPendingRegions has marked them).
bool PendingHolds(const ReplyState& rs, int i) {
    return i == rs.pendingCell || rs.regionMap[i] == rs.regionMapStamp;
}

// What the human's dot at i, which passes the closing test, captures on
// the last ply.
int LastCaptureOfClosing(ReplyState& rs, const LastPlyLine& line, int i) {
    ReplyState::LastPlyCell& cell = rs.lastPly[line.side - 1][i];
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
    const ReplyState::LastPlyCell& cell = rs.lastPly[side - 1][i];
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
    if (rs.regionMapCell == rs.pendingCell && rs.regionMapAt == rs.pendingAt && rs.regionMapLap == rs.keptRegionsLap) return;
    if (++rs.regionMapStamp == 0) {
        std::memset(rs.regionMap, 0, sizeof rs.regionMap);
        rs.regionMapStamp = 1;
    }
    const std::uint16_t* cells = rs.keptRegions + rs.pendingAt;
    for (int k = 0; k < rs.pendingCount; ++k) rs.regionMap[cells[k] & ~SearchPosition::kRegionStart] = rs.regionMapStamp;
    rs.regionMapCell = rs.pendingCell;
    rs.regionMapAt = rs.pendingAt;
    rs.regionMapLap = rs.keptRegionsLap;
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
    ReplyState::LastPlyCell& cell = rs.lastPly[side - 1][i];
    const int mark = p.Mark();
    const int d = rs.plyDepth;
    assert(d < kMaxLineDots);
    int own = 0;
    if (look.quiet) {
        p.SetBoard(i, static_cast<std::uint8_t>(side));
        rs.plyChanged[d] = false;
    } else if (look.kept) {
        rs.pendingCell = i;
        rs.pendingSide = side;
        rs.pendingAt = cell.regionsAt;
        rs.pendingCount = cell.regionCount;
        MapPendingRegions(rs);
        own = keptOwn;
        rs.plyChanged[d] = cell.ownChanged;
        rs.plyBox[d] = cell.ownBox;
    } else {
        p.SetBoard(i, static_cast<std::uint8_t>(side));
        StartCapture(rs, i);
        own = p.CaptureAround(i, side);
        KeepCapture(rs, cell, own);
        rs.plyChanged[d] = cell.ownChanged = p.BoardChangedSince(mark, i, cell.ownBox);
        rs.plyBox[d] = cell.ownBox;
    }
    rs.plyDepth = d + 1;
    rs.plyCell[d] = i;
    rs.plySide[d] = side;
    rs.plyCounted[d] = false;
    rs.plyMerged[d] = false;  // read for the human's dots only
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
    const bool firstPly = level == rs.rootDepth;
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
            if (rs.pendingCell >= 0 && PendingHolds(rs, i)) return true;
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
    const int depth = rs.plyDepth;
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
                const ReplyState::LastPlyCell& cell = rs.lastPly[side - 1][i];
                const int own = knownOwn = look.quiet ? 0 : look.same ? cell.taken : KeptCapture(rs, cell, side);
                if (own <= floor) {
                    LetEventsRun(s, rs);
                    if (own > best) best = own;
                    return best >= beta;
                }
            }
        }
        const int mark = p.Mark();
        const int own = aboveLast ? PlaceAboveLastPly(rs, line, i, look, knownOwn) : PlaceInLine(rs, i, side, human || level > 1);
        LetEventsRun(s, rs);
        if (firstPly && human) rs.HumanChain = rs.ThreatTable[c][r][s.CurrentPlayer];
        if (firstPly && !human) rs.ComputerChain = rs.ThreatTable[c][r][rs.Opponent];
        if (firstPly) ListEligibleBelow(rs);
        const int answer = SearchPly(s, rs, human ? level - 1 : level, other, own - beta, own - floor);
        TakeBackFromLine(rs, mark);
        const int value = own - answer;
        if (value > best) best = value;
        if (best < beta) return false;
        rs.killer[depth] = i;
        return true;
    };

    // The dot that last cut a ply at this depth short is tried first when
    // it is known to be eligible without listing and may close a ring
    // here: it often cuts this one short too, and the rest need not be
    // listed.
    const int killer = rs.killer[depth];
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
    const int beta = rs.peakSignOnly && best > kNoScore ? own - best + 1 : kWide;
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
    for (int k = 0; k < rs.markedCount; ++k) rs.lastPly[0][rs.markedCells[k]].stamp = rs.lastPly[1][rs.markedCells[k]].stamp = 0;
    int wanted = 1;
    while ((1 << wanted) < rs.markedCount) ++wanted;
    rs.closesBits = std::clamp(2 * wanted + 3, 10, ReplyState::kClosesBits);
    for (; rs.closesCleared < 1 << rs.closesBits; ++rs.closesCleared) rs.closesSlots[rs.closesCleared].stamp = 0;
}

}  // namespace

int SearchReply(GameState& s, ReplyState& rs, int level, int side) {
    StartFromGame(s, rs);
    ListMarkedCrossings(rs);
    rs.rootDepth = level;
    rs.plyDepth = 0;
    rs.belowValid = false;
    std::fill(std::begin(rs.killer), std::end(rs.killer), -1);
    if (++rs.lookAheadStamp == 0) {
        std::memset(rs.firstClosesStamp, 0, sizeof rs.firstClosesStamp);
        for (int k = 0; k < rs.closesCleared; ++k) rs.closesSlots[k].stamp = 0;
        rs.lookAheadStamp = 1;
    }
    PrepareLastPlyTables(rs);
    if (side == rs.Opponent) return SearchRoot(s, rs, level, side);
    return SearchPly(s, rs, level, side, -kWide, kWide);
}

}  // namespace kn
