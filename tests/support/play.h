// Helpers that drive the game through presses, as the window does.
#pragma once

#include <cstring>
#include <initializer_list>
#include <utility>

#include "core/game_state.h"
#include "game/main_window.h"
#include "game/turn_cycle.h"
#include "support/recording_canvas.h"
#include "view/field.h"

namespace kn::testing {

inline void Press(GameState& s, Host& host, int c, int r, MouseButton b = MouseButton::Left) {
    FormMouseDown(s, host, b, CrossingPixel(s, c), CrossingPixel(s, r));
}

// A started window: created and painted once, in the given mode.
inline void StartTwoHumans(GameState& s, FakeHost& host) {
    FormCreate(s, host);
    FormPaint(s, host);
    host.SetChecked(MenuItem::ProtKomp, false);
    host.SetEnabled(MenuItem::Redaktor, true);
}

inline void PlayAll(GameState& s, Host& host, std::initializer_list<std::pair<int, int>> presses) {
    for (auto [c, r] : presses) Press(s, host, c, r);
}

inline bool SameBoard(const GameState& a, const GameState& b) {
    return std::memcmp(a.Board, b.Board, sizeof a.Board) == 0;
}

}  // namespace kn::testing
