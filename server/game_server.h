// The game server's transport: one listening socket (TLS when given a
// certificate) that answers HTTP GETs itself (the web page built into the
// program, the finished games' files, /healthz, /metrics) and hands
// upgrades to /ws over to QWebSocketServer, whose sockets feed the
// online layer's ServerCore. No rule of the game lives here.
//
// Why not QHttpServer: Qt 6.4's QHttpServer (a technology preview) takes
// every WebSocket upgrade itself, with no hook to refuse one by its
// Origin with 403, and it reads no request head we can bound; the upgrade
// and the few GETs the server serves are a small part of their own
// (online/http_head.h reads the head and has a fuzz target).
//
// The commit window: after messages were handled, Flush runs at most
// commitWindowMs later, so all the dots that arrived meanwhile share one
// durable commit; only then are their answers and events sent. A commit
// that fails stops the server (exit code 3): nothing unacknowledged is
// lost, and a new start rebuilds every game from the database.
#pragma once

#include <QElapsedTimer>
#include <QHash>
#include <QHostAddress>
#include <QObject>
#include <QSslConfiguration>
#include <QStringList>
#include <QTimer>
#include <array>
#include <memory>

#include "online/bot_worker.h"
#include "online/password_worker.h"
#include "online/server_core.h"
#include "online/storage.h"

class QTcpServer;
class QTcpSocket;
class QWebSocket;
class QWebSocketServer;

namespace kn::server {

struct ServerOptions {
    QHostAddress host = QHostAddress::LocalHost;
    quint16 port = 7575;
    QString certFile, keyFile;
    QStringList allowOrigins;  // empty: the server's own address
    int commitWindowMs = 2;
    int pingMs = 20'000, dropMs = 60'000;
    int botThreads = 2;
    int passwordThreads = 2;  // argon2id's, off the main loop
    online::CoreSettings core;
};

class GameServer : public QObject {
    Q_OBJECT
public:
    GameServer(online::Storage& storage, ServerOptions options, QObject* parent = nullptr);
    ~GameServer() override;

    // Loads the games and starts listening; false with the reason.
    bool Start(QString& error);
    quint16 Port() const;

private:
    struct Peer {
        QWebSocket* socket = nullptr;
        qint64 lastPongMs = 0;
    };

    void OnNewConnection();
    void OnHeadBytes(QTcpSocket* socket);
    void ServeHttp(QTcpSocket* socket, const std::string& method, const std::string& path);
    void Respond(QTcpSocket* socket, int status, const QByteArray& type, const QByteArray& body, bool headOnly = false);
    void OnWebSocket();
    void ScheduleFlush();
    void Flush();
    void OnTick();
    void OnPing();
    QByteArray Metrics() const;
    bool OriginAllowed(const QString& origin) const;
    qint64 Now() const { return clock_.elapsed(); }

    online::Storage& storage_;
    ServerOptions options_;
    online::ServerCore core_;
    std::unique_ptr<online::BotWorker> bots_;
    online::PasswordWorker passwords_;
    QTcpServer* listener_ = nullptr;
    QWebSocketServer* sockets_ = nullptr;
    QHash<qint64, Peer> peers_;
    QHash<QWebSocket*, qint64> ids_;
    qint64 nextId_ = 1;
    QElapsedTimer clock_;
    QTimer flushTimer_, tickTimer_, pingTimer_;
    // The accept latency histogram, in seconds.
    static constexpr std::array<double, 11> kBuckets = {0.001, 0.0025, 0.005, 0.01, 0.025, 0.05, 0.1, 0.25, 0.5, 1, 2.5};
    std::array<quint64, kBuckets.size() + 1> bucketCounts_{};
    double latencySum_ = 0;
    quint64 latencyCount_ = 0;
};

}  // namespace kn::server
