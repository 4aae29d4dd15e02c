// Fuzz target: any bytes as an SGF record, imported through the file menu
// over a game in progress. Either the record is refused with one message
// (valid UTF-8, naming what and where) and the game in progress stays
// exactly as it was, or it becomes a two-player game that keeps every rule
// of the position, one dot per turn, that exports again (on fields up to
// 52) to a record importing as the same game, and that saves to a .knv file
// the loader takes. A broken rule aborts.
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
#include "game/sgf_commands.h"
#include "history/saved_game.h"
#include "history/sgf.h"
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

void Require(bool holds, const char* rule) { Require(holds ? std::string() : std::string(rule), "importing"); }

bool ValidUtf8(std::string_view t) {
    for (std::size_t i = 0; i < t.size(); ++i) {
        const unsigned char b = static_cast<unsigned char>(t[i]);
        std::size_t more = b < 0x80 ? 0 : (b & 0xE0) == 0xC0 ? 1 : (b & 0xF0) == 0xE0 ? 2 : (b & 0xF8) == 0xF0 ? 3 : 9;
        if (more == 9 || i + more >= t.size() + (more == 0)) return false;
        for (; more > 0; --more)
            if ((static_cast<unsigned char>(t[++i]) & 0xC0) != 0x80) return false;
    }
    return true;
}

bool SameLog(const GameState& a, const GameState& b) {
    if (a.FieldCols != b.FieldCols || a.HistoryCount != b.HistoryCount || a.HistoryPos != b.HistoryPos) return false;
    for (int t = 1; t <= a.HistoryCount; ++t)
        for (int side = 1; side <= 2; ++side)
            if (a.MoveLogX[t][side] != b.MoveLogX[t][side] || a.MoveLogY[t][side] != b.MoveLogY[t][side]) return false;
    return a.CapturedRed == b.CapturedRed && a.CapturedGreen == b.CapturedGreen;
}

// The game in progress every record is imported over, and its window.
struct World {
    std::unique_ptr<GameState> s = std::make_unique<GameState>();
    std::unique_ptr<GameState> start = std::make_unique<GameState>();
    std::unique_ptr<GameState> parsed = std::make_unique<GameState>();
    std::unique_ptr<GameState> again = std::make_unique<GameState>();
    checks::CheckingHost host;
    checks::CheckedPlay play{*s, host};
    fuzzing::TempFolder folder{"krannovelt-fuzz-sgf-"};  // removed when the run ends
    std::string file;
    std::string panel0, panel1, caption;

    World() {
        file = (folder.Path() / "input.sgf").string();
        // Against the computer on 12 x 12, three turns, one stepped back.
        play.Start();
        host.sizeAnswers.push_back("12");
        Require(play.NewGame(), "set-up");
        for (const auto& m : {std::pair{5, 5}, std::pair{6, 7}, std::pair{8, 4}})
            Require(play.PressAt(MouseButton::Left, m.first, m.second), "set-up");
        Require(play.Undo(), "set-up");
        *start = *s;
        panel0 = host.PanelText(0);
        panel1 = host.PanelText(1);
        caption = host.Caption();
    }

    void Restore() {
        *s = *start;
        host.SetChecked(MenuItem::ProtKomp, true);
        host.SetEnabled(MenuItem::Redaktor, false);
        host.SetChecked(MenuItem::Redaktor, false);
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
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);

    *w.parsed = *w.s;
    std::string message;
    const bool valid = ImportSgf(bytes, *w.parsed, message);
    if (!valid) {
        Require(!message.empty() && ValidUtf8(message), "a refusal has a message in UTF-8");
        Require(checks::StateDifference(*w.parsed, *w.s), "a refused record, parsed");
    }

    if (!WriteFile(w.file, data, size)) std::abort();
    w.host.openName = w.file;
    ImportSgfClick(*w.s, w.host);
    if (!valid) {
        Require(w.host.messages.size() == 1 && w.host.messages[0] == message, "a refusal shows its message once");
        Require(checks::StateDifference(*w.start, *w.s), "a refused record");
        Require(w.host.PanelText(0) == w.panel0 && w.host.PanelText(1) == w.panel1 && w.host.Caption() == w.caption &&
                    w.host.Checked(MenuItem::ProtKomp),
                "a refused record leaves the status bar, the caption and the mode");
        return 0;
    }

    GameState& s = *w.s;
    const GameState& p = *w.parsed;
    Require(w.host.messages.empty(), "a record imports without a message");
    Require(SameLog(s, p), "the window's game is the record's");
    Require(s.HistoryPos == s.HistoryCount && s.LastWasTurn == 0, "the log counters of an import");
    for (int t = 1; t <= s.HistoryCount; ++t)
        Require((s.MoveLogX[t][1] == 0) != (s.MoveLogX[t][2] == 0), "one dot per turn");
    Require(!w.host.Checked(MenuItem::ProtKomp) && !w.host.Checked(MenuItem::Redaktor), "two players after an import");
    Require(w.host.PanelText(0) == text::TurnText(s.CurrentPlayer), "the turn panel after an import");
    Require(w.host.PanelText(1) == text::ScoreText(s.CapturedRed, s.CapturedGreen), "the score after an import");
    Require(w.play.Position(true), "importing");

    // Exported again it imports as the same game.
    std::string record;
    if (SgfText(s, PlayersOf(s, w.host), "2026-12-25", record, message)) {
        *w.again = *w.start;
        Require(ImportSgf(record, *w.again, message), "an exported import imports again");
        Require(SameLog(*w.again, s), "an exported import comes back the same");
    } else {
        Require(s.FieldCols > kMaxSgfField, "only a field above 52 is refused on export");
    }
    // Saved, it loads.
    *w.again = *w.start;
    Require(ParseSavedGame(SavedGameText(s), *w.again) && SameLog(*w.again, s), "an import saves and loads");
    return 0;
}
