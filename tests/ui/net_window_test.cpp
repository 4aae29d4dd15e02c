// Two windows play each other through a real krannovelt-server on a free
// port of 127.0.0.1 with a fresh SQLite database: the dots arrive with
// their captures, a refused dot shows its reason and places nothing, the
// commands that would change the game are locked meanwhile, an offer to end
// is asked as a question, and after the game each window holds an
// ordinary game that saves as .knv.
#include <QAction>
#include <QLabel>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

#include "core/platform.h"
#include "history/saved_game.h"
#include "tests/ui/ui_test_support.h"
#include "ui/field_view.h"
#include "ui/net_play.h"
#include "ui/qt_host.h"
#include "ui/unit1.h"
#include "view/field.h"
#include "view/redraw.h"

using kn::MenuItem;

namespace {

constexpr int kWaitMs = 15000;

int FreePort() {
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

QString U(const char* text) { return QString::fromUtf8(text); }

}  // namespace

class NetWindowTest final : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void twoWindowsPlayThroughTheServer();

private:
    // A press on the crossing (col, row) of the window's field.
    static void Press(TForm1& w, int col, int row) {
        const kn::GameState& s = w.State();
        w.Field()->Pressed(kn::MouseButton::Left, col * s.CellStep + 3, row * s.CellStep + 3);
    }
    static int Dots(const TForm1& w) { return const_cast<TForm1&>(w).State().HistoryCount; }

    QTemporaryDir folder_;
    QProcess server_;
    QString url_;
};

void NetWindowTest::initTestCase() {
    QVERIFY(folder_.isValid());
    const int port = FreePort();
    QVERIFY(port > 0);
    server_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    server_.start(KRANNOVELT_SERVER, {"--listen", QString("127.0.0.1:%1").arg(port), "--database",
                                      "sqlite:" + folder_.filePath("server.sqlite")});
    QVERIFY(server_.waitForStarted(10000));
    url_ = QString("ws://127.0.0.1:%1/ws").arg(port);
}

void NetWindowTest::cleanupTestCase() {
    server_.terminate();
    if (!server_.waitForFinished(10000)) server_.kill();
}

void NetWindowTest::twoWindowsPlayThroughTheServer() {
    TForm1 red, green;
    NetPlay& r = *red.Net();
    NetPlay& g = *green.Net();
    // The server may take a moment to listen: the windows connect again by
    // themselves until it does.
    r.Connect(url_, NetPlay::SignIn::Guest, {}, {});
    g.Connect(url_, NetPlay::SignIn::Guest, {}, {});
    QTRY_VERIFY_WITH_TIMEOUT(r.Connection().Session().SignedIn() && g.Connection().Session().SignedIn(), kWaitMs);
    QVERIFY(red.Action(MenuItem::NetSeeks)->isEnabled());

    // Red challenges Green on a 10 x 10 field; Green sees the seek in its
    // lobby and accepts it.
    green.Action(MenuItem::NetSeeks)->trigger();
    const std::string greenName = g.Connection().Session().Name();
    r.PostSeek(10, "red", 600000, 0, false, greenName);
    QTRY_VERIFY_WITH_TIMEOUT(!g.Connection().Session().Seeks().empty(), kWaitMs);
    g.AcceptSeek(g.Connection().Session().Seeks().begin()->first);
    QTRY_VERIFY_WITH_TIMEOUT(r.Live() && g.Live(), kWaitMs);
    QCOMPARE(red.State().FieldCols, 10);
    QCOMPARE(green.State().FieldCols, 10);

    // Meanwhile the commands that would change the game are locked, even
    // when the moves menu updates its items.
    for (TForm1* w : {&red, &green}) {
        for (MenuItem item : {MenuItem::Undo, MenuItem::Redo, MenuItem::LoadG, MenuItem::NewG, MenuItem::ProtKomp,
                              MenuItem::Redaktor, MenuItem::Na2})
            QVERIFY(!w->Action(item)->isEnabled());
        QVERIFY(!w->Host().Checked(MenuItem::ProtKomp));
        QVERIFY(w->Action(MenuItem::NetResign)->isEnabled());
    }

    // Red's dot appears in both windows once the server took it.
    Press(red, 5, 4);
    QCOMPARE(Dots(red), 0);
    QTRY_COMPARE_WITH_TIMEOUT(int(green.State().Board[5][4]), int(kn::CellRed), kWaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(int(red.State().Board[5][4]), int(kn::CellRed), kWaitMs);
    red.UndoClick();  // locked: the dot stays
    QCOMPARE(int(red.State().Board[5][4]), int(kn::CellRed));

    // A dot out of turn, and one on a taken crossing, show their reasons
    // and place nothing.
    Press(red, 7, 7);
    QTRY_VERIFY_WITH_TIMEOUT(r.StatusText().contains(U("Сейчас не ваш ход")), kWaitMs);
    Press(green, 5, 4);
    QTRY_VERIFY_WITH_TIMEOUT(g.StatusText().contains(U("Эта точка занята")), kWaitMs);
    QCOMPARE(int(red.State().Board[7][7]), int(kn::CellEmpty));
    QCOMPARE(Dots(red), 1);
    QCOMPARE(Dots(green), 1);

    // Red surrounds Green's (5, 5): the capture shows in both windows.
    const int moves[][3] = {{2, 5, 5}, {1, 4, 5}, {2, 1, 1}, {1, 6, 5}, {2, 1, 2}, {1, 5, 6}};
    int placed = 1;
    for (const auto& m : moves) {
        Press(m[0] == 1 ? red : green, m[1], m[2]);
        ++placed;
        QTRY_COMPARE_WITH_TIMEOUT(Dots(red), placed, kWaitMs);
        QTRY_COMPARE_WITH_TIMEOUT(Dots(green), placed, kWaitMs);
    }
    for (TForm1* w : {&red, &green}) {
        QCOMPARE(w->State().CapturedGreen, 1);
        QCOMPARE(int(w->State().Board[5][5]), int(kn::CellGreenCaptured));
        QCOMPARE(w->Host().PanelText(1), std::string("0:1"));
    }
    // Both clocks in the status bar.
    QVERIFY(r.StatusText().contains(U("Красные")));
    QVERIFY(r.StatusText().contains(U("Зелёные")));

    // Green offers to end; Red is asked and declines, and the game goes on.
    g.OfferEndClick();
    uitest::ModalAnswer decline(uitest::ClickButton(QMessageBox::Cancel));
    QTRY_VERIFY_WITH_TIMEOUT(decline.Seen(), kWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(g.StatusText().contains(U("Предложение закончить отклонено")), kWaitMs);
    QVERIFY(r.Live());

    // Green resigns (answering its question OK).
    uitest::ModalAnswer yes(uitest::ClickButton(QMessageBox::Ok));
    green.Action(MenuItem::NetResign)->trigger();
    QVERIFY(yes.Seen());
    QTRY_VERIFY_WITH_TIMEOUT(!r.Live() && !g.Live(), kWaitMs);
    QVERIFY(r.StatusText().contains(U("выиграли Красные")));

    // Now an ordinary game: unlocked, the play mode back as it was, and it
    // saves as a .knv that loads as the same board.
    QVERIFY(red.Action(MenuItem::NewG)->isEnabled());
    QVERIFY(red.Host().Checked(MenuItem::ProtKomp));
    for (TForm1* w : {&red, &green}) {
        kn::GameState loaded;
        loaded = w->State();
        QVERIFY(kn::ParseSavedGame(kn::SavedGameText(w->State()), loaded));
        kn::DrawField(loaded, w->Host(), true);
        kn::RedrawAll(loaded, w->Host());
        QCOMPARE(int(loaded.HistoryCount), 7);
        QCOMPARE(loaded.CapturedGreen, 1);
        for (int c = 1; c <= 10; ++c)
            for (int row = 1; row <= 10; ++row) QCOMPARE(int(loaded.Board[c][row]), int(w->State().Board[c][row]));
    }
    r.DisconnectClick();
    g.DisconnectClick();
}

QTEST_MAIN(NetWindowTest)
#include "net_window_test.moc"
