// Fuzz target: any bytes as a saved-game file, loaded through the file menu
// over a game in progress. Either the file is refused with "Неправильный
// файл" and the game in progress stays exactly as it was, or it loads as a
// game that keeps every rule of the position: at its own position, at the
// later turns of its log stepped forward to, after a press, and after saving
// and loading it again. A broken rule aborts.
//
// The files run up to the size limit of a saved game (tools/fuzz.sh sets
// -max_len one byte over it); the seeds include the long games of
// bench/positions/ (fuzz/make_seeds.py copies them).
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include "core/game_state.h"
#include "core/texts.h"
#include "game/menu_commands.h"
#include "history/saved_game.h"
#include "support/checked_play.h"
#include "support/checking_host.h"
#include "temp_folder.h"

namespace {

using namespace kn;

void Require(const std::string& fault, const char* action) {
    if (fault.empty()) return;
    std::fprintf(stderr, "broken rule after %s: %s\n", action, fault.c_str());
    std::abort();
}

void Require(bool holds, const char* rule) { Require(holds ? std::string() : std::string(rule), "loading"); }

// The game in progress every input is loaded over, and its window.
struct World {
    std::unique_ptr<GameState> s = std::make_unique<GameState>();
    std::unique_ptr<GameState> start = std::make_unique<GameState>();
    std::unique_ptr<GameState> before = std::make_unique<GameState>();
    std::unique_ptr<GameState> parsed = std::make_unique<GameState>();
    checks::CheckingHost host;
    checks::CheckedPlay play{*s, host};
    fuzzing::TempFolder folder{"krannovelt-fuzz-load-"};  // removed when the run ends
    std::string file;
    std::string panel0, panel1, caption;

    World() {
        file = (folder.Path() / "input.knv").string();

        // Two humans on 12 x 12: a Red ring takes a Green dot, two more
        // turns, one of them stepped back over, and a zoom step.
        play.Start();
        Require(play.Menu(ProtKompClick, "Против Компьютера"), "set-up");
        host.sizeAnswers.push_back("12");
        Require(play.NewGame(), "set-up");
        const int moves[][2] = {{5, 4}, {5, 5}, {4, 5}, {1, 1}, {6, 5}, {1, 3}, {5, 6}, {8, 8}, {9, 9}};
        for (const auto& m : moves) Require(play.PressAt(MouseButton::Left, m[0], m[1]), "set-up");
        Require(play.Undo(), "set-up");
        Require(play.Menu(ShagVvClick, "Больше"), "set-up");
        if (s->CapturedGreen != 1 || s->HistoryPos + 1 != s->HistoryCount) std::abort();
        *start = *s;
        panel0 = host.PanelText(0);
        panel1 = host.PanelText(1);
        caption = host.Caption();
    }

    void Restore() {
        *s = *start;
        host.SetPanelText(0, panel0);
        host.SetPanelText(1, panel1);
        host.SetCaption(caption);
        host.messages.clear();
    }
};

World& TheWorld() {
    static World world;
    return world;
}

bool WriteFile(const std::string& path, const std::uint8_t* data, std::size_t size) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    const bool ok = std::fwrite(data, 1, size, f) == size;
    return std::fclose(f) == 0 && ok;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    World& w = TheWorld();
    w.Restore();
    if (!WriteFile(w.file, data, size)) std::abort();
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);

    *w.parsed = *w.s;
    const bool valid = ParseSavedGame(bytes, *w.parsed);
    if (!valid) Require(checks::StateDifference(*w.parsed, *w.s), "a refused parse");

    *w.before = *w.s;
    w.host.openName = w.file;
    LoadGClick(*w.s, w.host);
    if (!valid) {
        Require(w.host.messages.size() == 1 && w.host.messages[0] == text::kBadFile,
                "a refused file is answered with exactly \"Неправильный файл\"");
        Require(checks::StateDifference(*w.before, *w.s), "a refused file");
        Require(w.host.PanelText(0) == w.panel0 && w.host.PanelText(1) == w.panel1 && w.host.Caption() == w.caption,
                "a refused file leaves the status bar and the caption");
        return 0;
    }

    const GameState& p = *w.parsed;
    GameState& s = *w.s;
    Require(w.host.messages.empty(), "a valid file loads without a message");
    Require(s.FieldCols == p.FieldCols && s.FieldRows == p.FieldRows, "the file's field size");
    Require(s.HistoryCount == p.HistoryCount && s.HistoryPos == p.HistoryPos, "the file's log counters");
    Require(checks::LogDifference(p, s, s.HistoryCount), "the file's log");
    Require(s.CurrentPlayer == p.CurrentPlayer && s.LastPlayer == p.LastPlayer, "the side to move after loading");
    Require(s.LastWasTurn == 0, "LastWasTurn after loading");
    Require(w.host.Caption() == w.file, "the caption names the file");
    Require(w.host.PanelText(0) == text::TurnText(s.CurrentPlayer), "the turn panel after loading");
    Require(w.host.PanelText(1) == text::ScoreText(s.CapturedRed, s.CapturedGreen), "the score after loading");
    Require(w.play.Position(true), "loading");

    // Every later turn of the log can be stepped to. Each step redraws and
    // checks the whole log, so on a long log only the first few are taken:
    // the steps together replay at most this many turns (some seconds on a
    // 63 x 63 game full of captures), however the file sets HistoryPos.
    constexpr long kStepWork = 10000;
    for (long work = 0; s.HistoryPos < s.HistoryCount && work < kStepWork; work += s.HistoryCount)
        Require(w.play.Redo(), "stepping forward through a loaded log");
    // The loaded game plays on.
    for (int c = 1; c <= s.FieldCols && !BoardFull(s); ++c) {
        int r = 1;
        while (r <= s.FieldRows && s.Board[c][r] != CellEmpty) ++r;
        if (r <= s.FieldRows) {
            Require(w.play.PressAt(MouseButton::Left, c, r), "a press on a loaded game");
            break;
        }
    }
    // And saves to a file that loads back as the same game.
    Require(w.play.SaveAndLoad(nullptr), "saving a loaded game");
    return 0;
}
