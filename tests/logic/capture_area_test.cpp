/*
 * Checks what a closed ring does to the crossings inside it, to the drawing and to the number of
 * dots taken. Most tests build a position dot by dot, clear the recorded drawing calls, play the
 * closing dot, then read the Board codes and the calls that move made. The later ones write codes
 * straight into the Board and call CaptureFrom or CaptureAround themselves, to reach starts that
 * ordinary play would not leave or to run a trial, which commits nothing and draws nothing.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "capture/capture.h"
#include "capture_position.h"

namespace kn {
namespace {

using testing::Dot;
using testing::ExpectMarks;
using testing::ExpectOutline;
using testing::Mark;
using testing::Position;
using testing::Prim;

// Red's diamond (5, 4), (4, 5), (6, 5) around Green's (5, 5), still open below.
void OpenDiamond(Position& p) {
    p.Play(2, 5, 5);
    p.PlayAll(1, {{5, 4}, {4, 5}, {6, 5}});
}

TEST(CaptureFrom, DiamondTakesTheGreenDotAndDrawsItsOutline) {
    Position p;
    OpenDiamond(p);
    // Clearing just before the closing dot makes the recorded calls those of that one move; the
    // fixed positions in the list below depend on it.
    p.canvas.Clear();

    EXPECT_EQ(p.Play(1, 5, 6), 1);
    EXPECT_EQ(p.s.Board[5][5], CellGreenCaptured);
    for (const Dot& w : {Dot{5, 4}, Dot{4, 5}, Dot{6, 5}, Dot{5, 6}}) EXPECT_EQ(p.s.Board[w.first][w.second], CellRed);
    // The walls must read as plain CellRed after the search; a wall code left on the Board would
    // fail here.
    EXPECT_FALSE(p.HasWallCodes());

    // Marks first (black centre, then the walls as met), then the outline;
    // the calls for the other three neighbours draw nothing.
    ASSERT_EQ(p.canvas.calls.size(), 9u);
    // The nine calls are five marks, one for the centre and four for the walls, then four lines,
    // so the list splits at index 5.
    const std::vector<testing::DrawCall> marks(p.canvas.calls.begin(), p.canvas.calls.begin() + 5);
    ExpectMarks(p, marks, {{{5, 5}, clBlack}, {{5, 4}, clRed}, {{6, 5}, clRed}, {{5, 6}, clRed}, {{4, 5}, clRed}});
    const std::vector<testing::DrawCall> lines(p.canvas.calls.begin() + 5, p.canvas.calls.end());
    ExpectOutline(p, lines, 0, {{5, 6}, {6, 5}, {5, 4}, {4, 5}, {5, 6}}, clRed);
    // The outline is drawn with a pen of width 3, so the width has to be put back afterwards.
    EXPECT_EQ(p.canvas.PenWidth(), 1);
}

// One way to close the ring: whether its four corner dots are there too, and which side dot is
// played last.
struct RingCase {
    bool corners;
    Dot last;
};

// GoogleTest finds this by argument lookup and prints the case in words when a test fails.
void PrintTo(const RingCase& k, std::ostream* os) {
    *os << (k.corners ? "corners, " : "no corners, ") << "last (" << k.last.first << ", " << k.last.second << ")";
}

class RingTest : public ::testing::TestWithParam<RingCase> {};

TEST_P(RingTest, SquareRingCapturesWhenItsLastSideDotIsPlaced) {
    const RingCase& k = GetParam();
    // Twelve side dots surround the 3 x 3 inside. The corners are not needed, because (4, 3) and
    // (3, 4) already touch diagonally.
    const std::vector<Dot> sides{{4, 3}, {5, 3}, {6, 3}, {7, 4}, {7, 5}, {7, 6},
                                 {6, 7}, {5, 7}, {4, 7}, {3, 6}, {3, 5}, {3, 4}};
    Position p;
    p.Play(2, 5, 5);
    if (k.corners) p.PlayAll(1, {{3, 3}, {7, 3}, {7, 7}, {3, 7}});
    for (const auto& [c, r] : sides)
        if (Dot{c, r} != k.last) p.Play(1, c, r);
    ASSERT_EQ(p.s.Board[5][5], CellGreen);
    ASSERT_TRUE(p.canvas.LinesOfWidth(3).empty());

    EXPECT_EQ(p.Play(1, k.last.first, k.last.second), 1);
    // Of the nine inside crossings only (5, 5) held a dot, so one becomes captured and the other
    // eight become enclosed.
    for (int c = 4; c <= 6; ++c)
        for (int r = 4; r <= 6; ++r)
            EXPECT_EQ(p.s.Board[c][r], (c == 5 && r == 5) ? CellGreenCaptured : CellEnclosed) << c << "," << r;
    EXPECT_FALSE(p.HasWallCodes());
    const auto lines = p.canvas.LinesOfWidth(3);
    ASSERT_EQ(lines.size(), 12u);
    // The outline is the same for every case: it starts at (6, 7) whichever dot came last, and
    // passes by the corner dots even when they are present.
    ExpectOutline(
        p, lines, 0,
        {{6, 7}, {7, 6}, {7, 5}, {7, 4}, {6, 3}, {5, 3}, {4, 3}, {3, 4}, {3, 5}, {3, 6}, {4, 7}, {5, 7}, {6, 7}},
        clRed);
}

INSTANTIATE_TEST_SUITE_P(CaptureFrom, RingTest,
                         ::testing::Values(RingCase{false, {5, 3}}, RingCase{false, {4, 3}}, RingCase{false, {7, 5}},
                                           RingCase{false, {6, 7}}, RingCase{true, {5, 7}}, RingCase{true, {3, 6}},
                                           RingCase{true, {7, 4}}),
                         [](const auto& info) {
                             // Test names may hold only letters, digits and underscores, so the
                             // first case becomes NoCornersLast5_3.
                             const RingCase& k = info.param;
                             return std::string(k.corners ? "Corners" : "NoCorners") + "Last" +
                                    std::to_string(k.last.first) + "_" + std::to_string(k.last.second);
                         });

TEST(CaptureFrom, OneDotClosesTwoRegionsEachWithItsOwnOutline) {
    Position p;
    p.PlayAll(1, {{5, 3}, {4, 4}, {6, 4}, {4, 6}, {6, 6}, {5, 7}});
    p.canvas.Clear();

    // The count is of dots taken, not of regions closed: both regions are empty, so two captures
    // still give 0.
    EXPECT_EQ(p.Play(1, 5, 5), 0);
    EXPECT_EQ(p.s.Board[5][4], CellEnclosed);
    EXPECT_EQ(p.s.Board[5][6], CellEnclosed);
    EXPECT_FALSE(p.HasWallCodes());
    const auto lines = p.canvas.LinesOfWidth(3);
    ASSERT_EQ(lines.size(), 8u);
    ExpectOutline(p, lines, 0, {{5, 5}, {6, 4}, {5, 3}, {4, 4}, {5, 5}}, clRed);
    ExpectOutline(p, lines, 4, {{5, 7}, {6, 6}, {5, 5}, {4, 6}, {5, 7}}, clRed);
    // Empty crossings get no mark: only the walls of the two regions.
    for (const auto& m : p.canvas.Of(Prim::Rectangle)) EXPECT_EQ(m.brush, clRed);
}

TEST(CaptureFrom, GreenTakesOverRedsDiamond) {
    Position p;
    OpenDiamond(p);
    p.Play(1, 5, 6);
    ASSERT_EQ(p.s.Board[5][5], CellGreenCaptured);
    p.PlayAll(2, {{5, 3}, {4, 4}, {3, 5}, {4, 6}, {5, 7}, {6, 6}, {7, 5}});
    p.canvas.Clear();

    // The four Red dots count as taken. The Green dot they held is freed and goes back to
    // CellGreen without adding to the count.
    EXPECT_EQ(p.Play(2, 6, 4), 4);
    for (const Dot& d : {Dot{5, 4}, Dot{4, 5}, Dot{6, 5}, Dot{5, 6}})
        EXPECT_EQ(p.s.Board[d.first][d.second], CellRedCaptured) << d.first << "," << d.second;
    EXPECT_EQ(p.s.Board[5][5], CellGreen);
    EXPECT_FALSE(p.HasWallCodes());

    // The search starts at the down neighbour (6, 5) and spreads from there;
    // the freed dot, Green's again, is met once more as a wall from (5, 4).
    const Color g = clGreen;
    const Color k = clBlack;
    // Fourteen marks: four black ones for the taken dots, eight for the ring, and (5, 5) twice.
    ExpectMarks(p, p.canvas.Of(Prim::Rectangle),
                {{{6, 5}, k},
                 {{6, 4}, g},
                 {{7, 5}, g},
                 {{6, 6}, g},
                 {{5, 5}, g},
                 {{5, 4}, k},
                 {{5, 6}, k},
                 {{4, 5}, k},
                 {{5, 3}, g},
                 {{5, 5}, g},
                 {{4, 4}, g},
                 {{5, 7}, g},
                 {{4, 6}, g},
                 {{3, 5}, g}});
    const auto lines = p.canvas.LinesOfWidth(3);
    ASSERT_EQ(lines.size(), 8u);
    ExpectOutline(p, lines, 0, {{6, 6}, {7, 5}, {6, 4}, {5, 3}, {4, 4}, {3, 5}, {4, 6}, {5, 7}, {6, 6}}, clGreen);
}

TEST(CaptureFrom, TakeOverKeepsEnclosedCrossingsEnclosed) {
    // Red's empty diamond becomes 7; Green's ring around it keeps it so.
    Position p;
    p.PlayAll(1, {{5, 4}, {4, 5}, {6, 5}, {5, 6}});
    ASSERT_EQ(p.s.Board[5][5], CellEnclosed);
    p.PlayAll(2, {{5, 3}, {4, 4}, {3, 5}, {4, 6}, {5, 7}, {6, 6}, {7, 5}, {6, 4}});
    EXPECT_EQ(p.s.Board[5][5], CellEnclosed);
    EXPECT_EQ(p.s.Board[5][4], CellRedCaptured);
}

TEST(CaptureFrom, SecondRingTakesOnlyWhatLiesBetweenTheRings) {
    Position p;
    OpenDiamond(p);
    p.Play(1, 5, 6);
    p.Play(2, 3, 5);
    p.canvas.Clear();

    std::vector<Dot> outer;
    // Five dots a side make 20, with the corners left out. They go in four at a time, one per
    // side, so the ring closes only with the very last, (2, 7).
    for (int i = 3; i <= 7; ++i) outer.insert(outer.end(), {{i, 2}, {8, i}, {i, 8}, {2, i}});
    int taken = 0;
    for (const auto& [c, r] : outer) taken += p.Play(1, c, r);

    EXPECT_EQ(taken, 1);
    EXPECT_EQ(p.s.Board[3][5], CellGreenCaptured);
    EXPECT_EQ(p.s.Board[5][5], CellGreenCaptured);  // not freed: the inner ring walls it off
    for (int c = 3; c <= 7; ++c) {
        for (int r = 3; r <= 7; ++r) {
            // Skips the inner diamond with its centre, which lie at most one step from (5, 5), and
            // the taken dot at (3, 5). The other 19 of the 25 crossings must be enclosed.
            if (std::abs(c - 5) + std::abs(r - 5) <= 1 || (c == 3 && r == 5)) continue;
            EXPECT_EQ(p.s.Board[c][r], CellEnclosed) << c << "," << r;
        }
    }
    for (const Dot& d : {Dot{5, 4}, Dot{4, 5}, Dot{6, 5}, Dot{5, 6}}) EXPECT_EQ(p.s.Board[d.first][d.second], CellRed);
    EXPECT_FALSE(p.HasWallCodes());

    // One closed outline through the outer ring only.
    const auto lines = p.canvas.LinesOfWidth(3);
    ASSERT_EQ(lines.size(), outer.size());
    for (const auto& l : lines) {
        // Turns a line's end pixel back into a crossing by undoing the offset of 3 and the spacing
        // of CellStep.
        const Dot to{(l.x2 - 3) / p.s.CellStep, (l.y2 - 3) / p.s.CellStep};
        EXPECT_NE(std::find(outer.begin(), outer.end(), to), outer.end()) << to.first << "," << to.second;
    }
    EXPECT_EQ(lines.front().x1, lines.back().x2);
    EXPECT_EQ(lines.front().y1, lines.back().y2);
}

TEST(CaptureFrom, EmptyEnclosedRegionIsCapturedWithNothingTaken) {
    Position p;
    p.PlayAll(1, {{5, 4}, {4, 5}, {6, 5}});
    p.canvas.Clear();
    EXPECT_EQ(p.Play(1, 5, 6), 0);
    EXPECT_EQ(p.s.Board[5][5], CellEnclosed);
    ExpectMarks(p, p.canvas.Of(Prim::Rectangle), {{{5, 4}, clRed}, {{6, 5}, clRed}, {{5, 6}, clRed}, {{4, 5}, clRed}});
    ExpectOutline(p, p.canvas.LinesOfWidth(3), 0, {{5, 6}, {6, 5}, {5, 4}, {4, 5}, {5, 6}}, clRed);
}

// A closed Red diamond whose inside holds the given code.
Position ClosedDiamondHolding(std::uint8_t code) {
    Position p;
    p.PlayAll(1, {{5, 4}, {4, 5}, {6, 5}});
    // The codes are written by hand because playing (5, 6) would run the capture and replace the
    // code under test. GrowArea must then be called by hand too.
    for (const Dot& d : {Dot{5, 6}, Dot{5, 5}}) GrowArea(p.s, d.first, d.second);
    p.s.Board[5][6] = CellRed;
    p.s.Board[5][5] = code;
    p.canvas.Clear();
    return p;
}

TEST(CaptureFrom, RefusedStartsChangeAndDrawNothing) {
    // For Red these are the starts to refuse; an empty crossing and a free Green dot are the two
    // codes left out.
    for (const std::uint8_t code :
         {CellRed, CellRedCaptured, CellGreenCaptured, CellRedWall, CellGreenWall, CellEnclosed}) {
        for (const bool commit : {true, false}) {
            SCOPED_TRACE(::testing::Message() << "code " << int(code) << (commit ? " real" : " trial"));
            Position p = ClosedDiamondHolding(code);
            const GameState before = p.s;
            // Starting from -1 shows that CaptureFrom itself writes the 0, even when it refuses.
            int taken = -1;
            CaptureFrom(p.s, p.canvas, 5, 5, 1, commit, taken);
            EXPECT_EQ(taken, 0);
            EXPECT_EQ(std::memcmp(p.s.Board, before.Board, sizeof(CellTable)), 0);
            EXPECT_TRUE(p.canvas.calls.empty());
        }
    }
}

TEST(CaptureFrom, TrialOnAnOpenRegionPutsEverythingBack) {
    Position p;
    OpenDiamond(p);
    p.Play(2, 5, 6);  // Green inside, next to the gap
    // With every candidate mark set, a mark the failed trial cleared and did not restore would
    // show up. The fill has to come before the copy it is compared with.
    std::memset(p.s.Candidates, 1, sizeof(CellTable));
    p.canvas.Clear();
    const GameState before = p.s;

    int taken = -1;
    CaptureFrom(p.s, p.canvas, 5, 5, 1, false, taken);
    EXPECT_EQ(taken, 0);
    EXPECT_EQ(std::memcmp(p.s.Board, before.Board, sizeof(CellTable)), 0);
    EXPECT_EQ(std::memcmp(p.s.Candidates, before.Candidates, sizeof(CellTable)), 0);
    EXPECT_TRUE(p.canvas.calls.empty());
}

TEST(CaptureFrom, TrialOnAnEnclosedRegionLeavesTheCaptureWithoutWallsOrDrawing) {
    Position p;
    OpenDiamond(p);
    p.s.Board[5][6] = CellRed;
    GrowArea(p.s, 5, 6);
    // Play would commit the capture, so its steps are done singly: the code, the Area, then the
    // join, which must report true before a capture is worth searching for.
    ASSERT_TRUE(JoinDot(p.s, 5, 6, 1));
    std::memset(p.s.Candidates, 1, sizeof(CellTable));
    p.canvas.Clear();

    // A trial that succeeds is not undone here: the captured code and the cleared candidate mark
    // stay, and putting them back is left to the caller.
    EXPECT_EQ(CaptureAround(p.s, p.canvas, 5, 6, 1, false), 1);
    EXPECT_EQ(p.s.Board[5][5], CellGreenCaptured);
    EXPECT_EQ(p.s.Candidates[5][5], 0);
    for (const Dot& w : {Dot{5, 4}, Dot{4, 5}, Dot{6, 5}, Dot{5, 6}}) EXPECT_EQ(p.s.Board[w.first][w.second], CellRed);
    EXPECT_FALSE(p.HasWallCodes());
    EXPECT_TRUE(p.canvas.calls.empty());
}

TEST(CaptureAround, SkipsNeighboursOffTheField) {
    // A dot in a corner of the field has two neighbours on the border ring.
    // Green dots planted there would count as taken if they were searched;
    // the two neighbours on the field hold Red and are refused.
    for (const Dot& corner : {Dot{1, 1}, Dot{15, 15}}) {
        // Points from the corner into the field. For (15, 15) it is -1, so the dots go to (14, 15)
        // and (15, 14) and the planted ones to (16, 15) and (15, 16).
        const int step = corner.first == 1 ? 1 : -1;
        const auto [c, r] = corner;
        Position p;
        p.PlayAll(1, {{c + step, r}, {c, r + step}, {c, r}});
        p.s.Board[c - step][r] = CellGreen;
        p.s.Board[c][r - step] = CellGreen;
        p.canvas.Clear();
        EXPECT_EQ(CaptureAround(p.s, p.canvas, c, r, 1, true), 0) << c << "," << r;
        EXPECT_TRUE(p.canvas.calls.empty());
    }
}

}  // namespace
}  // namespace kn
