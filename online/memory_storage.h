// Storage kept in memory, for the tests and the fuzz target: what Commit
// made durable is kept apart from what was written since, so a test can
// drop the uncommitted part as a killed server would (Crash), or make the
// next commit fail.
#pragma once

#include <map>

#include "online/storage.h"

namespace kn::online {

class MemoryStorage final : public Storage {
public:
    std::optional<Account> AccountByKey(const std::string& key) override;
    std::optional<Account> AccountById(std::int64_t id) override;
    std::int64_t AddAccount(const Account& account) override;
    void SaveRating(std::int64_t account, const Glicko& glicko, int games) override;
    void AddToken(const std::string& digest, std::int64_t account) override;
    std::optional<std::int64_t> TokenAccount(const std::string& digest) override;
    void RevokeToken(const std::string& digest) override;
    std::int64_t AddGame(const GameRow& game) override;
    void AddEvent(const EventRow& event) override;
    void FinishGame(const GameRow& game) override;
    std::optional<GameRow> Game(std::int64_t id) override;
    std::vector<GameRow> LiveGames() override;
    std::vector<EventRow> Events(std::int64_t game, std::int64_t since) override;
    std::vector<GameRow> FinishedGames(std::int64_t account, int limit) override;
    std::vector<PlayerRating> Leaderboard(int limit) override;
    bool Commit() override;
    bool Healthy() override { return true; }

    // Forgets everything written since the last commit.
    void Crash() { open_ = durable_; }
    void FailNextCommit() { failNext_ = true; }
    int Commits() const { return commits_; }
    // Every committed event of a game, in order.
    std::vector<EventRow> CommittedEvents(std::int64_t game) const;

private:
    struct Data {
        std::map<std::int64_t, Account> accounts;
        std::map<std::string, std::int64_t> tokens;
        std::map<std::int64_t, GameRow> games;
        std::map<std::pair<std::int64_t, std::int64_t>, EventRow> events;
        std::int64_t nextAccount = 1, nextGame = 1;
        bool duplicate = false;  // an event's (game, seq) was written twice
    };
    Data open_, durable_;
    bool failNext_ = false;
    int commits_ = 0;
};

}  // namespace kn::online
