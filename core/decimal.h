// Numbers read from outside the program: the engine protocol's arguments,
// the command line's options, the protocol fuzz target's checker.
//
// A number is one or more ASCII digits and nothing else: no sign, no
// blank, no base prefix; leading zeros are allowed ("007" is 7). Its value
// is read exactly, however many digits it has, and compared with lo..hi;
// a text of another shape, or a value outside the range (one past 2^64 - 1
// included), is refused. There is no wrap-around anywhere: a digit is added
// only while the value stays at most hi.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <type_traits>

namespace kn {

// The value of text when it is a number from lo to hi; nothing otherwise.
std::optional<std::uint64_t> ParseDecimal(std::string_view text, std::uint64_t lo, std::uint64_t hi);

// The same into an integer of the caller's type, whose range must hold
// lo..hi (lo at least 0); out is left as it was when the text is refused.
template <class Int>
bool ParseDecimal(std::string_view text, std::type_identity_t<Int> lo, std::type_identity_t<Int> hi, Int& out) {
    static_assert(std::is_integral_v<Int>);
    if constexpr (std::is_signed_v<Int>)
        if (lo < 0) return false;
    const auto v = ParseDecimal(text, static_cast<std::uint64_t>(lo), static_cast<std::uint64_t>(hi));
    if (!v) return false;
    out = static_cast<Int>(*v);
    return true;
}

}  // namespace kn
