/*
 * Checks saving and loading of games through the menu commands, with a fake host for dialogs,
 * messages and drawing, and real files in a folder of the test's own. A test queues the dialog
 * answer on the host first and then calls the command, which picks the answer up; afterwards the
 * game state, the host and the folder are examined. Round trips load into a second, fresh window
 * and compare the two games by content. Refused loads and failed saves are compared with a byte
 * copy of the state taken just before, so even one changed byte fails the test.
 */
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>
#include "support/file_bytes.h"
#include "support/case_name.h"

#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <memory>
#include <ostream>
#include <sstream>
#include <string>
#include <type_traits>

#include "core/game_state.h"
#include "core/texts.h"
#include "game/menu_commands.h"
#include "history/history.h"
#include "history/saved_game.h"
#include "support/play.h"
#include "view/field.h"

namespace kn {
namespace {

namespace fs = std::filesystem;
using testing::FakeHost;
using testing::Press;

// Snapshot and Same treat the state as raw bytes, which is only defined for a trivially copyable
// type. A member such as std::string would stop the build here.
static_assert(std::is_trivially_copyable_v<GameState>);

constexpr const char* kHeader = "Ombrelunaquestrix - Krannovelt ver.0.1";
// After the header comes the game line: columns, rows, captured Red, captured Green, HistoryCount,
// HistoryPos. Then one record per line as side;turn;column;row, so "1;2;8;9;" is Red's dot of turn
// 2 at (8, 9).
const std::string kExample =
    std::string(kHeader) + "\r\n15;15;0;0;2;1;\r\n1;1;8;8;\r\n2;1;9;9;\r\n1;2;8;9;\r\n2;2;10;10;\r\n";

std::string Lines(std::initializer_list<std::string> lines) {
    std::string out;
    for (const auto& l : lines) out += l + "\r\n";
    return out;
}

using testing::WriteFile;
using testing::ReadFile;

// A byte copy, so that a later comparison sees every byte, padding included.
std::unique_ptr<GameState> Snapshot(const GameState& s) {
    auto copy = std::make_unique<GameState>();
    std::memcpy(static_cast<void*>(copy.get()), &s, sizeof s);
    return copy;
}

// Padding counts too, so this only suits a state against its own Snapshot. Two games that were
// built separately are compared with ExpectSameGame.
bool Same(const GameState& a, const GameState& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

class Files : public ::testing::Test {
protected:
    fs::path dir;
    std::unique_ptr<GameState> state = std::make_unique<GameState>();
    // Bound to *state, so it must stay declared after state, and state must not be reset during a
    // test.
    GameState& s = *state;
    FakeHost host;

    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string(info->test_suite_name()) + "-" + info->name();
        // Names of parameterized tests contain '/', which would turn the folder name into nested
        // folders.
        for (char& ch : name)
            if (ch == '/') ch = '-';
        // The process id keeps test processes that run at the same time out of each other's
        // folders.
        dir = fs::temp_directory_path() / ("knv-" + name + "-" + std::to_string(::getpid()));
        // Process ids are reused, so an earlier run that ended before TearDown may have left a
        // folder of this name.
        fs::remove_all(dir);
        fs::create_directories(dir);
        testing::StartTwoHumans(s, host);
    }
    void TearDown() override { fs::remove_all(dir); }

    // A game with a capture, one more turn, and that turn stepped back over.
    void PlayCaptureAndStepBack() {
        // Red's dots are the 1st, 3rd, 5th and 7th: (5, 4), (4, 5), (6, 5) and (5, 6), which ring
        // Green's dot at (5, 5). The undo takes back only the 8th, Green's (9, 9), so the capture
        // stands and position 7 of 8 is left.
        testing::PlayAll(s, host, {{5, 4}, {5, 5}, {4, 5}, {1, 1}, {6, 5}, {1, 3}, {5, 6}, {9, 9}});
        UndoMove(s, host);
        // A failed ASSERT leaves only this helper; the calling test goes on, with the failure
        // recorded.
        ASSERT_EQ(s.CapturedGreen, 1);
        ASSERT_EQ(s.HistoryPos, 7);
        ASSERT_EQ(s.HistoryCount, 8);
    }
    void Save(const std::string& name) {
        host.saveNames.push_back(name);
        SaveGClick(s, host);
    }
    int EntriesInDir() const {
        int n = 0;
        // Looks at the top level only, so a folder counts as one entry whatever it holds.
        for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir)) ++n;
        return n;
    }
};

// A fresh window that loads `path`.
struct Loader {
    std::unique_ptr<GameState> state = std::make_unique<GameState>();
    FakeHost host;
    explicit Loader(const fs::path& path) {
        // The window is created and painted once before the load, so the load replaces a game
        // already on show and has to ask for confirmation first.
        FormCreate(*state, host);
        FormPaint(*state, host);
        host.openNames.push_back(path.string());
        LoadGClick(*state, host);
    }
};

// Compares what the file carries and what the replay rebuilds from it. The side to move is left
// out, since a loaded game may resume with another side than the saved one.
void ExpectSameGame(const GameState& a, const GameState& b) {
    EXPECT_EQ(a.FieldCols, b.FieldCols);
    EXPECT_EQ(a.FieldRows, b.FieldRows);
    // Must stop here on a difference, because the loop below indexes both logs up to a's count.
    ASSERT_EQ(a.HistoryCount, b.HistoryCount);
    EXPECT_EQ(a.HistoryPos, b.HistoryPos);
    for (int t = 1; t <= a.HistoryCount; ++t) {
        for (int side = 1; side <= 2; ++side) {
            EXPECT_EQ(a.MoveLogX[t][side], b.MoveLogX[t][side]) << t;
            EXPECT_EQ(a.MoveLogY[t][side], b.MoveLogY[t][side]) << t;
        }
        // Only the value 2 means that Green's dot came first, so other values are taken as the
        // same order.
        EXPECT_EQ(a.MoveLogFirst[t] == 2, b.MoveLogFirst[t] == 2) << t;
    }
    EXPECT_TRUE(testing::SameBoard(a, b));
    EXPECT_EQ(std::memcmp(a.Chains, b.Chains, sizeof a.Chains), 0);
    EXPECT_EQ(a.CapturedRed, b.CapturedRed);
    EXPECT_EQ(a.CapturedGreen, b.CapturedGreen);
}

TEST_F(Files, ASavedGameLoadsBackWithItsSteppedBackTurns) {
    PlayCaptureAndStepBack();
    Save((dir / "game").string());
    ASSERT_TRUE(host.messages.empty());
    const fs::path file = dir / "game.knv";
    EXPECT_EQ(ReadFile(file), SavedGameText(s));

    Loader b(file);
    ASSERT_TRUE(b.host.messages.empty());
    EXPECT_EQ(b.host.confirmations,
              std::vector<std::string>{"Вы Уверены что хотите стереть информацию о текущей игре"});
    ExpectSameGame(*b.state, s);
    EXPECT_EQ(b.host.PanelText(1), "0:1");
    // The side to move is not stored: the game resumes with Red.
    EXPECT_EQ(b.state->CurrentPlayer, 1);
    EXPECT_EQ(b.host.PanelText(0), "Ходят Красные");
    EXPECT_EQ(b.host.Caption(), file.string());
    EXPECT_EQ(b.state->LastWasTurn, 0);

    // Both games stand at turn 7 of 8. Redo can bring back Green's (9, 9) in the loaded one only
    // if the file kept the turn that was stepped back.
    RedoMove(s, host);
    RedoMove(*b.state, b.host);
    ExpectSameGame(*b.state, s);
}

TEST_F(Files, AGameWhoseHumanPlaysGreenLoadsInPlayedOrder) {
    FormCreate(s, host);  // against the computer
    // Makes the human play Green: each press places a Green dot and the computer answers as Red.
    // Green is then first in the turn, its record is written first, and Red's closes the file,
    // from which the loader concludes that Green is to move.
    s.CurrentPlayer = 2;
    Press(s, host, 8, 8);
    Press(s, host, 4, 12);
    ASSERT_EQ(s.MoveLogFirst[1], 2);
    Save((dir / "green").string());
    Loader b(dir / "green.knv");
    ExpectSameGame(*b.state, s);
    EXPECT_EQ(b.state->CurrentPlayer, 2);
    EXPECT_EQ(b.state->LastPlayer, 1);
    EXPECT_EQ(b.host.PanelText(0), "Ходят Зелёные");
}

TEST_F(Files, LoadingTakesTheFilesFieldSize) {
    // Column 18 and row 19 lie outside the default field of 15, so the dot fits only if the size
    // from the game line is in force.
    WriteFile(dir / "big.knv", Lines({kHeader, "20;20;0;0;1;1;", "1;1;18;19;", "2;1;0;0;"}));
    Loader b(dir / "big.knv");
    EXPECT_EQ(b.state->FieldCols, 20);
    EXPECT_EQ(b.state->Board[18][19], CellRed);
    // Carries nothing but the size, for which the view functions give the expected window width
    // and height.
    GameState twenty;
    twenty.FieldCols = twenty.FieldRows = 20;
    EXPECT_EQ(b.host.FieldWidth(), FieldWidthPx(twenty));
    EXPECT_EQ(b.host.FieldHeight(), FieldHeightOf(twenty));
}

TEST_F(Files, LoadingClearsTheBorderRingOfTheLoadedSize) {
    // Dots of a 30 x 30 game at (16, 16), then a 12 x 12 game, then a
    // 15 x 15 file: (16, 16) is on the loaded field's border ring.
    host.inputAnswers = {std::string("30")};
    NewGClick(s, host);
    Press(s, host, 16, 16);
    host.inputAnswers = {std::string("12")};
    NewGClick(s, host);
    // The 12 x 12 game's border ring lies at 13, so starting it left the old dot at 16 alone.
    // Without that leftover the checks after the load would prove nothing.
    ASSERT_EQ(s.Board[16][16], CellRed);
    WriteFile(dir / "g.knv", kExample);
    host.openNames.push_back((dir / "g.knv").string());
    LoadGClick(s, host);
    ASSERT_EQ(s.FieldCols, 15);
    EXPECT_EQ(s.Board[16][16], CellEmpty);
    EXPECT_EQ(s.Chains[16][16][1], 0);
}

TEST_F(Files, CancellingTheDialogOrTheQuestionChangesNothing) {
    PlayCaptureAndStepBack();
    WriteFile(dir / "g.knv", kExample);
    const auto before = Snapshot(s);
    // Forgets the drawing done while playing, so any call found later comes from the two cancelled
    // loads.
    host.canvas.Clear();
    // No name means the dialog was cancelled, and the question about erasing the game must then
    // not be asked at all.
    host.openNames.push_back(std::nullopt);
    LoadGClick(s, host);
    EXPECT_TRUE(host.confirmations.empty());
    host.openNames.push_back((dir / "g.knv").string());
    host.confirmAnswers.push_back(false);
    LoadGClick(s, host);
    EXPECT_EQ(host.confirmations.size(), 1u);
    EXPECT_TRUE(Same(s, *before));
    EXPECT_TRUE(host.canvas.calls.empty());
    EXPECT_TRUE(host.messages.empty());
}

// Files the loader refuses. Each must leave the game, the window and the
// caption exactly as they were.
struct Rejected {
    const char* what;
    std::string bytes;
};
// GoogleTest finds this by argument type, so it has to live in the namespace of Rejected. It keeps
// the raw file bytes out of the failure output.
void PrintTo(const Rejected& c, std::ostream* os) { *os << c.what; }

// The same seed gives the same bytes on each run, so a failure can be repeated. The unsigned
// arithmetic wraps by definition, and the byte is taken from bit 16 up because the low bits of
// such a generator repeat after short periods.
std::string RandomBytes(unsigned seed, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) {
        seed = seed * 1103515245u + 12345u;
        out += static_cast<char>(seed >> 16);
    }
    return out;
}

std::string Example(const std::string& line2, std::initializer_list<std::string> records) {
    std::string out = std::string(kHeader) + "\r\n" + line2 + "\r\n";
    for (const auto& r : records) out += r + "\r\n";
    return out;
}

const std::string kRecords[] = {"1;1;8;8;", "2;1;9;9;", "1;2;8;9;", "2;2;10;10;"};
// Replaces the record at index, counted from 0, and keeps the other three valid, so a refusal can
// only be due to the replacement.
std::string WithRecord(int index, const std::string& replacement) {
    std::string out = std::string(kHeader) + "\r\n15;15;0;0;2;1;\r\n";
    for (int i = 0; i < 4; ++i) out += (i == index ? replacement : kRecords[i]) + "\r\n";
    return out;
}

// Red rings (5, 5) in turns 1..4; turn 5 puts Green's dot at `last`.
std::string RingThen(const std::string& last) {
    // Red's dots (5, 4), (4, 5), (6, 5) and (5, 6) close the ring in turn 4. Slots without a dot
    // are written as 0;0.
    return Lines({kHeader, "15;15;0;0;5;5;", "1;1;5;4;", "2;1;0;0;", "1;2;4;5;", "2;2;0;0;", "1;3;6;5;", "2;3;0;0;",
                  "1;4;5;6;", "2;4;0;0;", "1;5;0;0;", "2;5;" + last});
}

class LoadRejects : public Files, public ::testing::WithParamInterface<Rejected> {};

TEST_P(LoadRejects, TheCurrentGameStaysAsItWas) {
    PlayCaptureAndStepBack();
    host.SetCaption("Ваш ход");
    const fs::path file = dir / "bad.knv";
    WriteFile(file, GetParam().bytes);
    // Taken after the caption is set and the bad file is written, so that only the load lies
    // between the copy and the comparison.
    const auto before = Snapshot(s);
    const std::string panel0 = host.PanelText(0), panel1 = host.PanelText(1);
    const int width = host.FieldWidth(), height = host.FieldHeight();
    host.canvas.Clear();

    host.openNames.push_back(file.string());
    LoadGClick(s, host);
    EXPECT_EQ(host.messages, std::vector<std::string>{"Неправильный файл"}) << GetParam().what;
    EXPECT_TRUE(Same(s, *before)) << GetParam().what;
    EXPECT_EQ(host.Caption(), "Ваш ход");
    EXPECT_EQ(host.PanelText(0), panel0);
    EXPECT_EQ(host.PanelText(1), panel1);
    EXPECT_EQ(host.FieldWidth(), width);
    EXPECT_EQ(host.FieldHeight(), height);
    EXPECT_TRUE(host.canvas.calls.empty());
}

using testing::CaseName;

// Some values sit just past a limit: 3970 is one more than the 63 x 63 = 3969 crossings of the
// largest field, and turn 3 is one more than a HistoryCount of 2. A size of 271 would become a
// valid 15 if it were cut to a byte (271 - 256). The file above the cap is the valid example
// padded with line ends, which are harmless in themselves, so its size alone gets it refused.
INSTANTIATE_TEST_SUITE_P(
    Table, LoadRejects,
    ::testing::Values(
        Rejected{"empty file", ""}, Rejected{"header only", std::string(kHeader) + "\r\n"},
        Rejected{"header in other case", "ombrelunaquestrix - krannovelt ver.0.1\r\n15;15;0;0;0;0;\r\n"},
        Rejected{"header with a trailing blank", std::string(kHeader) + " \r\n15;15;0;0;0;0;\r\n"},
        Rejected{"lines ended by CR alone", std::string(kHeader) + "\r15;15;0;0;0;0;\r"},
        Rejected{"random bytes", RandomBytes(7, 4096)},
        Rejected{"random bytes after the game line", Example("15;15;0;0;2;1;", {RandomBytes(11, 4096)})},
        Rejected{"larger than the cap", kExample + std::string(kMaxSavedGameBytes, '\n')},
        Rejected{"game line with five fields", Example("15;15;0;0;2;", {})},
        Rejected{"game line ending without ;", Example("15;15;0;0;0;0", {})},
        Rejected{"letter in a number", Example("15;15;0;0;0;x;", {})}, Rejected{"sign", Example("+15;15;0;0;0;0;", {})},
        Rejected{"blank", Example(" 15;15;0;0;0;0;", {})}, Rejected{"empty field", Example("15;;0;0;0;0;", {})},
        Rejected{"field size 9", Example("9;9;0;0;0;0;", {})}, Rejected{"field size 64", Example("64;64;0;0;0;0;", {})},
        Rejected{"field size of eleven digits", Example("15;99999999999;0;0;0;0;", {})},
        Rejected{"field size 271", Example("271;271;0;0;0;0;", {})},
        Rejected{"HistoryCount 3970", Example("15;15;0;0;3970;0;", {})},
        Rejected{"HistoryPos above HistoryCount",
                 Example("15;15;0;0;2;3;", {kRecords[0], kRecords[1], kRecords[2], kRecords[3]})},
        Rejected{"count above the crossings", Example("15;15;3970;0;0;0;", {})},
        Rejected{"side 0", WithRecord(1, "0;1;9;9;")}, Rejected{"side 3", WithRecord(1, "3;1;9;9;")},
        Rejected{"turn 0", WithRecord(1, "2;0;9;9;")}, Rejected{"turn above HistoryCount", WithRecord(3, "2;3;10;10;")},
        Rejected{"column above FieldCols", WithRecord(2, "1;2;16;9;")},
        Rejected{"row above FieldRows", WithRecord(2, "1;2;8;16;")},
        Rejected{"column of 300", WithRecord(2, "1;2;300;9;")},
        Rejected{"letter in a record", WithRecord(2, "1;2;8a;9;")},
        Rejected{"column without a row", WithRecord(2, "1;2;8;")},
        Rejected{"row zero under a column", WithRecord(2, "1;2;8;0;")},
        Rejected{"column zero under a row", WithRecord(2, "1;2;0;9;")},
        Rejected{"a turn without dots", Example("15;15;0;0;2;1;", {kRecords[0], kRecords[1]})},
        Rejected{"a dot on a dot", WithRecord(3, "2;2;8;8;")}, Rejected{"a dot inside an enclosure", RingThen("5;5;")}),
    CaseName<::testing::TestParamInfo<Rejected>>);

// The counterpart of "a dot inside an enclosure": the same ring with the last dot elsewhere loads,
// so that refusal is due to the dot's place and not to the ring.
TEST_F(Files, TheRingFileLoadsWhenItsLastDotIsOutside) {
    WriteFile(dir / "ring.knv", RingThen("1;1;"));
    Loader b(dir / "ring.knv");
    EXPECT_TRUE(b.host.messages.empty());
    EXPECT_EQ(b.state->Board[5][5], CellEnclosed);
}

TEST_F(Files, AMissingFileOrAFolderIsRefused) {
    PlayCaptureAndStepBack();
    fs::create_directories(dir / "folder.knv");
    const auto before = Snapshot(s);
    for (const fs::path& p : {dir / "missing.knv", dir / "folder.knv"}) {
        // Drops the message of the previous round, so each path must produce exactly one of its
        // own.
        host.messages.clear();
        host.openNames.push_back(p.string());
        LoadGClick(s, host);
        EXPECT_EQ(host.messages, std::vector<std::string>{"Неправильный файл"}) << p;
        EXPECT_TRUE(Same(s, *before)) << p;
        EXPECT_EQ(host.Caption(), "Krannovelt");
    }
}

TEST_F(Files, ANameWithoutTheExtensionGetsIt) {
    Save((dir / "a").string());
    EXPECT_TRUE(fs::exists(dir / "a.knv"));
    EXPECT_FALSE(fs::exists(dir / "a"));
    // The extension is appended and does not replace another one: "b.txt" becomes "b.txt.knv".
    Save((dir / "b.txt").string());
    EXPECT_TRUE(fs::exists(dir / "b.txt.knv"));
}

// A name that already ends in .knv is used as it is, and nothing of the old contents may remain.
TEST_F(Files, ChoosingAnExistingFileOverwritesIt) {
    WriteFile(dir / "a.knv", "old contents");
    Press(s, host, 3, 3);
    Save((dir / "a.knv").string());
    EXPECT_EQ(ReadFile(dir / "a.knv"), SavedGameText(s));
    EXPECT_FALSE(fs::exists(dir / "a.knv.knv"));
    EXPECT_EQ(EntriesInDir(), 1);  // no temporary file left behind
}

TEST_F(Files, LongPathsAreUsedWhole) {
    const fs::path deep = dir / std::string(90, 'd') / std::string(60, 'e');
    fs::create_directories(deep);
    const std::string chosen = (deep / "game").string();
    // The two folder names alone give 150 characters; this makes sure that the whole path really
    // passes 160 wherever the temporary folder is.
    ASSERT_GT(chosen.size(), 160u);
    Press(s, host, 3, 3);
    Save(chosen);
    ASSERT_TRUE(host.messages.empty());
    Loader b(chosen + ".knv");
    EXPECT_TRUE(b.host.messages.empty());
    EXPECT_EQ(b.host.Caption(), chosen + ".knv");
    EXPECT_EQ(b.state->Board[3][3], CellRed);
}

TEST_F(Files, CancellingTheSaveDialogWritesNothing) {
    host.saveNames.push_back(std::nullopt);
    SaveGClick(s, host);
    EXPECT_EQ(EntriesInDir(), 0);
    EXPECT_TRUE(host.messages.empty());
}

// A save that fails says which file and why, and leaves the game alone.
struct FailedSave {
    const char* what;
    const char* chosen;  // under the test's folder
    const char* shown;   // the file the message names
    const char* reason;
};
void PrintTo(const FailedSave& c, std::ostream* os) { *os << c.what; }

class SaveFails : public Files, public ::testing::WithParamInterface<FailedSave> {};

TEST_P(SaveFails, ReportsTheFileAndTheReason) {
    // Made for both cases, so the folder always holds exactly this one entry and a leftover file
    // would raise the count to 2.
    fs::create_directories(dir / "taken.knv");
    PlayCaptureAndStepBack();
    const auto before = Snapshot(s);
    Save((dir / GetParam().chosen).string());
    ASSERT_EQ(host.messages.size(), 1u);
    const std::string& m = host.messages[0];
    // Searching backwards from position 0 can match only at the very start, so this tests the
    // message's beginning.
    EXPECT_EQ(m.rfind("Не удалось сохранить игру в файл ", 0), 0u) << m;
    EXPECT_NE(m.find((dir / GetParam().shown).string()), std::string::npos) << m;
    EXPECT_NE(m.find(GetParam().reason), std::string::npos) << m;
    EXPECT_TRUE(Same(s, *before));
    EXPECT_TRUE(fs::is_directory(dir / "taken.knv"));
    EXPECT_EQ(EntriesInDir(), 1);
}

// "taken" gets its extension first and only then meets the folder of that name. "none/game" fails
// because its parent folder does not exist and is not created.
INSTANTIATE_TEST_SUITE_P(
    Cases, SaveFails,
    ::testing::Values(FailedSave{"the name is a folder", "taken", "taken.knv", text::kReasonIsFolder},
                      FailedSave{"no such folder", "none/game", "none/game.knv", text::kReasonNoFolder}),
    CaseName<::testing::TestParamInfo<FailedSave>>);

// Files may grow only to a few bytes while this is alive: writes beyond
// fail with EFBIG instead of raising SIGXFSZ.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        // The signal is ignored before the limit drops, and the destructor undoes both in reverse
        // order. Otherwise a write could meet the limit while the default action, which ends the
        // process, is in force.
        oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &old_);
        rlimit lim = old_;
        // Only the soft limit is lowered. The hard limit stays, so the destructor can raise the
        // soft one again without privileges.
        lim.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &lim);
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &old_);
        std::signal(SIGXFSZ, oldHandler_);
    }

private:
    rlimit old_{};
    void (*oldHandler_)(int) = SIG_DFL;
};

TEST_F(Files, AFailedWriteKeepsTheEarlierFile) {
    WriteFile(dir / "a.knv", kExample);
    PlayCaptureAndStepBack();  // a longer file than the example
    const auto before = Snapshot(s);
    {
        // The example has 98 bytes, so files stop at 108, while the played game needs 216: two
        // lines of 56 bytes and 16 records of 10. The limit holds for the whole process, hence the
        // narrow block, which lifts it before the results are checked.
        FileSizeLimit limit(kExample.size() + 10);
        Save((dir / "a").string());
    }
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_NE(host.messages[0].find((dir / "a.knv").string()), std::string::npos);
    EXPECT_NE(host.messages[0].find(text::kReasonTooLarge), std::string::npos) << host.messages[0];
    // The old file is still whole although the write broke off part way, so the new text must not
    // be written straight into it.
    EXPECT_EQ(ReadFile(dir / "a.knv"), kExample);
    EXPECT_EQ(EntriesInDir(), 1);
    EXPECT_TRUE(Same(s, *before));
}

}  // namespace
}  // namespace kn
