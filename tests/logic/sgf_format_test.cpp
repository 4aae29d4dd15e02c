// SGF records: the text an export writes, what an import reads of records
// written the way other programs write them, and every refusal with its
// message, each leaving the game it was read into as it was.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/game_state.h"
#include "game/menu_commands.h"
#include "game/sgf_commands.h"
#include "history/history.h"
#include "history/sgf.h"
#include "support/play.h"

namespace kn {
namespace {

// A byte copy, so that a later comparison sees every byte, padding included.
std::unique_ptr<GameState> Snapshot(const GameState& s) {
    auto copy = std::make_unique<GameState>();
    std::memcpy(static_cast<void*>(copy.get()), &s, sizeof s);
    return copy;
}

using testing::FakeHost;
using testing::Press;

// side is 1 for Red and 2 for Green, as in the move log's second index. Columns and rows count
// from 1.
struct Dot {
    int side, c, r;
    friend bool operator==(const Dot&, const Dot&) = default;
};

// GoogleTest finds this operator through the type's namespace and uses it to print the dots when
// two lists differ.
std::ostream& operator<<(std::ostream& out, const Dot& d) {
    return out << (d.side == 1 ? "Red " : "Green ") << d.c << "," << d.r;
}

// Collects the dots in the order ForEachPlayedDot visits them, up to turn upTo. Callers pass
// HistoryPos, so turns that were taken back are left out.
std::vector<Dot> Played(const GameState& s, int upTo) {
    std::vector<Dot> dots;
    ForEachPlayedDot(s, upTo, [&](int side, int c, int r) { dots.push_back({side, c, r}); });
    return dots;
}

// The date is fixed so that whole records can be compared as text. The check is an EXPECT because
// ASSERT macros need a function returning void; after a failure the caller's own comparison still
// runs.
std::string Export(const GameState& s, const SgfPlayers& players = {"Красные", "Зелёные"}) {
    std::string out, message;
    EXPECT_TRUE(SgfText(s, players, "2026-12-25", out, message)) << message;
    return out;
}

// The record's game imported over a game in progress.
struct Imported {
    std::unique_ptr<GameState> s = std::make_unique<GameState>();
    bool ok = false;
    std::string message;
    // The import runs in the body, once the state and the message exist. Tests assert ok first and
    // print message, since the state is worth examining only after a success.
    explicit Imported(const std::string& record) { ok = ImportSgf(record, *s, message); }
};

// With two humans each press puts down exactly one dot and the sides alternate, beginning with
// Red, so a list of crossings fully determines the record.
class SgfWindow : public ::testing::Test {
protected:
    std::unique_ptr<GameState> state = std::make_unique<GameState>();
    GameState& s = *state;
    FakeHost host;
    void SetUp() override { testing::StartTwoHumans(s, host); }
};

TEST_F(SgfWindow, ExportWritesTheRootAndOneNodePerDot) {
    // The column letter comes first and the row letter second: Green's 2,3 is "bc", not "cb". The
    // last crossing of the 15 × 15 field, 15,15, is "oo".
    testing::PlayAll(s, host, {{1, 1}, {2, 3}, {15, 15}});
    EXPECT_EQ(Export(s),
              "(;GM[40]FF[4]CA[UTF-8]AP[Krannovelt:1.0.0.25]SZ[15]PW[Красные]PB[Зелёные]DT[2026-12-25]\n"
              ";W[aa];B[bc];W[oo])\n");
}

TEST_F(SgfWindow, ExportEscapesNamesAndBreaksLongLines) {
    // Columns 1 to 12 with the rows alternating between 1 and 2 give "aa", "bb", "ca", "db" and so
    // on. Twelve moves are enough to pass the break, which falls after the tenth.
    for (int i = 0; i < 12; ++i) Press(s, host, 1 + i, 1 + i % 2);
    const std::string text = Export(s, {"a]b", "c\\d"});
    // Both "]" and the backslash get a backslash in front, as otherwise the name would end early
    // or swallow the next character. The literal doubles each backslash once more for C++.
    EXPECT_NE(text.find("PW[a\\]b]PB[c\\\\d]"), std::string::npos) << text;
    EXPECT_NE(text.find(";W[aa];B[bb];W[ca];B[db];W[ea];B[fb];W[ga];B[hb];W[ia];B[jb]\n;W[ka];B[lb])\n"),
              std::string::npos)
        << text;
}

TEST_F(SgfWindow, ExportStopsAtTheCurrentStepOfTheHistory) {
    testing::PlayAll(s, host, {{5, 5}, {6, 6}, {7, 7}});
    // The third dot is still in the history and could be played again, but the current position is
    // now turn 2, so its "gg" must be missing from the text.
    UndoMove(s, host);
    const std::string text = Export(s);
    EXPECT_NE(text.find(";W[ee];B[ff])"), std::string::npos) << text;
    EXPECT_EQ(text.find("gg"), std::string::npos) << text;
}

TEST(SgfExport, WritesEachTurnInPlayedOrder) {
    // The human plays Green: each turn is the human's Green dot, then the
    // computer's Red reply.
    auto state = std::make_unique<GameState>();
    FakeHost host;
    FormCreate(*state, host);
    FormPaint(*state, host);
    // Set after the form is created and before the first press, so the human's clicks put Green
    // dots and the computer answers with Red.
    state->CurrentPlayer = 2;
    testing::PlayAll(*state, host, {{8, 8}, {4, 4}});
    // Guards the premise of the test: the log keeps the two sides in fixed columns, and only
    // MoveLogFirst tells that Green went first in turn 1. An export that went by columns would
    // write Red's reply before the move it answers.
    ASSERT_EQ(state->MoveLogFirst[1], 2);
    const std::vector<Dot> dots = Played(*state, state->HistoryPos);
    ASSERT_EQ(dots.size(), 4u);
    std::string moves;
    for (const Dot& d : dots) {
        moves += d.side == 1 ? ";W[" : ";B[";
        moves += static_cast<char>('a' + d.c - 1);
        moves += static_cast<char>('a' + d.r - 1);
        moves += ']';
    }
    // Checks the expected text itself against a known move, the human's first dot at 8,8. Without
    // this, a wrong order coming from ForEachPlayedDot would appear on both sides of the
    // comparison and pass.
    EXPECT_EQ(moves.substr(0, 6), ";B[hh]");
    EXPECT_NE(Export(*state).find(moves + ")"), std::string::npos);
}

TEST(SgfExport, RefusesAFieldLargerThanTheAlphabet) {
    // 53 is the first size past the 52 letters and 63 is the largest field the game accepts. The
    // 52 tried after the loop is the last one that must still be written.
    for (int size : {53, 63}) {
        auto s = std::make_unique<GameState>();
        s->FieldCols = s->FieldRows = static_cast<std::uint8_t>(size);
        ResetGame(*s);
        std::string out, message;
        EXPECT_FALSE(SgfText(*s, {}, "", out, message));
        const std::string n = std::to_string(size);
        EXPECT_EQ(message, "Поле " + n + " × " + n + " нельзя записать в SGF: в этом формате поле не больше 52 × 52");
    }
    auto s = std::make_unique<GameState>();
    s->FieldCols = s->FieldRows = 52;
    ResetGame(*s);
    EXPECT_NE(Export(*s).find("SZ[52]"), std::string::npos);
}

// A finished game says who won by how many captured dots; in editing mode a
// ring of one colour closes around the other's dots, and the rest of the
// board is filled with the ring's colour.
struct FinishedCase {
    // Also used as the test's name by the generator below, so it may hold only letters and digits.
    const char* name;
    // In editing mode the button picks the colour: Left puts a Red dot and Right a Green one.
    MouseButton ring, inside;
    std::vector<std::pair<int, int>> insideDots;
    // The expected value of RE: the winner's letter and the margin in captured dots, or "0" when
    // neither side is ahead.
    const char* result;
};

class SgfResult : public ::testing::TestWithParam<FinishedCase> {};

TEST_P(SgfResult, IsWrittenWhenTheBoardIsFull) {
    const FinishedCase& k = GetParam();
    auto state = std::make_unique<GameState>();
    GameState& s = *state;
    FakeHost host;
    testing::StartTwoHumans(s, host);
    host.inputAnswers.push_back("10");
    NewGClick(s, host);
    // Editing mode drops the alternation of sides, so a whole colour can be laid down at will.
    RedaktorClick(s, host);
    // The inside dots go first. The filling then passes column by column, and the ring around 5,5
    // closes with its last neighbour at 6,5.
    for (auto [c, r] : k.insideDots) Press(s, host, c, r, k.inside);
    for (int c = 1; c <= 10; ++c)
        for (int r = 1; r <= 10; ++r)
            if (s.Board[c][r] == CellEmpty) {
                // Taken before each press, while at least one crossing is empty. For one inside
                // dot that is 99 exports, the later ones with the capture already made, and none
                // may name a result yet.
                std::string before = Export(s);
                EXPECT_EQ(before.find("RE["), std::string::npos);
                Press(s, host, c, r, k.ring);
            }
    ASSERT_TRUE(BoardFull(s));
    EXPECT_NE(Export(s).find(std::string("DT[2026-12-25]RE[") + k.result + "]\n"), std::string::npos) << Export(s);
}

// One Green dot at 5,5 taken by Red gives "W+1", and two Red dots taken by Green give "B+2". With
// a single colour on the board nothing is captured, which gives "0".
INSTANTIATE_TEST_SUITE_P(
    Finished, SgfResult,
    ::testing::Values(FinishedCase{"RedTakesOne", MouseButton::Left, MouseButton::Right, {{5, 5}}, "W+1"},
                      FinishedCase{"GreenTakesTwo", MouseButton::Right, MouseButton::Left, {{5, 5}, {7, 7}}, "B+2"},
                      FinishedCase{"NothingTaken", MouseButton::Left, MouseButton::Left, {}, "0"}),
    [](const auto& info) { return std::string(info.param.name); });

// The check mark decides whether a computer plays at all. If so, CurrentPlayer is the human's side
// and SkillLevel picks the computer's name. Otherwise both are ignored, which is why the last two
// cases differ in them and expect the same names.
TEST(SgfPlayers, FollowThePlayMode) {
    struct Case {
        bool versus;
        int human, level;
        SgfPlayers expected;
    };
    const Case cases[] = {
        {true, 1, 2, {"Человек", "Компьютер (Кретин)"}},
        {true, 2, 3, {"Компьютер (Чуть умнее)", "Человек"}},
        {false, 1, 2, {"Красные", "Зелёные"}},
        {false, 2, 3, {"Красные", "Зелёные"}},
    };
    for (const Case& k : cases) {
        GameState s;
        BasicHost host;
        host.SetChecked(MenuItem::ProtKomp, k.versus);
        s.CurrentPlayer = static_cast<std::uint8_t>(k.human);
        s.SkillLevel = static_cast<std::uint8_t>(k.level);
        const SgfPlayers p = PlayersOf(s, host);
        EXPECT_EQ(p.red, k.expected.red);
        EXPECT_EQ(p.green, k.expected.green);
    }
}

// An existing extension is recognised in either case and kept as typed. A foreign one such as
// ".knv" stays and gets ".sgf" after it, and a bare "sgf" has no dot and so counts as a plain
// name.
TEST(SgfTargetName, AppendsTheExtensionOnce) {
    EXPECT_EQ(SgfTargetName("a"), "a.sgf");
    EXPECT_EQ(SgfTargetName("a.sgf"), "a.sgf");
    EXPECT_EQ(SgfTargetName("a.SGF"), "a.SGF");
    EXPECT_EQ(SgfTargetName("a.knv"), "a.knv.sgf");
    EXPECT_EQ(SgfTargetName("sgf"), "sgf.sgf");
}

// Reads the log turn by turn, Red's column before Green's, and skips a side whose column is 0.
// This equals the played order only while each turn holds one dot, as in imported games; for turns
// of two dots Played follows the real order.
std::vector<Dot> LogOf(const GameState& s) {
    std::vector<Dot> dots;
    for (int t = 1; t <= s.HistoryCount; ++t)
        for (int side = 1; side <= 2; ++side)
            if (s.MoveLogX[t][side] != 0) dots.push_back({side, s.MoveLogX[t][side], s.MoveLogY[t][side]});
    return dots;
}

// Written as other programs write: the root's properties in another order
// and over several lines, set-up dots, a comment with "]" escaped, a move
// with the enclosure it closed, a variation, and a second game tree.
TEST(SgfImport, ReadsARecordWrittenElsewhere) {
    // The set-up dots become turns of their own, in written order: "cc" and "dd" for Green, then
    // "ee" for Red. The first variation continues the main line with "hh" and "ii", where the
    // chain after the dot in "ii.hhij" is ignored. The second variation and the second tree add
    // nothing, not even an error for "zz", which is off a 20 × 20 field.
    const std::string record =
        "\xEF\xBB\xBF(;FF[4]AP[Другая программа:2.1]SZ[20]\n"
        "GM[40]CA[UTF-8]PB[Вася]PW[Петя]\r\n"
        "C[комментарий со скобкой \\] и (скобками);]\n"
        "AB[cc][dd]AW[ee]\n"
        "  ;W[ff] C[ход]  ;B[gg]\n"
        "(;W[hh]TR[aa];B[ii.hhij])\n"
        "(;W[jj]C[вариант];B[zz]))\n"
        "(;GM[40]SZ[10];W[aa])\n";
    Imported in(record);
    ASSERT_TRUE(in.ok) << in.message;
    const GameState& s = *in.s;
    EXPECT_EQ(s.FieldCols, 20);
    EXPECT_EQ(s.FieldRows, 20);
    const std::vector<Dot> expected = {{2, 3, 3}, {2, 4, 4}, {1, 5, 5}, {1, 6, 6}, {2, 7, 7}, {1, 8, 8}, {2, 9, 9}};
    EXPECT_EQ(LogOf(s), expected);
    // One dot per turn, as two humans play.
    ASSERT_EQ(s.HistoryCount, 7);
    EXPECT_EQ(s.HistoryPos, 7);
    // Unequal truth values mean that exactly one of the two columns is 0, so no turn is blank and
    // none holds two dots.
    for (int t = 1; t <= 7; ++t) EXPECT_NE(s.MoveLogX[t][1] == 0, s.MoveLogX[t][2] == 0) << t;
    EXPECT_EQ(s.LastPlayer, 2);
    EXPECT_EQ(s.CurrentPlayer, 1);
}

TEST(SgfImport, ReadsAMainLineWrittenAsNestedTreesAndUppercaseCoordinates) {
    // Every dot of the main line one tree deeper, as some programs write
    // it; the letters after "z" reach columns 27..52.
    std::string record = "(;GM[40]SZ[52]";
    std::vector<Dot> expected;
    // Fills the largest field that letters can address, 2704 dots, each opening another tree. As
    // 52 is even, the side depends on the row alone, so every row has one colour. Rows of the same
    // colour lie two apart and never join into a ring, so no later dot falls inside an enclosure
    // and gets refused.
    for (int i = 0; i < 52 * 52; ++i) {
        const int x = i / 52, y = i % 52;
        const int side = 1 + (i % 2);
        // Index 25 is "z" for column 26, and index 26 is "A" for column 27.
        const char xl = static_cast<char>(x < 26 ? 'a' + x : 'A' + x - 26);
        const char yl = static_cast<char>(y < 26 ? 'a' + y : 'A' + y - 26);
        record += std::string("(;") + (side == 1 ? "W[" : "B[") + xl + yl + "]";
        expected.push_back({side, x + 1, y + 1});
    }
    // One bracket for each nested tree and one more for the outer tree that holds the root.
    record += std::string(52 * 52, ')') + ")";
    Imported in(record);
    ASSERT_TRUE(in.ok) << in.message;
    EXPECT_EQ(LogOf(*in.s), expected);
}

TEST(SgfImport, CountsCapturesByTheGamesRules) {
    // A Green dot inside a Red ring of four, then a Red dot in a Green ring.
    Imported in("(;GM[40]SZ[10];B[ee];W[ed];W[de];W[fe];W[ef])");
    ASSERT_TRUE(in.ok) << in.message;
    EXPECT_EQ(in.s->CapturedGreen, 1);
    EXPECT_EQ(in.s->CapturedRed, 0);
    EXPECT_EQ(in.s->CurrentPlayer, 2);
}

TEST(SgfImport, AnEmptyMoveIsAPassAndAnEmptyRecordAGameWithoutDots) {
    // The pass leaves no turn behind: Green's dot is the only entry in the log.
    Imported pass("(;GM[40]SZ[15];W[];B[aa])");
    ASSERT_TRUE(pass.ok) << pass.message;
    EXPECT_EQ(LogOf(*pass.s), (std::vector<Dot>{{2, 1, 1}}));
    // A size given as two equal numbers is accepted as square. With no last dot to go by, Red is
    // to move.
    Imported empty("(;GM[40]SZ[15:15])");
    ASSERT_TRUE(empty.ok) << empty.message;
    EXPECT_EQ(empty.s->HistoryCount, 0);
    EXPECT_EQ(empty.s->CurrentPlayer, 1);
}

struct Refusal {
    const char* name;
    // A std::string rather than a pointer, since two of the records are built at run time from
    // repeated characters.
    std::string record;
    const char* message;
};

class SgfRefusal : public ::testing::TestWithParam<Refusal> {};

TEST_P(SgfRefusal, SaysWhatAndWhereAndChangesNothing) {
    const Refusal& k = GetParam();
    auto s = std::make_unique<GameState>();
    // The state differs from a fresh one in its size, its history and its side to move. An import
    // that reset the game or wrote part of the record before finding the error would therefore
    // break the byte comparison.
    s->FieldCols = s->FieldRows = 12;
    s->HistoryCount = s->HistoryPos = 1;
    s->MoveLogX[1][1] = s->MoveLogY[1][1] = 3;
    s->CurrentPlayer = 2;
    auto before = Snapshot(*s);
    std::string message;
    EXPECT_FALSE(ImportSgf(k.record, *s, message));
    EXPECT_EQ(message, k.message);
    EXPECT_EQ(std::memcmp(s.get(), before.get(), sizeof(GameState)), 0);
}

// The comment's text alone is kMaxSgfBytes long, so the characters around it push the record over
// the limit. It is otherwise well formed, which leaves the size as the one reason to refuse it.
const std::string kTooLarge = "(;GM[40]SZ[10]C[" + std::string(kMaxSgfBytes, 'x') + "])";

INSTANTIATE_TEST_SUITE_P(
    Records, SgfRefusal,
    ::testing::Values(
        Refusal{"Go", "(;GM[1]SZ[19];B[aa])", "Это запись не игры в Точки: нужно GM[40], а в записи GM[1] (узел 1)"},
        Refusal{"NoGame", "(;SZ[19];GM[40];B[aa])",
                "Это запись не игры в Точки: нужно GM[40], а в записи нет GM (узел 1)"},
        Refusal{"NoSize", "(;GM[40];B[aa])", "В записи не указан размер поля SZ (узел 1)"},
        Refusal{"SizeNine", "(;GM[40]SZ[9])",
                "Размер поля не подходит: SZ[9] (поле должно быть квадратным, от 10 до 63) (узел 1)"},
        Refusal{"Size64", "(;SZ[64]GM[40])",
                "Размер поля не подходит: SZ[64] (поле должно быть квадратным, от 10 до 63) (узел 1)"},
        Refusal{"NotSquare", "(;GM[40]SZ[39:32])",
                "Размер поля не подходит: SZ[39:32] (поле должно быть квадратным, от 10 до 63) (узел 1)"},
        Refusal{"SizeNotANumber", "(;GM[40]SZ[двадцать])",
                "Размер поля не подходит: SZ[????????????…] (поле должно быть квадратным, от 10 до 63) (узел 1)"},
        Refusal{"OffTheField", "(;GM[40]SZ[10];W[aa];B[ak])", "Точка B[ak] вне поля 10 × 10 (узел 3)"},
        Refusal{"OffTheFieldUppercase", "(;GM[40]SZ[26];W[Aa])", "Точка W[Aa] вне поля 26 × 26 (узел 2)"},
        Refusal{"OnADot", "(;GM[40]SZ[10];W[bb];B[bb])", "Точка B[bb] ставится на занятое пересечение (узел 3)"},
        Refusal{"SetUpOnADot", "(;GM[40]SZ[10]AB[aa][aa])", "Точка AB[aa] ставится на занятое пересечение (узел 1)"},
        Refusal{"OnACapturedDot", "(;GM[40]SZ[10];B[ee];W[ed];W[de];W[fe];W[ef];B[ee])",
                "Точка B[ee] ставится внутрь окружения (узел 7)"},
        Refusal{"BadCoordinate", "(;GM[40]SZ[10];W[a1])", "Неправильная координата W[a1] (узел 2)"},
        Refusal{"ThreeLetters", "(;GM[40]SZ[10];W[abc])", "Неправильная координата W[abc] (узел 2)"},
        Refusal{"OneLetter", "(;GM[40]SZ[10]AW[a])", "Неправильная координата AW[a] (узел 1)"},
        Refusal{"Empty", "", "Файл не похож на запись SGF: она начинается с «(;»"},
        Refusal{"Text", "hello (;GM[40])", "Файл не похож на запись SGF: она начинается с «(;»"},
        Refusal{"EmptyTree", "()", "Ошибка в записи SGF: ожидалась «;» (строка 1)"},
        Refusal{"UnclosedValue", "(;GM[40]SZ[10];W[aa", "Ошибка в записи SGF: не закрыта «]» (узел 2, строка 1)"},
        Refusal{"EscapeAtTheEnd", "(;GM[40]SZ[10]C[\\", "Ошибка в записи SGF: не закрыта «]» (узел 1, строка 1)"},
        Refusal{"UnclosedTree", "(;GM[40]\nSZ[10]\n;W[aa]\n",
                "Ошибка в записи SGF: запись оборвалась, не хватает «)» (узел 2, строка 4)"},
        Refusal{"PropertyWithoutValue", "(;GM[40]SZ[10];W)", "Ошибка в записи SGF: ожидалась «[» (узел 2, строка 1)"},
        Refusal{"NodeAfterVariation", "(;GM[40]SZ[10](;W[aa])\n;B[bb])",
                "Ошибка в записи SGF: лишний символ «;» (узел 2, строка 2)"},
        Refusal{"StrayCharacter", "(;GM[40]SZ[10];W[aa]1)",
                "Ошибка в записи SGF: лишний символ «1» (узел 2, строка 1)"},
        Refusal{"BrokenVariation", "(;GM[40]SZ[10];W[aa](;B[bb])(;B[cc)",
                "Ошибка в записи SGF: не закрыта «]» (узел 4, строка 1)"},
        Refusal{"DeepNesting", std::string(100000, '('), "Ошибка в записи SGF: ожидалась «;» (строка 1)"},
        Refusal{"TooLarge", kTooLarge, "Файл слишком велик для записи игры"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SgfImport, DotsOfAVariationAreNotChecked) {
    // The second variation repeats the occupied "aa" and goes off the field with "zz", yet the
    // import succeeds. Its syntax is still read, so the escaped "]" must not close the comment
    // early.
    Imported in("(;GM[40]SZ[10];W[aa](;B[bb])(;B[aa];W[zz]C[\\]]))");
    ASSERT_TRUE(in.ok) << in.message;
    EXPECT_EQ(LogOf(*in.s), (std::vector<Dot>{{1, 1, 1}, {2, 2, 2}}));
}

TEST_F(SgfWindow, AnExportedGameImportsBackAsTheSameDots) {
    // Red's dots at 5,4, 4,5, 6,5 and 5,6 enclose Green's 5,5 on the seventh press, while Green's
    // other dots stay clear of the ring. The game thus carries a capture that the record doesn't
    // mention and the import has to find again.
    testing::PlayAll(s, host, {{5, 4}, {5, 5}, {4, 5}, {1, 1}, {6, 5}, {1, 3}, {5, 6}, {9, 9}});
    ASSERT_EQ(s.CapturedGreen, 1);
    Imported in(Export(s));
    ASSERT_TRUE(in.ok) << in.message;
    // The two helpers may be compared here because two humans play one dot per turn, so the order
    // by columns and the played order agree.
    EXPECT_EQ(LogOf(*in.s), Played(s, s.HistoryPos));
    EXPECT_EQ(in.s->CapturedGreen, 1);
    EXPECT_EQ(in.s->CapturedRed, 0);
}

}  // namespace
}  // namespace kn
