// What every reachable game keeps between two window events, checked from
// the outside: the soak and the fuzzers call these after every action.
// Each check returns the first broken rule as text, or "" when all hold.
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "core/game_state.h"
#include "core/platform.h"
#include "view/redraw.h"

namespace kn::checks {

inline std::string At(int c, int r) { return "(" + std::to_string(c) + ", " + std::to_string(r) + ")"; }

// The first member in which two states differ, or "".
inline std::string StateDifference(const GameState& a, const GameState& b);

// The same for what a repaint may not change: a repaint (a full redraw) may
// come in the middle of any box or search, so only the game is compared,
// not the capture engine's scratch, not the candidates (every press rebuilds
// them first), and not the dots' bounding box while no dot is shown (a
// redraw of the empty field leaves it at its own start values).
inline std::string GameDifference(const GameState& a, const GameState& b);

namespace detail {

inline std::string Difference(const GameState& a, const GameState& b, bool whole) {
#define KN_SAME_VALUE(m) \
    if (a.m != b.m) return #m;
#define KN_SAME_TABLE(m) \
    if (std::memcmp(&a.m, &b.m, sizeof a.m) != 0) return #m;
    KN_SAME_VALUE(FieldCols)
    KN_SAME_VALUE(FieldRows) KN_SAME_TABLE(Board) if (whole || a.HistoryPos > 0 || b.HistoryPos > 0) {
        KN_SAME_VALUE(DotsMinCol)
        KN_SAME_VALUE(DotsMinRow) KN_SAME_VALUE(DotsMaxCol) KN_SAME_VALUE(DotsMaxRow) KN_SAME_VALUE(AreaLeft)
            KN_SAME_VALUE(AreaTop) KN_SAME_VALUE(AreaRight) KN_SAME_VALUE(AreaBottom)
    }
    if (whole) KN_SAME_TABLE(Candidates)
    KN_SAME_TABLE(Chains)
    KN_SAME_VALUE(NextChain) KN_SAME_TABLE(MoveLogX) KN_SAME_TABLE(MoveLogY) KN_SAME_TABLE(MoveLogFirst)
        KN_SAME_VALUE(HistoryCount) KN_SAME_VALUE(HistoryPos) KN_SAME_VALUE(LastWasTurn) KN_SAME_VALUE(CapturedRed)
            KN_SAME_VALUE(CapturedGreen) KN_SAME_VALUE(CurrentPlayer) KN_SAME_VALUE(LastPlayer) KN_SAME_VALUE(PlacedCol)
                KN_SAME_VALUE(PlacedRow) KN_SAME_VALUE(ReplyCol) KN_SAME_VALUE(ReplyRow) KN_SAME_VALUE(ComputerBusy)
                    KN_SAME_VALUE(SkillLevel) KN_SAME_VALUE(CellStep) KN_SAME_VALUE(DotSize)
                        KN_SAME_VALUE(FieldHeightPx) KN_SAME_VALUE(FieldShown) if (whole) {
        KN_SAME_TABLE(SearchMark)
        KN_SAME_TABLE(OutlineMark) KN_SAME_VALUE(OutlineStartCol) KN_SAME_VALUE(OutlineStartRow)
            KN_SAME_VALUE(NextChainSave)
    }
#undef KN_SAME_VALUE
#undef KN_SAME_TABLE
    return "";
}

}  // namespace detail

inline std::string StateDifference(const GameState& a, const GameState& b) { return detail::Difference(a, b, true); }
inline std::string GameDifference(const GameState& a, const GameState& b) { return detail::Difference(a, b, false); }

// The first differing turn record 1..last, or "".
inline std::string LogDifference(const GameState& a, const GameState& b, int last) {
    for (int t = 1; t <= last; ++t)
        for (int side = 1; side <= 2; ++side)
            if (a.MoveLogX[t][side] != b.MoveLogX[t][side] || a.MoveLogY[t][side] != b.MoveLogY[t][side])
                return "record " + std::to_string(t) + " side " + std::to_string(side);
    return "";
}

// Rules of the position itself, with its scratch copy for the replay.
// The replay is the costly part (a full redraw of the whole log), so a
// caller may leave it out of some checks.
class PositionChecker {
public:
    std::string Fault(const GameState& s, bool replay = true) {
        if (s.FieldCols < kMinField || s.FieldCols > kMaxField || s.FieldRows < kMinField || s.FieldRows > kMaxField)
            return "field size " + std::to_string(s.FieldCols) + "x" + std::to_string(s.FieldRows);
        if (s.HistoryCount > kMaxTurns || s.HistoryPos > s.HistoryCount)
            return "log counters " + std::to_string(s.HistoryPos) + "/" + std::to_string(s.HistoryCount);
        if (s.CurrentPlayer != 1 && s.CurrentPlayer != 2) return "CurrentPlayer " + std::to_string(s.CurrentPlayer);
        if (s.LastPlayer > 2) return "LastPlayer " + std::to_string(s.LastPlayer);
        if (s.ComputerBusy != 0) return "ComputerBusy left set";
        if (std::string f = BoardFault(s); !f.empty()) return f;
        if (std::string f = LogFault(s); !f.empty()) return f;
        return replay ? ReplayFault(s) : "";
    }

private:
    static std::string BoardFault(const GameState& s) {
        int red = 0, green = 0;
        for (int c = 0; c <= s.FieldCols + 1; ++c) {
            for (int r = 0; r <= s.FieldRows + 1; ++r) {
                const int code = s.Board[c][r];
                if (!OnField(s, c, r)) {
                    if (code != CellEmpty) return "border crossing " + At(c, r) + " holds " + std::to_string(code);
                    continue;
                }
                if (code > CellEnclosed || code == CellRedWall || code == CellGreenWall)
                    return "crossing " + At(c, r) + " holds code " + std::to_string(code);
                red += code == CellRedCaptured;
                green += code == CellGreenCaptured;
                const bool inArea = c >= s.AreaLeft && c <= s.AreaRight && r >= s.AreaTop && r <= s.AreaBottom;
                if (code != CellEmpty && !inArea) return "crossing " + At(c, r) + " lies outside the Area";
            }
        }
        if (s.AreaLeft < 1 || s.AreaTop < 1 || s.AreaRight > s.FieldCols || s.AreaBottom > s.FieldRows)
            return "the Area leaves the field";
        if (red != s.CapturedRed || green != s.CapturedGreen)
            return "counts " + std::to_string(s.CapturedRed) + ":" + std::to_string(s.CapturedGreen) +
                   ", board holds " + std::to_string(red) + ":" + std::to_string(green);
        return "";
    }

    // Every turn holds a dot; every shown dot stands on its crossing, live
    // or captured, and no two share one; the board holds no other dot.
    std::string LogFault(const GameState& s) {
        std::memset(owner_, 0, sizeof owner_);
        int logged = 0;
        for (int t = 1; t <= s.HistoryCount; ++t) {
            if (s.MoveLogFirst[t] != 0 && s.MoveLogFirst[t] != 2)
                return "record " + std::to_string(t) + " has first side " + std::to_string(s.MoveLogFirst[t]);
            bool any = false;
            for (int side = 1; side <= 2; ++side) {
                const int c = s.MoveLogX[t][side], r = s.MoveLogY[t][side];
                const std::string slot = "record " + std::to_string(t) + " side " + std::to_string(side);
                if ((c == 0) != (r == 0)) return slot + " holds half a crossing " + At(c, r);
                if (c == 0) continue;
                any = true;
                if (!OnField(s, c, r)) return slot + " lies off the field at " + At(c, r);
                if (t > s.HistoryPos) continue;
                const int code = s.Board[c][r];
                if (code != side && code != side + 2)
                    return slot + ": its crossing " + At(c, r) + " holds " + std::to_string(code);
                if (owner_[c][r] != 0)
                    return slot + ": crossing " + At(c, r) + " already taken in record " + std::to_string(owner_[c][r]);
                owner_[c][r] = static_cast<std::uint16_t>(t);
                ++logged;
            }
            if (!any) return "record " + std::to_string(t) + " is empty";
        }
        int onBoard = 0;
        for (int c = 1; c <= s.FieldCols; ++c)
            for (int r = 1; r <= s.FieldRows; ++r)
                onBoard += s.Board[c][r] >= CellRed && s.Board[c][r] <= CellGreenCaptured;
        if (onBoard != logged)
            return std::to_string(onBoard) + " dots on the board, " + std::to_string(logged) + " in the log";
        return "";
    }

    // The full redraw on a copy rebuilds what play produced.
    std::string ReplayFault(const GameState& s) {
        *replay_ = s;
        RedrawAll(*replay_, host_);
        const GameState& r = *replay_;
        for (int c = 1; c <= s.FieldCols; ++c) {
            for (int row = 1; row <= s.FieldRows; ++row) {
                if (s.Board[c][row] != r.Board[c][row])
                    return "redraw gives " + std::to_string(r.Board[c][row]) + " at " + At(c, row) + ", play " +
                           std::to_string(s.Board[c][row]);
            }
        }
        if (s.CapturedRed != r.CapturedRed || s.CapturedGreen != r.CapturedGreen) return "redraw gives other counts";
        if (std::memcmp(s.Chains, r.Chains, sizeof s.Chains) != 0 || s.NextChain != r.NextChain)
            return "redraw gives other chains";
        return "";
    }

    std::uint16_t owner_[kTableSize][kTableSize]{};
    std::unique_ptr<GameState> replay_ = std::make_unique<GameState>();
    BasicHost host_;
};

}  // namespace kn::checks
