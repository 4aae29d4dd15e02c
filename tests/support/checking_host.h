// A window without a window for long checked runs: it draws nothing, keeps
// the messages of the current action, answers the boxes from queues with a
// fallback that always ends the size box, and can play the window events
// that arrive in the middle of an action (a repaint while a box is open or
// while the computer thinks, a press while it thinks, a close request).
#pragma once

#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "core/game_state.h"
#include "core/platform.h"
#include "game/main_window.h"
#include "game/turn_cycle.h"

namespace kn::checks {

class CheckingHost final : public BasicHost {
public:
    // Messages shown since the caller last cleared them.
    std::vector<std::string> messages;
    std::deque<bool> confirmAnswers;      // empty: OK
    std::deque<std::string> sizeAnswers;  // empty: fallbackSize
    std::string fallbackSize = "15";
    std::optional<std::string> saveName, openName;
    int sizeBoxes = 0;

    // Window events played inside modal boxes and while the computer thinks.
    GameState* game = nullptr;
    bool repaintInBoxes = false;
    bool repaintWhileThinking = false;
    bool pressWhileThinking = false;
    bool closeWhileThinking = false;
    long long eventsRun = 0;

    void ShowMessage(const std::string& text) override {
        messages.push_back(text);
        RepaintInBox();
    }
    bool Confirm(const std::string&) override {
        RepaintInBox();
        if (confirmAnswers.empty()) return true;
        const bool a = confirmAnswers.front();
        confirmAnswers.pop_front();
        return a;
    }
    std::string InputBox(const std::string&, const std::string&, const std::string&) override {
        ++sizeBoxes;
        RepaintInBox();
        if (sizeAnswers.empty()) return fallbackSize;
        std::string a = sizeAnswers.front();
        sizeAnswers.pop_front();
        return a;
    }
    std::optional<std::string> AskSaveFileName() override { return saveName; }
    std::optional<std::string> AskOpenFileName() override { return openName; }

    bool ProcessMessages() override {
        ++eventsRun;
        if (game != nullptr) {
            if (repaintWhileThinking) FormPaint(*game, *this);
            // Ignored, since the computer is busy.
            if (pressWhileThinking) FormMouseDown(*game, *this, MouseButton::Left, 23, 23);
        }
        return !closeWhileThinking;
    }

private:
    void RepaintInBox() {
        if (repaintInBoxes && game != nullptr) FormPaint(*game, *this);
    }
};

}  // namespace kn::checks
