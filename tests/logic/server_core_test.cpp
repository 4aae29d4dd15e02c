// The server's logic without sockets: connections and messages handed to
// ServerCore over a storage kept in memory, everything it sends read back
// as JSON, and the games checked against a game played by the game's own
// rules (match::GameRecord).
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <numeric>
#include <random>
#include <set>

#include <nlohmann/json.hpp>

#include "match/game_record.h"
#include "online/bot_worker.h"
#include "online/memory_storage.h"
#include "online/names.h"
#include "online/server_core.h"

namespace kn::online {
namespace {

using nlohmann::json;

// Drives one ServerCore through a test with no threads and a clock that stands still until the
// test moves it. A request goes in through Handle, its password work runs at once, and Flush
// commits and sorts what comes back into answers, null-id answers and events, kept per connection
// until a test takes them. What has been collected outlives Restart, since it belongs to the
// harness and not to the core.
class Harness {
public:
    explicit Harness(CoreSettings settings = {}) : settings_(std::move(settings)) { Restart(); }

    // A new core over the same storage, as a server started again.
    void Restart() {
        // The new core knows none of the old connections, so a test must open new ones, and sign
        // them in, before it asks again.
        core_ = std::make_unique<ServerCore>(storage, settings_);
        EXPECT_TRUE(core_->Load(now));
        Flush();
    }
    ServerCore& core() { return *core_; }

    void Open(std::int64_t cid, const std::string& address = "127.0.0.1") {
        // The flush matters for a refused connection too: its close code reaches closed_ only
        // through an outgoing message.
        opened_[cid] = core_->Open(cid, address, now);
        Flush();
    }
    // Does not flush, unlike Open: what the closing causes for others waits for the next Flush or
    // Ask.
    void Close(std::int64_t cid) { core_->Close(cid, now); }

    // Sends a request and returns its answer (after the commit, and after
    // its password's work, done here at once as a worker would).
    json Ask(std::int64_t cid, json request) {
        // The order is fixed: passwords are worked out before the flush, so that a sign-in's
        // result is part of what the flush commits and sends, and the answer is looked up last.
        const std::int64_t id = Send(cid, std::move(request));
        CompletePasswords();
        Flush();
        return Answer(cid, id);
    }
    // Sends a request without working out its password: its request id.
    std::int64_t Send(std::int64_t cid, json request) {
        // Ids run on across connections, so no two requests sent here share one. The id is written
        // into the harness's own copy of the request, which lets a test send the same json twice
        // as two requests.
        const std::int64_t id = nextId_++;
        request["id"] = id;
        core_->Handle(cid, request.dump(), now);
        return id;
    }
    void CompletePasswords() {
        // Runs each job on the calling thread and hands the result straight back, so sign-ins
        // finish in the order their jobs were queued.
        for (const PasswordJob& job : core_->TakePasswordJobs()) core_->PasswordChecked(RunPasswordJob(job), now);
    }
    // The answer to request id, once; {"missing": true} when none came.
    json Answer(std::int64_t cid, std::int64_t id) {
        // Taking an answer removes it, so a second look at the same id gives the missing marker.
        auto& box = answers_[cid];
        const auto it = box.find(id);
        if (it == box.end()) return json{{"missing", true}};
        json a = it->second;
        box.erase(it);
        return a;
    }
    void Raw(std::int64_t cid, const std::string& text) {
        // Sends the text as it stands, with no id added, for messages that are malformed or too
        // large. An answer without a usable id is then found through NullAnswers.
        core_->Handle(cid, text, now);
        CompletePasswords();
        Flush();
    }
    void Flush() {
        // Three kinds of message are told apart by their id: a number answers a request, null
        // answers one whose id was not read, and no id at all marks an event. A message that
        // closes its connection is parsed and sorted like the others, after its close code is
        // noted.
        std::vector<Outgoing> out;
        ASSERT_TRUE(core_->Flush(out));
        for (const Outgoing& o : out) {
            if (o.closeCode) closed_[o.connection] = o.closeCode;
            const json j = json::parse(o.text);
            if (j.contains("id") && !j["id"].is_null()) answers_[o.connection][j["id"].get<std::int64_t>()] = j;
            else if (j.contains("id")) nullAnswers_[o.connection].push_back(j);
            else events_[o.connection].push_back(j);
        }
    }
    // Hands over what has gathered and leaves the list empty, so the next call shows only what
    // came since. Tests call it bare to drop events they don't care about.
    std::vector<json> TakeEvents(std::int64_t cid) { return std::exchange(events_[cid], {}); }
    std::vector<json> GameEvents(std::int64_t cid, std::int64_t game) {
        // Empties the connection's whole event list, not just this game's part: lobby events and
        // those of other games are dropped. A test that needs them must call TakeEvents instead.
        std::vector<json> out;
        for (const json& e : TakeEvents(cid))
            if (e.contains("seq") && e["game"] == game) out.push_back(e);
        return out;
    }
    std::string Guest(std::int64_t cid) {
        Open(cid);
        const json a = Ask(cid, {{"type", "guest"}});
        return a["ok"]["name"];
    }
    // Posts a seek by a and has b accept it: the game's id.
    std::int64_t Game(std::int64_t a, std::int64_t b, int size, json extra = json::object()) {
        // The poster takes Red unless extra says otherwise, so after Game(1, 2, 10) connection 1
        // is Red and connection 2 is Green. Many tests rely on this and use the side's number as
        // the connection's.
        json seek = {{"type", "seek"}, {"size", size}, {"color", "red"}, {"base_ms", 60000}, {"increment_ms", 1000},
                     {"rated", false}};
        // Keys in extra replace the defaults of the same name, and new keys are added.
        for (auto& [k, v] : extra.items()) seek[k] = v;
        const json s = Ask(a, seek);
        const json g = Ask(b, {{"type", "accept_seek"}, {"seek", s["ok"]["seek"]}});
        const std::int64_t game = g["ok"]["game"];
        // Both players watch the game, since the tests read its events from the players'
        // connections. The events this brings, the start of the game among them, are still waiting
        // when Game returns.
        Ask(a, {{"type", "watch"}, {"game", game}});
        Ask(b, {{"type", "watch"}, {"game", game}});
        return game;
    }
    // 0 stands for a connection that was not closed by the server.
    int ClosedWith(std::int64_t cid) const { return closed_.count(cid) ? closed_.at(cid) : 0; }
    const std::vector<json>& NullAnswers(std::int64_t cid) { return nullAnswers_[cid]; }

    // Declared before core_, so it is destroyed after it: the core works on this storage for as
    // long as it lives. It is public so that tests can count commits and make them fail.
    MemoryStorage storage;
    // The time handed to the core, in milliseconds. Requests do not advance it, so a clock, a
    // limit or an absence moves on only when a test adds to it.
    std::int64_t now = 1'000'000;

private:
    CoreSettings settings_;
    std::unique_ptr<ServerCore> core_;
    std::int64_t nextId_ = 1;
    std::map<std::int64_t, bool> opened_;
    std::map<std::int64_t, std::map<std::int64_t, json>> answers_;
    std::map<std::int64_t, std::vector<json>> events_, nullAnswers_;
    std::map<std::int64_t, int> closed_;
};

// Reduces an answer to one word, the error's code or "ok", so that a success and a refusal are
// compared in the same way.
std::string Code(const json& answer) { return answer.contains("error") ? answer["error"]["code"].get<std::string>() : "ok"; }

// Columns and rows count from 1, as on the board. The id is left out because Send fills it in.
json Play(std::int64_t game, int col, int row) { return {{"type", "play"}, {"game", game}, {"col", col}, {"row", row}}; }

using CrossingSet = std::set<std::pair<int, int>>;

// The crossings whose dots are captured on the board of the rules.
CrossingSet CapturedDots(const GameState& s) {
    // Counts captured dots of both colours but not empty crossings inside a ring, which is what
    // the taken and freed lists of the events add up to.
    CrossingSet out;
    for (int c = 1; c <= s.FieldCols; ++c)
        for (int r = 1; r <= s.FieldRows; ++r)
            if (s.Board[c][r] == CellRedCaptured || s.Board[c][r] == CellGreenCaptured) out.emplace(c, r);
    return out;
}

CrossingSet Crossings(const json& list) {
    // Reads [col, row] pairs. The set drops their order, so lists compare equal however the server
    // arranged them.
    CrossingSet out;
    for (const json& c : list) out.emplace(c[0].get<int>(), c[1].get<int>());
    return out;
}

// A client's captured set after a dot event: its taken dots in, its freed
// ones out; a taken dot was not captured before, a freed one was.
void ApplyTakenAndFreed(const json& dot, CrossingSet& captured) {
    // Both lists must be present even when they are empty. Taken is applied before freed, and each
    // insert or erase must really change the set, so an event that repeats an earlier capture
    // fails here and not only in a later comparison.
    ASSERT_TRUE(dot.contains("taken") && dot.contains("freed")) << dot.dump();
    for (const auto& c : Crossings(dot["taken"])) EXPECT_TRUE(captured.insert(c).second) << dot.dump();
    for (const auto& c : Crossings(dot["freed"])) EXPECT_EQ(captured.erase(c), 1u) << dot.dump();
}

// Plays the sides' dots in two shuffled orders until the field is full;
// returns the dots as played, checked one by one against a GameRecord.
TEST(ServerCore, TwoGuestsPlayAWholeGameToTheFullBoard) {
    // Connections 1 and 2 play, and connection 3 watches. The events are checked as the watcher
    // receives them, so the test covers what someone outside the game is told.
    Harness h;
    h.Guest(1);
    h.Guest(2);
    h.Open(3);
    h.Ask(3, {{"type", "guest"}});
    const std::int64_t game = h.Game(1, 2, 10);
    const json watched = h.Ask(3, {{"type", "watch"}, {"game", game}});
    ASSERT_EQ(Code(watched), "ok");
    h.TakeEvents(1);
    h.TakeEvents(2);
    h.TakeEvents(3);

    match::GameRecord reference(10);
    // The fixed seed gives the same game on each run of a build. std::shuffle is not specified
    // exactly, so another standard library may play a different one.
    std::mt19937 random(7);
    std::vector<int> order(100);
    std::iota(order.begin(), order.end(), 0);
    std::shuffle(order.begin(), order.end(), random);
    // Both sides draw from the one shuffled order, taking turns.
    int side = 1, captures = 0;
    // The start of the game is event 1, so the first dot must be event 2.
    std::int64_t lastSeq = 1;
    std::vector<json> seen;
    std::set<std::pair<int, int>> capturedSet;
    // A field of 100 crossings is full long before 400 steps, so the bound only stops a loop that
    // would otherwise never end.
    for (int step = 0; step < 400 && !reference.Full(); ++step) {
        // The first crossing in the shuffled order the rules allow.
        int col = 0, row = 0;
        // Number k stands for column k % 10 + 1 and row k / 10 + 1, so 37 is (8, 4). The search
        // begins at the front each time, which skips crossings the rules refuse now but finds them
        // again if they are free later.
        for (const int k : order)
            if (reference.Free(k % 10 + 1, k / 10 + 1)) {
                col = k % 10 + 1;
                row = k / 10 + 1;
                break;
            }
        // The server and the reference must both accept the dot. From here on they hold the same
        // position, which the comparisons below depend on.
        const json a = h.Ask(side == 1 ? 1 : 2, Play(game, col, row));
        ASSERT_EQ(Code(a), "ok") << col << "," << row;
        ASSERT_TRUE(reference.Play(side, col, row));
        EXPECT_EQ(a["ok"]["seq"], lastSeq + 1);
        const auto events = h.GameEvents(3, game);
        ASSERT_GE(events.size(), 1u);
        // The dot comes first. Another event may follow it in the same batch, as the end of the
        // game does after the last dot.
        const json& dot = events[0];
        EXPECT_EQ(dot["event"], "dot");
        EXPECT_EQ(dot["seq"], lastSeq + 1);
        EXPECT_EQ(dot["col"], col);
        EXPECT_EQ(dot["row"], row);
        EXPECT_EQ(dot["captured_red"], reference.State().CapturedRed);
        EXPECT_EQ(dot["captured_green"], reference.State().CapturedGreen);
        for (const json& ring : dot["captures"]) {
            ++captures;
            // Four dots set diagonally around one crossing make the smallest ring there is.
            ASSERT_GE(ring.size(), 4u);
            for (const json& c : ring) {
                // The ring belongs to the side that just moved, so each of its crossings holds
                // that side's dot, either plain or already marked as a wall.
                const int cell = reference.State().Board[c[0].get<int>()][c[1].get<int>()];
                EXPECT_TRUE(cell == (side == 1 ? CellRed : CellGreen) || cell == (side == 1 ? CellRedWall : CellGreenWall))
                    << "ring crossing " << c.dump() << " holds " << cell;
            }
        }
        // The captured dots as the events tell them are the rules' own.
        ApplyTakenAndFreed(dot, capturedSet);
        EXPECT_EQ(capturedSet, CapturedDots(reference.State())) << "after " << col << "," << row;
        for (const json& e : events) seen.push_back(e);
        // Taken from the last event and not the dot, so that the next dot is expected after
        // whatever else was sent.
        lastSeq = events.back()["seq"];
        side = 3 - side;
    }
    ASSERT_TRUE(reference.Full());
    EXPECT_GT(captures, 0) << "the shuffled game should capture at least once";
    ASSERT_FALSE(seen.empty());
    const json& end = seen.back();
    EXPECT_EQ(end["event"], "end");
    EXPECT_EQ(end["reason"], "full");
    // A side scores the other side's captured dots, which is why the names cross over: with 5
    // Green and 3 Red dots captured, red is 5, green is 3, and the result is "red".
    const int red = reference.State().CapturedGreen, green = reference.State().CapturedRed;
    EXPECT_EQ(end["result"], red > green ? "red" : green > red ? "green" : "draw");
    // Numbers rise by exactly one, so a watcher can tell from them alone that nothing was missed.
    for (std::size_t i = 1; i < seen.size(); ++i) EXPECT_EQ(seen[i]["seq"], seen[i - 1]["seq"].get<int>() + 1);
    // Over: a dot now is refused, and the game is in the player's history.
    EXPECT_EQ(Code(h.Ask(1, Play(game, 1, 1))), "game_over");
    // Numbering starts at 1 without gaps, so the last number is also the count of events stored.
    // The refused dot just above must not have added one.
    EXPECT_EQ(h.storage.CommittedEvents(game).size(), static_cast<std::size_t>(lastSeq));
}

// Green rings Red's (5, 5); Red then rings Green's ring: the four Green dots
// are taken and Red's dot comes free. Each dot event says so, and a watcher
// that comes later is sent the same events.
TEST(ServerCore, ADotSaysWhichDotsItTookAndWhichItFreed) {
    struct Step {
        int col, row;
        CrossingSet taken, freed;
    };
    // Red has the steps at even positions, counting from 0. Green's (5, 6) closes four dots around
    // (5, 5). Red's outer ring has eight: (5, 3), (4, 4), (3, 5), (4, 6), (5, 7), (6, 6), (7, 5)
    // and last (6, 4). Green's dots in column 1 only pass the turn: in a straight line they
    // enclose nothing.
    const std::vector<Step> steps = {
        {5, 5, {}, {}}, {5, 4, {}, {}}, {5, 3, {}, {}}, {4, 5, {}, {}}, {4, 4, {}, {}}, {6, 5, {}, {}},
        {3, 5, {}, {}}, {5, 6, {{5, 5}}, {}}, {4, 6, {}, {}}, {1, 1, {}, {}}, {5, 7, {}, {}},
        {1, 2, {}, {}}, {6, 6, {}, {}}, {1, 3, {}, {}}, {7, 5, {}, {}}, {1, 4, {}, {}},
        {6, 4, {{5, 4}, {4, 5}, {6, 5}, {5, 6}}, {{5, 5}}},
    };
    Harness h;
    h.Guest(1);
    h.Guest(2);
    const std::int64_t game = h.Game(1, 2, 10);
    h.TakeEvents(1);
    int side = 1;
    std::vector<json> dots;
    for (const Step& step : steps) {
        // The side to move, 1 or 2, is also the number of its connection.
        ASSERT_EQ(Code(h.Ask(side, Play(game, step.col, step.row))), "ok") << step.col << "," << step.row;
        const auto events = h.GameEvents(1, game);
        ASSERT_EQ(events.size(), 1u);
        EXPECT_EQ(Crossings(events[0]["taken"]), step.taken) << events[0].dump();
        EXPECT_EQ(Crossings(events[0]["freed"]), step.freed) << events[0].dump();
        dots.push_back(events[0]);
        side = 3 - side;
    }
    // The freed dot leaves Red's count again: captured_red was 1 after Green's ring and is back to
    // 0.
    EXPECT_EQ(dots.back()["captured_green"], 4);
    EXPECT_EQ(dots.back()["captured_red"], 0);

    // A watcher after a restart catches up from the first event: the same
    // dots, so the same captured set.
    h.Restart();
    // This watch names no event to start after, so the whole game is sent.
    h.Guest(3);
    ASSERT_EQ(Code(h.Ask(3, {{"type", "watch"}, {"game", game}})), "ok");
    CrossingSet captured;
    std::size_t dotCount = 0;
    for (const json& e : h.GameEvents(3, game)) {
        if (e["event"] != "dot") continue;
        ASSERT_LT(dotCount, dots.size());
        // The whole event is compared, not just its crossings, so anything that came out
        // differently after the restart would show.
        EXPECT_EQ(e, dots[dotCount++]);
        ApplyTakenAndFreed(e, captured);
    }
    EXPECT_EQ(dotCount, dots.size());
    // (5, 5) went in with Green's ring and out with Red's, which leaves the four Green dots.
    EXPECT_EQ(captured, (CrossingSet{{5, 4}, {4, 5}, {6, 5}, {5, 6}}));
}

// A registration or login waits for its password's work without holding
// up anyone else: a game's dots are answered meanwhile, and the sign-in
// completes when the result comes back (a connection that left gets none).
TEST(ServerCore, APasswordBeingWorkedOutHoldsUpNoOneElse) {
    Harness h;
    h.Guest(1);
    h.Guest(2);
    h.Open(3);
    h.Open(4);
    const std::int64_t game = h.Game(1, 2, 10);
    const std::int64_t reg = h.Send(3, {{"type", "register"}, {"name", "Маша"}, {"password", "пароль-5678"}});
    const std::int64_t gone = h.Send(4, {{"type", "register"}, {"name", "Даша"}, {"password", "пароль-5678"}});
    h.Flush();
    // The jobs are taken out by hand because Ask works out whatever is queued. Left in the core,
    // they would be finished by the first dot below.
    std::vector<PasswordJob> jobs = h.core().TakePasswordJobs();
    ASSERT_EQ(jobs.size(), 2u);
    EXPECT_TRUE(h.Answer(3, reg).contains("missing"));
    // The dots go on while both passwords wait.
    EXPECT_EQ(Code(h.Ask(1, Play(game, 5, 5))), "ok");
    EXPECT_EQ(Code(h.Ask(2, Play(game, 6, 6))), "ok");
    // A second registration of the same name, asked meanwhile, comes back first.
    h.Open(5);
    // The name differs from the first only in case and counts as the same. Nothing was reserved
    // while the earlier job waited, so the name goes to the registration that finishes first.
    EXPECT_EQ(Code(h.Ask(5, {{"type", "register"}, {"name", "маша"}, {"password", "другой-пароль"}})), "ok");
    // Closed before its result arrives: the registration must then neither answer nor leave an
    // account behind.
    h.Close(4);
    for (const PasswordJob& job : jobs) h.core().PasswordChecked(RunPasswordJob(job), h.now);
    h.Flush();
    EXPECT_EQ(Code(h.Answer(3, reg)), "name_taken");
    EXPECT_TRUE(h.Answer(4, gone).contains("missing"));
    EXPECT_FALSE(h.storage.AccountByKey(NameKey("Даша")));
    // A login waits the same way and signs in with the password it was sent.
    h.Open(6);
    const std::int64_t login = h.Send(6, {{"type", "login"}, {"name", "МАША"}, {"password", "другой-пароль"}});
    // Two logins wait on one connection at the same time, and each result must find its own
    // request by id.
    const std::int64_t wrong = h.Send(6, {{"type", "login"}, {"name", "маша"}, {"password", "пароль-5678"}});
    h.Flush();
    EXPECT_TRUE(h.Answer(6, login).contains("missing"));
    EXPECT_EQ(Code(h.Ask(1, Play(game, 7, 7))), "ok");
    h.CompletePasswords();
    h.Flush();
    EXPECT_EQ(Code(h.Answer(6, login)), "ok");
    EXPECT_EQ(Code(h.Answer(6, wrong)), "wrong_password");
}

// One row of a table of requests that must be refused: who asks, what, and the error code
// expected.
struct Refusal {
    const char* who;  // "red", "green", "watcher"
    json request;
    const char* code;
};

TEST(ServerCore, EveryRefusedDotChangesNothing) {
    Harness h;
    // Connection 3 takes no side, so it stands for a watcher.
    h.Guest(1);
    h.Guest(2);
    h.Guest(3);
    const std::int64_t game = h.Game(1, 2, 10);
    ASSERT_EQ(Code(h.Ask(1, Play(game, 5, 5))), "ok");
    ASSERT_EQ(Code(h.Ask(2, Play(game, 5, 6))), "ok");
    // Red surrounds (4,6)... simpler: a Green dot at (2,2) enclosed by Red.
    for (const auto& [c, r, s] : std::vector<std::tuple<int, int, int>>{{2, 1, 1}, {9, 9, 2}, {1, 2, 1}, {9, 8, 2},
                                                                        {3, 2, 1}, {9, 7, 2}, {2, 3, 1}})
        ASSERT_EQ(Code(h.Ask(s, Play(game, c, r))), "ok") << c << "," << r;
    // Green to move; (2,2) is inside Red's ring now (an empty area closed).
    const std::vector<Refusal> cases = {
        {"red", Play(game, 7, 7), "not_your_turn"},
        {"watcher", Play(game, 7, 7), "not_player"},
        {"green", Play(game, 0, 5), "off_field"},
        {"green", Play(game, 11, 5), "off_field"},
        {"green", Play(game, 5, 5), "occupied"},
        {"green", Play(game, 2, 2), "captured"},
        {"green", Play(game + 100, 7, 7), "not_found"},
        {"green", {{"type", "play"}, {"game", game}, {"col", 7}, {"row", 7}, {"after", 3}}, "stale"},
        {"green", {{"type", "accept_end"}, {"game", game}}, "no_offer"},
        {"green", {{"type", "decline_end"}, {"game", game}}, "no_offer"},
        {"watcher", {{"type", "resign"}, {"game", game}}, "not_player"},
    };
    // Clears what the setup caused, so that an event found after the loop can only come from a
    // refused request.
    h.TakeEvents(1);
    // Each Ask flushes, so an unchanged count also shows that a flush with nothing new to store
    // makes no commit.
    const int commits = h.storage.Commits();
    const auto before = h.storage.CommittedEvents(game).size();
    // Nine dots have followed the start, so the game stands at event 10. That is why a play sent
    // with "after" 3 is stale, though its crossing is free and it is Green's turn.
    for (const Refusal& c : cases) {
        const std::int64_t cid = std::string(c.who) == "red" ? 1 : std::string(c.who) == "green" ? 2 : 3;
        EXPECT_EQ(Code(h.Ask(cid, c.request)), c.code) << c.request.dump();
    }
    EXPECT_EQ(h.storage.Commits(), commits);
    EXPECT_EQ(h.storage.CommittedEvents(game).size(), before);
    EXPECT_TRUE(h.GameEvents(1, game).empty());
    // The game goes on as if nothing had been asked.
    EXPECT_EQ(Code(h.Ask(2, Play(game, 7, 7))), "ok");
}

TEST(ServerCore, ResignationAndAgreementEndTheGame) {
    Harness h;
    h.Guest(1);
    h.Guest(2);
    std::int64_t game = h.Game(1, 2, 10);
    h.TakeEvents(1);
    // Connection 2 is Green, so its resignation gives Red the win.
    EXPECT_EQ(Code(h.Ask(2, {{"type", "resign"}, {"game", game}})), "ok");
    auto events = h.GameEvents(1, game);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0]["event"], "end");
    EXPECT_EQ(events[0]["result"], "red");
    EXPECT_EQ(events[0]["reason"], "resign");

    game = h.Game(1, 2, 10);
    h.TakeEvents(2);
    EXPECT_EQ(Code(h.Ask(1, {{"type", "offer_end"}, {"game", game}})), "ok");
    EXPECT_EQ(Code(h.Ask(2, {{"type", "decline_end"}, {"game", game}})), "ok");
    // Declining used the offer up, so there is nothing left to accept.
    EXPECT_EQ(Code(h.Ask(2, {{"type", "accept_end"}, {"game", game}})), "no_offer");
    EXPECT_EQ(Code(h.Ask(1, Play(game, 3, 3))), "ok");
    EXPECT_EQ(Code(h.Ask(2, {{"type", "offer_end"}, {"game", game}})), "ok");
    // A dot by the offer's maker declines it.
    EXPECT_EQ(Code(h.Ask(2, Play(game, 4, 4))), "ok");
    EXPECT_EQ(Code(h.Ask(1, {{"type", "accept_end"}, {"game", game}})), "no_offer");
    // Red offers and Green accepts while Red is to move: answering an offer does not need the
    // turn.
    EXPECT_EQ(Code(h.Ask(1, {{"type", "offer_end"}, {"game", game}})), "ok");
    EXPECT_EQ(Code(h.Ask(2, {{"type", "accept_end"}, {"game", game}})), "ok");
    events = h.GameEvents(2, game);
    std::vector<std::string> kinds;
    for (const json& e : events) kinds.push_back(e["event"]);
    // The second "decline" comes from Green's own dot and stands before it. Red's dot at (3, 3)
    // has none of its own, because no offer was open then, and the two refused acceptances leave
    // no trace.
    EXPECT_EQ(kinds, (std::vector<std::string>{"offer", "decline", "dot", "offer", "decline", "dot", "offer", "end"}));
    EXPECT_EQ(events.back()["reason"], "agreement");
    EXPECT_EQ(events.back()["result"], "draw");
}

TEST(ServerCore, TheClockAndAbsenceEndTheGame) {
    CoreSettings settings;
    settings.abandonMs = 5000;
    Harness h(settings);
    h.Guest(1);
    h.Guest(2);
    std::int64_t game = h.Game(1, 2, 10);
    // Red moves without using any time, so its clock reads 60 000 + 1000 = 61 000 ms when its next
    // turn begins.
    ASSERT_EQ(Code(h.Ask(1, Play(game, 3, 3))), "ok");
    h.now += 10'000;
    ASSERT_EQ(Code(h.Ask(2, Play(game, 4, 4))), "ok");
    h.TakeEvents(1);
    // Red's 60 s (plus 1 s increment) run out while it thinks.
    h.now += 61'001;
    // One millisecond past that clock. No request arrives, so it is the tick that has to notice
    // the time is up.
    h.core().Tick(h.now);
    h.Flush();
    auto events = h.GameEvents(1, game);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0]["reason"], "time");
    EXPECT_EQ(events[0]["result"], "green");
    // Shown as 0 although the tick came after the time had run out.
    EXPECT_EQ(events[0]["clocks"]["red"], 0);

    // Green is away while Red moves: nothing; then Green's own clock runs.
    game = h.Game(1, 2, 10);
    h.TakeEvents(1);
    h.Close(2);
    h.now += 20'000;
    // Green has been away for 20 s, four times the limit, but it is Red's turn, and Red still has
    // 40 s left.
    h.core().Tick(h.now);
    h.Flush();
    // Passes the turn to Green, and the 5000 ms of absence count from here and not from when the
    // connection closed.
    ASSERT_EQ(Code(h.Ask(1, Play(game, 3, 3))), "ok");
    h.now += 4'999;
    h.core().Tick(h.now);
    h.Flush();
    // Taking the events here also empties the list, so the check after the next tick sees the end
    // of the game alone.
    EXPECT_TRUE(h.GameEvents(1, game).size() == 1);  // the dot only
    h.now += 1;
    // Exactly 5000 ms into Green's turn: reaching the limit is enough.
    h.core().Tick(h.now);
    h.Flush();
    events = h.GameEvents(1, game);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0]["reason"], "abandon");
    EXPECT_EQ(events[0]["result"], "red");
}

TEST(ServerCore, AWatcherThatComesBackGetsExactlyTheMissedEvents) {
    Harness h;
    h.Guest(1);
    h.Open(2);
    // The token is kept because it is what lets the player return as Green on another connection.
    const std::string token = h.Ask(2, {{"type", "guest"}})["ok"]["token"];
    const std::int64_t game = h.Game(1, 2, 12);
    h.Ask(1, Play(game, 1, 1));
    h.Ask(2, Play(game, 2, 1));
    // Green has seen events 1 to 3, the start and two dots. Red's next dot and offer become 4 and
    // 5 while it is gone.
    h.Close(2);
    h.Ask(1, Play(game, 3, 1));
    h.Ask(1, {{"type", "offer_end"}, {"game", game}});
    // Back on a new connection with its token, from seq 3.
    h.Open(5);
    ASSERT_EQ(Code(h.Ask(5, {{"type", "resume"}, {"token", token}})), "ok");
    // "since" names the last event already seen, so sending resumes at 4.
    const json g = h.Ask(5, {{"type", "watch"}, {"game", game}, {"since", 3}});
    ASSERT_EQ(Code(g), "ok");
    EXPECT_EQ(g["ok"]["game"]["seq"], 5);
    std::vector<json> events = h.GameEvents(5, game);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0]["seq"], 4);
    EXPECT_EQ(events[0]["event"], "dot");
    EXPECT_EQ(events[1]["seq"], 5);
    EXPECT_EQ(events[1]["event"], "offer");
    // And from then on every new one.
    ASSERT_EQ(Code(h.Ask(5, {{"type", "decline_end"}, {"game", game}})), "ok");
    events = h.GameEvents(5, game);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0]["seq"], 6);
}

TEST(ServerCore, ThePlayerOfASeekGoesAwayAndItsSeekWithIt) {
    Harness h;
    h.Guest(1);
    h.Guest(2);
    // Asking for the lobby is what makes connection 2 hear about seeks.
    h.Ask(2, {{"type", "lobby"}});
    const json s = h.Ask(1, {{"type", "seek"}, {"size", 10}, {"color", "any"}, {"base_ms", 60000},
                             {"increment_ms", 0}, {"rated", false}});
    // Drops the news of the seek being posted, so that only its removal is counted.
    h.TakeEvents(2);
    h.Close(1);
    // Needed because Close alone does not flush.
    h.Flush();
    const auto events = h.TakeEvents(2);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0]["event"], "seek_removed");
    EXPECT_EQ(events[0]["seek"], s["ok"]["seek"]);
    EXPECT_EQ(Code(h.Ask(2, {{"type", "accept_seek"}, {"seek", s["ok"]["seek"]}})), "seek_gone");
}

TEST(ServerCore, ATokenSignsInAgainAndLogoutRevokesIt) {
    Harness h;
    h.Open(1);
    const json a = h.Ask(1, {{"type", "guest"}});
    const std::string token = a["ok"]["token"];
    EXPECT_EQ(token.size(), 64u);
    h.Open(2);
    EXPECT_EQ(Code(h.Ask(2, {{"type", "lobby"}})), "unauthorized");
    const json r = h.Ask(2, {{"type", "resume"}, {"token", token}});
    EXPECT_EQ(r["ok"]["name"], a["ok"]["name"]);
    // Logging out does two things, both checked below: this connection is signed out, and the
    // token no longer works on a new one.
    EXPECT_EQ(Code(h.Ask(2, {{"type", "logout"}})), "ok");
    EXPECT_EQ(Code(h.Ask(2, {{"type", "lobby"}})), "unauthorized");
    h.Open(3);
    EXPECT_EQ(Code(h.Ask(3, {{"type", "resume"}, {"token", token}})), "bad_token");
}

TEST(ServerCore, APlaySentAgainIsPlayedOnce) {
    Harness h;
    h.Guest(1);
    h.Guest(2);
    const std::int64_t game = h.Game(1, 2, 10);
    json p = Play(game, 4, 4);
    // "after" is the last event the sender knew of, here the start. It lets the server tell a
    // repeated play from a new one.
    p["after"] = 1;
    EXPECT_EQ(h.Ask(1, p)["ok"]["seq"], 2);
    // Sent with a new request id but the same crossing and "after", so it is answered with the
    // first dot's number and stores nothing. The two events counted next are the start and that
    // dot.
    EXPECT_EQ(h.Ask(1, p)["ok"]["seq"], 2);
    EXPECT_EQ(h.storage.CommittedEvents(game).size(), 2u);
    // A different crossing after the same event is no repeat: event 2 has already followed event
    // 1, so it is refused.
    p["col"] = 5;
    EXPECT_EQ(Code(h.Ask(1, p)), "stale");
}

TEST(ServerCore, NothingIsToldBeforeItIsCommitted) {
    Harness h;
    h.Guest(1);
    h.Guest(2);
    const std::int64_t game = h.Game(1, 2, 10);
    h.TakeEvents(2);
    // Handed to the core directly, since Ask would flush. The id goes in just after the opening
    // brace, giving {"id":77,...}.
    h.core().Handle(1, Play(game, 4, 4).dump().insert(1, "\"id\":77,"), h.now);
    // Killed before the flush: the dot was never acknowledged, nor kept.
    h.storage.Crash();
    h.Restart();
    // Just the start of the game is left.
    EXPECT_EQ(h.storage.CommittedEvents(game).size(), 1u);
    // A commit that fails sends nothing.
    h.Guest(3);
    h.Guest(4);
    const std::int64_t other = h.Game(3, 4, 10);
    h.core().Handle(3, Play(other, 4, 4).dump().insert(1, "\"id\":78,"), h.now);
    // Set after the play is handled, so that the commit that fails is the one holding the dot.
    h.storage.FailNextCommit();
    std::vector<Outgoing> out;
    // Calls the core's own Flush, because the harness's treats a failed commit as a test failure.
    EXPECT_FALSE(h.core().Flush(out));
    EXPECT_TRUE(out.empty());
}

TEST(ServerCore, ARestartedServerGoesOnWithEveryCommittedDot) {
    Harness h;
    h.Guest(1);
    h.Open(2);
    const json green = h.Ask(2, {{"type", "guest"}});
    const std::int64_t game = h.Game(1, 2, 10);
    h.Ask(1, Play(game, 5, 5));
    h.Ask(2, Play(game, 6, 5));
    // The offer is left open across the restart, to be accepted at the end.
    h.Ask(1, {{"type", "offer_end"}, {"game", game}});
    h.Restart();
    h.Open(7);
    ASSERT_EQ(Code(h.Ask(7, {{"type", "resume"}, {"token", green["ok"]["token"]}})), "ok");
    // Each side has one dot, so Red is to move. The refusal shows that the turn was restored, and
    // that it is checked before the crossing, which is occupied.
    EXPECT_EQ(Code(h.Ask(7, Play(game, 5, 5))), "not_your_turn");
    EXPECT_EQ(Code(h.Ask(7, {{"type", "accept_end"}, {"game", game}})), "ok");
}

TEST(ServerCore, RatedGamesMoveRatingsAndNeedAccounts) {
    Harness h;
    h.Open(1);
    h.Open(2);
    h.Open(3);
    ASSERT_EQ(Code(h.Ask(1, {{"type", "register"}, {"name", "Вася"}, {"password", "пароль-1234"}})), "ok");
    ASSERT_EQ(Code(h.Ask(2, {{"type", "register"}, {"name", "petya"}, {"password", "password-1"}})), "ok");
    EXPECT_EQ(Code(h.Ask(3, {{"type", "register"}, {"name", "ВАСЯ"}, {"password", "password-2"}})), "name_taken");
    EXPECT_EQ(Code(h.Ask(3, {{"type", "login"}, {"name", "вася"}, {"password", "wrong-one"}})), "wrong_password");
    ASSERT_EQ(Code(h.Ask(3, {{"type", "guest"}})), "ok");
    // The poster asks for Green, so whoever accepts plays Red.
    const json seek = h.Ask(1, {{"type", "seek"}, {"size", 10}, {"color", "green"}, {"base_ms", 60000},
                                {"increment_ms", 0}, {"rated", true}});
    // Neither this refusal nor the next uses up the seek, which connection 2 accepts afterwards.
    EXPECT_EQ(Code(h.Ask(3, {{"type", "accept_seek"}, {"seek", seek["ok"]["seek"]}})), "rated_needs_account");
    EXPECT_EQ(Code(h.Ask(1, {{"type", "accept_seek"}, {"seek", seek["ok"]["seek"]}})), "own_seek");
    EXPECT_EQ(Code(h.Ask(3, {{"type", "seek"}, {"size", 10}, {"color", "red"}, {"base_ms", 60000},
                             {"increment_ms", 0}, {"rated", true}})),
              "rated_needs_account");
    const json g = h.Ask(2, {{"type", "accept_seek"}, {"seek", seek["ok"]["seek"]}});
    const std::int64_t game = g["ok"]["game"];
    h.Ask(1, {{"type", "watch"}, {"game", game}});
    h.TakeEvents(1);
    // petya (Red) resigns.
    ASSERT_EQ(Code(h.Ask(2, {{"type", "resign"}, {"game", game}})), "ok");
    const auto events = h.GameEvents(1, game);
    ASSERT_EQ(events.size(), 1u);
    const json& r = events[0]["ratings"];
    EXPECT_GT(r["green"]["change"].get<double>(), 0);
    EXPECT_LT(r["red"]["change"].get<double>(), 0);
    // Both players start from the default rating, so the winner's new one is a single update of a
    // default player with score 1.0 against another default player.
    const Glicko expected = GlickoUpdate(Glicko{}, {{Glicko{}, 1.0}});
    EXPECT_NEAR(r["green"]["rating"].get<double>(), expected.rating, 1e-9);
    const json board = h.Ask(3, {{"type", "leaderboard"}});
    // The guest who asks is not listed: just the two accounts that played.
    ASSERT_EQ(board["ok"]["players"].size(), 2u);
    EXPECT_EQ(board["ok"]["players"][0]["name"], "Вася");
    const json history = h.Ask(3, {{"type", "history"}, {"name", "PETYA"}});
    ASSERT_EQ(history["ok"]["games"].size(), 1u);
    EXPECT_EQ(history["ok"]["games"][0]["reason"], "resign");
}

TEST(ServerCore, TheLimitsRefuseWithTheirReasons) {
    CoreSettings settings;
    // The two limits are set one apart so that they can be told from each other. Time stands
    // still, so nothing refills: three logins pass, the fourth hits the login limit, and having
    // used the last of the burst of 4, it leaves the lobby request to be rate limited.
    settings.loginsPerMinute = 3;
    settings.connectionsPerAddress = 2;
    settings.requestBurst = 4;
    settings.requestsPerSecond = 1;
    Harness h(settings);
    h.Open(1, "127.0.0.1");
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(Code(h.Ask(1, {{"type", "login"}, {"name", "nobody"}, {"password", "12345678"}})), "wrong_password");
    EXPECT_EQ(Code(h.Ask(1, {{"type", "login"}, {"name", "nobody"}, {"password", "12345678"}})), "too_many_attempts");
    EXPECT_EQ(Code(h.Ask(1, {{"type", "lobby"}})), "rate_limited");
    // Long enough for both limits to clear: over a minute for the logins, and 61 requests' worth
    // of refill at one per second.
    h.now += 61'000;
    EXPECT_EQ(Code(h.Ask(1, {{"type", "login"}, {"name", "nobody"}, {"password", "12345678"}})), "wrong_password");
    h.Open(2, "127.0.0.1");
    // Connection 1 is still open, so this is the third from one address where two are allowed.
    // 1008 is the WebSocket close code for a policy violation.
    h.Open(3, "127.0.0.1");
    EXPECT_EQ(h.ClosedWith(3), 1008);
    // Connections are counted per address, so another address is let in.
    h.Open(4, "::1");
    EXPECT_EQ(h.ClosedWith(4), 0);
    // The padding alone is as long as the limit, so the whole message is over it. 1009 is the
    // WebSocket code for a message too big. The answer has a null id although the text holds one.
    h.Raw(4, "{\"id\":1,\"type\":\"guest\",\"pad\":\"" + std::string(kMaxMessageBytes, 'x') + "\"}");
    EXPECT_EQ(h.ClosedWith(4), 1009);
    ASSERT_EQ(h.NullAnswers(4).size(), 1u);
    EXPECT_EQ(h.NullAnswers(4)[0]["error"]["code"], "too_large");
}

TEST(ServerCore, ABotAcceptsItsSeekAndPlaysThroughTheSamePath) {
    CoreSettings settings;
    settings.bots = true;
    Harness h(settings);
    h.Guest(1);
    h.Ask(1, {{"type", "lobby"}});
    h.TakeEvents(1);
    const json s = h.Ask(1, {{"type", "seek"}, {"size", 10}, {"color", "green"}, {"base_ms", 60000},
                             {"increment_ms", 0}, {"rated", false}, {"to", "Кретин"}});
    ASSERT_EQ(Code(s), "ok");
    std::int64_t game = 0;
    // The seek's answer does not give the game's id here, so it is picked out of the lobby events.
    for (const json& e : h.TakeEvents(1))
        if (e["event"] == "game_added") game = e["game"]["game"];
    ASSERT_NE(game, 0);
    h.Ask(1, {{"type", "watch"}, {"game", game}});
    h.TakeEvents(1);
    BotWorker worker(1);
    for (int dot = 0; dot < 3; ++dot) {
        // Exactly one job must be waiting whenever it is the bot's turn. The poster asked for
        // Green, so the bot has Red and moves first.
        auto jobs = h.core().TakeBotJobs();
        ASSERT_EQ(jobs.size(), 1u);
        EXPECT_EQ(jobs[0].side, 1);
        worker.Submit(jobs[0]);
        // Waits in real time, up to 10 s, while h.now stands still, so the bot's thinking costs
        // nothing on the game's clock.
        ASSERT_TRUE(worker.WaitForMove(10'000));
        // The worker only chooses the move. Handing it to the core is what plays it, and the flush
        // then sends it as an ordinary dot event.
        for (const BotMove& m : worker.TakeMoves()) h.core().BotPlayed(m, h.now);
        h.Flush();
        const auto events = h.GameEvents(1, game);
        ASSERT_EQ(events.size(), 1u);
        EXPECT_EQ(events[0]["side"], "red");
        // Green answers on the first free crossing of the bottom row.
        for (int col = 1; col <= 10; ++col)
            if (Code(h.Ask(1, Play(game, col, 10))) == "ok") break;
        // Drops Green's own dot, so that the next round sees the bot's alone.
        h.TakeEvents(1);
    }
    EXPECT_EQ(Code(h.Ask(1, {{"type", "seek"}, {"size", 10}, {"color", "green"}, {"base_ms", 60000},
                             {"increment_ms", 0}, {"rated", false}, {"to", "Никого-нет"}})),
              "no_such_player");
}

}  // namespace
}  // namespace kn::online
