// A canvas that records every primitive with the pen and brush it was drawn
// with, and a host whose dialogs answer from queues, for logic tests.
#pragma once

#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "core/platform.h"

namespace kn::testing {

enum class Prim { Rectangle, Ellipse, Line };

struct DrawCall {
    Prim prim;
    int x1, y1, x2, y2;
    Color pen;
    int penWidth;
    Color brush;
    BrushStyle brushStyle;
};

class RecordingCanvas final : public Canvas {
public:
    std::vector<DrawCall> calls;

    void Rectangle(int x1, int y1, int x2, int y2) override { Record(Prim::Rectangle, x1, y1, x2, y2); }
    void Ellipse(int x1, int y1, int x2, int y2) override { Record(Prim::Ellipse, x1, y1, x2, y2); }
    void Clear() { calls.clear(); }

    std::vector<DrawCall> Of(Prim p) const {
        std::vector<DrawCall> out;
        for (const auto& c : calls)
            if (c.prim == p) out.push_back(c);
        return out;
    }
    // Lines drawn with the given pen width (3 for capture outlines).
    std::vector<DrawCall> LinesOfWidth(int width) const {
        std::vector<DrawCall> out;
        for (const auto& c : calls)
            if (c.prim == Prim::Line && c.penWidth == width) out.push_back(c);
        return out;
    }

protected:
    void DrawLine(int x1, int y1, int x2, int y2) override { Record(Prim::Line, x1, y1, x2, y2); }

private:
    void Record(Prim p, int x1, int y1, int x2, int y2) {
        calls.push_back({p, x1, y1, x2, y2, PenColor(), PenWidth(), BrushColor(), BrushStyleNow()});
    }
};

// Host for tests: records messages, answers confirmations, input boxes and
// file dialogs from queues (an empty queue means OK / the default / cancel).
class FakeHost : public BasicHost {
public:
    RecordingCanvas canvas;
    std::vector<std::string> messages;
    std::vector<std::string> confirmations;
    std::deque<bool> confirmAnswers;
    std::deque<std::optional<std::string>> inputAnswers;  // nullopt: cancel
    std::vector<std::string> inputDefaults;
    std::vector<std::string> inputCaptions, inputPrompts;
    std::deque<std::optional<std::string>> saveNames, openNames;
    int processMessagesCalls = 0;
    bool closeRequested = false;
    std::vector<int> waits;
    // Panel 1 text at the moment each message box was shown.
    std::vector<std::string> scoreAtMessage;

    FakeHost() { UseCanvas(canvas); }

    void ShowMessage(const std::string& text) override {
        messages.push_back(text);
        scoreAtMessage.push_back(PanelText(1));
    }
    bool Confirm(const std::string& text) override {
        confirmations.push_back(text);
        if (confirmAnswers.empty()) return true;
        bool a = confirmAnswers.front();
        confirmAnswers.pop_front();
        return a;
    }
    std::string InputBox(const std::string& caption, const std::string& prompt,
                         const std::string& defaultText) override {
        inputCaptions.push_back(caption);
        inputPrompts.push_back(prompt);
        inputDefaults.push_back(defaultText);
        if (inputAnswers.empty()) return defaultText;
        auto a = inputAnswers.front();
        inputAnswers.pop_front();
        return a ? *a : defaultText;
    }
    std::optional<std::string> AskSaveFileName() override { return Pop(saveNames); }
    std::optional<std::string> AskOpenFileName() override { return Pop(openNames); }
    bool ProcessMessages() override {
        ++processMessagesCalls;
        return !closeRequested;
    }
    void ShowAndWait(int ms) override { waits.push_back(ms); }

private:
    static std::optional<std::string> Pop(std::deque<std::optional<std::string>>& q) {
        if (q.empty()) return std::nullopt;
        auto a = q.front();
        q.pop_front();
        return a;
    }
};

}  // namespace kn::testing
