/*
 * Accepts TCP or TLS connections, reads each request head without consuming it, and then either
 * answers over HTTP and closes or passes the socket on as a WebSocket. Messages, pongs and
 * disconnects carry a numeric connection id; core_ works with that id, and peers_ maps it back to
 * a socket. Whatever core_ wants sent waits inside it until Flush collects it, so a handler that
 * calls core_ must also see that ScheduleFlush runs. Three timers drive the rest: flush, tick and
 * ping. Bots and password checks run on workers whose jobs leave in Flush and whose results return
 * in OnTick.
 */
#include "server/game_server.h"

#include <QCoreApplication>
#include <QFile>
#include <QSslCertificate>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>
#include <QWebSocket>
#include <QWebSocketServer>
#include <cstdio>

#include "online/game_files.h"
#include "online/http_head.h"

namespace kn::server {

namespace {

void LogLine(const std::string& line) { std::fprintf(stderr, "krannovelt-server: %s\n", line.c_str()); }

// The headers every response carries.
constexpr const char* kSafeHeaders =
    "Content-Security-Policy: default-src 'self'; connect-src 'self'; img-src 'self' data:; "
    "frame-ancestors 'none'; base-uri 'none'; form-action 'self'\r\n"
    "X-Content-Type-Options: nosniff\r\n"
    "Referrer-Policy: no-referrer\r\n"
    "X-Frame-Options: DENY\r\n";

// The extension picks the type, case-sensitively, and the first match wins. The dot in each entry
// keeps them apart: "a.mjs" does not end with ".js", nor does "a.json". Responses carry nosniff,
// so a browser will not run a script whose extension is absent here and falls to the octet-stream
// default.
QByteArray MimeType(const QString& path) {
    static const std::pair<const char*, const char*> kTypes[] = {
        {".html", "text/html; charset=utf-8"},      {".js", "text/javascript; charset=utf-8"},
        {".mjs", "text/javascript; charset=utf-8"}, {".css", "text/css; charset=utf-8"},
        {".json", "application/json"},              {".svg", "image/svg+xml"},
        {".png", "image/png"},                      {".ico", "image/x-icon"},
        {".txt", "text/plain; charset=utf-8"},      {".webmanifest", "application/manifest+json"},
        {".woff2", "font/woff2"},
    };
    for (const auto& [ext, type] : kTypes)
        if (path.endsWith(QLatin1String(ext))) return type;
    return "application/octet-stream";
}

const char* StatusText(int status) {
    switch (status) {
    case 200: return "OK";
    case 400: return "Bad Request";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 426: return "Upgrade Required";
    case 431: return "Request Header Fields Too Large";
    case 503: return "Service Unavailable";
    default: return "Error";
    }
}

// Counted from the moment OnNewConnection takes the socket from the queue, not from its first
// byte.
constexpr int kHeadTimeoutMs = 10'000;

}  // namespace

// options_ is declared before core_ and so is initialised first; the lambda depends on that order
// because it reads options_.core. LogLine is filled in only when the caller gave no log function.
// bots_ stays null when bots are off, and Flush and OnTick test for that.
GameServer::GameServer(online::Storage& storage, ServerOptions options, QObject* parent)
    : QObject(parent), storage_(storage), options_(std::move(options)), core_(storage, [this] {
          online::CoreSettings s = options_.core;
          if (!s.log) s.log = LogLine;
          return s;
      }()),
      passwords_(options_.passwordThreads) {
    // Now() reads this clock, so it must run before Start hands a time to core_. Times are
    // milliseconds since construction, not time of day.
    clock_.start();
    flushTimer_.setSingleShot(true);
    connect(&flushTimer_, &QTimer::timeout, this, &GameServer::Flush);
    connect(&tickTimer_, &QTimer::timeout, this, &GameServer::OnTick);
    connect(&pingTimer_, &QTimer::timeout, this, &GameServer::OnPing);
    if (options_.core.bots) bots_ = std::make_unique<online::BotWorker>(options_.botThreads);
}

GameServer::~GameServer() = default;

quint16 GameServer::Port() const { return listener_ ? listener_->serverPort() : 0; }

// Games are loaded before the socket listens, so no client can reach a core_ without them. On
// false, error holds the reason and the timers have not been started.
bool GameServer::Start(QString& error) {
    if (!core_.Load(Now())) {
        error = "the database could not be read";
        return false;
    }
    if (!options_.certFile.isEmpty()) {
        QFile cert(options_.certFile), key(options_.keyFile);
        if (!cert.open(QIODevice::ReadOnly) || !key.open(QIODevice::ReadOnly)) {
            error = "cannot read the certificate or its key";
            return false;
        }
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        const auto chain = QSslCertificate::fromDevice(&cert, QSsl::Pem);
        const QByteArray keyBytes = key.readAll();
        // QSslKey must be told the algorithm, so the same bytes are tried as RSA first and then as
        // EC. A key that is neither stays null and is reported below.
        QSslKey usable(keyBytes, QSsl::Rsa, QSsl::Pem);
        if (usable.isNull()) usable = QSslKey(keyBytes, QSsl::Ec, QSsl::Pem);
        if (chain.isEmpty() || usable.isNull()) {
            error = "the certificate or its key is not PEM";
            return false;
        }
        tls.setLocalCertificateChain(chain);
        tls.setPrivateKey(usable);
        auto* ssl = new QSslServer(this);
        ssl->setSslConfiguration(tls);
        listener_ = ssl;
        // This signal comes once the TLS handshake is done and the socket is queued; newConnection
        // would come earlier, before there is anything to take.
        connect(ssl, &QSslServer::pendingConnectionAvailable, this, &GameServer::OnNewConnection);
    } else {
        listener_ = new QTcpServer(this);
        connect(listener_, &QTcpServer::pendingConnectionAvailable, this, &GameServer::OnNewConnection);
    }
    // Non-secure even when TLS is on: this server never listens itself and only gets sockets that
    // listener_ has already decrypted.
    sockets_ = new QWebSocketServer(QStringLiteral("Krannovelt"), QWebSocketServer::NonSecureMode, this);
    // Qt queues 30 pending connections by default; 65536 lets a burst of clients wait for the
    // event loop instead.
    sockets_->setMaxPendingConnections(1 << 16);
    listener_->setMaxPendingConnections(1 << 16);
    connect(sockets_, &QWebSocketServer::newConnection, this, &GameServer::OnWebSocket);
    if (!listener_->listen(options_.host, options_.port)) {
        error = listener_->errorString();
        return false;
    }
    tickTimer_.start(20);
    pingTimer_.start(options_.pingMs);
    // Port() asks the listener, so with port 0 the log shows the port the system picked.
    LogLine("listening on " + options_.host.toString().toStdString() + ":" + std::to_string(Port()) +
            (options_.certFile.isEmpty() ? "" : " (TLS)"));
    // Runs one Flush without waiting for a client, so that output or bot jobs core_ may hold after
    // loading go out.
    ScheduleFlush();
    return true;
}

bool GameServer::OriginAllowed(const QString& origin) const {
    if (!options_.allowOrigins.isEmpty()) return options_.allowOrigins.contains(origin);
    // The server's own address, and its loopback names when it listens there.
    const QString scheme = options_.certFile.isEmpty() ? "http://" : "https://";
    const QString port = ":" + QString::number(Port());
    QStringList own = {scheme + options_.host.toString() + port};
    if (options_.host.isLoopback()) own << scheme + "localhost" + port << scheme + "127.0.0.1" + port << scheme + "[::1]" + port;
    return own.contains(origin);
}

void GameServer::OnNewConnection() {
    while (listener_->hasPendingConnections()) {
        QTcpSocket* socket = listener_->nextPendingConnection();
        if (!socket) break;
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { OnHeadBytes(socket); });
        // The receiver is the socket itself, so this connection survives the later
        // disconnect(this) calls and still frees the socket after an HTTP answer.
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        // A peer that sends no whole head in time is dropped.
        QTimer::singleShot(kHeadTimeoutMs, socket, [socket] {
            // The timer is not cancelled by an upgrade, so the property set in OnHeadBytes is what
            // keeps a running WebSocket from being aborted after ten seconds.
            if (socket->property("kn_upgraded").toBool()) return;
            socket->abort();
        });
        // Bytes that arrived before readyRead was connected raise no new signal, so they are
        // looked at here.
        if (socket->bytesAvailable() > 0) OnHeadBytes(socket);
    }
}

// Runs again on each arrival and parses from the first byte every time, since peek leaves the
// buffer as it was. The one byte beyond the limit lets the parser tell a head that is too long
// from one that is merely unfinished.
void GameServer::OnHeadBytes(QTcpSocket* socket) {
    const QByteArray bytes = socket->peek(online::kMaxHttpHeadBytes + 1);
    online::HttpHead head;
    std::size_t headBytes = 0;
    switch (online::ParseHttpHead(std::string_view(bytes.constData(), bytes.size()), head, headBytes)) {
    case online::HeadStatus::Incomplete: return;
    case online::HeadStatus::TooLarge: Respond(socket, 431, "text/plain; charset=utf-8", "request head too large\n"); return;
    case online::HeadStatus::Bad: Respond(socket, 400, "text/plain; charset=utf-8", "bad request\n"); return;
    case online::HeadStatus::Complete: break;
    }
    const std::string path(head.Path());
    if (path == "/ws") {
        const auto upgrade = head.Field("upgrade");
        const auto connection = head.Field("connection");
        if (head.method != "GET" || !upgrade || !online::FieldHasToken(*upgrade, "websocket") || !connection ||
            !online::FieldHasToken(*connection, "upgrade")) {
            Respond(socket, 426, "text/plain; charset=utf-8", "a WebSocket is expected here\n");
            return;
        }
        // The check applies when an Origin field is present, as it is in a browser's handshake; a
        // client that sends none goes on to the upgrade.
        if (const auto origin = head.Field("origin"); origin && !OriginAllowed(QString::fromUtf8(origin->data(), origin->size()))) {
            LogLine("refused a WebSocket from " + socket->peerAddress().toString().toStdString() + ": origin not allowed");
            Respond(socket, 403, "text/plain; charset=utf-8", "origin not allowed\n");
            return;
        }
        // The socket, its head still unread, goes to the WebSocket server.
        socket->disconnect(this);
        socket->setProperty("kn_upgraded", true);
        sockets_->handleConnection(socket);
        return;
    }
    // Takes only the head off the buffer. A body is not read, as the methods served need none.
    socket->read(static_cast<qint64>(headBytes));
    socket->disconnect(this);
    ServeHttp(socket, head.method, path);
}

// Sends one complete response and ends the connection, so there is no keep-alive. With headOnly
// the Content-Length still gives the size of the body left out, as HTTP asks for HEAD.
void GameServer::Respond(QTcpSocket* socket, int status, const QByteArray& type, const QByteArray& body, bool headOnly) {
    QByteArray out = "HTTP/1.1 " + QByteArray::number(status) + " " + StatusText(status) + "\r\n";
    out += "Content-Type: " + type + "\r\n";
    out += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
    out += kSafeHeaders;
    out += "Cache-Control: no-cache\r\nConnection: close\r\n\r\n";
    if (!headOnly) out += body;
    // Bytes the peer sends after its request must not start a second answer.
    socket->disconnect(this);
    socket->write(out);
    // Closes only after the queued bytes are written, unlike abort, which would drop them.
    socket->disconnectFromHost();
}

void GameServer::ServeHttp(QTcpSocket* socket, const std::string& method, const std::string& path) {
    const bool head = method == "HEAD";
    if (method != "GET" && !head) {
        Respond(socket, 405, "text/plain; charset=utf-8", "only GET\n");
        return;
    }
    const QByteArray text = "text/plain; charset=utf-8";
    if (path == "/healthz") {
        const bool ok = storage_.Healthy();
        Respond(socket, ok ? 200 : 503, text, ok ? "ok\n" : "database unavailable\n", head);
        return;
    }
    if (path == "/metrics") {
        Respond(socket, 200, "text/plain; version=0.0.4; charset=utf-8", Metrics(), head);
        return;
    }
    if (path.rfind("/games/", 0) == 0) {
        const std::string name = path.substr(7);
        // More than four characters means at least one stands before the extension. "12.sgf" gives
        // the number "12", while ".sgf" alone is refused.
        const bool sgf = name.size() > 4 && name.compare(name.size() - 4, 4, ".sgf") == 0;
        const bool knv = name.size() > 4 && name.compare(name.size() - 4, 4, ".knv") == 0;
        const std::string number = name.substr(0, name.size() >= 4 ? name.size() - 4 : 0);
        // Fifteen digits at most always fit a long long, so stoll below cannot throw on range, and
        // the digits test rules out signs and spaces.
        bool digits = !number.empty() && number.size() <= 15;
        for (const char c : number) digits = digits && c >= '0' && c <= '9';
        if ((sgf || knv) && digits) {
            const auto game = storage_.Game(std::stoll(number));
            // A game still being played gets the same 404 as an unknown number, so its moves
            // cannot be fetched here.
            if (game && game->over) {
                const auto events = storage_.Events(game->id, 0);
                const auto file = sgf ? online::GameSgf(*game, events) : online::GameKnv(*game, events);
                if (file) {
                    Respond(socket, 200, sgf ? "application/x-go-sgf; charset=utf-8" : "application/octet-stream",
                            QByteArray::fromStdString(*file), head);
                    return;
                }
            }
        }
        Respond(socket, 404, text, "no such finished game\n", head);
        return;
    }
    // The web page's files, built into the program.
    QString file = QString::fromStdString(path);
    if (file == "/") file = "/index.html";
    if (file.contains("..") || file.contains("//")) {
        Respond(socket, 404, text, "not found\n", head);
        return;
    }
    // The ":/web" prefix makes this a lookup in the Qt resources, not on the disk.
    QFile resource(":/web" + file);
    if (!resource.open(QIODevice::ReadOnly)) {
        Respond(socket, 404, text, "not found\n", head);
        return;
    }
    Respond(socket, 200, MimeType(file), resource.readAll(), head);
}

void GameServer::OnWebSocket() {
    while (sockets_->hasPendingConnections()) {
        QWebSocket* ws = sockets_->nextPendingConnection();
        if (!ws) break;
        // Ids only grow and are never reused, so output queued for a closed connection finds no
        // peer in Flush and cannot reach a newer one.
        const qint64 id = nextId_++;
        const std::string address = ws->peerAddress().toString().toStdString();
        ws->setParent(this);
        // Looser than the core's own limit: with 16384 bytes there, messages up to 65536 still
        // reach core_.Handle, and Qt closes the connection on larger ones.
        ws->setMaxAllowedIncomingMessageSize(4 * options_.core.maxMessageBytes);
        ws->setMaxAllowedIncomingFrameSize(4 * options_.core.maxMessageBytes);
        // The connection time counts as a first pong, which gives a new peer the full dropMs
        // before OnPing gives up on it.
        peers_.insert(id, Peer{ws, Now()});
        ids_.insert(ws, id);
        connect(ws, &QWebSocket::textMessageReceived, this, [this, id](const QString& message) {
            const QByteArray utf8 = message.toUtf8();
            core_.Handle(id, std::string_view(utf8.constData(), utf8.size()), Now());
            ScheduleFlush();
        });
        connect(ws, &QWebSocket::binaryMessageReceived, this, [this, id, ws](const QByteArray&) {
            // One JSON object per text frame; a binary frame is refused.
            ws->sendTextMessage(QString::fromStdString(online::AnswerError(std::nullopt, online::ErrorCode::BadRequest)));
            (void)id;
        });
        connect(ws, &QWebSocket::pong, this, [this, id](quint64, const QByteArray&) {
            if (auto it = peers_.find(id); it != peers_.end()) it->lastPongMs = Now();
        });
        connect(ws, &QWebSocket::disconnected, this, [this, id, ws] {
            // core_ learns of the close while the peer is still listed. The socket is freed with
            // deleteLater because this runs inside its own signal.
            core_.Close(id, Now());
            peers_.remove(id);
            ids_.remove(ws);
            ws->deleteLater();
            LogLine("connection " + std::to_string(id) + " closed");
            ScheduleFlush();
        });
        // A refused connection keeps its entry in peers_, so a text or close code that core_
        // queues for it can still be delivered.
        const bool admitted = core_.Open(id, address, Now());
        LogLine("connection " + std::to_string(id) + " from " + address + (admitted ? "" : ": too many from there"));
        ScheduleFlush();
    }
}

// A running timer is left alone. With a 2 ms window, messages at 0 and 1.5 ms both go out at 2 ms;
// restarting it on each message would let steady traffic put the commit off without end.
void GameServer::ScheduleFlush() {
    if (!flushTimer_.isActive()) flushTimer_.start(options_.commitWindowMs);
}

void GameServer::Flush() {
    std::vector<online::Outgoing> out;
    // On failure nothing in out is sent, and the exit code becomes the result of app.exec() in
    // main.
    if (!core_.Flush(out)) {
        LogLine("the database refused a commit; stopping (a new start resumes from the database)");
        QCoreApplication::exit(3);
        return;
    }
    // Taken after the commit, so the measured latency includes it, and once for the whole batch.
    const qint64 now = Now();
    for (const online::Outgoing& o : out) {
        const auto it = peers_.find(o.connection);
        if (it == peers_.end()) continue;
        it->socket->sendTextMessage(QString::fromStdString(o.text));
        if (o.closeCode) it->socket->close(static_cast<QWebSocketProtocol::CloseCode>(o.closeCode));
        // A negative receivedMs marks output that is not timed.
        if (o.receivedMs >= 0) {
            const double seconds = (now - o.receivedMs) / 1000.0;
            // Finds the first bound not below the latency: 0.004 s stops at index 2 (0.005), and 3
            // s passes all eleven bounds into the extra last slot.
            std::size_t b = 0;
            while (b < kBuckets.size() && seconds > kBuckets[b]) ++b;
            ++bucketCounts_[b];
            latencySum_ += seconds;
            ++latencyCount_;
        }
    }
    // Jobs are handed out only after the commit succeeded, so no bot starts thinking about a
    // position the database does not hold.
    if (bots_)
        for (online::BotJob& job : core_.TakeBotJobs()) bots_->Submit(std::move(job));
    for (online::PasswordJob& job : core_.TakePasswordJobs()) passwords_.Submit(std::move(job));
}

// Polls the workers every 20 ms, so their results enter core_ on the event loop's thread like
// everything else. Results go in before core_.Tick, and a flush is scheduled only if there is
// something to send.
void GameServer::OnTick() {
    const qint64 now = Now();
    if (bots_)
        for (const online::BotMove& m : bots_->TakeMoves()) core_.BotPlayed(m, now);
    for (const online::PasswordResult& r : passwords_.TakeResults()) core_.PasswordChecked(r, now);
    core_.Tick(now);
    if (core_.HasOutput()) ScheduleFlush();
}

// Only pongs count as life, not messages. With pings every 20 s and a 60 s limit, a peer last
// heard at 5 s is kept at 60 s (55 s silent) and dropped at 80 s.
void GameServer::OnPing() {
    const qint64 now = Now();
    QList<QWebSocket*> dead;
    for (auto it = peers_.begin(); it != peers_.end(); ++it) {
        if (now - it->lastPongMs > options_.dropMs) dead.push_back(it->socket);
        else it->socket->ping();
    }
    // Done after the loop because an abort can run the disconnected handler at once, which removes
    // from peers_ and would upset the iteration.
    for (QWebSocket* ws : dead) ws->abort();
}

QByteArray GameServer::Metrics() const {
    QByteArray m;
    m += "# HELP krannovelt_connections Open WebSocket connections.\n# TYPE krannovelt_connections gauge\n";
    m += "krannovelt_connections " + QByteArray::number(static_cast<qulonglong>(core_.Connections())) + "\n";
    m += "# HELP krannovelt_live_games Games being played.\n# TYPE krannovelt_live_games gauge\n";
    m += "krannovelt_live_games " + QByteArray::number(static_cast<qulonglong>(core_.LiveGameCount())) + "\n";
    m += "# HELP krannovelt_dots_accepted_total Dots accepted since the start.\n"
         "# TYPE krannovelt_dots_accepted_total counter\n";
    m += "krannovelt_dots_accepted_total " + QByteArray::number(static_cast<qulonglong>(core_.DotsAccepted())) + "\n";
    m += "# HELP krannovelt_dot_accept_seconds From a play received to its answer sent.\n"
         "# TYPE krannovelt_dot_accept_seconds histogram\n";
    // Prometheus buckets are cumulative while bucketCounts_ holds each range by itself: counts of
    // 3, 2 and 1 are written as 3, 5 and 6. The +Inf line adds the last slot and so equals the
    // count line.
    quint64 cumulative = 0;
    for (std::size_t b = 0; b < kBuckets.size(); ++b) {
        cumulative += bucketCounts_[b];
        m += "krannovelt_dot_accept_seconds_bucket{le=\"" + QByteArray::number(kBuckets[b], 'g', 6) + "\"} " +
             QByteArray::number(cumulative) + "\n";
    }
    cumulative += bucketCounts_[kBuckets.size()];
    m += "krannovelt_dot_accept_seconds_bucket{le=\"+Inf\"} " + QByteArray::number(cumulative) + "\n";
    m += "krannovelt_dot_accept_seconds_sum " + QByteArray::number(latencySum_, 'f', 6) + "\n";
    m += "krannovelt_dot_accept_seconds_count " + QByteArray::number(latencyCount_) + "\n";
    return m;
}

}  // namespace kn::server
