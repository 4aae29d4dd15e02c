// The game server's logic with no transport: connections come and go and
// their text messages are handed in (Handle), the clocks are looked at
// (Tick), and what is to be sent comes out of Flush, which first commits
// to the database every write the handled messages made. So an answer or
// an event leaves only once what it tells is durable, and all the messages
// handled between two flushes share one commit (the transport flushes
// after a short batching window).
//
// Shaped like match::ProtocolSession: messages in, replies out; a refused
// request changes nothing. The rules are OnlineGame's (the game's own), the
// wire is wire.h's, the storage is the Storage interface; time is a steady
// clock's milliseconds handed in by the caller.
//
// Connections: each has an address (for the limits), at most one signed-in
// account, the lobby's events or not, and the games it watches. A player
// is away while no connection of its account is open; away more than
// abandonMs while its own clock runs, it loses the game. The seeks of a
// player that goes away are taken down.
//
// Bots: with settings.bots the accounts named by the levels' table answer
// the seeks addressed to them at once; when a bot is to move, a BotJob is
// handed out (TakeBotJobs) and its dot comes back through BotPlayed, down
// the same path as a player's play.
//
// Passwords: hashing one (register) or checking one (login) takes argon2id
// about a tenth of a second, so the core does neither itself. The request
// is checked (the limits, the name) and a PasswordJob handed out
// (TakePasswordJobs); the transport works it out on another thread
// (RunPasswordJob) and hands the result back through PasswordChecked, which
// completes the sign-in and answers. Meanwhile the other connections' requests
// are answered as usual; the answer of a connection that closed is dropped.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "match/move_choice.h"
#include "online/online_game.h"
#include "online/storage.h"
#include "online/wire.h"

namespace kn::online {

struct CoreSettings {
    std::string serverName = "Krannovelt 1.0.0.25";
    std::int64_t abandonMs = 60'000;
    int loginsPerMinute = 10;         // register and login, per address
    int connectionsPerAddress = 100;
    double requestsPerSecond = 50;    // per connection, refilled continuously
    double requestBurst = 200;        // per connection, at once
    std::size_t maxMessageBytes = kMaxMessageBytes;
    int seeksPerAccount = 10;
    bool bots = false;
    std::function<void(const std::string&)> log;  // one line per event; never a secret
};

struct Outgoing {
    std::int64_t connection = 0;
    std::string text;
    int closeCode = 0;            // not 0: close the socket with this code after the text
    std::int64_t receivedMs = -1;  // a play's answer: when the play came in
};

struct BotJob {
    std::int64_t game = 0, afterSeq = 0;
    int side = 0;
    match::EngineKind kind = match::EngineKind::Level2;
    int timeMs = 0;
    std::shared_ptr<const match::GameRecord> record;
};

struct BotMove {
    std::int64_t game = 0, afterSeq = 0;
    int side = 0, col = 0, row = 0;
};

// A password to hash (hash empty: a registration) or to check against its
// stored hash (a login). The password is a secret: never logged.
struct PasswordJob {
    std::int64_t ticket = 0;
    std::string password;
    std::string hash;
};

struct PasswordResult {
    std::int64_t ticket = 0;
    bool ok = false;   // hashed, or the password matches
    std::string hash;  // a registration's new hash
};

// The job's argon2id work; it may run on any thread.
PasswordResult RunPasswordJob(const PasswordJob& job);

class ServerCore {
public:
    ServerCore(Storage& storage, CoreSettings settings);

    // Rebuilds the live games from the storage (their clocks run again from
    // now) and makes the bots' accounts; false when the storage failed.
    bool Load(std::int64_t nowMs);

    // A new connection from address; false (and it should be closed, after
    // the queued refusal) when the address has too many.
    bool Open(std::int64_t connection, const std::string& address, std::int64_t nowMs);
    void Close(std::int64_t connection, std::int64_t nowMs);
    // One text message of a connection.
    void Handle(std::int64_t connection, std::string_view text, std::int64_t nowMs);
    // Ends the games whose clock ran out or whose player is away too long.
    void Tick(std::int64_t nowMs);
    // A bot's dot, worked out from a job.
    void BotPlayed(const BotMove& move, std::int64_t nowMs);
    std::vector<BotJob> TakeBotJobs();
    // The passwords to hash or check, and each one's result.
    std::vector<PasswordJob> TakePasswordJobs();
    void PasswordChecked(const PasswordResult& result, std::int64_t nowMs);

    // Commits what was written and appends what may be sent now to out;
    // false when the commit failed (nothing is sent then: the server must
    // stop, and a new start rebuilds everything from the database).
    bool Flush(std::vector<Outgoing>& out);
    bool HasOutput() const { return !held_.empty() || dirty_ || !passwordJobs_.empty(); }

    // For the metrics and the logs.
    std::size_t Connections() const { return connections_.size(); }
    std::size_t LiveGameCount() const { return games_.size(); }
    std::uint64_t DotsAccepted() const { return dotsAccepted_; }
    // The time of the earliest deadline among live games; 0 when none.
    std::int64_t NextDeadline() const;

private:
    struct Connection {
        std::int64_t id = 0;
        std::string address;
        std::int64_t account = 0;
        std::string tokenDigest;
        bool lobby = false;
        std::set<std::int64_t> watching;
        double tokens = 0;
        std::int64_t refilledMs = 0;
    };
    struct Player {
        std::int64_t id = 0;
        std::string name;
        AccountKind kind = AccountKind::Registered;
        int connections = 0;
        std::vector<std::int64_t> sockets;  // the connections signed in as it
        std::int64_t awaySinceMs = 0;
        int seeks = 0;
        match::EngineKind bot = match::EngineKind::Level2;  // for kind Bot
    };
    struct Seek {
        std::int64_t id = 0, by = 0, to = 0;
        int size = 15, color = 0;
        std::int64_t baseMs = 0, incrementMs = 0;
        bool rated = false;
    };
    // A register or login waiting for its password's job.
    struct PendingSignIn {
        std::int64_t connection = 0, requestId = 0;
        RequestType type = RequestType::Login;
        std::string name;          // a registration's
        std::int64_t account = 0;  // a login's
    };
    struct LiveGame {
        std::int64_t id = 0, red = 0, green = 0;
        std::int64_t seq = 0;
        OnlineGame game;
        std::unordered_set<std::int64_t> watchers;
        explicit LiveGame(const GameSetup& setup) : game(setup) {}
    };

    void Dispatch(std::int64_t cid, Connection& c, const Request& r, std::int64_t nowMs);
    void SignIn(std::int64_t cid, Connection& c, const Request& r, std::int64_t nowMs);
    // A new token for the account, the connection signed in with it, answered.
    void CompleteSignIn(std::int64_t cid, Connection& c, std::int64_t requestId, const Account& a,
                        std::int64_t nowMs);
    void AskPassword(PendingSignIn pending, std::string password, std::string hash);
    void LobbyRequest(std::int64_t cid, Connection& c, const Request& r, std::int64_t nowMs);
    void GameRequest(std::int64_t cid, Connection& c, const Request& r, std::int64_t nowMs);
    void PostSeek(std::int64_t cid, Connection& c, const Request& r, std::int64_t nowMs);
    void AcceptSeek(std::int64_t cid, Connection& c, const Request& r, std::int64_t nowMs);
    void Watch(std::int64_t cid, Connection& c, const Request& r);
    void PlayRequest(std::int64_t cid, Connection& c, const Request& r, std::int64_t nowMs);

    // The account's presence and name, loaded once.
    Player* PlayerOf(std::int64_t account);
    void Attach(Connection& c, std::int64_t account, const std::string& digest, std::int64_t nowMs);
    void Detach(Connection& c, std::int64_t nowMs);
    bool LoginAllowed(const std::string& address, std::int64_t nowMs);

    std::int64_t StartGame(const Seek& seek, std::int64_t acceptor, std::int64_t nowMs);
    // Plays an allowed dot with its events; played(seq) is called once the
    // dot's event is written, before the game's end if the dot ends it.
    std::int64_t PlayDot(LiveGame& g, int side, int col, int row, std::int64_t nowMs,
                         const std::function<void(std::int64_t)>& played);
    void EndGame(LiveGame& g, EndReason reason, int winner, std::int64_t nowMs);
    void AppendEvent(LiveGame& g, EventKind kind, int side, int col, int row, const ClockPair& clocks,
                     std::string body);
    void AskBot(LiveGame& g);
    void RemoveSeek(std::int64_t seek);
    GameSummary Summary(const LiveGame& g) const;
    GameSummary Summary(const GameRow& g) const;
    SeekInfoOut SeekOut(const Seek& s);
    int SideOf(const LiveGame& g, std::int64_t account) const;

    void Send(std::int64_t cid, std::string text, std::int64_t receivedMs = -1);
    void ToLobby(const std::string& text);
    void Log(const std::string& line) const;

    Storage& storage_;
    CoreSettings settings_;
    std::unordered_map<std::int64_t, Connection> connections_;
    std::unordered_map<std::string, int> perAddress_;
    std::unordered_map<std::string, std::deque<std::int64_t>> logins_;
    std::unordered_map<std::int64_t, Player> players_;
    std::unordered_set<std::int64_t> lobby_;
    std::map<std::int64_t, Seek> seeks_;
    std::map<std::int64_t, std::unique_ptr<LiveGame>> games_;
    std::vector<BotJob> botJobs_;
    std::vector<PasswordJob> passwordJobs_;
    std::map<std::int64_t, PendingSignIn> pendingSignIns_;  // by ticket
    std::int64_t nextTicket_ = 1;
    std::vector<Outgoing> held_;
    bool dirty_ = false;
    std::int64_t nextSeek_ = 1;
    std::uint64_t dotsAccepted_ = 0;
};

}  // namespace kn::online
