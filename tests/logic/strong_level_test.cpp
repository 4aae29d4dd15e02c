// The strong level in the turn cycle and the hint: the reply is the
// engine's dot, placed by the same steps as the other levels' replies, and
// the hint shows the engine's dot without placing anything.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "capture/chains.h"
#include "core/levels.h"
#include "core/texts.h"
#include "engine/strong_engine.h"
#include "game/hint.h"
#include "game/main_window.h"
#include "game/menu_commands.h"
#include "game/strong_reply.h"
#include "history/history.h"
#include "support/play.h"
#include "view/field.h"

namespace kn {
namespace {

using testing::FakeHost;
using testing::Press;
using testing::Prim;

constexpr std::uint64_t kPlayouts = 3000;

// A started window at the strong level, thinking a fixed number of
// playouts on one thread so that every run gives the same dot.
struct StrongGame {
    std::unique_ptr<GameState> s = std::make_unique<GameState>();
    FakeHost host;
    StrongGame() {
        FormCreate(*s, host);
        FormPaint(*s, host);
        LevelClick(*s, host, StrongLevel());
        host.StrongEngine()->playouts = kPlayouts;
        host.StrongEngine()->threads = 1;
    }
};

// What a fresh engine answers for side in s with the game's fixed budget.
strong::Suggestion FreshAnswer(const GameState& s, int side) {
    strong::Engine engine;
    strong::Limits limits;
    limits.playouts = kPlayouts;
    limits.threads = 1;
    return engine.Think(s, side, limits);
}

TEST(StrongLevel, IsARowOfTheTableOnItsOwnMenuItem) {
    const Level& level = StrongLevel();
    EXPECT_EQ(level.kind, ComputerKind::Strong);
    EXPECT_EQ(level.item, MenuItem::Na4);
    EXPECT_EQ(level.thinkMs, 1000);
    StrongGame g;
    EXPECT_EQ(g.s->SkillLevel, level.number);
    EXPECT_TRUE(g.host.Checked(MenuItem::Na4));
    EXPECT_FALSE(g.host.Checked(MenuItem::Na2));
    EXPECT_FALSE(g.host.Checked(MenuItem::Na3));
}

TEST(StrongLevel, RepliesWithTheEnginesDotInTheSameTurn) {
    StrongGame g;
    Press(*g.s, g.host, 8, 8);
    Press(*g.s, g.host, 9, 7);
    // The position the computer answers: the human's dot of turn 3 placed.
    StrongGame expected;
    Press(*expected.s, expected.host, 8, 8);
    Press(*expected.s, expected.host, 9, 7);
    EXPECT_TRUE(testing::SameBoard(*g.s, *expected.s));

    const GameState before = *g.s;
    Press(*g.s, g.host, 7, 9);
    ASSERT_EQ(g.s->HistoryCount, 3);
    const int c = g.s->MoveLogX[3][2], r = g.s->MoveLogY[3][2];
    ASSERT_TRUE(OnField(*g.s, c, r));
    EXPECT_EQ(g.s->Board[c][r], CellGreen);
    EXPECT_EQ(before.Board[c][r], CellEmpty);
    EXPECT_EQ(g.s->ReplyCol, c);
    EXPECT_EQ(g.s->ReplyRow, r);
    EXPECT_EQ(g.host.Caption(), text::kYourMove);
    EXPECT_EQ(g.host.Progress(), 0);
    EXPECT_EQ(g.s->ComputerBusy, 0);
    EXPECT_TRUE(g.host.Enabled(MenuItem::Servis));
    EXPECT_EQ(g.host.PanelText(0), text::kRedsToMove);
    EXPECT_GT(g.host.processMessagesCalls, 0);

    // The same dot a fresh engine gives for Green after Red's 7,9.
    GameState position = before;
    ++position.HistoryCount;
    position.HistoryPos = position.HistoryCount;
    // Red's dot written and joined to its chains as the game does (it
    // closes no ring), so that the engine reads the same chains.
    position.Board[7][9] = CellRed;
    GrowArea(position, 7, 9);
    EXPECT_FALSE(JoinDot(position, 7, 9, 1));
    position.MoveLogX[3][1] = 7;
    position.MoveLogY[3][1] = 9;
    const strong::Suggestion fresh = FreshAnswer(position, 2);
    EXPECT_EQ(fresh.col, c);
    EXPECT_EQ(fresh.row, r);
}

// A human playing Green is answered by Red, first in the turn's record.
TEST(StrongLevel, AnswersForRedWhenTheHumanPlaysGreen) {
    StrongGame g;
    g.s->CurrentPlayer = 2;
    Press(*g.s, g.host, 8, 8);
    const int c = g.s->MoveLogX[1][1], r = g.s->MoveLogY[1][1];
    ASSERT_TRUE(OnField(*g.s, c, r));
    EXPECT_EQ(g.s->Board[c][r], CellRed);
    EXPECT_EQ(g.s->MoveLogFirst[1], 2);
}

// Closing the window stops the search at once: with an hour's budget the
// press still returns, with a dot placed.
TEST(StrongLevel, AClosingWindowStopsTheSearch) {
    StrongGame g;
    g.host.StrongEngine()->playouts = 0;
    g.host.StrongEngine()->timeMs = 3600 * 1000;
    g.host.closeRequested = true;
    Press(*g.s, g.host, 5, 5);
    const int c = g.s->MoveLogX[1][2], r = g.s->MoveLogY[1][2];
    ASSERT_TRUE(OnField(*g.s, c, r));
    EXPECT_EQ(g.s->Board[c][r], CellGreen);
}

TEST(Hint, FlashesTheEnginesDotForTheSideToMoveAndPlacesNothing) {
    StrongGame g;
    Press(*g.s, g.host, 8, 8);
    Press(*g.s, g.host, 6, 6);
    const strong::Suggestion expected = FreshAnswer(*g.s, g.s->CurrentPlayer);
    const auto before = std::make_unique<GameState>(*g.s);
    g.host.SetCaption("игра.knv");
    g.host.canvas.Clear();

    PodskazClick(*g.s, g.host);

    EXPECT_EQ(std::memcmp(before->Board, g.s->Board, sizeof before->Board), 0);
    EXPECT_EQ(before->HistoryCount, g.s->HistoryCount);
    EXPECT_EQ(before->CurrentPlayer, g.s->CurrentPlayer);
    EXPECT_EQ(g.host.Caption(), "игра.knv");
    EXPECT_EQ(g.s->ComputerBusy, 0);
    EXPECT_TRUE(g.host.Enabled(MenuItem::Hody));
    // Red's dot drawn three times where the engine would play.
    const int x = CrossingPixel(*g.s, expected.col), y = CrossingPixel(*g.s, expected.row);
    int flashes = 0;
    for (const auto& call : g.host.canvas.Of(Prim::Ellipse)) {
        if (call.x1 < x && call.x2 > x && call.y1 < y && call.y2 > y && call.brush == clRed) ++flashes;
    }
    EXPECT_EQ(flashes, 3);
    EXPECT_EQ(g.host.waits.size(), 6u);
}

// A window closed while the engine thinks about the hint ends the hint
// there: no flash, which would keep the closed program running.
TEST(Hint, AClosingWindowEndsItWithoutTheFlash) {
    StrongGame g;
    Press(*g.s, g.host, 8, 8);
    g.host.StrongEngine()->playouts = 0;
    g.host.StrongEngine()->timeMs = 3600 * 1000;
    g.host.closeRequested = true;
    g.host.canvas.Clear();
    PodskazClick(*g.s, g.host);
    EXPECT_TRUE(g.host.waits.empty());
    EXPECT_TRUE(g.host.canvas.Of(Prim::Ellipse).empty());
    EXPECT_EQ(g.s->ComputerBusy, 0);
}

TEST(Hint, IsOffInEditingAndOnAFullBoard) {
    StrongGame g;
    ProtKompClick(*g.s, g.host);
    RedaktorClick(*g.s, g.host);
    ASSERT_TRUE(g.host.Checked(MenuItem::Redaktor));
    HodyClick(*g.s, g.host);
    EXPECT_FALSE(g.host.Enabled(MenuItem::Podskaz));
    g.host.canvas.Clear();
    PodskazClick(*g.s, g.host);
    EXPECT_TRUE(g.host.canvas.calls.empty());
    EXPECT_TRUE(g.host.waits.empty());

    RedaktorClick(*g.s, g.host);
    HodyClick(*g.s, g.host);
    EXPECT_TRUE(g.host.Enabled(MenuItem::Podskaz));
    for (int c = 1; c <= g.s->FieldCols; ++c)
        for (int r = 1; r <= g.s->FieldRows; ++r) g.s->Board[c][r] = CellRedCaptured;
    HodyClick(*g.s, g.host);
    EXPECT_FALSE(g.host.Enabled(MenuItem::Podskaz));
}

}  // namespace
}  // namespace kn
