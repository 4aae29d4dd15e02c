// The strong engine's tree in its bounded pool: moving to a new root keeps
// exactly the subtree below the dots played, and a pool that runs short
// recycles into a whole tree that keeps the root's statistics.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "capture_position.h"
#include "engine/board.h"
#include "engine/search_tree.h"

namespace kn::testing {
namespace {

using strong::Board;
using strong::Node;
using strong::SearchTree;

// A 12 x 12 position a few dots into a game: Red's and Green's dots in
// turn, as the game's rules place them.
struct Opening {
    std::unique_ptr<Position> p = std::make_unique<Position>();
    std::vector<std::uint16_t> line;
    std::vector<std::uint8_t> sides;
    std::unique_ptr<Board> board = std::make_unique<Board>();

    Opening() {
        p->s.FieldCols = p->s.FieldRows = 12;
        ResetGame(p->s);
        const Dot dots[] = {{6, 6}, {7, 7}, {7, 6}, {6, 7}, {5, 5}, {8, 8}};
        int side = 1;
        for (const auto& [c, r] : dots) {
            p->Play(side, c, r);
            side = 3 - side;
        }
        board->Load(p->s);
        for (const auto& [c, r] : dots) {
            line.push_back(static_cast<std::uint16_t>(board->At(c, r)));
            sides.push_back(static_cast<std::uint8_t>(line.size() % 2 == 1 ? 1 : 2));
        }
    }
};

// The subtree under `node`, depth first: each node's dot, statistics and
// children count, so that two trees laid out differently in their pools
// compare equal when they hold the same tree.
void Walk(const SearchTree& t, std::uint32_t node, std::vector<Node>& out) {
    Node n = t.At(node);
    const bool expanded = n.first != 0 && n.first != SearchTree::kTerminal;
    n.first = expanded ? 1 : n.first;  // where the children lie is the pool's affair
    out.push_back(n);
    if (!expanded) return;
    for (std::uint32_t c = t.At(node).first; c < t.At(node).first + t.At(node).count; ++c) {
        EXPECT_GT(c, node) << "children lie after their parent";
        EXPECT_LT(c, t.Size());
        Walk(t, c, out);
    }
}

bool Same(const Node& a, const Node& b) {
    return a.first == b.first && a.move == b.move && a.count == b.count && a.visits == b.visits && a.wins == b.wins &&
           a.amafVisits == b.amafVisits && a.amafWins == b.amafWins;
}

std::uint32_t MostVisitedChild(const SearchTree& t, std::uint32_t node) {
    const Node& n = t.At(node);
    std::uint32_t best = n.first;
    for (std::uint32_t c = n.first; c < n.first + n.count; ++c)
        if (t.At(c).visits > t.At(best).visits) best = c;
    return best;
}

TEST(SearchTree, ANewRootKeepsExactlyTheSubtreeBelowTheDotsPlayed) {
    Opening o;
    const strong::Tuning tuning;
    auto tree = std::make_unique<SearchTree>();
    tree->SetCapacity(1u << 20);
    tree->SetRoot(*o.board, 1, o.line.data(), o.sides.data(), static_cast<int>(o.line.size()), true);
    tree->Seed(5);
    for (int k = 0; k < 3000; ++k) tree->Iterate(tuning);

    // Red's most visited dot and Green's most visited answer to it.
    const std::uint32_t red = MostVisitedChild(*tree, 0);
    const std::uint32_t green = MostVisitedChild(*tree, red);
    ASSERT_GT(tree->At(green).count, 0u) << "the answer has a subtree to keep";
    std::vector<Node> below;
    Walk(*tree, green, below);
    const std::uint32_t before = tree->Size();

    auto next = std::make_unique<Board>();
    next->CopyFrom(*o.board);
    next->Place(tree->At(red).move, 1, true);
    next->Place(tree->At(green).move, 2, true);
    o.line.push_back(tree->At(red).move);
    o.sides.push_back(1);
    o.line.push_back(tree->At(green).move);
    o.sides.push_back(2);
    tree->SetRoot(*next, 1, o.line.data(), o.sides.data(), static_cast<int>(o.line.size()), false);

    std::vector<Node> kept;
    Walk(*tree, 0, kept);
    ASSERT_EQ(kept.size(), below.size());
    for (std::size_t i = 0; i < kept.size(); ++i) EXPECT_TRUE(Same(kept[i], below[i])) << "node " << i;
    // The pool holds the kept subtree and nothing else.
    EXPECT_EQ(tree->Size(), kept.size());
    EXPECT_LT(tree->Size(), before);
}

TEST(SearchTree, AShortPoolRecyclesIntoAWholeTreeThatKeepsTheRootsCount) {
    Opening o;
    const strong::Tuning tuning;
    auto tree = std::make_unique<SearchTree>();
    constexpr std::size_t kBytes = 1 << 20;
    tree->SetCapacity(SearchTree::NodesFor(kBytes));
    tree->SetRoot(*o.board, 1, o.line.data(), o.sides.data(), static_cast<int>(o.line.size()), true);
    tree->Seed(9);
    constexpr int kIterations = 20000;
    for (int k = 0; k < kIterations; ++k) {
        tree->Iterate(tuning);
        ASSERT_LE(tree->Size(), tree->Capacity());
    }
    EXPECT_GT(tree->recycled, 1u);
    // Every node in the pool belongs to the tree, and the root's count of
    // playouts and its children's visits outlived the recycling.
    std::vector<Node> nodes;
    Walk(*tree, 0, nodes);
    EXPECT_EQ(nodes.size(), tree->Size());
    const Node& root = tree->RootNode();
    EXPECT_EQ(root.visits, static_cast<std::uint32_t>(kIterations));
    std::uint64_t childVisits = 0;
    for (std::uint32_t c = root.first; c < root.first + root.count; ++c) childVisits += tree->At(c).visits;
    EXPECT_GE(childVisits, static_cast<std::uint64_t>(kIterations - 1));
    // Still growing after the last recycling: below the root's busiest dot
    // the tree goes deeper than one level.
    const std::uint32_t best = MostVisitedChild(*tree, 0);
    ASSERT_NE(tree->At(best).first, 0u);
    EXPECT_NE(tree->At(MostVisitedChild(*tree, best)).first, 0u);
    // The pool was filled, and held within the bytes it was sized for.
    EXPECT_GT(tree->Bytes(), kBytes * 3 / 4);
    EXPECT_LE(tree->Bytes(), kBytes);
}

}  // namespace
}  // namespace kn::testing
