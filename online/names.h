// Account names: the rule a new name must keep, and the key that makes
// names unique regardless of letter case.
//
// A name is 3 to 20 characters, each a Latin or Cyrillic letter (the
// Cyrillic block U+0400..U+045F), a digit, `_` or `-`, written in UTF-8.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace kn::online {

inline constexpr std::size_t kMinNameChars = 3, kMaxNameChars = 20;

// The number of characters of a UTF-8 text; a malformed byte counts as one.
std::size_t Utf8Length(std::string_view text);
bool ValidName(std::string_view name);
// The name with its letters lowered (Latin and Cyrillic): two names with
// the same key are the same account's.
std::string NameKey(std::string_view name);

}  // namespace kn::online
