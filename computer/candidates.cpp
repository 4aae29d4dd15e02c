/*
 * Keeps track of the empty crossings that touch an occupied one, and lets a caller try a dot and
 * undo it. The flags are either updated around one crossing or worked out afresh over the whole
 * Area. A trial capture works on the game state itself, so a TrialFrame made beforehand has to put
 * the position back when it goes out of scope.
 */
#include "computer/candidates.h"

#include <cstring>

#include "capture/capture.h"
#include "capture/chains.h"
#include "core/neighbours.h"

namespace kn {

void MarkCandidatesAround(GameState& s, int col, int row) {
    s.Candidates[col][row] = 0;
    for (int k = 0; k < 8; ++k) {
        const int c = col + kRingCol[k], r = row + kRingRow[k];
        if (s.Board[c][r] == CellEmpty) s.Candidates[c][r] = 1;
    }
}

int CountTrialCapture(GameState& s, int col, int row, int side) {
    // A dot that JoinDot answers false for counts as capturing nothing, without a capture search.
    if (!JoinDot(s, col, row, side)) return 0;
    // A trial draws nothing.
    NullCanvas canvas;
    return CaptureAround(s, canvas, col, row, side, false);
}

void RebuildCandidates(GameState& s) {
    std::memset(s.Candidates, 0, sizeof s.Candidates);
    for (int c = s.AreaLeft; c <= s.AreaRight; ++c) {
        for (int r = s.AreaTop; r <= s.AreaBottom; ++r) {
            if (s.Board[c][r] != CellEmpty) continue;
            for (int k = 0; k < 8; ++k) {
                // Reads one crossing beyond the Area on each side, so the Area must stay off the
                // table's edge.
                if (s.Board[c + kRingCol[k]][r + kRingRow[k]] != CellEmpty) {
                    s.Candidates[c][r] = 1;
                    break;
                }
            }
        }
    }
}

TrialFrame::TrialFrame(GameState& s) : s_(s), nextChain_(s.NextChain) {
    std::memcpy(board_, s.Board, sizeof board_);
    std::memcpy(candidates_, s.Candidates, sizeof candidates_);
    std::memcpy(chains_, s.Chains, sizeof chains_);
}

TrialFrame::~TrialFrame() {
    std::memcpy(s_.Board, board_, sizeof board_);
    std::memcpy(s_.Candidates, candidates_, sizeof candidates_);
    std::memcpy(s_.Chains, chains_, sizeof chains_);
    s_.NextChain = nextChain_;
}

}  // namespace kn
