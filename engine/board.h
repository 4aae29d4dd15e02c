// The strong engine's position: a compact copy of the board with each
// side's chains kept as a union-find forest.
//
// Cells are numbered row by row over the field and its border ring, so a
// board of a small field is small and copies fast: the search copies the
// root position for every playout instead of undoing it. Placing a dot
// follows the game's own rules (the closing test of the game's chains,
// then the four captures up, right, down, left), so the tree's lines are
// the game's lines; the tests hold it against the game's own PlaceDot over
// seeded games. A playout places its dots with a cheaper capture search
// (see Place).
#pragma once

#include <cstdint>

#include "core/game_state.h"

namespace kn::strong {

class Board {
public:
    static constexpr int kMaxCells = kTableSize * kTableSize;
    static constexpr std::uint8_t kBorder = 8;  // the ring around the field
    static constexpr std::uint16_t kNone = 0xFFFF;

    // Copies the position of s (board and chains).
    void Load(const GameState& s);
    // Copies only the parts of o that its field uses.
    void CopyFrom(const Board& o);

    int Cols() const { return cols_; }
    int Rows() const { return rows_; }
    int Stride() const { return stride_; }
    int Cells() const { return cells_; }
    int At(int c, int r) const { return r * stride_ + c; }
    int Col(int i) const { return i % stride_; }
    int Row(int i) const { return i / stride_; }
    std::uint8_t Code(int i) const { return cell_[i]; }
    bool Free(int i) const { return cell_[i] == CellEmpty; }
    // Dots of side captured right now.
    int Captured(int side) const { return captured_[side]; }
    // Red's lead: Green dots captured less Red dots captured.
    int RedLead() const { return captured_[2] - captured_[1]; }
    int Placed() const { return placed_; }

    // Places side's dot on the free crossing i and runs its captures;
    // returns the dots it captured. With `exact` every region the game's
    // CaptureFrom would take is taken; without it, a region is searched
    // only inside the box of the new dot's chain, which holds every ring
    // the dot closes (a ring left unclosed by the game's own rules, which
    // only a take-over can leave, is then missed).
    int Place(int i, int side, bool exact);

    // The other side's dots that side's dot at the free crossing i would
    // capture, the board left as it is (regions searched inside the boxes
    // of the chains the dot touches; a region of more than kCountLimit
    // crossings counts as open).
    static constexpr int kCountLimit = 400;
    int CaptureCount(int i, int side);

    // The game's closing test for a dot of side at i, before it is joined.
    bool Closes(int i, int side);
    // The chain root of side's dot at i, kNone where side has none.
    int Root(int i, int side) {
        std::uint16_t* p = parent_[side];
        if (p[i] == kNone) return kNone;
        while (p[i] != i) {
            p[i] = p[p[i]];
            i = p[i];
        }
        return i;
    }
    // Whether any dot stands within `radius` crossings of i (Chebyshev).
    bool NearDot(int i, int radius) const;
    // The eight neighbours' offsets in the game's ring order.
    const int* Ring() const { return ring_; }
    const int* Orth() const { return orth_; }  // up, right, down, left

private:
    void Join(int i, int side);
    int CaptureFrom(int start, int side, bool exact, int box[4]);

    int cols_ = 0, rows_ = 0, stride_ = 0, cells_ = 0;
    int ring_[8] = {}, orth_[4] = {};
    int captured_[3] = {};
    int placed_ = 0;
    std::uint8_t cell_[kMaxCells];
    std::uint16_t parent_[3][kMaxCells];
    std::uint8_t rank_[3][kMaxCells];
    // Each root's box: min column, max column, min row, max row.
    std::uint8_t box_[3][kMaxCells][4];

    // Search scratch; not copied.
    std::uint32_t seen_[kMaxCells] = {};
    std::uint32_t stamp_ = 0;
    std::uint16_t stack_[kMaxCells];
    std::uint16_t region_[kMaxCells];
};

}  // namespace kn::strong
