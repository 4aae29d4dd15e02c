#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "capture/enclosure.h"
#include "capture_position.h"

namespace kn {
namespace {

using testing::Dot;
using testing::Mark;
using testing::Position;
using testing::Prim;

void PutAll(Position& p, int code, std::initializer_list<Dot> dots) {
    for (const auto& [c, r] : dots) {
        p.s.Board[c][r] = static_cast<std::uint8_t>(code);
        GrowArea(p.s, c, r);
    }
}

TEST(SearchEnclosure, NeverStepsDiagonally) {
    // (4, 4) is shut in by four Red dots, two of which touch only diagonally;
    // the Green dot at (5, 5) beyond that corner is not part of the region.
    Position p;
    PutAll(p, CellRed, {{4, 3}, {3, 4}, {5, 4}, {4, 5}});
    PutAll(p, CellGreen, {{5, 5}});
    int taken = -1;
    EXPECT_TRUE(SearchEnclosure(p.s, p.canvas, 4, 4, 1, SearchMode::Test, taken, true));
    EXPECT_EQ(taken, 0);
}

TEST(SearchEnclosure, StartOnOwnFreeDotTouchesNothing) {
    Position p;
    PutAll(p, CellRed, {{5, 4}, {4, 5}, {6, 5}, {5, 6}, {5, 5}});
    std::memset(p.s.SearchMark, 9, sizeof(CellTable));
    const GameState before = p.s;
    int taken = -1;
    EXPECT_FALSE(SearchEnclosure(p.s, p.canvas, 5, 5, 1, SearchMode::Capture, taken, true));
    EXPECT_EQ(taken, 0);
    EXPECT_EQ(std::memcmp(p.s.SearchMark, before.SearchMark, sizeof(CellTable)), 0);
    EXPECT_EQ(std::memcmp(p.s.Board, before.Board, sizeof(CellTable)), 0);
    EXPECT_TRUE(p.canvas.calls.empty());
}

// A one-crossing pocket against one edge of a 15 x 15 field, shut on its
// other three sides by Red; the Green dot in it is never enclosed.
enum class Edge { Left, Right, Top, Bottom };

const char* EdgeName(Edge e) {
    switch (e) {
        case Edge::Left:
            return "Left";
        case Edge::Right:
            return "Right";
        case Edge::Top:
            return "Top";
        case Edge::Bottom:
            return "Bottom";
    }
    return "";
}
void PrintTo(Edge e, std::ostream* os) { *os << EdgeName(e); }

class EdgeTest : public ::testing::TestWithParam<Edge> {};

// (along, depth) with depth 1 on the edge's own column or row.
Dot OnEdge(Edge e, int along, int depth) {
    switch (e) {
        case Edge::Left:
            return {depth, along};
        case Edge::Right:
            return {16 - depth, along};
        case Edge::Top:
            return {along, depth};
        case Edge::Bottom:
            return {along, 16 - depth};
    }
    return {0, 0};
}

TEST_P(EdgeTest, RegionOnTheFieldsEdgeIsNeverEnclosed) {
    const Edge e = GetParam();
    Position p;
    for (const Dot& d : {OnEdge(e, 4, 1), OnEdge(e, 5, 2), OnEdge(e, 6, 1)}) PutAll(p, CellRed, {d});
    const Dot start = OnEdge(e, 5, 1);
    PutAll(p, CellGreen, {start});
    for (const SearchMode mode : {SearchMode::Test, SearchMode::Capture}) {
        int taken = -1;
        EXPECT_FALSE(SearchEnclosure(p.s, p.canvas, start.first, start.second, 1, mode, taken, true));
    }
}

INSTANTIATE_TEST_SUITE_P(SearchEnclosure, EdgeTest, ::testing::Values(Edge::Left, Edge::Right, Edge::Top, Edge::Bottom),
                         [](const auto& info) { return std::string(EdgeName(info.param)); });

TEST(SearchEnclosure, TestModeChangesNeitherBoardNorCandidates) {
    for (const bool closed : {true, false}) {
        SCOPED_TRACE(closed ? "enclosed" : "open");
        Position p;
        PutAll(p, CellRed, {{5, 4}, {4, 5}, {6, 5}});
        if (closed) PutAll(p, CellRed, {{5, 6}});
        PutAll(p, CellGreen, {{5, 5}});
        PutAll(p, CellRedCaptured, {{5, 7}});
        std::memset(p.s.Candidates, 1, sizeof(CellTable));
        p.canvas.SetBrushStyle(BrushStyle::Clear);
        const GameState before = p.s;

        int taken = -1;
        EXPECT_EQ(SearchEnclosure(p.s, p.canvas, 5, 5, 1, SearchMode::Test, taken, true), closed);
        EXPECT_EQ(taken, 1);
        EXPECT_EQ(std::memcmp(p.s.Board, before.Board, sizeof(CellTable)), 0);
        EXPECT_EQ(std::memcmp(p.s.Candidates, before.Candidates, sizeof(CellTable)), 0);
        EXPECT_TRUE(p.canvas.calls.empty());
        EXPECT_EQ(p.canvas.BrushStyleNow(), BrushStyle::Solid);
    }
}

TEST(SearchEnclosure, CaptureModeRecodesTheRegionAndMarksItInSearchOrder) {
    // A row of four crossings inside Red walls, holding from left to right a
    // free Green dot (the start), a captured Red dot, an enclosed crossing
    // and an empty one.
    Position p;
    PutAll(p, CellRed, {{3, 5}, {8, 5}, {4, 4}, {5, 4}, {6, 4}, {7, 4}, {4, 6}, {5, 6}, {6, 6}, {7, 6}});
    PutAll(p, CellGreen, {{4, 5}});
    PutAll(p, CellRedCaptured, {{5, 5}});
    PutAll(p, CellEnclosed, {{6, 5}});
    std::memset(p.s.Candidates, 1, sizeof(CellTable));
    std::memset(p.s.OutlineMark, 2, sizeof(CellTable));

    int taken = -1;
    ASSERT_TRUE(SearchEnclosure(p.s, p.canvas, 4, 5, 1, SearchMode::Capture, taken, true));
    EXPECT_EQ(taken, 1);
    EXPECT_EQ(p.s.Board[4][5], CellGreenCaptured);
    // The freed dot is the side's again; met once more from (6, 5) it is
    // taken for a wall of the region (and turned back with the walls).
    EXPECT_EQ(p.s.Board[5][5], CellRedWall);
    EXPECT_EQ(p.s.Board[6][5], CellEnclosed);
    EXPECT_EQ(p.s.Board[7][5], CellEnclosed);
    for (int c = 4; c <= 7; ++c) EXPECT_EQ(p.s.Candidates[c][5], 0) << c;
    EXPECT_EQ(p.s.Candidates[3][5], 1);  // walls keep theirs
    for (const Dot& w : std::vector<Dot>{{3, 5}, {8, 5}, {4, 4}, {7, 4}, {4, 6}, {7, 6}}) {
        EXPECT_EQ(p.s.Board[w.first][w.second], CellRedWall);
        EXPECT_EQ(p.s.OutlineMark[w.first][w.second], 0);
    }

    // Walls are marked when first met: up, right, down, left of each
    // crossing in queue order. The freed dot gets its colour twice.
    const Color k = clBlack;
    const Color red = clRed;
    testing::ExpectMarks(p, p.canvas.Of(Prim::Rectangle),
                         {{{4, 5}, k},
                          {{4, 4}, red},
                          {{5, 5}, red},
                          {{4, 6}, red},
                          {{3, 5}, red},
                          {{5, 4}, red},
                          {{5, 6}, red},
                          {{6, 4}, red},
                          {{6, 6}, red},
                          {{5, 5}, red},
                          {{7, 4}, red},
                          {{8, 5}, red},
                          {{7, 6}, red}});
    EXPECT_TRUE(p.canvas.Of(Prim::Line).empty());
}

TEST(SearchEnclosure, OutsideMarksExactlyTheWallsThatFaceTheCorner) {
    // The twelve side dots of the square (3, 3)-(7, 7) carry the wall code,
    // and so does a dot at its centre. Left of (3, 5) lies a pocket that the
    // corner reaches only through free Red dots, which do not stop it.
    Position p;
    const std::vector<Dot> ring{{4, 3}, {5, 3}, {6, 3}, {7, 4}, {7, 5}, {7, 6},
                                {6, 7}, {5, 7}, {4, 7}, {3, 6}, {3, 5}, {3, 4}};
    std::memset(p.s.OutlineMark, 2, sizeof(CellTable));
    for (const auto& [c, r] : ring) {
        p.s.Board[c][r] = CellRedWall;
        p.s.OutlineMark[c][r] = 0;
    }
    p.s.Board[5][5] = CellRedWall;
    p.s.OutlineMark[5][5] = 0;
    PutAll(p, CellRed, {{2, 4}, {1, 5}, {2, 6}});

    int taken = -1;
    EXPECT_TRUE(SearchEnclosure(p.s, p.canvas, 0, 0, CellRedWall, SearchMode::Outside, taken, true));
    for (int c = 0; c < kTableSize; ++c) {
        for (int r = 0; r < kTableSize; ++r) {
            const bool onRing = std::find(ring.begin(), ring.end(), Dot{c, r}) != ring.end();
            const int expected = onRing ? 1 : (c == 5 && r == 5) ? 0 : 2;
            ASSERT_EQ(p.s.OutlineMark[c][r], expected) << c << "," << r;
        }
    }
    EXPECT_EQ(p.s.Board[5][5], CellRedWall);  // Outside changes no code
    EXPECT_EQ(p.s.Board[1][5], CellRed);
    EXPECT_TRUE(p.canvas.calls.empty());
}

TEST(SearchEnclosure, OutsideSearchOnTheLargestFieldHoldsEveryCrossing) {
    Position p;
    p.s.FieldCols = kMaxField;
    p.s.FieldRows = kMaxField;
    ResetGame(p.s);
    // Red dots in the field's four corners: the search counts them all.
    for (const Dot& d : {Dot{1, 1}, Dot{63, 1}, Dot{1, 63}, Dot{63, 63}}) p.s.Board[d.first][d.second] = CellRed;

    int taken = -1;
    EXPECT_TRUE(SearchEnclosure(p.s, p.canvas, 0, 0, CellRedWall, SearchMode::Outside, taken, true));
    EXPECT_EQ(taken, 4);
    for (int c = 0; c < kTableSize; ++c)
        for (int r = 0; r < kTableSize; ++r) {
            if (c == 0 && r == 0) continue;  // the start is never marked
            ASSERT_EQ(p.s.SearchMark[c][r], 1) << c << "," << r;
        }
}

}  // namespace
}  // namespace kn
