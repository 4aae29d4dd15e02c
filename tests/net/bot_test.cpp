// `krannovelt-cli bot` as a real process on a real krannovelt-server (a
// free port of 127.0.0.1, a fresh SQLite database): it registers its
// account, accepts the seek addressed to it, plays its dots in turn within
// its clock, and ends once its game has (--games 1). A scripted client over
// the same transport plays the other side. Its password reaches it only
// through its file, and neither process prints it.
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

#include <random>

#include "net/server_connection.h"

using kn::online::Notice;

namespace {

constexpr int kWaitMs = 30000;
constexpr const char* kPassword = "bot-password-42";

int FreePort() {
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

}  // namespace

class BotTest final : public QObject {
    Q_OBJECT

private slots:
    void aBotPlaysAGameOnTheServer_data();
    void aBotPlaysAGameOnTheServer();
};

void BotTest::aBotPlaysAGameOnTheServer_data() {
    QTest::addColumn<QString>("engine");
    QTest::addColumn<QString>("humanColor");
    QTest::addColumn<int>("baseMs");
    QTest::newRow("level2, the bot Green") << "level2" << "red" << 120000;
    // A short clock: the strong level thinks for a share of it.
    QTest::newRow("strong, the bot Red") << "strong" << "green" << 20000;
}

void BotTest::aBotPlaysAGameOnTheServer() {
    QFETCH(QString, engine);
    QFETCH(QString, humanColor);
    QFETCH(int, baseMs);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const int port = FreePort();
    QProcess server;
    server.setProcessChannelMode(QProcess::MergedChannels);
    server.start(KRANNOVELT_SERVER,
                 {"--listen", QString("127.0.0.1:%1").arg(port), "--database", "sqlite:" + folder.filePath("db.sqlite")});
    QVERIFY(server.waitForStarted(10000));
    const QString url = QString("ws://127.0.0.1:%1/ws").arg(port);

    QFile passwordFile(folder.filePath("password"));
    QVERIFY(passwordFile.open(QIODevice::WriteOnly));
    passwordFile.write(QByteArray(kPassword) + "\n");
    passwordFile.close();
    QProcess bot;
    bot.setProcessChannelMode(QProcess::MergedChannels);
    bot.start(KRANNOVELT_CLI, {"bot", "--server", url, "--name", "robo", "--password-file", passwordFile.fileName(),
                               "--engine", engine, "--games", "1"});
    QVERIFY(bot.waitForStarted(10000));
    QByteArray botLog;
    QObject::connect(&bot, &QProcess::readyRead, [&] { botLog += bot.readAll(); });

    // The human: a guest that challenges robo once robo is signed in.
    kn::net::ServerConnection human;
    std::mt19937 random(7);
    std::int64_t game = 0;
    int botDots = 0, humanDots = 0;
    bool ended = false;
    std::string refusal;
    std::int64_t playedAfter = -1;  // one dot per position
    auto move = [&] {
        const kn::online::FollowedGame* g = human.Session().Game(game);
        if (!g || g->info.over || !g->started || g->toMove != g->mySide || g->lastSeq == playedAfter) return;
        playedAfter = g->lastSeq;
        if (humanDots == 6) {
            human.Session().Resign(game);
            return;
        }
        const int size = g->replica.Size();
        for (int k = 0; k < 1000; ++k) {
            const int c = static_cast<int>(random() % size) + 1, r = static_cast<int>(random() % size) + 1;
            if (!g->replica.Free(c, r)) continue;
            human.Session().Play(game, c, r);
            return;
        }
    };
    std::int64_t seekId = 0;
    bool seekRefused = false;
    human.SetNoticeHandler([&](const std::vector<Notice>& notices) {
        for (const Notice& n : notices) {
            if (n.kind == Notice::Kind::SeekPosted) seekId = n.id;
            if (n.kind == Notice::Kind::GameOpened) game = n.game;
            if (n.kind == Notice::Kind::Dot && n.game == game) {
                const bool mine = n.side == human.Session().Game(game)->mySide;
                (mine ? humanDots : botDots) += 1;
            }
            if (n.kind == Notice::Kind::Ended && n.game == game) ended = true;
            if (n.kind == Notice::Kind::Refused && n.request == "seek") seekRefused = true;
            if (n.kind == Notice::Kind::Refused && n.request != "seek") refusal = n.code;
        }
        move();
        human.Flush();
    });
    human.Session().Guest();
    human.Session().FollowLobby();
    human.Start(QUrl(url));
    QTRY_VERIFY_WITH_TIMEOUT(human.Session().SignedIn(), kWaitMs);

    // A seek to a bot that has not signed in yet is refused: it is posted
    // again until the bot's account is there (bounded).
    for (int attempt = 0; attempt < 60 && seekId == 0; ++attempt) {
        seekRefused = false;
        human.Session().PostSeek(10, humanColor.toStdString(), baseMs, 0, false, "robo");
        human.Flush();
        QTRY_VERIFY_WITH_TIMEOUT(seekId != 0 || seekRefused, kWaitMs);
        if (seekId == 0) QTest::qWait(250);
    }
    QVERIFY2(seekId != 0, "the bot's account never appeared");

    // The bot accepts; the game opens for the human through the lobby.
    QTRY_VERIFY_WITH_TIMEOUT(game != 0, kWaitMs);
    move();
    human.Flush();
    QTRY_VERIFY_WITH_TIMEOUT(ended, 4 * kWaitMs);
    QVERIFY2(refusal.empty(), refusal.c_str());
    QVERIFY2(humanDots == 6, botLog.constData());
    QVERIFY(botDots >= 5);
    const kn::online::FollowedGame* g = human.Session().Game(game);
    QVERIFY(g && !g->mismatch);
    QCOMPARE(int(g->info.reason), int(kn::online::EndReason::Resign));

    // One game played: the bot ends by itself.
    QVERIFY2(bot.state() == QProcess::NotRunning || bot.waitForFinished(kWaitMs), botLog.constData());
    QCOMPARE(bot.exitCode(), 0);
    botLog += bot.readAll();
    QVERIFY2(botLog.contains("playing game"), botLog.constData());
    QVERIFY(!botLog.contains(kPassword));

    human.Stop();
    server.terminate();
    QVERIFY(server.state() == QProcess::NotRunning || server.waitForFinished(10000));
    QVERIFY(!server.readAll().contains(kPassword));
}

QTEST_GUILESS_MAIN(BotTest)
#include "bot_test.moc"
