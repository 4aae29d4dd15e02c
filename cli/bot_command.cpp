// krannovelt-cli bot: an engine plays on a game server as a bot account.
//
// It signs in (registering the name first; a name already taken is logged
// in with the password instead), follows the lobby, accepts every seek
// addressed to it, and plays each of its games: every dot of the game goes
// to the game's own engine player (match/players.h), and on its move the
// engine thinks on a thread of its own for a share of the clock, so the
// socket stays answered meanwhile. An offer to end is declined. It runs
// until stopped (SIGINT, SIGTERM) or, with --games N, until N of its games
// have ended. One line per event on standard error; the password is read
// from its file and never printed.
#include "cli/bot_command.h"

#include <csignal>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include <QCoreApplication>
#include <QMetaObject>
#include <QSocketNotifier>
#include <QTimer>
#include <QUrl>

#include "match/players.h"
#include "net/server_connection.h"
#include "online/client_bot.h"

namespace kn::cli {

namespace {

using online::Notice;

int Fail(const std::string& message) {
    std::fprintf(stderr, "error: %s\n", message.c_str());
    return 2;
}

void Log(const std::string& line) {
    std::fprintf(stderr, "bot: %s\n", line.c_str());
    std::fflush(stderr);
}

// The first line of the file, without its line end.
bool ReadPassword(const std::string& path, std::string& password, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot read the password file " + path;
        return false;
    }
    std::getline(in, password);
    if (!password.empty() && password.back() == '\r') password.pop_back();
    if (password.empty()) {
        error = "the password file " + path + " is empty";
        return false;
    }
    return true;
}

// "level2", "level3", "strong", "cmd:PROGRAM ARGS", or a program's command
// line as it is.
bool ParseEngine(const std::string& text, match::EngineChoice& choice, std::string& error) {
    if (text == "level2" || text == "level3" || text == "strong" || text.rfind("cmd:", 0) == 0)
        return match::ParseEngineChoice(text, choice, error);
    return match::ParseEngineChoice("cmd:" + text, choice, error);
}

// A signal ends the event loop through a pipe (the handler may only write).
int gStopPipe[2] = {-1, -1};
extern "C" void OnStopSignal(int) {
    const char byte = 1;
    [[maybe_unused]] const auto written = ::write(gStopPipe[1], &byte, 1);
}

class Bot {
public:
    Bot(net::ServerConnection& connection, match::EngineChoice engine, int gamesToPlay)
        : connection_(connection), engine_(std::move(engine)), gamesLeft_(gamesToPlay) {
        connection_.SetNoticeHandler([this](const std::vector<Notice>& notices) { Handle(notices); });
        connection_.SetStateHandler([this](net::ServerConnection::State s) {
            if (s == net::ServerConnection::State::Lost) Log("connection lost, connecting again");
            if (s == net::ServerConnection::State::Open) Log("connected to " + connection_.Url().toString().toStdString());
        });
    }

    // Waits for the engines still thinking (their answers are dropped).
    ~Bot() {
        for (std::thread& t : thinkers_) t.join();
    }

private:
    struct Seat {
        std::shared_ptr<match::Player> player;
        bool thinking = false;
        std::int64_t thoughtAt = -1;  // the seq the last dot chosen answered
        bool broken = false;
    };

    online::ClientSession& Session() { return connection_.Session(); }

    void Handle(const std::vector<Notice>& notices) {
        for (const Notice& n : notices) {
            switch (n.kind) {
            case Notice::Kind::SignedIn:
                Log("signed in as " + n.text);
                Session().FollowLobby();
                break;
            case Notice::Kind::SignedOut: Log("signed out by the server"); break;
            case Notice::Kind::Refused:
                Log(n.request + " refused: " + n.code + " (" + n.text + ")");
                if (n.request == "login" || n.request == "register") QCoreApplication::exit(1);
                if (n.request == "play" && seats_.count(n.game)) seats_[n.game].thoughtAt = -1;
                break;
            case Notice::Kind::LobbyChanged: AcceptSeeks(); break;
            case Notice::Kind::GameOpened: OpenSeat(n.game); break;
            case Notice::Kind::Dot: Played(n); break;
            case Notice::Kind::Offer:
                if (const auto* g = Session().Game(n.game); g && n.side != g->mySide) Session().DeclineEnd(n.game);
                break;
            case Notice::Kind::Ended: Ended(n.game); break;
            case Notice::Kind::Mismatch: Log("game " + std::to_string(n.game) + ": " + n.text); break;
            case Notice::Kind::Protocol: Log(n.text); break;
            default: break;
            }
        }
        ThinkWhereToMove();
        connection_.Flush();
    }

    void AcceptSeeks() {
        for (const auto& [id, seek] : Session().Seeks()) {
            if (!online::BotTakesSeek(seek, Session().Name()) || accepted_.count(id)) continue;
            accepted_.insert(id);
            Log("accepting seek " + std::to_string(id) + " by " + seek.by);
            Session().AcceptSeek(id);
        }
    }

    void OpenSeat(std::int64_t game) {
        const online::FollowedGame* g = Session().Game(game);
        if (!g || g->mySide == 0) return;
        Seat seat;
        seat.player = match::MakePlayer(engine_, match::PlayerSettings{});
        std::string error;
        if (!seat.player || !seat.player->NewGame(g->info.size, static_cast<std::uint64_t>(game), error)) {
            Log("game " + std::to_string(game) + ": the engine cannot start: " + error);
            seat.broken = true;
        }
        Log("playing game " + std::to_string(game) + " as " + online::SideWord(g->mySide) + " against " +
            (g->mySide == 1 ? g->info.green : g->info.red));
        seats_[game] = std::move(seat);
    }

    void Played(const Notice& n) {
        const auto it = seats_.find(n.game);
        if (it == seats_.end() || it->second.broken) return;
        std::string error;
        if (!it->second.player->Played(n.side, n.col, n.row, error)) {
            Log("game " + std::to_string(n.game) + ": " + error);
            it->second.broken = true;
        }
    }

    void Ended(std::int64_t game) {
        const online::FollowedGame* g = Session().Game(game);
        if (g)
            Log("game " + std::to_string(game) + " over: " + online::ResultWord(g->info.result) + " by " +
                online::EndReasonWord(g->info.reason));
        // A thinking engine finishes on its thread; its answer finds no seat.
        seats_.erase(game);
        if (gamesLeft_ > 0 && --gamesLeft_ == 0) QCoreApplication::exit(0);
    }

    void ThinkWhereToMove() {
        for (auto& [game, seat] : seats_) {
            const online::FollowedGame* g = Session().Game(game);
            if (!g || seat.broken || seat.thinking || g->info.over || !g->started) continue;
            if (g->toMove != g->mySide || seat.thoughtAt == g->lastSeq) continue;
            const online::ClockTimes clocks = Session().Clocks(game, net::ServerConnection::NowMs());
            const int free = g->info.size * g->info.size - g->replica.DotCount();
            const int timeMs =
                online::BotThinkTimeMs(g->mySide == 1 ? clocks.redMs : clocks.greenMs, g->info.incrementMs, free);
            seat.thinking = true;
            seat.thoughtAt = g->lastSeq;
            Think(game, g->mySide, timeMs, seat.player);
        }
    }

    // The engine thinks on a thread; its dot comes back to the event loop.
    void Think(std::int64_t game, int side, int timeMs, std::shared_ptr<match::Player> player) {
        thinkers_.emplace_back([this, game, side, timeMs, player] {
            int col = 0, row = 0;
            std::string error;
            const bool ok = player->Choose(side, timeMs, col, row, error);
            QMetaObject::invokeMethod(
                &connection_, [this, game, ok, col, row, error, player] { Thought(game, ok, col, row, error, player); },
                Qt::QueuedConnection);
        });
    }

    void Thought(std::int64_t game, bool ok, int col, int row, const std::string& error,
                 const std::shared_ptr<match::Player>& player) {
        const auto it = seats_.find(game);
        if (it == seats_.end() || it->second.player != player) return;
        it->second.thinking = false;
        if (!ok) {
            Log("game " + std::to_string(game) + ": " + error);
            it->second.broken = true;
            return;
        }
        Session().Play(game, col, row);
        connection_.Flush();
    }

    net::ServerConnection& connection_;
    match::EngineChoice engine_;
    int gamesLeft_;
    std::map<std::int64_t, Seat> seats_;
    std::set<std::int64_t> accepted_;
    std::vector<std::thread> thinkers_;
};

}  // namespace

int RunBotCommand(int argc, char** argv) {
    std::string server, name, passwordFile, engineText;
    long games = 0;
    for (int i = 0; i < argc; ++i) {
        const std::string a = argv[i];
        const char* v = i + 1 < argc ? argv[i + 1] : nullptr;
        auto take = [&](std::string& out) {
            if (!v) return false;
            out = v;
            ++i;
            return true;
        };
        std::string number;
        if (a == "--server" && take(server)) continue;
        if (a == "--name" && take(name)) continue;
        if (a == "--password-file" && take(passwordFile)) continue;
        if (a == "--engine" && take(engineText)) continue;
        if (a == "--games" && take(number)) {
            char* end = nullptr;
            games = std::strtol(number.c_str(), &end, 10);
            if (*end != 0 || games < 1 || games > 1000000) return Fail("--games needs a number from 1 to 1000000");
            continue;
        }
        if (a == "--password") return Fail("the password is read from --password-file, never from the command line");
        return Fail("bot: unknown or incomplete option " + a);
    }
    if (server.empty() || name.empty() || passwordFile.empty() || engineText.empty())
        return Fail("bot needs --server URL --name NAME --password-file FILE --engine ENGINE");
    std::string password, error;
    if (!ReadPassword(passwordFile, password, error)) return Fail(error);
    match::EngineChoice engine;
    if (!ParseEngine(engineText, engine, error)) return Fail(error);
    QUrl url(QString::fromStdString(server));
    if (!url.isValid() || (url.scheme() != "ws" && url.scheme() != "wss"))
        return Fail("--server needs a ws:// or wss:// address, such as ws://127.0.0.1:7575/ws");
    if (url.path().isEmpty() || url.path() == "/") url.setPath("/ws");

    int qtArgc = 1;
    char program[] = "krannovelt-cli";
    char* qtArgv[] = {program, nullptr};
    QCoreApplication app(qtArgc, qtArgv);

    if (::pipe(gStopPipe) != 0) return Fail("cannot set up the signal pipe");
    QSocketNotifier stop(gStopPipe[0], QSocketNotifier::Read);
    QObject::connect(&stop, &QSocketNotifier::activated, &app, [] { QCoreApplication::exit(0); });
    std::signal(SIGINT, OnStopSignal);
    std::signal(SIGTERM, OnStopSignal);

    net::ServerConnection connection;
    Bot bot(connection, engine, static_cast<int>(games));
    connection.Session().SignIn(name, password);
    password.assign(password.size(), '\0');
    connection.Start(url);
    const int code = app.exec();
    connection.Stop();
    Log("stopped");
    return code;
}

}  // namespace kn::cli
