// The small platform layer the game logic draws and talks through.
//
// The logic never sees Qt. It paints on a Canvas (pen, brush, rectangles,
// ellipses, lines) and asks a Host for everything else a window offers: the
// two status panels, the caption, the menu items' Checked/Enabled states,
// the progress bar, message and input boxes, file dialogs and letting
// pending window events run. The window implements both over Qt; tests and
// the command-line tool use plain in-memory versions (BasicHost below).
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace kn {

struct Color {
    std::uint8_t r = 0, g = 0, b = 0;
    friend bool operator==(Color, Color) = default;
};

// The colour names the field is described in.
inline constexpr Color clRed{255, 0, 0};
inline constexpr Color clGreen{0, 128, 0};
inline constexpr Color clGray{128, 128, 128};
inline constexpr Color clWhite{255, 255, 255};
inline constexpr Color clBlack{0, 0, 0};
inline constexpr Color cl3DLight{227, 227, 227};
inline constexpr Color clBtnFace{240, 240, 240};
inline constexpr Color clNavy{0, 0, 128};
inline constexpr Color clBlue{0, 0, 255};

enum class BrushStyle { Solid, Clear };

// A drawing surface with the pen and brush model of the field's painting
// code. Rectangle and Ellipse from (x1, y1) to (x2, y2) cover the pixels
// x1..x2-1 and y1..y2-1; the pen outlines them, the brush fills them unless
// its style is Clear. LineTo draws from the pen position to (x, y) and
// moves the pen there. Pen and brush state lives here; the primitives are
// what a concrete surface implements.
class Canvas {
public:
    virtual ~Canvas() = default;

    void SetPenColor(Color c) { penColor_ = c; }
    void SetPenWidth(int w) {
        penWidth_ = w;
        PenWidthChanged(w);
    }
    // Setting a colour on a clear brush makes it solid again.
    void SetBrushColor(Color c) {
        brushColor_ = c;
        brushStyle_ = BrushStyle::Solid;
    }
    void SetBrushStyle(BrushStyle s) { brushStyle_ = s; }
    Color PenColor() const { return penColor_; }
    int PenWidth() const { return penWidth_; }
    Color BrushColor() const { return brushColor_; }
    BrushStyle BrushStyleNow() const { return brushStyle_; }
    int PenX() const { return penX_; }
    int PenY() const { return penY_; }

    virtual void Rectangle(int x1, int y1, int x2, int y2) = 0;
    virtual void Ellipse(int x1, int y1, int x2, int y2) = 0;
    void MoveTo(int x, int y) {
        penX_ = x;
        penY_ = y;
    }
    void LineTo(int x, int y) {
        DrawLine(penX_, penY_, x, y);
        penX_ = x;
        penY_ = y;
    }

protected:
    virtual void DrawLine(int x1, int y1, int x2, int y2) = 0;
    // Lets a surface follow the drawing's structure (outlines are drawn
    // with a pen of width 3).
    virtual void PenWidthChanged(int) {}

private:
    Color penColor_ = clBlack;
    int penWidth_ = 1;
    Color brushColor_ = clWhite;
    BrushStyle brushStyle_ = BrushStyle::Solid;
    int penX_ = 0, penY_ = 0;
};

// A canvas that draws nothing, for trials and for headless replays.
class NullCanvas final : public Canvas {
public:
    void Rectangle(int, int, int, int) override {}
    void Ellipse(int, int, int, int) override {}

protected:
    void DrawLine(int, int, int, int) override {}
};

// The main window's menu items, by their form names.
enum class MenuItem {
    Failes,
    SaveG,
    LoadG,
    Servis,
    NewG,
    ProtKomp,
    Redaktor,
    Bistr,
    Level,
    Na2,
    Na3,
    Na4,  // «Сильный», below Na3
    Hody,
    Undo,
    Redo,
    LastDot,
    Podskaz,  // «Подсказка», below LastDot
    Pole,
    ShagVv,
    ShagVn,
    Vopros,
    Help,
    N1,
    ExportSgf,
    ImportSgf,  // in the file menu, below LoadG
    Razbor,     // «Разбор партии», in the moves menu below Podskaz
    Count
};
inline constexpr int kMenuItemCount = static_cast<int>(MenuItem::Count);

enum class MouseButton { Left, Right, Middle };

struct HelperTables;  // computer/helper_tables.h

// Where a host keeps the tables of the computer's helper threads from one
// reply to the next: making them, and the system handing out their pages
// afresh, costs more than many a search they help with. Only the computer
// sees inside. A copy starts empty, so that no two hosts share them.
class HelperHandle {
public:
    HelperHandle() = default;
    HelperHandle(const HelperHandle&) {}
    HelperHandle& operator=(const HelperHandle&) { return *this; }
    std::shared_ptr<HelperTables> tables;  // made by the first reply
};

namespace strong {
class Engine;  // engine/strong_engine.h
}

// Where a host keeps the strong level's engine from one reply to the next
// (its tree is reused below the dots played since), and what it may spend.
// Only the turn cycle sees inside the engine. A copy starts empty.
class EngineHandle {
public:
    EngineHandle() = default;
    EngineHandle(const EngineHandle& other) : timeMs(other.timeMs), playouts(other.playouts), threads(other.threads) {}
    EngineHandle& operator=(const EngineHandle& other) {
        timeMs = other.timeMs;
        playouts = other.playouts;
        threads = other.threads;
        return *this;
    }
    std::shared_ptr<strong::Engine> engine;  // made by the first reply
    // Thinking time per dot; 0 takes the level's own.
    int timeMs = 0;
    // A fixed playout count instead (tests: the same dot every time).
    std::uint64_t playouts = 0;
    // 0: as many threads as the machine has, up to the engine's limit.
    int threads = 0;
};

// Everything the game asks of its window besides drawing. Texts are UTF-8.
class Host {
public:
    virtual ~Host() = default;

    virtual Canvas& FieldCanvas() = 0;

    virtual void SetPanelText(int panel, const std::string& text) = 0;
    virtual std::string PanelText(int panel) const = 0;
    virtual void SetCaption(const std::string& text) = 0;
    virtual std::string Caption() const = 0;

    virtual bool Checked(MenuItem item) const = 0;
    virtual void SetChecked(MenuItem item, bool on) = 0;
    virtual bool Enabled(MenuItem item) const = 0;
    virtual void SetEnabled(MenuItem item, bool on) = 0;

    virtual void SetProgress(int position) = 0;  // 0..100
    virtual int Progress() const = 0;

    // The field's painted size changed: the window sizes its client area to
    // the field plus the progress bar and status bar below it.
    virtual void SetFieldSize(int widthPx, int heightPx) = 0;

    // Modal boxes. Confirm shows OK and Cancel and is true only for OK.
    virtual void ShowMessage(const std::string& text) = 0;
    virtual bool Confirm(const std::string& text) = 0;
    // Returns the edited text, or defaultText when cancelled.
    virtual std::string InputBox(const std::string& caption, const std::string& prompt,
                                 const std::string& defaultText) = 0;
    virtual std::optional<std::string> AskSaveFileName() = 0;
    virtual std::optional<std::string> AskOpenFileName() = 0;
    // The same dialogs for SGF records; by default the ones above.
    virtual std::optional<std::string> AskSgfSaveFileName() { return AskSaveFileName(); }
    virtual std::optional<std::string> AskSgfOpenFileName() { return AskOpenFileName(); }

    // Lets pending window events run; false once the window asked to close.
    virtual bool ProcessMessages() = 0;
    // Shows what was drawn so far, then waits (the last-dot flash).
    virtual void ShowAndWait(int milliseconds) = 0;

    // Where the computer keeps its helpers' tables between replies; null
    // when every reply makes its own.
    virtual HelperHandle* Helpers() { return nullptr; }
    // Where the strong level keeps its engine; null when every reply makes
    // its own.
    virtual EngineHandle* StrongEngine() { return nullptr; }
};

// A host that keeps every state in memory and answers dialogs from queues
// the caller fills; the base of the test fake and of the headless tool.
class BasicHost : public Host {
public:
    Canvas& FieldCanvas() override { return *canvas_; }
    void UseCanvas(Canvas& canvas) { canvas_ = &canvas; }

    void SetPanelText(int panel, const std::string& text) override { panels_.at(panel) = text; }
    std::string PanelText(int panel) const override { return panels_.at(panel); }
    void SetCaption(const std::string& text) override { caption_ = text; }
    std::string Caption() const override { return caption_; }

    bool Checked(MenuItem item) const override { return checked_[Index(item)]; }
    void SetChecked(MenuItem item, bool on) override { checked_[Index(item)] = on; }
    bool Enabled(MenuItem item) const override { return enabled_[Index(item)]; }
    void SetEnabled(MenuItem item, bool on) override { enabled_[Index(item)] = on; }

    void SetProgress(int position) override { progress_ = position; }
    int Progress() const override { return progress_; }
    void SetFieldSize(int widthPx, int heightPx) override {
        fieldWidth_ = widthPx;
        fieldHeight_ = heightPx;
    }
    int FieldWidth() const { return fieldWidth_; }
    int FieldHeight() const { return fieldHeight_; }

    void ShowMessage(const std::string&) override {}
    bool Confirm(const std::string&) override { return true; }
    std::string InputBox(const std::string&, const std::string&, const std::string& d) override { return d; }
    std::optional<std::string> AskSaveFileName() override { return std::nullopt; }
    std::optional<std::string> AskOpenFileName() override { return std::nullopt; }
    bool ProcessMessages() override { return true; }
    void ShowAndWait(int) override {}
    HelperHandle* Helpers() override { return &helpers_; }
    EngineHandle* StrongEngine() override { return &engine_; }

private:
    static int Index(MenuItem item) { return static_cast<int>(item); }

    NullCanvas nullCanvas_;
    Canvas* canvas_ = &nullCanvas_;
    std::array<std::string, 2> panels_{};
    std::string caption_ = "Krannovelt";
    std::array<bool, kMenuItemCount> checked_{};
    std::array<bool, kMenuItemCount> enabled_ = [] {
        std::array<bool, kMenuItemCount> all{};
        all.fill(true);
        return all;
    }();
    int progress_ = 0;
    int fieldWidth_ = 0, fieldHeight_ = 0;
    HelperHandle helpers_;
    EngineHandle engine_;
};

}  // namespace kn
