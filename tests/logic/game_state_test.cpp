/*
 * Checks the game state's life cycle and bookkeeping: the values a new game starts with, the
 * bounds kept around the dots, the full-board test, the capture count and the reset. FormCreate
 * sets up both the state and the window's texts and menu, so the tests that call it need a fake
 * host; the others work on the state alone after ResetGame.
 */
#include <gtest/gtest.h>

#include "core/game_state.h"
#include "game/main_window.h"
#include "support/recording_canvas.h"

namespace kn {
namespace {

TEST(GameState, StartsAsANewFifteenByFifteenGame) {
    GameState s;
    testing::FakeHost host;
    FormCreate(s, host);
    // The loop covers the whole table from index 0, not just the 15 x 15 crossings in play.
    for (int c = 0; c < kTableSize; ++c)
        for (int r = 0; r < kTableSize; ++r) ASSERT_EQ(s.Board[c][r], 0);
    EXPECT_EQ(s.CurrentPlayer, 1);
    EXPECT_EQ(s.HistoryCount, 0);
    EXPECT_EQ(s.HistoryPos, 0);
    EXPECT_EQ(s.NextChain, 1);
    EXPECT_EQ((std::array<int, 4>{s.AreaLeft, s.AreaTop, s.AreaRight, s.AreaBottom}),
              (std::array<int, 4>{1, 1, 15, 15}));
    // The dot bounds start inverted, minimum above maximum, so the first dot replaces all four.
    EXPECT_EQ((std::array<int, 4>{s.DotsMinCol, s.DotsMinRow, s.DotsMaxCol, s.DotsMaxRow}),
              (std::array<int, 4>{16, 16, 0, 0}));
    EXPECT_EQ(host.PanelText(0), "Ходят Красные");
    EXPECT_EQ(host.PanelText(1), "0:0");
    EXPECT_EQ(host.Caption(), "Krannovelt");
    EXPECT_TRUE(host.Checked(MenuItem::ProtKomp));
    EXPECT_TRUE(host.Checked(MenuItem::Na2));
    EXPECT_FALSE(host.Checked(MenuItem::Bistr));
    EXPECT_FALSE(host.Enabled(MenuItem::Redaktor));
}

struct GrowCase {
    int c, r;
    std::array<int, 4> area;  // left, top, right, bottom
};

// The area follows the dot bounds, not its own earlier value: it starts as the whole field, yet
// one dot at 7,9 leaves it at 6..8 by 8..10.
TEST(GameState, GrowAreaWidensByOneAndClipsToTheField) {
    const GrowCase cases[] = {
        {7, 9, {6, 8, 8, 10}},
        {1, 1, {1, 1, 2, 2}},
        {15, 15, {14, 14, 15, 15}},
        {1, 15, {1, 14, 2, 15}},
    };
    for (const auto& k : cases) {
        GameState s;
        ResetGame(s);
        GrowArea(s, k.c, k.r);
        EXPECT_EQ((std::array<int, 4>{s.DotsMinCol, s.DotsMinRow, s.DotsMaxCol, s.DotsMaxRow}),
                  (std::array<int, 4>{k.c, k.r, k.c, k.r}));
        EXPECT_EQ((std::array<int, 4>{s.AreaLeft, s.AreaTop, s.AreaRight, s.AreaBottom}), k.area)
            << "dot at " << k.c << "," << k.r;
    }
}

TEST(GameState, BoardFullCountsEnclosedCrossingsAsFilled) {
    GameState s;
    ResetGame(s);
    // Dots and enclosed crossings alternate; 15 + 15 is even, so the corner emptied below held a
    // dot.
    for (int c = 1; c <= 15; ++c)
        for (int r = 1; r <= 15; ++r) s.Board[c][r] = (c + r) % 2 ? CellEnclosed : CellRed;
    EXPECT_TRUE(BoardFull(s));
    s.Board[15][15] = CellEmpty;
    EXPECT_FALSE(BoardFull(s));
}

TEST(GameState, CountsMoreThan255CapturedDots) {
    GameState s;
    s.FieldCols = s.FieldRows = 63;
    ResetGame(s);
    // 63 * 10 = 630 dots; a counter of one byte would wrap to 118.
    for (int c = 1; c <= 63; ++c)
        for (int r = 1; r <= 10; ++r) s.Board[c][r] = CellRedCaptured;
    s.Board[1][20] = CellGreenCaptured;
    CountCaptured(s, 1, 1, 63, 63);
    EXPECT_EQ(s.CapturedRed, 630);
    EXPECT_EQ(s.CapturedGreen, 1);
}

TEST(GameState, ResetAfterAGameClearsBoardChainsAndScore) {
    GameState s;
    testing::FakeHost host;
    FormCreate(s, host);
    s.Board[3][3] = CellGreenCaptured;
    s.Chains[3][3][2] = 9;
    s.CapturedRed = 12;
    s.CapturedGreen = 7;
    s.HistoryCount = s.HistoryPos = 4;
    s.CurrentPlayer = 2;
    ResetGame(s);
    EXPECT_EQ(s.Board[3][3], 0);
    EXPECT_EQ(s.Chains[3][3][2], 0);
    // Both counts were positive before the reset, so a leftover in either would show in the sum.
    EXPECT_EQ(s.CapturedRed + s.CapturedGreen, 0);
    EXPECT_EQ(s.HistoryPos, 0);
    EXPECT_EQ(s.CurrentPlayer, 1);
}

}  // namespace
}  // namespace kn
