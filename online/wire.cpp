/*
 * Turns a client's text message into a checked Request, and answers and events into the JSON text
 * that is sent. On the way in, ParseRequest settles the size, the JSON, the id and the type in
 * that order, then ReadFields takes the fields that type needs; the small readers throw Refused,
 * which ParseRequest turns into an error code. On the way out, small builders shape the seeks,
 * games and clocks, and Dump makes the text. Two constant tables tie the enumerations to their
 * wire words, and nothing else is shared, so the functions keep no state between calls.
 */
#include "online/wire.h"

#include <nlohmann/json.hpp>

#include "core/texts.h"
#include "online/names.h"

namespace kn::online {

using nlohmann::json;

namespace {

// One refusal as the client gets it: code is the fixed word a program can test, text the sentence
// to show.
struct ErrorRow {
    const char* code;
    const char* text;
};
// A row is found by its ErrorCode's number, so its place here must be that number. A row holds no
// ErrorCode to compare with, so the order has to be kept by hand when a code is added or moved.
constexpr ErrorRow kErrors[] = {
    {"bad_request", text::kServerBadRequest},
    {"too_large", text::kServerTooLarge},
    {"rate_limited", text::kServerRateLimited},
    {"too_many_attempts", text::kServerTooManyAttempts},
    {"unauthorized", text::kServerUnauthorized},
    {"bad_name", text::kServerBadName},
    {"bad_password", text::kServerBadPassword},
    {"name_taken", text::kServerNameTaken},
    {"wrong_password", text::kServerWrongPassword},
    {"bad_token", text::kServerBadToken},
    {"not_found", text::kServerNotFound},
    {"seek_gone", text::kServerSeekGone},
    {"own_seek", text::kServerOwnSeek},
    {"not_for_you", text::kServerNotForYou},
    {"rated_needs_account", text::kServerRatedNeedsAccount},
    {"no_such_player", text::kServerNoSuchPlayer},
    {"not_player", text::kServerNotPlayer},
    {"game_over", text::kServerGameOver},
    {"not_your_turn", text::kServerNotYourTurn},
    {"off_field", text::kServerOffField},
    {"occupied", text::kServerOccupied},
    {"captured", text::kServerCaptured},
    {"stale", text::kServerStale},
    {"no_offer", text::kServerNoOffer},
    {"internal", text::kServerInternal},
};
// Catches a code added without its row, as long as Internal stays the last one: with 25 rows its
// number must be 24. Only the count is compared, not the order.
static_assert(sizeof kErrors / sizeof kErrors[0] == static_cast<std::size_t>(ErrorCode::Internal) + 1);

// Pairs a request's wire word with its type. Holding the type, and not just the word, is what lets
// InTypeOrder check the table.
struct TypeRow {
    const char* word;
    RequestType type;
};
// Read both ways: ParseRequest searches it by word, RequestWord indexes it by type. A new request
// type needs its row here and its case in ReadFields.
constexpr TypeRow kTypes[] = {
    {"guest", RequestType::Guest},           {"register", RequestType::Register},
    {"login", RequestType::Login},           {"resume", RequestType::Resume},
    {"logout", RequestType::Logout},         {"lobby", RequestType::Lobby},
    {"seek", RequestType::Seek},             {"cancel_seek", RequestType::CancelSeek},
    {"accept_seek", RequestType::AcceptSeek}, {"my_games", RequestType::MyGames},
    {"history", RequestType::History},       {"leaderboard", RequestType::Leaderboard},
    {"watch", RequestType::Watch},           {"unwatch", RequestType::Unwatch},
    {"play", RequestType::Play},             {"resign", RequestType::Resign},
    {"offer_end", RequestType::OfferEnd},    {"accept_end", RequestType::AcceptEnd},
    {"decline_end", RequestType::DeclineEnd},
};
// In the enumeration's order, so that a type's row is found by its number.
static_assert(sizeof kTypes / sizeof kTypes[0] == static_cast<std::size_t>(RequestType::DeclineEnd) + 1);
// Evaluated by the compiler: row i must hold the type numbered i, so "register" in row 1 requires
// RequestType::Register to be 1. Two swapped rows therefore stop the build instead of giving wrong
// words at run time.
constexpr bool InTypeOrder() {
    for (std::size_t i = 0; i < sizeof kTypes / sizeof kTypes[0]; ++i)
        if (static_cast<std::size_t>(kTypes[i].type) != i) return false;
    return true;
}
static_assert(InTypeOrder());

// A refusal while reading one field; thrown only inside ParseRequest.
struct Refused {
    // Reaches the client as it is when one of the type's own fields is refused; for a bad id
    // ParseRequest answers BadRequest without looking at it.
    ErrorCode code;
};

// A missing key is refused here; a key holding null is returned, and the caller's type check
// refuses it. The reference points into o, so o must outlive its use.
const json& Field(const json& o, const char* key) {
    const auto it = o.find(key);
    if (it == o.end()) throw Refused{ErrorCode::BadRequest};
    return *it;
}

// Takes integers only: 5.0 or "5" is refused, and both bounds are allowed values. hi must not be
// negative, because it is compared as an unsigned number.
std::int64_t IntegerIn(const json& v, std::int64_t lo, std::int64_t hi) {
    std::int64_t n = 0;
    // The unsigned case comes first because is_number_integer is true for unsigned values too. The
    // comparison with hi must precede the cast: 18446744073709551615 would turn into -1, which is
    // inside the range that Play allows for col and row.
    if (v.is_number_unsigned()) {
        const auto u = v.get<std::uint64_t>();
        if (u > static_cast<std::uint64_t>(hi)) throw Refused{ErrorCode::BadRequest};
        n = static_cast<std::int64_t>(u);
    } else if (v.is_number_integer()) {
        n = v.get<std::int64_t>();
    } else {
        throw Refused{ErrorCode::BadRequest};
    }
    if (n < lo || n > hi) throw Refused{ErrorCode::BadRequest};
    return n;
}

std::int64_t IntField(const json& o, const char* key, std::int64_t lo, std::int64_t hi) {
    return IntegerIn(Field(o, key), lo, hi);
}

// Only an absent or null field gives otherwise, which is not itself checked against the range. A
// value of the wrong type or out of range is refused, not replaced or clamped.
std::int64_t OptionalInt(const json& o, const char* key, std::int64_t lo, std::int64_t hi, std::int64_t otherwise) {
    const auto it = o.find(key);
    if (it == o.end() || it->is_null()) return otherwise;
    return IntegerIn(*it, lo, hi);
}

// maxBytes counts UTF-8 bytes, not characters, and a string of exactly that length passes.
std::string StringField(const json& o, const char* key, std::size_t maxBytes) {
    const json& v = Field(o, key);
    if (!v.is_string()) throw Refused{ErrorCode::BadRequest};
    std::string s = v.get<std::string>();
    if (s.size() > maxBytes) throw Refused{ErrorCode::BadRequest};
    return s;
}

// A player's name as a request names it: a string of at most 20 characters
// (not checked against the name rule: a name no account has is not found).
std::string NameField(const json& o, const char* key) {
    // A UTF-8 character takes at most 4 bytes, so 80 bytes can hold any name of 20 characters. The
    // byte bound alone would let 21 plain letters through; the count below refuses them.
    std::string s = StringField(o, key, kMaxNameChars * 4);
    if (Utf8Length(s) > kMaxNameChars) throw Refused{ErrorCode::BadRequest};
    return s;
}

// 2^53: a double holds each integer up to here exactly, so such an id survives a JSON reader that
// keeps its numbers as doubles.
constexpr std::int64_t kMaxId = std::int64_t{1} << 53;

// r.type must be set before the call, as it chooses the fields. The first bad field throws,
// leaving the earlier ones filled in, so r is not to be used after a refusal. Keys the type does
// not need are ignored.
void ReadFields(const json& o, Request& r) {
    switch (r.type) {
    case RequestType::Register:
        // Not NameField, which would answer a name of 21 letters with bad_request; here it gets as
        // far as ValidName, whose refusal is bad_name.
        r.name = StringField(o, "name", kMaxNameChars * 4);
        // Read with a wide bound of 4096 bytes so that a password somewhat over the limit is
        // answered with bad_password; one beyond 4096 bytes is a bad_request.
        r.password = StringField(o, "password", 1 << 12);
        // The name is judged before the password, so when both are bad the answer is bad_name.
        if (!ValidName(r.name)) throw Refused{ErrorCode::BadName};
        if (r.password.size() < kMinPasswordBytes || r.password.size() > kMaxPasswordBytes)
            throw Refused{ErrorCode::BadPassword};
        break;
    case RequestType::Login:
        r.name = NameField(o, "name");
        // No minimum length here, unlike a registration: a short password is passed on, while one
        // over the maximum is a bad_request.
        r.password = StringField(o, "password", kMaxPasswordBytes);
        break;
    case RequestType::Resume:
        r.token = StringField(o, "token", kMaxTextBytes);
        break;
    case RequestType::Seek: {
        r.size = static_cast<int>(IntField(o, "size", kMinSeekSize, kMaxSeekSize));
        const json& c = Field(o, "color");
        if (!c.is_string()) throw Refused{ErrorCode::BadRequest};
        const std::string w = c.get<std::string>();
        // The same numbers SideWord turns back into words: 1 red, 2 green, 0 for no preference.
        // The words must match exactly, so "Red" is refused.
        if (w == "red") r.color = 1;
        else if (w == "green") r.color = 2;
        else if (w == "any") r.color = 0;
        else throw Refused{ErrorCode::BadRequest};
        r.baseMs = IntField(o, "base_ms", kMinBaseMs, kMaxBaseMs);
        r.incrementMs = IntField(o, "increment_ms", 0, kMaxIncrementMs);
        const json& rated = Field(o, "rated");
        if (!rated.is_boolean()) throw Refused{ErrorCode::BadRequest};
        r.rated = rated.get<bool>();
        // Absent and null mean the same, a seek addressed to no one, and r.to is left untouched.
        // An empty string is not refused here.
        const auto to = o.find("to");
        if (to != o.end() && !to->is_null()) r.to = NameField(o, "to");
        break;
    }
    case RequestType::CancelSeek:
    case RequestType::AcceptSeek:
        // Only the range is checked; whether there is such a seek is for the caller to find out.
        r.seek = IntField(o, "seek", 0, kMaxId);
        break;
    case RequestType::History:
        r.name = NameField(o, "name");
        r.limit = static_cast<int>(OptionalInt(o, "limit", 1, kMaxListLimit, kDefaultListLimit));
        break;
    case RequestType::Leaderboard:
        r.limit = static_cast<int>(OptionalInt(o, "limit", 1, kMaxListLimit, kDefaultListLimit));
        break;
    case RequestType::Watch:
        r.game = IntField(o, "game", 0, kMaxId);
        r.since = OptionalInt(o, "since", 0, kMaxId, 0);
        break;
    case RequestType::Play:
        r.game = IntField(o, "game", 0, kMaxId);
        // Any integer is a crossing to check against the field; only the
        // range of an int is a request's concern.
        r.col = static_cast<int>(IntField(o, "col", -1'000'000, 1'000'000));
        r.row = static_cast<int>(IntField(o, "row", -1'000'000, 1'000'000));
        // contains must be asked first, since operator[] on a const json requires the key to
        // exist. OptionalInt does not fit here: it would put a number in place of "not given",
        // whereas r.after is left unset.
        if (o.contains("after") && !o["after"].is_null()) r.after = IntField(o, "after", 0, kMaxId);
        break;
    case RequestType::Unwatch:
    case RequestType::Resign:
    case RequestType::OfferEnd:
    case RequestType::AcceptEnd:
    case RequestType::DeclineEnd:
        r.game = IntField(o, "game", 0, kMaxId);
        break;
    // These types carry no fields of their own, so nothing can be refused for them here.
    case RequestType::Guest:
    case RequestType::Logout:
    case RequestType::Lobby:
    case RequestType::MyGames:
        break;
    }
}

// Sends an empty string as null, so a client need not treat "" as a special name.
json Nullable(const std::string& s) { return s.empty() ? json(nullptr) : json(s); }

// The colour goes out in the words a seek request uses, and "to" is null when the seek names no
// one.
json SeekJson(const SeekInfoOut& s) {
    return json{{"seek", s.id},         {"by", s.by},
                {"size", s.size},       {"color", s.color == 0 ? "any" : SideWord(s.color)},
                {"base_ms", s.baseMs},  {"increment_ms", s.incrementMs},
                {"rated", s.rated},     {"to", Nullable(s.to)}};
}

// The keys are the same for a live and a finished game. While it is live, result and reason are
// null: a result of 0 would otherwise read as "draw".
json GameJson(const GameSummary& g) {
    return json{{"game", g.id},
                {"red", g.red},
                {"green", g.green},
                {"size", g.size},
                {"base_ms", g.baseMs},
                {"increment_ms", g.incrementMs},
                {"rated", g.rated},
                {"seq", g.seq},
                {"state", g.over ? "over" : "live"},
                {"result", g.over ? json(ResultWord(g.result)) : json(nullptr)},
                {"reason", g.over ? json(EndReasonWord(g.reason)) : json(nullptr)},
                {"captured_red", g.capturedRed},
                {"captured_green", g.capturedGreen}};
}

json ClocksJson(const ClockPair& c) { return json{{"red", c.red}, {"green", c.green}}; }

json OkAnswer(std::int64_t id, json ok) { return json{{"id", id}, {"ok", std::move(ok)}}; }

// Null stands for a request whose id could not be read, so the client can't match the answer to a
// request.
json IdJson(std::optional<std::int64_t> id) { return id ? json(*id) : json(nullptr); }

// Writes one line without indentation and leaves UTF-8 unescaped. The replace handler puts U+FFFD
// for invalid bytes where the default would throw, so a bad name in the storage can't stop an
// answer. The keys come out in alphabetical order, whatever order the builders list them in.
std::string Dump(const json& j) { return j.dump(-1, ' ', false, json::error_handler_t::replace); }

}  // namespace

// Indexes without a search, which the checks on kTypes' order and count make possible.
const char* RequestWord(RequestType type) { return kTypes[static_cast<int>(type)].word; }

// Relies on kErrors standing in ErrorCode's order; there is no bounds check.
const char* ErrorCodeName(ErrorCode code) { return kErrors[static_cast<int>(code)].code; }
const char* ErrorText(ErrorCode code) { return kErrors[static_cast<int>(code)].text; }

// Any number other than 1 and 2 gives "any", not an error.
const char* SideWord(int side) { return side == 1 ? "red" : side == 2 ? "green" : "any"; }

// None gives an empty string; GameJson avoids it for live games by asking only when the game is
// over.
const char* EndReasonWord(EndReason reason) {
    switch (reason) {
    case EndReason::Full: return "full";
    case EndReason::Resign: return "resign";
    case EndReason::Agreement: return "agreement";
    case EndReason::Time: return "time";
    case EndReason::Abandon: return "abandon";
    case EndReason::None: break;
    }
    return "";
}

// Any number other than 1 and 2 counts as a draw, 0 included, so it tells nothing about a game
// still running.
const char* ResultWord(int result) { return result == 1 ? "red" : result == 2 ? "green" : "draw"; }

// The id is read before the type and the fields, so that a later refusal can still be answered
// under it: {"id":7,"type":"fly"} gives BadRequest with id 7. The caller must look at error before
// using the request, which may be partly filled.
ParsedRequest ParseRequest(std::string_view text) {
    ParsedRequest out;
    if (text.size() > kMaxMessageBytes) {
        out.error = ErrorCode::TooLarge;
        return out;
    }
    // nlohmann's parser keeps its nesting on a heap stack, so deep input
    // does not recurse; the text is at most kMaxMessageBytes.
    const json o = json::parse(text, nullptr, false);
    // With exceptions turned off, parse returns a discarded value for broken JSON. That is not an
    // object either, so this one test covers both bad syntax and valid JSON such as a list or a
    // number.
    if (!o.is_object()) {
        out.error = ErrorCode::BadRequest;
        return out;
    }
    try {
        const auto id = o.find("id");
        if (id != o.end()) out.request.id = IntegerIn(*id, 0, kMaxRequestId);
    } catch (const Refused&) {
        out.error = ErrorCode::BadRequest;
        return out;
    }
    // A missing id threw nothing above, so it is caught here; a null one was already refused by
    // IntegerIn.
    if (!out.request.id) {
        out.error = ErrorCode::BadRequest;
        return out;
    }
    const auto type = o.find("type");
    if (type == o.end() || !type->is_string()) {
        out.error = ErrorCode::BadRequest;
        return out;
    }
    const std::string word = type->get<std::string>();
    // Needed because the type's starting value is a request type too and can't show that no word
    // matched.
    bool known = false;
    for (const TypeRow& row : kTypes)
        if (word == row.word) {
            out.request.type = row.type;
            known = true;
        }
    if (!known) {
        out.error = ErrorCode::BadRequest;
        return out;
    }
    try {
        // The id and type are already in place, so the refusal's code is all that has to be added.
        ReadFields(o, out.request);
    } catch (const Refused& r) {
        out.error = r.code;
    }
    return out;
}

// json::object() is needed to send {}: an empty pair of braces would become null.
std::string AnswerEmpty(std::optional<std::int64_t> id) {
    return Dump(json{{"id", IdJson(id)}, {"ok", json::object()}});
}

std::string AnswerError(std::optional<std::int64_t> id, ErrorCode code) {
    return Dump(json{{"id", IdJson(id)}, {"error", {{"code", ErrorCodeName(code)}, {"text", ErrorText(code)}}}});
}

// The text carries the token itself, where the storage is given only a digest, so it must not
// reach a log.
std::string AnswerSignedIn(std::int64_t id, const std::string& name, const std::string& token) {
    return Dump(OkAnswer(id, {{"name", name}, {"token", token}}));
}

std::string AnswerName(std::int64_t id, const std::string& name) { return Dump(OkAnswer(id, {{"name", name}})); }

// The caller names the single value: id 7, key "game" and value 12 give {"id":7,"ok":{"game":12}}.
std::string AnswerNumber(std::int64_t id, const char* key, std::int64_t value) {
    return Dump(OkAnswer(id, {{key, value}}));
}

std::string AnswerLobby(std::int64_t id, const std::vector<SeekInfoOut>& seeks, const std::vector<GameSummary>& games) {
    // Started as arrays so that an empty lobby sends [] and not null.
    json s = json::array(), g = json::array();
    for (const auto& x : seeks) s.push_back(SeekJson(x));
    for (const auto& x : games) g.push_back(GameJson(x));
    return Dump(OkAnswer(id, {{"seeks", std::move(s)}, {"games", std::move(g)}}));
}

std::string AnswerGames(std::int64_t id, const std::vector<GameSummary>& games) {
    json g = json::array();
    for (const auto& x : games) g.push_back(GameJson(x));
    return Dump(OkAnswer(id, {{"games", std::move(g)}}));
}

std::string AnswerGame(std::int64_t id, const GameSummary& game) { return Dump(OkAnswer(id, {{"game", GameJson(game)}})); }

// Keeps the order of players as given; the rank is the place in the list and is not sent.
std::string AnswerLeaderboard(std::int64_t id, const std::vector<PlayerRating>& players) {
    json p = json::array();
    for (const auto& x : players)
        p.push_back({{"name", x.name}, {"rating", x.rating}, {"deviation", x.deviation}, {"games", x.games}});
    return Dump(OkAnswer(id, {{"players", std::move(p)}}));
}

std::string EventWelcome(const std::string& serverName) {
    return Dump(json{{"event", "welcome"}, {"protocol", 1}, {"server", serverName}});
}
// "seek" holds the whole seek here but only its id in seek_removed; "game" differs in the same way
// between game_added and game_removed.
std::string EventSeekAdded(const SeekInfoOut& seek) { return Dump(json{{"event", "seek_added"}, {"seek", SeekJson(seek)}}); }
std::string EventSeekRemoved(std::int64_t seek) { return Dump(json{{"event", "seek_removed"}, {"seek", seek}}); }
std::string EventGameAdded(const GameSummary& game) { return Dump(json{{"event", "game_added"}, {"game", GameJson(game)}}); }
std::string EventGameRemoved(std::int64_t game) { return Dump(json{{"event", "game_removed"}, {"game", game}}); }

// The number sent is the seq argument, not g.seq. Red has the first move, hence the fixed to_move.
// EventRow's body keeps an event as sent, so changing the keys here does not change the events
// already stored.
std::string EventStart(std::int64_t game, std::int64_t seq, const GameSummary& g, const ClockPair& clocks) {
    return Dump(json{{"event", "start"},
                     {"game", game},
                     {"seq", seq},
                     {"red", g.red},
                     {"green", g.green},
                     {"size", g.size},
                     {"base_ms", g.baseMs},
                     {"increment_ms", g.incrementMs},
                     {"rated", g.rated},
                     {"clocks", ClocksJson(clocks)},
                     {"to_move", "red"}});
}

std::string EventDot(std::int64_t game, std::int64_t seq, int side, int col, int row,
                     const std::vector<Outline>& captures, int capturedRed, int capturedGreen,
                     const ClockPair& clocks, int toMove, const Crossings& taken, const Crossings& freed) {
    // Writes each crossing as a [col, row] pair: (3,4) and (5,6) become [[3,4],[5,6]], and no
    // crossings become [].
    const auto crossingList = [](const Crossings& crossings) {
        json list = json::array();
        for (const auto& [c, r] : crossings) list.push_back(json::array({c, r}));
        return list;
    };
    // One level deeper than the crossing lists: an array of outlines, each an array of pairs in
    // the outline's own order, so a single dot can report several captures.
    json rings = json::array();
    for (const Outline& o : captures) {
        json ring = json::array();
        for (const auto& [c, r] : o) ring.push_back(json::array({c, r}));
        rings.push_back(std::move(ring));
    }
    return Dump(json{{"event", "dot"},
                     {"game", game},
                     {"seq", seq},
                     {"side", SideWord(side)},
                     {"col", col},
                     {"row", row},
                     {"captures", std::move(rings)},
                     {"taken", crossingList(taken)},
                     {"freed", crossingList(freed)},
                     {"captured_red", capturedRed},
                     {"captured_green", capturedGreen},
                     {"clocks", ClocksJson(clocks)},
                     {"to_move", SideWord(toMove)}});
}

// kind is sent unchecked as the event's name, so one function serves both an offer and its
// refusal.
std::string EventOffer(std::int64_t game, std::int64_t seq, const char* kind, int by) {
    return Dump(json{{"event", kind}, {"game", game}, {"seq", seq}, {"by", SideWord(by)}});
}

std::string EventEnd(std::int64_t game, std::int64_t seq, int result, EndReason reason, int capturedRed,
                     int capturedGreen, const ClockPair& clocks,
                     const std::optional<std::pair<RatingChange, RatingChange>>& ratings) {
    // Stays null when no ratings are given, so the key is present in either case.
    json r = nullptr;
    if (ratings) {
        const auto one = [](const RatingChange& c) {
            return json{{"rating", c.rating}, {"deviation", c.deviation}, {"change", c.change}};
        };
        // The pair carries no side of its own: the caller must put red's change first and green's
        // second.
        r = json{{"red", one(ratings->first)}, {"green", one(ratings->second)}};
    }
    return Dump(json{{"event", "end"},
                     {"game", game},
                     {"seq", seq},
                     {"result", ResultWord(result)},
                     {"reason", EndReasonWord(reason)},
                     {"captured_red", capturedRed},
                     {"captured_green", capturedGreen},
                     {"clocks", ClocksJson(clocks)},
                     {"ratings", std::move(r)}});
}

}  // namespace kn::online
