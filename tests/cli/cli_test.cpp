// Runs krannovelt-cli as a user would and checks what it prints.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "support/run_program.h"

namespace {

// Standard output is kept as lines, since the tests index it by position; stderr stays one string,
// to be searched or compared whole.
struct CliRun {
    int exitCode = -1;
    std::vector<std::string> out;
    std::string err;
};

// Run in `folder` when one is given.
CliRun RunCli(const std::string& args, const std::string& folder = "") {
    // Tests run side by side, so each gets its own file for what it prints on stderr.
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    // Runs within one test follow one another and share this name; each result carries its own
    // copy of the text in err.
    const std::string errFile = ::testing::TempDir() + "cli_stderr_" + test->name() + ".txt";
    // The shell splits args into words, so callers quote any argument that is empty or has special
    // characters. With a folder, && skips the program when cd fails, so it never runs in the wrong
    // place.
    const std::string command =
        (folder.empty() ? "" : "cd '" + folder + "' && ") + std::string(KRANNOVELT_CLI) + " " + args;
    const kn::testing::ProgramRun program = kn::testing::RunProgram(command, errFile);
    CliRun run;
    run.exitCode = program.exitCode;
    run.out = kn::testing::Lines(program.out);
    run.err = program.err;
    return run;
}

// A game in which the computer closes a ring at its 15th reply.
const char* kGame = "9,6 3,5 7,6 6,9 9,5 6,5 7,4 9,3 7,9 5,7 8,9 5,3 9,8 7,3 3,9";

// A crossing is printed as column,row counted from 1, so 9,6 is rows[5][8].
struct Position {
    std::vector<std::string> rows;
    std::string score;
    std::vector<std::string> captures;
};

// Splits the part after the turn lines: "board", the rows, the score, captures.
Position ReadPosition(const std::vector<std::string>& out, size_t from, int size) {
    Position p;
    // EXPECT_LT records the failure but carries on, and ASSERT_ macros cannot be used in a
    // function that returns a value; the check below is what prevents reading past the end.
    EXPECT_LT(from, out.size());
    if (from >= out.size()) return p;
    EXPECT_EQ(out[from], "board");
    // Output that is cut short gives fewer rows, not a failure here, so callers check rows.size()
    // before they index.
    for (int r = 0; r < size && from + 1 + r < out.size(); ++r) p.rows.push_back(out[from + 1 + r]);
    // With from 15 and size 15, "board" is out[15], the rows are out[16] to out[30], the score is
    // out[31] and captures start at out[32].
    const size_t scoreLine = from + 1 + size;
    if (scoreLine < out.size()) p.score = out[scoreLine];
    for (size_t i = scoreLine + 1; i < out.size(); ++i) p.captures.push_back(out[i]);
    return p;
}

TEST(Cli, PlayPrintsTurnsBoardScoreAndCaptures) {
    const CliRun run = RunCli(std::string("play ") + kGame);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // 15 turn lines, "board", 15 rows and the score make 32 lines at least; stopping here keeps
    // the indexing below in range.
    ASSERT_GE(run.out.size(), 15u + 1 + 15 + 1);
    const std::regex turn(R"(turn (\d+): human (\d+),(\d+) computer (\d+),(\d+) score (\d+):(\d+))");
    for (int t = 1; t <= 15; ++t) {
        std::smatch m;
        ASSERT_TRUE(std::regex_match(run.out[t - 1], m, turn)) << run.out[t - 1];
        EXPECT_EQ(std::stoi(m[1]), t);
    }
    EXPECT_EQ(run.out[0], "turn 1: human 9,6 computer 8,5 score 0:0");

    const Position p = ReadPosition(run.out, 15, 15);
    ASSERT_EQ(p.rows.size(), 15u);
    int red = 0, green = 0;
    for (const auto& row : p.rows) {
        ASSERT_EQ(row.size(), 15u);
        for (char ch : row) {
            ASSERT_TRUE(ch >= '0' && ch <= '7') << row;
            // Each comparison adds 0 or 1, so the score is counted again from the board's
            // characters, independently of the printed score line.
            red += ch == '3';
            green += ch == '4';
        }
    }
    EXPECT_EQ(p.score, "score " + std::to_string(red) + ":" + std::to_string(green));
    // Without this, a game with no captures at all would pass the comparison above as 0:0.
    EXPECT_NE(red + green, 0);
    // The last turn line shows the same score.
    EXPECT_NE(run.out[14].find("score " + std::to_string(red) + ":" + std::to_string(green)), std::string::npos);

    // Every outline closes on its start and runs through the capturing side's dots.
    ASSERT_FALSE(p.captures.empty());
    // The inner group does not capture because a repeated capturing group keeps just its last
    // match; the outer one holds the whole list of crossings.
    const std::regex capture(R"(capture ([12]):((?: \d+,\d+)+))");
    for (const auto& line : p.captures) {
        std::smatch m;
        ASSERT_TRUE(std::regex_match(line, m, capture)) << line;
        // The side's digit is also the character its dots have on the board, so it can be compared
        // with the cells directly.
        const char side = m[1].str()[0];
        std::istringstream points(m[2].str());
        std::vector<std::string> crossings;
        for (std::string pt; points >> pt;) crossings.push_back(pt);
        // The smallest ring is four dots around one crossing, and the start printed again at the
        // end makes five.
        ASSERT_GE(crossings.size(), 5u);
        EXPECT_EQ(crossings.front(), crossings.back());
        for (const auto& pt : crossings) {
            const int c = std::stoi(pt.substr(0, pt.find(','))), r = std::stoi(pt.substr(pt.find(',') + 1));
            EXPECT_EQ(p.rows[r - 1][c - 1], side) << pt;
        }
    }
}

TEST(Cli, SavedGameReplaysToTheSamePosition) {
    const std::string file = ::testing::TempDir() + "cli_saved_game.knv";
    // A file left by an earlier run could otherwise be replayed in place of this game.
    std::remove(file.c_str());
    const CliRun played = RunCli(std::string("play --save ") + file + " " + kGame);
    ASSERT_EQ(played.exitCode, 0) << played.err;
    const CliRun replayed = RunCli("replay " + file);
    ASSERT_EQ(replayed.exitCode, 0) << replayed.err;
    // Replay prints no turn lines, so the 15 that play printed are dropped before the comparison.
    const std::vector<std::string> tail(played.out.begin() + 15, played.out.end());
    EXPECT_EQ(replayed.out, tail);
}

TEST(Cli, AnEmptySaveNameIsRefusedWithCodeTwo) {
    // The quotes pass an empty argument; without them the shell would drop it and 5,5 would be
    // taken as the file name.
    const CliRun run = RunCli("play --save '' 5,5");
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_TRUE(run.out.empty());
    EXPECT_NE(run.err.find("error: --save needs a file name"), std::string::npos) << run.err;
    // Nothing was written under the bare extension either.
    EXPECT_NE(std::system("test -e .knv"), 0);
}

TEST(Cli, AFailedSaveSaysWhyWithCodeTwo) {
    const std::string file = ::testing::TempDir() + "cli_no_such_folder/game";
    const CliRun run = RunCli("play --save " + file + " 5,5");
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_EQ(run.err, "error: Не удалось сохранить игру в файл «" + file + ".knv»: такой папки нет.\n");
}

// Everything under a folder, as paths relative to it.
std::vector<std::string> Tree(const std::filesystem::path& dir) {
    std::vector<std::string> paths;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir))
        paths.push_back(std::filesystem::relative(entry.path(), dir).string());
    // Directory iteration has no fixed order; sorting lets two listings be compared with ==.
    std::sort(paths.begin(), paths.end());
    return paths;
}

// A name that can only be a folder would have the extension make a hidden
// file of it ("dd/.knv", "..knv"): it is refused before anything is played
// or written. Every name that makes a file still makes it.
TEST(Cli, ASaveNameThatIsAFolderIsRefusedWithCodeTwo) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::path(::testing::TempDir()) / ("cli_save_folder_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "dd");
    const std::vector<std::string> before = Tree(dir);
    // "dd" is refused because that folder exists, while "new/" does not exist and is refused for
    // its trailing slash.
    for (const std::string name : {"dd", "dd/", "dd//", "new/", ".", "..", "./", "dd/.", "dd/..", "dd/./"}) {
        const CliRun run = RunCli("play --save '" + name + "' 5,5", dir.string());
        EXPECT_EQ(run.exitCode, 2) << name;
        EXPECT_TRUE(run.out.empty()) << name;
        EXPECT_EQ(run.err, "error: --save needs a file name, not a folder: " + name + "\n");
        EXPECT_EQ(Tree(dir), before) << name;
    }
    // "dd2" only begins like the folder's name, "dd/.knv" asks for the hidden file outright, and
    // "dd/../up" passes through a folder but ends in a file name.
    const struct {
        const char* name;
        const char* written;
    } kept[] = {{"game", "game.knv"},       {"dd/game", "dd/game.knv"}, {"dd2", "dd2.knv"},
                {"./game.knv", "game.knv"}, {"dd/.knv", "dd/.knv"},     {"dd/../up", "up.knv"}};
    for (const auto& k : kept) {
        const CliRun run = RunCli(std::string("play --save '") + k.name + "' 5,5", dir.string());
        EXPECT_EQ(run.exitCode, 0) << k.name << ": " << run.err;
        EXPECT_TRUE(fs::is_regular_file(dir / k.written)) << k.name;
        // With the expected file gone, the tree must equal the starting one, which exposes a
        // second file written elsewhere and resets the folder for the next name.
        fs::remove(dir / k.written);
        EXPECT_EQ(Tree(dir), before) << k.name;
    }
    fs::remove_all(dir);
}

TEST(Cli, OptionsChangeFieldSideAndLevel) {
    const CliRun run = RunCli("play --size 10 --level 3 --fast --human green 5,5");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out[0], "turn 1: human 5,5 computer 4,4 score 0:0");
    const Position p = ReadPosition(run.out, 1, 10);
    ASSERT_EQ(p.rows.size(), 10u);
    // With --human green the human's dots print as 2 and the computer's as 1: 5,5 is index 4 of
    // rows[4], and the reply 4,4 is index 3 of rows[3].
    EXPECT_EQ(p.rows[4], "0000200000");
    EXPECT_EQ(p.rows[3], "0001000000");
    EXPECT_EQ(p.score, "score 0:0");
}

TEST(Cli, AnIllegalMoveStopsWithCodeTwoAfterTheEarlierTurns) {
    // The computer answers 5,5 with 4,4, so the human's second move falls on a taken crossing. The
    // first turn stays printed, but no board follows.
    const CliRun run = RunCli("play 5,5 4,4");
    EXPECT_EQ(run.exitCode, 2);
    ASSERT_EQ(run.out.size(), 1u);
    EXPECT_EQ(run.out[0], "turn 1: human 5,5 computer 4,4 score 0:0");
    EXPECT_NE(run.err.find("error: illegal move 4,4 at turn 2"), std::string::npos) << run.err;
    EXPECT_EQ(RunCli("play 16,1").exitCode, 2);
}

TEST(Cli, BadArgumentsAndFilesGiveCodeTwo) {
    struct Case {
        const char* args;
        const char* message;
    };
    const Case cases[] = {
        {"play --size 9", "--size"},
        {"play --level 5", "--level"},
        {"play --human blue", "--human"},
        {"play --bogus", "unknown option"},
        {"play 5-5", "bad move"},
        {"frobnicate", "unknown command"},
        {"replay /nonexistent/none.knv", "error: bad file"},
    };
    for (const auto& k : cases) {
        const CliRun run = RunCli(k.args);
        EXPECT_EQ(run.exitCode, 2) << k.args;
        EXPECT_NE(run.err.find(k.message), std::string::npos) << k.args << ": " << run.err;
    }
    const std::string bad = ::testing::TempDir() + "cli_bad.knv";
    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // program opens the file.
    std::ofstream(bad) << "not a game\r\n";
    const CliRun run = RunCli("replay " + bad);
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_NE(run.err.find("error: bad file"), std::string::npos);
}

TEST(Cli, HelpExplainsBothCommands) {
    const CliRun run = RunCli("--help");
    EXPECT_EQ(run.exitCode, 0);
    std::string all;
    for (const auto& l : run.out) all += l + "\n";
    EXPECT_NE(all.find("play"), std::string::npos);
    EXPECT_NE(all.find("replay"), std::string::npos);
}

TEST(Cli, HelpAfterACommandIsTheUsageToo) {
    // A bare "match" is refused with code two for its missing engines, so help has to win over
    // that check.
    for (const char* args : {"match --help", "engine -h", "play --help"}) {
        const CliRun run = RunCli(args);
        EXPECT_EQ(run.exitCode, 0) << args;
        ASSERT_FALSE(run.out.empty()) << args;
        EXPECT_EQ(run.out.front(), "Usage:") << args;
        EXPECT_EQ(run.err, "") << args;
    }
}

}  // namespace
