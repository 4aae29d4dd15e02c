// The server's storage in a database through QtSql: SQLite (QSQLITE, one
// file) or PostgreSQL (QPSQL), with the same schema, brought up to date at
// start by numbered migrations (schema_version holds the last applied).
//
// Every query binds its values; none is built from a client's text. Writes
// open a transaction that Commit ends, so the messages handled between two
// flushes share one durable commit. SQLite runs in WAL mode with
// synchronous=FULL, which syncs the log on every commit: a commit that
// returned survives a crash of the process and of the machine.
#pragma once

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <memory>

#include "online/storage.h"

namespace kn::server {

class SqlStorage final : public online::Storage {
public:
    // spec: "sqlite:PATH" or "postgresql://USER@HOST:PORT/DB" (a password,
    // when one is needed, from PGPASSWORD or ~/.pgpass, never the command
    // line). Open says why it failed in error.
    static std::unique_ptr<SqlStorage> Open(const QString& spec, QString& error);
    ~SqlStorage() override;

    std::optional<online::Account> AccountByKey(const std::string& key) override;
    std::optional<online::Account> AccountById(std::int64_t id) override;
    std::int64_t AddAccount(const online::Account& account) override;
    void SaveRating(std::int64_t account, const online::Glicko& glicko, int games) override;
    void AddToken(const std::string& digest, std::int64_t account) override;
    std::optional<std::int64_t> TokenAccount(const std::string& digest) override;
    void RevokeToken(const std::string& digest) override;
    std::int64_t AddGame(const online::GameRow& game) override;
    void AddEvent(const online::EventRow& event) override;
    void FinishGame(const online::GameRow& game) override;
    std::optional<online::GameRow> Game(std::int64_t id) override;
    std::vector<online::GameRow> LiveGames() override;
    std::vector<online::EventRow> Events(std::int64_t game, std::int64_t since) override;
    std::vector<online::GameRow> FinishedGames(std::int64_t account, int limit) override;
    std::vector<online::PlayerRating> Leaderboard(int limit) override;
    bool Commit() override;
    bool Healthy() override;

    const QString& LastError() const { return lastError_; }

private:
    SqlStorage(QSqlDatabase db, bool postgres);
    bool Migrate(QString& error);
    // Opens the write transaction if none is open.
    void Begin();
    bool Exec(QSqlQuery& q);
    QSqlQuery& Prepared(int which, const char* sql);
    std::vector<online::GameRow> Games(QSqlQuery& q);

    QSqlDatabase db_;
    QString connection_;
    bool postgres_ = false;
    bool inTransaction_ = false;
    bool failed_ = false;  // a write failed since the last commit
    QString lastError_;
    std::vector<std::unique_ptr<QSqlQuery>> prepared_;
};

}  // namespace kn::server
