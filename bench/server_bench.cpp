// krannovelt-server-bench: scripted clients play many games at once on a
// game server over real WebSockets on 127.0.0.1, and the figures of the
// load are printed.
//
//   krannovelt-server-bench [--games N] [--spectators M] [--size S] [--seconds T] [--warmup W] [--pace R] [--threads K]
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
// bounded in time; the whole run ends within W + T + 450 seconds.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <sys/prctl.h>
#include <sys/resource.h>

#include <csignal>

#include <algorithm>
#include <atomic>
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
    int threads = 4;  // the clients' threads
    QString server;
    QString database;
    QString url;
    qint64 serverPid = 0;
    QStringList serverArgs;
};

[[noreturn]] void Usage(const char* why) {
    std::fprintf(stderr,
                 "error: %s\nusage: krannovelt-server-bench [--games N] [--spectators M] [--size S] [--seconds T]\n"
                 "    [--warmup W] [--pace R] [--threads K] [--server PROGRAM] [--database sqlite|postgresql://USER@HOST:PORT/DB]\n"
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
        else if (a == "--threads") o.threads = Number(v, 1, 64, "--threads needs 1..64");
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

// Counters every shard adds to.
struct Counters {
    std::atomic<int> signedIn{0}, live{0}, ended{0}, refused{0}, mismatches{0}, open{0};
    std::atomic<long> dots{0};
    std::atomic<bool> counting{false};
};

// A share of the games with their players and spectators, run on a thread
// of its own: every client's socket and session live on that thread.
class Shard final : public QObject {
public:
    Shard(const Options& o, Counters& counters, QUrl url, int games, int spectators, unsigned seed)
        : o_(o), counters_(counters), url_(std::move(url)), games_(games), spectators_(spectators), seed_(seed) {}

    // 1. Connects every client (on the shard's thread).
    void Connect() {
        const int players = 2 * games_;
        clients_.resize(static_cast<std::size_t>(players + spectators_));
        tables_.resize(static_cast<std::size_t>(games_));
        for (std::size_t i = 0; i < clients_.size(); ++i) {
            Client& c = clients_[i];
            c.connection = std::make_unique<ServerConnection>();
            c.connection->SetNoticeHandler([this, &c](const std::vector<Notice>& n) { Handle(c, n); });
            if (i < static_cast<std::size_t>(players)) {
                Table& t = tables_[i / 2];
                (i % 2 == 0 ? t.red : t.green) = &c;
                t.random.seed(seed_ + static_cast<unsigned>(i / 2));
                c.table = &t;
            }
            c.connection->Session().Guest();
            c.connection->Start(url_);
        }
    }
    // 2. The games start.
    void StartGames() {
        for (Table& t : tables_) StartGame(t);
    }
    // The spectators watch the games round the tables.
    void Spectate() {
        const std::size_t players = 2 * static_cast<std::size_t>(games_);
        for (std::size_t k = 0; k < static_cast<std::size_t>(spectators_); ++k) {
            Client& c = clients_[players + k];
            Table& t = tables_[k % tables_.size()];
            t.spectators.push_back(&c);
            c.watching = t.game;
            c.connection->Session().Watch(c.watching);
            c.connection->Flush();
        }
    }
    // The round trips measured, and the sockets open now.
    std::vector<std::int64_t> Collect() {
        int open = 0;
        for (const Client& c : clients_)
            if (c.connection->CurrentState() == ServerConnection::State::Open) ++open;
        counters_.open += open;
        return std::move(rtt_);
    }
    // The clients go; a think still pending finds the shard stopped.
    void Stop() {
        stopped_ = true;
        for (Client& c : clients_)
            if (c.connection) c.connection->Stop();
        clients_.clear();
    }

private:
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
        QTimer::singleShot(ms, this, [this, &c] {
            if (!stopped_) Play(c);
        });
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
                ++counters_.signedIn;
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
                    ++counters_.live;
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
                    if (counters_.counting) ++counters_.dots;
                } else if (counters_.counting) {
                    rtt_.push_back(ServerConnection::NowMs() - c.table->sentAtMs);
                }
                Move(c);
                break;
            case Notice::Kind::Ended:
                if (c.table && n.game == c.table->game && c.table->green == &c) {
                    --counters_.live;
                    ++counters_.ended;
                    c.connection->Session().Unwatch(n.game);
                    c.table->red->connection->Session().Unwatch(n.game);
                    StartGame(*c.table);
                }
                break;
            case Notice::Kind::Refused:
                if (++counters_.refused <= 5)
                    std::fprintf(stderr, "refused %s: %s %s\n", n.request.c_str(), n.code.c_str(), n.text.c_str());
                break;
            case Notice::Kind::Mismatch: ++counters_.mismatches; break;
            default: break;
            }
        }
    }

    const Options& o_;
    Counters& counters_;
    QUrl url_;
    int games_, spectators_;
    unsigned seed_;
    std::vector<Client> clients_;
    std::vector<Table> tables_;
    std::vector<std::int64_t> rtt_;
    bool stopped_ = false;
};

class Bench {
public:
    explicit Bench(Options o) : o_(std::move(o)) {}

    int Run() {
        if (!StartServer()) return 1;
        baselineKb_ = RssKb(serverPid_);
        const std::int64_t t0 = ServerConnection::NowMs();
        const int clients = 2 * o_.games + o_.spectators;

        // The games and spectators split evenly over the shards' threads.
        const int count = std::clamp(o_.threads, 1, o_.games);
        for (int k = 0; k < count; ++k) {
            const int games = o_.games / count + (k < o_.games % count ? 1 : 0);
            const int spectators = o_.spectators / count + (k < o_.spectators % count ? 1 : 0);
            auto thread = std::make_unique<QThread>();
            auto shard = std::make_unique<Shard>(o_, counters_, url_, games, spectators, 1000003u * (k + 1));
            shard->moveToThread(thread.get());
            thread->start();
            shards_.push_back(std::move(shard));
            threads_.push_back(std::move(thread));
        }

        // 1. Connect everyone.
        OnEach([](Shard& s) { s.Connect(); });
        if (!WaitFor([&] { return counters_.signedIn == clients; }, 300000)) {
            std::fprintf(stderr, "only %d of %d clients signed in within 300 s\n", counters_.signedIn.load(), clients);
            return Finish(1);
        }
        std::fprintf(stderr, "%d clients signed in in %.1f s on %d threads\n", clients,
                     (ServerConnection::NowMs() - t0) / 1000.0, count);

        // 2. The games start, the spectators watch.
        OnEach([](Shard& s) { s.StartGames(); });
        if (!WaitFor([&] { return counters_.live == o_.games; }, 120000)) {
            std::fprintf(stderr, "only %d of %d games started within 120 s\n", counters_.live.load(), o_.games);
            return Finish(1);
        }
        OnEach([](Shard& s) { s.Spectate(); });

        // 3, 4. Warm up, then count.
        Wait(o_.warmup * 1000);
        peakKb_ = RssKb(serverPid_);
        counters_.counting = true;
        const std::int64_t start = ServerConnection::NowMs();
        Wait(o_.seconds * 1000);
        counters_.counting = false;
        const double seconds = (ServerConnection::NowMs() - start) / 1000.0;
        peakKb_ = std::max(peakKb_, RssKb(serverPid_));
        const int live = counters_.live;
        std::vector<std::int64_t> rtt;
        for (auto& shard : shards_) {
            std::vector<std::int64_t> part;
            QMetaObject::invokeMethod(shard.get(), [&] { part = shard->Collect(); }, Qt::BlockingQueuedConnection);
            rtt.insert(rtt.end(), part.begin(), part.end());
        }
        Report(seconds, live, rtt);
        return Finish(0);
    }

private:
    // Runs f on every shard's own thread and waits for it.
    template <class F>
    void OnEach(F f) {
        for (auto& shard : shards_)
            QMetaObject::invokeMethod(shard.get(), [&] { f(*shard); }, Qt::BlockingQueuedConnection);
    }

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
        // The server ends with the bench, however the bench ends.
        server_.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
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
        OnEach([](Shard& s) { s.Stop(); });
        for (auto& thread : threads_) {
            thread->quit();
            thread->wait(10000);
        }
        shards_.clear();
        threads_.clear();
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

    void Report(double seconds, int live, std::vector<std::int64_t>& rtt) {
        std::sort(rtt.begin(), rtt.end());
        auto at = [&](double q) {
            return rtt.empty() ? 0 : rtt[std::min(rtt.size() - 1, static_cast<std::size_t>(q * rtt.size()))];
        };
        const long dots = counters_.dots;
        std::printf("connections         %d\n", counters_.open.load());
        std::printf("live games          %d\n", live);
        std::printf("games ended         %d\n", counters_.ended.load());
        std::printf("dots accepted/s     %.0f (%ld dots in %.1f s)\n", dots / seconds, dots, seconds);
        std::printf("round trip ms       p50 %lld  p99 %lld  max %lld (%zu dots)\n", static_cast<long long>(at(0.5)),
                    static_cast<long long>(at(0.99)), static_cast<long long>(rtt.empty() ? 0 : rtt.back()),
                    rtt.size());
        if (serverPid_ > 0 && peakKb_ > 0)
            std::printf("server memory       %ld KB before, %ld KB with the games: %.1f KB per live game\n",
                        baselineKb_, peakKb_, static_cast<double>(peakKb_ - baselineKb_) / std::max(live, 1));
        std::printf("refusals %d, replica mismatches %d\n", counters_.refused.load(), counters_.mismatches.load());
        std::fflush(stdout);
    }

    Options o_;
    QTemporaryDir folder_;
    QProcess server_;
    qint64 serverPid_ = 0;
    QUrl url_;
    Counters counters_;
    std::vector<std::unique_ptr<Shard>> shards_;
    std::vector<std::unique_ptr<QThread>> threads_;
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
