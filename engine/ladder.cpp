/*
 * Searches depth-first for a chain of threatening dots that ends in a capture whatever the
 * defender blocks. Try places one attacker dot and each block in answer, and Chase looks near that
 * block for the next dot, so the two call each other one ply deeper. They share the board array,
 * the node count and the deadline, which the public solves reset before the first Try. Running out
 * of either budget reads as a refusal, so false means not proven.
 */
#include "engine/ladder.h"

namespace kn::strong {

// Ply p reads board 2p, puts the attacker's dot on 2p+1 and the block on 2p+2, which is ply p+1's
// starting board. Ply 3, for example, uses 6, 7 and 8.
LadderSolver::LadderSolver() : boards_(std::make_unique<Board[]>(2 * kMaxPlies + 2)) {}

int LadderSolver::Threats(Board& b, int side, int* where, int max, Board* before) {
    // A capturing dot closes a ring of its own chain: it stands next to one
    // of side's dots.
    const int* ring = b.Ring();
    int n = 0;
    for (int r = 1; r <= b.Rows() && n < max; ++r)
        for (int c = 1; c <= b.Cols() && n < max; ++c) {
            const int i = b.At(c, r);
            if (!b.Free(i)) continue;
            bool near = false;
            for (int k = 0; k < 8 && !near; ++k) near = b.Code(i + ring[k]) == side;
            if (!near || b.CaptureCount(i, side) == 0) continue;
            // A crossing that already captured on the earlier board is dropped even if it would
            // now capture more.
            if (before != nullptr && before->Free(i) && before->CaptureCount(i, side) > 0) continue;
            where[n++] = i;
        }
    return n;
}

bool LadderSolver::Try(int ply, int attacker, int move, int& gain) {
    const int defender = 3 - attacker;
    Board& after = boards_[2 * ply + 1];
    after.CopyFrom(boards_[2 * ply]);
    ++nodes_;
    const int got = after.Place(move, attacker, true);
    if (got > 0) {
        gain = got;
        return true;
    }
    if (after.Code(move) != attacker) return false;  // placed inside a ring
    int where[3];
    // No earlier board is passed here, so a capture the defender had before this dot also refuses
    // the chase.
    if (Threats(after, defender, where, 1) > 0) return false;  // the defender captures instead
    Board& start = boards_[2 * ply];
    const int threats = Threats(after, attacker, where, 3, &start);
    if (threats == 0) return false;
    // Recorded before the blocks are tried, so WentOn can be true for a chase that is then
    // refused.
    if (ply > longest_) longest_ = ply;
    if (threats == 3) {  // more threats than blocks
        // The search stopped at three threats without measuring them, so 1 is only a token gain.
        gain = 1;
        return true;
    }
    // Every block must lose for the chase to be won.
    int worst = 1 << 30;
    for (int k = 0; k < threats; ++k) {
        Board& blocked = boards_[2 * ply + 2];
        blocked.CopyFrom(after);
        if (blocked.Place(where[k], defender, true) > 0) return false;  // a ladder breaker
        int line = 0;
        int still[1];
        // With two threats, blocking one normally leaves the other standing, and the line ends
        // here without going deeper.
        if (Threats(blocked, attacker, still, 1, &start) > 0) {
            line = blocked.CaptureCount(still[0], attacker);
        } else if (ply + 1 >= kMaxPlies || !Chase(ply + 1, attacker, where[k], line)) {
            return false;
        }
        // The defender picks the block that costs least: lines worth 4 and 2 give a gain of 2.
        if (line < worst) worst = line;
    }
    gain = worst;
    return true;
}

bool LadderSolver::Chase(int ply, int attacker, int near, int& gain) {
    if (nodes_ >= kMaxNodes || std::chrono::steady_clock::now() >= until_) return false;
    Board& b = boards_[2 * ply];
    const int defender = 3 - attacker;
    const int* ring = b.Ring();
    // The next dot of a chase stands within two of the defender's last dot.
    const int c0 = near < 0 ? 1 : b.Col(near) - 2, c1 = near < 0 ? b.Cols() : b.Col(near) + 2;
    const int r0 = near < 0 ? 1 : b.Row(near) - 2, r1 = near < 0 ? b.Rows() : b.Row(near) + 2;
    // The window is clamped to the field: a last dot in column 1 gives columns -1 to 3, searched
    // as 1 to 3.
    for (int r = r0 < 1 ? 1 : r0; r <= r1 && r <= b.Rows(); ++r)
        for (int c = c0 < 1 ? 1 : c0; c <= c1 && c <= b.Cols(); ++c) {
            const int i = b.At(c, r);
            if (!b.Free(i)) continue;
            bool touches = false;
            for (int k = 0; k < 8 && !touches; ++k) touches = b.Code(i + ring[k]) == defender;
            if (!touches) continue;
            // Try works on the next ply's boards; this ply's board stays.
            if (Try(ply, attacker, i, gain)) return true;
            if (nodes_ >= kMaxNodes) return false;
        }
    return false;
}

int LadderSolver::WinningChase(const Board& root, int attacker, int& gain,
                               std::chrono::steady_clock::time_point until) {
    nodes_ = 0;
    longest_ = 0;
    until_ = until;
    boards_[0].CopyFrom(root);
    Board& b = boards_[0];
    const int defender = 3 - attacker;
    const int* ring = b.Ring();
    for (int r = 1; r <= b.Rows(); ++r)
        for (int c = 1; c <= b.Cols(); ++c) {
            const int i = b.At(c, r);
            if (!b.Free(i)) continue;
            bool touches = false;
            for (int k = 0; k < 8 && !touches; ++k) touches = b.Code(i + ring[k]) == defender;
            if (!touches || b.CaptureCount(i, attacker) > 0) continue;  // a capture now is no chase
            int g = 0;
            // The first winning dot in row order is returned, not the one with the largest gain.
            if (Try(0, attacker, i, g)) {
                gain = g;
                return i;
            }
            if (nodes_ >= kMaxNodes || std::chrono::steady_clock::now() >= until_) return -1;
        }
    return -1;
}

// Overwrites boards 0 and 1 but leaves the count and depth of the last solve, so WentOn still
// answers for that one.
bool LadderSolver::StartsChase(const Board& root, int attacker, int move) {
    boards_[0].CopyFrom(root);
    Board& after = boards_[1];
    after.CopyFrom(root);
    if (after.Place(move, attacker, true) > 0 || after.Code(move) != attacker) return false;
    int where[1];
    return Threats(after, attacker, where, 1, &boards_[0]) > 0;
}

bool LadderSolver::ChaseWins(const Board& root, int attacker, int move, std::chrono::steady_clock::time_point until) {
    nodes_ = 0;
    longest_ = 0;
    until_ = until;
    boards_[0].CopyFrom(root);
    int gain = 0;
    return Try(0, attacker, move, gain);
}

}  // namespace kn::strong
