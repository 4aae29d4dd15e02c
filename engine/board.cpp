/*
 * Keeps a position in flat arrays inside a ring of border cells, so that dots can be placed and
 * captures counted with plain index steps. Load fills it from a GameState, CopyFrom from another
 * Board. Place puts down a dot: Closes tests its close surroundings, Join merges the chains it
 * touches, and CaptureFrom searches for regions only if Closes said yes. CaptureCount takes a
 * similar path to count what a dot would take, but leaves the position as it was. Both searches
 * use stamp_, seen_ and stack_ as scratch space, so one Board can run only one search at a time.
 */
#include "engine/board.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "capture/enclosure.h"

namespace kn::strong {

void Board::Load(const GameState& s) {
    cols_ = s.FieldCols;
    rows_ = s.FieldRows;
    if (cols_ > kMaxField) cols_ = kMaxField;
    if (rows_ > kMaxField) rows_ = kMaxField;
    // The extra two columns and rows are the border ring, so a single step from a field point
    // needs no range check. The steps depend on the stride and must be set again with it: 39
    // columns give stride 41, so up-left is -42 and up-right is -40.
    stride_ = cols_ + 2;
    cells_ = stride_ * (rows_ + 2);
    const int ring[8][2] = {{-1, -1}, {0, -1}, {1, -1}, {1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}};
    for (int k = 0; k < 8; ++k) ring_[k] = ring[k][1] * stride_ + ring[k][0];
    orth_[0] = -stride_;
    orth_[1] = 1;
    orth_[2] = stride_;
    orth_[3] = -1;
    captured_[1] = captured_[2] = 0;
    placed_ = 0;

    // The game numbers chains; here each number's first dot becomes the
    // root of its chain. Numbers are below 65536, so a table of that size
    // maps them (made once per search, never per playout).
    std::vector<std::uint16_t> rootOf(65536);
    for (int side = 1; side <= 2; ++side) {
        // Chain numbers are looked up per side, so the roots found for the first side must be
        // wiped before the second.
        std::fill(rootOf.begin(), rootOf.end(), kNone);
        for (int r = 0; r <= rows_ + 1; ++r) {
            for (int c = 0; c <= cols_ + 1; ++c) {
                const int i = At(c, r);
                const std::uint16_t g = (c >= 1 && c <= cols_ && r >= 1 && r <= rows_) ? s.Chains[c][r][side] : 0;
                if (g == 0) {
                    // Border cells get kNone here too, which is how Closes and Join pass over them
                    // without looking at coordinates.
                    parent_[side][i] = kNone;
                    continue;
                }
                if (rootOf[g] == kNone) {
                    rootOf[g] = static_cast<std::uint16_t>(i);
                    // A box holds lowest column, highest column, lowest row, highest row. Only the
                    // entry at a chain's root is kept up to date; read it through Root.
                    box_[side][i][0] = box_[side][i][1] = static_cast<std::uint8_t>(c);
                    box_[side][i][2] = box_[side][i][3] = static_cast<std::uint8_t>(r);
                }
                const int root = rootOf[g];
                parent_[side][i] = static_cast<std::uint16_t>(root);
                // Every loaded dot points straight at its root, so a root starts with rank 1
                // whatever the size of its chain.
                rank_[side][i] = root == i ? 1 : 0;
                std::uint8_t* b = box_[side][root];
                if (c < b[0]) b[0] = static_cast<std::uint8_t>(c);
                if (c > b[1]) b[1] = static_cast<std::uint8_t>(c);
                if (r < b[2]) b[2] = static_cast<std::uint8_t>(r);
                if (r > b[3]) b[3] = static_cast<std::uint8_t>(r);
            }
        }
    }
    for (int r = 0; r <= rows_ + 1; ++r) {
        for (int c = 0; c <= cols_ + 1; ++c) {
            const int i = At(c, r);
            if (c == 0 || r == 0 || c == cols_ + 1 || r == rows_ + 1) {
                cell_[i] = kBorder;
                continue;
            }
            const std::uint8_t code = s.Board[c][r];
            // Wall codes never stay on a board between dots; read them as
            // the dots they stand for.
            cell_[i] = code == CellRedWall     ? std::uint8_t{CellRed}
                       : code == CellGreenWall ? std::uint8_t{CellGreen}
                                               : code;
            if (cell_[i] == CellRedCaptured) ++captured_[1];
            if (cell_[i] == CellGreenCaptured) ++captured_[2];
            // Captured dots count as placed too; only empty and enclosed points do not.
            if (cell_[i] != CellEmpty && cell_[i] != CellEnclosed) ++placed_;
        }
    }
}

// Copies just the cells_ entries in use, not the full arrays. The search marks stay behind: each
// search takes a new stamp, so this board's own seen_ and stamp_ still agree.
void Board::CopyFrom(const Board& o) {
    cols_ = o.cols_;
    rows_ = o.rows_;
    stride_ = o.stride_;
    cells_ = o.cells_;
    std::memcpy(ring_, o.ring_, sizeof ring_);
    std::memcpy(orth_, o.orth_, sizeof orth_);
    std::memcpy(captured_, o.captured_, sizeof captured_);
    placed_ = o.placed_;
    std::memcpy(cell_, o.cell_, cells_);
    for (int side = 1; side <= 2; ++side) {
        std::memcpy(parent_[side], o.parent_[side], cells_ * sizeof(std::uint16_t));
        std::memcpy(box_[side], o.box_[side], cells_ * 4);
        std::memcpy(rank_[side], o.rank_[side], cells_);
    }
}

// Looks at the square around i, cut off at the field's edge and with i itself included: radius 2
// covers up to 5 x 5 points. Free and captured dots of both sides count.
bool Board::NearDot(int i, int radius) const {
    const int c = Col(i), r = Row(i);
    for (int dr = -radius; dr <= radius; ++dr) {
        const int rr = r + dr;
        if (rr < 1 || rr > rows_) continue;
        for (int dc = -radius; dc <= radius; ++dc) {
            const int cc = c + dc;
            if (cc < 1 || cc > cols_) continue;
            const std::uint8_t code = cell_[At(cc, rr)];
            if (code >= CellRed && code <= CellGreenCaptured) return true;
        }
    }
    return false;
}

// The game's closing test: the new dot D touches two dots X and N of one
// chain that lie two apart, and the chain does not already join them
// through one of their common neighbours (but where X and N stand on one
// side of D, a chain dot two steps from D still closes the crossing between
// them).
bool Board::Closes(int d, int side) {
    // Works from the chains alone and never reads cell_, so the dot need not be on the board, but
    // it must not have been joined yet: D would then count as a common neighbour and hide a
    // closing.
    int root[8];
    int any = 0;
    for (int k = 0; k < 8; ++k) {
        root[k] = Root(d + ring_[k], side);
        if (root[k] != kNone) ++any;
    }
    if (any < 2) return false;
    const int dc0 = Col(d), dr0 = Row(d);
    // A neighbour with a chain lies on the field, so the points asked for here are at worst in the
    // border ring, where no chain is found.
    auto holds = [&](int c, int r, int g) { return Root(At(c, r), side) == g; };
    for (int a = 0; a < 8; ++a) {
        if (root[a] == kNone) continue;
        for (int b = a + 1; b < 8; ++b) {
            if (root[b] != root[a]) continue;
            const int g = root[a];
            const int xi = d + ring_[a], ni = d + ring_[b];
            const int xc = Col(xi), xr = Row(xi), nc = Col(ni), nr = Row(ni);
            const int dc = std::abs(xc - nc), dr = std::abs(xr - nr);
            bool closes;
            // Such a pair already touches each other, so D adds no new link between them.
            if (dc != 2 && dr != 2) {
                closes = false;
            } else if (dc == 2 && dr == 2) {
                closes = true;  // the midpoint is D, which has no chain yet
            } else if (dc == 2 && dr == 0) {
                // Same row, two columns apart. With D at (10,10), X at (9,9) and N at (11,9), the
                // common neighbours are (10,8), (10,9) and D. A chain dot at (10,9) alone means no
                // closing; one at (10,8) closes, being two rows from D.
                const int y = xr, m = (xc + nc) / 2;
                if (!holds(m, y - 1, g) && !holds(m, y, g) && !holds(m, y + 1, g))
                    closes = true;
                else if (std::abs(dr0 - (y + 1)) == 2 && holds(m, y + 1, g))
                    closes = true;
                else
                    closes = std::abs(dr0 - (y - 1)) == 2 && holds(m, y - 1, g);
            } else if (dc == 2) {
                // A knight's move apart, which leaves two common neighbours. For X (9,9), N
                // (11,10) and D (10,10) these are (10,9) and D itself, so only (10,9) can prevent
                // the closing.
                const int m = (xc + nc) / 2;
                closes = !holds(m, xr, g) && !holds(m, nr, g);
            } else if (dc == 0) {
                const int x = xc, m = (xr + nr) / 2;
                if (!holds(x - 1, m, g) && !holds(x, m, g) && !holds(x + 1, m, g))
                    closes = true;
                else if (std::abs(dc0 - (x + 1)) == 2 && holds(x + 1, m, g))
                    closes = true;
                else
                    closes = std::abs(dc0 - (x - 1)) == 2 && holds(x - 1, m, g);
            } else {
                const int m = (xr + nr) / 2;
                closes = !holds(xc, m, g) && !holds(nc, m, g);
            }
            if (closes) return true;
        }
    }
    return false;
}

void Board::Join(int d, int side) {
    std::uint16_t* p = parent_[side];
    std::uint8_t* rank = rank_[side];
    // The dot hangs under the first chain it touches; other chains join by
    // rank, so that roots stay a few steps away on any board.
    int root = kNone;
    for (int k = 0; k < 8; ++k) {
        const int n = d + ring_[k];
        if (p[n] == kNone) continue;
        int g = Root(n, side);
        if (g == root) continue;
        if (root == kNone) {
            root = g;
            continue;
        }
        // The root of higher rank stays, and only a tie raises a rank: 1 and 1 keep the earlier
        // root with rank 2, while 1 and 2 keep the second, still with rank 2.
        int keep = root;
        if (rank[g] > rank[root]) {
            keep = g;
            g = root;
        } else if (rank[g] == rank[root]) {
            ++rank[root];
        }
        // The surviving root must take over the other box before that root is demoted: columns
        // 3-5, rows 4-4 and columns 7-8, rows 2-6 become columns 3-8, rows 2-6.
        std::uint8_t* bk = box_[side][keep];
        const std::uint8_t* bg = box_[side][g];
        if (bg[0] < bk[0]) bk[0] = bg[0];
        if (bg[1] > bk[1]) bk[1] = bg[1];
        if (bg[2] < bk[2]) bk[2] = bg[2];
        if (bg[3] > bk[3]) bk[3] = bg[3];
        p[g] = static_cast<std::uint16_t>(keep);
        root = keep;
    }
    const int c = Col(d), r = Row(d);
    if (root == kNone) {
        p[d] = static_cast<std::uint16_t>(d);
        rank[d] = 0;
        std::uint8_t* bd = box_[side][d];
        bd[0] = bd[1] = static_cast<std::uint8_t>(c);
        bd[2] = bd[3] = static_cast<std::uint8_t>(r);
        return;
    }
    p[d] = static_cast<std::uint16_t>(root);
    std::uint8_t* b = box_[side][root];
    if (c < b[0]) b[0] = static_cast<std::uint8_t>(c);
    if (c > b[1]) b[1] = static_cast<std::uint8_t>(c);
    if (r < b[2]) b[2] = static_cast<std::uint8_t>(r);
    if (r > b[3]) b[3] = static_cast<std::uint8_t>(r);
}

// Expects i to be a free point on the field and does not check it. Returns the number of opposing
// free dots taken by this move; dots captured earlier are not in it.
int Board::Place(int i, int side, bool exact) {
    cell_[i] = static_cast<std::uint8_t>(side);
    ++placed_;
    const bool closes = Closes(i, side);
    Join(i, side);
    if (!closes) return 0;
    int box[4];
    if (!exact) {
        // Read after Join, so the box covers all chains the dot has just linked. In exact mode box
        // stays unset, and CaptureFrom does not read it.
        const std::uint8_t* b = box_[side][Root(i, side)];
        for (int k = 0; k < 4; ++k) box[k] = b[k];
    }
    int taken = 0;
    for (int k = 0; k < 4; ++k) {
        const int n = i + orth_[k];
        if (cell_[n] == kBorder) continue;
        // Two neighbours may lie in one region. The first call recodes it as captured, so the
        // second finds a code it does not start from and adds nothing.
        taken += CaptureFrom(n, side, exact, box);
    }
    return taken;
}

// Needs an empty point i, since it is set back to CellEmpty at the end. Chains, placed_ and
// captured_ are not touched.
int Board::CaptureCount(int i, int side) {
    if (!Closes(i, side)) return 0;
    // Builds the box that Join would give the merged chain, without merging: the point itself,
    // widened by the box of each chain around it.
    int box[4] = {Col(i), Col(i), Row(i), Row(i)};
    for (int k = 0; k < 8; ++k) {
        const int g = Root(i + ring_[k], side);
        if (g == kNone) continue;
        const std::uint8_t* b = box_[side][g];
        if (b[0] < box[0]) box[0] = b[0];
        if (b[1] > box[1]) box[1] = b[1];
        if (b[2] < box[2]) box[2] = b[2];
        if (b[3] > box[3]) box[3] = b[3];
    }
    // The dot has to stand on the board during the search, or the regions would leak through i.
    cell_[i] = static_cast<std::uint8_t>(side);
    if (++stamp_ == 0) {
        std::memset(seen_, 0, sizeof seen_);
        stamp_ = 1;
    }
    const int opp = 3 - side;
    int total = 0;
    for (int k = 0; k < 4; ++k) {
        const int n = i + orth_[k];
        const std::uint8_t start = cell_[n];
        if (seen_[n] == stamp_ || start >= CellRedCaptured || start == side) continue;
        // A prior needs no more: a region this large counts as open.
        int top = 0, count = start == opp ? 1 : 0, size = 1;
        bool open = false;
        stack_[top++] = static_cast<std::uint16_t>(n);
        seen_[n] = stamp_;
        while (top > 0 && !open) {
            const int at = stack_[--top];
            for (int d = 0; d < 4; ++d) {
                const int m = at + orth_[d];
                if (seen_[m] == stamp_) continue;
                const std::uint8_t code = cell_[m];
                if (code == side) continue;
                const int c = Col(m), r = Row(m);
                if (code == kBorder || c < box[0] || c > box[1] || r < box[2] || r > box[3]) {
                    open = true;
                    break;
                }
                seen_[m] = stamp_;
                count += code == opp;
                stack_[top++] = static_cast<std::uint16_t>(m);
                if (++size > kCountLimit) open = true;
            }
        }
        if (!open) total += count;
    }
    cell_[i] = CellEmpty;
    return total;
}

// The game's CaptureFrom: the region of n by orthogonal steps, stopped only
// by side's free dots, is taken when it never reaches the border ring.
int Board::CaptureFrom(int n, int side, bool exact, int box[4]) {
    const std::uint8_t start = cell_[n];
    if (start >= CellRedCaptured || start == side) return 0;  // 3..8, or a wall
    // A cell is seen when its mark equals the current stamp, so raising the stamp clears all marks
    // at once. When the counter wraps to 0, old marks could match again, so they are wiped and
    // counting restarts at 1.
    if (++stamp_ == 0) {
        std::memset(seen_, 0, sizeof seen_);
        stamp_ = 1;
    }
    int count = 0, top = 0;
    stack_[top++] = static_cast<std::uint16_t>(n);
    seen_[n] = stamp_;
    while (top > 0) {
        const int at = stack_[--top];
        region_[count++] = static_cast<std::uint16_t>(at);
        for (int k = 0; k < 4; ++k) {
            const int m = at + orth_[k];
            if (seen_[m] == stamp_) continue;
            const std::uint8_t code = cell_[m];
            // Only free dots of side stop the search. It runs on through captured dots and
            // enclosed points, so an older captured area inside a new ring is taken with it.
            if (code == side) continue;
            // Nothing has been written to cell_ up to here, so giving up leaves the position
            // unchanged.
            if (code == kBorder) return 0;
            if (!exact) {
                const int c = Col(m), r = Row(m);
                // A chain cannot surround a point outside its own box, so the search can stop here
                // long before it would meet the border.
                if (c < box[0] || c > box[1] || r < box[2] || r > box[3]) return 0;
            }
            seen_[m] = stamp_;
            stack_[top++] = static_cast<std::uint16_t>(m);
        }
    }
    const int opp = 3 - side;
    int taken = 0;
    for (int k = 0; k < count; ++k) {
        // With Red as side, a region of two free Green dots, one captured Green and one captured
        // Red returns 2; captured_[2] changes by +2 - 1 and captured_[1] by -1.
        const int at = region_[k];
        const std::uint8_t code = cell_[at];
        if (code == opp) {
            ++taken;
            ++captured_[opp];
        } else if (code == side + 2) {
            --captured_[side];
        } else if (code == opp + 2) {
            --captured_[opp];
        }
        cell_[at] = CapturedCode(code);
    }
    return taken;
}

}  // namespace kn::strong
