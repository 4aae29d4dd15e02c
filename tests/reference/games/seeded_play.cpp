/*
 * Plays a human's side against the computer through the window's handlers, with crossings drawn
 * from a seeded generator. StartGame comes first, since it ties the host to the state and paints
 * the field; NextPress then picks a crossing and Press clicks it. The computer's progress is seen
 * only through the captions it sets.
 */
#include "games/seeded_play.h"

#include <vector>

#include "core/levels.h"
#include "core/texts.h"
#include "game/main_window.h"
#include "game/turn_cycle.h"
#include "view/field.h"

namespace kn::games {

// Without a game the caption goes to the base host alone, and a callback left empty is skipped.
// The callbacks get the live state, not a copy.
void GameHost::SetCaption(const std::string& text) {
    BasicHost::SetCaption(text);
    if (game == nullptr) return;
    if (text == text::kThinking && onThinking) onThinking(*game);
    if (text == text::kYourMove && onReplied) onReplied(*game);
}

void StartGame(GameState& s, GameHost& host, const GameSetup& setup) {
    host.game = &s;
    FormCreate(s, host);
    s.FieldCols = static_cast<std::uint8_t>(setup.size);
    s.FieldRows = static_cast<std::uint8_t>(setup.size);
    FormPaint(s, host);  // the first paint resets the game for the size
    s.SkillLevel = static_cast<std::uint8_t>(setup.level);
    for (const Level& level : kLevels) host.SetChecked(level.item, level.number == setup.level);
    host.SetChecked(MenuItem::Bistr, setup.bistr);
    host.SetChecked(MenuItem::ProtKomp, true);
    s.CurrentPlayer = static_cast<std::uint8_t>(setup.humanSide);
}

bool NextPress(const GameState& s, Random& random, int& col, int& row) {
    std::vector<int> dots, free;
    for (int c = 1; c <= s.FieldCols; ++c) {
        for (int r = 1; r <= s.FieldRows; ++r) {
            const std::uint8_t code = s.Board[c][r];
            // Packs a crossing into one int; r stays below kTableSize, so division and remainder
            // give c and r back.
            if (code == CellEmpty) free.push_back(c * kTableSize + r);
            if (code == CellRed || code == CellGreen) dots.push_back(c * kTableSize + r);
        }
    }
    if (free.empty()) return false;
    // Mostly next to a dot, the way people play; sometimes anywhere.
    if (!dots.empty() && random.Below(10) < 8) {
        for (int attempt = 0; attempt < 24; ++attempt) {
            const int dot = dots[random.Below(static_cast<int>(dots.size()))];
            // One try in four reaches 2 crossings, the others 1. With reach 1, Below(3) - 1 gives
            // an offset of -1, 0 or 1; with reach 2 it is -2 to 2.
            const int reach = random.Below(4) == 0 ? 2 : 1;
            const int c = dot / kTableSize + random.Below(2 * reach + 1) - reach;
            const int r = dot % kTableSize + random.Below(2 * reach + 1) - reach;
            // The field check must come first: a dot in column 1 with offset -2 gives column -1,
            // outside the table.
            if (OnField(s, c, r) && s.Board[c][r] == CellEmpty) {
                col = c;
                row = r;
                return true;
            }
        }
    }
    const int pick = free[random.Below(static_cast<int>(free.size()))];
    col = pick / kTableSize;
    row = pick % kTableSize;
    return true;
}

void Press(GameState& s, Host& host, int col, int row) {
    FormMouseDown(s, host, MouseButton::Left, CrossingPixel(s, col), CrossingPixel(s, row));
}

}  // namespace kn::games
