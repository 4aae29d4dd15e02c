// The client's side of the server protocol, fed the server's messages by
// hand: sign-in, a game's events applied to the replica, the catch-up and
// the resent play after a reconnect, and a replica that disagrees.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "online/client_session.h"

namespace kn::online {
namespace {

using Kind = Notice::Kind;

// What the session sent, as the server's own parser reads it.
struct Out {
    std::string text;
    Request r;
};

std::vector<Out> Sent(ClientSession& s) {
    std::vector<Out> out;
    for (const std::string& text : s.TakeOutgoing()) {
        const ParsedRequest parsed = ParseRequest(text);
        EXPECT_FALSE(parsed.error) << text;
        out.push_back({text, parsed.request});
    }
    return out;
}

std::vector<Kind> Kinds(const std::vector<Notice>& notices) {
    std::vector<Kind> out;
    for (const Notice& n : notices) out.push_back(n.kind);
    return out;
}

// The server's own writers (online/wire.h) make the well-formed messages,
// so the session is held to what the server sends.
GameSummary GameOf(int id, int seq) {
    GameSummary g;
    g.id = id;
    g.red = "anna";
    g.green = "boris";
    g.size = 10;
    g.baseMs = 60000;
    g.seq = seq;
    return g;
}

std::string WatchAnswer(std::int64_t id, int game, int seq) { return AnswerGame(id, GameOf(game, seq)); }

std::string Start(int game) { return EventStart(game, 1, GameOf(game, 0), ClockPair{60000, 60000}); }

std::string Dot(int game, int seq, const char* side, int col, int row, int capturedGreen = 0,
                std::vector<Outline> captures = {}, std::int64_t redMs = 60000, std::int64_t greenMs = 60000) {
    const int s = std::string(side) == "red" ? 1 : 2;
    return EventDot(game, seq, s, col, row, captures, 0, capturedGreen, ClockPair{redMs, greenMs}, 3 - s);
}

// A session signed in as anna (a guest's answer) that follows game 7 up to
// its start event.
ClientSession SignedInWithGame() {
    ClientSession s;
    s.Connected();
    const std::int64_t guest = s.Guest();
    EXPECT_EQ(Kinds(s.Receive(AnswerSignedIn(guest, "anna", std::string(64, 'a')), 0)),
              std::vector<Kind>{Kind::SignedIn});
    Sent(s);
    const std::int64_t watch = s.Watch(7);
    Sent(s);
    EXPECT_EQ(Kinds(s.Receive(WatchAnswer(watch, 7, 1), 0)), std::vector<Kind>{Kind::GameOpened});
    EXPECT_EQ(Kinds(s.Receive(Start(7), 0)), std::vector<Kind>{Kind::Started});
    return s;
}

TEST(ClientSession, SignsInThenAsksForItsGamesAndMatchesAnswersById) {
    ClientSession s;
    s.Connected();
    const std::int64_t first = s.Guest();
    const std::int64_t second = s.FollowLobby();
    const std::vector<Out> sent = Sent(s);
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].r.type, RequestType::Guest);
    EXPECT_EQ(sent[0].r.id, first);
    EXPECT_EQ(sent[1].r.type, RequestType::Lobby);
    EXPECT_NE(first, second);

    // Answers in order; the lobby's fills the seeks, the guest's signs in.
    SeekInfoOut seek;
    seek.id = 3;
    seek.by = "boris";
    seek.baseMs = 300000;
    seek.incrementMs = 5000;
    EXPECT_EQ(Kinds(s.Receive(AnswerSignedIn(first, "Гость-1", std::string(64, 'f')), 0)),
              std::vector<Kind>{Kind::SignedIn});
    EXPECT_EQ(Kinds(s.Receive(AnswerLobby(second, {seek}, {}), 0)),
              std::vector<Kind>{Kind::LobbyChanged});
    EXPECT_EQ(s.Name(), "Гость-1");
    ASSERT_EQ(s.Seeks().count(3), 1u);
    EXPECT_EQ(s.Seeks().at(3).incrementMs, 5000);
    const std::vector<Out> after = Sent(s);
    ASSERT_EQ(after.size(), 1u);
    EXPECT_EQ(after[0].r.type, RequestType::MyGames);
    EXPECT_EQ(s.Unanswered(), 1u);

    // A lobby event takes the seek away; an answer nobody asked for is dropped.
    s.Receive(EventSeekRemoved(3), 0);
    EXPECT_TRUE(s.Seeks().empty());
    EXPECT_TRUE(s.Receive(AnswerEmpty(999), 0).empty());
}

TEST(ClientSession, RegisterOfATakenNameLogsInWithTheSamePassword) {
    ClientSession s;
    s.Connected();
    const std::int64_t id = s.SignIn("bot_1", "secret-password");
    Sent(s);
    EXPECT_TRUE(s.Receive(AnswerError(id, ErrorCode::NameTaken), 0).empty());
    const std::vector<Out> sent = Sent(s);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].r.type, RequestType::Login);
    EXPECT_EQ(sent[0].r.name, "bot_1");
    EXPECT_EQ(sent[0].r.password, "secret-password");
    // A wrong password then is the server's refusal, with its text.
    const std::vector<Notice> n = s.Receive(AnswerError(sent[0].r.id, ErrorCode::WrongPassword), 0);
    ASSERT_EQ(Kinds(n), std::vector<Kind>{Kind::Refused});
    EXPECT_EQ(n[0].request, "login");
    EXPECT_EQ(n[0].code, "wrong_password");
    EXPECT_EQ(n[0].text, ErrorText(ErrorCode::WrongPassword));
    EXPECT_FALSE(s.SignedIn());
}

// Red surrounds Green's (5, 5) on a 10 x 10 field; the fourth Red dot
// captures it. The outline is the four Red dots around it.
const std::vector<Outline> kRing = {{{5, 4}, {6, 5}, {5, 6}, {4, 5}}};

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
    std::vector<Outline> captures;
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
    testing::Values(MismatchCase{"agrees", 1, kRing, false}, MismatchCase{"no_capture_said", 0, {}, true},
                    MismatchCase{"score_without_outline", 1, {}, true},
                    MismatchCase{"outline_through_a_free_crossing", 1, {{{5, 4}, {6, 5}, {5, 6}, {4, 4}}}, true},
                    MismatchCase{"outline_through_a_green_dot", 1, {{{5, 4}, {6, 5}, {5, 6}, {5, 5}}}, true},
                    MismatchCase{"ring_too_short", 1, {{{5, 4}, {6, 5}}}, true}),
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
    const std::vector<Out> sent = Sent(s);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].r.type, RequestType::Watch);
    EXPECT_EQ(sent[0].r.since, 2);
    EXPECT_EQ(s.Game(7)->replica.DotCount(), 1);
}

TEST(ClientSession, AReconnectResumesWatchesFromTheLastSeqAndResendsTheLostPlay) {
    ClientSession s = SignedInWithGame();
    s.Receive(Dot(7, 2, "red", 5, 4), 0);
    s.Receive(Dot(7, 3, "green", 5, 5), 0);
    const std::int64_t play = s.Play(7, 4, 5);
    const std::int64_t seek = s.PostSeek(15, "any", 300000, 0, false, "");
    const std::vector<Out> first = Sent(s);
    ASSERT_EQ(first.size(), 2u);
    EXPECT_EQ(first[0].r.after, 3);

    // The socket drops before either answer: the seek is given up, the
    // play kept.
    const std::vector<Notice> lost = s.Disconnected();
    ASSERT_EQ(lost.size(), 1u);
    EXPECT_EQ(lost[0].id, seek);
    EXPECT_EQ(lost[0].code, "disconnected");
    EXPECT_TRUE(s.TakeOutgoing().empty());

    s.Connected();
    const std::vector<Out> again = Sent(s);
    ASSERT_EQ(again.size(), 4u);
    EXPECT_EQ(again[0].r.type, RequestType::Resume);
    EXPECT_EQ(again[0].r.token, std::string(64, 'a'));
    EXPECT_EQ(again[1].r.type, RequestType::MyGames);
    EXPECT_EQ(again[2].r.type, RequestType::Watch);
    EXPECT_EQ(again[2].r.since, 3);
    EXPECT_EQ(again[3].text, first[0].text);  // the same play, the same id and `after`

    // The catch-up brings the dot the server had taken after all, then the
    // play's answer names it.
    s.Receive(AnswerName(*again[0].r.id, "anna"), 0);
    s.Receive(WatchAnswer(*again[2].r.id, 7, 4), 0);
    EXPECT_EQ(Kinds(s.Receive(Dot(7, 4, "red", 4, 5), 0)), std::vector<Kind>{Kind::Dot});
    s.Receive(AnswerNumber(play, "seq", 4), 0);
    EXPECT_EQ(s.Game(7)->replica.DotCount(), 3);
    // my_games is still to be answered.
    EXPECT_EQ(s.Unanswered(), 1u);
}

TEST(ClientSession, ATokenTheServerForgotSignsOut) {
    ClientSession s = SignedInWithGame();
    s.Disconnected();
    s.Connected();
    const std::vector<Out> again = Sent(s);
    const std::vector<Notice> n = s.Receive(AnswerError(again[0].r.id, ErrorCode::BadToken), 0);
    ASSERT_FALSE(n.empty());
    EXPECT_EQ(n[0].kind, Kind::SignedOut);
    EXPECT_FALSE(s.SignedIn());
}

TEST(ClientSession, TheRunningClockCountsDownFromTheEventsArrival) {
    ClientSession s = SignedInWithGame();
    s.Receive(Dot(7, 2, "red", 5, 4, 0, {}, 55000, 60000), 1000);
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
    s.Receive(EventEnd(7, 3, 1, EndReason::Resign, 0, 0, ClockPair{55000, 58000}, std::nullopt), 5000);
    t = s.Clocks(7, 9000);
    EXPECT_EQ(t.running, 0);
    EXPECT_EQ(t.greenMs, 58000);
    EXPECT_TRUE(s.Game(7)->info.over);
    EXPECT_EQ(s.Game(7)->info.reason, EndReason::Resign);
}

TEST(ClientSession, AnOfferIsOpenUntilDeclinedOrADotIsPlayed) {
    ClientSession s = SignedInWithGame();
    std::vector<Notice> n = s.Receive(EventOffer(7, 2, "offer", 2), 0);
    ASSERT_EQ(Kinds(n), std::vector<Kind>{Kind::Offer});
    EXPECT_EQ(n[0].side, 2);
    EXPECT_EQ(s.Game(7)->offerBy, 2);
    n = s.Receive(EventOffer(7, 3, "decline", 1), 0);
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
