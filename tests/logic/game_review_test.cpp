// The game review: the same game gives the same figures, and a dot that
// throws away a capture of four dots or more is a mistake whose better dot
// keeps the capture.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "history/sgf.h"
#include "match/game_record.h"
#include "review/game_review.h"
#include "review/review_report.h"

namespace {

using kn::match::PlayedDot;
using kn::review::GameReview;

std::vector<PlayedDot> Dots(std::initializer_list<std::array<int, 3>> list) {
    std::vector<PlayedDot> dots;
    for (const auto& [side, c, r] : list)
        dots.push_back({static_cast<std::uint8_t>(side), static_cast<std::uint8_t>(c), static_cast<std::uint8_t>(r)});
    return dots;
}

GameReview Review(int size, const std::vector<PlayedDot>& dots, std::uint64_t playouts) {
    kn::review::Settings settings;
    settings.playouts = playouts;
    settings.threads = 2;
    GameReview review;
    std::string message;
    EXPECT_TRUE(kn::review::ReviewGame(size, dots, settings, {}, review, message)) << message;
    return review;
}

// A short game of the strong engine's own kind: Red's ring round two Green
// dots, Green's answers beside it.
const std::vector<PlayedDot> kShortGame = Dots({{1, 7, 7}, {2, 8, 8}, {1, 8, 7}, {2, 7, 8}, {1, 9, 8}, {2, 6, 8},
                                                {1, 6, 7}, {2, 8, 9}, {1, 7, 9}, {2, 9, 9}, {1, 5, 8}, {2, 10, 9}});

TEST(GameReview, TheSameGameGivesTheSameFiguresTwice) {
    const GameReview first = Review(12, kShortGame, 3000);
    const GameReview second = Review(12, kShortGame, 3000);
    ASSERT_TRUE(first.complete);
    ASSERT_EQ(first.dots.size(), kShortGame.size());
    ASSERT_EQ(second.dots.size(), first.dots.size());
    for (std::size_t k = 0; k < first.dots.size(); ++k) {
        SCOPED_TRACE("dot " + std::to_string(k + 1));
        EXPECT_EQ(first.dots[k].redShare, second.dots[k].redShare);
        EXPECT_EQ(first.dots[k].redShareBefore, second.dots[k].redShareBefore);
        EXPECT_EQ(first.dots[k].betterCol, second.dots[k].betterCol);
        EXPECT_EQ(first.dots[k].betterRow, second.dots[k].betterRow);
        EXPECT_EQ(first.dots[k].mistake, second.dots[k].mistake);
    }
    // The written figures too.
    EXPECT_EQ(kn::review::CsvText(first), kn::review::CsvText(second));
}

TEST(GameReview, EachDotsShareBeforeIsTheLastDotsShareAfter) {
    const GameReview review = Review(12, kShortGame, 1500);
    ASSERT_EQ(review.dots.size(), kShortGame.size());
    for (std::size_t k = 1; k < review.dots.size(); ++k)
        EXPECT_EQ(review.dots[k].redShareBefore, review.dots[k - 1].redShare) << "dot " << k + 1;
    for (std::size_t k = 0; k < review.dots.size(); ++k) {
        EXPECT_EQ(review.dots[k].side, kShortGame[k].side);
        EXPECT_EQ(review.dots[k].col, kShortGame[k].col);
        EXPECT_GE(review.dots[k].redShare, 0.0);
        EXPECT_LE(review.dots[k].redShare, 1.0);
    }
}

// Positions in which the side to move can close a ring round four dots or
// more with one dot, and plays far away instead; the other side then
// saves its dots.
struct ThrownCapture {
    const char* name;
    int size;
    std::vector<PlayedDot> dots;
    int thrown;              // the dot that throws the capture away, from 1
    int keepCol, keepRow;    // the dot that closes the ring
};

std::string Name(const testing::TestParamInfo<ThrownCapture>& info) { return info.param.name; }

class ThrownCaptureTest : public testing::TestWithParam<ThrownCapture> {};

const ThrownCapture kThrown[] = {
    // Red's ring round Green's square of four, open at 6,7.
    {"RedLeavesFourGreen",
     10,
     Dots({{1, 5, 4}, {2, 5, 5}, {1, 6, 4}, {2, 6, 5}, {1, 7, 5}, {2, 5, 6}, {1, 7, 6}, {2, 6, 6}, {1, 5, 7},
           {2, 9, 1}, {1, 4, 6}, {2, 1, 9}, {1, 4, 5}, {2, 10, 10}, {1, 1, 1}, {2, 6, 7}}),
     15,
     6,
     7},
    // Green's ring round Red's line of five, open at 8,7; Green moves first
    // in this game.
    {"GreenLeavesFiveRed",
     12,
     Dots({{2, 3, 6}, {1, 4, 6}, {2, 4, 5}, {1, 5, 6}, {2, 5, 5}, {1, 6, 6}, {2, 6, 5}, {1, 7, 6}, {2, 7, 5},
           {1, 8, 6}, {2, 8, 5}, {1, 1, 1}, {2, 9, 6}, {1, 12, 1}, {2, 4, 7}, {1, 1, 12}, {2, 5, 7}, {1, 12, 12},
           {2, 6, 7}, {1, 1, 6}, {2, 7, 7}, {1, 6, 12}, {2, 12, 8}, {1, 8, 7}}),
     23,
     8,
     7},
};

TEST_P(ThrownCaptureTest, TheDotIsAMistakeAndItsBetterDotCaptures) {
    const ThrownCapture& c = GetParam();
    // The position is what it says: the better dot captures four or more.
    kn::match::GameRecord game(c.size);
    for (int k = 0; k < c.thrown - 1; ++k) ASSERT_TRUE(game.Play(c.dots[k].side, c.dots[k].col, c.dots[k].row));
    kn::match::GameRecord kept = game;
    const int mover = c.dots[c.thrown - 1].side;
    const int before = mover == 1 ? kept.State().CapturedGreen : kept.State().CapturedRed;
    ASSERT_TRUE(kept.Play(mover, c.keepCol, c.keepRow));
    const int after = mover == 1 ? kept.State().CapturedGreen : kept.State().CapturedRed;
    ASSERT_GE(after - before, 4);

    const GameReview review = Review(c.size, c.dots, 6000);
    ASSERT_EQ(review.dots.size(), c.dots.size());
    const kn::review::ReviewedDot& d = review.dots[c.thrown - 1];
    EXPECT_TRUE(d.mistake) << "the mover's share fell by " << kn::review::MoverLoss(d) * 100 << " points";
    EXPECT_EQ(d.betterCol, c.keepCol);
    EXPECT_EQ(d.betterRow, c.keepRow);
    EXPECT_GE(kn::review::MoverLoss(d), 0.15);
    EXPECT_EQ(kn::review::Summarize(review, mover).mistakes >= 1, true);
}

INSTANTIATE_TEST_SUITE_P(Positions, ThrownCaptureTest, testing::ValuesIn(kThrown), Name);

TEST(GameReview, AGameThatCannotBePlayedIsRefused) {
    GameReview review;
    std::string message;
    const auto dots = Dots({{1, 5, 5}, {2, 5, 5}});
    EXPECT_FALSE(kn::review::ReviewGame(10, dots, {}, {}, review, message));
    EXPECT_NE(message.find("dot 2"), std::string::npos) << message;
    EXPECT_TRUE(review.dots.empty());
    EXPECT_FALSE(kn::review::ReviewGame(9, {}, {}, {}, review, message));
}

TEST(GameReview, ACancelledReviewKeepsTheDotsReviewedSoFar) {
    kn::review::Settings settings;
    settings.playouts = 1000;
    GameReview review;
    std::string message;
    int calls = 0;
    // Cancels once a third is done.
    ASSERT_TRUE(kn::review::ReviewGame(12, kShortGame, settings, [&](int percent) { return ++calls < 1000 && percent < 33; },
                                       review, message));
    EXPECT_FALSE(review.complete);
    EXPECT_LT(review.dots.size(), kShortGame.size());
}

TEST(GameReview, AFullBoardIsValuedByItsScore) {
    // Red fills a 10 x 10 field after a capture of one Green dot.
    kn::match::GameRecord game(10);
    std::vector<PlayedDot> dots = Dots({{1, 2, 1}, {2, 2, 2}, {1, 1, 2}, {1, 3, 2}, {1, 2, 3}});
    for (const PlayedDot& d : dots) ASSERT_TRUE(game.Play(d.side, d.col, d.row));
    ASSERT_EQ(game.State().CapturedGreen, 1);
    for (int r = 1; r <= 10; ++r)
        for (int c = 1; c <= 10; ++c)
            if (game.Free(c, r)) {
                game.Play(1, c, r);
                dots.push_back({1, static_cast<std::uint8_t>(c), static_cast<std::uint8_t>(r)});
            }
    ASSERT_TRUE(game.Full());
    const GameReview review = Review(10, dots, 200);
    ASSERT_EQ(review.dots.size(), dots.size());
    EXPECT_EQ(review.dots.back().redShare, 1.0);
}

TEST(GameReview, MistakesFollowTheThreshold) {
    GameReview review;
    review.dots = {{1, 3, 3, 0.40, 0.70, 4, 4, false}, {2, 5, 5, 0.45, 0.40, 6, 6, false},
                   {1, 7, 7, 0.35, 0.45, 7, 7, false}};
    kn::review::MarkMistakes(review, 0.15);
    // Red lost 30 points; Green lost 5; the third is the engine's own dot.
    EXPECT_TRUE(review.dots[0].mistake);
    EXPECT_FALSE(review.dots[1].mistake);
    EXPECT_FALSE(review.dots[2].mistake);
    kn::review::MarkMistakes(review, 0.31);
    EXPECT_FALSE(review.dots[0].mistake);
    kn::review::MarkMistakes(review, 0.05);
    EXPECT_TRUE(review.dots[1].mistake);
    const kn::review::SideSummary red = kn::review::Summarize(review, 1);
    EXPECT_EQ(red.dots, 2);
    EXPECT_NEAR(red.averageLoss, (0.30 + 0.10) / 2, 1e-9);
}

}  // namespace
