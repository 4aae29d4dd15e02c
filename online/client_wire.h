// The client's side of the wire protocol (docs/PROTOCOL.md): a request
// written as JSON text, and a server's answer or event read from its text
// into plain values, the same value types the server's side writes
// (online/wire.h). The client's one place where JSON is read or written
// (client_wire.cpp); the client session handles only the values below.
//
// ParseServerMessage trusts nothing: a text that is not one JSON object,
// or one over kMaxServerMessageBytes, is Bad; every field is read only when
// it has its type and lies in its range, and a field that does not is left
// at its default with its `has` flag false, so the session decides what a
// missing field means.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "online/wire.h"

namespace kn::online {

// A lobby of a thousand games is a few hundred kilobytes.
inline constexpr std::size_t kMaxServerMessageBytes = 8 * 1024 * 1024;

// The request's text with its id and type, and the fields its type has
// (the same fields ParseRequest reads; `after` only when set).
std::string WriteRequest(std::int64_t id, const Request& request);

struct ServerMessage {
    enum class Kind { Bad, Answer, Event };
    Kind kind = Kind::Bad;
    std::string why;  // for Bad: what could not be read

    // An answer: its id, and either its error or what its `ok` holds.
    std::int64_t id = 0;
    bool refused = false;
    std::string errorCode, errorText;
    std::string name, token;
    std::optional<std::int64_t> seek, game, seq;  // the `ok`'s number, by its key
    std::optional<GameSummary> summary;           // watch's {"game": GAME}
    std::vector<SeekInfoOut> seeks;
    std::vector<GameSummary> games;
    bool hasSeeks = false, hasGames = false;

    // An event: its name, and the fields it carried.
    std::string event;
    std::int64_t gameId = 0, eventSeq = 0;  // 0: none (a lobby event)
    std::string serverName;
    std::optional<SeekInfoOut> seekAdded;
    std::optional<GameSummary> gameAdded;
    std::int64_t removed = 0;  // seek_removed, game_removed
    std::string red, green;    // start
    int size = 0;
    std::int64_t baseMs = 0, incrementMs = 0;
    bool rated = false;
    int side = 0, col = 0, row = 0;  // dot; side 0 when not one
    std::optional<std::vector<Outline>> captures;  // nullopt: missing or unreadable
    std::optional<int> capturedRed, capturedGreen;
    std::optional<ClockPair> clocks;
    int toMove = 0;
    int by = 0;      // offer, decline
    int result = 0;  // end: 1, 2, 3 a draw
    EndReason reason = EndReason::None;
};

ServerMessage ParseServerMessage(std::string_view text);

}  // namespace kn::online
