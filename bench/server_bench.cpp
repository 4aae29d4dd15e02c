// krannovelt-server-bench: scripted clients play many games at once on a
// game server over real WebSockets on 127.0.0.1, and the figures of the
// load are printed.
//
//   krannovelt-server-bench [--games N] [--spectators M] [--size S] [--seconds T] [--warmup W] [--pace R]
//                           [--server PROGRAM] [--database sqlite|postgresql://USER@HOST:PORT/DB]
//                           [--url ws://127.0.0.1:PORT/ws --server-pid PID] [--server-arg ARG]...
//
// Without --url it starts the server itself (PROGRAM, default the
// krannovelt-server beside this program) on a free port of 127.0.0.1 with
// a database in a fresh temporary folder (SQLite unless --database names a
// PostgreSQL one), and stops it at the end. Then:
//   1. 2N players and M spectators connect, each a guest;
//   2. each pair starts a game: one posts a seek to the other, who accepts;
//      the spectators watch one game each, round the games;
//   3. every player plays a random free crossing when it is its move, after
//      thinking for games / pace seconds on average (0.5 to 1.5 times), so
//      that all games together offer about `pace` dots a second (--pace 0:
//      at once, as fast as the server answers), and resigns after the
//      game's S*S/3 dots, when a new game starts between the same two;
//   4. after W seconds of warm-up the bench counts for T seconds.
// It prints the connections, the live games, the dots accepted per second
// (the dot events the movers got for their own dots), the round trip from
// a dot sent to the other player's event of it (p50, p99, max), and the
// server's memory per live game: its resident set after the games started
// less before the clients connected, over the games. Every phase is
// bounded in time; the whole run ends within W + T + 120 seconds.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTimer>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "net/server_connection.h"

namespace {

using kn::net::ServerConnection;
using kn::online::Notice;

struct Options {
    int games = 1000;
    int spectators = 1000;
    int size = 15;
    int seconds = 30;
    int warmup = 5;
    int pace = 2500;  // dots a second over all games; 0: as fast as the server answers
    QString server;
    QString database;
    QString url;
    qint64 serverPid = 0;
    QStringList serverArgs;
};

[[noreturn]] void Usage(const char* why) {
    std::fprintf(stderr,
                 "error: %s\nusage: krannovelt-server-bench [--games N] [--spectators M] [--size S] [--seconds T]\n"
                 "    [--warmup W] [--pace R] [--server PROGRAM] [--database sqlite|postgresql://USER@HOST:PORT/DB]\n"
                 "    [--url ws://127.0.0.1:PORT/ws --server-pid PID] [--server-arg ARG]...\n",
                 why);
    std::exit(2);
}

int Number(const char* text, int lo, int hi, const char* what) {
    char* end = nullptr;
    const long v = text ? std::strtol(text, &end, 10) : 0;
    if (!text || *end != 0 || v < lo || v > hi) Usage(what);
    return static_cast<int>(v);
}

Options Parse(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const char* v = i + 1 < argc ? argv[i + 1] : nullptr;
        if (a == "--games") o.games = Number(v, 1, 20000, "--games needs 1..20000");
        else if (a == "--spectators") o.spectators = Number(v, 0, 20000, "--spectators needs 0..20000");
        else if (a == "--size") o.size = Number(v, 10, 63, "--size needs 10..63");
        else if (a == "--seconds") o.seconds = Number(v, 1, 3600, "--seconds needs 1..3600");
        else if (a == "--warmup") o.warmup = Number(v, 0, 600, "--warmup needs 0..600");
        else if (a == "--pace") o.pace = Number(v, 0, 1000000, "--pace needs 0..1000000 dots a second");
        else if (a == "--server" && v) o.server = v;
        else if (a == "--database" && v) o.database = v;
        else if (a == "--url" && v) o.url = v;
        else if (a == "--server-pid") o.serverPid = Number(v, 1, 1 << 30, "--server-pid needs a process id");
        else if (a == "--server-arg" && v) o.serverArgs << v;
        else Usage(("unknown or incomplete option " + a).c_str());
        ++i;
    }
    if (!o.url.isEmpty()) {
        const QUrl url(o.url);
        if (url.host() != "127.0.0.1" && url.host() != "localhost" && url.host() != "::1")
            Usage("--url must be on 127.0.0.1, ::1 or localhost");
    }
    return o;
}

// The resident set of a process in kilobytes, 0 when unknown.
long RssKb(qint64 pid) {
    if (pid <= 0) return 0;
    QFile f(QString("/proc/%1/status").arg(pid));
    if (!f.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').value(0).toLong();
    return 0;
}

int FreePort() {
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, 0)) return 0;
    return probe.serverPort();
}

struct Client;

struct Table {
    Client* red = nullptr;   // the seeker, Red
    Client* green = nullptr;
    std::int64_t game = 0;
    std::int64_t sentAtMs = 0;  // the mover's last play
    std::vector<Client*> spectators;
    int dots = 0;
    std::mt19937 random;
};

struct Client {
    std::unique_ptr<ServerConnection> connection;
    Table* table = nullptr;  // for a player
    std::int64_t watching = 0;
    bool signedIn = false;
    std::int64_t movedAt = -1;  // the seq its last dot answered: one dot per position
};

class Bench {
public:
    explicit Bench(Options o) : o_(std::move(o)) {}

    int Run() {
        if (!StartServer()) return 1;
        baselineKb_ = RssKb(serverPid_);
        const std::int64_t t0 = ServerConnection::NowMs();

        // 1. Connect everyone.
        const int players = 2 * o_.games;
        clients_.resize(static_cast<std::size_t>(players + o_.spectators));
        tables_.resize(static_cast<std::size_t>(o_.games));
        for (std::size_t i = 0; i < clients_.size(); ++i) {
            Client& c = clients_[i];
            c.connection = std::make_unique<ServerConnection>();
            c.connection->SetNoticeHandler([this, &c](const std::vector<Notice>& n) { Handle(c, n); });
            if (i < static_cast<std::size_t>(players)) {
                Table& t = tables_[i / 2];
                (i % 2 == 0 ? t.red : t.green) = &c;
                t.random.seed(static_cast<unsigned>(i / 2 + 1));
                c.table = &t;
            }
            c.connection->Session().Guest();
            c.connection->Start(url_);
            // Not all at once: the server's accept queue is finite.
            if (i % 200 == 199) Wait(50);
        }
        if (!WaitFor([this] { return signedIn_ == static_cast<int>(clients_.size()); }, 60000)) {
            std::fprintf(stderr, "only %d of %zu clients signed in within 60 s\n", signedIn_, clients_.size());
            return Finish(1);
        }
        std::fprintf(stderr, "%zu clients signed in in %.1f s\n", clients_.size(),
                     (ServerConnection::NowMs() - t0) / 1000.0);

        // 2. The games start.
        for (Table& t : tables_) StartGame(t);
        if (!WaitFor([this] { return live_ == o_.games; }, 60000)) {
            std::fprintf(stderr, "only %d of %d games started within 60 s\n", live_, o_.games);
            return Finish(1);
        }
        for (std::size_t k = 0; k < static_cast<std::size_t>(o_.spectators); ++k) {
            Client& c = clients_[static_cast<std::size_t>(players) + k];
            tables_[k % tables_.size()].spectators.push_back(&c);
            c.watching = tables_[k % tables_.size()].game;
            c.connection->Session().Watch(c.watching);
            c.connection->Flush();
        }

        // 3, 4. Warm up, then count.
        Wait(o_.warmup * 1000);
        peakKb_ = RssKb(serverPid_);
        counting_ = true;
        const std::int64_t start = ServerConnection::NowMs();
        Wait(o_.seconds * 1000);
        const double seconds = (ServerConnection::NowMs() - start) / 1000.0;
        counting_ = false;
        peakKb_ = std::max(peakKb_, RssKb(serverPid_));
        Report(seconds);
        return Finish(0);
    }

private:
    bool StartServer() {
        if (!o_.url.isEmpty()) {
            url_ = QUrl(o_.url);
            serverPid_ = o_.serverPid;
            return true;
        }
        QString program = o_.server;
        if (program.isEmpty()) program = QCoreApplication::applicationDirPath() + "/krannovelt-server";
        const int port = FreePort();
        if (port == 0 || !folder_.isValid()) {
            std::fprintf(stderr, "no free port or temporary folder\n");
            return false;
        }
        const QString database =
            o_.database.isEmpty() || o_.database == "sqlite" ? "sqlite:" + folder_.filePath("server.sqlite") : o_.database;
        // Every client comes from 127.0.0.1: the per-address limit is lifted.
        QStringList args{"--listen", QString("127.0.0.1:%1").arg(port), "--database", database, "--max-connections",
                         "1000000"};
        args += o_.serverArgs;
        server_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        server_.setStandardOutputFile(QProcess::nullDevice());
        server_.start(program, args);
        if (!server_.waitForStarted(10000)) {
            std::fprintf(stderr, "cannot start %s\n", qPrintable(program));
            return false;
        }
        serverPid_ = server_.processId();
        url_ = QUrl(QString("ws://127.0.0.1:%1/ws").arg(port));
        // Ready once a socket opens.
        ServerConnection probe;
        probe.Start(url_);
        const bool up = WaitFor([&] { return probe.CurrentState() == ServerConnection::State::Open; }, 15000);
        probe.Stop();
        if (!up) std::fprintf(stderr, "the server did not open %s within 15 s\n", qPrintable(url_.toString()));
        return up;
    }

    int Finish(int code) {
        for (Client& c : clients_)
            if (c.connection) c.connection->Stop();
        clients_.clear();
        if (server_.state() != QProcess::NotRunning) {
            server_.terminate();
            if (!server_.waitForFinished(10000)) server_.kill();
            server_.waitForFinished(5000);
        }
        return code;
    }

    void Wait(int ms) {
        QTimer timer;
        timer.setSingleShot(true);
        timer.start(ms);
        while (timer.isActive()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    }

    template <class Done>
    bool WaitFor(Done done, int ms) {
        const std::int64_t until = ServerConnection::NowMs() + ms;
        while (!done()) {
            if (ServerConnection::NowMs() > until) return false;
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        }
        return true;
    }

    void StartGame(Table& t) {
        t.game = 0;
        t.dots = 0;
        kn::online::ClientSession& red = t.red->connection->Session();
        red.PostSeek(o_.size, "red", 3600000, 0, false, t.green->connection->Session().Name());
        t.red->connection->Flush();
    }

    // A free crossing of the replica, from a random start.
    static bool PickFree(const kn::match::GameRecord& game, std::mt19937& random, int& col, int& row) {
        const int size = game.Size(), cells = size * size;
        const int start = static_cast<int>(random() % static_cast<unsigned>(cells));
        for (int k = 0; k < cells; ++k) {
            const int i = (start + k) % cells;
            col = i % size + 1;
            row = i / size + 1;
            if (game.Free(col, row)) return true;
        }
        return false;
    }

    // The mover thinks for a while (games / pace seconds on average, so
    // that all games together play about `pace` dots a second), then plays.
    void Move(Client& c) {
        const kn::online::FollowedGame* g = c.connection->Session().Game(c.table->game);
        if (!g || g->info.over || !g->started || g->toMove != g->mySide || g->lastSeq == c.movedAt) return;
        c.movedAt = g->lastSeq;
        if (o_.pace == 0) {
            Play(c);
            return;
        }
        const double mean = 1000.0 * o_.games / o_.pace;
        const int ms = static_cast<int>(mean * (0.5 + (c.table->random() % 1000) / 1000.0));
        QTimer::singleShot(ms, [this, &c] { Play(c); });
    }

    void Play(Client& c) {
        Table& t = *c.table;
        const kn::online::FollowedGame* g = c.connection->Session().Game(t.game);
        if (!g || g->info.over || !g->started || g->toMove != g->mySide) return;
        if (t.dots >= o_.size * o_.size / 3) {
            c.connection->Session().Resign(t.game);
            c.connection->Flush();
            return;
        }
        int col = 0, row = 0;
        if (!PickFree(g->replica, t.random, col, row)) return;
        t.sentAtMs = ServerConnection::NowMs();
        c.connection->Session().Play(t.game, col, row);
        c.connection->Flush();
    }

    void Handle(Client& c, const std::vector<Notice>& notices) {
        for (const Notice& n : notices) {
            switch (n.kind) {
            case Notice::Kind::SignedIn:
                c.signedIn = true;
                ++signedIn_;
                break;
            case Notice::Kind::SeekPosted:
                if (c.table) {
                    c.table->green->connection->Session().AcceptSeek(n.id);
                    c.table->green->connection->Flush();
                }
                break;
            case Notice::Kind::GameOpened:
                // Either player may hear of the game first (the seeker
                // through the lobby's game_added); the other is sent to it.
                if (c.table && c.table->game == 0) {
                    c.table->game = n.game;
                    ++live_;
                    Client& other = c.table->red == &c ? *c.table->green : *c.table->red;
                    other.connection->Session().Watch(n.game);
                    other.connection->Flush();
                    // The table's spectators go on to its next game.
                    for (Client* s : c.table->spectators) {
                        s->connection->Session().Unwatch(s->watching);
                        s->watching = n.game;
                        s->connection->Session().Watch(n.game);
                        s->connection->Flush();
                    }
                }
                if (c.table) Move(c);
                break;
            case Notice::Kind::Started:
                if (c.table && n.game == c.table->game) Move(c);
                break;
            case Notice::Kind::Dot:
                if (!c.table || n.game != c.table->game) break;
                if (n.side == c.connection->Session().Game(n.game)->mySide) {
                    ++c.table->dots;
                    if (counting_) ++dots_;
                } else if (counting_) {
                    rtt_.push_back(ServerConnection::NowMs() - c.table->sentAtMs);
                }
                Move(c);
                break;
            case Notice::Kind::Ended:
                if (c.table && n.game == c.table->game && c.table->green == &c) {
                    --live_;
                    ++ended_;
                    c.connection->Session().Unwatch(n.game);
                    c.table->red->connection->Session().Unwatch(n.game);
                    StartGame(*c.table);
                }
                break;
            case Notice::Kind::Refused:
                ++refused_;
                if (refused_ <= 5)
                    std::fprintf(stderr, "refused %s: %s %s\n", n.request.c_str(), n.code.c_str(), n.text.c_str());
                break;
            case Notice::Kind::Mismatch: ++mismatches_; break;
            default: break;
            }
        }
    }

    void Report(double seconds) {
        std::sort(rtt_.begin(), rtt_.end());
        auto at = [&](double q) {
            return rtt_.empty() ? 0 : rtt_[std::min(rtt_.size() - 1, static_cast<std::size_t>(q * rtt_.size()))];
        };
        int open = 0;
        for (const Client& c : clients_)
            if (c.connection->CurrentState() == ServerConnection::State::Open) ++open;
        std::printf("connections         %d\n", open);
        std::printf("live games          %d\n", live_);
        std::printf("games ended         %d\n", ended_);
        std::printf("dots accepted/s     %.0f (%ld dots in %.1f s)\n", dots_ / seconds, dots_, seconds);
        std::printf("round trip ms       p50 %lld  p99 %lld  max %lld (%zu dots)\n", static_cast<long long>(at(0.5)),
                    static_cast<long long>(at(0.99)), static_cast<long long>(rtt_.empty() ? 0 : rtt_.back()),
                    rtt_.size());
        if (serverPid_ > 0 && peakKb_ > 0)
            std::printf("server memory       %ld KB before, %ld KB with the games: %.1f KB per live game\n",
                        baselineKb_, peakKb_, static_cast<double>(peakKb_ - baselineKb_) / std::max(live_, 1));
        std::printf("refusals %d, replica mismatches %d\n", refused_, mismatches_);
    }

    Options o_;
    QTemporaryDir folder_;
    QProcess server_;
    qint64 serverPid_ = 0;
    QUrl url_;
    std::vector<Client> clients_;
    std::vector<Table> tables_;
    int signedIn_ = 0, live_ = 0, ended_ = 0, refused_ = 0, mismatches_ = 0;
    long dots_ = 0;
    bool counting_ = false;
    std::vector<std::int64_t> rtt_;
    long baselineKb_ = 0, peakKb_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
    // Every client is a socket, and so is each of the server's ends (the
    // server started here inherits the limit).
    rlimit files{};
    if (getrlimit(RLIMIT_NOFILE, &files) == 0) {
        files.rlim_cur = files.rlim_max;
        setrlimit(RLIMIT_NOFILE, &files);
    }
    QCoreApplication app(argc, argv);
    Bench bench(Parse(argc, argv));
    return bench.Run();
}
