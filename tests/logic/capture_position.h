// Small positions for the capture engine's tests, built the way the game
// builds them: each dot written to the board, the Area grown, the dot joined
// to its chains and, when the join flags a possible ring, the four captures.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <initializer_list>
#include <utility>
#include <vector>

#include "capture/capture.h"
#include "capture/chains.h"
#include "core/game_state.h"
#include "support/recording_canvas.h"

namespace kn::testing {

using Dot = std::pair<int, int>;

struct Position {
    GameState s;
    RecordingCanvas canvas;

    Position() { ResetGame(s); }

    // Writes and joins the dot; true when the join flags a possible ring.
    bool Join(int side, int c, int r) {
        s.Board[c][r] = static_cast<std::uint8_t>(side);
        GrowArea(s, c, r);
        return JoinDot(s, c, r, side);
    }
    // As the turn cycle places a dot; returns the dots its captures took.
    int Play(int side, int c, int r) { return Join(side, c, r) ? CaptureAround(s, canvas, c, r, side, true) : 0; }
    int PlayAll(int side, std::initializer_list<Dot> dots) {
        int taken = 0;
        for (const auto& [c, r] : dots) taken += Play(side, c, r);
        return taken;
    }
    int Px(int n) const { return n * s.CellStep + 3; }

    bool HasWallCodes() const {
        for (const auto& column : s.Board)
            for (auto code : column)
                if (code == CellRedWall || code == CellGreenWall) return true;
        return false;
    }
};

// The lines of one outline run through the crossings of path in order, each
// as a line of width 3 in the given colour.
inline void ExpectOutline(const Position& p, const std::vector<DrawCall>& lines, std::size_t first,
                          const std::vector<Dot>& path, Color color) {
    ASSERT_GE(lines.size(), first + path.size() - 1);
    for (std::size_t i = 0; i + 1 < path.size(); ++i) {
        const DrawCall& l = lines[first + i];
        SCOPED_TRACE(::testing::Message()
                     << "segment " << i << " to (" << path[i + 1].first << ", " << path[i + 1].second << ")");
        EXPECT_EQ(l.prim, Prim::Line);
        EXPECT_EQ((std::array<int, 4>{l.x1, l.y1, l.x2, l.y2}),
                  (std::array<int, 4>{p.Px(path[i].first), p.Px(path[i].second), p.Px(path[i + 1].first),
                                      p.Px(path[i + 1].second)}));
        EXPECT_EQ(l.pen, color);
        EXPECT_EQ(l.penWidth, 3);
    }
}

// One centre mark: a filled 2 x 2 square, pen and brush in its colour.
struct Mark {
    Dot at;
    Color color;
};

inline void ExpectMarks(const Position& p, const std::vector<DrawCall>& rects, const std::vector<Mark>& marks) {
    ASSERT_EQ(rects.size(), marks.size());
    for (std::size_t i = 0; i < marks.size(); ++i) {
        const DrawCall& m = rects[i];
        const int x = p.Px(marks[i].at.first);
        const int y = p.Px(marks[i].at.second);
        SCOPED_TRACE(::testing::Message()
                     << "mark " << i << " at (" << marks[i].at.first << ", " << marks[i].at.second << ")");
        EXPECT_EQ((std::array<int, 4>{m.x1, m.y1, m.x2, m.y2}), (std::array<int, 4>{x - 1, y - 1, x + 1, y + 1}));
        EXPECT_EQ(m.pen, marks[i].color);
        EXPECT_EQ(m.brush, marks[i].color);
        EXPECT_EQ(m.brushStyle, BrushStyle::Solid);
        EXPECT_EQ(m.penWidth, 1);
    }
}

}  // namespace kn::testing
