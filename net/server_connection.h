// One connection to a game server, over QtWebSockets, feeding an
// online::ClientSession: the session holds the protocol, this holds the
// socket. Used by the window's «Сеть», `krannovelt-cli bot` and the load
// tool.
//
// It connects when started and, until stopped, connects again by itself
// whenever the socket is lost or cannot be opened: after 0.25 s, then twice
// as long each time up to 8 s, back to 0.25 s once a socket opened. The
// session re-syncs itself on each new socket (resume, watch from the last
// seq, the lost play again).
//
// After calling a request of Session(), call Flush() to send it; messages
// the session queues while it answers the server are sent at once.
// Notices are handed to the handler as they come, on the thread that owns
// this object (Qt's event loop).
#pragma once

#include <QObject>
#include <QTimer>
#include <QUrl>
#include <QWebSocket>

#include <chrono>
#include <functional>
#include <vector>

#include "online/client_session.h"

namespace kn::net {

class ServerConnection final : public QObject {
    Q_OBJECT

public:
    enum class State { Stopped, Connecting, Open, Lost };
    using NoticeHandler = std::function<void(const std::vector<online::Notice>&)>;
    using StateHandler = std::function<void(State)>;

    explicit ServerConnection(QObject* parent = nullptr);
    ~ServerConnection() override;

    online::ClientSession& Session() { return session_; }
    const online::ClientSession& Session() const { return session_; }
    void SetNoticeHandler(NoticeHandler handler) { onNotices_ = std::move(handler); }
    void SetStateHandler(StateHandler handler) { onState_ = std::move(handler); }

    // Connects to url (ws://HOST:PORT/ws or wss://...), and keeps connecting
    // again until Stop.
    void Start(const QUrl& url);
    // Closes the socket and stops reconnecting; the session keeps its games.
    void Stop();
    void Flush();
    State CurrentState() const { return state_; }
    const QUrl& Url() const { return url_; }

    // A steady clock's milliseconds: the time base of the session's clocks.
    static std::int64_t NowMs();

private:
    void Open();
    void OnConnected();
    void OnDisconnected();
    void OnText(const QString& text);
    void SetState(State s);
    void Hand(const std::vector<online::Notice>& notices);

    online::ClientSession session_;
    QWebSocket socket_;
    QTimer retry_;
    QUrl url_;
    State state_ = State::Stopped;
    int backoffMs_ = 250;
    bool running_ = false;
    NoticeHandler onNotices_;
    StateHandler onState_;
};

}  // namespace kn::net
