// A whole number written in decimal digits, checked against its range
// before it can overflow: no sign, no blank, no other character.
#pragma once

#include <string_view>

namespace kn {

// True, with the value in `out`, when text is lo..hi in digits (0 <= lo
// <= hi); else false and out unchanged.
inline bool ParseDecimal(std::string_view text, long long lo, long long hi, long long& out) {
    if (text.empty()) return false;
    long long v = 0;
    for (const char ch : text) {
        if (ch < '0' || ch > '9') return false;
        // v * 10 + digit <= hi, asked without computing it (no overflow).
        const int digit = ch - '0';
        if (digit > hi || v > (hi - digit) / 10) return false;
        v = v * 10 + digit;
    }
    if (v < lo) return false;
    out = v;
    return true;
}

}  // namespace kn
