// What the server keeps, behind an interface: the Qt server keeps it in
// SQLite or PostgreSQL (server/sql_storage.*), the tests in memory
// (memory_storage.h). The database is the authority for every game: the
// server writes each event here and tells no one of it until Commit has
// made it durable, and a server started again rebuilds its live games
// from the events.
//
// Writes open a transaction that Commit ends; reads see what was written
// before it. Every event row is unique by (game, seq): a second row with the
// same pair fails the commit.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "online/glicko2.h"
#include "online/online_game.h"
#include "online/wire.h"

namespace kn::online {

enum class AccountKind : std::uint8_t { Registered = 0, Guest = 1, Bot = 2 };

struct Account {
    std::int64_t id = 0;
    std::string name, key;  // key: NameKey(name), unique
    std::string passwordHash;
    AccountKind kind = AccountKind::Registered;
    Glicko glicko;
    int games = 0;  // rated games played
};

struct GameRow {
    std::int64_t id = 0;
    std::int64_t red = 0, green = 0;  // account ids
    std::string redName, greenName;
    GameSetup setup;
    bool over = false;
    int result = 0;
    EndReason reason = EndReason::None;
    int capturedRed = 0, capturedGreen = 0;
    std::int64_t seq = 0;  // the last event's number
    std::int64_t startedUnix = 0;  // when it started, in seconds since 1970 (set by the storage)
};

enum class EventKind : std::uint8_t { Start = 0, Dot = 1, Offer = 2, Decline = 3, End = 4 };

struct EventRow {
    std::int64_t game = 0, seq = 0;
    EventKind kind = EventKind::Start;
    int side = 0, col = 0, row = 0;
    ClockPair clocks;
    std::string body;  // the event as sent
};

class Storage {
public:
    virtual ~Storage() = default;

    virtual std::optional<Account> AccountByKey(const std::string& key) = 0;
    virtual std::optional<Account> AccountById(std::int64_t id) = 0;
    // Adds the account and returns its id; 0 when its key is taken.
    virtual std::int64_t AddAccount(const Account& account) = 0;
    virtual void SaveRating(std::int64_t account, const Glicko& glicko, int games) = 0;

    virtual void AddToken(const std::string& digest, std::int64_t account) = 0;
    virtual std::optional<std::int64_t> TokenAccount(const std::string& digest) = 0;
    virtual void RevokeToken(const std::string& digest) = 0;

    // Adds a live game and returns its id.
    virtual std::int64_t AddGame(const GameRow& game) = 0;
    virtual void AddEvent(const EventRow& event) = 0;
    // The game as it ended (over, result, reason, score, last seq).
    virtual void FinishGame(const GameRow& game) = 0;
    virtual std::optional<GameRow> Game(std::int64_t id) = 0;
    virtual std::vector<GameRow> LiveGames() = 0;
    // Events with seq > since, in order.
    virtual std::vector<EventRow> Events(std::int64_t game, std::int64_t since) = 0;
    // The account's finished games, newest first.
    virtual std::vector<GameRow> FinishedGames(std::int64_t account, int limit) = 0;
    // Registered accounts with a rated game, best rating first.
    virtual std::vector<PlayerRating> Leaderboard(int limit) = 0;

    // Makes every write since the last commit durable; false when it could
    // not (nothing written since is kept then).
    virtual bool Commit() = 0;
    // True while the database answers.
    virtual bool Healthy() = 0;
};

}  // namespace kn::online
