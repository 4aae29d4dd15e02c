// The service and field menus: new game, play modes, level, speed, zoom.
#include "game/menu_commands.h"

#include <algorithm>
#include <string>

#include "core/texts.h"
#include "view/field.h"
#include "view/redraw.h"

namespace kn {

namespace {

// The size box's text as a number: digits only, saturating well above every
// size the box could take, so that no length of input can overflow.
bool SizeNumber(const std::string& t, int& n) {
    if (t.empty()) return false;
    constexpr int kSaturated = 100000;
    int v = 0;
    for (char ch : t) {
        if (ch < '0' || ch > '9') return false;
        v = std::min(v * 10 + (ch - '0'), kSaturated);
    }
    n = v;
    return true;
}

void Zoom(GameState& s, Host& host, int step) {
    s.CellStep = static_cast<std::uint8_t>(s.CellStep + step);
    s.DotSize = static_cast<std::uint8_t>(s.CellStep / 4);
    if (s.DotSize <= 2) s.DotSize = 3;
    DrawField(s, host, s.FieldShown == 1);
    s.FieldShown = 1;
    RedrawAll(s, host);
}

}  // namespace

void ProtKompClick(GameState& s, Host& host) {
    if (host.Checked(MenuItem::ProtKomp)) {
        host.SetChecked(MenuItem::ProtKomp, false);
        host.SetEnabled(MenuItem::Redaktor, true);
        return;
    }
    host.SetChecked(MenuItem::ProtKomp, true);
    host.SetEnabled(MenuItem::Redaktor, false);
    host.SetChecked(MenuItem::Redaktor, false);
    host.SetPanelText(0, text::TurnText(s.CurrentPlayer));
}

void RedaktorClick(GameState& s, Host& host) {
    // Editing can only be chosen out of play between two humans.
    if (host.Checked(MenuItem::ProtKomp) || !host.Enabled(MenuItem::Redaktor)) return;
    if (host.Checked(MenuItem::Redaktor)) {
        host.SetChecked(MenuItem::Redaktor, false);
        host.SetPanelText(0, s.CurrentPlayer == 1 ? text::kRedToMoveSingular : text::kGreensToMove);
        return;
    }
    host.SetChecked(MenuItem::Redaktor, true);
    host.SetChecked(MenuItem::ProtKomp, false);
    host.SetPanelText(0, text::kEitherPlayer);
}

void BistrClick(GameState&, Host& host) { host.SetChecked(MenuItem::Bistr, !host.Checked(MenuItem::Bistr)); }

void LevelClick(GameState& s, Host& host, const Level& level) {
    for (const Level& other : kLevels) host.SetChecked(other.item, &other == &level);
    s.SkillLevel = static_cast<std::uint8_t>(level.number);
}

void Na2Click(GameState& s, Host& host) { LevelClick(s, host, *FindLevel(2)); }

void Na3Click(GameState& s, Host& host) { LevelClick(s, host, *FindLevel(3)); }

void NewGClick(GameState& s, Host& host) {
    if (!host.Confirm(text::kNewGameQuestion)) return;
    const std::string prompt = std::string(text::kSizePrompt) + std::to_string(kMaxField);
    // The box comes back until a size in range is entered; cancelling enters
    // the default text, the current FieldCols.
    for (;;) {
        const std::string answer = host.InputBox(text::kSizeCaption, prompt, std::to_string(s.FieldCols));
        int n = 0;
        if (!SizeNumber(answer, n)) continue;
        // A refused number that fits becomes the next box's default.
        if (n <= 254) s.FieldCols = static_cast<std::uint8_t>(n);
        if (n >= kMinField && n <= kMaxField) {
            s.FieldRows = static_cast<std::uint8_t>(n);
            break;
        }
    }
    DrawField(s, host, false);
}

void ShagVvClick(GameState& s, Host& host) {
    if (s.CellStep >= 35) return;
    Zoom(s, host, +1);
}

void ShagVnClick(GameState& s, Host& host) {
    if (s.CellStep <= 5) return;
    Zoom(s, host, -1);
}

}  // namespace kn
