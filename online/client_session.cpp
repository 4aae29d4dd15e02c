/*
 * Requests go through Send, which keeps each one in pending_ until its answer comes and queues its
 * id; TakeOutgoing hands the texts out while connected. Receive parses a message and passes it to
 * Answered or Event, and both can queue further requests, so TakeOutgoing is worth calling after
 * Receive too. A game's entry is made by the answer to its watch and then changed by its events in
 * seq order. Nothing here locks, so calls from several threads need a lock around the session.
 */
#include "online/client_session.h"

#include <algorithm>

#include "core/texts.h"

namespace kn::online {

namespace {

Notice Make(Notice::Kind kind, std::int64_t game = 0) {
    Notice n;
    n.kind = kind;
    n.game = game;
    return n;
}

Notice BadMessage(const std::string& what) {
    Notice n = Make(Notice::Kind::Protocol);
    n.text = std::string(text::kNetBadMessage) + ": " + what;
    return n;
}

Request Of(RequestType type) {
    Request r;
    r.type = type;
    return r;
}

Request ForGame(RequestType type, std::int64_t game) {
    Request r = Of(type);
    r.game = game;
    return r;
}

// Whether every crossing of every outline holds a dot of the side that
// captured, on the replica after the dot, and a dot that moved the
// replica's score names a capture.
bool OutlinesAgree(const GameState& s, int side, const std::vector<Outline>& captures, bool scoreMoved) {
    // An empty list passes only when the score stood still.
    if (scoreMoved && captures.empty()) return false;
    for (const Outline& ring : captures) {
        // A closed ring needs four crossings to go round one: (5,4), (6,5), (5,6), (4,5) round
        // (5,5).
        if (ring.size() < 4) return false;
        // The parser bounds crossings by the largest field only, so OnField must come before the
        // Board lookup: this game's field may be smaller.
        for (const auto& [c, r] : ring)
            if (!OnField(s, c, r) || s.Board[c][r] != side) return false;
    }
    return true;
}

}  // namespace

// ---- Sending ----

std::int64_t ClientSession::Send(const Request& request) {
    // Ids start at 1 and rise, which leaves 0 free for Watch to say that nothing was sent, and
    // makes the order of pending_ the order of asking.
    const std::int64_t id = nextId_++;
    Pending p;
    p.request = request;
    // Written once, id included, so a play sent again after a reconnect is the same text.
    p.text = WriteRequest(id, request);
    pending_[id] = std::move(p);
    queued_.push_back(id);
    return id;
}

std::vector<std::string> ClientSession::TakeOutgoing() {
    std::vector<std::string> out;
    // The queue is left as it is until there is a connection; Connected then puts the re-sync in
    // front of it.
    if (!connected_) return out;
    for (const std::int64_t id : queued_) {
        const auto it = pending_.find(id);
        if (it == pending_.end()) continue;
        // Disconnected goes by this mark: a request handed out may have reached the server, one
        // still queued has not.
        it->second.sent = true;
        out.push_back(it->second.text);
    }
    queued_.clear();
    return out;
}

std::int64_t ClientSession::Guest() { return Send(Of(RequestType::Guest)); }

std::int64_t ClientSession::Register(const std::string& name, const std::string& password) {
    Request r = Of(RequestType::Register);
    r.name = name;
    r.password = password;
    return Send(r);
}

std::int64_t ClientSession::Login(const std::string& name, const std::string& password) {
    Request r = Of(RequestType::Login);
    r.name = name;
    r.password = password;
    return Send(r);
}

std::int64_t ClientSession::SignIn(const std::string& name, const std::string& password) {
    const std::int64_t id = Register(name, password);
    // Register has just stored the entry under this id, so the lookup finds it and does not make
    // an empty one.
    pending_[id].registerThenLogin = true;
    return id;
}

std::int64_t ClientSession::Logout() { return Send(Of(RequestType::Logout)); }

std::int64_t ClientSession::FollowLobby() {
    // Makes Connected ask for the lobby again after a reconnect, provided there is a token to
    // resume with.
    followLobby_ = true;
    return Send(Of(RequestType::Lobby));
}

std::int64_t ClientSession::PostSeek(int size, const std::string& color, std::int64_t baseMs,
                                     std::int64_t incrementMs, bool rated, const std::string& to) {
    Request r = Of(RequestType::Seek);
    r.size = size;
    // Sides are numbered 1 for Red and 2 for Green throughout; any other word gives 0.
    r.color = color == "red" ? 1 : color == "green" ? 2 : 0;
    r.baseMs = baseMs;
    r.incrementMs = incrementMs;
    r.rated = rated;
    r.to = to;
    return Send(r);
}

std::int64_t ClientSession::CancelSeek(std::int64_t seek) {
    Request r = Of(RequestType::CancelSeek);
    r.seek = seek;
    return Send(r);
}

std::int64_t ClientSession::AcceptSeek(std::int64_t seek) {
    Request r = Of(RequestType::AcceptSeek);
    r.seek = seek;
    return Send(r);
}

std::int64_t ClientSession::WatchSince(std::int64_t game, std::int64_t since) {
    // Marked before the answer comes, so a second Watch meanwhile sends nothing. A refusal, the
    // game's end and Unwatch take the mark away.
    watching_.insert(game);
    Request r = ForGame(RequestType::Watch, game);
    r.since = since;
    return Send(r);
}

std::int64_t ClientSession::Watch(std::int64_t game) {
    if (watching_.count(game)) return 0;  // asked for already
    const auto it = games_.find(game);
    return WatchSince(game, it == games_.end() ? 0 : it->second.lastSeq);
}

std::int64_t ClientSession::Unwatch(std::int64_t game) {
    watching_.erase(game);
    // Ends the life of any pointer Game() gave for this game; its later events find no entry and
    // are dropped.
    games_.erase(game);
    return Send(ForGame(RequestType::Unwatch, game));
}

std::int64_t ClientSession::Play(std::int64_t game, int col, int row) {
    const auto it = games_.find(game);
    Request r = ForGame(RequestType::Play, game);
    r.col = col;
    r.row = row;
    // Fixed now, not when the text goes out: a play made at seq 7 still says 7 when it is repeated
    // after events 8 and 9 have come.
    r.after = it == games_.end() ? 0 : it->second.lastSeq;
    return Send(r);
}

std::int64_t ClientSession::Resign(std::int64_t game) { return Send(ForGame(RequestType::Resign, game)); }
std::int64_t ClientSession::OfferEnd(std::int64_t game) { return Send(ForGame(RequestType::OfferEnd, game)); }
std::int64_t ClientSession::AcceptEnd(std::int64_t game) { return Send(ForGame(RequestType::AcceptEnd, game)); }
std::int64_t ClientSession::DeclineEnd(std::int64_t game) { return Send(ForGame(RequestType::DeclineEnd, game)); }

// ---- The connection ----

void ClientSession::Connected() {
    connected_ = true;
    // The re-sync goes first: the requests queued meanwhile follow it.
    std::deque<std::int64_t> waiting;
    // Emptying the queue lets Send fill it from the front. The order becomes resume, lobby, own
    // games, watches, lost plays, then what was waiting.
    waiting.swap(queued_);
    if (!token_.empty()) {
        Request resume = Of(RequestType::Resume);
        resume.token = token_;
        Send(resume);
        if (followLobby_) Send(Of(RequestType::Lobby));
        Send(Of(RequestType::MyGames));
        // WatchSince and not Watch, which would return 0 because these games are still in
        // watching_. It leaves games_ alone, so the loop's iterators hold.
        for (const auto& [id, g] : games_)
            if (!g.info.over) WatchSince(id, g.lastSeq);
    }
    // Lost plays go out again as they were (with their `after`), after the
    // watches that bring the game up to date.
    for (auto& [id, p] : pending_)
        if (p.request.type == RequestType::Play && p.sent) queued_.push_back(id);
    for (const std::int64_t id : waiting) queued_.push_back(id);
}

std::vector<Notice> ClientSession::Disconnected() {
    std::vector<Notice> out;
    connected_ = false;
    for (auto it = pending_.begin(); it != pending_.end();) {
        const Pending& p = it->second;
        const RequestType type = p.request.type;
        // Unsent requests keep their place in the queue for the next connection. A play is kept
        // even when sent, as Connected repeats it.
        if (!p.sent || type == RequestType::Play) {
            ++it;
            continue;
        }
        // A sign-in, watch or lobby is made again by the re-sync; anything
        // else is refused here, as its answer may never come.
        const bool resynced = type == RequestType::Resume || type == RequestType::Watch ||
                              type == RequestType::Lobby || type == RequestType::MyGames;
        // Of the sign-ins only a resume passes without a notice; a guest, register or login left
        // without its answer is refused like the rest.
        if (!resynced) {
            Notice n = Make(Notice::Kind::Refused, p.request.game);
            n.id = it->first;
            n.request = RequestWord(type);
            n.code = "disconnected";
            n.text = text::kNetDisconnected;
            out.push_back(n);
        }
        it = pending_.erase(it);
    }
    return out;
}

// ---- Receiving ----

std::vector<Notice> ClientSession::Receive(const std::string& text, std::int64_t nowMs) {
    std::vector<Notice> out;
    const ServerMessage m = ParseServerMessage(text);
    if (m.kind == ServerMessage::Kind::Answer)
        Answered(m, out);
    else if (m.kind == ServerMessage::Kind::Event)
        Event(m, nowMs, out);
    else
        out.push_back(BadMessage(m.why));
    return out;
}

FollowedGame& ClientSession::Follow(const GameSummary& info) {
    FollowedGame& g = games_[info.id];
    // The summary's seq can be ahead of the events applied here. Were 12 taken over while lastSeq
    // is 0, events 1 to 12 of the catch-up would seem to be missing from the entry's own count, so
    // the local number is put back into info.
    const std::int64_t lastSeq = g.lastSeq;
    g.info = info;
    g.info.seq = lastSeq;
    g.mySide = info.red == name_ ? 1 : info.green == name_ ? 2 : 0;
    // A replica already started keeps its dots when the game is watched again; otherwise it gets
    // an empty field of the right size until the start event comes.
    if (!g.started) g.replica.NewGame(info.size);
    return g;
}

void ClientSession::Answered(const ServerMessage& m, std::vector<Notice>& out) {
    const auto it = pending_.find(m.id);
    if (it == pending_.end()) return;  // an answer to a request given up on
    // Copied because the erase destroys the entry, while the code below still needs the request.
    const Pending p = it->second;
    pending_.erase(it);
    const RequestType type = p.request.type;

    if (m.refused) {
        // The refusal is not passed on. The login goes out under a new id, so if it is refused
        // too, that notice carries another id than the one SignIn returned; it lacks the flag, so
        // it is not tried twice.
        if (p.registerThenLogin && m.errorCode == "name_taken") {
            Login(p.request.name, p.request.password);
            return;
        }
        // Without the token the next Connected does not try to resume. The caller gets SignedOut
        // first and then the Refused notice below.
        if (type == RequestType::Resume && m.errorCode == "bad_token") {
            token_.clear();
            out.push_back(Make(Notice::Kind::SignedOut));
        }
        // Otherwise Watch would take the game as asked for and return 0 each time.
        if (type == RequestType::Watch) watching_.erase(p.request.game);
        Notice n = Make(Notice::Kind::Refused, p.request.game);
        n.id = m.id;
        n.request = RequestWord(type);
        n.code = m.errorCode;
        n.text = m.errorText;
        out.push_back(n);
        return;
    }

    switch (type) {
    case RequestType::Guest:
    case RequestType::Register:
    case RequestType::Login: {
        // Tested before either is stored, so a faulty answer leaves the previous account in place.
        if (m.name.empty() || m.token.empty()) {
            out.push_back(BadMessage("a sign-in without name or token"));
            return;
        }
        name_ = m.name;
        token_ = m.token;
        // Sent after name_ is set: the games it brings are watched, and Follow compares their
        // players with name_ to find this account's side.
        Send(Of(RequestType::MyGames));
        Notice n = Make(Notice::Kind::SignedIn);
        n.text = m.name;
        out.push_back(n);
        break;
    }
    case RequestType::Logout:
        token_.clear();
        name_.clear();
        out.push_back(Make(Notice::Kind::SignedOut));
        break;
    case RequestType::Lobby:
        // The answer is the whole lobby, so it replaces the maps; merging would keep seeks and
        // games that went away while disconnected.
        seeks_.clear();
        liveGames_.clear();
        for (const SeekInfoOut& s : m.seeks) seeks_[s.id] = s;
        for (const GameSummary& g : m.games) liveGames_[g.id] = g;
        out.push_back(Make(Notice::Kind::LobbyChanged));
        break;
    case RequestType::MyGames:
        for (const GameSummary& g : m.games)
            if (!g.over && !watching_.count(g.id)) Watch(g.id);
        break;
    case RequestType::AcceptSeek:
        // The game_added event can announce the same game. Whichever comes first starts the watch,
        // and the other finds it in watching_.
        if (m.game && !watching_.count(*m.game)) Watch(*m.game);
        break;
    case RequestType::Seek: {
        Notice n = Make(Notice::Kind::SeekPosted);
        // 0 when the answer held no readable seek number.
        n.id = m.seek.value_or(0);
        out.push_back(n);
        break;
    }
    case RequestType::Watch: {
        // Follow files the game under the summary's own id, so another id would open a game that
        // this request did not ask for.
        if (!m.summary || m.summary->id != p.request.game) {
            out.push_back(BadMessage("a watch answered without its game"));
            return;
        }
        // Looked up before Follow makes the entry, so a watch repeated after a gap or a reconnect
        // does not announce the game again.
        const bool known = games_.count(m.summary->id) > 0;
        Follow(*m.summary);
        if (!known) out.push_back(Make(Notice::Kind::GameOpened, m.summary->id));
        break;
    }
    // A resume ends here too: name_ and token_ are still those it was sent for.
    default:
        // A play's answer needs nothing: the dot comes as its event.
        break;
    }
}

void ClientSession::Event(const ServerMessage& m, std::int64_t nowMs, std::vector<Notice>& out) {
    const std::string& kind = m.event;
    if (kind == "welcome") {
        Notice n = Make(Notice::Kind::Welcome);
        n.text = m.serverName;
        out.push_back(n);
        return;
    }
    if (kind == "seek_added" || kind == "game_added") {
        if (m.seekAdded) seeks_[m.seekAdded->id] = *m.seekAdded;
        if (m.gameAdded) {
            const GameSummary& g = *m.gameAdded;
            liveGames_[g.id] = g;
            // A game this account plays (a seek of its own accepted) is
            // followed at once.
            if (!name_.empty() && (g.red == name_ || g.green == name_) && !watching_.count(g.id)) Watch(g.id);
        }
        if (m.seekAdded || m.gameAdded) out.push_back(Make(Notice::Kind::LobbyChanged));
        return;
    }
    if (kind == "seek_removed" || kind == "game_removed") {
        // 0 means that the number was missing or out of range.
        if (m.removed == 0) return;
        if (kind == "seek_removed")
            seeks_.erase(m.removed);
        else
            liveGames_.erase(m.removed);
        out.push_back(Make(Notice::Kind::LobbyChanged));
        return;
    }
    if (m.gameId == 0 || m.eventSeq == 0) return;
    const auto it = games_.find(m.gameId);
    if (it == games_.end()) return;  // a game not followed (any more)
    FollowedGame& g = it->second;
    if (m.eventSeq <= g.lastSeq) return;  // seen before (a catch-up that overlaps)
    // With lastSeq 5, event 6 is applied and 8 is a gap. Event 8 is not stored, since the watch
    // from 5 asks for everything after 5.
    if (m.eventSeq > g.lastSeq + 1) {
        // Some events were missed: ask again from the last one applied.
        WatchSince(m.gameId, g.lastSeq);
        return;
    }
    // Tested before lastSeq moves, so a dot that could not be read does not count as applied.
    // ReadEvent also sets the side to 0 when the crossing is bad.
    if (kind == "dot" && m.side == 0) {
        out.push_back(BadMessage("a dot without side or crossing"));
        return;
    }
    // Moved before the event is applied: a dot the replica refuses still counts, and the next
    // event is not taken for a gap.
    g.lastSeq = m.eventSeq;
    g.info.seq = m.eventSeq;
    GameEvent(g, m, nowMs, out);
}

void ClientSession::GameEvent(FollowedGame& g, const ServerMessage& m, std::int64_t nowMs, std::vector<Notice>& out) {
    const std::string& kind = m.event;
    const std::int64_t game = g.info.id;
    // The figures and their moment of arrival change together, as Clocks counts from that moment.
    // An event without clocks leaves both alone.
    if (m.clocks) {
        g.clockRed = m.clocks->red;
        g.clockGreen = m.clocks->green;
        g.clocksAtMs = nowMs;
    }
    // 0 is no side named, and the last one stands.
    if (m.toMove != 0) g.toMove = m.toMove;

    if (kind == "start") {
        if (m.size != 0) g.info.size = m.size;
        if (!m.red.empty()) g.info.red = m.red;
        if (!m.green.empty()) g.info.green = m.green;
        // The names may only have come with this event, so the side is worked out again.
        g.mySide = g.info.red == name_ ? 1 : g.info.green == name_ ? 2 : 0;
        g.replica.NewGame(g.info.size);
        g.started = true;
        // Red begins, whatever to_move set above.
        g.toMove = 1;
        out.push_back(Make(Notice::Kind::Started, game));
    } else if (kind == "dot") {
        ApplyDot(g, m, out);
    } else if (kind == "offer" || kind == "decline") {
        g.offerBy = kind == "offer" ? m.by : 0;
        Notice n = Make(kind == "offer" ? Notice::Kind::Offer : Notice::Kind::Declined, game);
        n.side = m.by;
        out.push_back(n);
    } else if (kind == "end") {
        g.info.over = true;
        g.info.result = m.result;
        g.info.reason = m.reason;
        // A missing count leaves the figure from the last dot.
        if (m.capturedRed) g.info.capturedRed = *m.capturedRed;
        if (m.capturedGreen) g.info.capturedGreen = *m.capturedGreen;
        g.toMove = 0;
        g.offerBy = 0;
        // The entry stays in games_ with its result and last position; only the mark goes, so
        // Watch can ask for the game again.
        watching_.erase(game);
        out.push_back(Make(Notice::Kind::Ended, game));
    }
    // Events of a later version are counted in seq and otherwise ignored.
}

void ClientSession::ApplyDot(FollowedGame& g, const ServerMessage& m, std::vector<Notice>& out) {
    const std::int64_t game = g.info.id;
    // Only when no start event was applied: the replica then begins empty, at the size from the
    // summary.
    if (!g.started) g.replica.NewGame(g.info.size);
    g.started = true;
    // A dot closes an open offer, as a decline does.
    g.offerBy = 0;
    const GameState& s = g.replica.State();
    // s shows the replica after the dot as well, so the sum from before must be kept as a value.
    const int capturedBefore = s.CapturedRed + s.CapturedGreen;
    // No Dot notice goes out for a dot the replica refuses, and mismatch stays set for as long as
    // the entry lives.
    if (!g.replica.Play(m.side, m.col, m.row)) {
        g.mismatch = true;
        Notice n = Make(Notice::Kind::Mismatch, game);
        n.text = std::string(text::kNetMismatch) + text::kNetMismatchTaken;
        out.push_back(n);
        return;
    }
    // The server's figures are stored first and the replica is compared with them. When they are
    // missing the old ones stand, so a capture without its count shows up as a score mismatch.
    if (m.capturedRed) g.info.capturedRed = *m.capturedRed;
    if (m.capturedGreen) g.info.capturedGreen = *m.capturedGreen;
    Notice dot = Make(Notice::Kind::Dot, game);
    dot.side = m.side;
    dot.col = m.col;
    dot.row = m.row;
    out.push_back(dot);

    const bool scoreMoved = s.CapturedRed + s.CapturedGreen != capturedBefore;
    const char* why = nullptr;
    // The score is tested first, so a dot that differs in both score and outlines gives one
    // notice, about the score.
    if (s.CapturedRed != g.info.capturedRed || s.CapturedGreen != g.info.capturedGreen)
        why = text::kNetMismatchScore;
    else if (!m.captures || !OutlinesAgree(s, m.side, *m.captures, scoreMoved))
        why = text::kNetMismatchCaptures;
    if (why) {
        g.mismatch = true;
        Notice n = Make(Notice::Kind::Mismatch, game);
        n.text = std::string(text::kNetMismatch) + why;
        out.push_back(n);
    }
}

// ---- What it knows ----

const FollowedGame* ClientSession::Game(std::int64_t id) const {
    const auto it = games_.find(id);
    return it == games_.end() ? nullptr : &it->second;
}

ClockTimes ClientSession::Clocks(std::int64_t game, std::int64_t nowMs) const {
    ClockTimes t;
    const FollowedGame* g = Game(game);
    if (!g) return t;
    t.redMs = g->clockRed;
    t.greenMs = g->clockGreen;
    if (g->info.over || !g->started) return t;
    t.running = g->toMove;
    // Not below 0, so a nowMs from before the arrival adds no time. Red to move with 60000 at
    // 10000 shows 57500 at 12500.
    const std::int64_t spent = std::max<std::int64_t>(nowMs - g->clocksAtMs, 0);
    // Refers to Green's clock when no side is running too, hence the test before it is written.
    std::int64_t& running = t.running == 1 ? t.redMs : t.greenMs;
    if (t.running != 0) running = std::max<std::int64_t>(running - spent, 0);
    return t;
}

}  // namespace kn::online
