// One tree of the strong engine's search: best-first over random playouts
// (UCT), kept from one move to the next.
//
// Every thread of a search grows a tree of its own from the same root
// (root parallelism): nothing is shared while they think, and with a fixed
// seed and count each tree grows the same way on any machine. The owner
// merges the roots' statistics to choose the dot.
//
// A tree lives in one pool of nodes whose largest size the owner sets from
// the engine's memory bound (SetCapacity). The pool grows as the tree does,
// so a short think takes little of it, and a pool the system refuses to
// grow counts as full. A node's children lie
// together, after the node itself; moving to a new root slides the kept
// subtree to the pool's start in place (Compact), so no second pool is
// needed. When the pool runs short the tree recycles: the expanded nodes
// with the fewest visits become leaves again, their stats kept, until about
// half the pool is free; the search goes on refining and growing what is
// left, and a leaf that cannot get its children stays a leaf.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/board.h"
#include "engine/tuning.h"

namespace kn::strong {

class Rng {
public:
    explicit Rng(std::uint64_t seed = 1) { Seed(seed); }
    void Seed(std::uint64_t seed) {
        // splitmix64 spreads any seed over the state.
        std::uint64_t z = seed + 0x9E3779B97F4A7C15ull;
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        state_ = (z ^ (z >> 31)) | 1;
    }
    std::uint64_t Next() {
        state_ ^= state_ >> 12;
        state_ ^= state_ << 25;
        state_ ^= state_ >> 27;
        return state_ * 0x2545F4914F6CDD1Dull;
    }
    // Uniform in 0..n-1.
    std::uint32_t Below(std::uint32_t n) {
        return static_cast<std::uint32_t>(((Next() >> 32) * static_cast<std::uint64_t>(n)) >> 32);
    }

private:
    std::uint64_t state_ = 1;
};

struct Node {
    std::uint32_t first;  // first child in the pool; 0: not expanded
    std::uint16_t move;   // the cell of the dot that led here
    std::uint16_t count;  // children
    std::uint32_t visits;
    float wins;  // for the side that played `move`
    std::uint32_t amafVisits;
    float amafWins;
};

class SearchTree {
public:
    static constexpr std::uint32_t kTerminal = 0xFFFFFFFFu;  // expanded, no child
    // The fewest nodes a pool holds whatever the bound: the root's children
    // on the largest field and a level below some of them.
    static constexpr std::uint32_t kMinNodes = 2 * Board::kMaxCells;

    SearchTree();

    // The nodes a tree may hold in `bytes`, its own tables and the
    // compaction's marks counted (kMinNodes at least).
    static std::uint32_t NodesFor(std::size_t bytes);
    // Lets the pool grow to `nodes` nodes; a tree that does not fit is
    // forgotten.
    void SetCapacity(std::uint32_t nodes);
    std::uint32_t Capacity() const { return capacity_; }
    std::uint32_t Size() const { return size_; }
    // The memory the tree holds: its tables, its pool as allocated and the
    // compaction's marks.
    std::size_t Bytes() const;
    // Times the pool ran short and was recycled.
    std::uint32_t recycled = 0;

    // Makes the root the position `root` with `side` to move, reached by
    // `line` (cells, each with its side) from the game's start. Keeps the
    // subtree below the dots played since the last root when the old line
    // leads to the new one; otherwise starts afresh. `fresh` forgets always.
    void SetRoot(const Board& root, int side, const std::uint16_t* line, const std::uint8_t* sides, int length,
                 bool fresh);
    void Forget() { lineLength_ = -1; }

    // One playout from the root, its result backed up the tree.
    void Iterate(const Tuning& t);

    void Seed(std::uint64_t seed) { rng_.Seed(seed); }
    const Node& RootNode() const { return pool_[root_]; }
    const Node& At(std::uint32_t i) const { return pool_[i]; }
    std::uint64_t playouts = 0;  // since SetRoot
    // The root side's lead a playout needs to count as won (dynamic komi):
    // below 0 in a lost game, so that a smaller loss still tells dots apart.
    int komi = 0;

private:
    void Expand(std::uint32_t node, int side, const Tuning& t);
    std::uint32_t Select(const Node& n, const Tuning& t) const;
    // Plays the board to its end from `side` to move; Red's lead.
    int Playout(int side, int maxDots, int radius);
    void BackUpAmaf(int depth, float value);
    bool Reuse(const std::uint16_t* line, const std::uint8_t* sides, int length, int side);
    // Keeps the subtree under `keep` and slides it to the pool's start, the
    // nodes' order kept (a node's children lie after it, so each node moves
    // down over nodes already read). An expanded node below `keep` with fewer
    // than `minVisits` visits becomes a leaf.
    void Compact(std::uint32_t keep, std::uint32_t minVisits);
    // Frees about half the pool by turning the least visited expanded
    // nodes back into leaves.
    void Recycle();
    // Reallocates the pool for `nodes` nodes, its tree kept; false when the
    // system refuses.
    bool Resize(std::uint32_t nodes);
    // Before an iteration: grows the pool, or recycles a full one, so that
    // an expansion finds room.
    void MakeRoom(bool recycle);

    struct FreeNodes {
        void operator()(Node* p) const;
    };
    std::unique_ptr<Node[], FreeNodes> pool_;
    std::uint32_t capacity_ = 0;   // the most nodes the pool may grow to
    std::uint32_t allocated_ = 0;  // the nodes it has room for now
    // Compact's marks: a bit per node, and the marks before each word.
    std::vector<std::uint64_t> marks_;
    std::vector<std::uint32_t> marksBefore_;
    std::uint32_t size_ = 0, root_ = 0;
    // Recycle when fewer nodes than one expansion's are free, unless the
    // last recycling freed too little.
    std::uint32_t reserve_ = 0;
    bool mayRecycle_ = true;
    int rootSide_ = 1;
    Board rootBoard_, work_;
    Rng rng_;
    // The root's line from the game's start; -1: no tree.
    std::unique_ptr<std::uint16_t[]> line_;
    std::unique_ptr<std::uint8_t[]> lineSides_;
    int lineLength_ = -1;
    std::uint16_t empties_[Board::kMaxCells];
    std::uint8_t nearRow_[Board::kMaxCells];
    std::uint32_t path_[Board::kMaxCells];
    // The line of the last iteration (tree dots, then the playout's) and
    // which side first played each cell of it.
    std::uint16_t seqMove_[Board::kMaxCells];
    std::uint8_t seqSide_[Board::kMaxCells];
    int seqLength_ = 0;
    std::uint32_t firstStamp_[Board::kMaxCells] = {};
    std::uint8_t firstSide_[Board::kMaxCells];
    std::uint32_t iteration_ = 0;
};

}  // namespace kn::strong
