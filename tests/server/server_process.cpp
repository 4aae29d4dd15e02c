/*
 * Starts the server program, learns its port from its standard error, and talks to it as a
 * WebSocket client on the test's own thread. Nothing arrives in the background: the client's
 * sockets move only while Pump runs the event loop, so its waits are loops that pump until a
 * condition or a deadline. Incoming messages are sorted into answers by id, answers with a null
 * id, and events, and the waiting methods take them out of those stores. Connect has to come
 * before any sending.
 */
#include "server_process.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QUrl>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QThread>

namespace kn::test {

QString TestDatabase(const QTemporaryDir& dir) {
    const QString pg = qEnvironmentVariable("KRANNOVELT_TEST_POSTGRES");
    if (pg.isEmpty()) return "sqlite:" + dir.filePath("server.sqlite");
    // A database of the test's own on the cluster, named by the folder.
    const QUrl url(pg);
    // Lower case comes first, so capitals are kept as letters: a folder "run-Ab12" gives
    // "krannovelt_run_ab12".
    const QString name = "krannovelt_" + QFileInfo(dir.path()).fileName().toLower().replace(QRegularExpression("[^a-z0-9]"), "_");
    QString createdb = qEnvironmentVariable("KRANNOVELT_TEST_CREATEDB");
    if (createdb.isEmpty()) createdb = "createdb";
    QProcess p;
    p.start(createdb, {"-h", url.host(), "-p", QString::number(url.port(5432)), "-U", url.userName(), name});
    // A failed creation still returns a PostgreSQL address, so the tests do not quietly fall back
    // to sqlite.
    if (!p.waitForFinished(30'000) || p.exitCode() != 0) return "postgresql://unavailable/" + name;
    QUrl db = url;
    db.setPath("/" + name);
    return db.toString();
}

ServerProcess::ServerProcess(QString database, QStringList extra) : database_(std::move(database)), extra_(std::move(extra)) {}

ServerProcess::~ServerProcess() { Stop(); }

bool ServerProcess::Start() {
    process_ = std::make_unique<QProcess>();
    // Port 0 lets the system choose a free port, so it can differ at each start.
    QStringList args = {"--listen", "127.0.0.1:0", "--database", database_};
    args += extra_;
    process_->start(QStringLiteral(KRANNOVELT_SERVER), args);
    if (!process_->waitForStarted(5000)) return false;
    static const QRegularExpression listening("listening on 127\\.0\\.0\\.1:(\\d+)");
    QElapsedTimer t;
    t.start();
    const qsizetype from = log_.size();  // a start again looks only at its own lines
    while (t.elapsed() < 20'000) {
        process_->waitForReadyRead(100);
        log_ += QString::fromUtf8(process_->readAllStandardError());
        const auto m = listening.match(log_, from);
        if (m.hasMatch()) {
            port_ = static_cast<quint16>(m.captured(1).toUInt());
            // The log keeps being read, so the server never blocks on it.
            QObject::connect(process_.get(), &QProcess::readyReadStandardError,
                             [this] { log_ += QString::fromUtf8(process_->readAllStandardError()); });
            return true;
        }
        if (process_->state() == QProcess::NotRunning) return false;
    }
    return false;
}

void ServerProcess::Kill() {
    if (!process_) return;
    process_->kill();
    // Waits for the process to be gone, so that a new start does not meet the old one still
    // holding the database.
    process_->waitForFinished(5000);
    process_.reset();
}

void ServerProcess::Stop() {
    if (!process_) return;
    process_->terminate();
    // Five seconds to end in an orderly way, then it is killed, so a hung server cannot hang the
    // tests.
    if (!process_->waitForFinished(5000)) {
        process_->kill();
        process_->waitForFinished(5000);
    }
    process_.reset();
}

Client::~Client() { Drop(); }

void Client::Pump(int ms) {
    // processEvents returns early when nothing is pending; the short sleep keeps the waiting loops
    // from spinning.
    QCoreApplication::processEvents(QEventLoop::AllEvents, ms);
    QThread::msleep(1);
}

bool Client::Connect(const QString& url, const QString& origin) {
    Drop();
    socket_ = std::make_unique<QWebSocket>(origin);
    welcomed_ = false;
    // Reset after Drop, because aborting the old socket can still run its handler and set a close
    // code.
    closeCode_ = -1;
    QObject::connect(socket_.get(), &QWebSocket::textMessageReceived, [this](const QString& text) {
        // Parsing without exceptions: text that is not JSON comes back discarded and is ignored.
        const json j = json::parse(text.toStdString(), nullptr, false);
        if (j.is_discarded()) return;
        if (j.contains("id")) {
            if (j["id"].is_null()) nullAnswers_.push_back(j);
            else answers_[j["id"].get<std::int64_t>()] = j;
        } else if (j.value("event", "") == "welcome") {
            welcomed_ = true;
        } else {
            events_.push_back(j);
        }
    });
    QObject::connect(socket_.get(), &QWebSocket::disconnected, [this] { closeCode_ = socket_->closeCode(); });
    QObject::connect(socket_.get(), &QWebSocket::sslErrors, [this](const QList<QSslError>&) { socket_->ignoreSslErrors(); });
    QNetworkRequest request{QUrl(url)};
    socket_->open(request);
    QElapsedTimer t;
    t.start();
    while (!welcomed_ && closeCode_ < 0 && t.elapsed() < 10'000) Pump(10);
    return welcomed_;
}

void Client::Drop() {
    if (!socket_) return;
    // The handlers read socket_, so it is aborted and disconnected before the pointer is cleared.
    // Null-id answers, name and token survive a Drop.
    socket_->abort();
    socket_->disconnect();
    socket_.reset();
    answers_.clear();
    events_.clear();
}

bool Client::Connected() const { return socket_ && socket_->state() == QAbstractSocket::ConnectedState; }

json Client::Ask(json request, int timeoutMs) { return WaitAnswer(Send(std::move(request)), timeoutMs); }

std::int64_t Client::Send(json request) {
    // Ids go on counting across reconnections, so no id is used twice by one client.
    const std::int64_t id = nextId_++;
    request["id"] = id;
    socket_->sendTextMessage(QString::fromStdString(request.dump()));
    return id;
}

json Client::WaitAnswer(std::int64_t id, int timeoutMs) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < timeoutMs) {
        const auto it = answers_.find(id);
        if (it != answers_.end()) {
            json a = it->second;
            answers_.erase(it);
            return a;
        }
        Pump(10);
    }
    return json{{"timeout", true}};
}

void Client::SendText(const QString& text) { socket_->sendTextMessage(text); }

json Client::WaitEvent(const std::function<bool(const json&)>& match, int timeoutMs) {
    QElapsedTimer t;
    t.start();
    for (;;) {
        for (auto it = events_.begin(); it != events_.end(); ++it)
            if (match(*it)) {
                json e = *it;
                // Events before the match are thrown away too, so waits must follow the order in
                // which events arrive.
                events_.erase(events_.begin(), it + 1);
                return e;
            }
        // Checked after the queue, so even a zero timeout looks at what has already come.
        if (t.elapsed() >= timeoutMs) return nullptr;
        Pump(10);
    }
}

std::deque<json> Client::TakeEvents() {
    Pump(1);
    return std::exchange(events_, {});
}

int Client::WaitClosed(int timeoutMs) {
    QElapsedTimer t;
    t.start();
    while (closeCode_ < 0 && t.elapsed() < timeoutMs) Pump(10);
    // Still -1 when the socket did not close in time.
    return closeCode_;
}

json Client::WaitNullAnswer(int timeoutMs) {
    QElapsedTimer t;
    t.start();
    while (nullAnswers_.empty() && t.elapsed() < timeoutMs) Pump(10);
    if (nullAnswers_.empty()) return nullptr;
    json a = nullAnswers_.front();
    nullAnswers_.pop_front();
    return a;
}

std::string Code(const json& answer) {
    if (answer.contains("timeout")) return "timeout";
    return answer.contains("error") ? answer["error"]["code"].get<std::string>() : "ok";
}

}  // namespace kn::test
