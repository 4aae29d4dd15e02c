// The server's reading of requests: every field checked, every refusal
// with its code, and the name rule.
#include <gtest/gtest.h>

#include "online/names.h"
#include "online/wire.h"

namespace kn::online {
namespace {

// A request text and the code it must be refused with.
struct RefusalCase {
    const char* text;
    ErrorCode code;
};

class RequestRefusal : public ::testing::TestWithParam<RefusalCase> {};

// Asserts that there is an error before reading it, since dereferencing an empty optional is
// undefined.
TEST_P(RequestRefusal, IsRefusedWithItsCode) {
    const ParsedRequest p = ParseRequest(GetParam().text);
    ASSERT_TRUE(p.error.has_value()) << GetParam().text;
    // Compared by name, so a failure prints two readable codes and not two numbers.
    EXPECT_STREQ(ErrorCodeName(*p.error), ErrorCodeName(GetParam().code)) << GetParam().text;
}

// Many rows sit one step past a limit: sizes 9 and 64 around 10 to 63, an increment of 600001
// where 600000 is accepted below, and an id of 2^53 + 1. The bad names come with an
// eight-character password and the bad password with a good name, so the code shows which field
// was refused. A name of 21 letters in a history request gives BadRequest, not the BadName of a
// registration. Types are strict: "3" is no column and 1 is no boolean.
INSTANTIATE_TEST_SUITE_P(
    Table, RequestRefusal,
    ::testing::Values(
        RefusalCase{"", ErrorCode::BadRequest}, RefusalCase{"[1,2]", ErrorCode::BadRequest},
        RefusalCase{"{\"id\":1}", ErrorCode::BadRequest},
        RefusalCase{"{\"type\":\"guest\"}", ErrorCode::BadRequest},
        RefusalCase{"{\"id\":-1,\"type\":\"guest\"}", ErrorCode::BadRequest},
        RefusalCase{"{\"id\":9007199254740993,\"type\":\"guest\"}", ErrorCode::BadRequest},
        RefusalCase{"{\"id\":1.5,\"type\":\"guest\"}", ErrorCode::BadRequest},
        RefusalCase{"{\"id\":1,\"type\":\"fly\"}", ErrorCode::BadRequest},
        RefusalCase{"{\"id\":1,\"type\":\"play\",\"game\":1,\"col\":\"3\",\"row\":4}", ErrorCode::BadRequest},
        RefusalCase{"{\"id\":1,\"type\":\"play\",\"game\":1,\"row\":4}", ErrorCode::BadRequest},
        RefusalCase{"{\"id\":1,\"type\":\"register\",\"name\":\"ab\",\"password\":\"12345678\"}", ErrorCode::BadName},
        RefusalCase{"{\"id\":1,\"type\":\"register\",\"name\":\"a b c\",\"password\":\"12345678\"}", ErrorCode::BadName},
        RefusalCase{"{\"id\":1,\"type\":\"register\",\"name\":\"<b>x</b>\",\"password\":\"12345678\"}", ErrorCode::BadName},
        RefusalCase{"{\"id\":1,\"type\":\"register\",\"name\":\"Вася\",\"password\":\"1234567\"}", ErrorCode::BadPassword},
        RefusalCase{"{\"id\":1,\"type\":\"seek\",\"size\":9,\"color\":\"red\",\"base_ms\":60000,\"increment_ms\":0,\"rated\":false}", ErrorCode::BadRequest},
        RefusalCase{"{\"id\":1,\"type\":\"seek\",\"size\":64,\"color\":\"red\",\"base_ms\":60000,\"increment_ms\":0,\"rated\":false}", ErrorCode::BadRequest},
        RefusalCase{"{\"id\":1,\"type\":\"seek\",\"size\":15,\"color\":\"blue\",\"base_ms\":60000,\"increment_ms\":0,\"rated\":false}", ErrorCode::BadRequest},
        RefusalCase{"{\"id\":1,\"type\":\"seek\",\"size\":15,\"color\":\"red\",\"base_ms\":9999,\"increment_ms\":0,\"rated\":false}", ErrorCode::BadRequest},
        RefusalCase{"{\"id\":1,\"type\":\"seek\",\"size\":15,\"color\":\"red\",\"base_ms\":60000,\"increment_ms\":600001,\"rated\":false}", ErrorCode::BadRequest},
        RefusalCase{"{\"id\":1,\"type\":\"seek\",\"size\":15,\"color\":\"red\",\"base_ms\":60000,\"increment_ms\":0,\"rated\":1}", ErrorCode::BadRequest},
        RefusalCase{"{\"id\":1,\"type\":\"leaderboard\",\"limit\":101}", ErrorCode::BadRequest},
        RefusalCase{"{\"id\":1,\"type\":\"history\",\"name\":\"abcdefghijklmnopqrstu\"}", ErrorCode::BadRequest},
        RefusalCase{"{\"id\":1,\"type\":\"resume\",\"token\":7}", ErrorCode::BadRequest}));

// The request is refused for its absent col and row, yet its id is still handed back, so a refusal
// can be matched to the request that caused it.
TEST(RequestRead, KeepsTheIdOfARefusedRequest) {
    const ParsedRequest p = ParseRequest("{\"id\":42,\"type\":\"play\",\"game\":1}");
    ASSERT_TRUE(p.error);
    ASSERT_TRUE(p.request.id);
    EXPECT_EQ(*p.request.id, 42);
}

TEST(RequestRead, ReadsASeekWithItsFields) {
    // Size and increment are the largest values next to the refused ones in the table above. The
    // unknown field "extra" is passed over without an error, and the color "green" is read as side
    // 2.
    const ParsedRequest p = ParseRequest(
        "{\"id\":3,\"type\":\"seek\",\"size\":63,\"color\":\"green\",\"base_ms\":10800000,\"increment_ms\":600000,"
        "\"rated\":true,\"to\":\"Кретин\",\"extra\":[1]}");
    ASSERT_FALSE(p.error);
    EXPECT_EQ(p.request.type, RequestType::Seek);
    EXPECT_EQ(p.request.size, 63);
    EXPECT_EQ(p.request.color, 2);
    EXPECT_EQ(p.request.baseMs, 10'800'000);
    EXPECT_EQ(p.request.incrementMs, 600'000);
    EXPECT_TRUE(p.request.rated);
    EXPECT_EQ(p.request.to, "Кретин");
}

// The ids are the two ends of the accepted range, 0 and 2^53. The optional keeps a play without
// "after" distinct from one that names a number.
TEST(RequestRead, ReadsAPlayWithAndWithoutAfter) {
    ParsedRequest p = ParseRequest("{\"id\":0,\"type\":\"play\",\"game\":12,\"col\":5,\"row\":9}");
    ASSERT_FALSE(p.error);
    EXPECT_EQ(p.request.game, 12);
    EXPECT_EQ(p.request.col, 5);
    EXPECT_EQ(p.request.row, 9);
    EXPECT_FALSE(p.request.after);
    p = ParseRequest("{\"id\":9007199254740992,\"type\":\"play\",\"game\":12,\"col\":5,\"row\":9,\"after\":14}");
    ASSERT_FALSE(p.error);
    ASSERT_TRUE(p.request.after);
    EXPECT_EQ(*p.request.after, 14);
}

TEST(RequestRead, RefusesATextOverTheLimit) {
    // The padding alone has the limit's length, so the text around it pushes the message over. It
    // is otherwise well-formed JSON with a known type, and the code must be TooLarge, not
    // BadRequest.
    const std::string big = "{\"id\":1,\"type\":\"guest\",\"pad\":\"" + std::string(kMaxMessageBytes, 'x') + "\"}";
    const ParsedRequest p = ParseRequest(big);
    ASSERT_TRUE(p.error);
    EXPECT_EQ(*p.error, ErrorCode::TooLarge);
}

// A name and whether the rule accepts it.
struct NameCase {
    const char* name;
    bool valid;
};
class NameRule : public ::testing::TestWithParam<NameCase> {};
TEST_P(NameRule, Holds) { EXPECT_EQ(ValidName(GetParam().name), GetParam().valid) << GetParam().name; }
// Length is counted in characters, from 3 to 20: twenty Ж take 40 bytes in UTF-8 and pass, one
// more fails. Latin and Russian letters, Ё among them, digits, the underscore and the hyphen are
// accepted; a space and é are not. Three rows are broken UTF-8: a byte that can never occur, a
// lead byte with nothing after it, and an overlong form.
INSTANTIATE_TEST_SUITE_P(Table, NameRule,
                         ::testing::Values(NameCase{"abc", true}, NameCase{"ab", false},
                                           NameCase{"Ёжик_в-тумане", true}, NameCase{"Гость-4821", true},
                                           NameCase{"abcdefghij0123456789", true},
                                           NameCase{"abcdefghij0123456789x", false},
                                           NameCase{"ЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖ", true},
                                           NameCase{"ЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖ", false},
                                           NameCase{"ab c", false}, NameCase{"ab\xff", false},
                                           NameCase{"\xd0\x96\xd0", false}, NameCase{"abé", false},
                                           NameCase{"ab\xc0\xafx", false}));

// Two names with equal keys count as the same name. Ё is worth its own check because Unicode keeps
// it outside the run from А to Я, so a plain offset would miss it. The last line guards against a
// key that merges different names.
TEST(NameKeys, IgnoreLetterCaseInBothAlphabets) {
    EXPECT_EQ(NameKey("ВаСя_Ёж"), NameKey("вася_ёж"));
    EXPECT_EQ(NameKey("PeTyA"), NameKey("petya"));
    EXPECT_NE(NameKey("petya"), NameKey("petyb"));
}

}  // namespace
}  // namespace kn::online
