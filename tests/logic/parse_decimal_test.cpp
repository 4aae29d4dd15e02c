// ParseDecimal into a long long, as the review's options read it: the
// range's edges, what is not a number, and no overflow.
#include <gtest/gtest.h>

#include "core/decimal.h"

namespace {

// One text with its range; value is read only when ok is true.
struct Case {
    const char* text;
    long long lo, hi;
    bool ok;
    long long value;
};

TEST(ParseDecimalIntoLongLong, TakesDigitsInRangeOnly) {
    // A leading zero is allowed, a sign, a space or an exponent is not. The last two rows stand on
    // either side of the largest long long: one more must be refused, not wrapped round to a
    // negative number.
    const Case cases[] = {
        {"1", 1, 8, true, 1},          {"8", 1, 8, true, 8},         {"9", 1, 8, false, 0},
        {"0", 1, 8, false, 0},         {"08", 1, 8, true, 8},        {"", 0, 100, false, 0},
        {"-1", 0, 100, false, 0},      {"+5", 0, 100, false, 0},     {"5 ", 0, 100, false, 0},
        {"1e3", 0, 10000, false, 0},   {"100", 0, 100, true, 100},   {"101", 0, 100, false, 0},
        {"10000000", 1, 10000000, true, 10000000},                  {"10000001", 1, 10000000, false, 0},
        {"99999999999999999999999999", 0, 10000000, false, 0},
        {"9223372036854775807", 0, 9223372036854775807LL, true, 9223372036854775807LL},
        {"9223372036854775808", 0, 9223372036854775807LL, false, 0},
    };
    for (const Case& c : cases) {
        // Lies outside all the ranges, so finding it again shows that a refused text left the
        // output untouched.
        long long out = -7;
        EXPECT_EQ(kn::ParseDecimal(c.text, c.lo, c.hi, out), c.ok) << "'" << c.text << "'";
        EXPECT_EQ(out, c.ok ? c.value : -7) << "'" << c.text << "'";
    }
}

}  // namespace
