// The game's command line: which arguments open a file, which are refused,
// and the file given there opening as «Загрузить» opens it.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "core/texts.h"
#include "game/main_window.h"
#include "game/open_at_start.h"
#include "history/history.h"
#include "history/saved_game.h"
#include "support/case_name.h"
#include "support/file_bytes.h"
#include "support/play.h"

namespace kn {
namespace {

namespace fs = std::filesystem;
using testing::FakeHost;
using Kind = StartRequest::Kind;

// One command line and what must be read from it; file and mention stay empty where they do not
// apply.
struct ArgsCase {
    const char* what;
    std::vector<std::string> args;
    Kind kind;
    std::string file;     // OpenFile
    std::string mention;  // a part of the text printed
};

class StartArguments : public ::testing::TestWithParam<ArgsCase> {};

// Text is there just for the kinds that print something: usage, version and refusal. A new game or
// a file to open must leave it empty.
TEST_P(StartArguments, AreReadAsTheUserMeant) {
    const ArgsCase& c = GetParam();
    const StartRequest r = ReadStartArguments(c.args);
    EXPECT_EQ(r.kind, c.kind);
    EXPECT_EQ(r.file, c.file);
    if (c.kind == Kind::NewGame || c.kind == Kind::OpenFile) {
        EXPECT_EQ(r.text, "");
    } else {
        EXPECT_NE(r.text.find(c.mention), std::string::npos) << r.text;
        // Has to hold before the next line, as back() on an empty string is undefined.
        ASSERT_FALSE(r.text.empty());
        EXPECT_EQ(r.text.back(), '\n');
    }
}

// Help wins even after a file name. The first "--" ends the options, so a second one is an
// ordinary name. An empty list and a list holding one empty text differ: the former starts a new
// game, the latter is refused.
INSTANTIATE_TEST_SUITE_P(
    Table, StartArguments,
    ::testing::Values(
        ArgsCase{"nothing starts a new game", {}, Kind::NewGame, "", ""},
        ArgsCase{"one name opens it", {"game.knv"}, Kind::OpenFile, "game.knv", ""},
        ArgsCase{"an absolute name as the desktop gives it",
                 {"/home/u/Игры/партия 1.knv"},
                 Kind::OpenFile,
                 "/home/u/Игры/партия 1.knv",
                 ""},
        ArgsCase{"a name after the options end may start with a dash", {"--", "-x.knv"}, Kind::OpenFile, "-x.knv", ""},
        ArgsCase{"after the options end even a double dash is a name", {"--", "--"}, Kind::OpenFile, "--", ""},
        ArgsCase{"help, long", {"--help"}, Kind::Usage, "", "krannovelt [ФАЙЛ]"},
        ArgsCase{"help, short, after a name", {"game.knv", "-h"}, Kind::Usage, "", "--version"},
        ArgsCase{"version", {"--version"}, Kind::Version, "", "krannovelt 1.0.0.25"},
        ArgsCase{"an unknown option is refused", {"--fullscreen"}, Kind::Refused, "", "«--fullscreen»"},
        ArgsCase{"a lone dash is refused", {"-"}, Kind::Refused, "", "«-»"},
        ArgsCase{"an option after the name is refused", {"a.knv", "-x"}, Kind::Refused, "", "«-x»"},
        ArgsCase{"a second name is refused", {"a.knv", "b.knv"}, Kind::Refused, "", "«b.knv»"},
        ArgsCase{"an empty name is refused", {""}, Kind::Refused, "", "пустое имя"}),
    testing::CaseName<::testing::TestParamInfo<ArgsCase>>);

// The name is completed from the current folder and its "." steps are dropped, by text alone: none
// of these files has to exist.
TEST(StartFileName, IsTheFullPathWithoutDotSteps) {
    const std::string here = fs::current_path().string();
    EXPECT_EQ(StartFileName("/tmp/a.knv"), "/tmp/a.knv");
    EXPECT_EQ(StartFileName("a.knv"), here + "/a.knv");
    EXPECT_EQ(StartFileName("./d/./a.knv"), here + "/d/a.knv");
    // ".." stays: behind a link it does not lead where the name's own
    // parent would.
    EXPECT_EQ(StartFileName("../a.knv"), here + "/../a.knv");
}

using testing::WriteFile;

// Compares all bytes, so a difference in a field that no test mentions still counts.
bool Same(const GameState& a, const GameState& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// A window as the entry makes it: created, not yet painted.
struct Started {
    std::unique_ptr<GameState> state = std::make_unique<GameState>();
    FakeHost host;
    // Stops short of FormPaint on purpose, since OpenAtStart has to work on a window that has not
    // been painted.
    Started() { FormCreate(*state, host); }
};

// Gives a test a folder of its own, removed afterwards, and a way to put a saved game there.
class OpenAtStartFiles : public ::testing::Test {
protected:
    fs::path dir;
    void SetUp() override {
        // The test's name and the process id together keep tests that run at the same time out of
        // each other's files.
        dir = fs::temp_directory_path() /
              ("knv-start-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "-" +
               std::to_string(::getpid()));
        fs::remove_all(dir);
        // Creates parents as well: the name of a parameterised test contains a slash, which makes
        // the folder a nested one.
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    // A two-player game with a capture, stepped back one turn, saved.
    fs::path SavedGame(std::unique_ptr<GameState>& played) {
        // Saves from a host of its own, so its messages and captions do not mix with those of the
        // window under test. The state is handed back through the parameter for comparison.
        FakeHost host;
        played = std::make_unique<GameState>();
        testing::StartTwoHumans(*played, host);
        testing::PlayAll(*played, host, {{5, 4}, {5, 5}, {4, 5}, {1, 1}, {6, 5}, {1, 3}, {5, 6}, {9, 9}});
        // Leaves eight records with the position at the seventh, so the file has to carry both
        // numbers and not just the dots.
        UndoMove(*played, host);
        // Given without an extension; the file is expected under "game.knv", so saving adds it.
        host.saveNames.push_back((dir / "game").string());
        SaveGClick(*played, host);
        EXPECT_TRUE(host.messages.empty());
        return dir / "game.knv";
    }
};

// Opens one file by two routes, the command line and the menu, and expects states equal to the
// byte. The routes differ in the question: the menu asks once before dropping the current game,
// the start does not ask.
TEST_F(OpenAtStartFiles, TheGameOpensAsLoadWouldWithoutTheQuestion) {
    std::unique_ptr<GameState> played;
    const fs::path file = SavedGame(played);
    // The capture came with the seventh dot, so taking back the eighth leaves it in place.
    ASSERT_EQ(played->CapturedGreen, 1);

    Started a;
    OpenAtStart(*a.state, a.host, file.string());
    EXPECT_TRUE(a.host.confirmations.empty());
    EXPECT_TRUE(a.host.messages.empty());

    // The same file through the menu, in a window already painted.
    Started b;
    FormPaint(*b.state, b.host);
    b.host.openNames.push_back(file.string());
    LoadGClick(*b.state, b.host);
    ASSERT_EQ(b.host.confirmations.size(), 1u);
    EXPECT_TRUE(Same(*a.state, *b.state));
    EXPECT_EQ(a.host.Caption(), file.string());
    EXPECT_EQ(a.host.PanelText(0), "Ходят Красные");
    EXPECT_EQ(a.host.PanelText(1), "0:1");
    EXPECT_EQ(a.host.FieldWidth(), b.host.FieldWidth());

    // The window's first paint from the platform comes after the load: it
    // repaints the loaded game instead of resetting it.
    FormPaint(*a.state, a.host);
    EXPECT_TRUE(Same(*a.state, *b.state));
    EXPECT_EQ(a.state->HistoryCount, 8);
    EXPECT_EQ(a.state->HistoryPos, 7);
    // Works only if the turn that was stepped back came through the file along with the rest.
    RedoMove(*a.state, a.host);
    EXPECT_EQ(a.state->HistoryPos, 8);
}

TEST_F(OpenAtStartFiles, ARelativeNameOpensFromTheCurrentFolderAndShowsInFull) {
    std::unique_ptr<GameState> played;
    SavedGame(played);
    // The current folder belongs to the whole process, so it is kept here and put back as soon as
    // the file is opened. Later tests, and the removal of this folder, then do not run from inside
    // it.
    const fs::path before = fs::current_path();
    fs::create_directories(dir / "sub");
    fs::current_path(dir / "sub");
    Started a;
    OpenAtStart(*a.state, a.host, "./../game.knv");
    fs::current_path(before);
    EXPECT_TRUE(a.host.messages.empty());
    // The caption loses the leading "." but keeps "..", as StartFileName does.
    EXPECT_EQ(a.host.Caption(), (dir / "sub" / ".." / "game.knv").string());
    EXPECT_EQ(a.state->HistoryCount, 8);
}

// A file that cannot be opened as a game, described by how to set it up. With both contents and
// linkTo null nothing is created.
struct BadStart {
    const char* what;
    const char* name;      // under the test's folder
    const char* contents;  // nullptr: no file of that name
    const char* linkTo;    // not null: `name` is a symbolic link to this, under the folder
    bool missing;          // the message says the file is not there, instead of "Неправильный файл"
};

// Joins the test folder to the table of bad files.
class OpenAtStartBad : public OpenAtStartFiles, public ::testing::WithParamInterface<BadStart> {};

TEST_P(OpenAtStartBad, GivesTheMessageOverANewGame) {
    const BadStart& c = GetParam();
    if (c.contents) WriteFile(dir / c.name, c.contents);
    // The target is not created, which is allowed for a symbolic link and is the point of the
    // case.
    if (c.linkTo) fs::create_symlink(dir / c.linkTo, dir / c.name);
    Started a;
    OpenAtStart(*a.state, a.host, (dir / c.name).string());
    // A missing file is reported with its full name in quotes; one that exists but holds no game
    // gets the fixed text without a name.
    const std::string expected =
        c.missing ? std::string(text::kNoSuchFile) + "«" + (dir / c.name).string() + "»" : text::kBadFile;
    EXPECT_EQ(a.host.messages, std::vector<std::string>{expected});
    EXPECT_TRUE(a.host.confirmations.empty());

    // A window that was just created and painted is the measure: after the message the state must
    // equal it byte for byte, with nothing left over from the failed load.
    Started fresh;
    FormPaint(*fresh.state, fresh.host);
    EXPECT_TRUE(Same(*a.state, *fresh.state));
    EXPECT_EQ(a.host.Caption(), "Krannovelt");
    EXPECT_EQ(a.host.PanelText(0), "Ходят Красные");
    EXPECT_EQ(a.host.PanelText(1), "0:0");
    // And it is a game to play.
    testing::Press(*a.state, a.host, 8, 8);
    EXPECT_EQ(a.state->Board[8][8], CellRed);
}

// A link to nothing counts as a missing file, while a folder exists and so counts as a wrong one.
// The last two rows fail at different places, one in its heading and one in its game line, and
// still give the same message.
INSTANTIATE_TEST_SUITE_P(Table, OpenAtStartBad,
                         ::testing::Values(BadStart{"no such file", "missing.knv", nullptr, nullptr, true},
                                           BadStart{"no such folder", "gone/game.knv", nullptr, nullptr, true},
                                           BadStart{"a link to no file", "link.knv", nullptr, "moved.knv", true},
                                           BadStart{"a folder", ".", nullptr, nullptr, false},
                                           BadStart{"an empty file", "empty.knv", "", nullptr, false},
                                           BadStart{"another file type", "notes.knv",
                                                    "Ombrelunaquestrix - Krannovelt ver.0.2\r\n", nullptr, false},
                                           BadStart{"a broken game line", "broken.knv",
                                                    "Ombrelunaquestrix - Krannovelt ver.0.1\r\n15;15;0;0;9;9;\r\n",
                                                    nullptr, false}),
                         testing::CaseName<::testing::TestParamInfo<BadStart>>);

}  // namespace
}  // namespace kn
