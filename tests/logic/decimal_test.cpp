// ParseDecimal against the numbers' edges: each row a text, a range and
// what is read; the values past 2^32 and 2^64 are those that once wrapped.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>

#include "core/decimal.h"

namespace kn {
namespace {

constexpr std::uint64_t kMax64 = UINT64_MAX;

struct DecimalCase {
    const char* text;
    std::uint64_t lo, hi;
    std::optional<std::uint64_t> read;
};

const DecimalCase kCases[] = {
    {"0", 0, 1, 0},
    {"1", 0, 1, 1},
    {"2", 0, 1, std::nullopt},  // one past the top
    {"9", 0, 1, std::nullopt},  // a digit above the top itself
    {"4294967296", 0, 1, std::nullopt},
    {"4294967297", 0, 1, std::nullopt},
    {"14", 0, 14, 14},
    {"15", 0, 14, std::nullopt},
    {"150", 0, 14, std::nullopt},
    {"9", 10, 63, std::nullopt},  // below the bottom
    {"10", 10, 63, 10},
    {"63", 10, 63, 63},
    {"64", 10, 63, std::nullopt},
    {"007", 0, 14, 7},
    {"0000000000000000000000000000001", 1, 1, 1},  // leading zeros, past 20 digits
    {"600000", 1, 600000, 600000},
    {"600001", 1, 600000, std::nullopt},
    {"18446744073709551615", 0, kMax64, kMax64},
    {"18446744073709551616", 0, kMax64, std::nullopt},
    {"18446744073709551620", 0, kMax64, std::nullopt},
    {"99999999999999999999", 0, kMax64, std::nullopt},
    {"184467440737095516150", 0, kMax64, std::nullopt},
    {"", 0, 9, std::nullopt},
    {"-1", 0, 9, std::nullopt},
    {"+1", 0, 9, std::nullopt},
    {" 1", 0, 9, std::nullopt},
    {"1 ", 0, 9, std::nullopt},
    {"0x1", 0, 99, std::nullopt},
    {"1e3", 0, 9999, std::nullopt},
    {"3", 5, 2, std::nullopt},  // an empty range
};

class Decimal : public ::testing::TestWithParam<DecimalCase> {};

TEST_P(Decimal, ReadsExactlyOrRefuses) {
    const DecimalCase& c = GetParam();
    EXPECT_EQ(ParseDecimal(c.text, c.lo, c.hi), c.read);
}

INSTANTIATE_TEST_SUITE_P(Edges, Decimal, ::testing::ValuesIn(kCases));

// A NUL inside the text is not a digit, though a C string would stop there.
TEST(DecimalText, ANulByteIsNoDigit) {
    EXPECT_EQ(ParseDecimal(std::string("1\0"
                                       "2",
                                       3),
                           0, 999),
              std::nullopt);
    EXPECT_EQ(ParseDecimal(std::string("12", 2), 0, 999), 12u);
}

TEST(DecimalText, IntoAnIntLeavesItAsItWasWhenRefused) {
    int v = -5;
    EXPECT_FALSE(ParseDecimal("2147483648", 0, INT32_MAX, v));
    EXPECT_EQ(v, -5);
    EXPECT_TRUE(ParseDecimal("2147483647", 0, INT32_MAX, v));
    EXPECT_EQ(v, INT32_MAX);
    EXPECT_FALSE(ParseDecimal("3", -1, 9, v));  // no sign, so no negative range
    EXPECT_EQ(v, INT32_MAX);
}

}  // namespace
}  // namespace kn
