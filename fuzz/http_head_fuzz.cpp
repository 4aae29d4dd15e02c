// Fuzz target: the server's reading of an HTTP request head. Whatever the
// bytes, the reader ends, reads nothing past the bytes it was given, and a
// head it accepts keeps its own rules: the end lies within the bytes and
// the head's limit, the target starts with '/', field names are lower case
// and no field value holds a line break.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "online/http_head.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    kn::online::HttpHead head;
    std::size_t end = 0;
    if (kn::online::ParseHttpHead(bytes, head, end) != kn::online::HeadStatus::Complete) return 0;
    bool broken = end > size || end > kn::online::kMaxHttpHeadBytes + 4 || head.target.empty() || head.target[0] != '/';
    for (const auto& [name, value] : head.fields) {
        for (const char c : name) broken = broken || (c >= 'A' && c <= 'Z');
        broken = broken || value.find_first_of("\r\n") != std::string::npos;
    }
    if (head.Path().size() > head.target.size()) broken = true;
    if (broken) {
        std::fprintf(stderr, "an accepted head breaks its rules\n");
        std::abort();
    }
    return 0;
}
