// The strong engine's fixed count with keepTree: the tree below the dot just
// played is kept and its visits count, and the same calls from a forgotten
// tree give the same answers.
#include <gtest/gtest.h>

#include <vector>

#include "engine/strong_engine.h"
#include "match/game_record.h"

namespace {

struct Answer {
    int col, row;
    std::uint64_t playouts;
    double winRate, rootWinRate;
    friend bool operator==(const Answer&, const Answer&) = default;
};

// Thinks on every position of a short game, the engine's own dot played each time.
std::vector<Answer> Walk(kn::strong::Engine& engine) {
    kn::match::GameRecord game(12);
    game.Play(1, 6, 6);
    game.Play(2, 7, 7);
    kn::strong::Limits limits;
    limits.playouts = 3000;
    limits.threads = 2;
    limits.keepTree = true;
    std::vector<Answer> answers;
    int side = 1;
    for (int k = 0; k < 6; ++k) {
        const kn::strong::Suggestion s = engine.Think(game.State(), side, limits);
        answers.push_back({s.col, s.row, s.playouts, s.winRate, s.rootWinRate});
        EXPECT_TRUE(game.Play(side, s.col, s.row));
        side = 3 - side;
    }
    return answers;
}

TEST(EngineKeepTree, KeptVisitsCountAndTheSameCallsGiveTheSameAnswers) {
    kn::strong::Engine engine;
    const std::vector<Answer> first = Walk(engine);
    // The first position starts from nothing; after it, the kept subtree's
    // visits are part of the count, so fewer playouts run.
    EXPECT_EQ(first[0].playouts, 3000u);
    std::uint64_t later = 0;
    for (std::size_t k = 1; k < first.size(); ++k) {
        EXPECT_LE(first[k].playouts, 3000u);
        later += first[k].playouts;
    }
    EXPECT_LT(later, 3000u * (first.size() - 1));
    for (const Answer& a : first) {
        EXPECT_GE(a.rootWinRate, 0.0);
        EXPECT_LE(a.rootWinRate, 1.0);
    }
    engine.Forget();
    EXPECT_EQ(Walk(engine), first);
    kn::strong::Engine other;
    EXPECT_EQ(Walk(other), first);
}

}  // namespace
