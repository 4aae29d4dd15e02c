// The match runner: games by the game's rules between the levels, openings
// played twice with colours swapped, saved games that the window loads, and
// external programs that misbehave losing their game without stopping the
// match.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "history/file_io.h"
#include "history/saved_game.h"
#include "match/match_runner.h"
#include "support/play.h"
#include "support/recording_canvas.h"

namespace kn::match {
namespace {

namespace fs = std::filesystem;

EngineChoice Engine(const std::string& text) {
    EngineChoice s;
    std::string error;
    EXPECT_TRUE(ParseEngineChoice(text, s, error)) << error;
    return s;
}

std::string Folder(const std::string& name) {
    const fs::path dir = fs::path(::testing::TempDir()) / ("match_runner_" + name + "_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    return dir.string();
}

std::string Contents(const std::string& path) {
    std::string bytes;
    EXPECT_TRUE(ReadWholeFile(path, kMaxSavedGameBytes, bytes)) << path;
    return bytes;
}

MatchSettings LevelsMatch(int jobs, const std::string& saveDir) {
    MatchSettings m;
    m.engines[0] = Engine("level2");
    m.engines[1] = Engine("level3");
    m.games = 4;
    m.size = 12;
    m.moves = 15;
    m.openingDots = 2;
    m.seed = 77;
    m.jobs = jobs;
    m.saveDir = saveDir;
    return m;
}

TEST(MatchRunner, PlaysTheLevelsWithSwappedColoursAndSavesEveryGame) {
    const std::string dir = Folder("levels");
    const std::vector<GameResult> results = RunMatch(LevelsMatch(2, dir));
    ASSERT_EQ(results.size(), 4u);
    for (const GameResult& r : results) {
        SCOPED_TRACE("game " + std::to_string(r.index + 1));
        EXPECT_EQ(r.redEngine, r.index % 2);
        EXPECT_EQ(r.forfeitedBy, -1) << r.message;
        EXPECT_EQ(r.redDots, 15);
        EXPECT_EQ(r.greenDots, 15);
        const int redWon = r.capturedGreen > r.capturedRed, greenWon = r.capturedRed > r.capturedGreen;
        EXPECT_EQ(r.winner, redWon ? r.redEngine : greenWon ? 1 - r.redEngine : -1);
        EXPECT_EQ(r.saveError, "");
        EXPECT_EQ(r.savedFile, (fs::path(dir) / SavedGameName(r.index, 4)).string());

        // The window loads it: the same captures, a record per turn.
        kn::testing::FakeHost host;
        auto s = std::make_unique<GameState>();
        kn::testing::StartTwoHumans(*s, host);
        host.openNames.push_back(r.savedFile);
        LoadGClick(*s, host);
        ASSERT_TRUE(host.messages.empty()) << r.savedFile;
        EXPECT_EQ(s->FieldCols, 12);
        EXPECT_EQ(s->HistoryCount, 15);
        EXPECT_EQ(s->CapturedRed, r.capturedRed);
        EXPECT_EQ(s->CapturedGreen, r.capturedGreen);
    }
    // Games 1 and 2 (and 3 and 4) open with the same dots, two per side:
    // the first two turns of their files.
    auto opening = [&](int index) {
        const std::string text = Contents(results[static_cast<std::size_t>(index)].savedFile);
        std::vector<std::string> lines;
        for (std::size_t at = 0, end; (end = text.find("\r\n", at)) != std::string::npos; at = end + 2)
            lines.push_back(text.substr(at, end - at));
        EXPECT_EQ(lines.size(), 2u + 2 * 15);
        return std::vector<std::string>(lines.begin() + 2, lines.begin() + 6);
    };
    EXPECT_EQ(opening(0), opening(1));
    EXPECT_EQ(opening(2), opening(3));
    EXPECT_NE(opening(0), opening(2));
}

// Games at once or one by one: the same games.
TEST(MatchRunner, JobsChangeNothingButTheTime) {
    const std::string one = Folder("one"), four = Folder("four");
    const std::vector<GameResult> a = RunMatch(LevelsMatch(1, one));
    const std::vector<GameResult> b = RunMatch(LevelsMatch(4, four));
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t i = 0; i < a.size(); ++i) {
        EXPECT_EQ(a[i].capturedRed, b[i].capturedRed);
        EXPECT_EQ(a[i].capturedGreen, b[i].capturedGreen);
        EXPECT_EQ(Contents(a[i].savedFile), Contents(b[i].savedFile)) << i;
    }
}

TEST(MatchRunner, OpeningsAreSeededDotsOnTheMiddleOfTheField) {
    const std::vector<OpeningDot> o = MakeOpening(15, 4, 3, 0);
    ASSERT_EQ(o.size(), 8u);
    std::set<std::pair<int, int>> seen;
    for (std::size_t i = 0; i < o.size(); ++i) {
        EXPECT_EQ(o[i].side, i % 2 == 0 ? 1 : 2);
        EXPECT_GE(o[i].col, 4);
        EXPECT_LE(o[i].col, 12);
        EXPECT_GE(o[i].row, 4);
        EXPECT_LE(o[i].row, 12);
        EXPECT_TRUE(seen.insert({o[i].col, o[i].row}).second);
    }
    const std::vector<OpeningDot> again = MakeOpening(15, 4, 3, 0), other = MakeOpening(15, 4, 3, 1);
    bool same = true, differs = false;
    for (std::size_t i = 0; i < o.size(); ++i) {
        same &= again[i].col == o[i].col && again[i].row == o[i].row;
        differs |= other[i].col != o[i].col || other[i].row != o[i].row;
    }
    EXPECT_TRUE(same);
    EXPECT_TRUE(differs);
    EXPECT_EQ(MaxOpeningDots(15), 20);
    EXPECT_EQ(MakeOpening(10, MaxOpeningDots(10), 1, 0).size(), 2u * MaxOpeningDots(10));
}

TEST(MatchRunner, EngineNames) {
    EngineChoice s;
    std::string error;
    EXPECT_TRUE(ParseEngineChoice("cmd:prog --level 2", s, error));
    EXPECT_EQ(s.type, EngineChoice::Type::Command);
    EXPECT_EQ(s.command, "prog --level 2");
    for (const char* bad : {"level4", "cmd:", "cmd:  ", "Strong", ""}) {
        EXPECT_FALSE(ParseEngineChoice(bad, s, error)) << bad;
        EXPECT_NE(error.find("unknown engine"), std::string::npos);
    }
}

// A small program in the shell's language standing in for a faulty engine.
std::string Script(const std::string& name, const std::string& body) {
    const std::string path =
        (fs::path(::testing::TempDir()) / ("match_runner_" + name + "_" + std::to_string(::getpid()) + ".sh")).string();
    std::ofstream(path) << body;
    return "cmd:/bin/sh " + path;
}

struct FaultCase {
    const char* name;
    std::string engine;  // plays Red against level2
    const char* reason;  // what the message says
};

class MisbehavingEngine : public ::testing::TestWithParam<FaultCase> {};

TEST_P(MisbehavingEngine, LosesTheGameWithTheReason) {
    MatchSettings m;
    m.engines[0] = Engine(GetParam().engine);
    m.engines[1] = Engine("level2");
    m.size = 10;
    m.moves = 6;
    m.timeMs[0] = m.timeMs[1] = 20;
    // Only the silent one is waited for to the end: the others answer or
    // die, however slowly a loaded machine lets them.
    m.graceMs = std::string(GetParam().name) == "Silent" ? 300 : 600000;
    const GameResult r = PlayMatchGame(m, 0);
    EXPECT_EQ(r.forfeitedBy, 0);
    EXPECT_EQ(r.winner, 1);
    EXPECT_NE(r.message.find(GetParam().reason), std::string::npos) << r.message;
}

const std::string kAnswerAll =
    "while read id name rest; do\n"
    "  case \"$name\" in\n"
    "    gen_move*) echo \"= $id $name 0 0 ${rest%% *}\" ;;\n"
    "    *) echo \"= $id $name\" ;;\n"
    "  esac\n"
    "done\n";

INSTANTIATE_TEST_SUITE_P(
    Faults, MisbehavingEngine,
    ::testing::Values(FaultCase{"Missing", "cmd:/nonexistent/engine", "cannot start /nonexistent/engine"},
                      FaultCase{"DiesAtOnce", "cmd:/bin/true", "the program ended"},
                      FaultCase{"Echoes", "cmd:/bin/cat", "answered \"1 init 10 10 1\""},
                      FaultCase{"Silent", "cmd:/bin/sleep 30", "no answer within 300 ms"},
                      FaultCase{"SameDotTwice", Script("same_dot", kAnswerAll), "suggested 0 0, which is not a free"},
                      FaultCase{"WrongId",
                                Script("wrong_id", "while read id name rest; do echo \"= 9$id $name\"; done\n"),
                                "on \"1 init 10 10 1\" answered \"= 91 init\""},
                      FaultCase{"RefusesPlay",
                                Script("refuses",
                                       "while read id name rest; do\n"
                                       "  if [ \"$name\" = play ]; then echo \"? $id play\"; "
                                       "else echo \"= $id $name 1 1 0\"; fi\n"
                                       "done\n"),
                                "refused \"3 play 1 1 0\""},
                      FaultCase{"DiesMidGame",
                                Script("dies",
                                       "read id name rest; echo \"= $id $name\"\n"
                                       "read id name rest; echo \"= $id $name 4 4 0\"\n"),
                                "the program ended"}),
    [](const auto& info) { return std::string(info.param.name); });

// Both engines broken: the one that failed first loses, and the message
// names the other's failure too. A is Red and is asked first; B's program
// ends by itself while A is being waited for, or before.
struct BothBrokenCase {
    const char* name;
    std::string red, green;  // A and B
    int graceMs;
    int loser;
    bool bothNamed;                 // the message tells of both failures
    std::vector<std::string> said;  // in the message, in this order
};

void PrintTo(const BothBrokenCase& c, std::ostream* out) { *out << c.name; }

class BothBroken : public ::testing::TestWithParam<BothBrokenCase> {};

TEST_P(BothBroken, TheOneThatFailedFirstLoses) {
    const BothBrokenCase& c = GetParam();
    MatchSettings m;
    m.engines[0] = Engine(c.red);
    m.engines[1] = Engine(c.green);
    m.size = 10;
    m.moves = 6;
    m.timeMs[0] = m.timeMs[1] = 20;
    m.graceMs = c.graceMs;
    const GameResult r = PlayMatchGame(m, 0);
    EXPECT_EQ(r.forfeitedBy, c.loser) << r.message;
    EXPECT_EQ(r.winner, 1 - c.loser);
    EXPECT_EQ(r.message.find("failed first") != std::string::npos, c.bothNamed) << r.message;
    std::size_t at = 0;
    for (const std::string& part : c.said) {
        at = r.message.find(part, at);
        ASSERT_NE(at, std::string::npos) << "\"" << part << "\" in: " << r.message;
    }
}

const std::string kAnswersInit = "read id name rest; echo \"= $id $name\"\n";

INSTANTIATE_TEST_SUITE_P(
    Blame, BothBroken,
    ::testing::Values(
        // B ends at once; A is waited for to its deadline.
        BothBrokenCase{"TheOtherEndedWhileWaitedFor",
                       Script("deaf", kAnswersInit + "while read line; do :; done\n"),
                       Script("quits", kAnswersInit + "exit 4\n"),
                       300,
                       1,
                       true,
                       {"the program ended by itself (exit code 4); it failed first, and A failed too, ",
                        " ms later: on \"2 gen_move_with_time 0 20\": no answer within 320 ms"}},
        // Both end by themselves, B sooner.
        BothBrokenCase{"BothEndedTheSoonerLoses",
                       Script("ends_late", kAnswersInit + "sleep 1; exit 3\n"),
                       Script("ends_soon", kAnswersInit + "exit 5\n"),
                       600000,
                       1,
                       true,
                       {"the program ended by itself (exit code 5); it failed first, and A failed too, ",
                        " ms later: on \"2 gen_move_with_time 0 20\": the program ended"}},
        // B ends by itself only after A's failure: A alone is blamed.
        BothBrokenCase{"TheOtherEndedLater",
                       Script("ends_soon_a", kAnswersInit + "exit 5\n"),
                       Script("ends_late_b", kAnswersInit + "sleep 2; exit 3\n"),
                       600000,
                       0,
                       false,
                       {"on \"2 gen_move_with_time 0 20\": the program ended"}},
        // Both are launched before either is asked: B's end at its start is
        // seen while A does not answer its first question.
        BothBrokenCase{"TheOtherEndedAtItsStart",
                       "cmd:/bin/sleep 30",
                       "cmd:/bin/true",
                       300,
                       1,
                       true,
                       {"the program ended by itself (exit code 0); it failed first, and A failed too, ",
                        "could not start: on \"1 init 10 10 1\": no answer within 300 ms"}}),
    [](const auto& info) { return std::string(info.param.name); });

// A player kept from the last game still holds that game's program, which
// ended by itself after its last answer: when the other cannot be launched
// for the next game, that old end blames nobody.
TEST(MatchRunner, TheLastGamesProgramIsNotBlamedForTheNext) {
    // A plays its one dot, and takes itself away so that it cannot be
    // started again.
    const fs::path gone = fs::path(::testing::TempDir()) / ("match_runner_gone_" + std::to_string(::getpid()));
    std::ofstream(gone) << "#!/bin/sh\nrm -f \"$0\"\n" << kAnswerAll;
    fs::permissions(gone, fs::perms::owner_all);
    MatchSettings m;
    m.engines[0] = Engine("cmd:" + gone.string());
    // B answers its four lines of the first game and ends.
    m.engines[1] = Engine(Script("four_lines",
                                 "n=0\n"
                                 "while [ $n -lt 4 ] && read id name rest; do\n"
                                 "  case \"$name\" in\n"
                                 "    gen_move*) echo \"= $id $name 1 1 ${rest%% *}\" ;;\n"
                                 "    *) echo \"= $id $name\" ;;\n"
                                 "  esac\n"
                                 "  n=$((n + 1))\n"
                                 "done\n"));
    m.games = 2;
    m.size = 10;
    m.moves = 1;
    m.graceMs = 600000;
    const std::vector<GameResult> results = RunMatch(m);
    ASSERT_EQ(results.size(), 2u);
    EXPECT_EQ(results[0].forfeitedBy, -1) << results[0].message;
    EXPECT_EQ(results[1].forfeitedBy, 0) << results[1].message;
    EXPECT_NE(results[1].message.find("could not start: cannot start " + gone.string()), std::string::npos)
        << results[1].message;
    EXPECT_EQ(results[1].message.find("failed first"), std::string::npos) << results[1].message;
}

// A program whose child still holds its output open has ended all the same:
// its end is the answer at once, not the deadline's silence.
TEST(MatchRunner, AProgramWhoseChildHoldsItsOutputHasEnded) {
    MatchSettings m;
    m.engines[0] = Engine(Script("leaves_child", kAnswersInit + "sleep 30 &\nexit 6\n"));
    m.engines[1] = Engine("level2");
    m.size = 10;
    m.moves = 6;
    m.timeMs[0] = m.timeMs[1] = 20;
    m.graceMs = 10000;
    const GameResult r = PlayMatchGame(m, 0);
    EXPECT_EQ(r.forfeitedBy, 0);
    EXPECT_NE(r.message.find("on \"2 gen_move_with_time 0 20\": the program ended"), std::string::npos) << r.message;
}

// The match goes on after a game lost that way.
TEST(MatchRunner, AFaultyEngineLosesOnlyItsGames) {
    MatchSettings m;
    m.engines[0] = Engine("cmd:/bin/true");
    m.engines[1] = Engine("level2");
    m.games = 3;
    m.size = 10;
    m.moves = 3;
    m.jobs = 2;
    int finished = 0;
    MatchObserver observer;
    observer.gameFinished = [&](const GameResult&, int n) { finished = n; };
    const std::vector<GameResult> results = RunMatch(m, observer);
    EXPECT_EQ(finished, 3);
    const MatchSummary s = Summarize(results);
    EXPECT_EQ(s.engines[0].losses, 3);
    EXPECT_EQ(s.engines[0].forfeits, 3);
    EXPECT_EQ(s.engines[1].wins, 3);
    EXPECT_EQ(s.elo.elo, -INFINITY);
}

}  // namespace
}  // namespace kn::match
