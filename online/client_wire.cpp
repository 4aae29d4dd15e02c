/*
 * Turns requests into JSON text and the server's JSON into ServerMessage values, keeping nothing
 * between calls. ParseServerMessage takes an object with a valid id as an answer and otherwise one
 * with an event field as an event, then hands it to readers that check the type and range of what
 * they take. A field that fails the check usually keeps its default, and a reader gives up an item
 * only when a part it cannot do without is bad. Text that does not parse is reported in why, not
 * by an exception.
 */
#include "online/client_wire.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "core/game_state.h"

namespace kn::online {

using nlohmann::json;

namespace {

// Up to 2^53 a double holds every whole number exactly.
constexpr std::int64_t kMaxId = std::int64_t{1} << 53;
// About 34 years in milliseconds, far enough below the 64-bit limit for sums of such times not to
// overflow.
constexpr std::int64_t kMaxMs = std::int64_t{1} << 40;

// Field readers: false, the value left alone, when the field is missing,
// of another type or out of range.
bool IntValue(const json& value, std::int64_t lo, std::int64_t hi, std::int64_t& out) {
    // A number written with a fraction, even 3.0, is a float to the library and is refused.
    if (!value.is_number_integer()) return false;
    std::int64_t v = 0;
    if (value.is_number_unsigned()) {
        const auto u = value.get<std::uint64_t>();
        // Compared before the cast, which would turn 18446744073709551615 into -1. This needs hi
        // to be 0 or more, as it is in the calls here.
        if (u > static_cast<std::uint64_t>(hi)) return false;
        v = static_cast<std::int64_t>(u);
    } else {
        v = value.get<std::int64_t>();
    }
    if (v < lo || v > hi) return false;
    out = v;
    return true;
}

bool Int(const json& j, const char* key, std::int64_t lo, std::int64_t hi, std::int64_t& out) {
    const auto it = j.find(key);
    return it != j.end() && IntValue(*it, lo, hi, out);
}

bool Int(const json& j, const char* key, int lo, int hi, int& out) {
    std::int64_t v = 0;
    if (!Int(j, key, std::int64_t{lo}, std::int64_t{hi}, v)) return false;
    // Loses nothing, since the value lies between two ints.
    out = static_cast<int>(v);
    return true;
}

std::optional<std::int64_t> OptionalId(const json& j, const char* key) {
    std::int64_t v = 0;
    // Ids start at 1, so a 0 counts as missing.
    if (!Int(j, key, 1, kMaxId, v)) return std::nullopt;
    return v;
}

// Keeps a missing count apart from a count of 0: the session leaves its last figure for the first
// and stores the second.
std::optional<int> OptionalCount(const json& j, const char* key) {
    int v = 0;
    if (!Int(j, key, 0, kMaxTurns, v)) return std::nullopt;
    return v;
}

// A string, or empty for null, a missing field and another type.
std::string Text(const json& j, const char* key) {
    const auto it = j.find(key);
    return it != j.end() && it->is_string() ? it->get<std::string>() : std::string();
}

bool Bool(const json& j, const char* key) {
    const auto it = j.find(key);
    return it != j.end() && it->is_boolean() && it->get<bool>();
}

// "red" 1, "green" 2, anything else 0.
int Side(const json& j, const char* key) {
    const std::string w = Text(j, key);
    return w == "red" ? 1 : w == "green" ? 2 : 0;
}

EndReason Reason(const std::string& w) {
    if (w == "full") return EndReason::Full;
    if (w == "resign") return EndReason::Resign;
    if (w == "agreement") return EndReason::Agreement;
    if (w == "time") return EndReason::Time;
    if (w == "abandon") return EndReason::Abandon;
    // An unknown word does not spoil the message: the game still ends, with no reason given.
    return EndReason::None;
}

// The sides' numbers, with 3 for a draw and 0 for no result or an unknown word.
int Result(const std::string& w) { return w == "red" ? 1 : w == "green" ? 2 : w == "draw" ? 3 : 0; }

std::optional<SeekInfoOut> ReadSeek(const json& j) {
    if (!j.is_object()) return std::nullopt;
    SeekInfoOut s;
    // The number is the key in the session's map and the size says what is offered, so a seek
    // without either is dropped. The other fields may fail, and their results are ignored to leave
    // the defaults.
    if (!Int(j, "seek", 1, kMaxId, s.id) || !Int(j, "size", kMinField, kMaxField, s.size)) return std::nullopt;
    s.by = Text(j, "by");
    s.color = Side(j, "color");
    Int(j, "base_ms", 0, kMaxMs, s.baseMs);
    Int(j, "increment_ms", 0, kMaxMs, s.incrementMs);
    s.rated = Bool(j, "rated");
    s.to = Text(j, "to");
    return s;
}

std::optional<GameSummary> ReadGame(const json& j) {
    if (!j.is_object()) return std::nullopt;
    GameSummary g;
    // Both are needed: the session files the game by its number and sets up the replica with its
    // size.
    if (!Int(j, "game", 1, kMaxId, g.id) || !Int(j, "size", kMinField, kMaxField, g.size)) return std::nullopt;
    g.red = Text(j, "red");
    g.green = Text(j, "green");
    Int(j, "base_ms", 0, kMaxMs, g.baseMs);
    Int(j, "increment_ms", 0, kMaxMs, g.incrementMs);
    g.rated = Bool(j, "rated");
    Int(j, "seq", 0, kMaxId, g.seq);
    // Any other word, or none, counts as still running.
    g.over = Text(j, "state") == "over";
    g.result = Result(Text(j, "result"));
    g.reason = Reason(Text(j, "reason"));
    Int(j, "captured_red", 0, kMaxTurns, g.capturedRed);
    Int(j, "captured_green", 0, kMaxTurns, g.capturedGreen);
    return g;
}

// Items that cannot be read are left out one by one: three seeks, one of them without a size, give
// two. has is set for an empty list too, which tells it from a missing one.
template <class T, class Read>
void ReadList(const json& j, const char* key, std::vector<T>& out, bool& has, Read read) {
    const auto it = j.find(key);
    if (it == j.end() || !it->is_array()) return;
    has = true;
    for (const json& item : *it)
        if (auto v = read(item)) out.push_back(*v);
}

std::optional<ClockPair> ReadClocks(const json& j) {
    const auto it = j.find("clocks");
    if (it == j.end() || !it->is_object()) return std::nullopt;
    ClockPair c;
    // Below zero is accepted and then raised to 0, so a clock overrun by 35 ms reads as 0 and does
    // not cost the message both its clocks.
    if (!Int(*it, "red", -kMaxMs, kMaxMs, c.red) || !Int(*it, "green", -kMaxMs, kMaxMs, c.green)) return std::nullopt;
    c.red = std::max<std::int64_t>(c.red, 0);
    c.green = std::max<std::int64_t>(c.green, 0);
    return c;
}

// Each ring a list of [col, row] pairs inside the largest field.
std::optional<std::vector<Outline>> ReadCaptures(const json& j) {
    const auto it = j.find("captures");
    if (it == j.end() || !it->is_array()) return std::nullopt;
    // One bad point gives up the whole list, not just its ring, so that a partly read capture
    // cannot pass for a full one. The session reports a dot without a list as a mismatch.
    std::vector<Outline> rings;
    for (const json& ring : *it) {
        if (!ring.is_array() || ring.size() > static_cast<std::size_t>(kMaxTurns)) return std::nullopt;
        Outline o;
        for (const json& point : ring) {
            // The size must be known before point[0] and point[1], as the library does not check
            // the index of a constant array.
            if (!point.is_array() || point.size() != 2) return std::nullopt;
            std::int64_t c = 0, r = 0;
            // Only the largest field is known here; OutlinesAgree tests the crossings against the
            // game's own size.
            if (!IntValue(point[0], 1, kMaxField, c) || !IntValue(point[1], 1, kMaxField, r)) return std::nullopt;
            o.emplace_back(static_cast<int>(c), static_cast<int>(r));
        }
        rings.push_back(std::move(o));
    }
    return rings;
}

void ReadAnswer(const json& m, ServerMessage& out) {
    out.kind = ServerMessage::Kind::Answer;
    const auto error = m.find("error");
    // An error field decides, whatever else the answer holds. If it is not an object, the request
    // is still refused, with an empty code and text.
    if (error != m.end()) {
        out.refused = true;
        if (error->is_object()) {
            out.errorCode = Text(*error, "code");
            out.errorText = Text(*error, "text");
        }
        return;
    }
    const auto okField = m.find("ok");
    if (okField == m.end() || !okField->is_object()) {
        // Takes back the kind set at the top, so that Receive reports why and does not treat this
        // as an answer.
        out.kind = ServerMessage::Kind::Bad;
        out.why = "an answer without ok or error";
        return;
    }
    const json& ok = *okField;
    out.name = Text(ok, "name");
    out.token = Text(ok, "token");
    out.seek = OptionalId(ok, "seek");
    out.seq = OptionalId(ok, "seq");
    const auto game = ok.find("game");
    if (game != ok.end()) {
        // The field comes in two shapes: a whole game, as the session needs after a watch, or just
        // its number, as it needs after accepting a seek.
        if (game->is_object())
            out.summary = ReadGame(*game);
        else
            out.game = OptionalId(ok, "game");
    }
    ReadList(ok, "seeks", out.seeks, out.hasSeeks, ReadSeek);
    ReadList(ok, "games", out.games, out.hasGames, ReadGame);
}

void ReadEvent(const json& m, ServerMessage& out) {
    out.kind = ServerMessage::Kind::Event;
    out.event = Text(m, "event");
    const std::string& e = out.event;
    if (e == "welcome") {
        out.serverName = Text(m, "server");
        return;
    }
    if (e == "seek_added" || e == "game_added") {
        const auto item = m.find(e == "seek_added" ? "seek" : "game");
        if (item == m.end()) return;
        if (e == "seek_added") out.seekAdded = ReadSeek(*item);
        if (e == "game_added") out.gameAdded = ReadGame(*item);
        return;
    }
    if (e == "seek_removed" || e == "game_removed") {
        // A bad number leaves removed at 0, and the session then ignores the event.
        Int(m, e == "seek_removed" ? "seek" : "game", 1, kMaxId, out.removed);
        return;
    }
    // Read for unknown event words as well, so the session can count their seq and see no gap
    // after them.
    Int(m, "game", 1, kMaxId, out.gameId);
    Int(m, "seq", 1, kMaxId, out.eventSeq);
    out.clocks = ReadClocks(m);
    out.toMove = Side(m, "to_move");
    if (e == "start") {
        out.red = Text(m, "red");
        out.green = Text(m, "green");
        Int(m, "size", kMinField, kMaxField, out.size);
        Int(m, "base_ms", 0, kMaxMs, out.baseMs);
        Int(m, "increment_ms", 0, kMaxMs, out.incrementMs);
        out.rated = Bool(m, "rated");
    } else if (e == "dot") {
        out.side = Side(m, "side");
        // A dot is no use without its crossing, so the side is cleared, which the session reports
        // as a bad message. On a smaller field the replica decides whether the crossing is
        // playable.
        if (!Int(m, "col", 1, kMaxField, out.col) || !Int(m, "row", 1, kMaxField, out.row)) out.side = 0;
        out.captures = ReadCaptures(m);
        out.capturedRed = OptionalCount(m, "captured_red");
        out.capturedGreen = OptionalCount(m, "captured_green");
    } else if (e == "offer" || e == "decline") {
        out.by = Side(m, "by");
    } else if (e == "end") {
        out.result = Result(Text(m, "result"));
        out.reason = Reason(Text(m, "reason"));
        out.capturedRed = OptionalCount(m, "captured_red");
        out.capturedGreen = OptionalCount(m, "captured_green");
    }
}

}  // namespace


std::string WriteRequest(std::int64_t id, const Request& r) {
    // The library makes an object of a list made up of pairs that each begin with a string.
    json j = {{"id", id}, {"type", RequestWord(r.type)}};
    switch (r.type) {
    case RequestType::Register:
    case RequestType::Login:
        j["name"] = r.name;
        j["password"] = r.password;
        break;
    case RequestType::Resume: j["token"] = r.token; break;
    case RequestType::Seek:
        j["size"] = r.size;
        j["color"] = SideWord(r.color);
        j["base_ms"] = r.baseMs;
        j["increment_ms"] = r.incrementMs;
        j["rated"] = r.rated;
        // A seek addressed to nobody goes without the field, not with an empty name.
        if (!r.to.empty()) j["to"] = r.to;
        break;
    case RequestType::CancelSeek:
    case RequestType::AcceptSeek: j["seek"] = r.seek; break;
    case RequestType::History:
        j["name"] = r.name;
        j["limit"] = r.limit;
        break;
    case RequestType::Leaderboard: j["limit"] = r.limit; break;
    case RequestType::Watch:
        j["game"] = r.game;
        j["since"] = r.since;
        break;
    case RequestType::Play:
        j["game"] = r.game;
        j["col"] = r.col;
        j["row"] = r.row;
        // Sent even when it is 0, as for a play in a game with no event seen; only an unset value
        // is left out.
        if (r.after) j["after"] = *r.after;
        break;
    case RequestType::Unwatch:
    case RequestType::Resign:
    case RequestType::OfferEnd:
    case RequestType::AcceptEnd:
    case RequestType::DeclineEnd: j["game"] = r.game; break;
    case RequestType::Guest:
    case RequestType::Logout:
    case RequestType::Lobby:
    case RequestType::MyGames: break;
    }
    // A name or password that is not UTF-8 goes out with its bad bytes
    // replaced, and the server refuses it by its own rules.
    return j.dump(-1, ' ', false, json::error_handler_t::replace);
}

ServerMessage ParseServerMessage(std::string_view text) {
    ServerMessage out;
    // Tested before parsing, so an oversized message costs no parsing work.
    if (text.size() > kMaxServerMessageBytes) {
        out.why = "a message over its size limit";
        return out;
    }
    // The last argument turns exceptions off: bad text gives a discarded value, tested next.
    const json m = json::parse(text, nullptr, false);
    if (m.is_discarded() || !m.is_object()) {
        out.why = "not a JSON object";
        return out;
    }
    // The id is tried first, so a message with both an id and an event is an answer. An id of 0
    // passes here but matches no request of the session, whose ids start at 1.
    if (Int(m, "id", 0, kMaxId, out.id))
        ReadAnswer(m, out);
    else if (m.contains("event"))
        ReadEvent(m, out);
    else
        out.why = "neither an answer nor an event";
    return out;
}

}  // namespace kn::online
