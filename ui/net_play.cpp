/*
 * Turns menu commands and dialog choices into requests to the server connection's session, and
 * turns the notices that come back into a game on the window's field, status text and menu states.
 * Each request is made on the session and then flushed; its outcome arrives later through Handle,
 * which places dots and opens or ends games. game_ names the game on the field, and it stays set
 * after that game ends. While locked_ is set the window belongs to the online game, and
 * Lock(false) hands it back with the modes saved in modes_. Confirm runs a nested event loop, so
 * notices can arrive in the middle of Handle.
 */
#include "ui/net_play.h"

#include <QAction>
#include <QLabel>
#include <QUrl>

#include "core/texts.h"
#include "ui/net_dialogs.h"
#include "ui/qt_host.h"
#include "ui/status_panels.h"
#include "ui/unit1.h"
#include "view/field.h"

namespace t = kn::text;
using kn::MenuItem;
using kn::online::Notice;

namespace {

QString U(const std::string& text) { return QString::fromStdString(text); }

// Rounds up to whole seconds, so a side with any time left never reads 0:00: 1 ms gives (1 + 999)
// / 1000 = 1, shown as 0:01, and 65000 ms gives 1:05.
std::string Clock(std::int64_t ms) {
    const std::int64_t s = (ms + 999) / 1000;
    char text[32];
    std::snprintf(text, sizeof text, "%lld:%02lld", static_cast<long long>(s / 60), static_cast<long long>(s % 60));
    return text;
}

// Joins the outcome and the reason into one line. Any result other than 1 or 2 reads as a draw,
// and the reason None adds nothing.
std::string EndText(const kn::online::GameSummary& g) {
    using kn::online::EndReason;
    std::string text = t::kNetGameOver;
    text += g.result == 1 ? t::kNetWonReds : g.result == 2 ? t::kNetWonGreens : t::kNetDraw;
    switch (g.reason) {
    case EndReason::Full: text += t::kNetByFull; break;
    case EndReason::Resign: text += t::kNetByResign; break;
    case EndReason::Agreement: text += t::kNetByAgreement; break;
    case EndReason::Time: text += t::kNetByTime; break;
    case EndReason::Abandon: text += t::kNetByAbandon; break;
    case EndReason::None: break;
    }
    return text;
}

}  // namespace

NetPlay::NetPlay(TForm1& window) : QObject(&window), window_(window) {
    status_ = new QLabel(window_.StatusBar1());
    window_.StatusBar1()->addPermanentWidget(status_);
    status_->hide();
    connection_.SetNoticeHandler([this](const std::vector<Notice>& notices) { Handle(notices); });
    connection_.SetStateHandler([this](kn::net::ServerConnection::State s) {
        using S = kn::net::ServerConnection::State;
        // The message left by a lost connection stays through the reconnecting below, because
        // Connecting only speaks when message_ is empty.
        if (s == S::Lost) Say(t::kNetLost);
        if (s == S::Connecting && message_.empty()) Say(t::kNetConnecting);
        // Only the lost message is replaced on reopening; another text, such as a refusal, stays
        // readable. Without a sign-in the empty string just clears it.
        if (s == S::Open && message_ == t::kNetLost) Say(connection_.Session().SignedIn()
                                                           ? t::kNetSignedInAs + connection_.Session().Name()
                                                           : std::string());
        if (s == S::Stopped) Say(t::kNetOfflineNow);
        UpdateMenus();
    });
    // Notices do not come every second, so the clocks are redrawn by this timer, four times a
    // second while it runs. Open starts it; Lock(false) and Close stop it.
    tick_.setInterval(250);
    connect(&tick_, &QTimer::timeout, this, &NetPlay::ShowStatus);

    const std::pair<MenuItem, void (NetPlay::*)()> commands[] = {
        {MenuItem::NetConnect, &NetPlay::ConnectClick},   {MenuItem::NetSeeks, &NetPlay::SeeksClick},
        {MenuItem::NetWatch, &NetPlay::WatchClick},       {MenuItem::NetResign, &NetPlay::ResignClick},
        {MenuItem::NetOfferEnd, &NetPlay::OfferEndClick}, {MenuItem::NetDisconnect, &NetPlay::DisconnectClick},
    };
    for (const auto& [item, slot] : commands) connect(window_.Action(item), &QAction::triggered, this, slot);
    UpdateMenus();
}

NetPlay::~NetPlay() = default;

// True for a watched game as well as a played one. A finished game gives false although game_
// still names it.
bool NetPlay::Live() const {
    const kn::online::FollowedGame* g = connection_.Session().Game(game_);
    return g && !g->info.over;
}

// ---- The menu ----

void NetPlay::ConnectClick() {
    ConnectDialog dialog(&window_);
    if (dialog.exec() != QDialog::Accepted) return;
    const int how = dialog.How();
    Connect(dialog.Address(), how == 2 ? SignIn::Guest : how == 1 ? SignIn::Register : SignIn::Login, dialog.Name(),
            dialog.Password());
}

void NetPlay::Connect(const QString& address, SignIn how, const QString& name, const QString& password) {
    QUrl url(address);
    // A host typed without a scheme fails here too, before the session or the connection is
    // touched.
    if (!url.isValid() || (url.scheme() != "ws" && url.scheme() != "wss")) {
        window_.Host().ShowMessage(t::kNetBadAddress);
        return;
    }
    // An address without a path, or with a bare slash, gets the default path; a path the user
    // typed is kept.
    if (url.path().isEmpty() || url.path() == "/") url.setPath("/ws");
    kn::online::ClientSession& session = connection_.Session();
    if (how == SignIn::Guest)
        session.Guest();
    else if (how == SignIn::Register)
        session.Register(name.toStdString(), password.toStdString());
    else
        session.Login(name.toStdString(), password.toStdString());
    // An old message would keep the state handler from showing that it is connecting.
    message_.clear();
    connection_.Start(url);
    connection_.Flush();
    UpdateMenus();
}

// The dialog is made on first use and then reused, so the lobby is asked for once here. It is not
// modal: its callbacks come back to this object while it stays open.
void NetPlay::SeeksClick() {
    if (!seeks_) {
        seeks_ = new SeeksDialog(
            &window_, [this](std::int64_t id) { AcceptSeek(id); },
            [this](const SeekChoice& c) { PostSeek(c.size, c.color, c.baseMs, c.incrementMs, c.rated, c.to); });
        connection_.Session().FollowLobby();
        connection_.Flush();
    }
    // Show with a capital fills the dialog from what the session knows now; later changes reach it
    // through the LobbyChanged notice. The lower-case show is Qt's.
    seeks_->Show(connection_.Session());
    seeks_->show();
    seeks_->raise();
}

void NetPlay::WatchClick() {
    if (!watch_) {
        watch_ = new WatchDialog(&window_, [this](std::int64_t id) { Watch(id); });
        connection_.Session().FollowLobby();
        connection_.Flush();
    }
    watch_->Show(connection_.Session());
    watch_->show();
    watch_->raise();
}

void NetPlay::PostSeek(int size, const std::string& color, std::int64_t baseMs, std::int64_t incrementMs, bool rated,
                       const std::string& to) {
    connection_.Session().PostSeek(size, color, baseMs, incrementMs, rated, to);
    connection_.Flush();
}

void NetPlay::AcceptSeek(std::int64_t seek) {
    connection_.Session().AcceptSeek(seek);
    connection_.Flush();
}

// Only asks. The game reaches the field when its GameOpened notice leads Handle to call Open.
void NetPlay::Watch(std::int64_t game) {
    if (Live()) return;  // one game on the field at a time
    connection_.Session().Watch(game);
    connection_.Flush();
}

void NetPlay::ResignClick() {
    const kn::online::FollowedGame* g = connection_.Session().Game(game_);
    // The same conditions as `playing` in UpdateMenus: the game is known, this account has a side
    // in it (0 means watching) and it is not over.
    if (!g || g->mySide == 0 || g->info.over) return;
    if (!window_.Host().Confirm(t::kNetResignQuestion)) return;
    connection_.Session().Resign(game_);
    connection_.Flush();
}

void NetPlay::OfferEndClick() {
    const kn::online::FollowedGame* g = connection_.Session().Game(game_);
    if (!g || g->mySide == 0 || g->info.over) return;
    connection_.Session().OfferEnd(game_);
    connection_.Flush();
    // Shown at once, without waiting for the server. A Declined notice or the next dot replaces or
    // clears it.
    Say(t::kNetOfferSent);
}

void NetPlay::DisconnectClick() {
    // The logout must be flushed before Stop, while there is still a connection to carry it. Close
    // then frees the field whether or not anyone was signed in.
    if (connection_.Session().SignedIn()) {
        connection_.Session().Logout();
        connection_.Flush();
    }
    connection_.Stop();
    Close();
}

// ---- The field ----

bool NetPlay::Pressed(int x, int y) {
    // False leaves the press to the caller. That covers a finished game too, since game_ stays set
    // after the end.
    if (game_ == 0) return false;
    const kn::online::FollowedGame* g = connection_.Session().Game(game_);
    if (!g || g->info.over) return false;
    // A watched game takes the press too: it places nothing.
    if (g->mySide == 0) return true;
    const kn::GameState& s = window_.State();
    const int c = kn::PixelToGrid(s, x), r = kn::PixelToGrid(s, y);
    // A press beside the grid is still taken, so it cannot act as an offline move, but nothing is
    // sent.
    if (!kn::OnField(s, c, r)) return true;
    connection_.Session().Play(game_, c, r);
    connection_.Flush();
    return true;
}

// ---- The server's news ----

void NetPlay::Handle(const std::vector<Notice>& notices) {
    // While the computer thinks over the field's offline game, the news
    // waits, in order, until it is done.
    deferred_.insert(deferred_.end(), notices.begin(), notices.end());
    if (window_.State().ComputerBusy == 1) {
        // The empty call adds no notices and only tries the queue again. Several such timers may
        // be pending; the first to find the computer idle takes the whole queue and the others
        // find it empty. With `this` as context, Qt drops the timer if this object is destroyed.
        QTimer::singleShot(50, this, [this] { Handle({}); });
        return;
    }
    // The batch moves to a local vector because a question below can let Handle run again. The
    // inner call then appends to deferred_ without disturbing the vector this loop walks.
    std::vector<Notice> now;
    now.swap(deferred_);
    kn::online::ClientSession& session = connection_.Session();
    for (const Notice& n : now) {
        switch (n.kind) {
        case Notice::Kind::SignedIn: Say(t::kNetSignedInAs + n.text); break;
        case Notice::Kind::SignedOut: Say(t::kNetSignedOut); break;
        // A refusal without a text still shows its code.
        case Notice::Kind::Refused: Say(n.text.empty() ? n.code : n.text); break;
        case Notice::Kind::SeekPosted: Say(t::kNetSeekPosted); break;
        case Notice::Kind::LobbyChanged:
            // Null until the dialog has first been opened.
            if (seeks_) seeks_->Show(session);
            if (watch_) watch_->Show(session);
            break;
        case Notice::Kind::GameOpened: {
            const kn::online::FollowedGame* g = session.Game(n.game);
            // A game this account plays takes the field from a watched one.
            const kn::online::FollowedGame* shown = session.Game(game_);
            // With no live game on the field, any opened game takes it. Otherwise the new one must
            // be played and the shown one watched, so a second played game does not push out the
            // first.
            if (g && (!Live() || (g->mySide != 0 && shown && shown->mySide == 0))) Open(n.game);
            break;
        }
        case Notice::Kind::Dot:
            // Dots of other games are not drawn; Open places a game's earlier dots from its
            // replica.
            if (n.game == game_) {
                // A new dot makes the previous message, such as a sent offer, out of date.
                message_.clear();
                if (!kn::PlaceOnlineDot(window_.State(), window_.Host(), n.side, n.col, n.row))
                    Say(std::string(t::kNetMismatch) + t::kNetMismatchTaken);
            }
            break;
        case Notice::Kind::Offer: {
            const kn::online::FollowedGame* g = session.Game(n.game);
            // Only the opponent's offer in the played game on the field is asked about. asking_
            // keeps a second offer, arriving while the box is open, from stacking another
            // question.
            if (n.game != game_ || !g || g->mySide == 0 || n.side == g->mySide || asking_) break;
            const std::string question = std::string(t::kNetOfferQuestion) +
                                         t::ScoreText(g->info.capturedRed, g->info.capturedGreen) +
                                         t::kNetOfferAgree;
            // The question waits for its answer while the socket keeps
            // running; the game may end meanwhile.
            asking_ = true;
            const bool yes = window_.Host().Confirm(question);
            asking_ = false;
            // The game is looked up again because the session may have changed while the box was
            // open. The answer is sent only if the game goes on and the same side's offer still
            // stands; otherwise it is dropped.
            const kn::online::FollowedGame* still = session.Game(n.game);
            if (still && !still->info.over && still->offerBy == n.side) {
                if (yes)
                    session.AcceptEnd(n.game);
                else
                    session.DeclineEnd(n.game);
            }
            break;
        }
        case Notice::Kind::Declined:
            if (n.game == game_) Say(t::kNetOfferDeclined);
            break;
        case Notice::Kind::Ended:
            if (n.game == game_) {
                if (const kn::online::FollowedGame* g = session.Game(n.game)) Say(EndText(g->info));
                // Gives the field and menus back but leaves game_ set, so the status bar can go on
                // showing the clocks beside the result.
                Lock(false);
            }
            break;
        case Notice::Kind::Mismatch:
        case Notice::Kind::Protocol: Say(n.text); break;
        default: break;
        }
    }
    // Sends what the loop asked of the session without flushing: answers to offers, and the
    // Unwatch made in Open.
    connection_.Flush();
    UpdateMenus();
    ShowStatus();
}

void NetPlay::Open(std::int64_t game) {
    const kn::online::FollowedGame* g = connection_.Session().Game(game);
    if (!g) return;
    // Must come before game_ is overwritten, while the previous game's id is still known.
    if (game_ != 0 && game_ != game && connection_.Session().Game(game_)) connection_.Session().Unwatch(game_);
    // Read before Lock(true) changes it. When one online game replaces another, modes_ must keep
    // what was saved on leaving offline play, because Lock(false) hands it to EndOnlineGame.
    const bool wasLocked = locked_;
    game_ = game;
    kn::OfflineModes modes = kn::BeginOnlineGame(window_.State(), window_.Host(), g->info.size);
    if (!wasLocked) modes_ = modes;
    Lock(true);
    // Dots that came with the game before it took the field.
    for (int i = 0; i < g->replica.DotCount(); ++i) {
        const kn::match::PlayedDot d = g->replica.DotAt(i);
        kn::PlaceOnlineDot(window_.State(), window_.Host(), d.side, d.col, d.row);
    }
    tick_.start();
}

// The status is redrawn after game_ is cleared, so the clocks go and only the message remains.
void NetPlay::Close() {
    Lock(false);
    game_ = 0;
    tick_.stop();
    ShowStatus();
}

void NetPlay::Lock(bool on) {
    // Makes repeated calls harmless: after Ended has unlocked, a later Close would otherwise run
    // EndOnlineGame again over an offline game.
    if (on == locked_) return;
    locked_ = on;
    for (MenuItem item : kn::kLockedWhileOnline) window_.Host().SetLocked(item, on);
    if (!on) {
        kn::EndOnlineGame(window_.State(), window_.Host(), modes_);
        tick_.stop();
    }
}

// There is a single message: the newest replaces the last, and an empty text clears it.
void NetPlay::Say(const std::string& text) {
    message_ = text;
    ShowStatus();
}

// Builds the clocks, then the message. With red at 65000 ms and running, and green at 30001 ms,
// the times read 1:05◂ and 0:31. Before the game has started only the message is shown.
QString NetPlay::StatusText() const {
    QString text;
    const kn::online::FollowedGame* g = connection_.Session().Game(game_);
    if (g && g->started) {
        const kn::online::ClockTimes c = connection_.Session().Clocks(game_, kn::net::ServerConnection::NowMs());
        text = QString::fromUtf8(t::kNetReds) + " " + U(Clock(c.redMs)) + (c.running == 1 ? "◂" : "") + "  " +
               QString::fromUtf8(t::kNetGreens) + " " + U(Clock(c.greenMs)) + (c.running == 2 ? "◂" : "");
    }
    if (!message_.empty()) text += (text.isEmpty() ? "" : "  ") + U(message_);
    return text;
}

void NetPlay::ShowStatus() {
    const QString text = StatusText();
    status_->setText(text);
    status_->setVisible(!text.isEmpty());
}

// Works every item out afresh from the session and connection, so it can be called after any
// change. Watching does not count as playing: seeks and other games stay available, while
// resigning and offering an end do not.
void NetPlay::UpdateMenus() {
    const kn::online::ClientSession& session = connection_.Session();
    const bool running = connection_.CurrentState() != kn::net::ServerConnection::State::Stopped;
    const kn::online::FollowedGame* g = session.Game(game_);
    const bool playing = g && g->mySide != 0 && !g->info.over;
    QtHost& host = window_.Host();
    host.SetEnabled(MenuItem::NetSeeks, running && session.SignedIn() && !playing);
    host.SetEnabled(MenuItem::NetWatch, running && session.SignedIn() && !playing);
    host.SetEnabled(MenuItem::NetResign, playing);
    host.SetEnabled(MenuItem::NetOfferEnd, playing);
    host.SetEnabled(MenuItem::NetDisconnect, running);
}
