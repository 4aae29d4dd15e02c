// krannovelt-cli sgf-export and sgf-import, run as a user would.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/file_bytes.h"
#include "support/run_program.h"

namespace {

namespace fs = std::filesystem;

// Takes games to SGF and back through the command-line program and compares what replay prints for
// both, then checks that refused records and files give exact messages and leave the output alone.
// Each test works in its own folder from Folder, where RunCli also puts the stderr file, and paths
// pass through Quoted on their way to the command line. This path climbs from tests/cli to the top
// of the source tree, where the export test finds its large position, so the sources must be
// present when the tests run.
const fs::path kSource = fs::path(__FILE__).parent_path().parent_path().parent_path();

using CliResult = kn::testing::ProgramRun;

using kn::testing::ReadFile;
using kn::testing::WriteFile;

// Each test its own folder for its files and what the tool prints on stderr.
fs::path Folder() {
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    const fs::path dir = fs::path(::testing::TempDir()) / ("sgf_cli_" + std::string(test->name()));
    // An existing folder is no error and keeps its files, so Folder can be called as often as
    // needed.
    fs::create_directories(dir);
    return dir;
}

CliResult RunCli(const std::string& args) {
    const fs::path errFile = Folder() / "stderr.txt";
    return kn::testing::RunProgram(std::string(KRANNOVELT_CLI) + " " + args, errFile);
}

// Single quotes keep a path with spaces one argument; the path itself must hold no single quote.
std::string Quoted(const fs::path& p) { return "'" + p.string() + "'"; }

TEST(SgfCli, ExportThenImportGivesTheSamePosition) {
    // Files of an earlier run would upset the count below. The next call to Folder creates the
    // folder anew.
    fs::remove_all(Folder());
    const fs::path dir = Folder();
    // Saved as "game" but read below as game.knv: play adds the extension.
    const CliResult played =
        RunCli("play --save " + Quoted(dir / "game") + " 9,6 3,5 7,6 6,9 9,5 6,5 7,4 9,3 7,9 5,7 8,9 5,3 9,8 7,3 3,9");
    ASSERT_EQ(played.exitCode, 0) << played.err;

    const CliResult exported = RunCli("sgf-export " + Quoted(dir / "game.knv") + " " + Quoted(dir / "game.sgf"));
    ASSERT_EQ(exported.exitCode, 0) << exported.err;
    EXPECT_TRUE(exported.out.empty());
    const std::string record = ReadFile(dir / "game.sgf");
    // The comparison stops after DT[ because the date changes from day to day.
    EXPECT_EQ(record.rfind("(;GM[40]FF[4]CA[UTF-8]AP[Krannovelt:1.0.0.25]SZ[15]PW[Красные]PB[Зелёные]DT[", 0), 0u)
        << record;
    // Nothing left beside the files written.
    int files = 0;
    // Leaves out stderr.txt and expects game.knv and game.sgf. It has to come before the import,
    // which adds back.knv.
    for (const auto& e : fs::directory_iterator(dir)) files += e.path().extension() != ".txt";
    EXPECT_EQ(files, 2);

    const CliResult imported = RunCli("sgf-import " + Quoted(dir / "game.sgf") + " " + Quoted(dir / "back.knv"));
    ASSERT_EQ(imported.exitCode, 0) << imported.err;
    const CliResult original = RunCli("replay " + Quoted(dir / "game.knv"));
    const CliResult back = RunCli("replay " + Quoted(dir / "back.knv"));
    ASSERT_EQ(original.exitCode, 0);
    ASSERT_EQ(back.exitCode, 0) << back.err;
    EXPECT_EQ(back.out, original.out);
    // Without a capture in the game, equal output would say nothing about captured dots.
    EXPECT_NE(original.out.find("capture 2:"), std::string::npos) << "the game has a capture";
    // A two-player game: one dot per turn, the 15 turns of two dots as 30.
    EXPECT_NE(ReadFile(dir / "back.knv").find("\r\n15;15;2;0;30;30;\r\n"), std::string::npos)
        << ReadFile(dir / "back.knv");
}

TEST(SgfCli, RefusedRecordsSayWhatAndWhereWithCodeTwo) {
    struct Case {
        const char* record;
        const char* message;
    };
    // Nodes count from 1 with the root, so the second move is node 3. In B[kk], k is the eleventh
    // letter, one past a field of 10. In the enclosure case ed, de, fe and ef surround ee, and
    // W[ee] is node 7; ee is also occupied, but the enclosure is what gets reported.
    const Case cases[] = {
        {"(;GM[1]SZ[19];B[aa])", "Это запись не игры в Точки: нужно GM[40], а в записи GM[1] (узел 1)"},
        {"(;GM[40]SZ[70])", "Размер поля не подходит: SZ[70] (поле должно быть квадратным, от 10 до 63) (узел 1)"},
        {"(;GM[40]SZ[20:10])",
         "Размер поля не подходит: SZ[20:10] (поле должно быть квадратным, от 10 до 63) (узел 1)"},
        {"(;GM[40]SZ[10];W[aa];B[kk])", "Точка B[kk] вне поля 10 × 10 (узел 3)"},
        {"(;GM[40]SZ[10];W[aa];B[aa])", "Точка B[aa] ставится на занятое пересечение (узел 3)"},
        {"(;GM[40]SZ[10];B[ee];W[ed];W[de];W[fe];W[ef];W[ee])", "Точка W[ee] ставится внутрь окружения (узел 7)"},
        {"(;GM[40]SZ[10]\n;W[aa]\n;B[bb", "Ошибка в записи SGF: не закрыта «]» (узел 3, строка 3)"},
    };
    const fs::path dir = Folder();
    const fs::path out = dir / "out.knv";
    // The output file exists beforehand, so each refusal must also leave old contents untouched.
    WriteFile(out, "kept");
    for (const Case& k : cases) {
        SCOPED_TRACE(k.record);
        WriteFile(dir / "in.sgf", k.record);
        const CliResult run = RunCli("sgf-import " + Quoted(dir / "in.sgf") + " " + Quoted(out));
        EXPECT_EQ(run.exitCode, 2);
        // The whole error text is compared, so a second message or a missing line end fails.
        EXPECT_EQ(run.err, std::string("error: ") + k.message + "\n");
        EXPECT_TRUE(run.out.empty());
        EXPECT_EQ(ReadFile(out), "kept");
    }
}

TEST(SgfCli, ExportRefusesWhatItCannotWrite) {
    const fs::path dir = Folder();
    // SGF writes a coordinate as one letter, a to z and then A to Z, which ends at 52; this field
    // has 63.
    const fs::path bench = kSource / "bench" / "positions" / "slow-63x63-level2.knv";
    const CliResult big = RunCli("sgf-export " + Quoted(bench) + " " + Quoted(dir / "big.sgf"));
    EXPECT_EQ(big.exitCode, 2);
    EXPECT_EQ(big.err, "error: Поле 63 × 63 нельзя записать в SGF: в этом формате поле не больше 52 × 52\n");
    EXPECT_FALSE(fs::exists(dir / "big.sgf"));

    WriteFile(dir / "bad.knv", "not a game\r\n");
    const CliResult bad = RunCli("sgf-export " + Quoted(dir / "bad.knv") + " " + Quoted(dir / "x.sgf"));
    EXPECT_EQ(bad.exitCode, 2);
    EXPECT_EQ(bad.err, "error: Неправильный файл: «" + (dir / "bad.knv").string() + "»\n");

    const CliResult missing = RunCli("sgf-import " + Quoted(dir / "none.sgf") + " " + Quoted(dir / "x.knv"));
    EXPECT_EQ(missing.exitCode, 2);
    EXPECT_EQ(missing.err, "error: Не удалось прочитать файл «" + (dir / "none.sgf").string() + "»\n");

    // A valid record, so the refusal that follows can come only from the missing output folder.
    WriteFile(dir / "ok.sgf", "(;GM[40]SZ[10];W[aa])");
    const CliResult noFolder =
        RunCli("sgf-import " + Quoted(dir / "ok.sgf") + " " + Quoted(dir / "no-folder" / "x.knv"));
    EXPECT_EQ(noFolder.exitCode, 2);
    EXPECT_EQ(noFolder.err, "error: Не удалось записать игру в файл «" + (dir / "no-folder" / "x.knv").string() +
                                "»: такой папки нет.\n");

    // Both commands take exactly two names; these give none, one or three.
    for (const char* args : {"sgf-export", "sgf-export a.knv", "sgf-import a.sgf", "sgf-import a b c"}) {
        const CliResult run = RunCli(args);
        EXPECT_EQ(run.exitCode, 2) << args;
        EXPECT_EQ(run.err.rfind("error: ", 0), 0u) << args;
    }
    // Help goes to standard output, unlike the refusals.
    const CliResult help = RunCli("--help");
    EXPECT_NE(help.out.find("sgf-export FILE.knv OUT.sgf"), std::string::npos);
    EXPECT_NE(help.out.find("sgf-import IN.sgf OUT.knv"), std::string::npos);
}

}  // namespace
