// The file menu's «Экспорт в SGF» and «Импорт из SGF» over a game in
// progress: the dialogs and the question, what a refusal shows and keeps,
// and the two-player game an import leaves.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "core/game_state.h"
#include "core/texts.h"
#include "game/menu_commands.h"
#include "game/sgf_commands.h"
#include "history/history.h"
#include "support/file_bytes.h"
#include "support/play.h"

namespace kn {
namespace {

// A byte copy, so that a later comparison sees every byte, padding included.
std::unique_ptr<GameState> Snapshot(const GameState& s) {
    auto copy = std::make_unique<GameState>();
    // The cast to void* marks this as a deliberate raw write over the object that make_unique has
    // just constructed.
    std::memcpy(static_cast<void*>(copy.get()), &s, sizeof s);
    return copy;
}

namespace fs = std::filesystem;
using testing::FakeHost;

using testing::WriteFile;
using testing::ReadFile;

// Each test starts from a game against the computer already under way, so a refused or cancelled
// import has something to lose. FakeHost plays the window: answers for the dialogs are queued
// before a click, and the messages and questions it gathers are compared afterwards.
class SgfCommands : public ::testing::Test {
protected:
    fs::path dir;
    // Declared ahead of s, because members are initialised in order of declaration and s binds to
    // the object this pointer owns.
    std::unique_ptr<GameState> state = std::make_unique<GameState>();
    GameState& s = *state;
    FakeHost host;

    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // The test's name and the process id keep tests that run at the same time in separate
        // folders. A folder left under the same name is removed first, since the export test
        // counts the files it finds.
        dir = fs::temp_directory_path() /
              ("sgf-commands-" + std::string(info->name()) + "-" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
        // Against the computer: two turns of two dots each.
        FormCreate(s, host);
        FormPaint(s, host);
        testing::PlayAll(s, host, {{8, 8}, {4, 4}});
        // Whatever the opening moves showed is dropped, so the tests can compare the whole message
        // list with what their own click caused.
        host.messages.clear();
    }
    void TearDown() override { fs::remove_all(dir); }

    // Queues the written file as the answer of the open dialog, then clicks. A test that wants the
    // question refused has to queue that answer before calling this.
    void Import(const std::string& record) {
        WriteFile(dir / "in.sgf", record);
        host.openNames.push_back((dir / "in.sgf").string());
        ImportSgfClick(s, host);
    }
};

// W[bb] is legal and B[bb] then lands on it, so the refusal comes after part of the record has
// been accepted. The root counts as node 1, which makes the second move node 3.
TEST_F(SgfCommands, ARefusedRecordShowsWhyAndKeepsTheGame) {
    const auto before = Snapshot(s);
    const std::string panel0 = host.PanelText(0), panel1 = host.PanelText(1), caption = host.Caption();
    Import("(;GM[40]SZ[10];W[bb];B[bb])");
    EXPECT_EQ(host.confirmations, std::vector<std::string>{text::kLoadQuestion});
    EXPECT_EQ(host.messages, std::vector<std::string>{"Точка B[bb] ставится на занятое пересечение (узел 3)"});
    EXPECT_EQ(std::memcmp(&s, before.get(), sizeof s), 0);
    EXPECT_EQ(host.PanelText(0), panel0);
    EXPECT_EQ(host.PanelText(1), panel1);
    EXPECT_EQ(host.Caption(), caption);
    // The play mode is a check mark kept by the host, so the byte comparison of the state can't
    // notice a change to it.
    EXPECT_TRUE(host.Checked(MenuItem::ProtKomp));
}

TEST_F(SgfCommands, AFileThatCannotBeReadIsNamed) {
    const auto before = Snapshot(s);
    const std::string missing = (dir / "missing.sgf").string();
    host.openNames.push_back(missing);
    ImportSgfClick(s, host);
    EXPECT_EQ(host.messages, std::vector<std::string>{"Не удалось прочитать файл «" + missing + "»"});
    EXPECT_EQ(std::memcmp(&s, before.get(), sizeof s), 0);
}

TEST_F(SgfCommands, CancellingTheDialogOrTheQuestionChangesNothing) {
    const auto before = Snapshot(s);
    // An empty optional stands for a dialog closed without a choice. The question must not follow
    // it, so the single confirmation counted below belongs to the second attempt.
    host.openNames.push_back(std::nullopt);
    ImportSgfClick(s, host);
    EXPECT_TRUE(host.confirmations.empty());
    host.confirmAnswers.push_back(false);
    Import("(;GM[40]SZ[10];W[aa])");
    EXPECT_EQ(host.confirmations.size(), 1u);
    EXPECT_TRUE(host.messages.empty());
    EXPECT_EQ(std::memcmp(&s, before.get(), sizeof s), 0);
}

// W is Red and B is Green, and "aa" is column 1, row 1. Two Green dots in a row are accepted, and
// the side to move is the opposite of the last dot's: Green at "cc", so Red.
TEST_F(SgfCommands, AnImportedRecordIsATwoPlayerGameWithTheOtherSideToMove) {
    Import("(;GM[40]SZ[12];W[aa];B[bb];B[cc])");
    ASSERT_TRUE(host.messages.empty()) << host.messages.front();
    EXPECT_EQ(s.FieldCols, 12);
    EXPECT_EQ(s.HistoryCount, 3);
    EXPECT_EQ(s.HistoryPos, 3);
    EXPECT_EQ(s.Board[1][1], CellRed);
    EXPECT_EQ(s.Board[2][2], CellGreen);
    EXPECT_EQ(s.Board[3][3], CellGreen);
    // The game from SetUp had its first dot here, so an empty crossing shows that the old board
    // was cleared.
    EXPECT_EQ(s.Board[8][8], CellEmpty);
    EXPECT_EQ(s.LastWasTurn, 0);
    EXPECT_FALSE(host.Checked(MenuItem::ProtKomp));
    EXPECT_FALSE(host.Checked(MenuItem::Redaktor));
    EXPECT_TRUE(host.Enabled(MenuItem::Redaktor));
    EXPECT_EQ(host.PanelText(0), "Ходят Красные");
    EXPECT_EQ(host.PanelText(1), "0:0");
    EXPECT_EQ(host.Caption(), (dir / "in.sgf").string());

    // Red plays on, no computer answers, and Green is to move after it.
    testing::Press(s, host, 5, 5);
    EXPECT_EQ(s.HistoryCount, 4);
    EXPECT_EQ(s.MoveLogX[4][1], 5);
    // Coordinates start at 1, so 0 means that Green has no dot in turn 4. A computer reply would
    // have filled this entry.
    EXPECT_EQ(s.MoveLogX[4][2], 0);
    EXPECT_EQ(host.PanelText(0), "Ходят Зелёные");
    // A step back takes back one dot.
    UndoMove(s, host);
    UndoMove(s, host);
    EXPECT_EQ(s.Board[3][3], CellEmpty);
    EXPECT_EQ(s.Board[2][2], CellGreen);
}

TEST_F(SgfCommands, ExportWritesTheChosenFileWithItsExtension) {
    host.saveNames.push_back((dir / "game").string());
    ExportSgfClick(s, host);
    EXPECT_TRUE(host.messages.empty());
    const std::string text = ReadFile(dir / "game.sgf");
    EXPECT_NE(text.find("PW[Человек]PB[Компьютер (Кретин)]"), std::string::npos) << text;
    // The human's dot at 8,8 becomes "hh". The text is matched only up to the bracket of Green's
    // move, because that crossing is the computer's choice.
    EXPECT_NE(text.find("\n;W[hh];B["), std::string::npos) << text;
    // Nothing of the game changes, and no other file is left beside it.
    int files = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir)) ++files;
    EXPECT_EQ(files, 1);
}

TEST_F(SgfCommands, AnExportThatCannotWriteSaysWhy) {
    const std::string target = (dir / "no-such-folder" / "game.sgf").string();
    host.saveNames.push_back(target);
    ExportSgfClick(s, host);
    EXPECT_EQ(host.messages,
              std::vector<std::string>{"Не удалось записать игру в файл «" + target + "»: такой папки нет."});
}

// SGF has one letter per coordinate, 26 small and 26 capital, so 53 is the first size that can't
// be written.
TEST_F(SgfCommands, ATooLargeFieldIsRefusedBeforeTheDialog) {
    host.inputAnswers.push_back("53");
    NewGClick(s, host);
    host.saveNames.push_back((dir / "game").string());
    ExportSgfClick(s, host);
    EXPECT_EQ(host.messages,
              std::vector<std::string>{"Поле 53 × 53 нельзя записать в SGF: в этом формате поле не больше 52 × 52"});
    // The queued name is still there, which proves that the save dialog was not opened.
    EXPECT_EQ(host.saveNames.size(), 1u);
    EXPECT_FALSE(fs::exists(dir / "game.sgf"));
}

}  // namespace
}  // namespace kn
