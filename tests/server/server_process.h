// The server as a separate process for the tests: started on a free port
// of 127.0.0.1 with a database of the test's own, its port read from its
// log; and a WebSocket client speaking to it, with bounded waits.
#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QWebSocket>
#include <deque>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

namespace kn::test {

using nlohmann::json;

// Where the tests' server keeps its data: sqlite in a temporary folder, or
// the PostgreSQL named by KRANNOVELT_TEST_POSTGRES (tools/test.sh starts a
// throwaway cluster and names it).
QString TestDatabase(const QTemporaryDir& dir);

class ServerProcess {
public:
    ServerProcess(QString database, QStringList extra = {});
    ~ServerProcess();
    // Starts it and waits for its port; false when it did not come up.
    bool Start();
    // kill -9.
    void Kill();
    void Stop();
    quint16 Port() const { return port_; }
    QString Url() const { return QString("ws://127.0.0.1:%1/ws").arg(port_); }
    QString SecureUrl() const { return QString("wss://127.0.0.1:%1/ws").arg(port_); }
    const QString& Log() const { return log_; }

private:
    QString database_;
    QStringList extra_;
    std::unique_ptr<QProcess> process_;
    quint16 port_ = 0;
    QString log_;
};

class Client {
public:
    Client() = default;
    ~Client();
    // Connects and waits for the welcome; false when it did not come.
    // A wss:// url is taken with any certificate (the tests' own).
    bool Connect(const QString& url, const QString& origin = {});
    void Drop();
    bool Connected() const;

    // Sends a request and waits for its answer (up to timeoutMs).
    json Ask(json request, int timeoutMs = 10'000);
    // Sends a request without waiting: its id, for WaitAnswer.
    std::int64_t Send(json request);
    // Whether request id's answer has come (without waiting for it).
    bool Answered(std::int64_t id) const { return answers_.count(id) != 0; }
    // Waits for request id's answer and takes it; {"timeout": true} when none came.
    json WaitAnswer(std::int64_t id, int timeoutMs = 10'000);
    void SendText(const QString& text);
    // Waits for an event that matches and takes it with the events before
    // it; null json on time out.
    json WaitEvent(const std::function<bool(const json&)>& match, int timeoutMs = 10'000);
    // Every event received so far, taken out.
    std::deque<json> TakeEvents();
    // Waits for the socket to be closed by the server; its close code.
    int WaitClosed(int timeoutMs = 5'000);
    // An error answer with a null id (the limits).
    json WaitNullAnswer(int timeoutMs = 5'000);

    std::string name, token;

private:
    void Pump(int ms);

    std::unique_ptr<QWebSocket> socket_;
    std::deque<json> events_, nullAnswers_;
    std::map<std::int64_t, json> answers_;
    std::int64_t nextId_ = 1;
    bool welcomed_ = false;
    int closeCode_ = -1;
};

std::string Code(const json& answer);

}  // namespace kn::test
