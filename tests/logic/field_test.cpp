/*
 * Checks how pixels map to grid crossings and what drawing the field paints and resets. The first
 * tests call PixelToGrid directly; the others run DrawField against a fake host that records
 * canvas calls, sizes and panel texts. The last argument of DrawField decides whether the game
 * held in the state survives the drawing or starts anew.
 */
#include <gtest/gtest.h>

#include "core/game_state.h"
#include "support/recording_canvas.h"
#include "view/field.h"

namespace kn {
namespace {

using testing::Prim;

TEST(Field, PixelToGridRoundsHalvesToEven) {
    GameState s;  // CellStep 20
    struct Range {
        int from, to, expected;
    };
    // Crossing n is drawn at n * 20 + 3. Pixel 13 is (13 - 3) / 20 = 0.5 and goes to 0, pixel 33
    // is 1.5 and goes to 2, so the ranges alternate between 19 and 21 pixels.
    const Range ranges[] = {{0, 13, 0}, {14, 32, 1}, {33, 53, 2}, {54, 72, 3}, {73, 93, 4}};
    for (const auto& k : ranges)
        for (int p = k.from; p <= k.to; ++p) EXPECT_EQ(PixelToGrid(s, p), k.expected) << "pixel " << p;
}

// With the offset of 3, pixel 0 is -3 / 5 = -0.6 of a step, which plain rounding would turn into
// -1.
TEST(Field, PixelZeroAtTheSmallestStepGivesZero) {
    GameState s;
    s.CellStep = 5;
    EXPECT_EQ(PixelToGrid(s, 0), 0);
    EXPECT_EQ(PixelToGrid(s, 8), 1);
}

TEST(Field, WindowSizesFollowFieldAndStep) {
    struct Case {
        int n, step, width, height;
    };
    // Width is (n + 1) * step + 6 and height (n + 1) * step + 3: 16 * 20 gives 326 and 323.
    const Case cases[] = {{15, 20, 326, 323}, {63, 35, 2246, 2243}, {10, 5, 61, 58}};
    for (const auto& k : cases) {
        GameState s;
        s.FieldCols = s.FieldRows = static_cast<std::uint8_t>(k.n);
        s.CellStep = static_cast<std::uint8_t>(k.step);
        testing::FakeHost host;
        DrawField(s, host, false);
        EXPECT_EQ(host.FieldWidth(), k.width);
        EXPECT_EQ(s.FieldHeightPx, k.height);
        EXPECT_EQ(host.FieldHeight(), k.height);
    }
}

TEST(Field, EmptyFieldPaintsBackgroundFrameAndGrid) {
    GameState s;
    testing::FakeHost host;
    DrawField(s, host, false);
    const auto& calls = host.canvas.calls;
    // A wrong count must stop the test, because the indexes below rely on the order: background,
    // frame, 15 rows, 15 columns.
    ASSERT_EQ(calls.size(), 2u + 15 + 15);

    EXPECT_EQ(calls[0].prim, Prim::Rectangle);
    EXPECT_EQ((std::array{calls[0].x1, calls[0].y1, calls[0].x2, calls[0].y2}), (std::array{0, 0, 326, 343}));
    EXPECT_EQ(calls[0].brush, cl3DLight);
    EXPECT_EQ(calls[0].pen, cl3DLight);

    EXPECT_EQ(calls[1].prim, Prim::Rectangle);
    EXPECT_EQ((std::array{calls[1].x1, calls[1].y1, calls[1].x2, calls[1].y2}), (std::array{1, 1, 325, 323}));
    EXPECT_EQ(calls[1].pen, clGreen);
    EXPECT_EQ(calls[1].penWidth, 3);
    EXPECT_EQ(calls[1].brush, clWhite);
    EXPECT_EQ(calls[1].brushStyle, BrushStyle::Solid);

    for (int r = 1; r <= 15; ++r) {
        const auto& l = calls[1 + r];
        EXPECT_EQ((std::array{l.x1, l.y1, l.x2, l.y2}), (std::array{3, r * 20 + 3, 323, r * 20 + 3}));
        EXPECT_EQ(l.pen, clGray);
        EXPECT_EQ(l.penWidth, 1);
    }
    for (int c = 1; c <= 15; ++c) {
        const auto& l = calls[16 + c];
        EXPECT_EQ((std::array{l.x1, l.y1, l.x2, l.y2}), (std::array{c * 20 + 3, 3, c * 20 + 3, 321}));
    }
    EXPECT_EQ(host.canvas.BrushStyleNow(), BrushStyle::Clear);
    EXPECT_EQ(host.PanelText(0), "Ходят Красные");
    EXPECT_EQ(host.PanelText(1), "0:0");
}

TEST(Field, KeepingTheGameLeavesStatusTextsAndState) {
    GameState s;
    testing::FakeHost host;
    DrawField(s, host, false);
    // These values differ from those of a new game, so a reset during the next drawing would show.
    s.Board[4][4] = CellRed;
    s.CapturedRed = 3;
    host.SetPanelText(0, "Ходят Зелёные");
    host.SetPanelText(1, "3:0");
    DrawField(s, host, true);
    EXPECT_EQ(s.Board[4][4], CellRed);
    EXPECT_EQ(host.PanelText(0), "Ходят Зелёные");
    EXPECT_EQ(host.PanelText(1), "3:0");
    DrawField(s, host, false);
    EXPECT_EQ(s.Board[4][4], 0);
    EXPECT_EQ(host.PanelText(0), "Ходят Красные");
    EXPECT_EQ(host.PanelText(1), "0:0");
}

}  // namespace
}  // namespace kn
