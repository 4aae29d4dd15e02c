// The client's side of the game server's protocol (docs/PROTOCOL.md), with
// no transport: the owner feeds it the server's messages (Receive) and the
// connection's comings and goings, and sends what TakeOutgoing hands out.
// The window, `krannovelt-cli bot` and the load tool share it.
//
// What it keeps:
//   - Requests with their ids. Every answer is matched to its request; a
//     refused one comes back as a Refused notice with the server's code and
//     Russian text.
//   - The account: the token of the last sign-in, so that a new connection
//     signs in again with `resume` by itself.
//   - The games it follows (played or watched): the last `seq` seen, the
//     clocks with the moment they arrived, an open offer, the end, and a
//     replica of the game built from the dot events by the game's own rules
//     (match::GameRecord). Every dot event is played on the replica; when
//     the replica's captures or score differ from the event's, the session
//     says so (a Mismatch notice) and keeps the server's word for the
//     score.
//   - The lobby: the open seeks and live games, kept up to date by events.
//
// After a reconnect (Connected once more) it sends, before anything else:
// `resume` with the token, `lobby` when the lobby was followed, `watch` with
// `since` the last seq seen for every game not over, and again every `play`
// whose answer was lost, with the same `after`, so the server plays it once
// at most. Other requests whose answers were lost are refused locally
// (code "disconnected"): a seek posted twice is worse than one not posted.
//
// Events are applied in seq order: an event seen before is dropped, one
// that skips a number asks for the game again from the last seq seen.
// Nothing the server sends can make the session read outside a table: every
// field is checked, and a message that does not parse is a Protocol notice.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "match/game_record.h"
#include "online/client_wire.h"

namespace kn::online {

// The clocks to show: the running side counted down from the event's
// arrival; the server's figure is the one that counts.
struct ClockTimes {
    std::int64_t redMs = 0, greenMs = 0;
    int running = 0;  // the side whose clock runs, 0 when none
};

// A game the session follows, as its events built it.
struct FollowedGame {
    GameSummary info;  // as the server last said, with seq the last applied
    int mySide = 0;            // 0: watched, not played
    std::int64_t lastSeq = 0;  // the last event applied
    bool started = false;      // its start event was applied
    match::GameRecord replica;
    std::int64_t clockRed = 0, clockGreen = 0, clocksAtMs = 0;
    int toMove = 0;   // whose clock runs; 0 before the start and after the end
    int offerBy = 0;  // the side whose offer to end is open
    bool mismatch = false;
};

struct Notice {
    enum class Kind {
        Welcome,      // text: the server's name
        SignedIn,     // text: the account's name
        SignedOut,    // after logout, or a token the server no longer knows
        Refused,      // code, text: the request `request` (its type) was refused; game when it had one
        LobbyChanged,
        GameOpened,   // game: a game is followed now (its state loaded; its events follow)
        Started,      // game: its start event applied (Red to move)
        Dot,          // game, side, col, row: a dot applied to the replica
        Offer,        // game, side: an offer to end
        Declined,     // game, side: the offer was declined
        Ended,        // game: the end event applied (its info holds the result and the reason)
        Mismatch,     // game, text: the replica disagrees with the server
        SeekPosted,   // id: the seek's number
        Protocol,     // text: a message that could not be read
    };
    Kind kind = Kind::Protocol;
    std::int64_t game = 0, id = 0;
    int side = 0, col = 0, row = 0;
    std::string request, code, text;
};

class ClientSession {
public:
    ClientSession() = default;

    // --- The connection (called by the transport) ---
    // A socket is open: queues the re-sync described above first.
    void Connected();
    // The socket is gone: lost answers are handled as described above.
    std::vector<Notice> Disconnected();
    bool IsConnected() const { return connected_; }
    // The messages to send now, in order (each one JSON object).
    std::vector<std::string> TakeOutgoing();
    // One message from the server; nowMs is a steady clock's milliseconds,
    // the moment the clocks it carries start counting from.
    std::vector<Notice> Receive(const std::string& text, std::int64_t nowMs);

    // --- Requests (each returns its id) ---
    std::int64_t Guest();
    std::int64_t Register(const std::string& name, const std::string& password);
    std::int64_t Login(const std::string& name, const std::string& password);
    // Register, and when the name is taken, log in with the same password.
    std::int64_t SignIn(const std::string& name, const std::string& password);
    std::int64_t Logout();
    std::int64_t FollowLobby();
    std::int64_t PostSeek(int size, const std::string& color, std::int64_t baseMs, std::int64_t incrementMs,
                          bool rated, const std::string& to);
    std::int64_t CancelSeek(std::int64_t seek);
    std::int64_t AcceptSeek(std::int64_t seek);
    // Follows a game from the last seq seen; 0 (nothing sent) when it is
    // followed or asked for already.
    std::int64_t Watch(std::int64_t game);
    std::int64_t Unwatch(std::int64_t game);
    std::int64_t Play(std::int64_t game, int col, int row);
    std::int64_t Resign(std::int64_t game);
    std::int64_t OfferEnd(std::int64_t game);
    std::int64_t AcceptEnd(std::int64_t game);
    std::int64_t DeclineEnd(std::int64_t game);

    // --- What it knows ---
    bool SignedIn() const { return !token_.empty(); }
    const std::string& Name() const { return name_; }
    const std::map<std::int64_t, SeekInfoOut>& Seeks() const { return seeks_; }
    const std::map<std::int64_t, GameSummary>& LiveGames() const { return liveGames_; }
    const FollowedGame* Game(std::int64_t id) const;
    const std::map<std::int64_t, FollowedGame>& Games() const { return games_; }
    ClockTimes Clocks(std::int64_t game, std::int64_t nowMs) const;
    // How many requests wait for their answers.
    std::size_t Unanswered() const { return pending_.size(); }

private:
    struct Pending {
        Request request;
        std::string text;  // the message as sent, for a play sent again
        bool registerThenLogin = false;
        bool sent = false;
    };

    // Queues a request and returns its id.
    std::int64_t Send(const Request& request);
    std::int64_t WatchSince(std::int64_t game, std::int64_t since);
    void Answered(const ServerMessage& m, std::vector<Notice>& out);
    void Event(const ServerMessage& m, std::int64_t nowMs, std::vector<Notice>& out);
    void GameEvent(FollowedGame& g, const ServerMessage& m, std::int64_t nowMs, std::vector<Notice>& out);
    void ApplyDot(FollowedGame& g, const ServerMessage& m, std::vector<Notice>& out);
    FollowedGame& Follow(const GameSummary& info);

    bool connected_ = false;
    std::int64_t nextId_ = 1;
    std::string name_, token_;
    bool followLobby_ = false;
    std::map<std::int64_t, Pending> pending_;
    std::deque<std::int64_t> queued_;     // ids whose messages wait to be sent
    std::set<std::int64_t> watching_;      // games asked for with watch
    std::map<std::int64_t, SeekInfoOut> seeks_;
    std::map<std::int64_t, GameSummary> liveGames_;
    std::map<std::int64_t, FollowedGame> games_;
};

}  // namespace kn::online
