// An online game on the window's field: the server's dots placed by the
// turn cycle for two players, then an ordinary game that saves and loads.
#include <gtest/gtest.h>

#include "game/main_window.h"
#include "game/online_game.h"
#include "history/saved_game.h"
#include "match/game_record.h"
#include "view/field.h"
#include "view/redraw.h"
#include "support/checking_host.h"

namespace kn {
namespace {

struct Dot {
    int side, col, row;
};

// Red surrounds Green's (5, 5); Green's other dots are far away.
constexpr Dot kGame[] = {{1, 5, 4}, {2, 5, 5}, {1, 4, 5}, {2, 1, 1}, {1, 6, 5}, {2, 1, 2}, {1, 5, 6}, {2, 9, 9}};

TEST(OnlineGame, TheServersDotsAreTheSameGameAsTheRulesPlayThem) {
    GameState s;
    checks::CheckingHost host;
    FormCreate(s, host);
    ASSERT_TRUE(host.Checked(MenuItem::ProtKomp));
    const OfflineModes modes = BeginOnlineGame(s, host, 10);
    EXPECT_FALSE(host.Checked(MenuItem::ProtKomp));
    EXPECT_EQ(s.FieldCols, 10);

    match::GameRecord reference(10);
    for (const Dot& d : kGame) {
        ASSERT_TRUE(PlaceOnlineDot(s, host, d.side, d.col, d.row));
        ASSERT_TRUE(reference.Play(d.side, d.col, d.row));
        // No computer answered: one dot per placement.
        EXPECT_EQ(s.Board[d.col][d.row], reference.State().Board[d.col][d.row]);
    }
    EXPECT_EQ(s.CapturedGreen, 1);
    EXPECT_EQ(s.CapturedRed, 0);
    for (int c = 1; c <= 10; ++c)
        for (int r = 1; r <= 10; ++r) EXPECT_EQ(s.Board[c][r], reference.State().Board[c][r]) << c << "," << r;
    EXPECT_EQ(host.PanelText(1), "0:1");

    // A taken crossing, a captured one and one off the field place nothing.
    const int records = s.HistoryCount;
    EXPECT_FALSE(PlaceOnlineDot(s, host, 2, 5, 4));
    EXPECT_FALSE(PlaceOnlineDot(s, host, 1, 5, 5));
    EXPECT_FALSE(PlaceOnlineDot(s, host, 1, 11, 3));
    EXPECT_EQ(s.HistoryCount, records);

    EndOnlineGame(s, host, modes);
    EXPECT_TRUE(host.Checked(MenuItem::ProtKomp));

    // Saved and loaded (the log read, the board replayed from it), it is
    // the same game.
    GameState loaded;
    checks::CheckingHost other;
    FormCreate(loaded, other);
    ASSERT_TRUE(ParseSavedGame(SavedGameText(s), loaded));
    DrawField(loaded, other, true);
    RedrawAll(loaded, other);
    EXPECT_EQ(loaded.HistoryCount, s.HistoryCount);
    EXPECT_EQ(loaded.CapturedGreen, 1);
    for (int c = 1; c <= 10; ++c)
        for (int r = 1; r <= 10; ++r) EXPECT_EQ(loaded.Board[c][r], s.Board[c][r]) << c << "," << r;
}

}  // namespace
}  // namespace kn
