// The strong engine's board against the game's own capture engine: seeded
// games played dot by dot on both give the same board, the same capture
// counts and the same chains after every dot, take-overs included; a board
// loaded from the game's state mid-game is the board built dot by dot; and
// a playout's cheap capture search takes what the exact one takes on lines
// where no take-over left a ring unclosed.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "capture_position.h"
#include "engine/board.h"
#include "support/seeded_random.h"

namespace kn::testing {
namespace {

using strong::Board;

void ExpectSame(const GameState& s, const Board& b) {
    int red = 0, green = 0;
    for (int c = 1; c <= s.FieldCols; ++c) {
        for (int r = 1; r <= s.FieldRows; ++r) {
            ASSERT_EQ(b.Code(b.At(c, r)), s.Board[c][r]) << "at (" << c << ", " << r << ")";
            red += s.Board[c][r] == CellRedCaptured;
            green += s.Board[c][r] == CellGreenCaptured;
        }
    }
    EXPECT_EQ(b.Captured(1), red);
    EXPECT_EQ(b.Captured(2), green);
}

// Two dots of a side share a root exactly when the game gives them one
// chain: the map from chain numbers to roots is one to one.
void ExpectSameChains(const GameState& s, Board& b) {
    for (int side = 1; side <= 2; ++side) {
        std::vector<int> rootOfChain(65536, -1), chainOfRoot(Board::kMaxCells, -1);
        for (int c = 1; c <= s.FieldCols; ++c)
            for (int r = 1; r <= s.FieldRows; ++r) {
                const int g = s.Chains[c][r][side];
                const int root = b.Root(b.At(c, r), side);
                ASSERT_EQ(g == 0, root == Board::kNone) << "side " << side << " at (" << c << ", " << r << ")";
                if (g == 0) continue;
                if (rootOfChain[g] < 0) rootOfChain[g] = root;
                if (chainOfRoot[root] < 0) chainOfRoot[root] = g;
                ASSERT_EQ(rootOfChain[g], root) << "side " << side << " at (" << c << ", " << r << ")";
                ASSERT_EQ(chainOfRoot[root], g) << "side " << side << " at (" << c << ", " << r << ")";
            }
    }
}

struct GameCase {
    int size;
    int spread;  // dots fall within this many crossings of the middle, then anywhere
    int seeds;
};

class EngineBoardGames : public ::testing::TestWithParam<GameCase> {};

TEST_P(EngineBoardGames, EveryDotGivesTheGamesBoard) {
    const GameCase g = GetParam();
    int captures = 0, takeOvers = 0;
    for (std::uint64_t seed = 1; seed <= static_cast<std::uint64_t>(g.seeds); ++seed) {
        SCOPED_TRACE(::testing::Message() << "seed " << seed);
        SeededRandom rnd(seed * 31 + static_cast<std::uint64_t>(g.size));
        auto game = std::make_unique<Position>();
        game->s.FieldCols = game->s.FieldRows = static_cast<std::uint8_t>(g.size);
        ResetGame(game->s);
        auto board = std::make_unique<Board>();
        board->Load(game->s);
        const int mid = (g.size + 1) / 2;
        int side = 1;
        for (int k = 0;; ++k) {
            int free = 0;
            for (int c = 1; c <= g.size; ++c)
                for (int r = 1; r <= g.size; ++r) free += game->s.Board[c][r] == CellEmpty;
            if (free == 0) break;
            int c, r, tries = 0;
            do {
                if (k < g.size * g.size / 3 && ++tries < 50) {
                    c = std::clamp(mid + rnd.Between(-g.spread, g.spread), 1, g.size);
                    r = std::clamp(mid + rnd.Between(-g.spread, g.spread), 1, g.size);
                } else {
                    c = rnd.Between(1, g.size);
                    r = rnd.Between(1, g.size);
                }
            } while (game->s.Board[c][r] != CellEmpty);
            const int freedBefore = board->Captured(side);
            const int otherBefore = board->Captured(3 - side);
            game->Play(side, c, r);
            const int mine = board->Place(board->At(c, r), side, true);
            SCOPED_TRACE(::testing::Message() << "dot " << k << " at (" << c << ", " << r << ")");
            // What a dot takes are the other side's dots it captures.
            EXPECT_EQ(mine, board->Captured(3 - side) - otherBefore);
            captures += mine > 0;
            takeOvers += board->Captured(side) < freedBefore;
            ExpectSame(game->s, *board);
            if (::testing::Test::HasFatalFailure()) return;
            if (k % 17 == 5) {
                auto loaded = std::make_unique<Board>();
                loaded->Load(game->s);
                ExpectSame(game->s, *loaded);
                ExpectSameChains(game->s, *loaded);
                ExpectSameChains(game->s, *board);
                if (::testing::Test::HasFatalFailure()) return;
            }
            side = 3 - side;
        }
    }
    // The seeds must reach what the test is about.
    EXPECT_GT(captures, 20);
    EXPECT_GT(takeOvers, 0);
}

INSTANTIATE_TEST_SUITE_P(Fields, EngineBoardGames,
                         ::testing::Values(GameCase{10, 2, 12}, GameCase{15, 3, 12}, GameCase{21, 4, 12},
                                           GameCase{63, 6, 2}),
                         [](const auto& info) {
                             return "Size" + std::to_string(info.param.size) + "Spread" +
                                    std::to_string(info.param.spread);
                         });

// The playout's search looks only inside the box of the new dot's chain;
// on games without take-overs it takes exactly what the exact one takes.
TEST(EngineBoard, CheapCaptureTakesWhatTheExactOneTakes) {
    int compared = 0;
    for (std::uint64_t seed = 1; seed <= 30; ++seed) {
        SeededRandom rnd(seed);
        auto exact = std::make_unique<Board>();
        auto cheap = std::make_unique<Board>();
        auto empty = std::make_unique<GameState>();
        empty->FieldCols = empty->FieldRows = 15;
        ResetGame(*empty);
        exact->Load(*empty);
        cheap->Load(*empty);
        int side = 1;
        for (int k = 0; k < 225; ++k) {
            const int i = exact->At(rnd.Between(1, 15), rnd.Between(1, 15));
            if (!exact->Free(i)) continue;
            const int freedBefore = exact->Captured(side);
            const int a = exact->Place(i, side, true);
            if (exact->Captured(side) < freedBefore) break;  // a take-over: the lines may part
            const int b = cheap->Place(i, side, false);
            ASSERT_EQ(a, b) << "seed " << seed << " dot " << k;
            for (int j = 0; j < exact->Cells(); ++j) ASSERT_EQ(exact->Code(j), cheap->Code(j));
            ++compared;
            side = 3 - side;
        }
    }
    EXPECT_GT(compared, 1000);
}

}  // namespace
}  // namespace kn::testing
