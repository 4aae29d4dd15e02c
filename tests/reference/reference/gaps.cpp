#include "reference/gaps.h"

#include <algorithm>
#include <cstdlib>

namespace kn::reference {

namespace {

// Up-left, up, up-right, right, down-right, down, down-left, left.
constexpr int kRingCol[8] = {-1, 0, 1, 1, 1, 0, -1, -1};
constexpr int kRingRow[8] = {-1, -1, -1, 0, 1, 1, 1, 0};

bool InArea(const GameState& s, int c, int r) {
    return c >= s.AreaLeft && c <= s.AreaRight && r >= s.AreaTop && r <= s.AreaBottom;
}

}  // namespace

bool IsGapLinkable(const GameState& s, int c1, int r1, int c2, int r2, int side) {
    const int dc = std::abs(c1 - c2), dr = std::abs(r1 - r2);
    if (dc == 2 && dr == 2) return false;  // opposite corners
    if (dc != 2 && dr != 2) return false;  // they touch
    return s.Chains[c1][r1][side] != s.Chains[c2][r2][side];
}

bool HasGapPartner(const GameState& s, const ReplyState& rs, int side, int c, int r) {
    int count = 0;
    for (int k = 0; k < 8; ++k) {
        const int nc = rs.ProbeCol + kRingCol[k], nr = rs.ProbeRow + kRingRow[k];
        if (!InArea(s, nc, nr)) continue;
        if (nc == c && nr == r) continue;
        if (s.Board[nc][nr] == side && IsGapLinkable(s, nc, nr, c, r, side)) ++count;
    }
    return count >= 1;
}

void FindGapCrossing(GameState& s, ReplyState& rs) {
    rs.Found = false;
    const int left = std::max<int>(s.PlacedCol - 2, s.AreaLeft);
    const int right = std::min<int>(s.PlacedCol + 2, s.AreaRight);
    const int top = std::max<int>(s.PlacedRow - 2, s.AreaTop);
    const int bottom = std::min<int>(s.PlacedRow + 2, s.AreaBottom);
    rs.BestCol = static_cast<std::uint8_t>(left);
    rs.BestRow = static_cast<std::uint8_t>(top);

    const int human = s.CurrentPlayer;
    for (int c = left; c <= right; ++c) {
        for (int r = top; r <= bottom; ++r) {
            if (s.Candidates[c][r] != 1) continue;
            rs.Found = false;
            rs.ProbeCol = static_cast<std::uint8_t>(c);
            rs.ProbeRow = static_cast<std::uint8_t>(r);
            // Each live human neighbour's answer replaces the one before:
            // the last one in ring order decides.
            for (int k = 0; k < 8; ++k) {
                const int ac = c + kRingCol[k], ar = r + kRingRow[k];
                if (s.Board[ac][ar] == human) rs.Found = HasGapPartner(s, rs, human, ac, ar);
            }
            if (rs.Found) {
                s.ReplyCol = static_cast<std::uint8_t>(c);
                s.ReplyRow = static_cast<std::uint8_t>(r);
                return;
            }
        }
    }
}

}  // namespace kn::reference
