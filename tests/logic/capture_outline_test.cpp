#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "capture/outline.h"
#include "capture_position.h"

namespace kn {
namespace {

using testing::Dot;
using testing::ExpectOutline;
using testing::Position;

// A hand-made OutlineMark: the given crossings marked 1, the walk starting
// at the first of them.
Position MarkedOutline(const std::vector<Dot>& marked) {
    Position p;
    std::memset(p.s.OutlineMark, 2, sizeof(CellTable));
    for (const auto& [c, r] : marked) p.s.OutlineMark[c][r] = 1;
    p.s.OutlineStartCol = static_cast<std::uint16_t>(marked.front().first);
    p.s.OutlineStartRow = static_cast<std::uint16_t>(marked.front().second);
    return p;
}

TEST(DrawOutline, StartWithoutOutlineNeighbourDrawsNothing) {
    Position p = MarkedOutline({{5, 5}});
    DrawOutline(p.s, p.canvas, 2);
    EXPECT_TRUE(p.canvas.calls.empty());
    EXPECT_EQ(p.canvas.PenWidth(), 1);
}

TEST(DrawOutline, TakesTheFirstNeighbourClockwiseFromUp) {
    // A 2 x 2 block: from (5, 5) both up and up-right are on the outline.
    Position p = MarkedOutline({{5, 5}, {5, 4}, {6, 4}, {6, 5}});
    DrawOutline(p.s, p.canvas, 1);
    const auto lines = p.canvas.LinesOfWidth(3);
    ASSERT_EQ(lines.size(), 4u);
    ExpectOutline(p, lines, 0, {{5, 5}, {5, 4}, {6, 4}, {6, 5}, {5, 5}}, clRed);
}

TEST(DrawOutline, DeadEndStopsTheWalkAndKeepsWhatWasDrawn) {
    Position p = MarkedOutline({{5, 5}, {6, 5}, {7, 6}});
    DrawOutline(p.s, p.canvas, 2);
    const auto lines = p.canvas.LinesOfWidth(3);
    ASSERT_EQ(lines.size(), 2u);
    ExpectOutline(p, lines, 0, {{5, 5}, {6, 5}, {7, 6}}, clGreen);
    EXPECT_EQ(p.canvas.PenWidth(), 1);
}

TEST(DrawOutline, LoopThatMissesTheStartEnds) {
    // A stick from the start into a ring of four: the walk goes round the
    // ring for ever unless it is stopped.
    const std::vector<Dot> marked{{2, 5}, {3, 5}, {4, 5}, {5, 4}, {6, 5}, {5, 6}};
    Position p = MarkedOutline(marked);
    DrawOutline(p.s, p.canvas, 1);
    const auto lines = p.canvas.LinesOfWidth(3);
    ExpectOutline(p, lines, 0, {{2, 5}, {3, 5}, {4, 5}, {5, 4}, {6, 5}, {5, 6}, {4, 5}, {5, 4}}, clRed);
    // The walk's state is (current, previous): it cannot run longer than
    // eight steps per outline crossing without repeating itself.
    EXPECT_LE(lines.size(), 8 * marked.size());
    EXPECT_EQ(p.canvas.PenWidth(), 1);
}

}  // namespace
}  // namespace kn
