#include "computer/search_position.h"

#include <cstdlib>
#include <cstring>

#include "capture/enclosure.h"
#include "core/neighbours.h"

namespace kn {

namespace {

// Whether a set of ring positions (bit k for ring neighbour k) holds two
// that lie two columns or two rows apart: the only pairs that may close.
constexpr bool PairsApart(int mask) {
    for (int a = 0; a < 8; ++a)
        for (int b = a + 1; b < 8; ++b)
            if ((mask >> a & 1) && (mask >> b & 1)) {
                const int dc = kRingCol[a] - kRingCol[b], dr = kRingRow[a] - kRingRow[b];
                if (dc == 2 || dc == -2 || dr == 2 || dr == -2) return true;
            }
    return false;
}

// Which sets of ring positions hold such a pair, and every ordered pair
// (j, k) of ring positions two apart.
struct PairTable {
    bool apart[256];
    int pair[56][2];
    int count = 0;
    constexpr PairTable() : apart(), pair() {
        for (int m = 0; m < 256; ++m) apart[m] = PairsApart(m);
        for (int k = 0; k < 8; ++k)
            for (int j = 0; j < 8; ++j)
                if (j != k && PairsApart(1 << j | 1 << k)) {
                    pair[count][0] = j;
                    pair[count][1] = k;
                    ++count;
                }
    }
};
constexpr PairTable kPairs;

}  // namespace

void SearchPosition::Load(const GameState& s) {
    std::memcpy(board_, s.Board, sizeof board_);
    std::memcpy(cand_, s.Candidates, sizeof cand_);
    left_ = s.AreaLeft;
    top_ = s.AreaTop;
    right_ = s.AreaRight < kTableSize - 1 ? s.AreaRight : kTableSize - 1;
    bottom_ = s.AreaBottom < kTableSize - 1 ? s.AreaBottom : kTableSize - 1;
    fieldCols_ = s.FieldCols;
    fieldRows_ = s.FieldRows;
    std::memset(inWindow_, 0, sizeof inWindow_);
    std::memset(bucket_, 0xFF, sizeof bucket_);  // every bucket empty
    for (int c = left_; c <= right_; ++c)
        for (int r = top_; r <= bottom_; ++r) inWindow_[At(c, r)] = 1;

    // Distances to the outside, breadth first from the window's edge.
    for (int side = 1; side <= 2; ++side) {
        std::uint8_t* dist = outsideDistance_[side];
        std::memset(dist, kBuckets - 1, kCells);
        std::uint16_t* way = wayOut_[side];
        std::memset(way, 0xFF, sizeof wayOut_[side]);  // kNoWayOut
        int tail = 0;
        for (int c = left_; c <= right_; ++c) {
            for (int r = top_; r <= bottom_; ++r) {
                const int i = At(c, r);
                const bool edge = c == left_ || c == right_ || r == top_ || r == bottom_;
                if (edge && board_[i] != side) {
                    dist[i] = 0;
                    way[i] = kWayOutHere;
                    queue_[tail++] = static_cast<std::uint16_t>(i);
                }
            }
        }
        constexpr int kSteps[4] = {-1, kTableSize, 1, -kTableSize};
        for (int head = 0; head < tail; ++head) {
            const int at = queue_[head];
            if (dist[at] + 1 >= kBuckets - 1) break;
            for (const int step : kSteps) {
                const int n = at + step;
                if (!inWindow_[n] || board_[n] == side || dist[n] != kBuckets - 1) continue;
                dist[n] = static_cast<std::uint8_t>(dist[at] + 1);
                way[n] = static_cast<std::uint16_t>(at);
                queue_[tail++] = static_cast<std::uint16_t>(n);
            }
        }
    }

    // One set per chain number, rooted at the number's first cell.
    const std::uint16_t* chains = &s.Chains[0][0][0];  // [cell][side], cell in scan order
    for (int side = 1; side <= 2; ++side) {
        std::memset(parent_[side], 0xFF, sizeof parent_[side]);  // kNoChain
        std::memset(rank_[side], 0, sizeof rank_[side]);
        for (int i = 0; i < kCells; ++i) chainCell_[chains[3 * i + side]] = kNoChain;
        for (int i = 0; i < kCells; ++i) {
            const std::uint16_t n = chains[3 * i + side];
            if (n == 0) continue;
            if (chainCell_[n] == kNoChain) {
                chainCell_[n] = static_cast<std::uint16_t>(i);
                parent_[side][i] = static_cast<std::uint16_t>(i);
                rank_[side][i] = 1;
            } else {
                parent_[side][i] = chainCell_[n];
            }
        }
    }
    logSize_ = 0;
}

void SearchPosition::Rollback(int mark) {
    while (logSize_ > mark) {
        const Entry& e = log_[--logSize_];
        switch (e.kind) {
            case kBoard:
                board_[e.index] = static_cast<std::uint8_t>(e.old);
                break;
            case kCand:
                cand_[e.index] = static_cast<std::uint8_t>(e.old);
                break;
            case kParent:
                parent_[e.side][e.index] = e.old;
                break;
            case kRank:
                rank_[e.side][e.index] = static_cast<std::uint8_t>(e.old);
                break;
        }
    }
}

int SearchPosition::TakeRegions(const std::uint16_t* cells, int count, int side, bool candidates) {
    int taken = 0;
    for (int k = 0; k < count;) {
        int end = k + 1;
        while (end < count && (cells[end] & kRegionStart) == 0) ++end;
        taken += TakeRegion(cells + k, end - k, side, candidates);
        k = end;
    }
    return taken;
}

// The start is taken or closed, the rest toggles: every crossing gets its
// captured code, and the opponent's free dots among them are counted.
int SearchPosition::TakeRegion(const std::uint16_t* cells, int count, int side, bool candidates) {
    const int opponent = side == 1 ? 2 : 1;
    int taken = 0;
    for (int k = 0; k < count; ++k) {
        const int n = cells[k] & ~kRegionStart;
        const std::uint8_t was = board_[n];
        if (was == opponent) ++taken;
        const std::uint8_t code = CapturedCode(was);
        if (code != was) SetBoard(n, code);
        if (candidates && cand_[n] != 0) {
            Log(kCand, n, cand_[n]);
            cand_[n] = 0;
        }
    }
    return taken;
}

bool SearchPosition::BoardChangedSince(int mark, int except, Box& box) const {
    bool any = false;
    for (int k = mark; k < logSize_; ++k) {
        const Entry& e = log_[k];
        if (e.kind != kBoard || e.index == except) continue;
        const auto c = static_cast<std::uint8_t>(Col(e.index)), r = static_cast<std::uint8_t>(Row(e.index));
        if (!any) {
            box = {c, r, c, r};
            any = true;
            continue;
        }
        if (c < box.left) box.left = c;
        if (c > box.right) box.right = c;
        if (r < box.top) box.top = r;
        if (r > box.bottom) box.bottom = r;
    }
    return any;
}

void SearchPosition::MarkCandidatesAround(int i) {
    if (cand_[i] != 0) {
        Log(kCand, i, cand_[i]);
        cand_[i] = 0;
    }
    for (const int step : kRingStep) {
        const int n = i + step;
        if (board_[n] == CellEmpty && cand_[n] != 1) {
            Log(kCand, n, cand_[n]);
            cand_[n] = 1;
        }
    }
}

bool SearchPosition::ClosingTest(int i, int side, int* touched, int& touchedCount) const {
    touchedCount = 0;
    // Chains of D's ring neighbours inside the window; D's own entry is
    // written only after the test, so D holds no chain.
    int ring[8];
    int chained = 0, mask = 0, outside = 0;
    for (int k = 0; k < 8; ++k) {
        const int n = i + kRingStep[k];
        if (!inWindow_[n]) {
            ring[k] = 0;
            outside |= 1 << k;
            continue;
        }
        ring[k] = ChainOf(n, side);
        if (ring[k] == 0) continue;
        ++chained;
        mask |= 1 << k;
        bool met = false;
        for (int t = 0; t < touchedCount; ++t) met = met || touched[t] == ring[k];
        if (!met) touched[touchedCount++] = ring[k];
    }
    // A closing pair is two neighbours of one chain that lie two apart.
    if (chained < 2 || touchedCount == chained || !kPairs.apart[mask]) return false;

    // The rest of the 5 x 5 block is looked up only for such a pair. Ring
    // cells outside the window are no neighbours, but the test still reads
    // their chain entries where it looks at common neighbours.
    constexpr int kUnknown = -1;
    int g[5][5];
    for (auto& column : g)
        for (int& v : column) v = kUnknown;
    for (int k = 0; k < 8; ++k)
        if (!(outside >> k & 1)) g[kRingCol[k] + 2][kRingRow[k] + 2] = ring[k];
    g[2][2] = 0;
    const int col = Col(i), row = Row(i);
    const auto holds = [&](int dc, int dr, int chain) {
        int& v = g[dc + 2][dr + 2];
        if (v == kUnknown) {
            const int c = col + dc, r = row + dr;
            v = c >= 0 && c < kTableSize && r >= 0 && r < kTableSize ? ChainOf(At(c, r), side) : 0;
        }
        return v == chain;
    };

    // Whether D, touching X and N of chain g, may close a ring (offsets
    // from D; every midpoint is exact, the pairs lie two apart).
    const auto closesAround = [&](int xc, int xr, int nc, int nr, int chain) {
        const int dc = std::abs(xc - nc), dr = std::abs(xr - nr);
        if (dc != 2 && dr != 2) return false;
        if (dc == 2 && dr == 2) return !holds((xc + nc) / 2, (xr + nr) / 2, chain);
        if (dc == 2 && dr == 0) {
            const int y = xr, m = (xc + nc) / 2;
            if (!holds(m, y - 1, chain) && !holds(m, y, chain) && !holds(m, y + 1, chain)) return true;
            if (std::abs(0 - (y + 1)) == 2 && holds(m, y + 1, chain)) return true;
            if (std::abs(0 - (y - 1)) == 2 && holds(m, y - 1, chain)) return true;
            return false;
        }
        if (dc == 2) {
            const int m = (xc + nc) / 2;
            return !holds(m, xr, chain) && !holds(m, nr, chain);
        }
        if (dc == 0) {
            const int x = xc, m = (xr + nr) / 2;
            if (!holds(x - 1, m, chain) && !holds(x, m, chain) && !holds(x + 1, m, chain)) return true;
            if (std::abs(0 - (x + 1)) == 2 && holds(x + 1, m, chain)) return true;
            if (std::abs(0 - (x - 1)) == 2 && holds(x - 1, m, chain)) return true;
            return false;
        }
        const int m = (xr + nr) / 2;
        return !holds(xc, m, chain) && !holds(nc, m, chain);
    };

    // JoinDot marks the pairs it finds; the answer is whether there is one.
    for (int p = 0; p < kPairs.count; ++p) {
        const int j = kPairs.pair[p][0], k = kPairs.pair[p][1];
        const int chain = ring[k];
        if (chain == 0 || ring[j] != chain) continue;
        if (closesAround(kRingCol[j], kRingRow[j], kRingCol[k], kRingRow[k], chain)) return true;
    }
    return false;
}

bool SearchPosition::MayPair(int i, int side) const {
    int mask = 0;
    for (int k = 0; k < 8; ++k)
        if (inWindow_[i + kRingStep[k]] && HasChain(i + kRingStep[k], side)) mask |= 1 << k;
    return kPairs.apart[mask];
}

bool SearchPosition::MayPairWith(int i, int side, int extra) const {
    int mask = 0;
    for (int k = 0; k < 8; ++k) {
        const int n = i + kRingStep[k];
        if (inWindow_[n] && (n == extra || HasChain(n, side))) mask |= 1 << k;
    }
    return kPairs.apart[mask];
}

int SearchPosition::TouchedChains(int i, int side) const {
    int touched[8];
    return TouchedRoots(i, side, touched);
}

int SearchPosition::TouchedRoots(int i, int side, int* touched) const {
    int count = 0;
    for (const int step : kRingStep) {
        const int n = i + step;
        if (!inWindow_[n]) continue;
        const int chain = ChainOf(n, side);
        if (chain == 0) continue;
        bool met = false;
        for (int t = 0; t < count; ++t) met = met || touched[t] == chain;
        if (!met) touched[count++] = chain;
    }
    return count;
}

Quietness SearchPosition::RegionQuiet(int i, int side) const {
    // Its free orthogonal neighbours must stay joined around it: they lie
    // on one arc of free cells of its ring (consecutive ring cells touch).
    int wallAt = -1;
    for (int k = 0; k < 8; ++k)
        if (board_[i + kRingStep[k]] == side) wallAt = k;
    if (wallAt >= 0) {
        int arcs = 0;
        bool inArc = false, arcHasSide = false;
        for (int n = 1; n <= 8; ++n) {
            const int k = (wallAt + n) % 8;
            if (board_[i + kRingStep[k]] == side) {
                if (inArc && arcHasSide) ++arcs;
                inArc = false;
                arcHasSide = false;
            } else {
                inArc = true;
                arcHasSide = arcHasSide || k % 2 == 1;  // up, right, down, left
            }
        }
        if (inArc && arcHasSide) ++arcs;
        if (arcs > 1) return Quietness::NotQuiet;
    }
    int touched[8];
    int count = 0;
    if (ClosingTest(i, side, touched, count)) return Quietness::NotQuiet;
    return count <= 1 ? Quietness::QuietAlone : Quietness::QuietMerging;
}

bool SearchPosition::Closes(int i, int side) const {
    // Most crossings have no two neighbours in chains two apart.
    int mask = 0;
    for (int k = 0; k < 8; ++k)
        if (parent_[side][i + kRingStep[k]] != kNoChain && inWindow_[i + kRingStep[k]]) mask |= 1 << k;
    if (!kPairs.apart[mask]) return false;
    int touched[8];
    int count = 0;
    return ClosingTest(i, side, touched, count);
}

bool SearchPosition::ClosesTouching(int i, int side, int* touched, int& count) const {
    count = 0;
    int mask = 0;
    for (int k = 0; k < 8; ++k)
        if (parent_[side][i + kRingStep[k]] != kNoChain && inWindow_[i + kRingStep[k]]) mask |= 1 << k;
    if (!kPairs.apart[mask]) return false;
    return ClosingTest(i, side, touched, count);
}

bool SearchPosition::JoinDot(int i, int side) {
    int count = 0;
    return JoinDot(i, side, count);
}

bool SearchPosition::JoinDot(int i, int side, int& touchedCount) {
    int touched[8];
    touchedCount = 0;
    const bool closes = ClosingTest(i, side, touched, touchedCount);
    Join(i, side, touched, touchedCount);
    return closes;
}

void SearchPosition::Join(int i, int side, const int* touched, int count) {
    std::uint16_t* parent = parent_[side];
    std::uint8_t* rank = rank_[side];
    Log(kParent, i, parent[i], side);
    parent[i] = static_cast<std::uint16_t>(i);
    if (rank[i] != 1) {
        Log(kRank, i, rank[i], side);
        rank[i] = 1;
    }
    int root = i;
    for (int t = 0; t < count; ++t) {
        int other = touched[t] - 1;
        if (other == root) continue;
        // Union by rank: the lower tree goes under the higher one.
        int low = other, high = root;
        if (rank[low] > rank[high]) {
            low = root;
            high = other;
        }
        Log(kParent, low, parent[low], side);
        parent[low] = static_cast<std::uint16_t>(high);
        if (rank[low] == rank[high]) {
            Log(kRank, high, rank[high], side);
            ++rank[high];
        }
        root = high;
    }
}

int SearchPosition::CaptureAround(int i, int side) {
    const int col = Col(i), row = Row(i);
    // Free cells of the dot's ring that follow each other around it touch,
    // so two orthogonal neighbours on one such arc lie in one region: once
    // that region has proved open, the later neighbour's search would find
    // it open too. (A region that was closed and captured meanwhile lies
    // apart from an open one.)
    int arcOf[8];
    int start = -1;
    for (int k = 0; k < 8; ++k)
        if (board_[i + kRingStep[k]] == side) start = k;
    int arcs = 0;
    if (start < 0) {
        for (int& a : arcOf) a = 0;
    } else {
        bool inArc = false;
        for (int n = 1; n <= 8; ++n) {
            const int k = (start + n) % 8;
            if (board_[i + kRingStep[k]] == side) {
                inArc = false;
                arcOf[k] = -1;
            } else {
                if (!inArc) ++arcs;
                inArc = true;
                arcOf[k] = arcs;
            }
        }
    }
    bool open[9] = {};
    int total = 0;
    const auto from = [&](int y, int k) {
        if (arcOf[k] >= 0 && open[arcOf[k]]) return;
        total += CaptureFrom(y, side);
        if (escaped_ && arcOf[k] >= 0) open[arcOf[k]] = true;
    };
    if (row >= 2) from(i - 1, 1);
    if (col + 1 <= fieldCols_) from(i + kTableSize, 3);
    if (row + 1 <= fieldRows_) from(i + 1, 5);
    if (col >= 2) from(i - kTableSize, 7);
    return total;
}

// CaptureFrom's trial: the region is searched first and changed only when
// it is enclosed, which is what the game's search followed by its undo of
// an open region leaves.
int SearchPosition::CaptureFrom(int y, int side) {
    escaped_ = false;
    const std::uint8_t start = board_[y];
    if (start >= CellRedCaptured || start == side) return 0;
    if (!inWindow_[y]) {
        escaped_ = true;  // its first look is outside the window
        return 0;
    }

    // Most regions are open, and most ways out the loaded position had are
    // still free: the one noted for the start is walked first, and where a
    // trial dot blocks it, the walk steps aside to the free neighbour
    // nearest the edge and goes on from there, up to kWalkSteps steps.
    // Reaching the outside proves the region open without a search.
    constexpr int kSteps[4] = {-1, kTableSize, 1, -kTableSize};  // up, right, down, left
    const std::uint8_t* dist = outsideDistance_[side];
    std::uint16_t* way = wayOut_[side];
    if (++stamp_ == 0) {
        std::memset(seen_, 0, sizeof seen_);
        stamp_ = 1;
    }
    seen_[y] = stamp_;
    for (int at = y, steps = kWalkSteps; steps > 0; --steps) {
        if (tracking_) TrackCell(at);
        const int next = way[at];
        if (next == kWayOutHere) {
            if (tracking_) TrackAround(at, kSteps);  // as the search's last look
            escaped_ = true;
            return 0;
        }
        if (next != kNoWayOut && board_[next] != side && seen_[next] != stamp_) {
            at = next;
            seen_[at] = stamp_;
            continue;
        }
        int aside = -1;
        for (const int step : kSteps) {
            const int n = at + step;
            if (!inWindow_[n]) {
                if (tracking_) TrackAround(at, kSteps);
                escaped_ = true;
                return 0;
            }
            if (board_[n] == side || seen_[n] == stamp_) continue;
            if (aside < 0 || dist[n] < dist[aside]) aside = n;
        }
        if (aside < 0) break;
        at = aside;
        seen_[at] = stamp_;
    }

    if (++stamp_ == 0) {
        std::memset(seen_, 0, sizeof seen_);
        stamp_ = 1;
    }
    // Whether the region is enclosed does not depend on the order in which
    // it is walked, nor does the set of its crossings.
    // The buckets are all empty on entry and left so: a search walked to
    // its end has emptied them, and one that escapes empties the rest.
    constexpr std::uint16_t kEnd = 0xFFFF;
    int nearest = dist[y];
    int farthest = nearest;  // no bucket beyond it holds anything
    bucket_[nearest] = static_cast<std::uint16_t>(y);
    nextInBucket_[y] = kEnd;
    seen_[y] = stamp_;
    queue_[0] = static_cast<std::uint16_t>(y);
    int tail = 1;
    for (;;) {
        while (nearest <= farthest && bucket_[nearest] == kEnd) ++nearest;
        if (nearest > farthest) break;
        const int at = bucket_[nearest];
        bucket_[nearest] = nextInBucket_[at];
        if (tracking_) TrackAround(at, kSteps);
        for (const int step : kSteps) {
            const int n = at + step;
            if (!inWindow_[n]) {
                escaped_ = true;
                for (int d = nearest; d <= farthest; ++d) bucket_[d] = kEnd;
                // The way found is noted for the walks of later searches
                // from these crossings, which often meet the same walls.
                way[at] = kWayOutHere;
                for (int c = at; c != y;) {
                    const int before = cameFrom_[c];
                    way[before] = static_cast<std::uint16_t>(c);
                    c = before;
                }
                return 0;
            }
            if (seen_[n] == stamp_ || board_[n] == side) continue;
            seen_[n] = stamp_;
            cameFrom_[n] = static_cast<std::uint16_t>(at);
            queue_[tail++] = static_cast<std::uint16_t>(n);
            const int d = dist[n];
            nextInBucket_[n] = bucket_[d];
            bucket_[d] = static_cast<std::uint16_t>(n);
            if (d < nearest) nearest = d;
            if (d > farthest) farthest = d;
        }
    }

    // Enclosed.
    if (tracking_) {
        for (int k = 0; k < tail; ++k) {
            const int c = Col(queue_[k]), r = Row(queue_[k]);
            Box& b = enclosedBox_;
            if (c < b.left) b.left = static_cast<std::uint8_t>(c);
            if (c > b.right) b.right = static_cast<std::uint8_t>(c);
            if (r < b.top) b.top = static_cast<std::uint8_t>(r);
            if (r > b.bottom) b.bottom = static_cast<std::uint8_t>(r);
        }
    }
    if (keptOut_ != nullptr && keptCount_ >= 0) {
        if (keptCount_ + tail > keptCapacity_) {
            keptCount_ = -1;
        } else {
            for (int k = 0; k < tail; ++k) keptOut_[keptCount_ + k] = queue_[k];
            keptOut_[keptCount_] |= kRegionStart;
            keptCount_ += tail;
        }
    }
    return TakeRegion(queue_, tail, side);
}

}  // namespace kn
