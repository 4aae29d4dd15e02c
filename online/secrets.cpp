/*
 * Wraps libsodium for password hashes, random tokens and their digests; SecretsReady has to
 * succeed before the rest is used.
 */
#include "online/secrets.h"

#include <sodium.h>

namespace kn::online {

namespace {

std::string Hex(const unsigned char* bytes, std::size_t n) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string out(2 * n, '0');
    for (std::size_t i = 0; i < n; ++i) {
        // The high half of each byte comes first: 0xAF gives 10 and 15, so "af".
        out[2 * i] = kDigits[bytes[i] >> 4];
        out[2 * i + 1] = kDigits[bytes[i] & 15];
    }
    return out;
}

}  // namespace

bool SecretsReady() { return sodium_init() >= 0; }

std::optional<std::string> HashPassword(std::string_view password) {
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(out, password.data(), password.size(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
        return std::nullopt;
    return std::string(out);
}

bool PasswordMatches(std::string_view password, const std::string& hash) {
    // crypto_pwhash_STRBYTES counts the closing zero, so a real hash is shorter than that. An
    // empty one matches no password.
    if (hash.empty() || hash.size() >= crypto_pwhash_STRBYTES) return false;
    return crypto_pwhash_str_verify(hash.c_str(), password.data(), password.size()) == 0;
}

void WipeSecret(std::string& secret) {
    // clear alone would leave the characters in the buffer; sodium_memzero is not optimized away
    // as a plain memset may be.
    if (!secret.empty()) sodium_memzero(secret.data(), secret.size());
    secret.clear();
}

std::string NewToken() {
    unsigned char bytes[32];
    randombytes_buf(bytes, sizeof bytes);
    const std::string token = Hex(bytes, sizeof bytes);
    sodium_memzero(bytes, sizeof bytes);
    return token;
}

std::string TokenDigest(std::string_view token) {
    unsigned char digest[crypto_hash_sha256_BYTES];
    crypto_hash_sha256(digest, reinterpret_cast<const unsigned char*>(token.data()), token.size());
    return Hex(digest, sizeof digest);
}

std::uint32_t RandomBelow(std::uint32_t bound) { return randombytes_uniform(bound); }

}  // namespace kn::online
