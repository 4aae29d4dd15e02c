// The client's side of the server protocol, fed the server's messages by
// hand: sign-in, a game's events applied to the replica, the catch-up and
// the resent play after a reconnect, and a replica that disagrees.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "online/client_session.h"

namespace kn::online {
namespace {

using nlohmann::json;
using Kind = Notice::Kind;

std::vector<json> Sent(ClientSession& s) {
    std::vector<json> out;
    for (const std::string& text : s.TakeOutgoing()) out.push_back(json::parse(text));
    return out;
}

std::vector<Kind> Kinds(const std::vector<Notice>& notices) {
    std::vector<Kind> out;
    for (const Notice& n : notices) out.push_back(n.kind);
    return out;
}

std::string Answer(std::int64_t id, const json& ok) { return json{{"id", id}, {"ok", ok}}.dump(); }

json GameOf(int id, int seq) {
    return {{"game", id},    {"red", "anna"},      {"green", "boris"}, {"size", 10}, {"base_ms", 60000},
            {"increment_ms", 0}, {"rated", false}, {"seq", seq},       {"state", "live"}};
}

std::string Start(int game) {
    return json{{"event", "start"},        {"game", game}, {"seq", 1},      {"red", "anna"},
                {"green", "boris"},        {"size", 10},   {"base_ms", 60000}, {"increment_ms", 0},
                {"rated", false},          {"clocks", {{"red", 60000}, {"green", 60000}}}, {"to_move", "red"}}
        .dump();
}

std::string Dot(int game, int seq, const char* side, int col, int row, int capturedGreen = 0,
                json captures = json::array(), std::int64_t redMs = 60000, std::int64_t greenMs = 60000) {
    return json{{"event", "dot"},
                {"game", game},
                {"seq", seq},
                {"side", side},
                {"col", col},
                {"row", row},
                {"captures", captures},
                {"captured_red", 0},
                {"captured_green", capturedGreen},
                {"clocks", {{"red", redMs}, {"green", greenMs}}},
                {"to_move", std::string(side) == "red" ? "green" : "red"}}
        .dump();
}

// A session signed in as anna (a guest's answer) that follows game 7 up to
// its start event.
ClientSession SignedInWithGame() {
    ClientSession s;
    s.Connected();
    const std::int64_t guest = s.Guest();
    EXPECT_EQ(Kinds(s.Receive(Answer(guest, {{"name", "anna"}, {"token", std::string(64, 'a')}}), 0)),
              std::vector<Kind>{Kind::SignedIn});
    Sent(s);
    const std::int64_t watch = s.Watch(7);
    Sent(s);
    EXPECT_EQ(Kinds(s.Receive(Answer(watch, {{"game", GameOf(7, 1)}}), 0)), std::vector<Kind>{Kind::GameOpened});
    s.Receive(Start(7), 0);
    return s;
}

TEST(ClientSession, SignsInThenAsksForItsGamesAndMatchesAnswersById) {
    ClientSession s;
    s.Connected();
    const std::int64_t first = s.Guest();
    const std::int64_t second = s.FollowLobby();
    const std::vector<json> sent = Sent(s);
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0]["type"], "guest");
    EXPECT_EQ(sent[0]["id"], first);
    EXPECT_EQ(sent[1]["type"], "lobby");
    EXPECT_NE(first, second);

    // Answers in order; the lobby's fills the seeks, the guest's signs in.
    json seek = {{"seek", 3},       {"by", "boris"},        {"size", 15},     {"color", "any"},
                 {"base_ms", 300000}, {"increment_ms", 5000}, {"rated", false}, {"to", nullptr}};
    EXPECT_EQ(Kinds(s.Receive(Answer(first, {{"name", "Гость-1"}, {"token", std::string(64, 'f')}}), 0)),
              std::vector<Kind>{Kind::SignedIn});
    EXPECT_EQ(Kinds(s.Receive(Answer(second, {{"seeks", {seek}}, {"games", json::array()}}), 0)),
              std::vector<Kind>{Kind::LobbyChanged});
    EXPECT_EQ(s.Name(), "Гость-1");
    ASSERT_EQ(s.Seeks().count(3), 1u);
    EXPECT_EQ(s.Seeks().at(3).incrementMs, 5000);
    const std::vector<json> after = Sent(s);
    ASSERT_EQ(after.size(), 1u);
    EXPECT_EQ(after[0]["type"], "my_games");
    EXPECT_EQ(s.Unanswered(), 1u);

    // A lobby event takes the seek away; an answer nobody asked for is dropped.
    s.Receive(json{{"event", "seek_removed"}, {"seek", 3}}.dump(), 0);
    EXPECT_TRUE(s.Seeks().empty());
    EXPECT_TRUE(s.Receive(Answer(999, json::object()), 0).empty());
}

TEST(ClientSession, RegisterOfATakenNameLogsInWithTheSamePassword) {
    ClientSession s;
    s.Connected();
    const std::int64_t id = s.SignIn("bot_1", "secret-password");
    Sent(s);
    EXPECT_TRUE(s.Receive(json{{"id", id}, {"error", {{"code", "name_taken"}, {"text", "Это имя уже занято"}}}}.dump(),
                          0)
                    .empty());
    const std::vector<json> sent = Sent(s);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0]["type"], "login");
    EXPECT_EQ(sent[0]["name"], "bot_1");
    EXPECT_EQ(sent[0]["password"], "secret-password");
    // A wrong password then is the server's refusal, with its text.
    const std::vector<Notice> n = s.Receive(
        json{{"id", sent[0]["id"]}, {"error", {{"code", "wrong_password"}, {"text", "Неверное имя или пароль"}}}}.dump(),
        0);
    ASSERT_EQ(Kinds(n), std::vector<Kind>{Kind::Refused});
    EXPECT_EQ(n[0].request, "login");
    EXPECT_EQ(n[0].text, "Неверное имя или пароль");
    EXPECT_FALSE(s.SignedIn());
}

// Red surrounds Green's (5, 5) on a 10 x 10 field; the fourth Red dot
// captures it. The outline is the four Red dots around it.
const json kRing = json::array({json::array({json::array({5, 4}), json::array({6, 5}), json::array({5, 6}),
                                              json::array({4, 5})})});

TEST(ClientSession, DotsBuildTheReplicaByTheGamesRules) {
    ClientSession s = SignedInWithGame();
    const FollowedGame* g = s.Game(7);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->mySide, 1);
    EXPECT_EQ(g->lastSeq, 1);

    const std::vector<std::string> events = {
        Dot(7, 2, "red", 5, 4), Dot(7, 3, "green", 5, 5), Dot(7, 4, "red", 4, 5), Dot(7, 5, "green", 1, 1),
        Dot(7, 6, "red", 6, 5), Dot(7, 7, "green", 1, 2), Dot(7, 8, "red", 5, 6, 1, kRing),
    };
    for (const std::string& e : events) {
        const std::vector<Notice> n = s.Receive(e, 0);
        ASSERT_EQ(Kinds(n), std::vector<Kind>{Kind::Dot}) << e;
    }
    g = s.Game(7);
    EXPECT_EQ(g->lastSeq, 8);
    EXPECT_EQ(g->replica.DotCount(), 7);
    EXPECT_EQ(g->replica.State().CapturedGreen, 1);
    EXPECT_EQ(g->info.capturedGreen, 1);
    EXPECT_EQ(g->replica.State().Board[5][5], CellGreenCaptured);
    EXPECT_FALSE(g->mismatch);
}

struct MismatchCase {
    const char* name;
    int capturedGreen;
    json captures;
    bool mismatch;
};

class ClientSessionMismatch : public testing::TestWithParam<MismatchCase> {};

// The last dot of the capture above, as the server might report it.
TEST_P(ClientSessionMismatch, TheReplicaChecksTheServersCapturesAndScore) {
    const MismatchCase& c = GetParam();
    ClientSession s = SignedInWithGame();
    for (const std::string& e : {Dot(7, 2, "red", 5, 4), Dot(7, 3, "green", 5, 5), Dot(7, 4, "red", 4, 5),
                                 Dot(7, 5, "green", 1, 1), Dot(7, 6, "red", 6, 5), Dot(7, 7, "green", 1, 2)})
        s.Receive(e, 0);
    const std::vector<Notice> n = s.Receive(Dot(7, 8, "red", 5, 6, c.capturedGreen, c.captures), 0);
    const bool said = !n.empty() && n.back().kind == Kind::Mismatch;
    EXPECT_EQ(said, c.mismatch);
    EXPECT_EQ(s.Game(7)->mismatch, c.mismatch);
    // The dot is placed either way: the server is the referee.
    EXPECT_EQ(s.Game(7)->replica.State().Board[5][6], CellRed);
    // The score shown is the server's.
    EXPECT_EQ(s.Game(7)->info.capturedGreen, c.capturedGreen);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ClientSessionMismatch,
    testing::Values(MismatchCase{"agrees", 1, kRing, false},
                    MismatchCase{"no_capture_said", 0, json::array(), true},
                    MismatchCase{"score_without_outline", 1, json::array(), true},
                    MismatchCase{"outline_through_a_free_crossing",
                                 1,
                                 json::array({json::array({json::array({5, 4}), json::array({6, 5}),
                                                           json::array({5, 6}), json::array({4, 4})})}),
                                 true},
                    MismatchCase{"outline_off_the_field",
                                 1,
                                 json::array({json::array({json::array({5, 4}), json::array({6, 5}),
                                                           json::array({5, 6}), json::array({-3, 99})})}),
                                 true}),
    [](const testing::TestParamInfo<MismatchCase>& info) { return std::string(info.param.name); });

TEST(ClientSession, ADotOnATakenCrossingIsAMismatchAndPlacesNothing) {
    ClientSession s = SignedInWithGame();
    s.Receive(Dot(7, 2, "red", 5, 4), 0);
    const std::vector<Notice> n = s.Receive(Dot(7, 3, "green", 5, 4), 0);
    EXPECT_EQ(Kinds(n), std::vector<Kind>{Kind::Mismatch});
    EXPECT_EQ(s.Game(7)->replica.DotCount(), 1);
}

TEST(ClientSession, EventsSeenTwiceAreDroppedAndAGapAsksAgain) {
    ClientSession s = SignedInWithGame();
    EXPECT_EQ(Kinds(s.Receive(Dot(7, 2, "red", 5, 4), 0)), std::vector<Kind>{Kind::Dot});
    // A catch-up that overlaps what was seen.
    EXPECT_TRUE(s.Receive(Dot(7, 2, "red", 5, 4), 0).empty());
    EXPECT_TRUE(s.Receive(Start(7), 0).empty());
    // seq 4 without 3: nothing applied, the game asked for from 2.
    EXPECT_TRUE(s.Receive(Dot(7, 4, "red", 6, 6), 0).empty());
    const std::vector<json> sent = Sent(s);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0]["type"], "watch");
    EXPECT_EQ(sent[0]["since"], 2);
    EXPECT_EQ(s.Game(7)->replica.DotCount(), 1);
}

TEST(ClientSession, AReconnectResumesWatchesFromTheLastSeqAndResendsTheLostPlay) {
    ClientSession s = SignedInWithGame();
    s.Receive(Dot(7, 2, "red", 5, 4), 0);
    s.Receive(Dot(7, 3, "green", 5, 5), 0);
    const std::int64_t play = s.Play(7, 4, 5);
    const std::int64_t seek = s.PostSeek(15, "any", 300000, 0, false, "");
    const std::vector<json> first = Sent(s);
    ASSERT_EQ(first.size(), 2u);
    EXPECT_EQ(first[0]["after"], 3);

    // The socket drops before either answer: the seek is given up, the
    // play kept.
    const std::vector<Notice> lost = s.Disconnected();
    ASSERT_EQ(lost.size(), 1u);
    EXPECT_EQ(lost[0].id, seek);
    EXPECT_EQ(lost[0].code, "disconnected");
    EXPECT_TRUE(s.TakeOutgoing().empty());

    s.Connected();
    const std::vector<json> again = Sent(s);
    ASSERT_EQ(again.size(), 4u);
    EXPECT_EQ(again[0]["type"], "resume");
    EXPECT_EQ(again[0]["token"], std::string(64, 'a'));
    EXPECT_EQ(again[1]["type"], "my_games");
    EXPECT_EQ(again[2]["type"], "watch");
    EXPECT_EQ(again[2]["since"], 3);
    EXPECT_EQ(again[3], first[0]);  // the same play, the same id and `after`

    // The catch-up brings the dot the server had taken after all, then the
    // play's answer names it.
    s.Receive(Answer(again[0]["id"], {{"name", "anna"}}), 0);
    s.Receive(Answer(again[2]["id"], {{"game", GameOf(7, 4)}}), 0);
    EXPECT_EQ(Kinds(s.Receive(Dot(7, 4, "red", 4, 5), 0)), std::vector<Kind>{Kind::Dot});
    s.Receive(Answer(play, {{"seq", 4}}), 0);
    EXPECT_EQ(s.Game(7)->replica.DotCount(), 3);
    // my_games is still to be answered.
    EXPECT_EQ(s.Unanswered(), 1u);
}

TEST(ClientSession, ATokenTheServerForgotSignsOut) {
    ClientSession s = SignedInWithGame();
    s.Disconnected();
    s.Connected();
    const std::vector<json> again = Sent(s);
    const std::vector<Notice> n = s.Receive(
        json{{"id", again[0]["id"]}, {"error", {{"code", "bad_token"}, {"text", "Сеанс истёк, войдите снова"}}}}.dump(),
        0);
    ASSERT_FALSE(n.empty());
    EXPECT_EQ(n[0].kind, Kind::SignedOut);
    EXPECT_FALSE(s.SignedIn());
}

TEST(ClientSession, TheRunningClockCountsDownFromTheEventsArrival) {
    ClientSession s = SignedInWithGame();
    s.Receive(Dot(7, 2, "red", 5, 4, 0, json::array(), 55000, 60000), 1000);
    ClockTimes t = s.Clocks(7, 1000);
    EXPECT_EQ(t.running, 2);
    EXPECT_EQ(t.redMs, 55000);
    EXPECT_EQ(t.greenMs, 60000);
    t = s.Clocks(7, 4500);
    EXPECT_EQ(t.redMs, 55000);
    EXPECT_EQ(t.greenMs, 56500);
    // Never below zero; the server decides when time is up.
    EXPECT_EQ(s.Clocks(7, 100000).greenMs, 0);

    // The end stops both clocks.
    s.Receive(json{{"event", "end"},
                   {"game", 7},
                   {"seq", 3},
                   {"result", "red"},
                   {"reason", "resign"},
                   {"captured_red", 0},
                   {"captured_green", 0},
                   {"clocks", {{"red", 55000}, {"green", 58000}}},
                   {"ratings", nullptr}}
                  .dump(),
              5000);
    t = s.Clocks(7, 9000);
    EXPECT_EQ(t.running, 0);
    EXPECT_EQ(t.greenMs, 58000);
    EXPECT_TRUE(s.Game(7)->info.over);
    EXPECT_EQ(s.Game(7)->info.reason, "resign");
}

TEST(ClientSession, AnOfferIsOpenUntilDeclinedOrADotIsPlayed) {
    ClientSession s = SignedInWithGame();
    std::vector<Notice> n = s.Receive(json{{"event", "offer"}, {"game", 7}, {"seq", 2}, {"by", "green"}}.dump(), 0);
    ASSERT_EQ(Kinds(n), std::vector<Kind>{Kind::Offer});
    EXPECT_EQ(n[0].side, 2);
    EXPECT_EQ(s.Game(7)->offerBy, 2);
    n = s.Receive(json{{"event", "decline"}, {"game", 7}, {"seq", 3}, {"by", "red"}}.dump(), 0);
    EXPECT_EQ(Kinds(n), std::vector<Kind>{Kind::Declined});
    EXPECT_EQ(s.Game(7)->offerBy, 0);
}

TEST(ClientSession, AMessageItCannotReadChangesNothing) {
    const std::vector<std::string> bad = {
        "",
        "not json",
        "[1, 2]",
        R"({"id": "seven", "ok": {}})",
        R"({"something": 1})",
        R"({"event": "dot", "game": 7, "seq": 2, "side": "blue", "col": 1, "row": 1})",
        R"({"event": "dot", "game": 7, "seq": 2, "side": "red", "col": 70, "row": 1})",
        R"({"event": "dot", "game": 7, "seq": 2, "side": "red", "col": 11, "row": 1})",
        R"({"event": "dot", "game": 7, "seq": -1, "side": "red", "col": 1, "row": 1})",
        R"({"event": "dot", "game": 99, "seq": 2, "side": "red", "col": 1, "row": 1})",
        std::string(9 * 1024 * 1024, ' '),
    };
    for (const std::string& text : bad) {
        ClientSession s = SignedInWithGame();
        const std::vector<Notice> n = s.Receive(text, 0);
        for (const Notice& notice : n) EXPECT_TRUE(notice.kind == Kind::Protocol || notice.kind == Kind::Mismatch);
        EXPECT_EQ(s.Game(7)->replica.DotCount(), 0) << text.substr(0, 80);
    }
}

}  // namespace
}  // namespace kn::online
