/*
 * Keeps the server's state of connections, players, seeks and live games, and is driven by calls
 * that bring the time with them. Handle checks a message's size, rate and sign-in before Dispatch
 * passes it on to the sign-in, lobby or game requests. Replies and events gather in held_ and
 * leave only through Flush, after the storage has committed. Password and bot work goes out as
 * jobs and comes back through PasswordChecked and BotPlayed, which look everything up again
 * because it may have changed. Each game is a numbered list of stored events, from which Load
 * rebuilds it.
 */
#include "online/server_core.h"

#include <algorithm>

#include "core/levels.h"
#include "core/texts.h"
#include "online/client_bot.h"
#include "online/names.h"
#include "online/secrets.h"

namespace kn::online {

namespace {

// LoginAllowed counts the attempts within this span, and Tick forgets older ones by the same
// limit.
constexpr std::int64_t kLoginWindowMs = 60'000;

// The bots' engines, by the level numbers of the levels' table.
std::optional<match::EngineKind> BotKind(int levelNumber) {
    switch (levelNumber) {
    case 2: return match::EngineKind::Level2;
    case 3: return match::EngineKind::Level3;
    case 4: return match::EngineKind::Strong;
    // Load skips a level without an engine here, so it gets no bot account.
    default: return std::nullopt;
    }
}

// Logout is not among the exceptions, so its case in SignIn can count on a connection that is
// signed in.
bool NeedsAccount(RequestType t) {
    return t != RequestType::Guest && t != RequestType::Register && t != RequestType::Login &&
           t != RequestType::Resume;
}

}  // namespace

ServerCore::ServerCore(Storage& storage, CoreSettings settings) : storage_(storage), settings_(std::move(settings)) {}

void ServerCore::Log(const std::string& line) const {
    if (settings_.log) settings_.log(line);
}

// Only queues the text; Flush hands it over once the changes behind it are committed. receivedMs
// is passed by the answers to an accepted play and left at its default elsewhere.
void ServerCore::Send(std::int64_t cid, std::string text, std::int64_t receivedMs) {
    held_.push_back({cid, std::move(text), 0, receivedMs});
}

void ServerCore::ToLobby(const std::string& text) {
    for (const std::int64_t cid : lobby_) Send(cid, text);
}

// Makes sure the bots have accounts, then rebuilds the live games from their events. Returns false
// when a bot's account can be neither found nor added, or cannot be read back.
bool ServerCore::Load(std::int64_t nowMs) {
    if (settings_.bots) {
        for (const Level& level : kLevels) {
            const auto kind = BotKind(level.number);
            if (!kind) continue;
            Account a;
            a.name = level.name;
            a.key = NameKey(a.name);
            a.kind = AccountKind::Bot;
            // On later starts the bot is found by its key, so its account is added once, and only
            // a new one leaves something to commit.
            auto known = storage_.AccountByKey(a.key);
            std::int64_t id = known ? known->id : storage_.AddAccount(a);
            if (id == 0) return false;
            dirty_ = dirty_ || !known;
            Player* p = PlayerOf(id);
            if (!p) return false;
            p->kind = AccountKind::Bot;
            p->bot = *kind;
        }
    }
    for (const GameRow& row : storage_.LiveGames()) {
        auto g = std::make_unique<LiveGame>(row.setup);
        g->id = row.id;
        g->red = row.red;
        g->green = row.green;
        for (const EventRow& e : storage_.Events(row.id, 0)) {
            // Ends at the number of the last stored event, so the next event appended carries on
            // the numbering without a gap.
            g->seq = e.seq;
            switch (e.kind) {
            case EventKind::Start: g->game.SetClocks(e.clocks); break;
            // The stored clocks are put back as they were, because the times at which the dots
            // were played are not replayed.
            case EventKind::Dot: g->game.Replay(e.side, e.col, e.row, e.clocks); break;
            case EventKind::Offer: g->game.SetOffer(e.side); break;
            case EventKind::Decline: g->game.SetOffer(0); break;
            case EventKind::End: break;
            }
        }
        // The clock runs from now, so the time the server was down is not charged to the side to
        // move.
        g->game.Resume(nowMs);
        // Players without a connection count as away from the reload on, which gives them the
        // whole abandonMs to come back. PlayerOf also brings both into players_, where Summary and
        // Tick look without loading.
        for (const std::int64_t account : {g->red, g->green})
            if (Player* p = PlayerOf(account); p && p->connections == 0) p->awaySinceMs = nowMs;
        // The reference stays good after the move, since only the owning pointer changes hands.
        LiveGame& live = *g;
        games_[row.id] = std::move(g);
        Log("game " + std::to_string(row.id) + " reloaded at event " + std::to_string(live.seq));
        // Bot jobs are not stored, so a bot whose turn it was has to be asked again.
        AskBot(live);
    }
    return true;
}

// Finds the player in players_ or loads the account from storage and keeps it there, so the counts
// of its connections and seeks live in one entry. Returns nullptr when there is no such account.
ServerCore::Player* ServerCore::PlayerOf(std::int64_t account) {
    const auto it = players_.find(account);
    if (it != players_.end()) return &it->second;
    const auto a = storage_.AccountById(account);
    if (!a) return nullptr;
    Player p;
    p.id = a->id;
    p.name = a->name;
    p.kind = a->kind;
    if (a->kind == AccountKind::Bot) {
        // The account does not hold the engine, so it is found again by comparing the levels' name
        // keys with the account's.
        for (const Level& level : kLevels)
            if (NameKey(level.name) == a->key)
                if (const auto kind = BotKind(level.number)) p.bot = *kind;
    }
    return &players_.emplace(account, std::move(p)).first->second;
}

// Admits a connection if its address has room. With connectionsPerAddress at 2, a third one is
// refused; it never enters connections_, so a later Close for it finds nothing and leaves the
// count alone.
bool ServerCore::Open(std::int64_t connection, const std::string& address, std::int64_t nowMs) {
    int& count = perAddress_[address];
    if (count >= settings_.connectionsPerAddress) {
        held_.push_back({connection, AnswerError(std::nullopt, ErrorCode::RateLimited), 1008, -1});
        // The lookup above creates the entry, so a refused address with no connection is taken out
        // again.
        if (count == 0) perAddress_.erase(address);
        return false;
    }
    ++count;
    Connection c;
    c.id = connection;
    c.address = address;
    // A new connection starts with the full burst, which Handle then spends and refills.
    c.tokens = settings_.requestBurst;
    c.refilledMs = nowMs;
    connections_.emplace(connection, std::move(c));
    Send(connection, EventWelcome(settings_.serverName));
    return true;
}

// Undoes all that refers to the connection before erasing it, as c points into connections_. An
// unknown connection is ignored.
void ServerCore::Close(std::int64_t connection, std::int64_t nowMs) {
    const auto it = connections_.find(connection);
    if (it == connections_.end()) return;
    Connection& c = it->second;
    for (const std::int64_t game : c.watching) {
        const auto g = games_.find(game);
        if (g != games_.end()) g->second->watchers.erase(connection);
    }
    // Comes before Detach, which may withdraw seeks and announce that to the lobby; the closing
    // connection should no longer be among the receivers.
    lobby_.erase(connection);
    Detach(c, nowMs);
    if (--perAddress_[c.address] <= 0) perAddress_.erase(c.address);
    connections_.erase(it);
}

// Ties the connection to an account. The old account is detached first, so signing in twice over
// one connection does not count it twice. If the account cannot be read, the connection stays
// signed out.
void ServerCore::Attach(Connection& c, std::int64_t account, const std::string& digest, std::int64_t nowMs) {
    Detach(c, nowMs);
    Player* p = PlayerOf(account);
    if (!p) return;
    c.account = account;
    c.tokenDigest = digest;
    ++p->connections;
    p->sockets.push_back(c.id);
}

// Does nothing for a connection that is not signed in, so Attach and Close can call it without
// asking. With two connections open, the first to go only lowers the count to 1; the second starts
// the time away and withdraws the player's seeks.
void ServerCore::Detach(Connection& c, std::int64_t nowMs) {
    if (c.account == 0) return;
    if (Player* p = PlayerOf(c.account)) {
        std::erase(p->sockets, c.id);
        if (--p->connections <= 0) {
            p->connections = 0;
            p->awaySinceMs = nowMs;
            // Nobody is there to play its seeks.
            std::vector<std::int64_t> gone;
            // The ids are gathered first because RemoveSeek erases from seeks_, which would break
            // a loop still running over it.
            for (const auto& [id, seek] : seeks_)
                if (seek.by == p->id) gone.push_back(id);
            for (const std::int64_t id : gone) RemoveSeek(id);
        }
    }
    c.account = 0;
    c.tokenDigest.clear();
}

// A sliding window per address, shared by Login and Register. With a limit of 5 and attempts at 0,
// 1, 2, 3 and 4 seconds, one at 30 seconds is refused and one at 60 is allowed, as the first has
// dropped out. Refused attempts are not recorded, so they do not lengthen the wait.
bool ServerCore::LoginAllowed(const std::string& address, std::int64_t nowMs) {
    auto& times = logins_[address];
    while (!times.empty() && nowMs - times.front() >= kLoginWindowMs) times.pop_front();
    if (static_cast<int>(times.size()) >= settings_.loginsPerMinute) return false;
    times.push_back(nowMs);
    return true;
}

// Lets a message through in a fixed order of checks: size, rate, form, sign-in. The first that
// fails answers with its error and nothing else is done.
void ServerCore::Handle(std::int64_t cid, std::string_view text, std::int64_t nowMs) {
    const auto it = connections_.find(cid);
    if (it == connections_.end()) return;
    Connection& c = it->second;
    // Checked before parsing, so an oversized text costs no parsing; its request id is therefore
    // unknown and the error goes out without one.
    if (text.size() > settings_.maxMessageBytes) {
        held_.push_back({cid, AnswerError(std::nullopt, ErrorCode::TooLarge), 1009, -1});
        return;
    }
    // Tokens flow back with time up to the burst: at 10 requests per second, 500 ms since the last
    // message give back 5.
    c.tokens = std::min(settings_.requestBurst,
                        c.tokens + (nowMs - c.refilledMs) * settings_.requestsPerSecond / 1000.0);
    c.refilledMs = nowMs;
    // Parsed before the rate is judged, so that the refusal can name the request it answers.
    ParsedRequest parsed = ParseRequest(text);
    if (c.tokens < 1) {
        Send(cid, AnswerError(parsed.request.id, ErrorCode::RateLimited));
        return;
    }
    // Taken before the parse error is looked at, so malformed requests use up the allowance too.
    c.tokens -= 1;
    if (parsed.error) {
        Send(cid, AnswerError(parsed.request.id, *parsed.error));
        return;
    }
    const Request& r = parsed.request;
    if (NeedsAccount(r.type) && c.account == 0) {
        Send(cid, AnswerError(r.id, ErrorCode::Unauthorized));
        return;
    }
    Dispatch(cid, c, r, nowMs);
}

void ServerCore::Dispatch(std::int64_t cid, Connection& c, const Request& r, std::int64_t nowMs) {
    switch (r.type) {
    case RequestType::Guest:
    case RequestType::Register:
    case RequestType::Login:
    case RequestType::Resume:
    case RequestType::Logout: SignIn(cid, c, r, nowMs); return;
    case RequestType::Lobby:
    case RequestType::Seek:
    case RequestType::CancelSeek:
    case RequestType::AcceptSeek:
    case RequestType::MyGames:
    case RequestType::History:
    case RequestType::Leaderboard: LobbyRequest(cid, c, r, nowMs); return;
    // A request type not listed above lands here, so a new sign-in or lobby request must be added
    // to the cases as well.
    default: GameRequest(cid, c, r, nowMs); return;
    }
}

// The last step of a guest, registration or login: makes a new token, stores only its digest and
// ties the connection to the account. The token's text goes out in the answer alone, and Flush
// releases that only after the digest is committed.
void ServerCore::CompleteSignIn(std::int64_t cid, Connection& c, std::int64_t requestId, const Account& a,
                                std::int64_t nowMs) {
    const std::string token = NewToken();
    const std::string digest = TokenDigest(token);
    storage_.AddToken(digest, a.id);
    dirty_ = true;
    Attach(c, a.id, digest, nowMs);
    Send(cid, AnswerSignedIn(requestId, a.name, token));
    Log("signed in: " + a.name + " from " + c.address);
}

// Parks the sign-in under a ticket while the password is worked out elsewhere. An empty hash asks
// for a new one; otherwise the password is compared with it. The pending entry holds the
// connection's number, not a reference, because the connection may close meanwhile.
void ServerCore::AskPassword(PendingSignIn pending, std::string password, std::string hash) {
    const std::int64_t ticket = nextTicket_++;
    pendingSignIns_[ticket] = std::move(pending);
    passwordJobs_.push_back(PasswordJob{ticket, std::move(password), std::move(hash)});
}

// Each job is handed out once; the list is empty afterwards.
std::vector<PasswordJob> ServerCore::TakePasswordJobs() { return std::exchange(passwordJobs_, {}); }

// Finishes the sign-in its ticket stands for. An unknown ticket is ignored, and the entry is
// erased at once, so a result counts only once.
void ServerCore::PasswordChecked(const PasswordResult& result, std::int64_t nowMs) {
    const auto it = pendingSignIns_.find(result.ticket);
    if (it == pendingSignIns_.end()) return;
    const PendingSignIn p = std::move(it->second);
    pendingSignIns_.erase(it);
    const auto cit = connections_.find(p.connection);
    if (cit == connections_.end()) return;  // gone while its password was worked out
    Connection& c = cit->second;
    if (p.type == RequestType::Register) {
        // For a registration, not ok means that hashing failed, not that the password was wrong.
        if (!result.ok) {
            Send(p.connection, AnswerError(p.requestId, ErrorCode::Internal));
            return;
        }
        Account a;
        a.name = p.name;
        a.key = NameKey(p.name);
        // Another registration of the name may have finished meanwhile.
        if (storage_.AccountByKey(a.key)) {
            Send(p.connection, AnswerError(p.requestId, ErrorCode::NameTaken));
            return;
        }
        a.passwordHash = result.hash;
        a.id = storage_.AddAccount(a);
        // An id of 0 means the account was not added, so there is nothing to sign in to.
        if (a.id == 0) {
            Send(p.connection, AnswerError(p.requestId, ErrorCode::NameTaken));
            return;
        }
        Log("registered: " + a.name);
        CompleteSignIn(p.connection, c, p.requestId, a, nowMs);
        return;
    }
    // A wrong password and an account that can no longer be read both end in the same answer.
    const auto a = result.ok ? storage_.AccountById(p.account) : std::nullopt;
    if (!a) {
        Send(p.connection, AnswerError(p.requestId, ErrorCode::WrongPassword));
        return;
    }
    CompleteSignIn(p.connection, c, p.requestId, *a, nowMs);
}

// Uses nothing but the job, so PasswordWorker can run it on its threads while the server goes on.
// An empty hash makes it a registration, whose result carries the new hash; otherwise only ok is
// set.
PasswordResult RunPasswordJob(const PasswordJob& job) {
    PasswordResult r;
    r.ticket = job.ticket;
    if (job.hash.empty()) {
        const auto hash = HashPassword(job.password);
        r.ok = hash.has_value();
        if (hash) r.hash = *hash;
    } else {
        r.ok = PasswordMatches(job.password, job.hash);
    }
    return r;
}

// Handles the requests that change who a connection is. Guest and Resume finish here, while
// Register and Login only start a password job that PasswordChecked completes. The request's id
// must be set, as it is read without a check.
void ServerCore::SignIn(std::int64_t cid, Connection& c, const Request& r, std::int64_t nowMs) {
    const std::int64_t id = *r.id;
    switch (r.type) {
    case RequestType::Guest: {
        Account a;
        a.kind = AccountKind::Guest;
        for (int attempt = 0; attempt < 50; ++attempt) {
            // The first 20 tries draw from 0 to 9999 to keep the name short; the other 30 draw
            // from a far larger range in case the short ones are mostly taken. If all 50 are
            // taken, the last name is still passed to AddAccount, and an id of 0 is answered as an
            // error.
            const std::uint32_t bound = attempt < 20 ? 10'000 : 100'000'000;
            a.name = text::kServerGuestName + std::to_string(RandomBelow(bound));
            a.key = NameKey(a.name);
            if (!storage_.AccountByKey(a.key)) break;
        }
        a.id = storage_.AddAccount(a);
        if (a.id == 0) {
            Send(cid, AnswerError(id, ErrorCode::Internal));
            return;
        }
        CompleteSignIn(cid, c, id, a, nowMs);
        return;
    }
    case RequestType::Register: {
        // Counted before the name is looked up, so tries at a taken name use up attempts as well.
        if (!LoginAllowed(c.address, nowMs)) {
            Send(cid, AnswerError(id, ErrorCode::TooManyAttempts));
            return;
        }
        // Saves the costly hashing when the name is plainly taken; PasswordChecked has to ask
        // again once the hash is there.
        if (storage_.AccountByKey(NameKey(r.name))) {
            Send(cid, AnswerError(id, ErrorCode::NameTaken));
            return;
        }
        AskPassword(PendingSignIn{cid, id, r.type, r.name, 0}, r.password, {});
        return;
    }
    case RequestType::Login: {
        if (!LoginAllowed(c.address, nowMs)) {
            Send(cid, AnswerError(id, ErrorCode::TooManyAttempts));
            return;
        }
        const auto a = storage_.AccountByKey(NameKey(r.name));
        // The empty hash must be kept out here: RunPasswordJob would take it for a registration,
        // hash whatever password was given and report ok, which would sign the caller in.
        if (!a || a->kind != AccountKind::Registered || a->passwordHash.empty()) {
            Send(cid, AnswerError(id, ErrorCode::WrongPassword));
            return;
        }
        AskPassword(PendingSignIn{cid, id, r.type, {}, a->id}, r.password, a->passwordHash);
        return;
    }
    case RequestType::Resume: {
        // Only digests are stored, so the token is hashed before the lookup. It stays valid and no
        // new one is made, which is why the answer holds just the name.
        const std::string digest = TokenDigest(r.token);
        const auto account = storage_.TokenAccount(digest);
        const auto a = account ? storage_.AccountById(*account) : std::nullopt;
        if (!a) {
            Send(cid, AnswerError(id, ErrorCode::BadToken));
            return;
        }
        Attach(c, a->id, digest, nowMs);
        Send(cid, AnswerName(id, a->name));
        return;
    }
    case RequestType::Logout:
        // Has to come before Detach, which clears tokenDigest. Only this connection's token is
        // revoked; the account's other connections stay signed in.
        storage_.RevokeToken(c.tokenDigest);
        dirty_ = true;
        Detach(c, nowMs);
        Send(cid, AnswerEmpty(id));
        return;
    default: return;
    }
}

SeekInfoOut ServerCore::SeekOut(const Seek& s) {
    SeekInfoOut o;
    o.id = s.id;
    if (const Player* p = PlayerOf(s.by)) o.by = p->name;
    // A seek with to at 0 is open to everyone, and its name stays empty.
    if (s.to)
        if (const Player* p = PlayerOf(s.to)) o.to = p->name;
    o.size = s.size;
    o.color = s.color;
    o.baseMs = s.baseMs;
    o.incrementMs = s.incrementMs;
    o.rated = s.rated;
    return o;
}

// Being const, it looks in players_ without loading, and leaves a name empty when the player is
// not there. Load and StartGame call PlayerOf for both players beforehand.
GameSummary ServerCore::Summary(const LiveGame& g) const {
    GameSummary s;
    s.id = g.id;
    if (const auto it = players_.find(g.red); it != players_.end()) s.red = it->second.name;
    if (const auto it = players_.find(g.green); it != players_.end()) s.green = it->second.name;
    const GameSetup& setup = g.game.Setup();
    s.size = setup.size;
    s.baseMs = setup.baseMs;
    s.incrementMs = setup.incrementMs;
    s.rated = setup.rated;
    s.seq = g.seq;
    s.over = g.game.Over();
    s.result = g.game.Result();
    s.reason = g.game.Reason();
    s.capturedRed = g.game.CapturedRed();
    s.capturedGreen = g.game.CapturedGreen();
    return s;
}

// For games read from storage, whose rows carry the players' names, so neither player has to be
// loaded.
GameSummary ServerCore::Summary(const GameRow& g) const {
    GameSummary s;
    s.id = g.id;
    s.red = g.redName;
    s.green = g.greenName;
    s.size = g.setup.size;
    s.baseMs = g.setup.baseMs;
    s.incrementMs = g.setup.incrementMs;
    s.rated = g.setup.rated;
    s.seq = g.seq;
    s.over = g.over;
    s.result = g.result;
    s.reason = g.reason;
    s.capturedRed = g.capturedRed;
    s.capturedGreen = g.capturedGreen;
    return s;
}

void ServerCore::LobbyRequest(std::int64_t cid, Connection& c, const Request& r, std::int64_t nowMs) {
    const std::int64_t id = *r.id;
    switch (r.type) {
    case RequestType::Lobby: {
        std::vector<SeekInfoOut> seeks;
        for (const auto& [sid, s] : seeks_) seeks.push_back(SeekOut(s));
        std::vector<GameSummary> games;
        for (const auto& [gid, g] : games_) games.push_back(Summary(*g));
        // The lists are taken and the connection joins the lobby in the same call, so it misses no
        // seek or game that is added or removed afterwards. It stays in until it closes.
        lobby_.insert(cid);
        // Mirrors the membership in lobby_, so StartGame can tell who has already been sent the
        // new game.
        c.lobby = true;
        Send(cid, AnswerLobby(id, seeks, games));
        return;
    }
    case RequestType::Seek: PostSeek(cid, c, r, nowMs); return;
    case RequestType::CancelSeek: {
        const auto it = seeks_.find(r.seek);
        // Somebody else's seek is answered like one that is gone, and is left in place.
        if (it == seeks_.end() || it->second.by != c.account) {
            Send(cid, AnswerError(id, ErrorCode::SeekGone));
            return;
        }
        RemoveSeek(r.seek);
        Send(cid, AnswerEmpty(id));
        return;
    }
    case RequestType::AcceptSeek: AcceptSeek(cid, c, r, nowMs); return;
    case RequestType::MyGames: {
        std::vector<GameSummary> games;
        // Only games still running are listed; finished ones come through History.
        for (const auto& [gid, g] : games_)
            if (g->red == c.account || g->green == c.account) games.push_back(Summary(*g));
        Send(cid, AnswerGames(id, games));
        return;
    }
    case RequestType::History: {
        const auto a = storage_.AccountByKey(NameKey(r.name));
        if (!a) {
            Send(cid, AnswerError(id, ErrorCode::NoSuchPlayer));
            return;
        }
        std::vector<GameSummary> games;
        for (const GameRow& g : storage_.FinishedGames(a->id, r.limit)) games.push_back(Summary(g));
        Send(cid, AnswerGames(id, games));
        return;
    }
    case RequestType::Leaderboard: Send(cid, AnswerLeaderboard(id, storage_.Leaderboard(r.limit))); return;
    default: return;
    }
}

// Makes all its checks before it changes anything, so a refused seek leaves no trace. The seek
// then goes to the poster and the lobby, and a bot it is addressed to starts the game straight
// away.
void ServerCore::PostSeek(std::int64_t cid, Connection& c, const Request& r, std::int64_t nowMs) {
    const std::int64_t id = *r.id;
    Player* me = PlayerOf(c.account);
    if (!me) {
        Send(cid, AnswerError(id, ErrorCode::Internal));
        return;
    }
    Seek s;
    if (!r.to.empty()) {
        const auto to = storage_.AccountByKey(NameKey(r.to));
        // With bots switched off, a bot's account counts as no such player, since nobody would
        // take the seek.
        if (!to || (to->kind == AccountKind::Bot && !settings_.bots)) {
            Send(cid, AnswerError(id, ErrorCode::NoSuchPlayer));
            return;
        }
        if (to->id == c.account) {
            Send(cid, AnswerError(id, ErrorCode::OwnSeek));
            return;
        }
        if (r.rated && to->kind == AccountKind::Guest) {
            Send(cid, AnswerError(id, ErrorCode::RatedNeedsAccount));
            return;
        }
        s.to = to->id;
    }
    // The poster of a rated seek must be registered, while the player it is addressed to may also
    // be a bot.
    if (r.rated && me->kind != AccountKind::Registered) {
        Send(cid, AnswerError(id, ErrorCode::RatedNeedsAccount));
        return;
    }
    if (me->seeks >= settings_.seeksPerAccount) {
        Send(cid, AnswerError(id, ErrorCode::RateLimited));
        return;
    }
    s.id = nextSeek_++;
    s.by = c.account;
    s.size = r.size;
    s.color = r.color;
    s.baseMs = r.baseMs;
    s.incrementMs = r.incrementMs;
    s.rated = r.rated;
    seeks_[s.id] = s;
    ++me->seeks;
    // Answered before a bot can accept, so the poster knows the seek's number before it hears that
    // the seek is removed and the game begun.
    Send(cid, AnswerNumber(id, "seek", s.id));
    ToLobby(EventSeekAdded(SeekOut(s)));
    // A bot takes a seek addressed to it at once.
    if (s.to != 0) {
        Player* bot = PlayerOf(s.to);
        if (bot && bot->kind == AccountKind::Bot) {
            // Removed first, as with any accepted seek. s is a copy of its own, so it can still be
            // used to start the game.
            RemoveSeek(s.id);
            StartGame(s, bot->id, nowMs);
        }
    }
}

// The one place where seeks leave seeks_, which keeps the poster's count in step with it; erasing
// elsewhere would use up seeksPerAccount for good. An unknown seek is ignored.
void ServerCore::RemoveSeek(std::int64_t seek) {
    const auto it = seeks_.find(seek);
    if (it == seeks_.end()) return;
    if (Player* p = PlayerOf(it->second.by)) --p->seeks;
    seeks_.erase(it);
    ToLobby(EventSeekRemoved(seek));
}

void ServerCore::AcceptSeek(std::int64_t cid, Connection& c, const Request& r, std::int64_t nowMs) {
    const std::int64_t id = *r.id;
    const auto it = seeks_.find(r.seek);
    if (it == seeks_.end()) {
        Send(cid, AnswerError(id, ErrorCode::SeekGone));
        return;
    }
    // Copied because RemoveSeek erases the entry that StartGame still needs.
    const Seek s = it->second;
    if (s.by == c.account) {
        Send(cid, AnswerError(id, ErrorCode::OwnSeek));
        return;
    }
    if (s.to != 0 && s.to != c.account) {
        Send(cid, AnswerError(id, ErrorCode::NotForYou));
        return;
    }
    const Player* me = PlayerOf(c.account);
    if (!me) {
        Send(cid, AnswerError(id, ErrorCode::Internal));
        return;
    }
    if (s.rated && me->kind == AccountKind::Guest) {
        Send(cid, AnswerError(id, ErrorCode::RatedNeedsAccount));
        return;
    }
    // Taken down before the game starts, so one seek cannot begin two games.
    RemoveSeek(s.id);
    const std::int64_t game = StartGame(s, c.account, nowMs);
    Send(cid, AnswerNumber(id, "game", game));
}

// Seats the players, stores the game, starts its clock and tells those concerned. A color of 2
// makes the seeker Green and the acceptor Red; 0 draws 1 or 2 at random.
std::int64_t ServerCore::StartGame(const Seek& s, std::int64_t acceptor, std::int64_t nowMs) {
    const int seekerSide = s.color != 0 ? s.color : static_cast<int>(RandomBelow(2)) + 1;
    GameRow row;
    row.red = seekerSide == 1 ? s.by : acceptor;
    row.green = seekerSide == 1 ? acceptor : s.by;
    row.redName = PlayerOf(row.red)->name;
    row.greenName = PlayerOf(row.green)->name;
    row.setup = {s.size, s.baseMs, s.incrementMs, s.rated};
    // The storage gives out the id, which the live game and its first event both need.
    row.id = storage_.AddGame(row);
    dirty_ = true;
    auto g = std::make_unique<LiveGame>(row.setup);
    g->id = row.id;
    g->red = row.red;
    g->green = row.green;
    g->game.Start(nowMs);
    LiveGame& live = *g;
    games_[row.id] = std::move(g);
    const ClockPair clocks = live.game.Clocks(nowMs);
    // The start is event 1 and stores the opening clocks, which Load sets before it replays the
    // dots.
    AppendEvent(live, EventKind::Start, 0, 0, 0, clocks, EventStart(row.id, 1, Summary(live), clocks));
    const std::string added = EventGameAdded(Summary(live));
    // Connections in the lobby get it here, and the loop below skips them by their flag. Its
    // lookup by at relies on sockets holding only open connections, which holds because Close
    // detaches before it erases.
    ToLobby(added);
    // The players hear of their game even when they do not follow the lobby.
    for (const std::int64_t account : {row.red, row.green})
        if (const Player* p = PlayerOf(account))
            for (const std::int64_t cid : p->sockets)
                if (!connections_.at(cid).lobby) Send(cid, added);
    Log("game " + std::to_string(row.id) + " started: " + row.redName + " (red) against " + row.greenName +
        ", " + std::to_string(s.size) + "x" + std::to_string(s.size));
    // Comes last, when the start event has its number; it matters when a bot plays Red and has to
    // open the game.
    AskBot(live);
    return row.id;
}

// Numbers the event, stores it and sends it to the watchers. Callers build the body before the
// number is raised, so they must write g.seq + 1 into it. The stored body is the text sent, so
// Watch can later send the same words again.
void ServerCore::AppendEvent(LiveGame& g, EventKind kind, int side, int col, int row, const ClockPair& clocks,
                             std::string body) {
    EventRow e;
    e.game = g.id;
    e.seq = ++g.seq;
    e.kind = kind;
    e.side = side;
    e.col = col;
    e.row = row;
    e.clocks = clocks;
    e.body = std::move(body);
    storage_.AddEvent(e);
    dirty_ = true;
    for (const std::int64_t w : g.watchers) Send(w, e.body);
}

// 1 is Red, 2 is Green and 0 is neither, so 3 - side gives the opponent of a player.
int ServerCore::SideOf(const LiveGame& g, std::int64_t account) const {
    return account == g.red ? 1 : account == g.green ? 2 : 0;
}

void ServerCore::GameRequest(std::int64_t cid, Connection& c, const Request& r, std::int64_t nowMs) {
    const std::int64_t id = *r.id;
    // Watching and unwatching need no seat in the game, so they are dealt with before the side is
    // asked for.
    if (r.type == RequestType::Watch) {
        Watch(cid, c, r);
        return;
    }
    if (r.type == RequestType::Unwatch) {
        c.watching.erase(r.game);
        if (const auto it = games_.find(r.game); it != games_.end()) it->second->watchers.erase(cid);
        Send(cid, AnswerEmpty(id));
        return;
    }
    // games_ holds only running games. For others the stored row tells an unknown game from
    // somebody else's and from one that is over.
    const auto it = games_.find(r.game);
    if (it == games_.end()) {
        const auto row = storage_.Game(r.game);
        if (!row) Send(cid, AnswerError(id, ErrorCode::NotFound));
        else if (row->red != c.account && row->green != c.account) Send(cid, AnswerError(id, ErrorCode::NotPlayer));
        else Send(cid, AnswerError(id, ErrorCode::GameOver));
        return;
    }
    LiveGame& g = *it->second;
    const int side = SideOf(g, c.account);
    if (side == 0) {
        Send(cid, AnswerError(id, ErrorCode::NotPlayer));
        return;
    }
    // Goes ahead of the time check below because PlayRequest must first recognize a repeated play;
    // it checks the clock itself.
    if (r.type == RequestType::Play) {
        PlayRequest(cid, c, r, nowMs);
        return;
    }
    // A clock that ran out ends the game before anything else is done in it.
    if (g.game.OutOfTime(nowMs)) {
        // The side to move loses, whoever sent the request: with Red to move, 3 - 1 makes Green
        // the winner. EndGame destroys g, so nothing may use it afterwards.
        EndGame(g, EndReason::Time, 3 - g.game.ToMove(), nowMs);
        Send(cid, AnswerError(id, ErrorCode::GameOver));
        return;
    }
    const int other = 3 - side;
    switch (r.type) {
    case RequestType::Resign:
        // Sent first so that the answer comes before the end event.
        Send(cid, AnswerEmpty(id));
        EndGame(g, EndReason::Resign, other, nowMs);
        return;
    case RequestType::OfferEnd:
        Send(cid, AnswerEmpty(id));
        // Offering while the other side's offer is open counts as accepting it. Repeating one's
        // own open offer is answered but adds no event.
        if (g.game.OfferBy() == other) {
            EndGame(g, EndReason::Agreement, 0, nowMs);
        } else if (g.game.OfferBy() == 0) {
            g.game.SetOffer(side);
            AppendEvent(g, EventKind::Offer, side, 0, 0, g.game.Clocks(nowMs), EventOffer(g.id, g.seq + 1, "offer", side));
        }
        return;
    case RequestType::AcceptEnd:
        // Only the opponent's offer can be accepted, so a player cannot end the game by agreeing
        // with itself.
        if (g.game.OfferBy() != other) {
            Send(cid, AnswerError(id, ErrorCode::NoOffer));
            return;
        }
        Send(cid, AnswerEmpty(id));
        EndGame(g, EndReason::Agreement, 0, nowMs);
        return;
    case RequestType::DeclineEnd:
        if (g.game.OfferBy() != other) {
            Send(cid, AnswerError(id, ErrorCode::NoOffer));
            return;
        }
        g.game.SetOffer(0);
        Send(cid, AnswerEmpty(id));
        AppendEvent(g, EventKind::Decline, side, 0, 0, g.game.Clocks(nowMs), EventOffer(g.id, g.seq + 1, "decline", side));
        return;
    default: return;
    }
}

// Sends the summary and the events after r.since, then follows the game if it is still running. A
// client that last saw event 7 passes 7 and gets 8 onward; 0 gives the whole game.
void ServerCore::Watch(std::int64_t cid, Connection& c, const Request& r) {
    const std::int64_t id = *r.id;
    const auto it = games_.find(r.game);
    if (it != games_.end()) {
        LiveGame& g = *it->second;
        Send(cid, AnswerGame(id, Summary(g)));
        for (EventRow& e : storage_.Events(g.id, r.since)) Send(cid, std::move(e.body));
        // Joined in the same call that read the stored events, so none is missed or sent twice.
        // The two sets mirror each other: Close uses one and EndGame the other to clean up.
        g.watchers.insert(cid);
        c.watching.insert(g.id);
        return;
    }
    const auto row = storage_.Game(r.game);
    if (!row) {
        Send(cid, AnswerError(id, ErrorCode::NotFound));
        return;
    }
    Send(cid, AnswerGame(id, Summary(*row)));
    // A finished game is replayed, but nobody is added as a watcher, since no event will follow.
    for (EventRow& e : storage_.Events(row->id, r.since)) Send(cid, std::move(e.body));
}

// Plays a person's dot. GameRequest has already found the game and the seat, so neither lookup can
// fail here.
void ServerCore::PlayRequest(std::int64_t cid, Connection& c, const Request& r, std::int64_t nowMs) {
    const std::int64_t id = *r.id;
    LiveGame& g = *games_.at(r.game);
    const int side = SideOf(g, c.account);
    // after is the last event the player had seen. If it is 7, the game stands at 9 and event 8 is
    // this very dot, the play is answered with 8 again; any other mismatch is stale. Without
    // after, this check is skipped.
    if (r.after && *r.after != g.seq) {
        // A play sent again whose answer was lost: the dot is already there.
        if (*r.after < g.seq) {
            const auto next = storage_.Events(g.id, *r.after);
            if (!next.empty() && next.front().kind == EventKind::Dot && next.front().side == side &&
                next.front().col == r.col && next.front().row == r.row) {
                Send(cid, AnswerNumber(id, "seq", next.front().seq), nowMs);
                return;
            }
        }
        Send(cid, AnswerError(id, ErrorCode::Stale));
        return;
    }
    // Checked before the dot, so one that arrives too late cannot be played.
    if (g.game.OutOfTime(nowMs)) {
        EndGame(g, EndReason::Time, 3 - g.game.ToMove(), nowMs);
        Send(cid, AnswerError(id, ErrorCode::GameOver));
        return;
    }
    if (const auto refused = g.game.CheckDot(side, r.col, r.row)) {
        Send(cid, AnswerError(id, *refused));
        return;
    }
    // The answer goes after the dot's event and before its end, if it ends.
    const std::int64_t seq = PlayDot(g, side, r.col, r.row, nowMs, [&](std::int64_t dotSeq) {
        Send(cid, AnswerNumber(id, "seq", dotSeq), nowMs);
    });
    (void)seq;
}

// Plays a dot for a person or a bot; the caller must have checked the clock and CheckDot. It
// returns the dot's event number and calls played, if given, before the game can end. When the dot
// fills the field, g is gone on return.
std::int64_t ServerCore::PlayDot(LiveGame& g, int side, int col, int row, std::int64_t nowMs,
                                 const std::function<void(std::int64_t)>& played) {
    // A side's own offer lapses when it plays on, while the opponent's stays open. It is stored as
    // a decline so that Load clears it in the same way.
    if (g.game.OfferBy() == side) {
        g.game.SetOffer(0);
        AppendEvent(g, EventKind::Decline, side, 0, 0, g.game.Clocks(nowMs), EventOffer(g.id, g.seq + 1, "decline", side));
    }
    const DotOutcome d = g.game.Play(side, col, row, nowMs);
    ++dotsAccepted_;
    // The body is built after Play, so its captured counts already include this dot's captures.
    AppendEvent(g, EventKind::Dot, side, col, row, d.clocks,
                EventDot(g.id, g.seq + 1, side, col, row, d.captures, g.game.CapturedRed(), g.game.CapturedGreen(),
                         d.clocks, d.toMove, d.taken, d.freed));
    // Kept in a local because EndGame adds another event and then destroys the game.
    const std::int64_t seq = g.seq;
    if (played) played(seq);
    if (g.game.Over()) {
        // The field is full: the game already ended by the score.
        const int result = g.game.Result();
        // A result of 3 is a draw, passed as 0 to fit the winner's meaning. As the game is already
        // over, EndGame does not decide it again and only records it.
        EndGame(g, EndReason::Full, result == 3 ? 0 : result, nowMs);
        return seq;
    }
    AskBot(g);
    return seq;
}

// Ends the game if that is not done yet, updates the ratings, stores the end and removes the game.
// The reference g is dead on return, so callers must leave it alone.
void ServerCore::EndGame(LiveGame& g, EndReason reason, int winner, std::int64_t nowMs) {
    if (!g.game.Over()) g.game.End(reason, winner, nowMs);
    const int result = g.game.Result();
    const ClockPair clocks = g.game.Clocks(nowMs);
    std::optional<std::pair<RatingChange, RatingChange>> ratings;
    if (g.game.Setup().rated) {
        // Both accounts are read before either is saved, so each side is rated against the other's
        // strength from before the game.
        const auto red = storage_.AccountById(g.red), green = storage_.AccountById(g.green);
        if (red && green) {
            // Red's score is 1 for a win, 0 for a loss and 0.5 for a draw; Green gets what is left
            // to 1.
            const double redScore = result == 1 ? 1.0 : result == 2 ? 0.0 : 0.5;
            const Glicko r = GlickoUpdate(red->glicko, {{green->glicko, redScore}});
            const Glicko gr = GlickoUpdate(green->glicko, {{red->glicko, 1.0 - redScore}});
            storage_.SaveRating(red->id, r, red->games + 1);
            storage_.SaveRating(green->id, gr, green->games + 1);
            ratings = std::make_pair(RatingChange{r.rating, r.deviation, r.rating - red->glicko.rating},
                                     RatingChange{gr.rating, gr.deviation, gr.rating - green->glicko.rating});
        }
    }
    // The side field of an end event holds the result instead of a side.
    AppendEvent(g, EventKind::End, result, 0, 0, clocks,
                EventEnd(g.id, g.seq + 1, result, reason, g.game.CapturedRed(), g.game.CapturedGreen(), clocks, ratings));
    // Carries only the id, the outcome and the last event's number; the players and the setup stay
    // unset here.
    GameRow row;
    row.id = g.id;
    row.over = true;
    row.result = result;
    row.reason = reason;
    row.capturedRed = g.game.CapturedRed();
    row.capturedGreen = g.game.CapturedGreen();
    row.seq = g.seq;
    storage_.FinishGame(row);
    dirty_ = true;
    ToLobby(EventGameRemoved(g.id));
    Log("game " + std::to_string(g.id) + " over: " + ResultWord(result) + " by " + EndReasonWord(reason) + ", " +
        std::to_string(row.capturedRed) + ":" + std::to_string(row.capturedGreen));
    // The watchers' own lists have to forget the game before it is erased.
    for (const std::int64_t w : g.watchers)
        if (const auto c = connections_.find(w); c != connections_.end()) c->second.watching.erase(g.id);
    games_.erase(g.id);
}

// Queues a job when a bot is to move, and otherwise does nothing, so it can be called after any
// dot.
void ServerCore::AskBot(LiveGame& g) {
    if (g.game.Over()) return;
    const int side = g.game.ToMove();
    Player* p = PlayerOf(side == 1 ? g.red : g.green);
    if (!p || p->kind != AccountKind::Bot || !settings_.bots) return;
    BotJob job;
    job.game = g.id;
    job.afterSeq = g.seq;
    job.side = side;
    job.kind = p->bot;
    const GameSetup& setup = g.game.Setup();
    const GameState& s = g.game.Record().State();
    // Crossings without a dot: on a field of 15 by 15 with 10 dots that is 225 - 10 = 215.
    const int free = s.FieldCols * s.FieldRows - g.game.Record().DotCount();
    // The clock is read at the moment the turn began, so the thinking time is worked out from all
    // the bot had left then.
    job.timeMs = BotThinkTimeMs(side == 1 ? g.game.Clocks(g.game.TurnSince()).red : g.game.Clocks(g.game.TurnSince()).green,
                                setup.incrementMs, free);
    // A copy of its own, so the bot can read the position while the live game changes.
    job.record = std::make_shared<const match::GameRecord>(g.game.Record());
    botJobs_.push_back(std::move(job));
}

std::vector<BotJob> ServerCore::TakeBotJobs() { return std::exchange(botJobs_, {}); }

// Takes a bot's move if its game is still running. It is held to the same clock and CheckDot as a
// person's, and then goes through the same PlayDot.
void ServerCore::BotPlayed(const BotMove& move, std::int64_t nowMs) {
    const auto it = games_.find(move.game);
    if (it == games_.end()) return;
    LiveGame& g = *it->second;
    if (g.seq != move.afterSeq || g.game.ToMove() != move.side) return;
    if (g.game.OutOfTime(nowMs)) {
        EndGame(g, EndReason::Time, 3 - move.side, nowMs);
        return;
    }
    if (g.game.CheckDot(move.side, move.col, move.row)) {
        Log("game " + std::to_string(g.id) + ": the bot's dot was refused");
        return;
    }
    PlayDot(g, move.side, move.col, move.row, nowMs, nullptr);
}

// Ends the games lost on time or by absence. They are collected first, because EndGame erases from
// games_ while the loop runs over it.
void ServerCore::Tick(std::int64_t nowMs) {
    std::vector<std::pair<std::int64_t, EndReason>> ending;
    for (const auto& [id, g] : games_) {
        if (g->game.Over()) continue;
        if (g->game.OutOfTime(nowMs)) {
            ending.emplace_back(id, EndReason::Time);
            continue;
        }
        const int side = g->game.ToMove();
        const auto p = players_.find(side == 1 ? g->red : g->green);
        // Only the side to move can lose by being away. Bots have no connections, so they are left
        // out.
        if (p == players_.end() || p->second.kind == AccountKind::Bot || p->second.connections > 0) continue;
        // Counted from the later of leaving and the start of the turn. With abandonMs at 60'000, a
        // player who left at 100'000 and whose turn began at 130'000 loses at 190'000, not at
        // 160'000.
        const std::int64_t awayFrom = std::max(p->second.awaySinceMs, g->game.TurnSince());
        if (nowMs - awayFrom >= settings_.abandonMs) ending.emplace_back(id, EndReason::Abandon);
    }
    for (const auto& [id, reason] : ending) {
        const auto it = games_.find(id);
        if (it == games_.end()) continue;
        EndGame(*it->second, reason, 3 - it->second->game.ToMove(), nowMs);
    }
    // Forget old login attempts now and then, so the table stays small.
    for (auto it = logins_.begin(); it != logins_.end();) {
        while (!it->second.empty() && nowMs - it->second.front() >= kLoginWindowMs) it->second.pop_front();
        it = it->second.empty() ? logins_.erase(it) : std::next(it);
    }
}

// The earliest moment at which a running clock reaches zero, or 0 when none runs. Losses by
// absence are not part of it.
std::int64_t ServerCore::NextDeadline() const {
    std::int64_t best = 0;
    for (const auto& [id, g] : games_) {
        const std::int64_t d = g->game.Deadline();
        if (d != 0 && (best == 0 || d < best)) best = d;
    }
    return best;
}

// Commits first and only then hands out the messages, so nobody hears of a change that was not
// stored. If the commit fails, the held messages are dropped and dirty_ stays set, so the next
// call tries again.
bool ServerCore::Flush(std::vector<Outgoing>& out) {
    if (dirty_) {
        if (!storage_.Commit()) {
            held_.clear();
            return false;
        }
        dirty_ = false;
    }
    // An empty out simply takes the whole list; otherwise the messages are added behind those
    // already there, which keeps their order.
    if (out.empty()) out.swap(held_);
    else {
        for (Outgoing& o : held_) out.push_back(std::move(o));
        held_.clear();
    }
    return true;
}

}  // namespace kn::online
