// Games for the computer's tests, built through the window's own handlers:
// dots of either colour placed with presses in editing mode, then presses
// against the computer. The log, the chains and the candidate map are then
// exactly what the game itself would hold.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <utility>

#include "computer/reply_state.h"
#include "core/game_state.h"
#include "core/levels.h"
#include "game/main_window.h"
#include "game/turn_cycle.h"
#include "support/recording_canvas.h"

namespace kn::testing {

using Crossing = std::pair<int, int>;

struct Game {
    GameState s;
    FakeHost host;

    explicit Game(int level = 2, int size = 15) {
        FormCreate(s, host);
        s.FieldCols = static_cast<std::uint8_t>(size);
        s.FieldRows = static_cast<std::uint8_t>(size);
        FormPaint(s, host);  // the first paint resets the game for the size
        SetLevel(level);
    }

    void SetLevel(int level) {
        s.SkillLevel = static_cast<std::uint8_t>(level);
        for (const Level& row : kLevels) host.SetChecked(row.item, row.number == level);
    }

    static int Px(int n) { return n * 20 + 3; }

    // Editing mode: a left press places Red, a right press Green.
    void Edit(int side, std::initializer_list<Crossing> dots) {
        host.SetChecked(MenuItem::ProtKomp, false);
        host.SetChecked(MenuItem::Redaktor, true);
        for (const auto& [c, r] : dots)
            FormMouseDown(s, host, side == 1 ? MouseButton::Left : MouseButton::Right, Px(c), Px(r));
    }

    // From now on the human plays `side` against the computer.
    void HumanPlays(int side) {
        host.SetChecked(MenuItem::Redaktor, false);
        host.SetChecked(MenuItem::ProtKomp, true);
        s.CurrentPlayer = static_cast<std::uint8_t>(side);
    }

    // The human's press at (c, r); returns the computer's reply from the log
    // ((0, 0) when the press placed nothing or got no reply).
    Crossing Press(int c, int r) {
        const int before = s.HistoryCount;
        FormMouseDown(s, host, MouseButton::Left, Px(c), Px(r));
        if (s.HistoryCount == before) return {0, 0};
        const int computer = Opponent(s.CurrentPlayer);
        return {s.MoveLogX[s.HistoryCount][computer], s.MoveLogY[s.HistoryCount][computer]};
    }

    // The state a reply starts from after the last press: busy, with a
    // reply state for the computer's side.
    GameState ThinkingCopy() const {
        GameState copy = s;
        copy.ComputerBusy = 1;
        return copy;
    }
};

// A reply state as a reply starts it (allocated: it is large).
inline std::unique_ptr<ReplyState> NewReply(const GameState& s) {
    auto rs = std::make_unique<ReplyState>();
    rs->Opponent = Opponent(s.CurrentPlayer);
    return rs;
}

inline bool SamePosition(const GameState& a, const GameState& b) {
    return std::memcmp(a.Board, b.Board, sizeof a.Board) == 0 &&
           std::memcmp(a.Candidates, b.Candidates, sizeof a.Candidates) == 0 &&
           std::memcmp(a.Chains, b.Chains, sizeof a.Chains) == 0 && a.NextChain == b.NextChain;
}

}  // namespace kn::testing
