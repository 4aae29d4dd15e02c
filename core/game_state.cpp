/*
 * Sets up a fresh game state and keeps the figures derived from its board. After a reset the dots'
 * box is empty and the Area covers the whole field; GrowArea then takes one dot at a time and
 * draws the Area in around those seen so far. The capture totals are recounted from the cell
 * codes, not adjusted capture by capture.
 */
#include "core/game_state.h"

namespace kn {

void ResetGame(GameState& s) {
    s.NextChain = 1;
    // The box starts inside out, minimum past the field and maximum 0, so the first dot on the
    // field sets all four edges in GrowArea.
    s.DotsMinCol = static_cast<std::uint16_t>(s.FieldCols + 1);
    s.DotsMinRow = static_cast<std::uint16_t>(s.FieldRows + 1);
    s.DotsMaxCol = 0;
    s.DotsMaxRow = 0;
    s.AreaLeft = 1;
    s.AreaTop = 1;
    s.AreaRight = s.FieldCols;
    s.AreaBottom = s.FieldRows;
    s.CurrentPlayer = 1;
    s.LastWasTurn = 0;
    s.HistoryCount = 0;
    s.HistoryPos = 0;
    s.ComputerBusy = 0;
    for (int c = 0; c <= s.FieldCols + 1; ++c) {
        for (int r = 0; r <= s.FieldRows + 1; ++r) {
            s.Board[c][r] = CellEmpty;
            s.Chains[c][r][1] = 0;
            s.Chains[c][r][2] = 0;
            s.Candidates[c][r] = 0;
        }
    }
    s.CapturedRed = 0;
    s.CapturedGreen = 0;
}

bool BoardFull(const GameState& s) {
    for (int c = 1; c <= s.FieldCols; ++c)
        for (int r = 1; r <= s.FieldRows; ++r)
            if (s.Board[c][r] == CellEmpty) return false;
    return true;
}

void GrowArea(GameState& s, int c, int r) {
    if (c < s.DotsMinCol) s.DotsMinCol = static_cast<std::uint16_t>(c);
    if (c > s.DotsMaxCol) s.DotsMaxCol = static_cast<std::uint16_t>(c);
    if (r < s.DotsMinRow) s.DotsMinRow = static_cast<std::uint16_t>(r);
    if (r > s.DotsMaxRow) s.DotsMaxRow = static_cast<std::uint16_t>(r);
    // With dots in columns 1 to 5 of 15, the Area spans columns 1 to 6.
    s.AreaLeft = s.DotsMinCol == 1 ? 1 : static_cast<std::uint16_t>(s.DotsMinCol - 1);
    s.AreaTop = s.DotsMinRow == 1 ? 1 : static_cast<std::uint16_t>(s.DotsMinRow - 1);
    s.AreaRight = s.DotsMaxCol == s.FieldCols ? s.DotsMaxCol : static_cast<std::uint16_t>(s.DotsMaxCol + 1);
    s.AreaBottom = s.DotsMaxRow == s.FieldRows ? s.DotsMaxRow : static_cast<std::uint16_t>(s.DotsMaxRow + 1);
}

// Both totals restart at zero, so captured dots outside the rectangle drop out of the score.
void CountCaptured(GameState& s, int left, int top, int right, int bottom) {
    s.CapturedRed = 0;
    s.CapturedGreen = 0;
    for (int c = left; c <= right; ++c) {
        for (int r = top; r <= bottom; ++r) {
            if (s.Board[c][r] == CellRedCaptured) ++s.CapturedRed;
            if (s.Board[c][r] == CellGreenCaptured) ++s.CapturedGreen;
        }
    }
}

}  // namespace kn
