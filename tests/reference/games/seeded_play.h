// Seeded games against the computer, for comparing the fast computer with
// the reference and for timing them.
//
// A seeded human presses mostly next to the dots already on the field and
// now and then anywhere; the same seed always gives the same presses for
// the same positions. The game runs through the window's own handlers.
#pragma once

#include <cstdint>
#include <functional>

#include "core/game_state.h"
#include "core/platform.h"
#include "support/seeded_random.h"

namespace kn::games {

using Random = testing::SeededRandom;

struct GameSetup {
    int size = 15;       // field columns and rows
    int level = 2;       // SkillLevel
    bool bistr = false;  // the best-speed switch
    int humanSide = 1;   // 1: the human plays Red, 2: Green
    std::uint64_t seed = 1;
};

// The host of a seeded game: the menus as the window has them, dialogs
// answered with OK, no drawing.
class GameHost : public BasicHost {
public:
    // Called with the game as the computer starts to think (the human's
    // dot placed, the reply not yet chosen) and as it has placed its reply.
    std::function<void(const GameState&)> onThinking, onReplied;
    const GameState* game = nullptr;

    void SetCaption(const std::string& text) override;
};

// A new game in the given setup, the window created and painted once.
void StartGame(GameState& s, GameHost& host, const GameSetup& setup);

// The seeded human's next crossing: a free crossing, mostly within two
// crossings of a dot on the field. False when the field is full.
bool NextPress(const GameState& s, Random& random, int& col, int& row);

// One press of the human at (col, row) through the window's handler.
void Press(GameState& s, Host& host, int col, int row);

}  // namespace kn::games
