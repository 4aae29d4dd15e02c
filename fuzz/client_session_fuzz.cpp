// Fuzz target: the client's side of the game server's protocol. The bytes
// are what a server sends, one message per line, to a session signed in
// and following game 7 on a 10 x 10 field. After every message the
// session's own promises are checked and a broken one aborts: the replica
// holds no dot without its notice and never more than the field has, the last
// seq seen never goes back, and every notice of a dot names a crossing of
// the field.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "online/client_session.h"

namespace {

[[noreturn]] void Broken(const char* what, const std::string& message) {
    std::fprintf(stderr, "client session rule broken: %s\n  message: %s\n", what, message.c_str());
    std::abort();
}

kn::online::ClientSession Following() {
    kn::online::ClientSession s;
    s.Connected();
    const std::int64_t guest = s.Guest();
    s.Receive("{\"id\":" + std::to_string(guest) + ",\"ok\":{\"name\":\"anna\",\"token\":\"aa\"}}", 0);
    const std::int64_t watch = s.Watch(7);
    s.Receive("{\"id\":" + std::to_string(watch) +
                  ",\"ok\":{\"game\":{\"game\":7,\"red\":\"anna\",\"green\":\"boris\",\"size\":10,\"seq\":0}}}",
              0);
    s.TakeOutgoing();
    return s;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    kn::online::ClientSession session = Following();
    const std::string input(reinterpret_cast<const char*>(data), size);
    std::size_t start = 0;
    int dots = 0;
    std::int64_t now = 0, lastSeq = 0;
    for (int lines = 0; start <= input.size() && lines < 400; ++lines) {
        std::size_t end = input.find('\n', start);
        if (end == std::string::npos) end = input.size();
        const std::string message = input.substr(start, end - start);
        start = end + 1;
        for (const kn::online::Notice& n : session.Receive(message, now += 100)) {
            if (n.kind != kn::online::Notice::Kind::Dot) continue;
            ++dots;
            const int size = session.Game(7) ? session.Game(7)->replica.Size() : 10;
            if (n.col < 1 || n.col > size || n.row < 1 || n.row > size) Broken("a dot off the field", message);
        }
        session.TakeOutgoing();
        const kn::online::FollowedGame* g = session.Game(7);
        if (!g) continue;
        if (g->lastSeq < lastSeq) Broken("the last seq went back", message);
        lastSeq = g->lastSeq;
        const int size = g->replica.Size();
        if (g->replica.DotCount() > size * size) Broken("more dots than crossings", message);
        // A start event begins the replica again; no dot is placed unsaid.
        if (g->replica.DotCount() > dots) Broken("a dot placed without its notice", message);
        session.Clocks(7, now);
    }
    return 0;
}
