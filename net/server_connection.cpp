/*
 * Joins the socket's signals, one retry timer and the session into a loop. Open starts an attempt;
 * once connected, Flush sends what the session has queued, while a loss arms the timer that leads
 * back to Open. running_ decides whether the loop goes on.
 */
#include "net/server_connection.h"

namespace kn::net {

namespace {
constexpr int kFirstRetryMs = 250;
constexpr int kLongestRetryMs = 8000;
}  // namespace

ServerConnection::ServerConnection(QObject* parent) : QObject(parent) {
    retry_.setSingleShot(true);
    connect(&retry_, &QTimer::timeout, this, &ServerConnection::Open);
    connect(&socket_, &QWebSocket::connected, this, &ServerConnection::OnConnected);
    connect(&socket_, &QWebSocket::disconnected, this, &ServerConnection::OnDisconnected);
    connect(&socket_, &QWebSocket::textMessageReceived, this, &ServerConnection::OnText);
}

ServerConnection::~ServerConnection() {
    running_ = false;
    // The signals are cut before the abort, which could otherwise call back into an object being
    // destroyed.
    socket_.disconnect(this);
    socket_.abort();
}

std::int64_t ServerConnection::NowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

void ServerConnection::Start(const QUrl& url) {
    url_ = url;
    running_ = true;
    backoffMs_ = kFirstRetryMs;
    Open();
}

void ServerConnection::Stop() {
    // Cleared before the close, so that the disconnect it brings arms no new retry.
    running_ = false;
    retry_.stop();
    socket_.close();
    SetState(State::Stopped);
}

void ServerConnection::Open() {
    // Also catches a retry armed after the state handler called Stop on hearing Lost.
    if (!running_) return;
    SetState(State::Connecting);
    socket_.open(url_);
}

void ServerConnection::OnConnected() {
    backoffMs_ = kFirstRetryMs;
    // Must come before Flush, so that what the session queues for the new socket goes out at once.
    session_.Connected();
    SetState(State::Open);
    Flush();
}

void ServerConnection::OnDisconnected() {
    // Called for a socket that closed and for one that never opened.
    const bool wasOpen = session_.IsConnected();
    if (wasOpen) Hand(session_.Disconnected());
    if (!running_) {
        SetState(State::Stopped);
        return;
    }
    SetState(State::Lost);
    retry_.start(backoffMs_);
    // The waits run 250, 500, 1000, 2000, 4000 and then 8000 ms until a socket opens.
    backoffMs_ = std::min(backoffMs_ * 2, kLongestRetryMs);
}

void ServerConnection::OnText(const QString& text) {
    const std::vector<online::Notice> notices = session_.Receive(text.toStdString(), NowMs());
    Flush();
    Hand(notices);
}

void ServerConnection::Flush() {
    // Returns before taking anything, so unsent messages stay with the session.
    if (socket_.state() != QAbstractSocket::ConnectedState) return;
    for (const std::string& message : session_.TakeOutgoing())
        socket_.sendTextMessage(QString::fromStdString(message));
}

void ServerConnection::SetState(State s) {
    if (s == state_) return;
    // Set before the call, so a handler that reads CurrentState sees the new state.
    state_ = s;
    if (onState_) onState_(s);
}

void ServerConnection::Hand(const std::vector<online::Notice>& notices) {
    if (onNotices_ && !notices.empty()) onNotices_(notices);
}

}  // namespace kn::net
