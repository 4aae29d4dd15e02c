/*
 * Checks and accumulates the text in one left-to-right pass, giving up at the first unacceptable
 * character.
 */
#include "core/decimal.h"

namespace kn {

std::optional<std::uint64_t> ParseDecimal(std::string_view text, std::uint64_t lo, std::uint64_t hi) {
    if (text.empty() || hi < lo) return std::nullopt;
    std::uint64_t v = 0;
    for (const char ch : text) {
        if (ch < '0' || ch > '9') return std::nullopt;
        const auto digit = static_cast<std::uint64_t>(ch - '0');
        // v * 10 + digit <= hi, asked without overflowing.
        if (v > hi / 10 || (v == hi / 10 && digit > hi % 10)) return std::nullopt;
        v = v * 10 + digit;
    }
    // Tested only after the last digit, since a prefix may be smaller: with lo 10, "12" passes
    // through 1.
    if (v < lo) return std::nullopt;
    return v;
}

}  // namespace kn
