#include "engine/search_tree.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>

namespace kn::strong {

namespace {

// A tree's own tables besides the pool: the boards, the playout's arrays
// and the root's line.
constexpr std::size_t kTreeTableBytes = sizeof(SearchTree) + kLogSize * 2 * (sizeof(std::uint16_t) + 1);
// Compact's marks cost a bit and a share of a 32-bit count per 64 nodes.
constexpr std::size_t kMarkBytesPer64 = sizeof(std::uint64_t) + sizeof(std::uint32_t);
// The most visits Recycle tells apart; busier nodes are always kept.
constexpr std::uint32_t kVisitBuckets = 1024;

}  // namespace

SearchTree::SearchTree()
    : line_(std::make_unique_for_overwrite<std::uint16_t[]>(kLogSize * 2)),
      lineSides_(std::make_unique_for_overwrite<std::uint8_t[]>(kLogSize * 2)) {}

std::uint32_t SearchTree::NodesFor(std::size_t bytes) {
    // The marks are reserved a word beyond the pool's share.
    const std::size_t fixed = kTreeTableBytes + kMarkBytesPer64;
    const std::size_t room = bytes > fixed ? bytes - fixed : 0;
    const std::size_t nodes = room * 64 / (64 * sizeof(Node) + kMarkBytesPer64);
    constexpr std::size_t kMostNodes = kTerminal - 64;
    return static_cast<std::uint32_t>(std::clamp<std::size_t>(nodes, kMinNodes, kMostNodes));
}

void SearchTree::FreeNodes::operator()(Node* p) const { std::free(p); }

bool SearchTree::Resize(std::uint32_t nodes) {
    // Nodes are plain data, so realloc may move them (on Linux a large
    // block is remapped, not copied).
    void* p = std::realloc(pool_.get(), static_cast<std::size_t>(nodes) * sizeof(Node));
    if (p == nullptr) return false;
    (void)pool_.release();
    pool_.reset(static_cast<Node*>(p));
    allocated_ = nodes;
    return true;
}

void SearchTree::SetCapacity(std::uint32_t nodes) {
    capacity_ = nodes;
    if (allocated_ <= nodes) return;
    if (size_ > nodes) {
        lineLength_ = -1;
        size_ = root_ = 0;
    }
    if (!Resize(nodes)) capacity_ = allocated_;  // a shrink refused: keep what there is
    // Let go of the old marks too (assigning {} would keep their room).
    std::vector<std::uint64_t>().swap(marks_);
    std::vector<std::uint32_t>().swap(marksBefore_);
}

void SearchTree::MakeRoom(bool recycle) {
    if (allocated_ - size_ >= 2 * reserve_ || allocated_ == capacity_) {
        if (capacity_ - size_ < reserve_ && recycle && mayRecycle_) Recycle();
        return;
    }
    const std::uint64_t want = std::max<std::uint64_t>(
        {2ull * allocated_, static_cast<std::uint64_t>(size_) + 4ull * reserve_, std::uint64_t{1} << 16});
    const auto nodes = static_cast<std::uint32_t>(std::min<std::uint64_t>(want, capacity_));
    // A pool the system refuses to grow is full at its present size.
    if (!Resize(nodes)) capacity_ = allocated_;
}

std::size_t SearchTree::Bytes() const {
    return kTreeTableBytes + static_cast<std::size_t>(allocated_) * sizeof(Node) +
           marks_.capacity() * sizeof(std::uint64_t) + marksBefore_.capacity() * sizeof(std::uint32_t);
}

void SearchTree::SetRoot(const Board& root, int side, const std::uint16_t* line, const std::uint8_t* sides, int length,
                         bool fresh) {
    if (capacity_ == 0) SetCapacity(kMinNodes);
    if (allocated_ == 0 && !Resize(std::min(capacity_, kMinNodes))) throw std::bad_alloc();
    const bool sameField = root.Cols() == rootBoard_.Cols() && root.Rows() == rootBoard_.Rows();
    rootBoard_.CopyFrom(root);
    if (fresh || !sameField || !Reuse(line, sides, length, side)) {
        size_ = 1;
        root_ = 0;
        pool_[0] = Node{0, 0, 0, 0, 0.0f, 0, 0.0f};
    }
    // Room for one expansion on this field, and the dots of an empty one.
    reserve_ = static_cast<std::uint32_t>(root.Cols() * root.Rows()) + 9;
    mayRecycle_ = true;
    rootSide_ = side;
    std::memcpy(line_.get(), line, length * sizeof(std::uint16_t));
    std::memcpy(lineSides_.get(), sides, length);
    lineLength_ = length;
    playouts = 0;
}

bool SearchTree::Reuse(const std::uint16_t* line, const std::uint8_t* sides, int length, int side) {
    if (lineLength_ < 0 || length < lineLength_) return false;
    for (int k = 0; k < lineLength_; ++k)
        if (line_[k] != line[k] || lineSides_[k] != sides[k]) return false;
    std::uint32_t node = root_;
    int toMove = rootSide_;
    for (int k = lineLength_; k < length; ++k) {
        if (sides[k] != toMove) return false;
        const Node& n = pool_[node];
        if (n.first == 0 || n.first == kTerminal) return false;
        std::uint32_t next = 0;
        for (std::uint32_t c = n.first; c < n.first + n.count; ++c)
            if (pool_[c].move == line[k]) next = c;
        if (next == 0) return false;
        node = next;
        toMove = 3 - toMove;
    }
    if (toMove != side) return false;
    if (node != root_) Compact(node, 0);
    return true;
}

void SearchTree::Compact(std::uint32_t keep, std::uint32_t minVisits) {
    const std::size_t words = (size_ + 63) / 64;
    // Reserved for the whole pool as allocated, so that the marks grow
    // only with it.
    marks_.reserve(allocated_ / 64 + 1);
    marksBefore_.reserve(allocated_ / 64 + 1);
    marks_.assign(words, 0);
    marksBefore_.resize(words);
    auto mark = [&](std::uint32_t i) { marks_[i >> 6] |= 1ull << (i & 63); };
    auto marked = [&](std::uint32_t i) { return (marks_[i >> 6] >> (i & 63)) & 1; };
    auto expanded = [](const Node& n) { return n.first != 0 && n.first != kTerminal; };
    // 1. Mark what stays: children lie after their parent, so one pass
    // upwards from `keep` meets every kept node after its parent marked it.
    mark(keep);
    for (std::uint32_t i = keep; i < size_; ++i) {
        Node& n = pool_[i];
        if (!marked(i) || !expanded(n)) continue;
        if (i != keep && n.visits < minVisits) {
            n.first = 0;  // a leaf again, its own stats kept
            n.count = 0;
            continue;
        }
        for (std::uint32_t c = n.first; c < n.first + n.count; ++c) mark(c);
    }
    // 2. Each node's new place is the number of kept nodes before it.
    std::uint32_t kept = 0;
    for (std::size_t w = 0; w < words; ++w) {
        marksBefore_[w] = kept;
        kept += static_cast<std::uint32_t>(std::popcount(marks_[w]));
    }
    auto place = [&](std::uint32_t i) {
        return marksBefore_[i >> 6] + static_cast<std::uint32_t>(std::popcount(marks_[i >> 6] & ((1ull << (i & 63)) - 1)));
    };
    // 3. Slide down: a node's new place is at or below its old one, and
    // every node below it has been read already.
    for (std::uint32_t i = keep; i < size_; ++i) {
        if (!marked(i)) continue;
        Node n = pool_[i];
        if (expanded(n)) n.first = place(n.first);
        pool_[place(i)] = n;
    }
    size_ = kept;
    root_ = 0;
}

void SearchTree::Recycle() {
    // The children held under expanded nodes, by the nodes' visits.
    std::uint64_t held[kVisitBuckets] = {};
    for (std::uint32_t i = root_ + 1; i < size_; ++i) {
        const Node& n = pool_[i];
        if (n.first != 0 && n.first != kTerminal) held[std::min(n.visits, kVisitBuckets - 1)] += n.count;
    }
    // The fewest visits an expanded node keeps its children with, so that
    // about half the pool is freed.
    std::uint32_t minVisits = kVisitBuckets;
    std::uint64_t freed = 0;
    for (std::uint32_t v = 0; v < kVisitBuckets; ++v) {
        freed += held[v];
        if (freed >= size_ / 2) {
            minVisits = v + 1;
            break;
        }
    }
    Compact(root_, minVisits);
    ++recycled;
    // A tree that stays nearly full (its nodes all busy) stops growing
    // instead of recycling again at once.
    if (capacity_ - size_ < capacity_ / 4) mayRecycle_ = false;
}

void SearchTree::Expand(std::uint32_t node, int side, const Tuning& t) {
    Board& b = work_;
    std::uint32_t count = 0;
    const std::uint32_t first = size_;
    const int cols = b.Cols(), rows = b.Rows();
    if (b.Placed() == 0) {
        // An empty field: the middle and its ring are as good as any.
        const int mc = (cols + 1) / 2, mr = (rows + 1) / 2;
        if (allocated_ - size_ < 9) return;  // full: the leaf stays a leaf
        for (int dr = -1; dr <= 1; ++dr)
            for (int dc = -1; dc <= 1; ++dc)
                pool_[first + count++] =
                    Node{0, static_cast<std::uint16_t>(b.At(mc + dc, mr + dr)), 0, 0, 0.0f, 0, 0.0f};
    } else {
        for (int pass = 0; pass < 2 && count == 0; ++pass) {
            for (int r = 1; r <= rows; ++r) {
                for (int c = 1; c <= cols; ++c) {
                    const int i = b.At(c, r);
                    if (!b.Free(i)) continue;
                    if (pass == 0 && !b.NearDot(i, t.radius)) continue;
                    if (size_ + count >= allocated_) return;  // full: the leaf stays a leaf
                    pool_[first + count++] = Node{0, static_cast<std::uint16_t>(i), 0, 0, 0.0f, 0, 0.0f};
                }
            }
        }
    }
    // The tactical prior: captures now, and the other side's captures
    // taken away.
    for (std::uint32_t k = 0; k < count; ++k) {
        Node& ch = pool_[first + k];
        const int mine = work_.CaptureCount(ch.move, side);
        const int theirs = mine > 0 || !t.block ? 0 : work_.CaptureCount(ch.move, 3 - side);
        if (mine > 0) {
            ch.visits = static_cast<std::uint32_t>(t.priorVisits + mine);
            ch.wins = t.capturePrior + static_cast<float>(mine);
        } else if (theirs > 0) {
            ch.visits = static_cast<std::uint32_t>(t.priorVisits + theirs);
            ch.wins = t.blockPrior + static_cast<float>(theirs);
        }
    }
    size_ += count;
    pool_[node].first = count == 0 ? kTerminal : first;
    pool_[node].count = static_cast<std::uint16_t>(count);
}

std::uint32_t SearchTree::Select(const Node& n, const Tuning& t) const {
    const double logN = std::log(static_cast<double>(n.visits) + 1.0);
    double best = -1.0;
    std::uint32_t pick = n.first;
    for (std::uint32_t c = n.first; c < n.first + n.count; ++c) {
        const Node& ch = pool_[c];
        double v;
        if (t.rave) {
            const double visits = ch.visits, amaf = ch.amafVisits;
            if (visits == 0 && amaf == 0) {
                v = 1.1;
            } else {
                const double q = visits > 0 ? ch.wins / visits : 0.0;
                const double aq = amaf > 0 ? ch.amafWins / amaf : 0.0;
                const double beta = amaf / (visits + amaf + t.raveBias * visits * amaf);
                v = (1.0 - beta) * q + beta * aq + t.raveExplore * std::sqrt(logN / (visits + 1.0));
            }
        } else if (ch.visits == 0) {
            v = 1.1;  // every child is tried once before any twice
        } else {
            v = ch.wins / ch.visits + t.explore * std::sqrt(logN / ch.visits);
        }
        if (v > best) {
            best = v;
            pick = c;
        }
    }
    return pick;
}

int SearchTree::Playout(int side, int maxDots, int radius) {
    Board& b = work_;
    int n = 0;
    const int cols = b.Cols(), rows = b.Rows();
    if (radius <= 0 || b.Placed() == 0) {
        for (int r = 1; r <= rows; ++r)
            for (int c = 1; c <= cols; ++c) {
                const int i = b.At(c, r);
                if (b.Free(i)) empties_[n++] = static_cast<std::uint16_t>(i);
            }
    } else {
        // The free crossings within `radius` of a dot: a dot within reach
        // along the row first, then along the column.
        for (int r = 1; r <= rows; ++r) {
            int last = -1000;  // column of the last dot seen
            for (int c = 1; c <= cols + radius; ++c) {
                if (c <= cols) {
                    const std::uint8_t code = b.Code(b.At(c, r));
                    if (code >= CellRed && code <= CellGreenCaptured) last = c;
                }
                const int at = c - radius;
                if (at >= 1) nearRow_[b.At(at, r)] = c - last <= 2 * radius ? 1 : 0;
            }
        }
        for (int r = 1; r <= rows; ++r)
            for (int c = 1; c <= cols; ++c) {
                const int i = b.At(c, r);
                if (!b.Free(i)) continue;
                bool near = false;
                for (int dr = -radius; dr <= radius && !near; ++dr) {
                    const int rr = r + dr;
                    if (rr >= 1 && rr <= rows) near = nearRow_[b.At(c, rr)] != 0;
                }
                if (near) empties_[n++] = static_cast<std::uint16_t>(i);
            }
    }
    for (int k = n - 1; k > 0; --k) {
        const std::uint32_t j = rng_.Below(static_cast<std::uint32_t>(k + 1));
        const std::uint16_t x = empties_[k];
        empties_[k] = empties_[j];
        empties_[j] = x;
    }
    int placed = 0;
    for (int k = 0; k < n && placed != maxDots; ++k) {
        const int i = empties_[k];
        if (!b.Free(i)) continue;
        b.Place(i, side, false);
        seqMove_[seqLength_] = static_cast<std::uint16_t>(i);
        seqSide_[seqLength_++] = static_cast<std::uint8_t>(side);
        side = 3 - side;
        ++placed;
    }
    return b.RedLead();
}

void SearchTree::Iterate(const Tuning& t) {
    MakeRoom(t.recycle);
    work_.CopyFrom(rootBoard_);
    std::uint32_t node = root_;
    int side = rootSide_;
    int depth = 0;
    path_[0] = node;
    seqLength_ = 0;
    for (;;) {
        Node& n = pool_[node];
        if (n.first == 0) {
            if (node != root_ && n.visits + 1 < static_cast<std::uint32_t>(t.expandAt)) break;
            Expand(node, side, t);
            if (n.first == 0) break;  // the pool is full
        }
        if (n.first == kTerminal) break;
        node = Select(n, t);
        work_.Place(pool_[node].move, side, true);
        seqMove_[seqLength_] = pool_[node].move;
        seqSide_[seqLength_++] = static_cast<std::uint8_t>(side);
        side = 3 - side;
        path_[++depth] = node;
    }
    const int lead = Playout(side, t.playoutDots > 0 ? t.playoutDots : -1, t.playoutRadius);
    const int rootLead = rootSide_ == 1 ? lead : -lead;
    float value = rootLead > komi ? 1.0f : rootLead < komi ? 0.0f : static_cast<float>(t.draw);
    if (t.scoreWeight > 0) {
        const double lead = rootLead;
        const double byScore = 0.5 + lead / (2.0 * ((lead < 0 ? -lead : lead) + 3.0));
        value = static_cast<float>((1.0 - t.scoreWeight) * value + t.scoreWeight * byScore);
    }
    ++pool_[path_[0]].visits;
    for (int d = 1; d <= depth; ++d) {
        Node& n = pool_[path_[d]];
        ++n.visits;
        // Odd depths were played by the root's side.
        n.wins += (d & 1) ? value : 1.0f - value;
    }
    if (t.rave) BackUpAmaf(depth, value);
    ++playouts;
}

// Walks the line backwards, so that each cell ends with the side that
// played it first after the node being updated.
void SearchTree::BackUpAmaf(int depth, float value) {
    if (++iteration_ == 0) {
        std::memset(firstStamp_, 0, sizeof firstStamp_);
        iteration_ = 1;
    }
    for (int k = seqLength_ - 1; k >= 0; --k) {
        firstStamp_[seqMove_[k]] = iteration_;
        firstSide_[seqMove_[k]] = seqSide_[k];
        if (k > depth) continue;
        const Node& n = pool_[path_[k]];
        if (n.first == 0 || n.first == kTerminal) continue;
        const int toMove = (k & 1) ? 3 - rootSide_ : rootSide_;
        const float v = toMove == rootSide_ ? value : 1.0f - value;
        for (std::uint32_t c = n.first; c < n.first + n.count; ++c) {
            Node& ch = pool_[c];
            if (firstStamp_[ch.move] == iteration_ && firstSide_[ch.move] == toMove) {
                ++ch.amafVisits;
                ch.amafWins += v;
            }
        }
    }
}

}  // namespace kn::strong
