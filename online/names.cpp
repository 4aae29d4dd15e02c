/*
 * Reads names one UTF-8 code point at a time, to count, check or fold them. NextCodePoint does the
 * stepping for all three uses and moves forward even on malformed input, so their loops end on any
 * bytes. Only ValidName refuses a name; Utf8Length and NameKey accept whatever they are given.
 */
#include "online/names.h"

#include <cstdint>

namespace kn::online {

namespace {

// Decodes the code point at text[i] and advances i; false for a malformed
// or overlong sequence (i then steps over one byte).
bool NextCodePoint(std::string_view text, std::size_t& i, char32_t& cp) {
    // Needs i below text.size(). After a false return cp may hold a half-built value and must not
    // be used.
    const auto b = static_cast<unsigned char>(text[i]);
    int extra = 0;
    if (b < 0x80) {
        cp = b;
    } else if ((b & 0xE0) == 0xC0) {
        cp = b & 0x1F;
        extra = 1;
    } else if ((b & 0xF0) == 0xE0) {
        cp = b & 0x0F;
        extra = 2;
    } else if ((b & 0xF8) == 0xF0) {
        cp = b & 0x07;
        extra = 3;
    } else {
        ++i;
        return false;
    }
    for (int k = 1; k <= extra; ++k) {
        if (i + k >= text.size()) {
            ++i;
            return false;
        }
        const auto c = static_cast<unsigned char>(text[i + k]);
        if ((c & 0xC0) != 0x80) {
            ++i;
            return false;
        }
        // Each continuation byte adds six bits: D0 90 gives 0x10, then 0x10 << 6 | 0x10 = 0x410.
        cp = (cp << 6) | (c & 0x3F);
    }
    // The least code point that needs each number of extra bytes. C1 81 decodes to 0x41, below
    // 0x80, so this overlong form is refused.
    static constexpr char32_t kLeast[] = {0, 0x80, 0x800, 0x10000};
    if (cp < kLeast[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        ++i;
        return false;
    }
    i += extra + 1;
    return true;
}

bool NameCharacter(char32_t c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' ||
           (c >= 0x400 && c <= 0x45F);
}

char32_t Lower(char32_t c) {
    if (c >= 'A' && c <= 'Z') return c + 32;
    // The Cyrillic capitals lie in two runs with different distances to their small letters: 0x410
    // becomes 0x430, but 0x401 becomes 0x451.
    if (c >= 0x410 && c <= 0x42F) return c + 0x20;
    if (c >= 0x400 && c <= 0x40F) return c + 0x50;
    return c;
}

void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

}  // namespace

std::size_t Utf8Length(std::string_view text) {
    std::size_t n = 0;
    char32_t cp = 0;
    for (std::size_t i = 0; i < text.size(); ++n) NextCodePoint(text, i, cp);
    return n;
}

bool ValidName(std::string_view name) {
    std::size_t count = 0;
    char32_t cp = 0;
    for (std::size_t i = 0; i < name.size(); ++count) {
        if (!NextCodePoint(name, i, cp) || !NameCharacter(cp)) return false;
        // count is the number of characters before this one, so the 21st is refused at count 20
        // without reading the rest.
        if (count >= kMaxNameChars) return false;
    }
    return count >= kMinNameChars;
}

std::string NameKey(std::string_view name) {
    std::string key;
    char32_t cp = 0;
    for (std::size_t i = 0; i < name.size();) {
        const std::size_t at = i;
        // A malformed byte is copied unchanged, so texts that differ in such bytes keep different
        // keys.
        if (NextCodePoint(name, i, cp)) AppendUtf8(key, Lower(cp));
        else key.append(name.substr(at, i - at));
    }
    return key;
}

}  // namespace kn::online
