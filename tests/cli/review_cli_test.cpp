// krannovelt-cli review, run as a user would on a short saved game: the
// table and summary it prints, the CSV and the SVG it writes, and what it
// refuses.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "support/run_program.h"

namespace {

// Plays one short game through the command-line program, then checks its review by comparing the
// printed table, the CSV and the SVG with one another instead of with fixed percentages. The tests
// make their input with SavedShortGame, which, like the reviews, goes through RunCli for the exit
// code, the output lines and the error text. File names come from Temp and carry the running
// test's name, so the helpers work only inside a test. The refusal test gives most of its cases
// one CSV path and looks for that file once, at the end.
struct CliRun {
    int exitCode = -1;
    std::vector<std::string> out;
    std::string err;
};

// The same name gives the same path throughout one test, and again in the next run, so old files
// may still be there.
std::string Temp(const std::string& name) {
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    return ::testing::TempDir() + "review_" + test->name() + "_" + name;
}

CliRun RunCli(const std::string& args) {
    const std::string errFile = Temp("stderr.txt");
    const kn::testing::ProgramRun program = kn::testing::RunProgram(std::string(KRANNOVELT_CLI) + " " + args, errFile);
    CliRun run;
    run.exitCode = program.exitCode;
    run.out = kn::testing::Lines(program.out);
    run.err = program.err;
    return run;
}

using kn::testing::Lines;
using kn::testing::ReadFile;

// Six presses against «Кретин»: twelve dots, saved.
std::string SavedShortGame() {
    const std::string game = Temp("game.knv");
    // EXPECT and not ASSERT, because ASSERT can't be used in a function that returns a value.
    // After a failed play the caller still gets the path.
    const CliRun play = RunCli("play --save " + game + " 6,6 7,5 5,7 8,8 4,4 9,6");
    EXPECT_EQ(play.exitCode, 0) << play.err;
    return game;
}

TEST(ReviewCli, PrintsALineADotAndTheSummaryAndWritesCsvAndSvg) {
    const std::string game = SavedShortGame(), csv = Temp("out.csv"), svg = Temp("out.svg");
    const CliRun run = RunCli("review " + game + " --playouts 1500 --csv " + csv + " --svg " + svg);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // Standard error is no terminal here: no progress bar.
    EXPECT_EQ(run.err, "");
    // Twelve dot lines, then two summary lines. ASSERT, because the lines are indexed below
    // without a bounds check.
    ASSERT_EQ(run.out.size(), 12u + 2);
    // Groups: 1 dot number, 2 side, 3 and 4 crossing, 5 Red's percentage, 6 the whole mistake
    // tail, 7 and 8 the better crossing, 9 its percentage, 10 the side that one is for. "1 red 6,6
    // red 50.0 %" matches with group 6 unmatched.
    const std::regex line(R"( *(\d+) (red|green) +(\d+),(\d+) +red +(\d+\.\d) %(  mistake: (\d+),(\d+) kept (\d+\.\d) % for (red|green))?)");
    for (int k = 1; k <= 12; ++k) {
        std::smatch m;
        ASSERT_TRUE(std::regex_match(run.out[k - 1], m, line)) << run.out[k - 1];
        EXPECT_EQ(std::stoi(m[1]), k);
        // Red moves first against the computer; the sides take turns.
        EXPECT_EQ(m[2], k % 2 == 1 ? "red" : "green");
        if (m[6].matched) EXPECT_EQ(m[10], m[2]);
    }
    // The spaces on both sides keep 16,6 or 6,60 from passing for the first press.
    EXPECT_TRUE(run.out[0].find(" 6,6 ") != std::string::npos) << run.out[0];
    const std::regex summary(R"((red|green): 6 dots, (\d+) mistakes, (\d+\.\d) points lost per dot on average)");
    EXPECT_TRUE(std::regex_match(run.out[12], summary)) << run.out[12];
    EXPECT_TRUE(std::regex_match(run.out[13], summary)) << run.out[13];
    // The pattern takes either colour, so this is what puts Red first.
    EXPECT_EQ(run.out[12].substr(0, 4), "red:");

    const std::vector<std::string> rows = Lines(ReadFile(csv));
    // The header takes row 0, so dot k is rows[k] here but run.out[k - 1] in the table.
    ASSERT_EQ(rows.size(), 13u);
    EXPECT_EQ(rows[0], "dot,side,col,row,red_share,mistake,better_col,better_row");
    const std::regex row(R"((\d+),(red|green),(\d+),(\d+),([01]\.\d{3}),([01]),(\d*),(\d*))");
    for (int k = 1; k <= 12; ++k) {
        std::smatch m;
        ASSERT_TRUE(std::regex_match(rows[k], m, row)) << rows[k];
        EXPECT_EQ(std::stoi(m[1]), k);
        // The CSV says what the table says.
        std::smatch t;
        ASSERT_TRUE(std::regex_match(run.out[k - 1], t, line));
        EXPECT_EQ(m[2], t[2]);
        EXPECT_EQ(m[3], t[3]);
        EXPECT_EQ(m[4], t[4]);
        // Both figures have steps of 0.1 point: 0.523 against 52.3 passes, against 52.4 it fails.
        EXPECT_NEAR(std::stod(m[5]) * 100, std::stod(t[5]), 0.051);
        EXPECT_EQ(m[6] == "1", t[6].matched);
        // The better crossing only for a mistake.
        EXPECT_EQ(m[7].length() > 0, m[6] == "1");
        EXPECT_EQ(m[8].length() > 0, m[6] == "1");
    }

    const std::string chart = ReadFile(svg);
    EXPECT_EQ(chart.rfind("<svg xmlns=\"http://www.w3.org/2000/svg\"", 0), 0u);
    EXPECT_NE(chart.find("</svg>"), std::string::npos);
    // The share line: the start and one point a dot.
    std::smatch points;
    // The pairs are split at blanks below, so each x,y must be written without a space to count
    // once.
    ASSERT_TRUE(std::regex_search(chart, points, std::regex("<polyline[^>]* points=\"([^\"]*)\"")));
    std::istringstream pairs(points[1].str());
    int count = 0;
    for (std::string p; pairs >> p;) ++count;
    EXPECT_EQ(count, 13);
    // One circle a mistake.
    int mistakes = 0;
    // Only the dot lines are searched, since the summary lines contain "mistakes" as well.
    for (int k = 1; k <= 12; ++k) mistakes += run.out[k - 1].find("mistake") != std::string::npos;
    int circles = 0;
    for (std::size_t at = chart.find("<circle"); at != std::string::npos; at = chart.find("<circle", at + 1)) ++circles;
    EXPECT_EQ(circles, mistakes);
}

TEST(ReviewCli, TheSameGameGivesTheSameTableTwiceAndAnSgfRecordTheSameAsItsGame) {
    const std::string game = SavedShortGame(), sgf = Temp("game.sgf");
    ASSERT_EQ(RunCli("sgf-export " + game + " " + sgf).exitCode, 0);
    const CliRun first = RunCli("review " + game + " --playouts 800 --threads 1");
    const CliRun second = RunCli("review " + game + " --playouts 800 --threads 1");
    const CliRun fromSgf = RunCli("review " + sgf + " --playouts 800 --threads 1");
    ASSERT_EQ(first.exitCode, 0) << first.err;
    // Only the first exit code is asserted; a failure of either other run shows as different
    // output.
    EXPECT_EQ(first.out, second.out);
    EXPECT_EQ(first.out, fromSgf.out);
}

TEST(ReviewCli, RefusesBadArgumentsAndFilesAndWritesNothing) {
    const std::string game = SavedShortGame(), csv = Temp("never.csv");
    // A file left by an earlier run would fail the last check.
    std::filesystem::remove(csv);
    const std::string bad = Temp("bad.knv");
    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // program reads it.
    std::ofstream(bad) << "not a game\r\n";
    struct Case {
        std::string args, message;
    };
    const Case cases[] = {
        {"review", "review needs a game file"},
        {"review " + game + " --playouts 0 --csv " + csv, "--playouts needs a number"},
        {"review " + game + " --playouts 12x --csv " + csv, "--playouts needs a number"},
        {"review " + game + " --threads 9 --csv " + csv, "--threads needs a number from 1 to 8"},
        {"review " + game + " --threshold 101 --csv " + csv, "--threshold needs a number"},
        {"review " + game + " --svg", "--svg needs a file name"},
        {"review " + game + " --frobnicate", "unknown option --frobnicate"},
        {"review " + game + " " + game, "exactly one game file"},
        {"review " + bad + " --csv " + csv, "Неправильный файл"},
        {"review " + Temp("missing.sgf") + " --csv " + csv, "error: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        const CliRun run = RunCli(c.args);
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_TRUE(run.out.empty());
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        // Position 0 lets rfind match only at the very start, so nothing may be printed before the
        // prefix.
        EXPECT_EQ(run.err.rfind("error: ", 0), 0u) << run.err;
    }
    EXPECT_FALSE(std::filesystem::exists(csv));
}

}  // namespace
