/*
 * Keeps two whole copies of the data. The Storage methods read and write open_, so uncommitted
 * rows are seen at once; Commit copies open_ over durable_, or on failure durable_ back over
 * open_. The id counters are part of the copied data, so ids given out since the last commit are
 * given out again after a rollback.
 */
#include "online/memory_storage.h"

#include <algorithm>

namespace kn::online {

std::optional<Account> MemoryStorage::AccountByKey(const std::string& key) {
    for (const auto& [id, a] : open_.accounts)
        if (a.key == key) return a;
    return std::nullopt;
}

std::optional<Account> MemoryStorage::AccountById(std::int64_t id) {
    const auto it = open_.accounts.find(id);
    if (it == open_.accounts.end()) return std::nullopt;
    return it->second;
}

std::int64_t MemoryStorage::AddAccount(const Account& account) {
    // Keys are unique among accounts. 0 can mean refusal because ids start at 1.
    if (AccountByKey(account.key)) return 0;
    Account a = account;
    a.id = open_.nextAccount++;
    open_.accounts[a.id] = a;
    return a.id;
}

void MemoryStorage::SaveRating(std::int64_t account, const Glicko& glicko, int games) {
    const auto it = open_.accounts.find(account);
    if (it == open_.accounts.end()) return;
    it->second.glicko = glicko;
    it->second.games = games;
}

void MemoryStorage::AddToken(const std::string& digest, std::int64_t account) { open_.tokens[digest] = account; }

std::optional<std::int64_t> MemoryStorage::TokenAccount(const std::string& digest) {
    const auto it = open_.tokens.find(digest);
    if (it == open_.tokens.end()) return std::nullopt;
    return it->second;
}

void MemoryStorage::RevokeToken(const std::string& digest) { open_.tokens.erase(digest); }

std::int64_t MemoryStorage::AddGame(const GameRow& game) {
    GameRow g = game;
    g.id = open_.nextGame++;
    open_.games[g.id] = g;
    return g.id;
}

void MemoryStorage::AddEvent(const EventRow& event) {
    const auto key = std::make_pair(event.game, event.seq);
    // A repeated (game, seq) still replaces the row, but the flag makes the next Commit fail, and
    // with it everything written since the last one.
    if (open_.events.count(key)) open_.duplicate = true;
    open_.events[key] = event;
    const auto it = open_.games.find(event.game);
    // The game's seq never moves back here: event 7 written after event 9 leaves it at 9.
    if (it != open_.games.end()) it->second.seq = std::max(it->second.seq, event.seq);
}

void MemoryStorage::FinishGame(const GameRow& game) {
    const auto it = open_.games.find(game.id);
    if (it == open_.games.end()) return;
    GameRow& g = it->second;
    // Only the outcome and the last seq are taken from the argument; the players, setup and start
    // stay as AddGame stored them.
    g.over = true;
    g.result = game.result;
    g.reason = game.reason;
    g.capturedRed = game.capturedRed;
    g.capturedGreen = game.capturedGreen;
    g.seq = game.seq;
}

std::optional<GameRow> MemoryStorage::Game(std::int64_t id) {
    const auto it = open_.games.find(id);
    if (it == open_.games.end()) return std::nullopt;
    return it->second;
}

std::vector<GameRow> MemoryStorage::LiveGames() {
    std::vector<GameRow> out;
    for (const auto& [id, g] : open_.games)
        if (!g.over) out.push_back(g);
    return out;
}

std::vector<EventRow> MemoryStorage::Events(std::int64_t game, std::int64_t since) {
    std::vector<EventRow> out;
    // Keys sort by game, then seq, so upper_bound lands on the first event after since: with
    // events 3, 4, 5 and since 4, only 5 is returned. The walk ends where the next game's keys
    // begin.
    for (auto it = open_.events.upper_bound({game, since}); it != open_.events.end() && it->first.first == game; ++it)
        out.push_back(it->second);
    return out;
}

std::vector<GameRow> MemoryStorage::FinishedGames(std::int64_t account, int limit) {
    std::vector<GameRow> out;
    // Walks from the highest id down, so the games added last come first and the limit drops the
    // oldest.
    for (auto it = open_.games.rbegin(); it != open_.games.rend() && static_cast<int>(out.size()) < limit; ++it)
        if (it->second.over && (it->second.red == account || it->second.green == account)) out.push_back(it->second);
    return out;
}

std::vector<PlayerRating> MemoryStorage::Leaderboard(int limit) {
    std::vector<PlayerRating> out;
    for (const auto& [id, a] : open_.accounts)
        if (a.kind != AccountKind::Guest && a.games > 0) out.push_back({a.name, a.glicko.rating, a.glicko.deviation, a.games});
    // Accounts were gathered in id order, and the stable sort keeps that order among equal
    // ratings.
    std::stable_sort(out.begin(), out.end(), [](const auto& x, const auto& y) { return x.rating > y.rating; });
    if (static_cast<int>(out.size()) > limit) out.resize(limit);
    return out;
}

bool MemoryStorage::Commit() {
    // A requested failure is used up by one Commit. Copying durable_ back also clears the
    // duplicate flag, which is never set in a committed copy, so the next Commit can succeed.
    if (failNext_ || open_.duplicate) {
        failNext_ = false;
        open_ = durable_;
        return false;
    }
    durable_ = open_;
    ++commits_;
    return true;
}

std::vector<EventRow> MemoryStorage::CommittedEvents(std::int64_t game) const {
    std::vector<EventRow> out;
    // Reads durable_, unlike Events, so events still waiting for a Commit are left out.
    for (const auto& [key, e] : durable_.events)
        if (key.first == game) out.push_back(e);
    return out;
}

}  // namespace kn::online
