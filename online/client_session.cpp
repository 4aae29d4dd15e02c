#include "online/client_session.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "core/texts.h"

namespace kn::online {

using nlohmann::json;

namespace {

// A server message larger than this is not read (a lobby of a thousand
// games is a few hundred kilobytes).
constexpr std::size_t kMaxServerMessage = 8 * 1024 * 1024;
constexpr std::int64_t kMaxId = std::int64_t{1} << 53;

// Field readers: false when the field is missing, of another type or out
// of range, the value left alone.
bool ReadInt(const json& j, const char* key, std::int64_t lo, std::int64_t hi, std::int64_t& out) {
    const auto it = j.find(key);
    if (it == j.end() || !it->is_number_integer()) return false;
    const std::int64_t v = it->get<std::int64_t>();
    if (v < lo || v > hi) return false;
    out = v;
    return true;
}

bool ReadInt(const json& j, const char* key, int lo, int hi, int& out) {
    std::int64_t v = 0;
    if (!ReadInt(j, key, std::int64_t{lo}, std::int64_t{hi}, v)) return false;
    out = static_cast<int>(v);
    return true;
}

// A string, or empty for null and a missing field.
std::string ReadText(const json& j, const char* key) {
    const auto it = j.find(key);
    return it != j.end() && it->is_string() ? it->get<std::string>() : std::string();
}

bool ReadBool(const json& j, const char* key) {
    const auto it = j.find(key);
    return it != j.end() && it->is_boolean() && it->get<bool>();
}

constexpr std::int64_t kMaxMs = std::int64_t{1} << 40;

bool ReadSeek(const json& j, SeekInfo& out) {
    if (!j.is_object()) return false;
    SeekInfo s;
    if (!ReadInt(j, "seek", 1, kMaxId, s.id) || !ReadInt(j, "size", kMinField, kMaxField, s.size)) return false;
    s.by = ReadText(j, "by");
    s.color = ReadText(j, "color");
    ReadInt(j, "base_ms", 0, kMaxMs, s.baseMs);
    ReadInt(j, "increment_ms", 0, kMaxMs, s.incrementMs);
    s.rated = ReadBool(j, "rated");
    s.to = ReadText(j, "to");
    out = s;
    return true;
}

bool ReadGame(const json& j, GameInfo& out) {
    if (!j.is_object()) return false;
    GameInfo g;
    if (!ReadInt(j, "game", 1, kMaxId, g.id) || !ReadInt(j, "size", kMinField, kMaxField, g.size)) return false;
    g.red = ReadText(j, "red");
    g.green = ReadText(j, "green");
    ReadInt(j, "base_ms", 0, kMaxMs, g.baseMs);
    ReadInt(j, "increment_ms", 0, kMaxMs, g.incrementMs);
    g.rated = ReadBool(j, "rated");
    ReadInt(j, "seq", 0, kMaxId, g.seq);
    g.over = ReadText(j, "state") == "over";
    g.result = ReadText(j, "result");
    g.reason = ReadText(j, "reason");
    ReadInt(j, "captured_red", 0, kMaxTurns, g.capturedRed);
    ReadInt(j, "captured_green", 0, kMaxTurns, g.capturedGreen);
    out = g;
    return true;
}

// The clocks an event carries, if it carries them.
bool ReadClocks(const json& j, std::int64_t& red, std::int64_t& green) {
    const auto it = j.find("clocks");
    if (it == j.end() || !it->is_object()) return false;
    std::int64_t r = 0, g = 0;
    if (!ReadInt(*it, "red", -kMaxMs, kMaxMs, r) || !ReadInt(*it, "green", -kMaxMs, kMaxMs, g)) return false;
    red = std::max<std::int64_t>(r, 0);
    green = std::max<std::int64_t>(g, 0);
    return true;
}

// A dot event names its side and a crossing of some field.
bool ReadableDot(const json& j) {
    int col = 0, row = 0;
    return SideFromName(ReadText(j, "side")) != 0 && ReadInt(j, "col", 1, kMaxField, col) &&
           ReadInt(j, "row", 1, kMaxField, row);
}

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

// Whether every crossing of every outline holds a dot of the side that
// captured, on the replica after the dot; the outlines' count is checked
// against whether the replica's score moved.
bool OutlinesAgree(const GameState& s, int side, const json& captures, bool scoreMoved) {
    if (!captures.is_array()) return false;
    if (scoreMoved && captures.empty()) return false;
    for (const json& ring : captures) {
        if (!ring.is_array() || ring.size() < 4 || ring.size() > kMaxTurns) return false;
        for (const json& point : ring) {
            if (!point.is_array() || point.size() != 2 || !point[0].is_number_integer() || !point[1].is_number_integer())
                return false;
            const std::int64_t c = point[0].get<std::int64_t>(), r = point[1].get<std::int64_t>();
            if (!OnField(s, static_cast<int>(std::clamp<std::int64_t>(c, -1, kTableSize)),
                         static_cast<int>(std::clamp<std::int64_t>(r, -1, kTableSize))))
                return false;
            if (s.Board[c][r] != side) return false;
        }
    }
    return true;
}

}  // namespace

int SideFromName(const std::string& name) { return name == "red" ? 1 : name == "green" ? 2 : 0; }
const char* SideName(int side) { return side == 1 ? "red" : side == 2 ? "green" : ""; }

// ---- Sending ----

std::int64_t ClientSession::Send(const std::string& type, std::int64_t game, json request) {
    const std::int64_t id = nextId_++;
    request["id"] = id;
    request["type"] = type;
    Pending p;
    p.type = type;
    p.game = game;
    p.text = request.dump();
    pending_[id] = std::move(p);
    queued_.push_back(id);
    return id;
}

std::vector<std::string> ClientSession::TakeOutgoing() {
    std::vector<std::string> out;
    if (!connected_) return out;
    for (const std::int64_t id : queued_) {
        const auto it = pending_.find(id);
        if (it == pending_.end()) continue;
        it->second.sent = true;
        out.push_back(it->second.text);
    }
    queued_.clear();
    return out;
}

std::int64_t ClientSession::Guest() { return Send("guest", 0, json::object()); }

std::int64_t ClientSession::Register(const std::string& name, const std::string& password) {
    return Send("register", 0, {{"name", name}, {"password", password}});
}

std::int64_t ClientSession::Login(const std::string& name, const std::string& password) {
    return Send("login", 0, {{"name", name}, {"password", password}});
}

std::int64_t ClientSession::SignIn(const std::string& name, const std::string& password) {
    const std::int64_t id = Register(name, password);
    pending_[id].name = name;
    pending_[id].password = password;
    return id;
}

std::int64_t ClientSession::Logout() { return Send("logout", 0, json::object()); }

std::int64_t ClientSession::FollowLobby() {
    followLobby_ = true;
    return Send("lobby", 0, json::object());
}

std::int64_t ClientSession::PostSeek(int size, const std::string& color, std::int64_t baseMs,
                                     std::int64_t incrementMs, bool rated, const std::string& to) {
    json request = {{"size", size},       {"color", color}, {"base_ms", baseMs},
                    {"increment_ms", incrementMs}, {"rated", rated}};
    if (!to.empty()) request["to"] = to;
    return Send("seek", 0, std::move(request));
}

std::int64_t ClientSession::CancelSeek(std::int64_t seek) { return Send("cancel_seek", 0, {{"seek", seek}}); }
std::int64_t ClientSession::AcceptSeek(std::int64_t seek) { return Send("accept_seek", 0, {{"seek", seek}}); }

std::int64_t ClientSession::WatchSince(std::int64_t game, std::int64_t since) {
    watching_.insert(game);
    return Send("watch", game, {{"game", game}, {"since", since}});
}

std::int64_t ClientSession::Watch(std::int64_t game) {
    const auto it = games_.find(game);
    return WatchSince(game, it == games_.end() ? 0 : it->second.lastSeq);
}

std::int64_t ClientSession::Unwatch(std::int64_t game) {
    watching_.erase(game);
    games_.erase(game);
    return Send("unwatch", game, {{"game", game}});
}

std::int64_t ClientSession::Play(std::int64_t game, int col, int row) {
    const auto it = games_.find(game);
    const std::int64_t after = it == games_.end() ? 0 : it->second.lastSeq;
    return Send("play", game, {{"game", game}, {"col", col}, {"row", row}, {"after", after}});
}

std::int64_t ClientSession::Resign(std::int64_t game) { return Send("resign", game, {{"game", game}}); }
std::int64_t ClientSession::OfferEnd(std::int64_t game) { return Send("offer_end", game, {{"game", game}}); }
std::int64_t ClientSession::AcceptEnd(std::int64_t game) { return Send("accept_end", game, {{"game", game}}); }
std::int64_t ClientSession::DeclineEnd(std::int64_t game) { return Send("decline_end", game, {{"game", game}}); }

// ---- The connection ----

void ClientSession::Connected() {
    connected_ = true;
    // The re-sync goes first: the requests queued meanwhile follow it.
    std::deque<std::int64_t> waiting;
    waiting.swap(queued_);
    if (!token_.empty()) {
        Send("resume", 0, {{"token", token_}});
        if (followLobby_) Send("lobby", 0, json::object());
        Send("my_games", 0, json::object());
        for (const auto& [id, g] : games_)
            if (!g.info.over) WatchSince(id, g.lastSeq);
    }
    // Lost plays go out again as they were (with their `after`), after the
    // watches that bring the game up to date.
    for (auto& [id, p] : pending_)
        if (p.type == "play" && p.sent) queued_.push_back(id);
    for (const std::int64_t id : waiting) queued_.push_back(id);
}

std::vector<Notice> ClientSession::Disconnected() {
    std::vector<Notice> out;
    connected_ = false;
    for (auto it = pending_.begin(); it != pending_.end();) {
        Pending& p = it->second;
        if (!p.sent || p.type == "play") {
            ++it;
            continue;
        }
        // A sign-in, watch or lobby is made again by the re-sync; anything
        // else is refused here, as its answer may never come.
        const bool resynced = p.type == "resume" || p.type == "watch" || p.type == "lobby" || p.type == "my_games";
        if (!resynced) {
            Notice n = Make(Notice::Kind::Refused, p.game);
            n.id = it->first;
            n.request = p.type;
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
    if (text.size() > kMaxServerMessage) {
        out.push_back(BadMessage("too long"));
        return out;
    }
    const json message = json::parse(text, nullptr, false);
    if (message.is_discarded() || !message.is_object()) {
        out.push_back(BadMessage("not a JSON object"));
        return out;
    }
    std::int64_t id = 0;
    if (ReadInt(message, "id", 0, kMaxId, id))
        Answered(id, message, out);
    else if (message.contains("event"))
        Event(message, nowMs, out);
    else
        out.push_back(BadMessage("neither an answer nor an event"));
    return out;
}

void ClientSession::AfterSignIn(const std::string& name, const std::string& token) {
    name_ = name;
    token_ = token;
    Send("my_games", 0, json::object());
}

FollowedGame& ClientSession::Follow(const GameInfo& info) {
    FollowedGame& g = games_[info.id];
    const std::int64_t lastSeq = g.lastSeq;
    g.info = info;
    g.info.seq = lastSeq;
    g.mySide = info.red == name_ ? 1 : info.green == name_ ? 2 : 0;
    if (!g.started) g.replica.NewGame(info.size);
    return g;
}

void ClientSession::Answered(std::int64_t id, const json& message, std::vector<Notice>& out) {
    const auto it = pending_.find(id);
    if (it == pending_.end()) return;  // an answer to a request given up on
    const Pending p = it->second;
    pending_.erase(it);

    const auto error = message.find("error");
    if (error != message.end()) {
        const std::string code = error->is_object() ? ReadText(*error, "code") : std::string();
        if (p.type == "register" && code == "name_taken" && !p.password.empty()) {
            Login(p.name, p.password);
            return;
        }
        if (p.type == "resume" && code == "bad_token") {
            token_.clear();
            out.push_back(Make(Notice::Kind::SignedOut));
        }
        if (p.type == "watch") watching_.erase(p.game);
        Notice n = Make(Notice::Kind::Refused, p.game);
        n.id = id;
        n.request = p.type;
        n.code = code;
        n.text = error->is_object() ? ReadText(*error, "text") : std::string();
        out.push_back(n);
        return;
    }
    const auto okField = message.find("ok");
    if (okField == message.end() || !okField->is_object()) {
        out.push_back(BadMessage("an answer without ok or error"));
        return;
    }
    const json& ok = *okField;

    if (p.type == "guest" || p.type == "register" || p.type == "login") {
        const std::string name = ReadText(ok, "name"), token = ReadText(ok, "token");
        if (name.empty() || token.empty()) {
            out.push_back(BadMessage("a sign-in without name or token"));
            return;
        }
        AfterSignIn(name, token);
        Notice n = Make(Notice::Kind::SignedIn);
        n.text = name;
        out.push_back(n);
    } else if (p.type == "logout") {
        token_.clear();
        name_.clear();
        out.push_back(Make(Notice::Kind::SignedOut));
    } else if (p.type == "lobby") {
        seeks_.clear();
        liveGames_.clear();
        for (const char* key : {"seeks", "games"}) {
            const auto list = ok.find(key);
            if (list == ok.end() || !list->is_array()) continue;
            for (const json& item : *list) {
                SeekInfo s;
                GameInfo g;
                if (key[0] == 's' && ReadSeek(item, s)) seeks_[s.id] = s;
                if (key[0] == 'g' && ReadGame(item, g)) liveGames_[g.id] = g;
            }
        }
        out.push_back(Make(Notice::Kind::LobbyChanged));
    } else if (p.type == "my_games") {
        const auto list = ok.find("games");
        if (list != ok.end() && list->is_array())
            for (const json& item : *list) {
                GameInfo g;
                if (ReadGame(item, g) && !g.over && !watching_.count(g.id)) Watch(g.id);
            }
    } else if (p.type == "accept_seek") {
        std::int64_t game = 0;
        if (ReadInt(ok, "game", 1, kMaxId, game) && !watching_.count(game)) Watch(game);
    } else if (p.type == "seek") {
        Notice n = Make(Notice::Kind::SeekPosted);
        ReadInt(ok, "seek", 1, kMaxId, n.id);
        out.push_back(n);
    } else if (p.type == "watch") {
        const auto gameField = ok.find("game");
        GameInfo info;
        if (gameField == ok.end() || !ReadGame(*gameField, info) || info.id != p.game) {
            out.push_back(BadMessage("a watch answered without its game"));
            return;
        }
        const bool known = games_.count(info.id) > 0;
        Follow(info);
        if (!known) out.push_back(Make(Notice::Kind::GameOpened, info.id));
    }
    // A play's answer needs nothing: the dot comes as its event.
}

void ClientSession::Event(const json& message, std::int64_t nowMs, std::vector<Notice>& out) {
    const std::string kind = ReadText(message, "event");
    if (kind == "welcome") {
        Notice n = Make(Notice::Kind::Welcome);
        n.text = ReadText(message, "server");
        out.push_back(n);
        return;
    }
    if (kind == "seek_added" || kind == "game_added") {
        const auto item = message.find(kind == "seek_added" ? "seek" : "game");
        SeekInfo s;
        GameInfo g;
        if (item == message.end()) return;
        if (kind == "seek_added" && ReadSeek(*item, s)) seeks_[s.id] = s;
        if (kind == "game_added" && ReadGame(*item, g)) {
            liveGames_[g.id] = g;
            // A game this account plays (a seek of its own accepted) is
            // followed at once.
            if (!name_.empty() && (g.red == name_ || g.green == name_) && !watching_.count(g.id)) Watch(g.id);
        }
        out.push_back(Make(Notice::Kind::LobbyChanged));
        return;
    }
    if (kind == "seek_removed" || kind == "game_removed") {
        std::int64_t id = 0;
        if (!ReadInt(message, kind == "seek_removed" ? "seek" : "game", 1, kMaxId, id)) return;
        if (kind == "seek_removed")
            seeks_.erase(id);
        else
            liveGames_.erase(id);
        out.push_back(Make(Notice::Kind::LobbyChanged));
        return;
    }
    std::int64_t game = 0, seq = 0;
    if (!ReadInt(message, "game", 1, kMaxId, game) || !ReadInt(message, "seq", 1, kMaxId, seq)) return;
    const auto it = games_.find(game);
    if (it == games_.end()) return;  // a game not followed (any more)
    FollowedGame& g = it->second;
    if (seq <= g.lastSeq) return;  // seen before (a catch-up that overlaps)
    if (seq > g.lastSeq + 1) {
        // Some events were missed: ask again from the last one applied.
        WatchSince(game, g.lastSeq);
        return;
    }
    if (ReadText(message, "event") == "dot" && !ReadableDot(message)) {
        out.push_back(BadMessage("a dot without side or crossing"));
        return;
    }
    g.lastSeq = seq;
    g.info.seq = seq;
    GameEvent(g, message, nowMs, out);
}

void ClientSession::GameEvent(FollowedGame& g, const json& message, std::int64_t nowMs, std::vector<Notice>& out) {
    const std::string kind = ReadText(message, "event");
    const std::int64_t game = g.info.id;
    if (ReadClocks(message, g.clockRed, g.clockGreen)) g.clocksAtMs = nowMs;
    const int toMove = SideFromName(ReadText(message, "to_move"));
    if (toMove != 0) g.toMove = toMove;

    if (kind == "start") {
        int size = g.info.size;
        ReadInt(message, "size", kMinField, kMaxField, size);
        g.info.size = size;
        if (message.contains("red")) g.info.red = ReadText(message, "red");
        if (message.contains("green")) g.info.green = ReadText(message, "green");
        g.mySide = g.info.red == name_ ? 1 : g.info.green == name_ ? 2 : 0;
        g.replica.NewGame(size);
        g.started = true;
        g.toMove = 1;
    } else if (kind == "dot") {
        ApplyDot(g, message, out);
    } else if (kind == "offer" || kind == "decline") {
        const int by = SideFromName(ReadText(message, "by"));
        g.offerBy = kind == "offer" ? by : 0;
        Notice n = Make(kind == "offer" ? Notice::Kind::Offer : Notice::Kind::Declined, game);
        n.side = by;
        out.push_back(n);
    } else if (kind == "end") {
        g.info.over = true;
        g.info.result = ReadText(message, "result");
        g.info.reason = ReadText(message, "reason");
        ReadInt(message, "captured_red", 0, kMaxTurns, g.info.capturedRed);
        ReadInt(message, "captured_green", 0, kMaxTurns, g.info.capturedGreen);
        g.toMove = 0;
        g.offerBy = 0;
        watching_.erase(game);
        out.push_back(Make(Notice::Kind::Ended, game));
    }
    // Events of a later version are counted in seq and otherwise ignored.
}

void ClientSession::ApplyDot(FollowedGame& g, const json& message, std::vector<Notice>& out) {
    const std::int64_t game = g.info.id;
    int col = 0, row = 0;
    const int side = SideFromName(ReadText(message, "side"));
    ReadInt(message, "col", 1, kMaxField, col);
    ReadInt(message, "row", 1, kMaxField, row);
    if (!g.started) g.replica.NewGame(g.info.size);
    g.started = true;
    g.offerBy = 0;
    const GameState& s = g.replica.State();
    const int capturedBefore = s.CapturedRed + s.CapturedGreen;
    if (!g.replica.Play(side, col, row)) {
        g.mismatch = true;
        Notice n = Make(Notice::Kind::Mismatch, game);
        n.text = std::string(text::kNetMismatch) + text::kNetMismatchTaken;
        out.push_back(n);
        return;
    }
    ReadInt(message, "captured_red", 0, kMaxTurns, g.info.capturedRed);
    ReadInt(message, "captured_green", 0, kMaxTurns, g.info.capturedGreen);
    Notice dot = Make(Notice::Kind::Dot, game);
    dot.side = side;
    dot.col = col;
    dot.row = row;
    out.push_back(dot);

    const auto captures = message.find("captures");
    const bool scoreMoved = s.CapturedRed + s.CapturedGreen != capturedBefore;
    const char* why = nullptr;
    if (s.CapturedRed != g.info.capturedRed || s.CapturedGreen != g.info.capturedGreen)
        why = text::kNetMismatchScore;
    else if (captures == message.end() || !OutlinesAgree(s, side, *captures, scoreMoved))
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
    const std::int64_t spent = std::max<std::int64_t>(nowMs - g->clocksAtMs, 0);
    std::int64_t& running = t.running == 1 ? t.redMs : t.greenMs;
    if (t.running != 0) running = std::max<std::int64_t>(running - spent, 0);
    return t;
}

}  // namespace kn::online
