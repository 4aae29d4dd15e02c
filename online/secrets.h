// Passwords and session tokens, by libsodium: a password is kept only as
// its argon2id hash (crypto_pwhash_str, the interactive limits), a token is
// 32 random bytes shown as 64 hexadecimal digits and kept only as the
// SHA-256 of that text. Nothing here logs or keeps a secret.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kn::online {

// Makes libsodium ready; false when it cannot be (no random source).
bool SecretsReady();
// The argon2id hash of a password, to be stored; nullopt when hashing failed
// (out of memory).
std::optional<std::string> HashPassword(std::string_view password);
bool PasswordMatches(std::string_view password, const std::string& hash);
// Overwrites a secret's bytes (a password done with) so no copy stays.
void WipeSecret(std::string& secret);
// A new token: 64 hexadecimal digits from 32 random bytes.
std::string NewToken();
// What is stored for a token: its SHA-256 in hexadecimal.
std::string TokenDigest(std::string_view token);
// A random number in 0..bound-1 (bound > 0).
std::uint32_t RandomBelow(std::uint32_t bound);

}  // namespace kn::online
