// The engine protocol's answers, line by line, for a session at level 2.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>
#include <vector>

#include "core/decimal.h"
#include "match/protocol_session.h"
#include "support/case_name.h"

namespace kn::match {
namespace {

struct Exchange {
    const char* line;
    const char* answer;  // "" : no answer at all
};

SessionSettings LevelTwo() {
    SessionSettings s;
    s.kind = EngineKind::Level2;
    return s;
}

// A whole session in order: every answer depends on the lines before it.
// On a 15 x 15 field Red's (5, 5) is answered at (4, 4) and Red's next dot
// (7, 5) at (6, 4) (the window's opening); here in the protocol's numbers,
// from 0.
const std::vector<Exchange> kSession = {
    {"1 name", "= 1 name Krannovelt"},
    {"2 version", "= 2 version 1.0.0.25"},
    {"3 author", "= 3 author Ombrelunaquestrix"},
    {"4 license", "= 4 license freeware"},
    {"5 list_commands",
     "= 5 list_commands author gen_move gen_move_with_complexity gen_move_with_time init license list_commands "
     "name play quit undo version"},
    {"6 play 4 4 0", "? 6 play"},      // no game before init
    {"7 gen_move 1", "? 7 gen_move"},  // nor a move
    {"8 undo", "? 8 undo"},
    {"9 init 15 14 1", "? 9 init"},    // not square
    {"10 init 9 9 1", "? 10 init"},    // too small
    {"11 init 64 64 1", "? 11 init"},  // too large
    {"12 init 15 15", "? 12 init"},    // no seed
    {"13 init 15 15 x", "? 13 init"},
    {"14 init 15 15 18446744073709551616", "? 14 init"},  // the seed past 64 bits
    {"15 init 15 15 18446744073709551615", "= 15 init"},
    {"16 undo", "? 16 undo"},  // nothing to take back
    {"17 play 4 4 0", "= 17 play 4 4 0"},
    {"18 play 4 4 1", "? 18 play"},   // occupied
    {"19 play 15 0 0", "? 19 play"},  // off the field
    {"20 play 0 15 0", "? 20 play"},
    {"21 play -1 0 0", "? 21 play"},
    {"22 play 0 0 2", "? 22 play"},  // no such colour
    {"23 play 0 0", "? 23 play"},
    {"24 play 0 0 0 0", "? 24 play"},
    {"25 gen_move 1", "= 25 gen_move 3 3 1"},
    {"26 gen_move 1", "= 26 gen_move 3 3 1"},  // only a suggestion: the same again
    {"27 gen_move_with_time 1 50", "= 27 gen_move_with_time 3 3 1"},
    {"28 gen_move_with_time 1 0", "? 28 gen_move_with_time"},
    {"29 gen_move_with_complexity 1 30", "= 29 gen_move_with_complexity 3 3 1"},
    {"30 gen_move_with_complexity 1 101", "? 30 gen_move_with_complexity"},
    {"31 gen_move 2", "? 31 gen_move"},
    {"32 play 3 3 1", "= 32 play 3 3 1"},
    {"33 play 6 4 0", "= 33 play 6 4 0"},
    {"34 gen_move 1", "= 34 gen_move 5 3 1"},
    {"35 undo", "= 35 undo"},
    {"36 play 6 4 0", "= 36 play 6 4 0"},  // the crossing is free again
    {"37 gen_move 1", "= 37 gen_move 5 3 1"},
    {"38 FOO", "? 38 FOO"},
    {"39 Name", "? 39 Name"},  // names are lower case
    {"40 name extra", "? 40 name"},
    {"lonely", "? lonely"},  // an ID and no command
    {"", ""},                // blank lines are no command
    {"  \t \r", ""},
    {"x-1\tplay\t 7 7   1\r", "= x-1 play 7 7 1"},  // tabs, runs of blanks, CR
    {"42 play 007 1 0", "= 42 play 7 1 0"},
    {"43 quit", "= 43 quit"},
};

TEST(ProtocolSession, AnswersAShortSessionExactly) {
    ProtocolSession session(LevelTwo());
    for (const Exchange& e : kSession) {
        SCOPED_TRACE(e.line);
        EXPECT_EQ(session.Answer(e.line), e.answer);
    }
    EXPECT_TRUE(session.Finished());
}

// What the session's game holds that a command could change.
bool SameGame(const GameRecord& a, const GameRecord& b) {
    const GameState &x = a.State(), &y = b.State();
    return a.DotCount() == b.DotCount() && std::memcmp(x.Board, y.Board, sizeof x.Board) == 0 &&
           std::memcmp(x.Chains, y.Chains, sizeof x.Chains) == 0 &&
           std::memcmp(x.MoveLogX, y.MoveLogX, sizeof x.MoveLogX) == 0 &&
           std::memcmp(x.MoveLogY, y.MoveLogY, sizeof x.MoveLogY) == 0 && x.HistoryCount == y.HistoryCount &&
           x.CapturedRed == y.CapturedRed && x.CapturedGreen == y.CapturedGreen && x.FieldCols == y.FieldCols;
}

// Green's four dots around Red's (5, 5) capture it: the captured dot, a
// taken crossing and every kind of bad line are refused and change nothing.
TEST(ProtocolSession, RefusedLinesChangeNothing) {
    ProtocolSession session(LevelTwo());
    for (const char* line : {"1 init 15 15 3", "2 play 4 4 0", "3 play 3 4 1", "4 play 4 3 1", "5 play 5 4 1",
                             "6 play 4 5 1", "7 play 9 9 0"})
        ASSERT_EQ(session.Answer(line)[0], '=') << line;
    ASSERT_EQ(session.Game().State().Board[5][5], CellRedCaptured);
    ASSERT_EQ(session.Game().State().CapturedRed, 1);
    const GameRecord before = session.Game();
    for (const char* line :
         {"8 play 4 4 0", "9 play 4 4 1", "10 play 9 9 1", "11 init 15 16 3", "12 init 5 5 3", "13 play 20 20 0",
          "14 play 1 1 7", "15 gen_move 3", "16 undo now", "17 nonsense", "18", "19 play 1 1 0 extra",
          // Numbers one past 2^32 and 2^64 and beyond: each refused, none wrapped onto a small one.
          "20 play 0 0 4294967296", "21 play 1 1 4294967297", "22 play 4294967296 0 0",
          "23 play 0 18446744073709551616 0", "24 gen_move 4294967297", "25 gen_move 18446744073709551617",
          "26 gen_move_with_time 0 4294967297", "27 gen_move_with_complexity 1 4294967296",
          "28 init 4294967311 4294967311 1", "29 play 1 1 00000000002"}) {
        SCOPED_TRACE(line);
        EXPECT_EQ(session.Answer(line)[0], '?');
        EXPECT_TRUE(SameGame(before, session.Game()));
    }
    // A suggestion places nothing either.
    EXPECT_EQ(session.Answer("30 gen_move 1")[0], '=');
    EXPECT_TRUE(SameGame(before, session.Game()));
}

TEST(ProtocolSession, InitStartsAFreshGameOfTheGivenSize) {
    ProtocolSession session(LevelTwo());
    ASSERT_EQ(session.Answer("1 init 20 20 5"), "= 1 init");
    ASSERT_EQ(session.Answer("2 play 19 19 0"), "= 2 play 19 19 0");
    ASSERT_EQ(session.Answer("3 init 10 10 5"), "= 3 init");
    EXPECT_EQ(session.Game().DotCount(), 0);
    EXPECT_EQ(session.Answer("4 play 19 19 0"), "? 4 play");  // off the smaller field
    EXPECT_EQ(session.Answer("5 play 9 9 0"), "= 5 play 9 9 0");
    EXPECT_EQ(session.Answer("6 undo"), "= 6 undo");
    EXPECT_EQ(session.Answer("7 undo"), "? 7 undo");
}

TEST(ProtocolSession, AFullFieldHasNoMoveToSuggest) {
    ProtocolSession session(LevelTwo());
    ASSERT_EQ(session.Answer("1 init 10 10 1"), "= 1 init");
    int id = 2;
    for (int x = 0; x < 10; ++x)
        for (int y = 0; y < 10; ++y)
            session.Answer(std::to_string(id++) + " play " + std::to_string(x) + " " + std::to_string(y) + " " +
                           std::to_string((x + y) % 2));
    ASSERT_TRUE(session.Game().Full());
    EXPECT_EQ(session.Answer("a gen_move 0"), "? a gen_move");
    EXPECT_EQ(session.Answer("b gen_move_with_time 1 10"), "? b gen_move_with_time");
}

// Too long a line is refused whole, with what it starts with.
TEST(ProtocolSession, AnOverlongLineIsRefused) {
    ProtocolSession session(LevelTwo());
    EXPECT_EQ(session.Answer("7 name", true), "? 7 name");
    EXPECT_EQ(session.Answer("8 name"), "= 8 name Krannovelt");
}

TEST(ProtocolSession, ComplexityMapsOntoPlayouts) {
    EXPECT_EQ(PlayoutsForComplexity(0), 1000u);
    EXPECT_EQ(PlayoutsForComplexity(10), 2000u);
    EXPECT_EQ(PlayoutsForComplexity(50), 32000u);
    EXPECT_EQ(PlayoutsForComplexity(100), 1024000u);
    for (int n = 1; n <= 100; ++n) EXPECT_GT(PlayoutsForComplexity(n), PlayoutsForComplexity(n - 1)) << n;
}

}  // namespace
}  // namespace kn::match

namespace kn::match {
namespace {

// The strong level: on a fixed playout budget the same answer every time
// and in every session; whatever the budget, a crossing that can be played.
TEST(ProtocolSession, TheStrongLevelRepeatsItselfOnAFixedBudget) {
    SessionSettings settings;
    settings.kind = EngineKind::Strong;
    settings.threads = 1;
    ProtocolSession first(settings), second(settings), detour(settings);
    const std::vector<std::string> lines = {"1 init 15 15 42", "2 play 4 4 0", "3 play 3 4 1", "4 play 4 3 1",
                                            "5 play 5 4 1",    "6 play 7 7 0", "7 play 4 5 1"};
    for (ProtocolSession* s : {&first, &second, &detour})
        for (const std::string& line : lines) ASSERT_EQ(s->Answer(line)[0], '=') << line;
    // The detour thinks about a dot more, then takes it back.
    ASSERT_EQ(detour.Answer("d play 10 10 0")[0], '=');
    ASSERT_EQ(detour.Answer("d gen_move_with_complexity 1 0")[0], '=');
    ASSERT_EQ(detour.Answer("d undo"), "= d undo");
    ASSERT_EQ(first.Game().State().CapturedRed, 1);
    const std::string answer = first.Answer("8 gen_move_with_complexity 0 0");
    ASSERT_EQ(answer.rfind("= 8 gen_move_with_complexity ", 0), 0u) << answer;
    EXPECT_EQ(first.Answer("8 gen_move_with_complexity 0 0"), answer);
    EXPECT_EQ(second.Answer("8 gen_move_with_complexity 0 0"), answer);
    EXPECT_EQ(detour.Answer("8 gen_move_with_complexity 0 0"), answer);
    // The suggestion is a free crossing: playing it is accepted.
    const std::string move = answer.substr(std::string("= 8 gen_move_with_complexity ").size());
    EXPECT_EQ(first.Answer("9 play " + move), "= 9 play " + move);
    struct Timed {
        const char* line;
        const char* color;
    };
    for (const Timed t : {Timed{"10 gen_move_with_time 1 30", "1"}, Timed{"11 gen_move_with_time 0 30", "0"}}) {
        CommandLine reply;
        ASSERT_TRUE(SplitCommandLine(first.Answer(t.line), reply));
        ASSERT_EQ(reply.id, "=") << t.line;
        ASSERT_EQ(reply.args.size(), 4u);
        EXPECT_EQ(reply.args[0], "gen_move_with_time");
        EXPECT_TRUE(first.Game().Free(std::stoi(reply.args[1]) + 1, std::stoi(reply.args[2]) + 1)) << t.line;
        EXPECT_EQ(reply.args[3], t.color);
    }
}

}  // namespace
}  // namespace kn::match

namespace kn::match {
namespace {

// The quit its owner's reader stops a think on is exactly the quit the
// session takes.
TEST(ProtocolSession, IsQuitAgreesWithTheSession) {
    struct Row {
        const char* line;
        bool tooLong;
    };
    for (const Row r : {Row{"1 quit", false}, Row{"x\tquit \r", false}, Row{"1 quit now", false}, Row{"quit", false},
                        Row{"1 Quit", false}, Row{"1 quit", true}, Row{"", false}, Row{"1 quitting", false}}) {
        SCOPED_TRACE(r.line);
        ProtocolSession session(LevelTwo());
        const std::string answer = session.Answer(r.line, r.tooLong);
        EXPECT_EQ(IsQuit(r.line, r.tooLong), !answer.empty() && answer[0] == '=');
        EXPECT_EQ(IsQuit(r.line, r.tooLong), session.Finished());
    }
}

struct StoppedCase {
    const char* what;
    EngineKind kind;
};

class StoppedThink : public ::testing::TestWithParam<StoppedCase> {};

// Once the owner's stop flag is set (a quit or the end of the input heard
// during a think), every think ends at once, and still answers a free
// crossing of the asked colour; the longest think allowed is ten minutes,
// a millisecond more is refused.
TEST_P(StoppedThink, AnswersAtOnceWithAFreeCrossing) {
    std::atomic<bool> stop{true};
    SessionSettings settings;
    settings.kind = GetParam().kind;
    settings.threads = 1;
    settings.helperThreads = 0;
    settings.stop = &stop;
    ProtocolSession session(settings);
    // Red's dot at (4, 4) surrounded on three sides: a position with
    // threats for the levels' searches to look at.
    for (const char* line : {"1 init 15 15 3", "2 play 4 4 0", "3 play 3 4 1", "4 play 4 3 1", "5 play 5 4 1",
                             "6 play 8 8 0", "7 play 9 9 1"})
        ASSERT_EQ(session.Answer(line)[0], '=') << line;
    const GameRecord before = session.Game();
    EXPECT_EQ(session.Answer("8 gen_move_with_time 0 600001"), "? 8 gen_move_with_time");
    for (const char* line : {"9 gen_move_with_time 0 600000", "10 gen_move 1", "11 gen_move_with_complexity 0 100"}) {
        SCOPED_TRACE(line);
        CommandLine reply;
        ASSERT_TRUE(SplitCommandLine(session.Answer(line), reply));
        ASSERT_EQ(reply.id, "=");
        ASSERT_EQ(reply.args.size(), 4u);
        int x = -1, y = -1, color = -1;
        ASSERT_TRUE(ParseDecimal(reply.args[1], 0, 14, x) && ParseDecimal(reply.args[2], 0, 14, y) &&
                    ParseDecimal(reply.args[3], 0, 1, color));
        EXPECT_TRUE(session.Game().Free(x + 1, y + 1));
        EXPECT_EQ(color, std::string(line).find("gen_move 1") != std::string::npos ? 1 : 0);
    }
    EXPECT_TRUE(SameGame(before, session.Game()));
}

INSTANTIATE_TEST_SUITE_P(Kinds, StoppedThink,
                         ::testing::Values(StoppedCase{"strong", EngineKind::Strong},
                                           StoppedCase{"level 2", EngineKind::Level2},
                                           StoppedCase{"level 3", EngineKind::Level3}),
                         kn::testing::CaseName<::testing::TestParamInfo<StoppedCase>>);

}  // namespace
}  // namespace kn::match
