/*
 * Compares two game states in a fixed order and returns a text for the first mismatch, or an empty
 * one when none is found. Later differences stay hidden behind the first. Only the members listed
 * in FirstDifference take part, so a member added to GameState needs its own line there.
 */
#include "games/state_diff.h"

#include <cstring>

namespace kn::games {

namespace {

// Taking the tables by reference keeps T an array type, so sizeof covers the whole table and not a
// pointer.
template <typename T>
bool SameTable(const T& a, const T& b) {
    return std::memcmp(&a, &b, sizeof(T)) == 0;
}

// Scans column by column, the border included, and gives a text such as "Board at 5,4: 1 vs 2";
// std::to_string prints the bytes as numbers.
std::string Cell(const char* name, const std::uint8_t (&a)[kTableSize][kTableSize],
                 const std::uint8_t (&b)[kTableSize][kTableSize]) {
    for (int c = 0; c < kTableSize; ++c)
        for (int r = 0; r < kTableSize; ++r)
            if (a[c][r] != b[c][r])
                return std::string(name) + " at " + std::to_string(c) + "," + std::to_string(r) + ": " +
                       std::to_string(a[c][r]) + " vs " + std::to_string(b[c][r]);
    return {};
}

}  // namespace

std::string FirstDifference(const GameState& a, const GameState& b) {
// Returns from the function around it on a mismatch, with the member's name and both values, such
// as "HistoryCount: 3 vs 4".
#define KN_SAME(m) \
    if (a.m != b.m) return #m ": " + std::to_string(a.m) + " vs " + std::to_string(b.m)
#define KN_SAME_TABLE(m) \
    if (!SameTable(a.m, b.m)) return #m
    KN_SAME(FieldCols);
    KN_SAME(FieldRows);
    if (!SameTable(a.Board, b.Board)) return Cell("Board", a.Board, b.Board);
    KN_SAME(DotsMinCol);
    KN_SAME(DotsMinRow);
    KN_SAME(DotsMaxCol);
    KN_SAME(DotsMaxRow);
    KN_SAME(AreaLeft);
    KN_SAME(AreaTop);
    KN_SAME(AreaRight);
    KN_SAME(AreaBottom);
    if (!SameTable(a.Candidates, b.Candidates)) return Cell("Candidates", a.Candidates, b.Candidates);
    KN_SAME_TABLE(Chains);
    KN_SAME(NextChain);
    KN_SAME_TABLE(MoveLogX);
    KN_SAME_TABLE(MoveLogY);
    KN_SAME_TABLE(MoveLogFirst);
    KN_SAME(HistoryCount);
    KN_SAME(HistoryPos);
    KN_SAME(LastWasTurn);
    KN_SAME(CapturedRed);
    KN_SAME(CapturedGreen);
    KN_SAME(CurrentPlayer);
    KN_SAME(LastPlayer);
    KN_SAME(PlacedCol);
    KN_SAME(PlacedRow);
    KN_SAME(ReplyCol);
    KN_SAME(ReplyRow);
    KN_SAME(ComputerBusy);
    KN_SAME(SkillLevel);
    KN_SAME(CellStep);
    KN_SAME(DotSize);
    KN_SAME(FieldHeightPx);
    KN_SAME(FieldShown);
    if (!SameTable(a.SearchMark, b.SearchMark)) return Cell("SearchMark", a.SearchMark, b.SearchMark);
    if (!SameTable(a.OutlineMark, b.OutlineMark)) return Cell("OutlineMark", a.OutlineMark, b.OutlineMark);
    KN_SAME(OutlineStartCol);
    KN_SAME(OutlineStartRow);
    KN_SAME(NextChainSave);
#undef KN_SAME
#undef KN_SAME_TABLE
    return {};
}

}  // namespace kn::games
