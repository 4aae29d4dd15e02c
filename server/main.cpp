// krannovelt-server: the game server. See docs/PROTOCOL.md for what it
// speaks and docs/DESIGN.md for how it is built.
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>
#include <csignal>
#include <cstdio>

#include "core/texts.h"
#include "online/secrets.h"
#include "server/game_server.h"
#include "server/sql_storage.h"

namespace {

// Follows the XDG rule: the data directory from the environment, or ~/.local/share when that is
// unset or empty.
QString DefaultDatabase() {
    QString data = qEnvironmentVariable("XDG_DATA_HOME");
    if (data.isEmpty()) data = QDir::homePath() + "/.local/share";
    return "sqlite:" + data + "/krannovelt/server.sqlite";
}

// Splits at the last colon, so IPv6 works when bracketed: "[::1]:7575" gives "::1" and 7575. An
// empty host such as ":7575" is refused. Apart from localhost, the host must be a literal address,
// as setAddress looks up no names. The port is written only when all of the text is good.
bool ReadListen(const QString& text, QHostAddress& host, quint16& port) {
    const int colon = text.lastIndexOf(':');
    if (colon <= 0) return false;
    QString h = text.left(colon);
    if (h.startsWith('[') && h.endsWith(']')) h = h.mid(1, h.size() - 2);
    bool ok = false;
    const uint p = text.mid(colon + 1).toUInt(&ok);
    if (!ok || p > 65535) return false;
    if (h == "localhost") host = QHostAddress::LocalHost;
    else if (!host.setAddress(h)) return false;
    port = static_cast<quint16>(p);
    return true;
}

// An option that was not given counts as success and leaves out untouched, so the caller's initial
// value is the default. Both bounds are allowed values; anything else is reported here and the
// caller only has to stop.
bool ReadNumber(const QCommandLineParser& args, const QString& name, long long lo, long long hi, long long& out) {
    if (!args.isSet(name)) return true;
    bool ok = false;
    const long long v = args.value(name).toLongLong(&ok);
    if (!ok || v < lo || v > hi) {
        std::fprintf(stderr, "krannovelt-server: --%s must be a number from %lld to %lld\n", qPrintable(name), lo, hi);
        return false;
    }
    out = v;
    return true;
}

}  // namespace

// Checks the whole command line before touching the database. Exit code 2 means a bad option and 1
// a failed start; after that the code comes from the event loop, which GameServer ends with 3 when
// a commit fails.
int main(int argc, char** argv) {
    // Qt's own event loop, not GLib's: GLib keeps socket notifiers in a list
    // it walks on every change, which thousands of sockets make the
    // server's main cost.
    qputenv("QT_NO_GLIB", "1");
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName("krannovelt-server");
    QCoreApplication::setApplicationVersion(kn::text::kVersion);
    // Writing to a socket the peer has closed would otherwise kill the process by signal; ignored,
    // it becomes an ordinary write error.
    std::signal(SIGPIPE, SIG_IGN);

    QCommandLineParser args;
    args.setApplicationDescription("The Krannovelt game server: rated games of Dots between people and bots.");
    args.addHelpOption();
    args.addVersionOption();
    args.addOptions({
        {"listen", "Where to listen (default 127.0.0.1:7575; port 0 picks a free one).", "HOST:PORT"},
        {"database", "sqlite:PATH or postgresql://USER@HOST:PORT/DB.", "DB"},
        {"tls-cert", "A PEM certificate: serve https:// and wss://.", "FILE"},
        {"tls-key", "The certificate's PEM private key.", "FILE"},
        {"bots", "Add the bots «Кретин», «Чуть умнее» and «Сильный»."},
        {"bot-threads", "Threads the bots think on (default 2).", "N"},
        {"password-threads", "Threads that hash and check passwords (default 2).", "N"},
        {"allow-origin", "A web page origin allowed to open the WebSocket (repeatable; default the server's own).", "ORIGIN"},
        {"max-message", "The largest message in bytes (default 16384).", "BYTES"},
        {"login-limit", "Logins and registrations a minute from one address (default 10).", "N"},
        {"max-connections", "Connections from one address (default 100).", "N"},
        {"request-rate", "Requests a second one connection may keep up (default 50).", "N"},
        {"request-burst", "Requests one connection may send at once (default 200).", "N"},
        {"abandon-ms", "How long a player may be away while its clock runs (default 60000).", "MS"},
        {"commit-window-ms", "How long dots wait to share a commit (default 2).", "MS"},
    });
    // Ends the program itself for --help, --version and unknown options, so the code below sees
    // only options from the list.
    args.process(app);

    kn::server::ServerOptions options;
    if (args.isSet("listen") && !ReadListen(args.value("listen"), options.host, options.port)) {
        std::fprintf(stderr, "krannovelt-server: --listen is HOST:PORT, not %s\n", qPrintable(args.value("listen")));
        return 2;
    }
    options.certFile = args.value("tls-cert");
    options.keyFile = args.value("tls-key");
    // True when exactly one of the two is given. GameServer decides on TLS by certFile alone and
    // relies on keyFile being set with it.
    if (options.certFile.isEmpty() != options.keyFile.isEmpty()) {
        std::fprintf(stderr, "krannovelt-server: --tls-cert and --tls-key go together\n");
        return 2;
    }
    options.allowOrigins = args.values("allow-origin");
    options.core.bots = args.isSet("bots");
    // These are the defaults ReadNumber leaves in place, and the option descriptions above repeat
    // them, so change both together.
    long long maxMessage = 16384, logins = 10, connections = 100, rate = 50, burst = 200, abandon = 60000,
              window = 2, botThreads = 2, passwordThreads = 2;
    // Stops at the first bad option, so one message is printed. The upper bounds also make the
    // casts to int below lossless: the largest, 86400000 ms or one day, is well within 32 bits. A
    // commit window of 0 flushes on the next turn of the event loop.
    if (!ReadNumber(args, "max-message", 256, 1 << 20, maxMessage) || !ReadNumber(args, "login-limit", 1, 100000, logins) ||
        !ReadNumber(args, "max-connections", 1, 1000000, connections) ||
        !ReadNumber(args, "request-rate", 1, 1000000, rate) || !ReadNumber(args, "request-burst", 1, 1000000, burst) ||
        !ReadNumber(args, "abandon-ms", 100, 86400000, abandon) ||
        !ReadNumber(args, "commit-window-ms", 0, 1000, window) || !ReadNumber(args, "bot-threads", 1, 64, botThreads) ||
        !ReadNumber(args, "password-threads", 1, 64, passwordThreads))
        return 2;
    options.core.maxMessageBytes = static_cast<std::size_t>(maxMessage);
    options.core.loginsPerMinute = static_cast<int>(logins);
    options.core.connectionsPerAddress = static_cast<int>(connections);
    options.core.requestsPerSecond = static_cast<double>(rate);
    options.core.requestBurst = static_cast<double>(burst);
    options.core.abandonMs = abandon;
    options.commitWindowMs = static_cast<int>(window);
    options.botThreads = static_cast<int>(botThreads);
    options.passwordThreads = static_cast<int>(passwordThreads);
    options.core.serverName = std::string("Krannovelt ") + kn::text::kVersion;

    // Has to succeed before the server handles any passwords or tokens, so it comes ahead of the
    // database and the listening socket.
    if (!kn::online::SecretsReady()) {
        std::fprintf(stderr, "krannovelt-server: libsodium cannot start (no random source)\n");
        return 1;
    }
    const QString address = args.isSet("database") ? args.value("database") : DefaultDatabase();
    QString error;
    auto storage = kn::server::SqlStorage::Open(address, error);
    if (!storage) {
        std::fprintf(stderr, "krannovelt-server: cannot open the database: %s\n", qPrintable(error));
        return 1;
    }
    std::fprintf(stderr, "krannovelt-server: database %s\n", qPrintable(address.startsWith("sqlite:") ? address : address.section('@', 1)));
    // The server keeps a reference to the storage, so storage must be declared first: locals are
    // destroyed in reverse order, and the server goes before it.
    kn::server::GameServer server(*storage, options);
    if (!server.Start(error)) {
        std::fprintf(stderr, "krannovelt-server: cannot start: %s\n", qPrintable(error));
        return 1;
    }
    return app.exec();
}
