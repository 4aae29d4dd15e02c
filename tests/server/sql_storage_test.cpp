// The server's SQL storage itself: what a commit keeps, what a failed one
// drops, and the (game, seq) key that lets no event number be committed
// twice; over SQLite in a temporary folder, or the PostgreSQL of
// KRANNOVELT_TEST_POSTGRES.
#include <gtest/gtest.h>

#include "server/sql_storage.h"
#include "server_process.h"

namespace kn::test {
namespace {

using online::EventKind;
using online::EventRow;

struct Opened {
    QTemporaryDir dir;
    std::unique_ptr<server::SqlStorage> storage;
    QString database;  // the --database text it was opened with
};

std::unique_ptr<Opened> OpenStorage() {
    auto o = std::make_unique<Opened>();
    o->database = TestDatabase(o->dir);
    QString error;
    o->storage = server::SqlStorage::Open(o->database, error);
    EXPECT_TRUE(o->storage) << error.toStdString();
    return o;
}

std::int64_t AGame(online::Storage& s) {
    online::Account red, green;
    red.name = red.key = "red-one";
    green.name = green.key = "green-one";
    online::GameRow g;
    g.red = s.AddAccount(red);
    g.green = s.AddAccount(green);
    g.setup = {10, 60'000, 0, false};
    return s.AddGame(g);
}

EventRow Event(std::int64_t game, std::int64_t seq, int col) {
    EventRow e;
    e.game = game;
    e.seq = seq;
    e.kind = seq == 1 ? EventKind::Start : EventKind::Dot;
    e.side = seq % 2 == 0 ? 1 : 2;
    e.col = col;
    e.row = 3;
    e.clocks = {1000 * seq, 2000 * seq};
    e.body = "{\"seq\":" + std::to_string(seq) + ",\"name\":\"Ёж\"}";
    return e;
}

TEST(SqlStorage, ACommitKeepsTheEventsInOrderAndAStartAgainReadsThem) {
    auto o = OpenStorage();
    ASSERT_TRUE(o->storage);
    const std::int64_t game = AGame(*o->storage);
    // More events than one insert takes, in one commit.
    for (std::int64_t seq = 1; seq <= 150; ++seq) o->storage->AddEvent(Event(game, seq, static_cast<int>(seq % 10 + 1)));
    ASSERT_TRUE(o->storage->Commit());
    o->storage.reset();
    QString error;
    auto again = server::SqlStorage::Open(o->database, error);
    ASSERT_TRUE(again) << error.toStdString();
    const auto events = again->Events(game, 100);
    ASSERT_EQ(events.size(), 50u);
    for (std::size_t i = 0; i < events.size(); ++i) {
        const EventRow want = Event(game, 101 + static_cast<std::int64_t>(i), static_cast<int>((101 + i) % 10 + 1));
        EXPECT_EQ(events[i].seq, want.seq);
        EXPECT_EQ(events[i].col, want.col);
        EXPECT_EQ(events[i].clocks.green, want.clocks.green);
        EXPECT_EQ(events[i].body, want.body);
    }
    EXPECT_EQ(again->LiveGames().size(), 1u);
}

TEST(SqlStorage, ASecondEventWithTheSameNumberFailsTheCommitAndKeepsNothingOfIt) {
    auto o = OpenStorage();
    ASSERT_TRUE(o->storage);
    const std::int64_t game = AGame(*o->storage);
    o->storage->AddEvent(Event(game, 1, 1));
    ASSERT_TRUE(o->storage->Commit());
    o->storage->AddEvent(Event(game, 2, 5));
    o->storage->AddEvent(Event(game, 2, 6));
    EXPECT_FALSE(o->storage->Commit());
    const auto events = o->storage->Events(game, 0);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].seq, 1);
    // The storage goes on: the right next event commits.
    o->storage->AddEvent(Event(game, 2, 5));
    EXPECT_TRUE(o->storage->Commit());
    EXPECT_EQ(o->storage->Events(game, 0).size(), 2u);
}

}  // namespace
}  // namespace kn::test
