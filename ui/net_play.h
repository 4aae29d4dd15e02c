// The window's «Сеть» menu: the main window as a client of a game server.
//
// One ServerConnection (net/) with its client session holds the protocol;
// this turns its notices into the window: the game the window shows
// (played or watched) is placed on the field by game/online_game.h as its
// dots arrive, the clocks and the connection's state are shown at the
// right of the status bar, a refusal shows its reason there, and an offer
// to end is asked as a question. A press on the field during an online
// game sends the dot and places nothing: the dot appears when the server
// tells of it.
#pragma once

#include <QObject>
#include <QPointer>
#include <QTimer>

#include <cstdint>
#include <string>

#include "game/online_game.h"
#include "net/server_connection.h"

class QLabel;
class TForm1;
class SeeksDialog;
class WatchDialog;

class NetPlay final : public QObject {
    Q_OBJECT

public:
    enum class SignIn { Login, Register, Guest };

    explicit NetPlay(TForm1& window);
    ~NetPlay() override;

    // The menu's commands.
    void ConnectClick();
    void SeeksClick();
    void WatchClick();
    void ResignClick();
    void OfferEndClick();
    void DisconnectClick();

    // What the dialogs do, also for the tests.
    void Connect(const QString& address, SignIn how, const QString& name, const QString& password);
    void PostSeek(int size, const std::string& color, std::int64_t baseMs, std::int64_t incrementMs, bool rated,
                  const std::string& to);
    void AcceptSeek(std::int64_t seek);
    void Watch(std::int64_t game);

    // A press on the field: true when the online game took it.
    bool Pressed(int x, int y);

    // The game on the field (0: none) and whether it is still being played.
    std::int64_t CurrentGame() const { return game_; }
    bool Live() const;
    QString StatusText() const;
    kn::net::ServerConnection& Connection() { return connection_; }

private:
    void Handle(const std::vector<kn::online::Notice>& notices);
    void Open(std::int64_t game);
    void Close();
    void Lock(bool on);
    void Say(const std::string& text);
    void ShowStatus();
    void UpdateMenus();

    TForm1& window_;
    kn::net::ServerConnection connection_;
    QLabel* status_ = nullptr;
    QTimer tick_;
    std::int64_t game_ = 0;
    bool locked_ = false;
    kn::OfflineModes modes_;
    std::string message_;
    bool asking_ = false;
    std::vector<kn::online::Notice> deferred_;
    QPointer<SeeksDialog> seeks_;
    QPointer<WatchDialog> watch_;
};
