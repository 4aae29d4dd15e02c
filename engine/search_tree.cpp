#include "engine/search_tree.h"

#include <cmath>
#include <cstring>

namespace kn::strong {

SearchTree::SearchTree()
    // Made for overwrite: the pages are touched only as the tree grows.
    : pool_(std::make_unique_for_overwrite<Node[]>(kPoolNodes)),
      spare_(std::make_unique_for_overwrite<Node[]>(kPoolNodes)),
      line_(std::make_unique_for_overwrite<std::uint16_t[]>(kLogSize * 2)),
      lineSides_(std::make_unique_for_overwrite<std::uint8_t[]>(kLogSize * 2)) {}

void SearchTree::SetRoot(const Board& root, int side, const std::uint16_t* line, const std::uint8_t* sides, int length,
                         bool fresh) {
    const bool sameField = root.Cols() == rootBoard_.Cols() && root.Rows() == rootBoard_.Rows();
    rootBoard_.CopyFrom(root);
    if (fresh || !sameField || !Reuse(line, sides, length, side)) {
        size_ = 1;
        root_ = 0;
        pool_[0] = Node{0, 0, 0, 0, 0.0f, 0, 0.0f};
    }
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
    if (node == root_) return true;
    size_ = CopySubtree(node);
    root_ = 0;
    pool_.swap(spare_);
    return true;
}

// Copies the subtree under `from` into the spare pool, breadth first, so
// that every node's children stay together; returns the nodes copied.
std::uint32_t SearchTree::CopySubtree(std::uint32_t from) {
    spare_[0] = pool_[from];
    std::uint32_t size = 1;
    for (std::uint32_t q = 0; q < size; ++q) {
        Node& n = spare_[q];
        if (n.first == 0 || n.first == kTerminal) continue;
        std::memcpy(&spare_[size], &pool_[n.first], n.count * sizeof(Node));
        n.first = size;
        size += n.count;
    }
    return size;
}

void SearchTree::Expand(std::uint32_t node, int side, const Tuning& t) {
    Board& b = work_;
    std::uint32_t count = 0;
    const std::uint32_t first = size_;
    const int cols = b.Cols(), rows = b.Rows();
    if (b.Placed() == 0) {
        // An empty field: the middle and its ring are as good as any.
        const int mc = (cols + 1) / 2, mr = (rows + 1) / 2;
        for (int dr = -1; dr <= 1; ++dr)
            for (int dc = -1; dc <= 1; ++dc)
                if (size_ + count < kPoolNodes)
                    pool_[first + count++] =
                        Node{0, static_cast<std::uint16_t>(b.At(mc + dc, mr + dr)), 0, 0, 0.0f, 0, 0.0f};
    } else {
        for (int pass = 0; pass < 2 && count == 0; ++pass) {
            for (int r = 1; r <= rows; ++r) {
                for (int c = 1; c <= cols; ++c) {
                    const int i = b.At(c, r);
                    if (!b.Free(i)) continue;
                    if (pass == 0 && !b.NearDot(i, t.radius)) continue;
                    if (size_ + count >= kPoolNodes) return;  // full: the leaf stays a leaf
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
