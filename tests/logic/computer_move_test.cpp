#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "computer/computer_move.h"
#include "computer/reply_choice.h"
#include "computer_position.h"
#include "core/texts.h"
#include "game/main_window.h"

namespace kn {
namespace {

using testing::Crossing;
using testing::Game;

class OpeningAtLevel : public ::testing::TestWithParam<int> {};

TEST_P(OpeningAtLevel, AnswersNextToTheFirstDotThenInTheGap) {
    Game g(GetParam());
    EXPECT_EQ(g.Press(5, 5), (Crossing{4, 4}));
    EXPECT_EQ(g.Press(7, 5), (Crossing{6, 4}));
    EXPECT_EQ(g.s.Board[4][4], CellGreen);
    EXPECT_EQ(g.s.Board[6][4], CellGreen);
    EXPECT_EQ(g.s.HistoryCount, 2);
}

INSTANTIATE_TEST_SUITE_P(Levels, OpeningAtLevel, ::testing::Values(2, 3));

TEST(ComputerMove, OpeningWithBestSpeedAtLevelThree) {
    Game g(3);
    g.host.SetChecked(MenuItem::Bistr, true);
    EXPECT_EQ(g.Press(5, 5), (Crossing{4, 4}));
    EXPECT_EQ(g.Press(7, 5), (Crossing{6, 4}));
}

TEST(ComputerMove, FirstDotOnTheTopRowIsAnsweredAtItsFirstFreeNeighbour) {
    Game g;
    EXPECT_EQ(g.Press(5, 1), (Crossing{4, 1}));
}

// Green's three dots around Red's (5, 5): the one threat is (5, 6).
TEST(ComputerMove, CapturesWhenOneDotCloses) {
    Game g;
    g.Edit(2, {{4, 5}, {5, 4}, {6, 5}});
    g.Edit(1, {{5, 5}});
    g.HumanPlays(1);
    EXPECT_EQ(g.Press(12, 12), (Crossing{5, 6}));
    EXPECT_EQ(g.s.Board[5][5], CellRedCaptured);
    EXPECT_EQ(g.host.PanelText(1), "1:0");
}

// Red's (1, 1) in the corner is walled in by Green: nobody can capture,
// no neighbour of a live Red dot is free, and the tactics end on the gap
// window's first crossing, which is Red's own dot. The first free crossing
// of the field is taken instead.
TEST(ComputerMove, NeverPlaysOnAnOccupiedCrossing) {
    Game g;
    g.Edit(2, {{1, 2}, {2, 1}, {2, 2}});
    g.Edit(1, {{1, 1}});  // as the human's press leaves the game
    g.HumanPlays(1);

    GameState copy = g.ThinkingCopy();
    ChooseReplyCrossing(copy, *testing::NewReply(copy), ReplyDepths(copy.SkillLevel, true));
    ASSERT_EQ((Crossing{copy.ReplyCol, copy.ReplyRow}), (Crossing{1, 1}));

    ChooseComputerDot(g.s, g.host);
    EXPECT_EQ((Crossing{g.s.ReplyCol, g.s.ReplyRow}), (Crossing{1, 3}));
    EXPECT_EQ(g.s.Board[1][1], CellRed);
    EXPECT_EQ(g.s.Board[1][3], CellGreen);
    EXPECT_EQ(g.s.MoveLogX[g.s.HistoryCount][2], 1);
    EXPECT_EQ(g.s.MoveLogY[g.s.HistoryCount][2], 3);
}

// A fixed sequence of human presses; a press that lands on an occupied
// crossing moves on to the next free one in scan order.
std::vector<Crossing> PlayGame(int level, int humanSide, int turns) {
    Game g(level, 10);
    g.HumanPlays(humanSide);
    std::vector<Crossing> replies;
    int c = 6, r = 6;
    for (int t = 0; t < turns; ++t) {
        c = 2 + (c * 7 + t) % 8;
        r = 2 + (r * 5 + 2 * t) % 8;
        while (g.s.Board[c][r] != CellEmpty) {
            r = r % 10 + 1;
            if (r == 1) c = c % 10 + 1;
        }
        GameState before = g.s;
        const Crossing reply = g.Press(c, r);
        EXPECT_TRUE(OnField(before, reply.first, reply.second)) << "turn " << t;
        if (!OnField(before, reply.first, reply.second)) break;
        EXPECT_EQ(before.Board[reply.first][reply.second], CellEmpty) << "turn " << t;
        EXPECT_EQ(g.s.Board[reply.first][reply.second], Opponent(humanSide)) << "turn " << t;
        replies.push_back(reply);
    }
    return replies;
}

TEST(ComputerMove, SameGameGivesTheSameRepliesOnFreeCrossings) {
    for (const int humanSide : {1, 2}) {
        SCOPED_TRACE(humanSide);
        const auto first = PlayGame(2, humanSide, 7);
        EXPECT_EQ(first.size(), 7u);
        EXPECT_EQ(PlayGame(2, humanSide, 7), first);
    }
}

// Records what the reply shows the user, and what the state looks like
// while the window's events run.
class WatchingHost : public testing::FakeHost {
public:
    std::vector<std::string> log;
    GameState* game = nullptr;
    bool repaint = false;

    void SetCaption(const std::string& text) override {
        log.push_back("caption " + text);
        FakeHost::SetCaption(text);
    }
    void SetEnabled(MenuItem item, bool on) override {
        log.push_back(std::string(on ? "enable " : "disable ") + std::to_string(static_cast<int>(item)));
        FakeHost::SetEnabled(item, on);
    }
    void SetProgress(int position) override {
        progress.push_back(position);
        FakeHost::SetProgress(position);
    }
    bool ProcessMessages() override {
        busyWhileThinking.push_back(game->ComputerBusy);
        if (repaint) FormPaint(*game, *this);
        return FakeHost::ProcessMessages();
    }
    std::vector<int> progress;
    std::vector<int> busyWhileThinking;
};

struct WatchedGame {
    GameState s;
    WatchingHost host;

    WatchedGame() {
        host.game = &s;
        FormCreate(s, host);
        FormPaint(s, host);
    }
    Crossing Press(int c, int r) {
        FormMouseDown(s, host, MouseButton::Left, Game::Px(c), Game::Px(r));
        const int computer = Opponent(s.CurrentPlayer);
        return {s.MoveLogX[s.HistoryCount][computer], s.MoveLogY[s.HistoryCount][computer]};
    }
};

std::string Item(MenuItem item, bool on) {
    return std::string(on ? "enable " : "disable ") + std::to_string(static_cast<int>(item));
}

TEST(ComputerMove, ShowsThinkingAndBlocksTheMenusWhileItSearches) {
    WatchedGame g;
    g.host.log.clear();
    g.Press(5, 5);
    const std::vector<std::string> want = {
        "caption Думаю...",          Item(MenuItem::Failes, false), Item(MenuItem::Servis, false),
        Item(MenuItem::Hody, false), Item(MenuItem::Pole, false),   Item(MenuItem::Vopros, false),
        "caption Ваш ход",           Item(MenuItem::Failes, true),  Item(MenuItem::Servis, true),
        Item(MenuItem::Hody, true),  Item(MenuItem::Pole, true),    Item(MenuItem::Vopros, true),
    };
    EXPECT_EQ(g.host.log, want);
    // Events ran during the search, with the game marked busy.
    ASSERT_FALSE(g.host.busyWhileThinking.empty());
    for (int busy : g.host.busyWhileThinking) EXPECT_EQ(busy, 1);
    EXPECT_EQ(g.s.ComputerBusy, 0);
    EXPECT_EQ(g.host.Progress(), 0);
}

TEST(ComputerMove, PressesWhileThinkingAreIgnored) {
    struct PressingHost : WatchingHost {
        bool ProcessMessages() override {
            FormMouseDown(*game, *this, MouseButton::Left, Game::Px(10), Game::Px(10));
            return WatchingHost::ProcessMessages();
        }
    };
    GameState s;
    PressingHost host;
    host.game = &s;
    FormCreate(s, host);
    FormPaint(s, host);
    FormMouseDown(s, host, MouseButton::Left, Game::Px(5), Game::Px(5));
    EXPECT_EQ(s.HistoryCount, 1);
    EXPECT_EQ(s.Board[10][10], CellEmpty);
    EXPECT_EQ(s.Board[4][4], CellGreen);
}

TEST(ComputerMove, ARepaintWhileThinkingDoesNotChangeTheReplies) {
    const Crossing human[] = {{5, 5}, {7, 5}, {6, 6}, {5, 7}, {8, 6}, {6, 3}};
    WatchedGame quiet, repainted;
    repainted.host.repaint = true;
    for (const auto& [c, r] : human) {
        EXPECT_EQ(repainted.Press(c, r), quiet.Press(c, r)) << c << "," << r;
        EXPECT_EQ(std::memcmp(repainted.s.Board, quiet.s.Board, sizeof quiet.s.Board), 0);
    }
}

TEST(ComputerMove, ProgressBarFillsDuringTheLookAheadAndEndsEmpty) {
    WatchedGame g;
    // Green threatens Red's (5, 5); the look-ahead runs.
    g.host.SetChecked(MenuItem::ProtKomp, false);
    g.host.SetChecked(MenuItem::Redaktor, true);
    for (const auto& [c, r] : {Crossing{4, 5}, {5, 4}, {6, 5}})
        FormMouseDown(g.s, g.host, MouseButton::Right, Game::Px(c), Game::Px(r));
    FormMouseDown(g.s, g.host, MouseButton::Left, Game::Px(5), Game::Px(5));
    g.host.SetChecked(MenuItem::Redaktor, false);
    g.host.SetChecked(MenuItem::ProtKomp, true);
    g.host.progress.clear();
    g.Press(12, 12);
    // One threat: the bar is full after the first computer dot tried and
    // stays full; the turn's end empties it.
    ASSERT_GE(g.host.progress.size(), 2u);
    for (std::size_t i = 0; i + 1 < g.host.progress.size(); ++i) EXPECT_EQ(g.host.progress[i], 100);
    EXPECT_EQ(g.host.progress.back(), 0);
}

TEST(ComputerMove, AClosingWindowStopsTheSearchButTheReplyIsPlaced) {
    Game g;
    g.Edit(2, {{4, 5}, {5, 4}, {6, 5}});
    g.Edit(1, {{5, 5}});
    g.HumanPlays(1);
    g.host.closeRequested = true;
    const Crossing reply = g.Press(12, 12);
    EXPECT_GE(g.host.processMessagesCalls, 1);
    ASSERT_TRUE(OnField(g.s, reply.first, reply.second));
    EXPECT_EQ(g.s.Board[reply.first][reply.second], CellGreen);
    EXPECT_EQ(g.host.Caption(), text::kYourMove);
    EXPECT_EQ(g.s.ComputerBusy, 0);
}

// The reply to a Green human is Red's and is played after the Green dot:
// the record says so, and a full redraw rebuilds the same position.
TEST(ComputerMove, RedReplyToGreenIsRecordedAsPlayedSecond) {
    Game g;
    g.HumanPlays(2);
    g.Press(5, 5);
    EXPECT_EQ(g.s.MoveLogFirst[1], 2);
    EXPECT_EQ(g.s.MoveLogX[1][1], 4);

    Game red;
    red.Press(5, 5);
    EXPECT_EQ(red.s.MoveLogFirst[1], 0);
}

// Green's (5, 5) sits in Red's three-dot pocket and Red, the computer,
// closes it; replayed in the recorded order the capture comes out again.
TEST(ComputerMove, RedrawReplaysAGreenHumansTurnInItsOrder) {
    Game g;
    g.Edit(1, {{4, 5}, {5, 4}, {6, 5}});
    g.HumanPlays(2);
    EXPECT_EQ(g.Press(5, 5), (Crossing{5, 6}));
    ASSERT_EQ(g.s.Board[5][5], CellGreenCaptured);
    const GameState played = g.s;
    FormPaint(g.s, g.host);
    EXPECT_EQ(std::memcmp(g.s.Board, played.Board, sizeof played.Board), 0);
}

}  // namespace
}  // namespace kn
