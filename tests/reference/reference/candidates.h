// Candidate crossings and trial dots.
#pragma once

#include "core/game_state.h"

namespace kn::reference {

// (col, row) loses its candidate mark; its free 8-neighbours gain one.
void MarkCandidatesAround(GameState& s, int col, int row);

// Board[col][row] already holds side: joins the dot and, when it may close a
// ring, runs the four trial captures; returns the dots they capture.
int CountTrialCapture(GameState& s, int col, int row, int side);

// Rebuilds Candidates over the Area from the board (the start of a press).
void RebuildCandidates(GameState& s);

// Saves Board, Candidates, Chains and NextChain whole and puts them back
// when it goes out of scope.
class TrialFrame {
public:
    explicit TrialFrame(GameState& s);
    ~TrialFrame();
    TrialFrame(const TrialFrame&) = delete;
    TrialFrame& operator=(const TrialFrame&) = delete;

private:
    GameState& s_;
    CellTable board_;
    CellTable candidates_;
    ChainTable chains_;
    std::uint16_t nextChain_;
};

}  // namespace kn::reference
