/*
 * Plays dots through the window's mouse handler and checks what they leave in the board, the move
 * log, the panels and the drawing calls. Red opens and the sides alternate, so a case that needs
 * several dots from one side gives the other side dots far from the action. The log is indexed by
 * record and then side, 1 for Red and 2 for Green, with 0 where a side placed nothing. RedrawAll
 * rebuilds the board from that log up to HistoryPos, so cases can compare a replay with the
 * position play produced.
 */
#include <gtest/gtest.h>

#include "core/game_state.h"
#include "core/texts.h"
#include "game/turn_cycle.h"
#include "support/play.h"
#include "view/place_dot.h"
#include "view/redraw.h"

namespace kn {
namespace {

using testing::FakeHost;
using testing::Press;
using testing::Prim;

class TwoHumans : public ::testing::Test {
protected:
    void SetUp() override { testing::StartTwoHumans(s, host); }
    GameState s;
    FakeHost host;
};

TEST_F(TwoHumans, PressesMapToTheNearestCrossing) {
    // Crossing 1 lies at pixel 1 * 20 + 3 = 23. Pixel 13 is 10 short of it and still counts as
    // crossing 0, off the field; pixel 14 is 9 short and maps to crossing 1.
    FormMouseDown(s, host, MouseButton::Left, 13, 13);
    EXPECT_EQ(s.HistoryCount, 0);
    FormMouseDown(s, host, MouseButton::Left, 14, 14);
    EXPECT_EQ(s.HistoryCount, 1);
    EXPECT_EQ(s.Board[1][1], CellRed);
    EXPECT_EQ(s.MoveLogX[1][1], 1);
    EXPECT_EQ(s.MoveLogY[1][1], 1);
}

TEST_F(TwoHumans, PressesOffTheFieldAreIgnored) {
    // With crossings at 20 * n + 3, pixel 3 is crossing 0 and pixel 323 is crossing 16, each one
    // step outside a field of 15.
    const int pixels[][2] = {{3, 100}, {100, 3}, {16 * 20 + 3, 100}, {100, 16 * 20 + 3}, {100, 340}};
    for (const auto& p : pixels) FormMouseDown(s, host, MouseButton::Left, p[0], p[1]);
    EXPECT_EQ(s.HistoryCount, 0);
    EXPECT_EQ(s.CurrentPlayer, 1);
}

TEST_F(TwoHumans, AlternateSidesOneRecordEach) {
    Press(s, host, 5, 5);
    EXPECT_EQ(s.MoveLogX[1][1], 5);
    EXPECT_EQ(s.MoveLogX[1][2], 0);
    EXPECT_EQ(s.CurrentPlayer, 2);
    EXPECT_EQ(host.PanelText(0), "Ходят Зелёные");
    Press(s, host, 6, 6);
    EXPECT_EQ(s.HistoryCount, 2);
    EXPECT_EQ(s.MoveLogX[2][2], 6);
    EXPECT_EQ(s.MoveLogX[2][1], 0);
    EXPECT_EQ(s.Board[6][6], CellGreen);
    EXPECT_EQ(host.PanelText(0), "Ходят Красные");
    EXPECT_EQ(s.LastWasTurn, 1);
}

// Red's diamond around Green (5, 5): Red (5,4), (4,5), (6,5), then (5,6).
void PlayDiamond(GameState& s, FakeHost& host) {
    // Green's (1, 1) and (1, 3) only pass the turn; the seventh dot closes the ring and leaves
    // Green to move.
    testing::PlayAll(s, host, {{5, 4}, {5, 5}, {4, 5}, {1, 1}, {6, 5}, {1, 3}, {5, 6}});
}

TEST_F(TwoHumans, ClosingARingCapturesAndScores) {
    PlayDiamond(s, host);
    EXPECT_EQ(s.Board[5][5], CellGreenCaptured);
    EXPECT_EQ(s.CapturedGreen, 1);
    EXPECT_EQ(host.PanelText(1), "0:1");
    EXPECT_EQ(host.PanelText(0), "Ходят Зелёные");
}

TEST_F(TwoHumans, PressesOnOccupiedCapturedOrEnclosedCrossingsAreIgnored) {
    PlayDiamond(s, host);
    // An enclosed empty crossing: a ring of Green around (10, 10).
    testing::PlayAll(s, host, {{10, 9}, {13, 1}, {9, 10}, {13, 3}, {11, 10}, {13, 5}, {10, 11}});
    ASSERT_EQ(s.Board[10][10], CellEnclosed);
    const GameState before = s;
    const auto drawn = host.canvas.calls.size();
    // In order: the captured dot, the enclosed empty crossing and a live dot of the wall.
    for (auto [c, r] : {std::pair{5, 5}, {10, 10}, {5, 4}}) Press(s, host, c, r);
    EXPECT_EQ(s.HistoryCount, before.HistoryCount);
    EXPECT_EQ(s.CurrentPlayer, before.CurrentPlayer);
    EXPECT_TRUE(testing::SameBoard(s, before));
    EXPECT_EQ(host.canvas.calls.size(), drawn);
}

TEST_F(TwoHumans, EditingPlacesRedWithLeftAndGreenWithAnyOtherButton) {
    host.SetChecked(MenuItem::Redaktor, true);
    host.SetPanelText(0, text::kEitherPlayer);
    Press(s, host, 3, 3, MouseButton::Right);
    EXPECT_EQ(s.Board[3][3], CellGreen);
    EXPECT_EQ(s.CurrentPlayer, 2);
    // Green again right after Green: editing takes the side from the button, not from the turn,
    // and CurrentPlayer follows the dot just placed.
    Press(s, host, 4, 4, MouseButton::Middle);
    EXPECT_EQ(s.Board[4][4], CellGreen);
    Press(s, host, 5, 5, MouseButton::Left);
    EXPECT_EQ(s.Board[5][5], CellRed);
    EXPECT_EQ(s.CurrentPlayer, 1);
    EXPECT_EQ(host.PanelText(0), "Ходит любой из игроков");
    EXPECT_EQ(s.HistoryCount, 3);
}

TEST_F(TwoHumans, APressAfterSteppingBackCutsTheUndoneTurns) {
    testing::PlayAll(s, host, {{2, 2}, {3, 3}, {4, 4}});
    // Steps back by hand to the position after Red's (2, 2); the redraw rebuilds it, and the turn
    // is then set to Green, who played second.
    s.HistoryPos = 1;
    s.LastWasTurn = 0;
    RedrawAll(s, host);
    s.CurrentPlayer = 2;
    Press(s, host, 8, 8);
    EXPECT_EQ(s.HistoryCount, 2);
    EXPECT_EQ(s.HistoryPos, 2);
    // The press becomes record 2 in place of Green's (3, 3), and record 3, which held Red's (4,
    // 4), is emptied.
    EXPECT_EQ(s.MoveLogX[2][2], 8);
    EXPECT_EQ(s.MoveLogX[3][1], 0);
    EXPECT_EQ(s.MoveLogX[3][2], 0);
    EXPECT_EQ(s.Board[3][3], 0);
}

TEST_F(TwoHumans, ANewGameNeverLetsAnOldSlotReappear) {
    testing::PlayAll(s, host, {{2, 2}, {3, 3}, {4, 4}});
    DrawField(s, host, false);
    Press(s, host, 9, 9);    // Red again, record 1; the old record 1 had no Green dot
    Press(s, host, 10, 10);  // Green, record 2, whose old Red slot is empty; old Green slot too
    RedrawAll(s, host);
    int dots = 0;
    for (int c = 1; c <= 15; ++c)
        for (int r = 1; r <= 15; ++r) dots += s.Board[c][r] != 0;
    EXPECT_EQ(dots, 2);
    EXPECT_EQ(s.Board[2][2] + s.Board[3][3] + s.Board[4][4], 0);
}

TEST_F(TwoHumans, TheFillingPressShowsTheEndOnceBeforeTheScore) {
    s.FieldCols = s.FieldRows = 10;
    DrawField(s, host, false);
    for (int c = 1; c <= 10; ++c)
        for (int r = 1; r <= 10; ++r) s.Board[c][r] = CellEnclosed;
    s.Board[4][4] = 0;
    // A marker text: the host notes the score panel when a message appears, so finding the marker
    // there proves the message came before the score was written.
    host.SetPanelText(1, "before");
    Press(s, host, 4, 4);
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.messages[0], "Игра оконченна, надеюсь Вам понравилось");
    EXPECT_EQ(host.scoreAtMessage[0], "before");
    EXPECT_EQ(host.PanelText(1), "0:0");
    Press(s, host, 4, 4);
    EXPECT_EQ(host.messages.size(), 1u);
}

TEST_F(TwoHumans, ADotThatClosesNothingDrawsOnlyItself) {
    Press(s, host, 5, 5);
    host.canvas.Clear();
    Press(s, host, 6, 6);
    ASSERT_EQ(host.canvas.calls.size(), 1u);
    const auto& dot = host.canvas.calls[0];
    EXPECT_EQ(dot.prim, Prim::Ellipse);
    // Crossing 6 lies at 6 * 20 + 3 = 123, and the dot reaches 5 pixels either way: 118 to 128.
    EXPECT_EQ((std::array{dot.x1, dot.y1, dot.x2, dot.y2}), (std::array{118, 118, 128, 128}));
    EXPECT_EQ(dot.pen, clGreen);
    EXPECT_EQ(dot.brush, clGreen);
}

TEST_F(TwoHumans, RedrawRebuildsWhatPlayProducedWithTakeOvers) {
    PlayDiamond(s, host);
    // Green surrounds Red's diamond; Red answers far away.
    testing::PlayAll(s, host,
                     {{5, 3},
                      {12, 1},
                      {4, 4},
                      {12, 3},
                      {3, 5},
                      {12, 5},
                      {4, 6},
                      {12, 7},
                      {5, 7},
                      {12, 9},
                      {6, 6},
                      {12, 11},
                      {7, 5},
                      {12, 13},
                      {6, 4}});
    // Green's ring takes the wall dots of Red's diamond and sets the Green dot inside it free
    // again.
    ASSERT_EQ(s.Board[5][4], CellRedCaptured);
    ASSERT_EQ(s.Board[5][5], CellGreen);
    const GameState played = s;
    testing::FakeHost fresh;
    GameState replayed = s;
    testing::FakeHost first;
    RedrawAll(replayed, first);
    EXPECT_TRUE(testing::SameBoard(replayed, played));
    EXPECT_EQ(replayed.CapturedRed, played.CapturedRed);
    EXPECT_EQ(replayed.CapturedGreen, played.CapturedGreen);
    // Replays once more from an already rebuilt state; an equal number of calls shows that nothing
    // piled up.
    RedrawAll(replayed, fresh);
    ASSERT_EQ(fresh.canvas.calls.size(), first.canvas.calls.size());
    // Red's diamond has 4 wall dots and so 4 outline steps; Green's ring around it has 8.
    EXPECT_EQ(fresh.canvas.LinesOfWidth(3).size(), 4u + 8u);
}

TEST_F(TwoHumans, RedrawWithNoTurnsShowsTheEmptyField) {
    Press(s, host, 5, 5);
    // The log still holds the dot; only HistoryPos says that none of it is replayed.
    s.HistoryPos = 0;
    host.canvas.Clear();
    RedrawAll(s, host);
    EXPECT_EQ(s.Board[5][5], 0);
    EXPECT_EQ(host.canvas.Of(Prim::Ellipse).size(), 0u);
    EXPECT_EQ(s.CapturedRed + s.CapturedGreen, 0);
}

TEST(TurnOrder, RedrawReplaysATurnInTheOrderItWasPlayed) {
    // Green plays into Red's open diamond at (5, 5) and Red answers in the
    // same turn at (5, 6), capturing it. Replaying Red first would close
    // the ring around an empty crossing and put Green's dot on it live.
    GameState s;
    FakeHost host;
    testing::StartTwoHumans(s, host);
    testing::PlayAll(s, host, {{5, 4}, {1, 1}, {4, 5}, {1, 3}, {6, 5}, {1, 5}});
    s.CurrentPlayer = 2;
    Press(s, host, 5, 5);
    // Puts Red's dot into the record that Green's press just opened, the way the computer's reply
    // shares the human's record.
    PlaceDot(s, host.canvas, 1, 5, 6);
    GrowArea(s, 5, 6);
    s.MoveLogFirst[s.HistoryCount] = 2;
    ASSERT_EQ(s.Board[5][5], CellGreenCaptured);
    const GameState played = s;
    RedrawAll(s, host);
    EXPECT_TRUE(testing::SameBoard(s, played));
    EXPECT_EQ(s.CapturedGreen, 1);
}

}  // namespace
}  // namespace kn
