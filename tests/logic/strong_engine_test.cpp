// The strong engine: it answers only free crossings (col 0 on a full
// board), finds the one dot that matters in small positions, gives the same
// dot for the same seed and count, and reuses its tree between moves.
// Fixed small playout counts keep these quick.
#include <gtest/gtest.h>

#include <chrono>
#include <initializer_list>
#include <memory>

#include "capture_position.h"
#include "engine/board.h"
#include "engine/ladder.h"
#include "engine/strong_engine.h"
#include "support/seeded_random.h"

namespace kn::testing {
namespace {

using strong::Engine;
using strong::Limits;
using strong::Suggestion;

Limits Fixed(std::uint64_t playouts, std::uint64_t seed = 1, int threads = 2) {
    Limits l;
    l.playouts = playouts;
    l.seed = seed;
    l.threads = threads;
    return l;
}

// A position with the dots of each side placed by the game's rules, each in
// a log record of its own, as two humans would place them.
struct Game {
    std::unique_ptr<Position> p = std::make_unique<Position>();
    explicit Game(int size) {
        p->s.FieldCols = p->s.FieldRows = static_cast<std::uint8_t>(size);
        ResetGame(p->s);
    }
    void Put(int side, int c, int r) {
        GameState& s = p->s;
        ++s.HistoryCount;
        s.HistoryPos = s.HistoryCount;
        s.MoveLogX[s.HistoryCount][side] = static_cast<std::uint8_t>(c);
        s.MoveLogY[s.HistoryCount][side] = static_cast<std::uint8_t>(r);
        p->Play(side, c, r);
    }
    void Dots(int side, std::initializer_list<Dot> dots) {
        for (const auto& [c, r] : dots) Put(side, c, r);
    }
    const GameState& s() const { return p->s; }
};

TEST(StrongEngine, AnswersOnlyFreeCrossingsOfSeededPositions) {
    Engine engine;
    int captured = 0;
    for (const int size : {10, 15, 30}) {
        for (std::uint64_t seed = 1; seed <= 6; ++seed) {
            SeededRandom rnd(seed * 101 + static_cast<std::uint64_t>(size));
            Game g(size);
            const int dots = size * size * (20 + 12 * static_cast<int>(seed)) / 100;
            int side = 1;
            for (int k = 0; k < dots; ++k) {
                int c, r;
                do {
                    c = rnd.Between(1, size);
                    r = rnd.Between(1, size);
                } while (g.s().Board[c][r] != CellEmpty);
                g.Put(side, c, r);
                side = 3 - side;
            }
            for (int c = 1; c <= size; ++c)
                for (int r = 1; r <= size; ++r) captured += g.s().Board[c][r] >= CellRedCaptured;
            if (BoardFull(g.s())) continue;
            const Suggestion a = engine.Think(g.s(), side, Fixed(size == 30 ? 60 : 300, seed));
            SCOPED_TRACE(::testing::Message() << "size " << size << " seed " << seed);
            ASSERT_TRUE(OnField(g.s(), a.col, a.row));
            EXPECT_EQ(g.s().Board[a.col][a.row], CellEmpty) << "(" << a.col << ", " << a.row << ")";
            EXPECT_GT(a.playouts, 0u);
        }
    }
    // The positions hold captured dots and enclosed crossings to avoid.
    EXPECT_GT(captured, 100);
}

TEST(StrongEngine, AnswersColumnZeroOnAFullBoard) {
    Game g(10);
    SeededRandom rnd(3);
    int side = 1;
    while (!BoardFull(g.s())) {
        const int c = rnd.Between(1, 10), r = rnd.Between(1, 10);
        if (g.s().Board[c][r] != CellEmpty) continue;
        g.Put(side, c, r);
        side = 3 - side;
    }
    Engine engine;
    const Suggestion a = engine.Think(g.s(), side, Fixed(100));
    EXPECT_EQ(a.col, 0);
    EXPECT_EQ(a.playouts, 0u);
}

// A Green dot with Red on three sides: Red closes the ring at (6, 7), and
// Green, to move instead, must take that crossing to keep its dot.
Game ThreeSidedRing() {
    Game g(10);
    g.Put(2, 6, 6);
    g.Dots(1, {{6, 5}, {5, 6}, {7, 6}});
    g.Dots(2, {{3, 8}, {8, 3}});
    return g;
}

TEST(StrongEngine, ClosesTheRingThatCaptures) {
    Game g = ThreeSidedRing();
    Engine engine;
    const Suggestion a = engine.Think(g.s(), 1, Fixed(4000));
    EXPECT_EQ(a.col, 6);
    EXPECT_EQ(a.row, 7);
}

TEST(StrongEngine, BreaksTheRingAroundItsDot) {
    Game g = ThreeSidedRing();
    Engine engine;
    const Suggestion a = engine.Think(g.s(), 2, Fixed(4000));
    EXPECT_EQ(a.col, 6);
    EXPECT_EQ(a.row, 7);
}

// A bigger ring, one crossing open: three Green dots inside a Red ring
// that lacks (9, 6). Whoever moves plays there.
Game OpenRing() {
    Game g(12);
    g.Dots(2, {{7, 6}, {8, 6}, {7, 7}});
    g.Dots(1, {{7, 5}, {8, 5}, {6, 6}, {6, 7}, {9, 7}, {7, 8}, {8, 8}, {9, 8}});
    g.Dots(2, {{3, 10}, {10, 3}, {3, 3}, {10, 10}});
    return g;
}

TEST(StrongEngine, TakesTheLastGapOfABigRing) {
    for (const int side : {1, 2}) {
        Game g = OpenRing();
        Engine engine;
        const Suggestion a = engine.Think(g.s(), side, Fixed(4000));
        SCOPED_TRACE(::testing::Message() << "side " << side);
        EXPECT_EQ(a.col, 9);
        EXPECT_EQ(a.row, 6);
    }
}

// A ladder along the top edge: Red's dot at (3, 2) in a Green tube, a
// wall on row 3 and dots at (2, 2) and (8, 2). Green plays (3, 1) and
// threatens (4, 2); Red escapes along row 2 and Green follows on row 1
// until the ring closes at the tube's end and takes Red's dots. With a Red breaker at (6, 1) the escape reaches the
// edge, where a chain cannot be enclosed, and the chase is refused.
Game EdgeLadder(bool breaker) {
    Game g(10);
    g.Put(1, 3, 2);
    if (breaker) g.Put(1, 6, 1);
    g.Dots(2, {{2, 2}, {8, 2}, {3, 3}, {4, 3}, {5, 3}, {6, 3}, {7, 3}, {2, 3}, {8, 3}});
    return g;
}

TEST(LadderSolver, DecidesTheEdgeLadder) {
    for (const bool breaker : {false, true}) {
        Game g = EdgeLadder(breaker);
        auto board = std::make_unique<strong::Board>();
        board->Load(g.s());
        strong::LadderSolver solver;
        const auto never = std::chrono::steady_clock::time_point::max();
        int gain = 0;
        const int first = solver.WinningChase(*board, 2, gain, never);
        SCOPED_TRACE(::testing::Message() << "breaker " << breaker);
        EXPECT_TRUE(solver.StartsChase(*board, 2, board->At(3, 1)));
        EXPECT_EQ(solver.ChaseWins(*board, 2, board->At(3, 1), never), !breaker);
        if (breaker) {
            EXPECT_EQ(first, -1);
        } else {
            ASSERT_EQ(first, board->At(3, 1));
            // Green's (6, 1) threatens both (7, 2) and (7, 1); Red's best
            // block still loses the four dots (3..6, 2).
            EXPECT_EQ(gain, 4);
        }
        // Red, chased, has no chase of its own.
        EXPECT_EQ(solver.WinningChase(*board, 1, gain, never), -1);
    }
}

// A capture Green has left standing elsewhere (Red's (8, 8) in three Green
// dots, closed at (8, 9)) is no chase: a quiet dot does not start one, and
// the edge ladder is decided as without it.
TEST(LadderSolver, LeavesACaptureStandingElsewhereOutOfTheChase) {
    for (const bool breaker : {false, true}) {
        Game g = EdgeLadder(breaker);
        g.Put(1, 8, 8);
        g.Dots(2, {{7, 8}, {9, 8}, {8, 7}});
        auto board = std::make_unique<strong::Board>();
        board->Load(g.s());
        strong::LadderSolver solver;
        const auto never = std::chrono::steady_clock::time_point::max();
        SCOPED_TRACE(::testing::Message() << "breaker " << breaker);
        ASSERT_GT(board->CaptureCount(board->At(8, 9), 2), 0);
        EXPECT_FALSE(solver.StartsChase(*board, 2, board->At(2, 7)));
        EXPECT_TRUE(solver.StartsChase(*board, 2, board->At(3, 1)));
        EXPECT_EQ(solver.ChaseWins(*board, 2, board->At(3, 1), never), !breaker);
        if (breaker) {
            EXPECT_TRUE(solver.WentOn());
        }
    }
}

// A single threat that Red blocks is a forcing dot, not a chase: Green's
// (8, 7) threatens Red's (8, 8) at (8, 9), and after the block no Green dot
// threatens again.
TEST(LadderSolver, TellsASingleThreatFromAChase) {
    Game g(10);
    g.Put(1, 8, 8);
    g.Dots(2, {{7, 8}, {9, 8}});
    auto board = std::make_unique<strong::Board>();
    board->Load(g.s());
    strong::LadderSolver solver;
    const auto never = std::chrono::steady_clock::time_point::max();
    EXPECT_TRUE(solver.StartsChase(*board, 2, board->At(8, 7)));
    EXPECT_FALSE(solver.ChaseWins(*board, 2, board->At(8, 7), never));
    EXPECT_FALSE(solver.WentOn());
}

TEST(StrongEngine, PlaysTheWonLadderAndRefusesTheLostOne) {
    for (const bool breaker : {false, true}) {
        Game g = EdgeLadder(breaker);
        Engine engine;
        const Suggestion a = engine.Think(g.s(), 2, Fixed(2000));
        SCOPED_TRACE(::testing::Message() << "breaker " << breaker);
        if (breaker) {
            EXPECT_FALSE(a.col == 3 && a.row == 1);
        } else {
            EXPECT_EQ(a.col, 3);
            EXPECT_EQ(a.row, 1);
        }
    }
    // Half-way along the won ladder the chase goes on: Red has escaped to
    // (5, 2), and Green's (5, 1) threatens (6, 2).
    Game g = EdgeLadder(false);
    g.Put(2, 3, 1);
    g.Put(1, 4, 2);
    g.Put(2, 4, 1);
    g.Put(1, 5, 2);
    Engine engine;
    const Suggestion a = engine.Think(g.s(), 2, Fixed(2000));
    EXPECT_EQ(a.col, 5);
    EXPECT_EQ(a.row, 1);
}

TEST(StrongEngine, FixedSeedAndCountGiveTheSameDot) {
    Game g(15);
    g.Dots(1, {{7, 7}, {8, 8}, {6, 8}});
    g.Dots(2, {{7, 8}, {9, 7}, {8, 6}});
    for (const int threads : {0, 1, 3}) {
        SCOPED_TRACE(::testing::Message() << "threads " << threads);
        Engine first, second;
        const Suggestion a = first.Think(g.s(), 1, Fixed(1500, 7, threads));
        // The same engine again (its tree from the first answer is not
        // reused in this mode), and a fresh one.
        const Suggestion b = first.Think(g.s(), 1, Fixed(1500, 7, threads));
        const Suggestion c = second.Think(g.s(), 1, Fixed(1500, 7, threads));
        EXPECT_EQ(a.playouts, 1500u);
        for (const Suggestion& x : {b, c}) {
            EXPECT_EQ(x.playouts, 1500u);
            EXPECT_EQ((std::pair{a.col, a.row}), (std::pair{x.col, x.row}));
            EXPECT_EQ(a.winRate, x.winRate);
            EXPECT_EQ(a.rootVisits, x.rootVisits);
        }
    }
    // Another seed grows other trees.
    Engine e;
    const Suggestion a = e.Think(g.s(), 1, Fixed(1500, 7, 2));
    const Suggestion b = e.Think(g.s(), 1, Fixed(1500, 8, 2));
    EXPECT_NE(a.winRate, b.winRate);
}

TEST(StrongEngine, KeepsTheTreeBelowTheDotsPlayedSince) {
    Game g(15);
    g.Dots(1, {{7, 7}});
    g.Dots(2, {{8, 8}});
    Engine engine;
    Limits l;
    l.timeMs = 150;
    l.threads = 1;
    const Suggestion a = engine.Think(g.s(), 1, l);
    ASSERT_TRUE(OnField(g.s(), a.col, a.row));
    g.Put(1, a.col, a.row);
    // Green's answer: the tree under Red's dot is already there, so the
    // same time gives more visits at the root than playouts run.
    const Suggestion b = engine.Think(g.s(), 2, l);
    EXPECT_GT(b.playouts, 0u);
    EXPECT_GT(b.rootVisits, b.playouts);
}

TEST(StrongEngine, StopsWithinItsBudget) {
    Game g(30);
    g.Dots(1, {{15, 15}, {16, 16}});
    g.Dots(2, {{15, 16}, {16, 15}});
    Engine engine;
    Limits l;
    l.timeMs = 100;
    l.threads = 2;
    const Suggestion a = engine.Think(g.s(), 1, l);
    EXPECT_EQ(g.s().Board[a.col][a.row], CellEmpty);
    EXPECT_GT(a.playouts, 0u);
    // The poll stops it at once.
    int polls = 0;
    const Suggestion b = engine.Think(g.s(), 1, l, [&](int) { return ++polls < 3; });
    EXPECT_EQ(polls, 3);
    EXPECT_EQ(g.s().Board[b.col][b.row], CellEmpty);
}

// A long think at a small memory bound: the trees together stay within it
// (after filling most of it), the dot is still the one that matters, and a
// fixed count and seed still give the same answer. The default bound lets
// the same think hold more, so it is the bound that kept it.
TEST(StrongEngine, KeepsItsTreesWithinTheMemoryBound) {
    constexpr int kSmallMb = 2;
    constexpr std::size_t kSmall = std::size_t{kSmallMb} << 20;
    for (const int threads : {1, 2, 3}) {
        SCOPED_TRACE(::testing::Message() << "threads " << threads);
        Game g = OpenRing();
        Limits l = Fixed(40000, 3, threads);
        l.tuning.memoryMb = kSmallMb;
        Engine engine, again;
        const Suggestion a = engine.Think(g.s(), 1, l);
        EXPECT_EQ((std::pair{a.col, a.row}), (std::pair{9, 6}));
        EXPECT_LE(engine.MemoryBytes(), kSmall);
        EXPECT_GT(engine.MemoryBytes(), kSmall / 2);
        const Suggestion b = again.Think(g.s(), 1, l);
        EXPECT_EQ((std::pair{a.col, a.row}), (std::pair{b.col, b.row}));
        EXPECT_EQ(a.winRate, b.winRate);
    }
    Game g = OpenRing();
    Engine unbound;
    unbound.Think(g.s(), 1, Fixed(40000, 3, 2));
    EXPECT_GT(unbound.MemoryBytes(), 2 * kSmall);
}

// Move after move at a small bound, the thread count changing between
// moves: the bound holds after every answer, the answers are free
// crossings, and the tree below the dots played is still kept.
TEST(StrongEngine, KeepsTheBoundFromMoveToMove) {
    constexpr int kSmallMb = 3;
    Game g(15);
    g.Dots(1, {{7, 7}});
    g.Dots(2, {{8, 8}});
    Engine engine;
    int side = 1, kept = 0;
    for (const int threads : {4, 4, 4, 1, 1, 2, 2}) {
        Limits l;
        l.timeMs = 120;
        l.threads = threads;
        l.tuning.memoryMb = kSmallMb;
        const Suggestion a = engine.Think(g.s(), side, l);
        SCOPED_TRACE(::testing::Message() << "threads " << threads << " side " << side);
        ASSERT_TRUE(OnField(g.s(), a.col, a.row));
        ASSERT_EQ(g.s().Board[a.col][a.row], CellEmpty);
        EXPECT_LE(engine.MemoryBytes(), std::size_t{kSmallMb} << 20);
        kept += a.rootVisits > a.playouts;
        g.Put(side, a.col, a.row);
        side = 3 - side;
    }
    EXPECT_GE(kept, 3);
}

}  // namespace
}  // namespace kn::testing
