/*
 * Builds the dialogs for connecting to a game server, for offering or accepting games and for
 * choosing a live game to watch. None of them talks to the server: ConnectDialog is read through
 * its getters after it closes, while the other two pass the user's choice to callbacks given at
 * construction. Their Show methods refill the lists from the session. Each row carries its id
 * under Qt::UserRole, and the buttons read it back from there, so the text of a row is free to
 * change.
 */
#include "ui/net_dialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "core/game_state.h"
#include "core/levels.h"
#include "core/texts.h"

namespace t = kn::text;

namespace {

QString U(const char* text) { return QString::fromUtf8(text); }
QString U(const std::string& text) { return QString::fromStdString(text); }

// Whole seconds, the rest cut off, with the seconds padded to two digits: 305000 ms is 305 s and
// gives \"5:05\". Minutes are not split into hours, so 180 minutes read \"180:00\".
QString Minutes(std::int64_t ms) {
    const std::int64_t s = ms / 1000;
    return QString("%1:%2").arg(s / 60).arg(s % 60, 2, 10, QChar('0'));
}

// Any value other than 1 and 2 reads as \"any colour\".
QString ColorName(int color) {
    return color == 1 ? U(t::kNetColorRed) : color == 2 ? U(t::kNetColorGreen) : U(t::kNetColorAny);
}

}  // namespace

ConnectDialog::ConnectDialog(QWidget* parent) : QDialog(parent) {
    setWindowTitle(U(t::kNetConnectTitle));
    auto* form = new QFormLayout;
    address_ = new QLineEdit("ws://127.0.0.1:7575/ws");
    name_ = new QLineEdit;
    name_->setMaxLength(20);
    password_ = new QLineEdit;
    password_->setEchoMode(QLineEdit::Password);
    password_->setMaxLength(200);
    form->addRow(U(t::kNetAddress), address_);
    form->addRow(U(t::kNetName), name_);
    form->addRow(U(t::kNetPassword), password_);
    login_ = new QRadioButton(U(t::kNetAsLogin));
    register_ = new QRadioButton(U(t::kNetAsRegister));
    guest_ = new QRadioButton(U(t::kNetAsGuest));
    login_->setChecked(true);
    auto* how = new QHBoxLayout;
    how->addWidget(login_);
    how->addWidget(register_);
    how->addWidget(guest_);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // toggled comes on both changes, so leaving the guest choice enables the fields again. What
    // was typed stays in them while they are disabled, so a caller looks at How() before using the
    // name and password.
    connect(guest_, &QRadioButton::toggled, this, [this](bool on) {
        name_->setEnabled(!on);
        password_->setEnabled(!on);
    });
    // The widgets were made without a parent; putting them in the dialog's layout makes them its
    // children, and they are deleted with it.
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(how);
    layout->addWidget(buttons);
}

QString ConnectDialog::Address() const { return address_->text().trimmed(); }
QString ConnectDialog::Name() const { return name_->text().trimmed(); }
// Not trimmed, unlike the address and the name: spaces at the ends may belong to the password.
QString ConnectDialog::Password() const { return password_->text(); }
// 0 for logging in, 1 for registering, 2 for a guest.
int ConnectDialog::How() const { return guest_->isChecked() ? 2 : register_->isChecked() ? 1 : 0; }

SeeksDialog::SeeksDialog(QWidget* parent, std::function<void(std::int64_t)> accept,
                         std::function<void(const SeekChoice&)> post)
    : QDialog(parent) {
    setWindowTitle(U(t::kNetSeeksTitle));
    list_ = new QListWidget;
    auto* acceptButton = new QPushButton(U(t::kNetAccept));
    // The callback is captured by value, because the constructor's parameter is gone by the time
    // the button is clicked. With no row selected the click does nothing.
    connect(acceptButton, &QPushButton::clicked, this, [this, accept] {
        if (QListWidgetItem* item = list_->currentItem()) accept(item->data(Qt::UserRole).toLongLong());
    });

    size_ = new QSpinBox;
    size_->setRange(kn::kMinField, kn::kMaxField);
    size_->setValue(15);
    color_ = new QComboBox;
    // The item's data is the fixed word that goes into SeekChoice; the caption beside it is only
    // for display.
    color_->addItem(U(t::kNetColorAny), "any");
    color_->addItem(U(t::kNetColorRed), "red");
    color_->addItem(U(t::kNetColorGreen), "green");
    minutes_ = new QSpinBox;
    minutes_->setRange(1, 180);
    minutes_->setValue(5);
    increment_ = new QSpinBox;
    increment_->setRange(0, 600);
    increment_->setValue(5);
    rated_ = new QCheckBox(U(t::kNetRated));
    to_ = new QComboBox;
    // Editable, so that a player who is not in the list can be named too. The empty first entry
    // leaves the offer without an addressee.
    to_->setEditable(true);
    to_->addItem(QString());
    // The server's bots are named by the levels' captions.
    for (const kn::Level& level : kn::kLevels) to_->addItem(U(level.name));
    // lineEdit() is null until the box is made editable, so this must come after setEditable.
    to_->lineEdit()->setMaxLength(20);
    auto* form = new QFormLayout;
    form->addRow(U(t::kNetSize), size_);
    form->addRow(U(t::kNetColor), color_);
    form->addRow(U(t::kNetBaseMinutes), minutes_);
    form->addRow(U(t::kNetIncrementSeconds), increment_);
    form->addRow(U(t::kNetTo), to_);
    form->addRow(QString(), rated_);
    auto* postButton = new QPushButton(U(t::kNetPost));
    connect(postButton, &QPushButton::clicked, this, [this, post] {
        SeekChoice c;
        c.size = size_->value();
        c.color = color_->currentData().toString().toStdString();
        // The fields hold minutes and seconds, the offer milliseconds: 5 minutes become 300000 and
        // an increment of 5 seconds becomes 5000. Both are widened to 64 bits before multiplying.
        c.baseMs = std::int64_t{minutes_->value()} * 60000;
        c.incrementMs = std::int64_t{increment_->value()} * 1000;
        c.rated = rated_->isChecked();
        c.to = to_->currentText().trimmed().toStdString();
        post(c);
    });
    auto* close = new QPushButton(U(t::kNetClose));
    connect(close, &QPushButton::clicked, this, &QDialog::close);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(U(t::kNetOpenSeeks)));
    layout->addWidget(list_);
    layout->addWidget(acceptButton);
    layout->addLayout(form);
    layout->addWidget(postButton);
    layout->addWidget(close);
}

// Fills the list anew from the session; it does not open the dialog, which is QWidget's show().
void SeeksDialog::Show(const kn::online::ClientSession& session) {
    // Read before clear() deletes the items. The id, not the row number, is kept, since offers may
    // have come or gone in between; if the chosen one is gone, it is not selected again.
    const std::int64_t chosen = list_->currentItem() ? list_->currentItem()->data(Qt::UserRole).toLongLong() : 0;
    list_->clear();
    for (const auto& [id, s] : session.Seeks()) {
        // One arg() fills both places of %2, so size 15 reads \"15×15\". A base of 300000 ms and
        // an increment of 5000 ms read \"5:00 + 5 с\".
        QString line = QString("%1: %2×%2, %3, %4 + %5 с").arg(U(s.by)).arg(s.size).arg(ColorName(s.color))
                           .arg(Minutes(s.baseMs)).arg(s.incrementMs / 1000);
        if (s.rated) line += ", " + U(t::kNetRatedInList);
        if (!s.to.empty()) line += " → " + U(s.to);
        // Giving the list as parent both appends the item and hands it over to the list, whose
        // clear() deletes it at the next refill.
        auto* item = new QListWidgetItem(line, list_);
        item->setData(Qt::UserRole, QVariant::fromValue<qlonglong>(id));
        if (id == chosen) list_->setCurrentItem(item);
    }
}

WatchDialog::WatchDialog(QWidget* parent, std::function<void(std::int64_t)> watch) : QDialog(parent) {
    setWindowTitle(U(t::kNetWatchTitle));
    list_ = new QListWidget;
    auto* watchButton = new QPushButton(U(t::kNetWatch));
    connect(watchButton, &QPushButton::clicked, this, [this, watch] {
        if (QListWidgetItem* item = list_->currentItem()) watch(item->data(Qt::UserRole).toLongLong());
    });
    // A double click does the same as the button, but brings its item along, so no check for a
    // missing selection is needed.
    connect(list_, &QListWidget::itemDoubleClicked, this,
            [watch](QListWidgetItem* item) { watch(item->data(Qt::UserRole).toLongLong()); });
    auto* close = new QPushButton(U(t::kNetClose));
    connect(close, &QPushButton::clicked, this, &QDialog::close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(list_);
    layout->addWidget(watchButton);
    layout->addWidget(close);
}

void WatchDialog::Show(const kn::online::ClientSession& session) {
    list_->clear();
    for (const auto& [id, g] : session.LiveGames()) {
        // The captures stand in the order of the names, red before green.
        const QString line = QString("%1 — %2, %3×%3, %4:%5").arg(U(g.red), U(g.green)).arg(g.size)
                                 .arg(g.capturedRed).arg(g.capturedGreen);
        auto* item = new QListWidgetItem(line, list_);
        item->setData(Qt::UserRole, QVariant::fromValue<qlonglong>(id));
    }
}
