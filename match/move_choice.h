// The players that think inside this program: the window's two levels and
// the strong engine, asked "which dot would side play here?" about a game
// played by the game's rules (GameRecord).
//
// The levels answer as they do in the window: the last dot played is taken
// as the human's dot of the turn (PlacedCol, PlacedRow), the other side of
// the one asked for as the human (CurrentPlayer), the level's reply worked
// out by PickReply with the best-speed switch off and mended as
// ChooseComputerDot mends it (the first free crossing of the field when the
// tactics end on one that cannot be played). So on the dots of a game
// against the computer they answer exactly that game's replies. Time and
// playout budgets are not theirs to follow, and are ignored. The levels
// never move first in the window; asked about an empty field, they answer
// its centre.
//
// The strong engine keeps its tree from one question to the next; Forget
// drops it for a new game.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "core/platform.h"
#include "engine/tuning.h"
#include "match/game_record.h"

namespace kn::strong {
class Engine;
}

namespace kn::match {

enum class EngineKind { Level2, Level3, Strong };

// What one question may spend: a time budget, or a fixed playout count
// (when not 0) with a seed; threads for the strong engine (0: as many as
// the machine has, up to its limit) and its search's settings. stop (not
// owned, may be null): once it is true the think ends at once, the strong
// engine with the best dot it has found, a level with the crossing its
// search had reached (mended to a free one), so the answer is still a dot
// that can be played.
struct Budget {
    int timeMs = 1000;
    std::uint64_t playouts = 0;
    std::uint64_t seed = 1;
    int threads = 0;
    strong::Tuning tuning;
    const std::atomic<bool>* stop = nullptr;
};

class MoveChooser {
public:
    // helperThreads caps the levels' helper threads (-1: as many as the
    // machine offers); their answers are the same with any number.
    explicit MoveChooser(EngineKind kind, int helperThreads = -1);
    ~MoveChooser();
    MoveChooser(const MoveChooser&) = delete;
    MoveChooser& operator=(const MoveChooser&) = delete;

    EngineKind Kind() const { return kind_; }

    // The dot side (1 Red, 2 Green) would play in g's position, from 1;
    // false when no free crossing is left.
    bool Choose(const GameRecord& g, int side, const Budget& budget, int& col, int& row);

    // A new game: the strong engine's tree is dropped.
    void Forget();

private:
    bool ChooseStrong(const GameRecord& g, int side, const Budget& budget, int& col, int& row);

    EngineKind kind_;
    HelperHandle helpers_;
    std::unique_ptr<strong::Engine> strong_;  // made when first asked
};

}  // namespace kn::match
