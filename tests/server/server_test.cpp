// The game server as a real process on 127.0.0.1, driven by WebSocket
// clients: whole games with every way a game ends, the refusals, a client
// that comes back, a server killed with kill -9 and started again, the
// bots, the limits and the HTTP side. The database is SQLite in a
// temporary folder, or the PostgreSQL named by KRANNOVELT_TEST_POSTGRES.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTcpSocket>
#include <algorithm>
#include <numeric>
#include <random>

#include "history/saved_game.h"
#include "match/game_record.h"
#include "server_process.h"

namespace kn::test {
namespace {

// A GET over a plain socket: the whole response, head and body.
std::string HttpGet(quint16 port, const std::string& path) {
    // An empty string stands for a failed connection; Body then gives an empty string too, so the
    // comparisons in the tests fail instead of crashing.
    QTcpSocket s;
    s.connectToHost("127.0.0.1", port);
    if (!s.waitForConnected(5000)) return {};
    s.write(QByteArray::fromStdString("GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n"));
    QByteArray all;
    QElapsedTimer t;
    t.start();
    // The length header is not read: the response ends when the server closes the connection, or
    // after five seconds if it does not.
    while (t.elapsed() < 5000 && s.state() == QAbstractSocket::ConnectedState) {
        s.waitForReadyRead(100);
        all += s.readAll();
    }
    // Takes what was still buffered when the connection closed and ended the loop.
    all += s.readAll();
    return all.toStdString();
}

std::string Body(const std::string& response) {
    // The first blank line ends the head; the 4 skips the two line ends themselves.
    const auto at = response.find("\r\n\r\n");
    return at == std::string::npos ? std::string{} : response.substr(at + 4);
}

// An unrated seek with one minute a side and no increment unless told otherwise; `color` is the
// colour the seeker wants.
json Seek(int size, const std::string& color, std::int64_t baseMs = 60'000, std::int64_t incrementMs = 0) {
    return {{"type", "seek"}, {"size", size}, {"color", color}, {"base_ms", baseMs}, {"increment_ms", incrementMs},
            {"rated", false}};
}
json Play(std::int64_t game, int col, int row) { return {{"type", "play"}, {"game", game}, {"col", col}, {"row", row}}; }
json About(const char* type, std::int64_t game) { return {{"type", type}, {"game", game}}; }

// The name and token are kept in the client, where they outlive a Drop, so a test can reconnect
// and resume as the same player.
bool Guest(Client& c, const ServerProcess& server) {
    if (!c.Connect(server.Url())) return false;
    const json a = c.Ask({{"type", "guest"}});
    if (Code(a) != "ok") return false;
    c.name = a["ok"]["name"];
    c.token = a["ok"]["token"];
    return true;
}

// Red's seek accepted by Green; both watch the game. Its id.
std::int64_t StartGame(Client& red, Client& green, json seek) {
    const json s = red.Ask(seek);
    const json g = green.Ask({{"type", "accept_seek"}, {"seek", s["ok"]["seek"]}});
    if (Code(g) != "ok") return 0;
    const std::int64_t game = g["ok"]["game"];
    // Both watch before the first dot is played, so the events of the whole game queue up in both
    // clients.
    red.Ask({{"type", "watch"}, {"game", game}});
    green.Ask({{"type", "watch"}, {"game", game}});
    return game;
}

// The game a game event belongs to (a lobby event's "game" is an object).
std::int64_t GameOf(const json& e) {
    // Returns 0 for an event of no game. The end check comes first because the iterator may not be
    // read when the key is absent.
    const auto it = e.find("game");
    return it != e.end() && it->is_number_integer() && e.contains("seq") ? it->get<std::int64_t>() : 0;
}

// The returned matcher keeps only the pointer to `kind`, so the text must outlive it; the tests
// pass literals.
auto EventOf(std::int64_t game, const char* kind) {
    return [game, kind](const json& e) { return GameOf(e) == game && e.value("event", "") == kind; };
}

// Each test gets a fresh folder and starts its own server through Launch, with the switches it
// needs.
class Server : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    void Launch(QStringList extra = {}) {
        // The database is made once per Launch. A test that restarts the server calls Start on the
        // same object instead, and so finds its data again.
        server = std::make_unique<ServerProcess>(TestDatabase(dir), extra);
        ASSERT_TRUE(server->Start()) << server->Log().toStdString();
    }
    // Declared before the server: members are destroyed in reverse order, so the process is
    // stopped before its folder is deleted.
    QTemporaryDir dir;
    std::unique_ptr<ServerProcess> server;
};

TEST_F(Server, TwoClientsPlayAWhole10x10GameToTheFullBoard) {
    Launch();
    Client red, green, watcher;
    ASSERT_TRUE(Guest(red, *server));
    ASSERT_TRUE(Guest(green, *server));
    ASSERT_TRUE(Guest(watcher, *server));
    const std::int64_t game = StartGame(red, green, Seek(10, "red"));
    ASSERT_NE(game, 0);
    ASSERT_EQ(Code(watcher.Ask({{"type", "watch"}, {"game", game}})), "ok");

    // A local copy of the game, played dot by dot beside the server's, gives the expected capture
    // counts and the expected saved file.
    match::GameRecord reference(10);
    std::vector<int> order(100);
    std::iota(order.begin(), order.end(), 0);
    // A fixed seed, so the same library gives the same game on every run.
    std::shuffle(order.begin(), order.end(), std::mt19937(11));
    int side = 1;
    std::int64_t seq = 1;
    while (!reference.Full()) {
        int col = 0, row = 0;
        // The search starts over for each dot, since captures can close crossings further on.
        // Index k runs along the rows: 37 is column 8, row 4.
        for (const int k : order)
            if (reference.Free(k % 10 + 1, k / 10 + 1)) {
                col = k % 10 + 1;
                row = k / 10 + 1;
                break;
            }
        json p = Play(game, col, row);
        // `after` names the last event the player knows of. The game's start is event 1, so the
        // first dot is sent with 1, and each later one with the number from the previous answer.
        p["after"] = seq;
        const json a = (side == 1 ? red : green).Ask(p);
        ASSERT_EQ(Code(a), "ok") << a.dump();
        ASSERT_TRUE(reference.Play(side, col, row));
        seq = a["ok"]["seq"];
        // Waiting for each dot keeps the watcher in step with the local game, so the counts
        // compared belong to the same position.
        const json dot = watcher.WaitEvent(EventOf(game, "dot"));
        ASSERT_FALSE(dot.is_null());
        EXPECT_EQ(dot["seq"], seq);
        EXPECT_EQ(dot["captured_red"], reference.State().CapturedRed);
        EXPECT_EQ(dot["captured_green"], reference.State().CapturedGreen);
        // Swaps 1 and 2.
        side = 3 - side;
    }
    const json end = watcher.WaitEvent(EventOf(game, "end"));
    ASSERT_FALSE(end.is_null());
    EXPECT_EQ(end["reason"], "full");
    // The end is an event of its own, numbered right after the dot that filled the board.
    EXPECT_EQ(end["seq"], seq + 1);
    // The players have not read their queues during the game; this wait skips the dots collected
    // there.
    for (Client* c : {&red, &green}) EXPECT_FALSE(c->WaitEvent(EventOf(game, "end")).is_null());
    // The finished game as the window saves it, and its SGF record.
    EXPECT_EQ(Body(HttpGet(server->Port(), "/games/" + std::to_string(game) + ".knv")), SavedGameText(reference.State()));
    const std::string sgf = Body(HttpGet(server->Port(), "/games/" + std::to_string(game) + ".sgf"));
    EXPECT_NE(sgf.find("GM[40]"), std::string::npos);
    EXPECT_NE(sgf.find("SZ[10]"), std::string::npos);
    EXPECT_NE(sgf.find(red.name), std::string::npos);
    const json history = watcher.Ask({{"type", "history"}, {"name", red.name}});
    ASSERT_EQ(history["ok"]["games"].size(), 1u);
    EXPECT_EQ(history["ok"]["games"][0]["state"], "over");
}

TEST_F(Server, ResignationAgreementTimeAndAbandonmentEachEndAGame) {
    // One second of absence is enough here to lose, which keeps the last part of the test short.
    Launch({"--abandon-ms", "1000"});
    Client red, green;
    ASSERT_TRUE(Guest(red, *server));
    ASSERT_TRUE(Guest(green, *server));

    // The four endings run one after another with the same two players, so each game must be over
    // before the next starts.
    std::int64_t game = StartGame(red, green, Seek(10, "red"));
    ASSERT_EQ(Code(red.Ask(Play(game, 5, 5))), "ok");
    // Green gives up, so the result names Red as the winner.
    ASSERT_EQ(Code(green.Ask(About("resign", game))), "ok");
    json end = red.WaitEvent(EventOf(game, "end"));
    EXPECT_EQ(end["reason"], "resign");
    EXPECT_EQ(end["result"], "red");

    game = StartGame(red, green, Seek(10, "red"));
    ASSERT_EQ(Code(red.Ask(About("offer_end", game))), "ok");
    // The offer must have reached Green before it is accepted.
    ASSERT_FALSE(green.WaitEvent(EventOf(game, "offer")).is_null());
    ASSERT_EQ(Code(green.Ask(About("accept_end", game))), "ok");
    end = red.WaitEvent(EventOf(game, "end"));
    EXPECT_EQ(end["reason"], "agreement");
    EXPECT_EQ(end["result"], "draw");

    // The shortest clock there is: Red plays at once, Green lets 10 s run out.
    game = StartGame(red, green, Seek(10, "red", 10'000, 0));
    ASSERT_EQ(Code(red.Ask(Play(game, 5, 5))), "ok");
    // Five seconds more than Green's whole clock, so the server has time to notice and tell.
    end = red.WaitEvent(EventOf(game, "end"), 15'000);
    ASSERT_FALSE(end.is_null());
    EXPECT_EQ(end["reason"], "time");
    EXPECT_EQ(end["result"], "red");
    EXPECT_EQ(end["clocks"]["green"], 0);

    // Green goes away while its own clock runs: it loses after the second.
    game = StartGame(red, green, Seek(10, "red"));
    ASSERT_EQ(Code(red.Ask(Play(game, 5, 5))), "ok");
    // Green still has about a minute on its clock and the wait below is ten seconds, so the reason
    // cannot be time. This comes last because Green is gone afterwards.
    green.Drop();
    end = red.WaitEvent(EventOf(game, "end"), 10'000);
    ASSERT_FALSE(end.is_null());
    EXPECT_EQ(end["reason"], "abandon");
    EXPECT_EQ(end["result"], "red");
}

TEST_F(Server, EveryRefusalIsAnsweredWithItsReasonAndChangesNothing) {
    Launch();
    Client red, green, other;
    ASSERT_TRUE(Guest(red, *server));
    ASSERT_TRUE(Guest(green, *server));
    ASSERT_TRUE(Guest(other, *server));
    const std::int64_t game = StartGame(red, green, Seek(10, "red"));
    // Red rings (2,2): its inside becomes a captured area.
    const std::vector<std::tuple<int, int, int>> dots = {{2, 1, 1}, {9, 9, 2}, {1, 2, 1}, {9, 8, 2},
                                                         {3, 2, 1}, {9, 7, 2}, {2, 3, 1}};
    // The start is event 1 and the seven dots are 2 to 8, so seq ends at 8. Red placed the last
    // dot, so it is Green's turn in the cases below.
    std::int64_t seq = 1;
    for (const auto& [c, r, s] : dots) {
        const json a = (s == 1 ? red : green).Ask(Play(game, c, r));
        ASSERT_EQ(Code(a), "ok");
        seq = a["ok"]["seq"];
    }
    // Empties Red's queue, so that any event found there later must come from a refused request.
    red.TakeEvents();
    const struct {
        Client* who;
        json request;
        const char* code;
    } cases[] = {
        {&red, Play(game, 7, 7), "not_your_turn"},
        {&other, Play(game, 7, 7), "not_player"},
        {&green, Play(game, 0, 3), "off_field"},
        {&green, Play(game, 3, 11), "off_field"},
        {&green, Play(game, 9, 9), "occupied"},
        {&green, Play(game, 2, 2), "captured"},
        {&green, Play(game + 1000, 7, 7), "not_found"},
        {&green, {{"type", "play"}, {"game", game}, {"col", 7}, {"row", 7}, {"after", seq - 1}}, "stale"},
        {&green, {{"type", "play"}, {"game", game}, {"col", "7"}, {"row", 7}}, "bad_request"},
        {&green, About("accept_end", game), "no_offer"},
        {&other, About("resign", game), "not_player"},
        {&other, {{"type", "accept_seek"}, {"seek", 999}}, "seek_gone"},
        {&other, {{"type", "history"}, {"name", "Нет-такого"}}, "no_such_player"},
        {&other, {{"type", "resume"}, {"token", std::string(64, '0')}}, "bad_token"},
    };
    // The order matters little, since no case may change the game: every play of Green's is tried
    // on the same position.
    for (const auto& c : cases) EXPECT_EQ(Code(c.who->Ask(c.request)), c.code) << c.request.dump();
    // Connected but neither guest nor logged in, so the play is refused for lack of a player
    // before anything else.
    Client stranger;
    ASSERT_TRUE(stranger.Connect(server->Url()));
    EXPECT_EQ(Code(stranger.Ask(Play(game, 7, 7))), "unauthorized");
    // Nothing was told, and the next dot is the next event.
    EXPECT_TRUE(red.TakeEvents().empty());
    // The number is 9, one more than before the refusals: none of them used up an event number.
    const json a = green.Ask(Play(game, 7, 7));
    ASSERT_EQ(Code(a), "ok");
    EXPECT_EQ(a["ok"]["seq"], seq + 1);
}

TEST_F(Server, AClientThatDropsAndComesBackGetsExactlyTheMissedEvents) {
    Launch();
    Client red, green;
    ASSERT_TRUE(Guest(red, *server));
    ASSERT_TRUE(Guest(green, *server));
    const std::int64_t game = StartGame(red, green, Seek(12, "red"));
    ASSERT_EQ(Code(red.Ask(Play(game, 3, 3))), "ok");
    ASSERT_EQ(Code(green.Ask(Play(game, 4, 4))), "ok");
    // Two waits take events 2 and 3, the dots of Red and of Green.
    const json seen = red.WaitEvent(EventOf(game, "dot"));
    ASSERT_FALSE(red.WaitEvent(EventOf(game, "dot")).is_null());
    ASSERT_EQ(Code(red.Ask(Play(game, 5, 5))), "ok");
    // The next dot, event 4, is Red's own. Red acts as if it had lost the connection before
    // hearing of it.
    const std::int64_t lastSeen = 3;
    (void)seen;
    // While Red is away Green's dot becomes event 5 and its offer event 6.
    red.Drop();
    ASSERT_EQ(Code(green.Ask(Play(game, 6, 6))), "ok");
    ASSERT_EQ(Code(green.Ask(About("offer_end", game))), "ok");

    ASSERT_TRUE(red.Connect(server->Url()));
    ASSERT_EQ(Code(red.Ask({{"type", "resume"}, {"token", red.token}})), "ok");
    // `since` asks for the events after that number, so 3 should bring 4, 5 and 6.
    const json w = red.Ask({{"type", "watch"}, {"game", game}, {"since", lastSeen}});
    ASSERT_EQ(Code(w), "ok");
    EXPECT_EQ(w["ok"]["game"]["seq"], 6);
    ASSERT_FALSE(red.WaitEvent(EventOf(game, "offer")).is_null());
    // Events 4 (Red's dot), 5 (Green's) and 6 (the offer), nothing else.
    QCoreApplication::processEvents(QEventLoop::AllEvents, 200);
    EXPECT_TRUE(red.TakeEvents().empty());
    // Waiting for the offer above threw away the events before it. A second connection asks for
    // the same ones again, this time to read their numbers one by one.
    ASSERT_TRUE(red.Connect(server->Url()));
    ASSERT_EQ(Code(red.Ask({{"type", "resume"}, {"token", red.token}})), "ok");
    ASSERT_EQ(Code(red.Ask({{"type", "watch"}, {"game", game}, {"since", lastSeen}})), "ok");
    std::vector<std::int64_t> seqs;
    for (int i = 0; i < 3; ++i) {
        const json e = red.WaitEvent([game](const json& e) { return GameOf(e) == game; });
        ASSERT_FALSE(e.is_null());
        seqs.push_back(e["seq"]);
    }
    EXPECT_EQ(seqs, (std::vector<std::int64_t>{4, 5, 6}));
    // The lost play sent again with its after is answered with its seq once.
    json again = Play(game, 5, 5);
    // The dot was event 4, played after 3. The game has since moved on to 6, yet the repeat gets
    // its old number, not "stale" or "occupied", so a client unsure of its play can simply send it
    // again.
    again["after"] = 3;
    const json a = red.Ask(again);
    ASSERT_EQ(Code(a), "ok");
    EXPECT_EQ(a["ok"]["seq"], 4);
}

TEST_F(Server, KilledMidGameAndStartedAgainItResumesWithEveryAcknowledgedDot) {
    Launch();
    Client red, green;
    ASSERT_TRUE(Guest(red, *server));
    ASSERT_TRUE(Guest(green, *server));
    const std::int64_t game = StartGame(red, green, Seek(15, "red"));
    std::vector<std::pair<int, int>> acknowledged;
    for (int i = 0; i < 10; ++i) {
        Client& c = i % 2 == 0 ? red : green;
        // Red fills row 3 and Green row 9, in columns 2 to 11, so no dot meets another and (1,1)
        // and (14,14) stay free for later.
        const int col = 2 + i, row = i % 2 == 0 ? 3 : 9;
        ASSERT_EQ(Code(c.Ask(Play(game, col, row))), "ok");
        acknowledged.emplace_back(col, row);
    }
    // A dot in flight when the server dies may or may not have been kept.
    red.SendText(QString::fromStdString(Play(game, 1, 1).dump().insert(1, "\"id\":999,")));
    // Sent as raw text because Ask would wait for an answer. The id is inserted right after the
    // opening brace; 999 is far from the ids this client counts itself.
    server->Kill();
    // Same database, but possibly another port, so Url() is read again for the new connections.
    ASSERT_TRUE(server->Start()) << server->Log().toStdString();
    ASSERT_TRUE(red.Connect(server->Url()));
    ASSERT_TRUE(green.Connect(server->Url()));
    ASSERT_EQ(Code(red.Ask({{"type", "resume"}, {"token", red.token}})), "ok");
    ASSERT_EQ(Code(green.Ask({{"type", "resume"}, {"token", green.token}})), "ok");
    const json mine = red.Ask({{"type", "my_games"}});
    ASSERT_EQ(mine["ok"]["games"].size(), 1u);
    const json w = red.Ask({{"type", "watch"}, {"game", game}, {"since", 0}});
    ASSERT_EQ(Code(w), "ok");
    const std::int64_t last = w["ok"]["game"]["seq"];
    // The start and ten acknowledged dots make 11 events; the dot in flight, if kept, makes 12.
    ASSERT_GE(last, 11);
    std::vector<std::pair<int, int>> replayed;
    for (std::int64_t s = 1; s <= last; ++s) {
        const json e = red.WaitEvent([game](const json& e) { return GameOf(e) == game; });
        ASSERT_FALSE(e.is_null());
        // Numbers run on without a gap from 1, across the restart.
        EXPECT_EQ(e["seq"], s);
        if (e["event"] == "dot") replayed.emplace_back(e["col"], e["row"]);
    }
    // Checked first because std::equal below reads as many elements of `replayed` as there are
    // acknowledged dots. A kept extra dot can only stand after them.
    ASSERT_GE(replayed.size(), acknowledged.size());
    EXPECT_TRUE(std::equal(acknowledged.begin(), acknowledged.end(), replayed.begin()));
    // The game goes on: whoever is to move plays, and the number follows.
    Client& next = replayed.size() % 2 == 0 ? red : green;
    green.Ask({{"type", "watch"}, {"game", game}, {"since", last}});
    const json a = next.Ask(Play(game, 14, 14));
    ASSERT_EQ(Code(a), "ok") << a.dump();
    // With ten dots kept Red moves and gets 12; with eleven Green moves and gets 13.
    EXPECT_EQ(a["ok"]["seq"], last + 1);
}

// Each bot answers a seek addressed to it at once and plays its side; the
// game ends (the two quick levels on a full board, the strong one by the
// human's resignation after a few dots, within its clock).
TEST_F(Server, AGameAgainstEachBot) {
    Launch({"--bots"});
    Client human;
    ASSERT_TRUE(Guest(human, *server));
    for (const char* bot : {"Кретин", "Чуть умнее", "Сильный"}) {
        const bool strong = std::string(bot) == "Сильный";
        // The human takes green, so the bot is red and opens the game. The strong bot has a clock
        // of only ten seconds.
        json seek = Seek(10, "green", strong ? 10'000 : 60'000, 0);
        seek["to"] = bot;
        // Clears what the previous bot's game left, so an old "game_added" is not taken for this
        // one.
        human.TakeEvents();
        ASSERT_EQ(Code(human.Ask(seek)), "ok") << bot;
        const json added = human.WaitEvent([](const json& e) { return e.value("event", "") == "game_added"; });
        ASSERT_FALSE(added.is_null()) << bot;
        EXPECT_EQ(added["game"]["red"], bot);
        const std::int64_t game = added["game"]["game"];
        ASSERT_EQ(Code(human.Ask({{"type", "watch"}, {"game", game}})), "ok");
        match::GameRecord mirror(10);
        std::int64_t seq = 1;
        // At most 100 dots and the end can come on this field, so 200 only keeps a faulty game
        // from looping for ever.
        for (int dots = 0; dots < 200; ++dots) {
            const json e = human.WaitEvent(
                [game](const json& e) { return GameOf(e) == game && e.value("event", "") != "start"; },
                20'000);
            ASSERT_FALSE(e.is_null()) << bot << " did not answer";
            if (e["event"] == "end") {
                EXPECT_EQ(e["reason"], "full") << bot;
                break;
            }
            ASSERT_EQ(e["event"], "dot");
            // Both sides' dots are entered from the events, the human's own included, so the
            // mirror follows the server's order.
            ASSERT_TRUE(mirror.Play(e["side"] == "red" ? 1 : 2, e["col"], e["row"]));
            seq = e["seq"];
            // The human's own dot coming back; the bot is to move.
            if (e["side"] == "green") continue;
            if (strong && mirror.DotCount() >= 9) {
                ASSERT_EQ(Code(human.Ask(About("resign", game))), "ok");
                const json end = human.WaitEvent(EventOf(game, "end"));
                EXPECT_EQ(end["reason"], "resign");
                EXPECT_EQ(end["result"], "red");
                break;
            }
            // The bot's dot was the last one; no crossing is left to play, and the next event
            // should be the end.
            if (mirror.Full()) continue;
            for (int k = 0; k < 100; ++k)
                if (mirror.Free(k % 10 + 1, k / 10 + 1)) {
                    json p = Play(game, k % 10 + 1, k / 10 + 1);
                    p["after"] = seq;
                    ASSERT_EQ(Code(human.Ask(p)), "ok");
                    break;
                }
        }
    }
}

// Logins pipelined by one client wait for their passwords' work on the
// server's worker (one thread here, so they queue), and meanwhile another
// pair's dots are answered: the dots' answers all arrive before the last
// login's. With the hashing on the server's main loop, every login would be
// answered before the dots sent after them.
TEST_F(Server, LoginsInProgressDoNotHoldUpAnotherPairsDots) {
    // The login limit is well above the eight logins sent here, so none is refused for their
    // number.
    Launch({"--login-limit", "30", "--password-threads", "1"});
    Client a, red, green;
    ASSERT_TRUE(a.Connect(server->Url()));
    ASSERT_EQ(Code(a.Ask({{"type", "register"}, {"name", "Логинов"}, {"password", "пароль-1234"}})), "ok");
    for (Client* c : {&red, &green}) {
        ASSERT_TRUE(c->Connect(server->Url()));
        ASSERT_EQ(Code(c->Ask({{"type", "guest"}})), "ok");
    }
    const std::int64_t game = StartGame(red, green, {{"type", "seek"}, {"size", 10}, {"color", "red"},
                                                     {"base_ms", 600000}, {"increment_ms", 0}, {"rated", false}});
    ASSERT_NE(game, 0);

    constexpr int kLogins = 8, kDots = 6;
    std::vector<std::int64_t> logins;
    // The name is in lower case although it was registered with a capital: logins must find it all
    // the same.
    for (int i = 0; i < kLogins; ++i)
        logins.push_back(a.Send({{"type", "login"}, {"name", "логинов"}, {"password", "пароль-1234"}}));
    for (int i = 0; i < kDots; ++i) {
        Client& mover = i % 2 == 0 ? red : green;
        // Red goes along row 1 and Green along row 10, in columns 1 to 3, so the dots never meet.
        const json answer = mover.Ask({{"type", "play"}, {"game", game}, {"col", i / 2 + 1}, {"row", i % 2 == 0 ? 1 : 10}});
        ASSERT_EQ(Code(answer), "ok") << answer.dump();
    }
    // While the players waited, the shared event loop also read this client's socket. Had the last
    // login been answered by then, its answer would already be stored.
    EXPECT_FALSE(a.Answered(logins.back())) << "the dots waited for the logins";
    for (const std::int64_t id : logins) EXPECT_EQ(Code(a.WaitAnswer(id, 30'000)), "ok");
}

TEST_F(Server, TheLimitsAndTheOriginCheck) {
    // Three places are for a, b and c, which all stay connected so that d is the one too many.
    Launch({"--max-connections", "3", "--login-limit", "2"});
    Client a, b, c, d;
    ASSERT_TRUE(a.Connect(server->Url()));
    // A page of another site may not open the socket; the server's own may.
    EXPECT_FALSE(b.Connect(server->Url(), "http://evil.example"));
    ASSERT_TRUE(b.Connect(server->Url(), QString("http://127.0.0.1:%1").arg(server->Port())));
    ASSERT_TRUE(c.Connect(server->Url()));
    // A fourth connection from the same address is refused with its reason.
    d.Connect(server->Url());
    // The refusal answers no request of d's, so it carries a null id.
    const json refused = d.WaitNullAnswer();
    ASSERT_FALSE(refused.is_null());
    EXPECT_EQ(refused["error"]["code"], "rate_limited");
    // 1008 is the WebSocket close code for a broken policy.
    EXPECT_EQ(d.WaitClosed(), 1008);
    // Logins per address.
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(Code(a.Ask({{"type", "login"}, {"name", "nobody"}, {"password", "12345678"}})), "wrong_password");
    // The third attempt passes the limit of two and gets a different code from a wrong password.
    EXPECT_EQ(Code(a.Ask({{"type", "login"}, {"name", "nobody"}, {"password", "12345678"}})), "too_many_attempts");
    // A message over 16 KB: refused, then the socket is closed with 1009.
    c.SendText(QString::fromStdString("{\"id\":1,\"type\":\"guest\",\"pad\":\"" + std::string(17'000, 'x') + "\"}"));
    // The padding alone is 17,000 bytes, over the 16,384 of 16 KB. The request had id 1, but the
    // refusal comes with a null id.
    const json big = c.WaitNullAnswer();
    ASSERT_FALSE(big.is_null());
    EXPECT_EQ(big["error"]["code"], "too_large");
    EXPECT_EQ(c.WaitClosed(), 1009);
}

TEST_F(Server, HttpServesThePageTheHealthAndTheMetricsWithTheSafeHeaders) {
    Launch();
    const std::string page = HttpGet(server->Port(), "/");
    // rfind from position 0 can match only at the start, so this tests how the response begins.
    EXPECT_EQ(page.rfind("HTTP/1.1 200", 0), 0u);
    EXPECT_NE(page.find("Content-Type: text/html; charset=utf-8"), std::string::npos);
    for (const std::string path : {"/", "/healthz", "/metrics", "/nothing-here", "/games/1.sgf"}) {
        const std::string r = HttpGet(server->Port(), path);
        EXPECT_NE(r.find("Content-Security-Policy: default-src 'self'; connect-src 'self'; img-src 'self' data:; "
                         "frame-ancestors 'none'; base-uri 'none'; form-action 'self'"),
                  std::string::npos)
            << path;
        EXPECT_NE(r.find("X-Content-Type-Options: nosniff"), std::string::npos) << path;
        EXPECT_NE(r.find("Referrer-Policy: no-referrer"), std::string::npos) << path;
        EXPECT_NE(r.find("X-Frame-Options: DENY"), std::string::npos) << path;
    }
    EXPECT_EQ(Body(HttpGet(server->Port(), "/healthz")), "ok\n");
    EXPECT_EQ(HttpGet(server->Port(), "/nothing-here").rfind("HTTP/1.1 404", 0), 0u);
    // The plain socket sends the path exactly as written; a browser or HTTP library might shorten
    // the dots first and never test this.
    EXPECT_EQ(HttpGet(server->Port(), "/../etc/passwd").rfind("HTTP/1.1 404", 0), 0u);
    Client red, green;
    ASSERT_TRUE(Guest(red, *server));
    ASSERT_TRUE(Guest(green, *server));
    const std::int64_t game = StartGame(red, green, Seek(10, "red"));
    ASSERT_EQ(Code(red.Ask(Play(game, 5, 5))), "ok");
    // A live game has no file yet.
    EXPECT_EQ(HttpGet(server->Port(), "/games/" + std::to_string(game) + ".knv").rfind("HTTP/1.1 404", 0), 0u);
    const std::string metrics = Body(HttpGet(server->Port(), "/metrics"));
    // Only the two players count as connections, not the plain HTTP requests made before or the
    // one fetching the metrics.
    EXPECT_NE(metrics.find("krannovelt_connections 2"), std::string::npos) << metrics;
    EXPECT_NE(metrics.find("krannovelt_live_games 1"), std::string::npos);
    EXPECT_NE(metrics.find("krannovelt_dots_accepted_total 1"), std::string::npos);
    EXPECT_NE(metrics.find("krannovelt_dot_accept_seconds_count 1"), std::string::npos);
    // Histogram buckets are cumulative, so the one without an upper limit must equal the count of
    // 1.
    EXPECT_NE(metrics.find("krannovelt_dot_accept_seconds_bucket{le=\"+Inf\"} 1"), std::string::npos);
    // No secret in the log.
    EXPECT_EQ(server->Log().indexOf(QString::fromStdString(red.token)), -1);
}

TEST_F(Server, WithACertificateItSpeaksWss) {
    QProcess openssl;
    openssl.start("openssl", {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "1", "-subj", "/CN=127.0.0.1",
                              "-keyout", dir.filePath("key.pem"), "-out", dir.filePath("cert.pem")});
    // waitForFinished is also false when the program could not be started, so a machine without
    // openssl skips the test instead of failing it.
    if (!openssl.waitForFinished(30'000) || openssl.exitCode() != 0) GTEST_SKIP() << "openssl cannot make a certificate";
    Launch({"--tls-cert", dir.filePath("cert.pem"), "--tls-key", dir.filePath("key.pem")});
    Client plain, secure;
    // An unencrypted handshake on the TLS port must bring no welcome.
    EXPECT_FALSE(plain.Connect(server->Url()));
    ASSERT_TRUE(secure.Connect(server->SecureUrl()));
    const json a = secure.Ask({{"type", "guest"}});
    EXPECT_EQ(Code(a), "ok");
}

}  // namespace
}  // namespace kn::test

int main(int argc, char** argv) {
    // Qt's sockets need the application object to exist before any test runs. There is no exec():
    // the clients run the event loop themselves while they wait.
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
