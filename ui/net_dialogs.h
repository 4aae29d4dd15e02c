// The «Сеть» menu's dialogs: the connection, the lobby's seeks and the
// live games to watch. They only gather choices and show the session's
// lists; NetPlay acts on them.
#pragma once

#include <QDialog>

#include <functional>

#include "online/client_session.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QListWidget;
class QRadioButton;
class QSpinBox;

class ConnectDialog final : public QDialog {
public:
    explicit ConnectDialog(QWidget* parent);
    QString Address() const;
    QString Name() const;
    QString Password() const;
    // 0 log in, 1 register, 2 a guest.
    int How() const;

private:
    QLineEdit* address_ = nullptr;
    QLineEdit* name_ = nullptr;
    QLineEdit* password_ = nullptr;
    QRadioButton* login_ = nullptr;
    QRadioButton* register_ = nullptr;
    QRadioButton* guest_ = nullptr;
};

struct SeekChoice {
    int size = 15;
    std::string color = "any";
    std::int64_t baseMs = 300000, incrementMs = 5000;
    bool rated = false;
    std::string to;
};

class SeeksDialog final : public QDialog {
public:
    SeeksDialog(QWidget* parent, std::function<void(std::int64_t)> accept, std::function<void(const SeekChoice&)> post);
    void Show(const kn::online::ClientSession& session);

private:
    QListWidget* list_ = nullptr;
    QSpinBox* size_ = nullptr;
    QComboBox* color_ = nullptr;
    QSpinBox* minutes_ = nullptr;
    QSpinBox* increment_ = nullptr;
    QCheckBox* rated_ = nullptr;
    QComboBox* to_ = nullptr;
};

class WatchDialog final : public QDialog {
public:
    WatchDialog(QWidget* parent, std::function<void(std::int64_t)> watch);
    void Show(const kn::online::ClientSession& session);

private:
    QListWidget* list_ = nullptr;
};
