/*
 * Checks the text form of a saved game without files or a window: SavedGameText turns a state into
 * text, and ParseSavedGame fills a state from it. The writer is held to exact bytes. The parser is
 * held to the state it leaves, including who is to move, which it derives from the last record,
 * and to accepting several harmless departures from the written form. Target states are often
 * filled with leftovers first, to show that parsing replaces them.
 */
#include <gtest/gtest.h>

#include "support/case_name.h"

#include <cstring>
#include <initializer_list>
#include <memory>
#include <ostream>
#include <string>

#include "core/game_state.h"
#include "history/saved_game.h"

namespace kn {
namespace {

constexpr const char* kHeader = "Ombrelunaquestrix - Krannovelt ver.0.1";

// The line end can be chosen so that files with bare LF can be built as well.
std::string Lines(std::initializer_list<std::string> lines, const char* end = "\r\n") {
    std::string out;
    for (const auto& l : lines) out += l + end;
    return out;
}

// The example game: Red 8,8, the computer 9,9, Red 8,9, the computer
// 10,10, then one step back.
std::unique_ptr<GameState> ExampleGame() {
    auto s = std::make_unique<GameState>();
    // Indexed by turn - 1 and side - 1, each entry being column and row. The log itself counts
    // turns and sides from 1, hence the subtractions below.
    const int dots[2][2][2] = {{{8, 8}, {9, 9}}, {{8, 9}, {10, 10}}};
    for (int t = 1; t <= 2; ++t)
        for (int side = 1; side <= 2; ++side) {
            s->MoveLogX[t][side] = static_cast<std::uint8_t>(dots[t - 1][side - 1][0]);
            s->MoveLogY[t][side] = static_cast<std::uint8_t>(dots[t - 1][side - 1][1]);
        }
    s->HistoryCount = 2;
    // One step back from 2. The writer still has to put out the records of both turns, since it
    // goes by HistoryCount.
    s->HistoryPos = 1;
    return s;
}

// The expected text is spelled out without Lines or kHeader, so a slip in those helpers cannot
// hide here.
TEST(SavedGameText, WritesTheExampleByteForByte) {
    EXPECT_EQ(SavedGameText(*ExampleGame()),
              "Ombrelunaquestrix - Krannovelt ver.0.1\r\n"
              "15;15;0;0;2;1;\r\n"
              "1;1;8;8;\r\n"
              "2;1;9;9;\r\n"
              "1;2;8;9;\r\n"
              "2;2;10;10;\r\n");
}

TEST(SavedGameText, AGameBeforeItsFirstDotHasTwoLines) {
    GameState s;
    // With HistoryCount at 0 there are no records to write, only the header and the game line.
    s.FieldCols = s.FieldRows = 63;
    s.CapturedRed = 300;  // counts above a byte are written as they are
    EXPECT_EQ(SavedGameText(s), std::string(kHeader) + "\r\n63;63;300;0;0;0;\r\n");
}

TEST(SavedGameText, ATurnWhoseGreenDotCameFirstIsWrittenInThatOrder) {
    auto s = ExampleGame();
    // Turn 2 now lists Green's record before Red's. Turn 1 keeps 0, which stands for Red first.
    s->MoveLogFirst[2] = 2;
    s->MoveLogX[1][2] = s->MoveLogY[1][2] = 0;  // an empty slot is written as 0;0
    EXPECT_EQ(SavedGameText(*s), Lines({kHeader, "15;15;0;0;2;1;", "1;1;8;8;", "2;1;0;0;", "2;2;10;10;", "1;2;8;9;"}));
}

TEST(ParseSavedGame, ReadsTheExample) {
    const auto written = ExampleGame();
    auto into = std::make_unique<GameState>();
    into->FieldCols = into->FieldRows = 40;
    // Turn 3 lies beyond the two turns of the file, so only a parser that clears the rest of the
    // log passes the comparison of the whole array below.
    into->MoveLogX[3][1] = 7;  // a record of an earlier game
    into->LastPlayer = 0;
    ASSERT_TRUE(ParseSavedGame(SavedGameText(*written), *into));
    EXPECT_EQ(into->FieldCols, 15);
    EXPECT_EQ(into->FieldRows, 15);
    EXPECT_EQ(into->HistoryCount, 2);
    EXPECT_EQ(into->HistoryPos, 1);
    EXPECT_EQ(std::memcmp(into->MoveLogX, written->MoveLogX, sizeof into->MoveLogX), 0);
    EXPECT_EQ(std::memcmp(into->MoveLogY, written->MoveLogY, sizeof into->MoveLogY), 0);
    EXPECT_EQ(into->MoveLogFirst[1], 0);
    EXPECT_EQ(into->MoveLogFirst[2], 0);
    EXPECT_EQ(into->CurrentPlayer, 1);
    // The last record names side 2, so Green placed last and Red is to move; the 0 set above must
    // be gone.
    EXPECT_EQ(into->LastPlayer, 2);
}

TEST(ParseSavedGame, TakesEachTurnsOrderFromItsRecordLines) {
    auto into = std::make_unique<GameState>();
    // Turn 2 names Green first, and that order alone sets MoveLogFirst to 2 for it.
    ASSERT_TRUE(
        ParseSavedGame(Lines({kHeader, "15;15;0;0;2;2;", "1;1;8;8;", "2;1;9;9;", "2;2;10;10;", "1;2;8;9;"}), *into));
    EXPECT_EQ(into->MoveLogFirst[1], 0);
    EXPECT_EQ(into->MoveLogFirst[2], 2);
    // The last record line was Red's: Green is to move, Red placed last.
    EXPECT_EQ(into->CurrentPlayer, 2);
    EXPECT_EQ(into->LastPlayer, 1);
}

// Files that differ from what a save writes but are read as the same game.
struct Tolerated {
    const char* what;
    std::string bytes;
};
// Shows the label in failure output in place of the file's text.
void PrintTo(const Tolerated& c, std::ostream* os) { *os << c.what; }

class ParseTolerated : public ::testing::TestWithParam<Tolerated> {};

TEST_P(ParseTolerated, ReadsTheSameGame) {
    auto expected = std::make_unique<GameState>();
    // The expected state is parsed as well, not taken from ExampleGame directly, so the fields
    // that the parser derives can be compared too.
    ASSERT_TRUE(ParseSavedGame(SavedGameText(*ExampleGame()), *expected));
    auto into = std::make_unique<GameState>();
    ASSERT_TRUE(ParseSavedGame(GetParam().bytes, *into)) << GetParam().what;
    EXPECT_EQ(into->FieldCols, expected->FieldCols);
    EXPECT_EQ(into->HistoryCount, expected->HistoryCount);
    EXPECT_EQ(into->HistoryPos, expected->HistoryPos);
    EXPECT_EQ(std::memcmp(into->MoveLogX, expected->MoveLogX, sizeof into->MoveLogX), 0);
    EXPECT_EQ(std::memcmp(into->MoveLogY, expected->MoveLogY, sizeof into->MoveLogY), 0);
    EXPECT_EQ(std::memcmp(into->MoveLogFirst, expected->MoveLogFirst, sizeof into->MoveLogFirst), 0);
    EXPECT_EQ(into->CurrentPlayer, expected->CurrentPlayer);
    EXPECT_EQ(into->LastPlayer, expected->LastPlayer);
}

using testing::CaseName;

// Each variant carries the same four dots. The shuffled records still name Red before Green within
// each turn and end with a Green one, so neither the order of play nor the side to move changes.
// The wrong capture counts stay within the 3969 crossings of the largest field, and this test does
// not compare them.
INSTANTIATE_TEST_SUITE_P(
    Variants, ParseTolerated,
    ::testing::Values(
        Tolerated{"LF line ends",
                  Lines({kHeader, "15;15;0;0;2;1;", "1;1;8;8;", "2;1;9;9;", "1;2;8;9;", "2;2;10;10;"}, "\n")},
        Tolerated{"no end on the last line",
                  Lines({kHeader, "15;15;0;0;2;1;", "1;1;8;8;", "2;1;9;9;", "1;2;8;9;"}) + "2;2;10;10;"},
        Tolerated{"blank lines after the records",
                  Lines({kHeader, "15;15;0;0;2;1;", "1;1;8;8;", "2;1;9;9;", "1;2;8;9;", "2;2;10;10;", "", ""})},
        Tolerated{"leading zeros, further fields, text after the last ;",
                  Lines({kHeader, "015;15;00;0;2;1;77;junk", "1;1;8;8;9;", "2;01;9;9;x", "1;2;8;9;", "2;2;10;10;"})},
        Tolerated{"records out of order",
                  Lines({kHeader, "15;15;0;0;2;1;", "1;2;8;9;", "1;1;8;8;", "2;1;9;9;", "2;2;10;10;"})},
        Tolerated{"lines naming only a side or a turn",
                  Lines({kHeader, "15;15;0;0;2;1;", "1;", "1;1;8;8;", "2;1;9;9;", "1;2;", "1;2;8;9;", "2;2;10;10;"})},
        Tolerated{"wrong counts, recounted by the replay",
                  Lines({kHeader, "15;15;7;3969;2;1;", "1;1;8;8;", "2;1;9;9;", "1;2;8;9;", "2;2;10;10;"})}),
    CaseName<::testing::TestParamInfo<Tolerated>>);

TEST(ParseSavedGame, CountsFieldsOnlyWithinTheFirst80Characters) {
    // The same row field once inside the 80 characters and once just past.
    const std::string inside = "1;1;8;" + std::string(70, '0') + "8;";
    // Here 6 characters and 74 zeros use up all 80, so the 8 and its closing ; fall outside and
    // the record has a column but no row. The inside line is 6 + 70 + 2 = 78 long and reads as row
    // 8.
    const std::string past = "1;1;8;" + std::string(74, '0') + "8;";
    ASSERT_LE(inside.size(), 80u);
    ASSERT_GT(past.size(), 80u);
    auto into = std::make_unique<GameState>();
    EXPECT_TRUE(ParseSavedGame(Lines({kHeader, "15;15;0;0;1;1;", inside}), *into));
    EXPECT_FALSE(ParseSavedGame(Lines({kHeader, "15;15;0;0;1;1;", past}), *into));
}

TEST(ParseSavedGame, AGameWithoutRecordsHasRedToMove) {
    auto into = std::make_unique<GameState>();
    // Starts with Green to move, so the parser must set Red itself even though no record tells it
    // the side.
    into->CurrentPlayer = 2;
    into->LastPlayer = 2;
    ASSERT_TRUE(ParseSavedGame(Lines({kHeader, "20;20;0;0;0;0;"}), *into));
    EXPECT_EQ(into->FieldCols, 20);
    EXPECT_EQ(into->HistoryCount, 0);
    EXPECT_EQ(into->CurrentPlayer, 1);
    EXPECT_EQ(into->LastPlayer, 2);  // no record named a side
}

TEST(ParseSavedGame, ReadsAFullLargestLog) {
    // 3969 turns, one Red dot each, filling the 63 x 63 field column by column.
    auto s = std::make_unique<GameState>();
    s->FieldCols = s->FieldRows = 63;
    int t = 0;
    for (int c = 1; c <= 63; ++c)
        for (int r = 1; r <= 63; ++r) {
            // Turn (c - 1) * 63 + r holds the dot at (c, r), so (63, 63) is turn 3969, the last
            // the log can take. No crossing is used twice.
            ++t;
            s->MoveLogX[t][1] = static_cast<std::uint8_t>(c);
            s->MoveLogY[t][1] = static_cast<std::uint8_t>(r);
        }
    s->HistoryCount = s->HistoryPos = static_cast<std::uint16_t>(t);
    auto into = std::make_unique<GameState>();
    ASSERT_TRUE(ParseSavedGame(SavedGameText(*s), *into));
    EXPECT_EQ(into->HistoryCount, kMaxTurns);
    // Green's slots stay empty and travel as 0;0, so the whole array must match, not just Red's
    // half.
    EXPECT_EQ(std::memcmp(into->MoveLogX, s->MoveLogX, sizeof s->MoveLogX), 0);
}

}  // namespace
}  // namespace kn
