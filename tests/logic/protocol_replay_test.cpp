// The engine mode at levels 2 and 3 gives the replies of a game against the
// computer: seeded games are played through the window's press handler,
// then replayed dot by dot through the protocol, and at every turn
// gen_move must answer the computer's reply of that turn.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "computer_position.h"
#include "match/protocol_session.h"
#include "support/seeded_random.h"

namespace kn::match {
namespace {

using kn::testing::Crossing;

struct Turn {
    Crossing human, reply;  // reply (0, 0): none, the human's dot filled the board
};

// The human's side is 1 for Red and 2 for Green, and turns is an upper limit: a full board ends
// the game sooner.
struct ReplayCase {
    int level, size, humanSide, turns;
    std::uint64_t seed;
};

// Builds names such as "Level2Size15HumanRedSeed11". GoogleTest needs them unique within the
// suite, which the different seeds ensure.
std::string CaseName(const ::testing::TestParamInfo<ReplayCase>& info) {
    const ReplayCase& c = info.param;
    return "Level" + std::to_string(c.level) + "Size" + std::to_string(c.size) +
           (c.humanSide == 1 ? "HumanRed" : "HumanGreen") + "Seed" + std::to_string(c.seed);
}

// A human who plays mostly near the dots already there, sometimes anywhere.
Crossing HumanDot(const GameState& s, kn::testing::SeededRandom& random) {
    // Filled in a fixed order, column by column, so the same seed picks the same dots again.
    std::vector<Crossing> near, any;
    for (int c = 1; c <= s.FieldCols; ++c) {
        for (int r = 1; r <= s.FieldRows; ++r) {
            if (s.Board[c][r] != CellEmpty) continue;
            any.emplace_back(c, r);
            if (c >= s.AreaLeft && c <= s.AreaRight && r >= s.AreaTop && r <= s.AreaBottom) near.emplace_back(c, r);
        }
    }
    // With no empty crossing inside the area the choice falls to the whole field, and no random
    // number is spent on the 80 percent. The board must not be full, or there would be nothing to
    // pick from; the caller's loop checks that.
    const auto& from = !near.empty() && random.Percent(80) ? near : any;
    return from[static_cast<std::size_t>(random.Below(static_cast<int>(from.size())))];
}

// The game counts columns, rows and sides from 1, the protocol from 0: (5, 4) for side 1 becomes
// "4 3 0".
std::string Dot(Crossing d, int side) {
    return std::to_string(d.first - 1) + " " + std::to_string(d.second - 1) + " " + std::to_string(side - 1);
}

class LevelReplay : public ::testing::TestWithParam<ReplayCase> {};

// Works in two passes. The first plays the game by presses and keeps the pairs of dots; the second
// feeds them to a fresh session, asking for the computer's reply before playing it. The two final
// states are then compared.
TEST_P(LevelReplay, GenMoveGivesTheGamesReplies) {
    const ReplayCase& c = GetParam();
    auto g = std::make_unique<kn::testing::Game>(c.level, c.size);
    g->HumanPlays(c.humanSide);
    kn::testing::SeededRandom random(c.seed);
    std::vector<Turn> turns;
    while (static_cast<int>(turns.size()) < c.turns && !BoardFull(g->s)) {
        const Crossing human = HumanDot(g->s, random);
        const Crossing reply = g->Press(human.first, human.second);
        // A press that placed nothing would put a false dot in the list and throw the replay out
        // of step, so the log must show the human's dot.
        ASSERT_NE(g->s.MoveLogX[g->s.HistoryCount][c.humanSide], 0);
        turns.push_back({human, reply});
    }
    // Guards against a game that ends almost at once and would let the replay pass with little
    // compared.
    ASSERT_GE(turns.size(), 10u);

    SessionSettings settings;
    settings.kind = c.level == 3 ? EngineKind::Level3 : EngineKind::Level2;
    ProtocolSession session(settings);
    ASSERT_EQ(session.Answer("0 init " + std::to_string(c.size) + " " + std::to_string(c.size) + " 1"), "= 0 init");
    // Turns 1 into 2 and 2 into 1.
    const int computer = 3 - c.humanSide;
    int id = 1;
    for (std::size_t t = 0; t < turns.size(); ++t) {
        SCOPED_TRACE("turn " + std::to_string(t + 1));
        const std::string human = Dot(turns[t].human, c.humanSide);
        ASSERT_EQ(session.Answer(std::to_string(id) + " play " + human), "= " + std::to_string(id) + " play " + human);
        ++id;
        // No reply to compare: the human's dot was the last the board could take.
        if (turns[t].reply.first == 0) break;
        const std::string reply = Dot(turns[t].reply, computer);
        // The three commands take turns by t % 3, and all must give the game's own reply: the time
        // of 5 and the complexity of 40 may not change the level's choice.
        const std::string gen = (t % 3 == 1)   ? " gen_move_with_time " + std::to_string(computer - 1) + " 5"
                                : (t % 3 == 2) ? " gen_move_with_complexity " + std::to_string(computer - 1) + " 40"
                                               : " gen_move " + std::to_string(computer - 1);
        const std::string answer = session.Answer(std::to_string(id) + gen);
        // The text in gen starts with a space, so the search from position 1 finds the end of the
        // command's name. The answer repeats the name without its arguments, then gives the dot,
        // as in "= 2 gen_move 7 7 1".
        ASSERT_EQ(answer, "= " + std::to_string(id) + gen.substr(0, gen.find(' ', 1)) + " " + reply);
        ++id;
        // Asking for a move does not place it, so the reply is played as a separate command before
        // the next turn.
        ASSERT_EQ(session.Answer(std::to_string(id++) + " play " + reply)[0], '=');
    }

    // The same position, captures included.
    const GameState& replayed = session.Game().State();
    // Covers the whole array, including the cells outside the field in use.
    EXPECT_EQ(std::memcmp(replayed.Board, g->s.Board, sizeof replayed.Board), 0);
    EXPECT_EQ(replayed.CapturedRed, g->s.CapturedRed);
    EXPECT_EQ(replayed.CapturedGreen, g->s.CapturedGreen);
    EXPECT_EQ(replayed.HistoryCount, g->s.HistoryCount);
}

// Both levels play both sides at size 15; the other rows vary the size, and at size 10 the limit
// of 100 turns is more than the 100 crossings can hold.
INSTANTIATE_TEST_SUITE_P(SeededGames, LevelReplay,
                         ::testing::Values(ReplayCase{2, 15, 1, 200, 11}, ReplayCase{2, 15, 2, 200, 12},
                                           ReplayCase{3, 15, 1, 200, 13}, ReplayCase{3, 15, 2, 200, 14},
                                           ReplayCase{2, 25, 1, 120, 15}, ReplayCase{3, 25, 2, 80, 16},
                                           ReplayCase{3, 10, 1, 100, 17}, ReplayCase{2, 10, 2, 100, 18}),
                         CaseName);

// After an undo the level answers as if the undone dots had never been
// played: a game that went elsewhere and came back gives the same replies.
TEST(LevelReplay, UndoneDotsLeaveNoTrace) {
    SessionSettings settings;
    settings.kind = EngineKind::Level3;
    ProtocolSession straight(settings), detour(settings);
    // The last number is the side, 0 for Red and 1 for Green, taking turns.
    const std::vector<std::string> game = {"7 7 0", "6 6 1", "9 7 0", "8 6 1", "8 8 0", "7 8 1", "9 9 0"};
    for (ProtocolSession* s : {&straight, &detour}) ASSERT_EQ(s->Answer("0 init 15 15 1"), "= 0 init");
    for (std::size_t i = 0; i < game.size(); ++i) {
        ASSERT_EQ(straight.Answer("1 play " + game[i])[0], '=');
        ASSERT_EQ(detour.Answer("1 play " + game[i])[0], '=');
        // The detour: a capture played and taken back.
        if (i == 3) {
            // Green's dots at (12, 11), (11, 12), (10, 11) and (11, 10) surround Red's (11, 11).
            // Six dots are played, so six undos are needed to come back. The session accepts
            // several dots of one side in a row.
            for (const char* d : {"10 10 1", "11 11 0", "12 11 1", "11 12 1", "10 11 1", "11 10 1"})
                ASSERT_EQ(detour.Answer(std::string("2 play ") + d)[0], '=') << d;
            ASSERT_EQ(detour.Game().State().CapturedRed, 1);
            for (int k = 0; k < 6; ++k) ASSERT_EQ(detour.Answer("3 undo"), "= 3 undo");
        }
        // Both sides are asked after each dot, so a trace that affects only one of them would show
        // too.
        EXPECT_EQ(straight.Answer("4 gen_move 1"), detour.Answer("4 gen_move 1")) << i;
        EXPECT_EQ(straight.Answer("5 gen_move 0"), detour.Answer("5 gen_move 0")) << i;
    }
    // Equal replies could hide a difference that has not mattered yet, so the chains kept in the
    // state are compared as well.
    EXPECT_EQ(std::memcmp(straight.Game().State().Chains, detour.Game().State().Chains,
                          sizeof straight.Game().State().Chains),
              0);
}

}  // namespace
}  // namespace kn::match
