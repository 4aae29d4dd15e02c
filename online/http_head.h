// The head of an HTTP/1.1 request as the server's small HTTP part reads it:
// the request line and the header fields, up to the blank line. Only what
// serving files and upgrading to a WebSocket needs; a body is never read.
//
// Refused (Bad): a request line that is not METHOD SP TARGET SP HTTP/1.x, a
// method or field name with a character outside the token set, a field
// line without a colon, a target not starting with '/', control bytes
// anywhere; TooLarge: no blank line within kMaxHttpHeadBytes.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kn::online {

inline constexpr std::size_t kMaxHttpHeadBytes = 8192;
inline constexpr std::size_t kMaxHttpFields = 100;

struct HttpHead {
    std::string method, target, version;
    std::vector<std::pair<std::string, std::string>> fields;  // names lowered, values trimmed

    // The value of a field by its lower-case name; nullopt when absent.
    std::optional<std::string_view> Field(std::string_view lowerName) const;
    // The target's path, without the query.
    std::string_view Path() const;
};

enum class HeadStatus { Incomplete, Complete, Bad, TooLarge };

// Reads the head from the first bytes received; on Complete, headBytes is
// where the head ends (after its blank line).
HeadStatus ParseHttpHead(std::string_view bytes, HttpHead& out, std::size_t& headBytes);

// Whether a comma-separated field value holds token (letter case ignored),
// as `Connection: keep-alive, Upgrade` holds "upgrade".
bool FieldHasToken(std::string_view value, std::string_view token);

}  // namespace kn::online
