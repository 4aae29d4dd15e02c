/*
 * Splits a request's head out of a growing byte buffer and answers questions about its fields.
 * ParseHttpHead reads nothing until the blank line is there, so on Incomplete a caller can append
 * bytes and call again from the start. Names are lowered as they are stored, which is why Field
 * compares exactly. The views Field and Path return point into the HttpHead's own strings and must
 * not outlive them.
 */
#include "online/http_head.h"

#include <algorithm>
#include <cctype>

namespace kn::online {

namespace {

bool TokenChar(unsigned char c) {
    if (std::isalnum(c)) return true;
    return std::string_view("!#$%&'*+-.^_`|~").find(static_cast<char>(c)) != std::string_view::npos;
}

bool Token(std::string_view s) {
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return TokenChar(static_cast<unsigned char>(c)); });
}

// Visible bytes, spaces and tabs, and UTF-8's high bytes in a value.
bool ValueText(std::string_view s) {
    return std::all_of(s.begin(), s.end(), [](char ch) {
        const auto c = static_cast<unsigned char>(ch);
        return c == '\t' || (c >= 0x20 && c != 0x7F);
    });
}

std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

std::string Lower(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

}  // namespace

std::optional<std::string_view> HttpHead::Field(std::string_view lowerName) const {
    // When a name was sent twice, the first one received is returned.
    for (const auto& [name, value] : fields)
        if (name == lowerName) return std::string_view(value);
    return std::nullopt;
}

std::string_view HttpHead::Path() const {
    std::string_view t = target;
    const auto q = t.find_first_of("?#");
    return q == std::string_view::npos ? t : t.substr(0, q);
}

HeadStatus ParseHttpHead(std::string_view bytes, HttpHead& out, std::size_t& headBytes) {
    // The blank line must lie wholly within the first 8192 bytes. Without one there, a shorter
    // buffer may still grow, but a full one is refused.
    const std::size_t end = bytes.substr(0, kMaxHttpHeadBytes).find("\r\n\r\n");
    if (end == std::string_view::npos) return bytes.size() >= kMaxHttpHeadBytes ? HeadStatus::TooLarge : HeadStatus::Incomplete;
    headBytes = end + 4;
    // Keeps the last line's CRLF and drops the blank line's, so each line in head ends in CRLF and
    // the searches below cannot miss. For "GET / HTTP/1.1" and a blank line, end is 14, headBytes
    // 18 and head 16 bytes long.
    std::string_view head = bytes.substr(0, end + 2);
    HttpHead h;
    // The request line.
    std::size_t eol = head.find("\r\n");
    const std::string_view line = head.substr(0, eol);
    head.remove_prefix(eol + 2);
    const std::size_t sp1 = line.find(' ');
    const std::size_t sp2 = sp1 == std::string_view::npos ? sp1 : line.find(' ', sp1 + 1);
    if (sp2 == std::string_view::npos) return HeadStatus::Bad;
    h.method = line.substr(0, sp1);
    h.target = line.substr(sp1 + 1, sp2 - sp1 - 1);
    // The version takes everything after the second space, so a third space ends up here and fails
    // the comparison below.
    h.version = line.substr(sp2 + 1);
    if (!Token(h.method) || h.target.empty() || h.target[0] != '/' || !ValueText(h.target) ||
        h.target.find(' ') != std::string::npos || (h.version != "HTTP/1.1" && h.version != "HTTP/1.0"))
        return HeadStatus::Bad;
    // The fields.
    while (!head.empty()) {
        eol = head.find("\r\n");
        const std::string_view field = head.substr(0, eol);
        head.remove_prefix(eol + 2);
        const std::size_t colon = field.find(':');
        // A space is no token character, so a space before the colon and a continuation line
        // starting with one are both Bad.
        if (colon == std::string_view::npos || !Token(field.substr(0, colon))) return HeadStatus::Bad;
        const std::string_view value = Trim(field.substr(colon + 1));
        if (!ValueText(value) || h.fields.size() >= kMaxHttpFields) return HeadStatus::Bad;
        h.fields.emplace_back(Lower(field.substr(0, colon)), std::string(value));
    }
    // out changes only on Complete; headBytes is already set once the blank line is found, even if
    // the head then proves Bad.
    out = std::move(h);
    return HeadStatus::Complete;
}

bool FieldHasToken(std::string_view value, std::string_view token) {
    while (!value.empty()) {
        const std::size_t comma = value.find(',');
        const std::string_view part = Trim(value.substr(0, comma));
        // The sizes must match first: std::equal reads as many bytes of token as part has.
        if (part.size() == token.size() &&
            std::equal(part.begin(), part.end(), token.begin(), [](char a, char b) {
                return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
            }))
            return true;
        if (comma == std::string_view::npos) break;
        value.remove_prefix(comma + 1);
    }
    return false;
}

}  // namespace kn::online
