// The review's commands in the game: it reads the game up to its current
// step without changing it, and showing a dot steps the log to that dot's
// turn and flashes a mistake's better dot in the mover's colour.
#include <gtest/gtest.h>

#include <memory>

#include "history/history.h"
#include "review/review_commands.h"
#include "support/play.h"
#include "view/field.h"

namespace {

using namespace kn;
using kn::testing::FakeHost;
using kn::testing::Prim;

// Red's ring round Green's square of four, open at 6,7; Red's 8th dot
// (dot 15) goes far away and Green saves its dots at 6,7.
void PlayThrownCapture(GameState& s, FakeHost& host) {
    kn::testing::StartTwoHumans(s, host);
    kn::testing::PlayAll(s, host, {{5, 4}, {5, 5}, {6, 4}, {6, 5}, {7, 5}, {5, 6}, {7, 6}, {6, 6},
                                   {5, 7}, {9, 1}, {4, 6}, {1, 9}, {4, 5}, {10, 10}, {1, 1}, {6, 7}});
}

TEST(ReviewCommands, ReviewsUpToTheCurrentStepAndLeavesTheGameAsItWas) {
    auto s = std::make_unique<GameState>();
    FakeHost host;
    PlayThrownCapture(*s, host);
    UndoMove(*s, host);
    UndoMove(*s, host);
    const auto before = std::make_unique<GameState>(*s);
    const std::string caption = host.Caption();
    review::Settings settings;
    settings.playouts = 500;
    review::GameReview result;
    review::RazborClick(*s, host, settings, {}, result);
    ASSERT_TRUE(result.complete);
    EXPECT_EQ(result.dots.size(), 14u);
    EXPECT_EQ(result.dots.back().col, 10);
    EXPECT_EQ(result.dots.back().row, 10);
    EXPECT_TRUE(kn::testing::SameBoard(*s, *before));
    EXPECT_EQ(s->HistoryPos, before->HistoryPos);
    EXPECT_EQ(s->HistoryCount, before->HistoryCount);
    EXPECT_EQ(s->ComputerBusy, 0);
    EXPECT_EQ(host.Caption(), caption);
    EXPECT_EQ(host.Progress(), 0);
    EXPECT_GT(host.processMessagesCalls, 0);
    EXPECT_TRUE(host.Enabled(MenuItem::Hody));
}

TEST(ReviewCommands, ShowingAMistakeStepsToItsTurnAndFlashesTheBetterDot) {
    auto s = std::make_unique<GameState>();
    FakeHost host;
    PlayThrownCapture(*s, host);
    review::GameReview result;
    result.size = 15;
    for (const auto& d : review::PlayedDots(*s)) result.dots.push_back({d.side, d.col, d.row, 0.5, 0.5, 0, 0, false});
    result.dots[14].betterCol = 6;
    result.dots[14].betterRow = 7;
    result.dots[14].mistake = true;

    host.canvas.Clear();
    review::ShowReviewedDot(*s, host, result, 15);
    EXPECT_EQ(s->HistoryPos, 15);
    EXPECT_EQ(s->Board[1][1], CellRed);
    EXPECT_EQ(s->Board[6][7], CellEmpty);
    // Red's dot drawn at 6,7 three times, without placing it.
    const int x = CrossingPixel(*s, 6), y = CrossingPixel(*s, 7);
    int flashes = 0;
    for (const auto& c : host.canvas.Of(Prim::Ellipse))
        if (c.brush == clRed && c.x1 < x && x < c.x2 && c.y1 < y && y < c.y2) ++flashes;
    EXPECT_EQ(flashes, 3);

    // A dot that is no mistake: the step only.
    host.canvas.Clear();
    review::ShowReviewedDot(*s, host, result, 3);
    EXPECT_EQ(s->HistoryPos, 3);
    EXPECT_EQ(s->Board[6][4], CellRed);
    EXPECT_EQ(s->Board[6][5], CellEmpty);
    for (const auto& c : host.canvas.Of(Prim::Ellipse)) EXPECT_FALSE(c.x1 < x && x < c.x2 && c.y1 < y && y < c.y2);

    // Forward again to the last dot.
    review::ShowReviewedDot(*s, host, result, 16);
    EXPECT_EQ(s->HistoryPos, 16);
    EXPECT_EQ(s->Board[6][7], CellGreen);
}

TEST(ReviewCommands, AGameChangedSinceTheReviewIsNotSteppedThrough) {
    auto s = std::make_unique<GameState>();
    FakeHost host;
    PlayThrownCapture(*s, host);
    review::GameReview result;
    for (const auto& d : review::PlayedDots(*s)) result.dots.push_back({d.side, d.col, d.row, 0.5, 0.5, 0, 0, false});
    // Two steps back and another dot: dot 15 is no longer the one reviewed.
    UndoMove(*s, host);
    UndoMove(*s, host);
    kn::testing::Press(*s, host, 12, 12);
    ASSERT_EQ(s->HistoryCount, 15);
    review::ShowReviewedDot(*s, host, result, 15);
    EXPECT_EQ(s->HistoryPos, 15);
    review::ShowReviewedDot(*s, host, result, 2);
    EXPECT_EQ(s->HistoryPos, 2);
    EXPECT_EQ(review::TurnOfDot(*s, 2), 2);
    EXPECT_EQ(review::TurnOfDot(*s, 40), 0);
}

}  // namespace
