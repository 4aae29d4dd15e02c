#include "capture/chains.h"

#include <array>
#include <cstdint>
#include <cstdlib>

#include "capture/table_bounds.h"
#include "core/neighbours.h"

namespace kn {
namespace {

using capture_detail::AreaWindow;
using capture_detail::InTable;
using capture_detail::Window;

struct Crossing {
    int c, r;
};

// The chains a new dot touches. Every number that can be handed out between
// two resets is below kChainsMetSize and has its own flag; a larger number,
// which only a damaged table can hold, goes to a short list instead of
// indexing past the flags. A dot touches at most eight chains.
class ChainsMet {
public:
    void Add(std::uint16_t g) {
        if (g < kChainsMetSize) {
            flags_[g] = true;
        } else if (!HasLarge(g) && largeCount_ < static_cast<int>(large_.size())) {
            large_[largeCount_++] = g;
        }
    }
    bool Has(std::uint16_t g) const { return g < kChainsMetSize ? flags_[g] : HasLarge(g); }

private:
    bool HasLarge(std::uint16_t g) const {
        for (int i = 0; i < largeCount_; ++i)
            if (large_[i] == g) return true;
        return false;
    }

    std::array<bool, kChainsMetSize> flags_{};
    std::array<std::uint16_t, 8> large_{};
    int largeCount_ = 0;
};

// One join of the new dot D = (col, row) of side.
class Join {
public:
    Join(const GameState& s, int col, int row, int side)
        : s_(s), col_(col), row_(row), side_(side), window_(AreaWindow(s)) {}

    // The k-th neighbour of D in ring order, when it lies inside the window.
    bool Neighbour(int k, Crossing& n) const {
        n = {col_ + kRingCol[k], row_ + kRingRow[k]};
        return window_.Contains(n.c, n.r);
    }

    std::uint16_t ChainAt(Crossing n) const { return s_.Chains[n.c][n.r][side_]; }
    bool PairMarked(Crossing n) const { return pairMark_[n.c][n.r] != 0; }

    // Marks every neighbour X of D that forms a closing pair with N (both in
    // chain g), and N itself when there is at least one.
    void FindClosingPairs(std::uint16_t g, Crossing n) {
        int count = 0;
        for (int k = 0; k < 8; ++k) {
            Crossing x;
            if (!Neighbour(k, x) || (x.c == n.c && x.r == n.r)) continue;
            if (ChainAt(x) == g && ClosesAround(x, n, g)) {
                pairMark_[x.c][x.r] = 1;
                ++count;
            }
        }
        if (count > 0) pairMark_[n.c][n.r] = 1;
    }

private:
    bool Holds(int c, int r, std::uint16_t g) const { return InTable(c, r) && s_.Chains[c][r][side_] == g; }

    // Whether D, touching X and N of chain g, may close a ring around a
    // crossing rather than thicken the chain. Only the common neighbours of
    // X and N are looked at; D's own entry is written after this test.
    bool ClosesAround(Crossing x, Crossing n, std::uint16_t g) const {
        const int dc = std::abs(x.c - n.c);
        const int dr = std::abs(x.r - n.r);
        if (dc != 2 && dr != 2) return false;  // X and N touch each other
        if (dc == 2 && dr == 2) return !Holds((x.c + n.c) / 2, (x.r + n.r) / 2, g);
        if (dc == 2 && dr == 0) {
            const int y = x.r;
            const int m = (x.c + n.c) / 2;
            if (!Holds(m, y - 1, g) && !Holds(m, y, g) && !Holds(m, y + 1, g)) return true;
            // X and N on one side of D: a chain dot two steps from D still
            // closes the crossing between them.
            if (std::abs(row_ - (y + 1)) == 2 && Holds(m, y + 1, g)) return true;
            if (std::abs(row_ - (y - 1)) == 2 && Holds(m, y - 1, g)) return true;
            return false;
        }
        if (dc == 2) {  // dr == 1
            const int m = (x.c + n.c) / 2;
            return !Holds(m, x.r, g) && !Holds(m, n.r, g);
        }
        if (dc == 0) {  // dr == 2
            const int xc = x.c;
            const int m = (x.r + n.r) / 2;
            if (!Holds(xc - 1, m, g) && !Holds(xc, m, g) && !Holds(xc + 1, m, g)) return true;
            if (std::abs(col_ - (xc + 1)) == 2 && Holds(xc + 1, m, g)) return true;
            if (std::abs(col_ - (xc - 1)) == 2 && Holds(xc - 1, m, g)) return true;
            return false;
        }
        // dr == 2, dc == 1
        const int m = (x.r + n.r) / 2;
        return !Holds(x.c, m, g) && !Holds(n.c, m, g);
    }

    const GameState& s_;
    int col_, row_, side_;
    Window window_;
    std::uint8_t pairMark_[kTableSize][kTableSize]{};  // neighbours found in a closing pair
};

}  // namespace

bool JoinDot(GameState& s, int col, int row, int side) {
    if (!InTable(col, row) || (side != 1 && side != 2)) return false;

    Join join(s, col, row, side);
    ChainsMet met;
    bool closes = false;
    bool touched = false;
    for (int k = 0; k < 8; ++k) {
        Crossing n;
        if (!join.Neighbour(k, n)) continue;
        const std::uint16_t g = join.ChainAt(n);
        // A neighbour already marked lies in a chain met before, and closes
        // is already true.
        if (g == 0 || join.PairMarked(n)) continue;
        join.FindClosingPairs(g, n);
        met.Add(g);
        touched = true;
        if (join.PairMarked(n)) closes = true;
    }

    s.Chains[col][row][side] = s.NextChain;
    if (touched) {
        // Every chain the dot touches takes the dot's number. Entry 0 is
        // never met, so crossings without a dot of the side stay 0.
        const Window w = AreaWindow(s);
        for (int c = w.left; c <= w.right; ++c)
            for (int r = w.top; r <= w.bottom; ++r)
                if (met.Has(s.Chains[c][r][side])) s.Chains[c][r][side] = s.NextChain;
    }
    ++s.NextChain;
    return closes;
}

}  // namespace kn
