// The computer's search position against the game's own capture engine:
// the same trial dots, joined and captured on both, give the same answers
// and the same board dot by dot, and rolling back gives the start again.
// Crowded seeded positions make most trial dots block ways out the
// position had when it was loaded, and many close rings.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <iterator>
#include <memory>

#include "capture/capture.h"
#include "capture/chains.h"
#include "capture_position.h"
#include "computer/search_position.h"
#include "support/case_name.h"
#include "support/seeded_random.h"

namespace kn::testing {
namespace {

// A free crossing of the field, or of its Area when inArea.
Dot FreeCrossing(const GameState& s, SeededRandom& rnd, bool inArea) {
    const int left = inArea ? s.AreaLeft : 1, right = inArea ? s.AreaRight : s.FieldCols;
    const int top = inArea ? s.AreaTop : 1, bottom = inArea ? s.AreaBottom : s.FieldRows;
    for (;;) {
        const int c = rnd.Between(left, right), r = rnd.Between(top, bottom);
        if (s.Board[c][r] == CellEmpty) return {c, r};
    }
}

void ExpectSameBoard(const GameState& s, const SearchPosition& p) {
    for (int c = 0; c < kTableSize; ++c)
        for (int r = 0; r < kTableSize; ++r)
            ASSERT_EQ(p.Board(SearchPosition::At(c, r)), s.Board[c][r]) << "at (" << c << ", " << r << ")";
}

struct TrialCase {
    const char* what;
    int fieldSize;
    int playedDots;  // placed by the game's rules before the position is loaded
    int trialDots;
};

// The case's dots, placed by the game's rules on free crossings in turn.
void PlaySeeded(Position& game, const TrialCase& t, SeededRandom& rnd) {
    game.s.FieldCols = game.s.FieldRows = static_cast<std::uint8_t>(t.fieldSize);
    for (int k = 0; k < t.playedDots; ++k) {
        const auto [c, r] = FreeCrossing(game.s, rnd, false);
        game.Play(1 + k % 2, c, r);
    }
}

// Calls check(game, trial, rnd) for the case's position of each seed,
// loaded into a fresh search position.
template <typename Check>
void ForEachSeededPosition(const TrialCase& t, Check check) {
    for (std::uint64_t seed = 1; seed <= 20; ++seed) {
        SCOPED_TRACE(::testing::Message() << "seed " << seed);
        SeededRandom rnd(seed);
        Position game;
        PlaySeeded(game, t, rnd);
        auto trial = std::make_unique<SearchPosition>();
        trial->Load(game.s);
        check(game, *trial, rnd);
        if (::testing::Test::HasFatalFailure()) return;
    }
}

class SearchPositionTrials : public ::testing::TestWithParam<TrialCase> {};

TEST_P(SearchPositionTrials, DotsGiveTheGamesAnswersAndBoard) {
    const TrialCase t = GetParam();
    int closings = 0, captured = 0;
    ForEachSeededPosition(t, [&](Position& game, SearchPosition& trial, SeededRandom& rnd) {
        const GameState start = game.s;
        const int mark = trial.Mark();
        // The trial dots stay inside the Area the position was loaded with,
        // as the computer's do: the game's copy keeps that Area too.
        for (int k = 0; k < t.trialDots; ++k) {
            const auto [c, r] = FreeCrossing(game.s, rnd, true);
            const int side = rnd.Between(1, 2);
            const int i = SearchPosition::At(c, r);
            SCOPED_TRACE(::testing::Message()
                         << "trial dot " << k << " of side " << side << " at (" << c << ", " << r << ")");
            game.s.Board[c][r] = static_cast<std::uint8_t>(side);
            const bool gameCloses = JoinDot(game.s, c, r, side);
            const int gameTaken = gameCloses ? CaptureAround(game.s, game.canvas, c, r, side, false) : 0;
            trial.SetBoard(i, static_cast<std::uint8_t>(side));
            const bool trialCloses = trial.JoinDot(i, side);
            const int trialTaken = trialCloses ? trial.CaptureAround(i, side) : 0;
            ASSERT_EQ(trialCloses, gameCloses);
            ASSERT_EQ(trialTaken, gameTaken);
            ASSERT_NO_FATAL_FAILURE(ExpectSameBoard(game.s, trial));
            closings += gameCloses;
            captured += gameTaken;
        }
        trial.Rollback(mark);
        ASSERT_NO_FATAL_FAILURE(ExpectSameBoard(start, trial));
    });
    // The cases are only worth their time when rings close and dots fall.
    EXPECT_GT(closings, 0);
    EXPECT_GT(captured, 0);
}

// Regions kept from a capture, taken again after more of the other side's
// dots were placed inside them, capture what a fresh search captures.
TEST_P(SearchPositionTrials, KeptRegionsTakeWhatTheyHoldNow) {
    const TrialCase t = GetParam();
    int retaken = 0;
    ForEachSeededPosition(t, [&](Position& game, SearchPosition& trial, SeededRandom& rnd) {
        static std::uint16_t kept[SearchPosition::kCells];
        for (int k = 0; k < t.trialDots; ++k) {
            const auto [c, r] = FreeCrossing(game.s, rnd, true);
            const int side = rnd.Between(1, 2), other = 3 - side;
            const int i = SearchPosition::At(c, r);
            const int mark = trial.Mark();
            trial.SetBoard(i, static_cast<std::uint8_t>(side));
            trial.KeepRegions(kept, SearchPosition::kCells);
            const int taken = trial.CaptureAround(i, side);
            const int keptCount = trial.StopKeepingRegions();
            trial.Rollback(mark);
            ASSERT_GE(keptCount, 0);
            if (keptCount == 0) continue;
            EXPECT_LE(taken, keptCount);
            // Some of the regions' free crossings take the other side's dots.
            for (int n = 0; n < keptCount; ++n) {
                const int cell = kept[n] & ~SearchPosition::kRegionStart;
                if (cell != i && trial.Board(cell) == CellEmpty && rnd.Percent(30))
                    trial.SetBoard(cell, static_cast<std::uint8_t>(other));
            }
            const int before = trial.Mark();
            trial.SetBoard(i, static_cast<std::uint8_t>(side));
            const int fresh = trial.CaptureAround(i, side);
            std::array<std::uint8_t, SearchPosition::kCells> searched{};
            for (int n = 0; n < SearchPosition::kCells; ++n) searched[n] = trial.Board(n);
            trial.Rollback(before);
            trial.SetBoard(i, static_cast<std::uint8_t>(side));
            ASSERT_EQ(trial.TakeRegions(kept, keptCount, side, true), fresh);
            for (int n = 0; n < SearchPosition::kCells; ++n) ASSERT_EQ(trial.Board(n), searched[n]) << "cell " << n;
            trial.Rollback(mark);
            ++retaken;
        }
    });
    EXPECT_GT(retaken, 0);
}

// What a capture search lists and boxes as looked at is all its answer
// rests on: a wall of the capturing side anywhere else leaves it as it was.
TEST_P(SearchPositionTrials, WallsAwayFromWhatWasLookedAtChangeNothing) {
    const TrialCase t = GetParam();
    int checked = 0;
    ForEachSeededPosition(t, [&](Position& game, SearchPosition& trial, SeededRandom& rnd) {
        static std::uint16_t looked[SearchPosition::kCells];
        static std::uint8_t listed[SearchPosition::kCells];
        for (int k = 0; k < t.trialDots; ++k) {
            const auto [c, r] = FreeCrossing(game.s, rnd, true);
            const int side = rnd.Between(1, 2);
            const int i = SearchPosition::At(c, r);
            trial.StartTracking(i);
            trial.ListTracked(i, looked, SearchPosition::kCells);
            const int taken = trial.CaptureIfPlaced(i, side);
            const int count = trial.TrackedCount();
            const SearchPosition::Box box = trial.StopTracking();
            ASSERT_GE(count, 0);
            std::fill(std::begin(listed), std::end(listed), std::uint8_t{0});
            for (int n = 0; n < count; ++n) listed[looked[n]] = 1;
            // Every free crossing of the window on the smallest field, a
            // sample on the larger ones.
            const bool every = t.fieldSize <= 15;
            for (int w = 0; w < (every ? SearchPosition::kCells : 32); ++w) {
                int wall = w;
                if (!every) {
                    const auto [fc, fr] = FreeCrossing(game.s, rnd, true);
                    wall = SearchPosition::At(fc, fr);
                }
                if (wall == i || !trial.InWindow(wall) || trial.Board(wall) != CellEmpty) continue;
                const int wc = SearchPosition::Col(wall), wr = SearchPosition::Row(wall);
                const bool outsideList = listed[wall] == 0, outsideBox = !box.Contains(wc, wr);
                if (!outsideList && !outsideBox) continue;
                SCOPED_TRACE(::testing::Message()
                             << "dot (" << c << ", " << r << ") of side " << side << ", wall (" << wc << ", " << wr
                             << ")" << (outsideList ? " unlisted" : "") << (outsideBox ? " outside the box" : ""));
                const int mark = trial.Mark();
                trial.SetBoard(wall, static_cast<std::uint8_t>(side));
                ASSERT_EQ(trial.CaptureIfPlaced(i, side), taken);
                trial.Rollback(mark);
                ++checked;
            }
        }
    });
    EXPECT_GT(checked, 0);
}

INSTANTIATE_TEST_SUITE_P(Seeded, SearchPositionTrials,
                         ::testing::Values(TrialCase{"15 sparse", 15, 40, 60}, TrialCase{"15 crowded", 15, 120, 40},
                                           TrialCase{"30 crowded", 30, 300, 150},
                                           TrialCase{"63 crowded", 63, 900, 300}),
                         CaseName<::testing::TestParamInfo<TrialCase>>);

}  // namespace
}  // namespace kn::testing
