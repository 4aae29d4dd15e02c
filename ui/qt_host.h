// The game's Host over the main window's widgets. The in-memory state of
// BasicHost stays the one the game reads; every change is mirrored into the
// widgets (status panels, caption, menu actions, progress bar, field size).
#pragma once

#include <array>
#include <functional>

#include "core/platform.h"

class FieldView;
class QAction;
class QLabel;
class QProgressBar;
class QWidget;

struct QtHostParts {
    QWidget* window = nullptr;
    FieldView* field = nullptr;
    std::array<QLabel*, 2> panels{};
    QProgressBar* progress = nullptr;
    // One action per item; for the menus that open items, the menu's action.
    std::array<QAction*, kn::kMenuItemCount> actions{};
    // Lays the window out around a field of the given painted size.
    std::function<void(int widthPx, int heightPx)> fitToField;
};

class QtHost final : public kn::BasicHost {
public:
    explicit QtHost(QtHostParts parts);

    kn::Canvas& FieldCanvas() override;
    void SetPanelText(int panel, const std::string& text) override;
    void SetCaption(const std::string& text) override;
    void SetChecked(kn::MenuItem item, bool on) override;
    void SetEnabled(kn::MenuItem item, bool on) override;
    void SetProgress(int position) override;
    void SetFieldSize(int widthPx, int heightPx) override;

    void ShowMessage(const std::string& text) override;
    bool Confirm(const std::string& text) override;
    std::string InputBox(const std::string& caption, const std::string& prompt,
                         const std::string& defaultText) override;
    std::optional<std::string> AskSaveFileName() override;
    std::optional<std::string> AskOpenFileName() override;
    std::optional<std::string> AskSgfSaveFileName() override;
    std::optional<std::string> AskSgfOpenFileName() override;
    bool ProcessMessages() override;
    void ShowAndWait(int milliseconds) override;

    // The window was granted its close: pending searches stop.
    void SetClosing(bool closing) { closing_ = closing; }
    bool Closing() const { return closing_; }

    // Whether every menu above the item is enabled.
    bool Reachable(kn::MenuItem item) const;
    // While the moves menu is closed its items' short-cuts stay live, so that
    // their handler can first update the items (HodyClick) and then decide.
    void SetMovesMenuOpen(bool open);
    // A locked item stays disabled whatever the game sets (during an
    // online game), and its command does not run.
    void SetLocked(kn::MenuItem item, bool locked);
    bool Locked(kn::MenuItem item) const { return locked_[static_cast<std::size_t>(item)]; }
    // Puts every action back to the state the game holds (undoing Qt's own
    // toggle of a checkable action when it is triggered).
    void SyncActions();

private:
    QtHostParts parts_;
    bool closing_ = false;
    bool movesMenuOpen_ = false;
    std::array<bool, kn::kMenuItemCount> locked_{};
};
