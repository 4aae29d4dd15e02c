// A game played dot by dot by the game's own rules, for the engine mode and
// the match runner.
//
// Every dot goes through the turn cycle's PlaceDot on a GameState, with the
// steps a press makes around the human's dot: the Area grown, the candidates
// rebuilt, the dot placed with its captures, the candidates marked around
// it, the score recounted. So the board, the chains, the Area, the
// candidates and the score are exactly the ones the window would hold after
// the same dots, and the computer's levels and the strong engine can be
// asked about the position as they are in the window.
//
// Dots are logged in turns as in a game against the computer: a dot opens a
// new log record unless the last record holds one dot only, of the other
// colour, in which case it joins it. A record whose first dot is Green says
// so (MoveLogFirst 2), so the full redraw and a saved file replay the dots
// in the order they were played. Red and Green taking turns thus give one
// record per pair of dots, the shape of the window's own games; either
// colour may also play several dots in a row, as in the editing mode.
//
// Undo takes back the last dot and rebuilds the position by replaying the
// others in order on a fresh state, so that after an undo the game is the
// game played without that dot.
#pragma once

#include <array>
#include <memory>

#include "core/game_state.h"
#include "core/platform.h"

namespace kn::match {

struct PlayedDot {
    std::uint8_t side = 0, col = 0, row = 0;
};

class GameRecord {
public:
    // A new game on a size x size field; size must be kMinField..kMaxField.
    explicit GameRecord(int size = 15);
    GameRecord(const GameRecord& other);
    GameRecord& operator=(const GameRecord& other);

    // Forgets the game and starts an empty one on a size x size field.
    // False (nothing changed) for a size outside kMinField..kMaxField.
    bool NewGame(int size);

    // True when (col, row), from 1, is a free crossing of the field.
    bool Free(int col, int row) const;
    // Puts side's dot (1 Red, 2 Green) at (col, row); false, with nothing
    // changed, for another side or a crossing that is not free.
    bool Play(int side, int col, int row);
    // The same, drawing the dot and its captures on canvas (an outline
    // recorder, say) instead of on nothing.
    bool Play(int side, int col, int row, Canvas& canvas);
    // Takes back the last dot; false when there is none.
    bool Undo();

    const GameState& State() const { return *state_; }
    int Size() const { return state_->FieldCols; }
    int DotCount() const { return count_; }
    int DotsOf(int side) const { return side == 1 || side == 2 ? perSide_[side] : 0; }
    // The last dot played; side 0 when none was.
    PlayedDot LastDot() const { return count_ > 0 ? dots_[count_ - 1] : PlayedDot{}; }
    const PlayedDot& DotAt(int i) const { return dots_[i]; }
    bool Full() const { return BoardFull(*state_); }

private:
    void PlaceInLog(int side, int col, int row, Canvas& canvas);

    std::unique_ptr<GameState> state_;
    // The dots in the order played: one per free crossing at most.
    std::array<PlayedDot, kMaxTurns> dots_{};
    int count_ = 0;
    int perSide_[3] = {0, 0, 0};
    NullCanvas canvas_;
};

}  // namespace kn::match
