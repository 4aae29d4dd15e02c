// Fuzz target: the game server's messages. The bytes are first read whole
// as one request (ParseRequest), then split into lines, each a message
// handed to the server's core from one of three connections (the line's
// first byte picks it: two guests playing a 10 x 10 game and a third one),
// over a storage in memory. After every line the server's rules are
// checked and a broken one aborts: every message gets exactly one answer
// (unless it closes the socket), that answer carries the message's id when
// it had a readable one, and everything sent is a JSON object of the
// protocol's shape; game events keep their seq without a gap.
// Passwords are hashed slowly by design, so register and login lines go to
// the parser only.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "online/memory_storage.h"
#include "online/server_core.h"
#include "online/wire.h"

namespace {

using namespace kn::online;
using nlohmann::json;

[[noreturn]] void Broken(const std::string& what, const std::string& line) {
    std::fprintf(stderr, "server rule broken: %s\n  line: %s\n", what.c_str(), line.c_str());
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const ParsedRequest whole = ParseRequest(bytes);
    if (!whole.error && (!whole.request.id || *whole.request.id < 0 || *whole.request.id > kMaxRequestId))
        Broken("a request was read without its id", std::string(bytes));

    MemoryStorage storage;
    ServerCore core(storage, CoreSettings{});
    std::int64_t now = 1'000'000;
    core.Load(now);
    std::map<std::int64_t, std::int64_t> lastSeq;
    std::vector<Outgoing> out;
    const auto drain = [&](const std::string& line) {
        out.clear();
        if (!core.Flush(out)) Broken("a commit failed", line);
        for (const Outgoing& o : out) {
            const json j = json::parse(o.text, nullptr, false);
            if (!j.is_object()) Broken("the server sent something that is not a JSON object: " + o.text, line);
            if (j.contains("event") && j.contains("seq")) {
                const std::int64_t game = j["game"], seq = j["seq"];
                auto& last = lastSeq[o.connection * 1'000'000 + game];
                if (last != 0 && seq != last + 1 && seq > last) Broken("a game's events skipped a number: " + o.text, line);
                last = std::max(last, seq);
            }
        }
    };
    for (std::int64_t c = 1; c <= 3; ++c) core.Open(c, "127.0.0.1", now);
    core.Handle(1, R"({"id":1,"type":"guest"})", now);
    core.Handle(2, R"({"id":1,"type":"guest"})", now);
    core.Handle(3, R"({"id":1,"type":"guest"})", now);
    core.Handle(1, R"({"id":2,"type":"seek","size":10,"color":"red","base_ms":60000,"increment_ms":0,"rated":false})", now);
    core.Handle(2, R"({"id":2,"type":"accept_seek","seek":1})", now);
    core.Handle(1, R"({"id":3,"type":"watch","game":1})", now);
    core.Handle(2, R"({"id":3,"type":"watch","game":1})", now);
    drain("(set-up)");

    std::size_t start = 0;
    for (int lines = 0; start < bytes.size() && lines < 200; ++lines) {
        std::size_t end = bytes.find('\n', start);
        if (end == std::string_view::npos) end = bytes.size();
        std::string_view line = bytes.substr(start, end - start);
        start = end + 1;
        if (line.empty()) continue;
        const std::int64_t cid = 1 + static_cast<unsigned char>(line[0]) % 3;
        line.remove_prefix(1);
        const ParsedRequest p = ParseRequest(line);
        if (!p.error && (p.request.type == RequestType::Register || p.request.type == RequestType::Login)) continue;
        now += 250;
        core.Handle(cid, line, now);
        core.Tick(now);
        const std::string text(line);
        drain(text);
        int answers = 0;
        bool closed = false;
        for (const Outgoing& o : out) {
            if (o.connection != cid) continue;
            closed = closed || o.closeCode != 0;
            const json j = json::parse(o.text, nullptr, false);
            if (!j.contains("id")) continue;
            ++answers;
            if (p.request.id && j["id"] != *p.request.id) Broken("an answer with another id: " + o.text, text);
            if (j.contains("ok") == j.contains("error")) Broken("an answer neither ok nor error: " + o.text, text);
        }
        if (answers != 1 && !closed) Broken("a message got " + std::to_string(answers) + " answers", text);
        if (closed) core.Close(cid, now);
        if (closed) core.Open(cid, "127.0.0.1", now), drain(text);
    }
    return 0;
}
