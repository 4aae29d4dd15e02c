// The server's side of the wire protocol (docs/PROTOCOL.md): a client's
// request read from its JSON text and checked, and the server's answers
// and events written as JSON text. The one place of the server where JSON
// is read or written (wire.cpp); everything else handles the plain values
// below.
//
// ParseRequest trusts nothing: a text that is not one JSON object, an
// unknown `type`, a missing field or one of the wrong type, an integer out
// of its range or a string over its length is refused with its code, and
// the request's `id` is kept when it could be read, so the refusal can be
// answered to it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kn::online {

inline constexpr std::size_t kMaxMessageBytes = 16 * 1024;
inline constexpr std::size_t kMaxPasswordBytes = 200;
inline constexpr std::size_t kMinPasswordBytes = 8;
inline constexpr std::size_t kMaxTextBytes = 100;
inline constexpr std::int64_t kMaxRequestId = std::int64_t{1} << 53;
inline constexpr int kMinSeekSize = 10, kMaxSeekSize = 63;
inline constexpr std::int64_t kMinBaseMs = 10'000, kMaxBaseMs = 10'800'000;
inline constexpr std::int64_t kMaxIncrementMs = 600'000;
inline constexpr int kDefaultListLimit = 20, kMaxListLimit = 100;

enum class ErrorCode : std::uint8_t {
    BadRequest, TooLarge, RateLimited, TooManyAttempts, Unauthorized, BadName, BadPassword,
    NameTaken, WrongPassword, BadToken, NotFound, SeekGone, OwnSeek, NotForYou,
    RatedNeedsAccount, NoSuchPlayer, NotPlayer, GameOver, NotYourTurn, OffField, Occupied,
    Captured, Stale, NoOffer, Internal,
};
// The code as the protocol writes it ("bad_request") and its Russian text.
const char* ErrorCodeName(ErrorCode code);
const char* ErrorText(ErrorCode code);

enum class RequestType : std::uint8_t {
    Guest, Register, Login, Resume, Logout, Lobby, Seek, CancelSeek, AcceptSeek, MyGames,
    History, Leaderboard, Watch, Unwatch, Play, Resign, OfferEnd, AcceptEnd, DeclineEnd,
};
// The request's `type` as the protocol writes it ("accept_seek").
const char* RequestWord(RequestType type);

// 1 Red, 2 Green, 0 either (a seek's colour) or none.
const char* SideWord(int side);

struct Request {
    std::optional<std::int64_t> id;
    RequestType type = RequestType::Guest;
    std::string name, password, token, to;  // to: empty when the seek is open
    std::int64_t game = 0, seek = 0, since = 0;
    std::optional<std::int64_t> after;
    int col = 0, row = 0;
    int size = 15, color = 0;  // a seek's field and colour (0: either)
    std::int64_t baseMs = 0, incrementMs = 0;
    bool rated = false;
    int limit = kDefaultListLimit;
};

struct ParsedRequest {
    Request request;
    std::optional<ErrorCode> error;  // set: refused, the request's id kept when it had one
};
ParsedRequest ParseRequest(std::string_view text);

// --- What the answers and events carry ---

enum class EndReason : std::uint8_t { None, Full, Resign, Agreement, Time, Abandon };
const char* EndReasonWord(EndReason reason);
// 1 Red won, 2 Green won, 3 a draw, 0 not over.
const char* ResultWord(int result);

struct SeekInfoOut {
    std::int64_t id = 0;
    std::string by;
    int size = 15, color = 0;
    std::int64_t baseMs = 0, incrementMs = 0;
    bool rated = false;
    std::string to;
};

struct GameSummary {
    std::int64_t id = 0;
    std::string red, green;
    int size = 15;
    std::int64_t baseMs = 0, incrementMs = 0;
    bool rated = false;
    std::int64_t seq = 0;
    bool over = false;
    int result = 0;
    EndReason reason = EndReason::None;
    int capturedRed = 0, capturedGreen = 0;
};

struct PlayerRating {
    std::string name;
    double rating = 1500, deviation = 350;
    int games = 0;
};

// A capture's ring: its crossings (col, row) in order along it.
using Outline = std::vector<std::pair<int, int>>;
// Crossings as (col, row), in no particular order.
using Crossings = std::vector<std::pair<int, int>>;

struct ClockPair {
    std::int64_t red = 0, green = 0;
};

struct RatingChange {
    double rating = 0, deviation = 0, change = 0;
};

// --- Answers: {"id": ID, "ok": ...} or {"id": ID, "error": ...} ---
std::string AnswerEmpty(std::optional<std::int64_t> id);
std::string AnswerError(std::optional<std::int64_t> id, ErrorCode code);
std::string AnswerSignedIn(std::int64_t id, const std::string& name, const std::string& token);
std::string AnswerName(std::int64_t id, const std::string& name);
std::string AnswerNumber(std::int64_t id, const char* key, std::int64_t value);
std::string AnswerLobby(std::int64_t id, const std::vector<SeekInfoOut>& seeks, const std::vector<GameSummary>& games);
std::string AnswerGames(std::int64_t id, const std::vector<GameSummary>& games);
std::string AnswerGame(std::int64_t id, const GameSummary& game);
std::string AnswerLeaderboard(std::int64_t id, const std::vector<PlayerRating>& players);

// --- Events ---
std::string EventWelcome(const std::string& serverName);
std::string EventSeekAdded(const SeekInfoOut& seek);
std::string EventSeekRemoved(std::int64_t seek);
std::string EventGameAdded(const GameSummary& game);
std::string EventGameRemoved(std::int64_t game);

std::string EventStart(std::int64_t game, std::int64_t seq, const GameSummary& g, const ClockPair& clocks);
std::string EventDot(std::int64_t game, std::int64_t seq, int side, int col, int row,
                     const std::vector<Outline>& captures, int capturedRed, int capturedGreen,
                     const ClockPair& clocks, int toMove, const Crossings& taken = {},
                     const Crossings& freed = {});
std::string EventOffer(std::int64_t game, std::int64_t seq, const char* kind, int by);
std::string EventEnd(std::int64_t game, std::int64_t seq, int result, EndReason reason, int capturedRed,
                     int capturedGreen, const ClockPair& clocks, const std::optional<std::pair<RatingChange, RatingChange>>& ratings);

}  // namespace kn::online
