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

namespace kn::games {

// splitmix64: a small generator with the same numbers on every platform.
class Random {
public:
    explicit Random(std::uint64_t seed) : state_(seed) {}
    std::uint64_t Next() {
        std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    int Below(int n) { return static_cast<int>(Next() % static_cast<std::uint64_t>(n)); }

private:
    std::uint64_t state_;
};

struct GameSetup {
    int size = 15;          // field columns and rows
    int level = 2;          // SkillLevel
    bool bistr = false;     // the best-speed switch
    int humanSide = 1;      // 1: the human plays Red, 2: Green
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
