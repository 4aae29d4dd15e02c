// The reply's sequence of tactics, written once for both computers.
//
// A reply runs the first series of threat searches (each side's threats of
// 1..depth dots), labels the marks with the chains they would join, and
// then either looks ahead over the threats (someone can capture) or tries
// the gap test, the human's three-dot threats and the neighbour scans
// (nobody can). The steps between the searches (the labelling, the quiet
// crossing, the gap test, the scans) are the same for the fast computer in
// computer/ and the plain version of the computer in tests/reference/; only
// the searches differ. Each computer names its own in a policy:
//
//   struct Computer {
//       using State = ...;  // its ReplyState
//       static void Begin(GameState&, State&);           // before the first search
//       static void End(State&);                         // after the last
//       static int SearchThreats(GameState&, State&, int level, int top, int side);
//       static void BeforeLookAhead(State&);
//       static int SearchReply(GameState&, State&, int level, int side);
//       static void ClearThreatTable(State&);
//   };
//
// A State has the game's named fields of a reply (Opponent, ThreatTable,
// AnyThreat, ThreatCount, Found, BestCol, BestRow, SearchScore, ReplyPeak,
// ProgressDone, ProgressTotal, ProbeCol, ProbeRow).
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "capture/chains.h"
#include "computer/reply_state.h"
#include "core/game_state.h"
#include "core/levels.h"
#include "core/neighbours.h"

namespace kn::tactics {

// The dots at (c1, r1) and (c2, r2), both next to the probed crossing, lie
// two columns or two rows apart (not both) in different chains of side.
inline bool IsGapLinkable(const GameState& s, int c1, int r1, int c2, int r2, int side) {
    const int dc = std::abs(c1 - c2), dr = std::abs(r1 - r2);
    if (dc == 2 && dr == 2) return false;  // opposite corners
    if (dc != 2 && dr != 2) return false;  // they touch
    return s.Chains[c1][r1][side] != s.Chains[c2][r2][side];
}

inline bool InArea(const GameState& s, int c, int r) {
    return c >= s.AreaLeft && c <= s.AreaRight && r >= s.AreaTop && r <= s.AreaBottom;
}

// Another neighbour of (ProbeCol, ProbeRow) inside the Area is a live dot of
// side that pairs with the dot at (c, r).
template <class State>
bool HasGapPartner(const GameState& s, const State& rs, int side, int c, int r) {
    int count = 0;
    for (int k = 0; k < 8; ++k) {
        const int nc = rs.ProbeCol + kRingCol[k], nr = rs.ProbeRow + kRingRow[k];
        if (!tactics::InArea(s, nc, nr)) continue;
        if (nc == c && nr == r) continue;
        if (s.Board[nc][nr] == side && tactics::IsGapLinkable(s, nc, nr, c, r, side)) ++count;
    }
    return count >= 1;
}

// Scans the candidates within two crossings of the human's last dot (clipped
// to the Area). Sets Found and, on a find, ReplyCol, ReplyRow; always leaves
// the window's top-left crossing in BestCol, BestRow.
template <class State>
void FindGapCrossing(GameState& s, State& rs) {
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
                if (s.Board[ac][ar] == human) rs.Found = tactics::HasGapPartner(s, rs, human, ac, ar);
            }
            if (rs.Found) {
                s.ReplyCol = static_cast<std::uint8_t>(c);
                s.ReplyRow = static_cast<std::uint8_t>(r);
                return;
            }
        }
    }
}

// Replaces every mark by the chain number the crossing's dot gets when all
// marked crossings are filled; the position is left as it was.
template <class State>
void LabelThreats(GameState& s, State& rs) {
    CellTable savedBoard;
    ChainTable savedChains;
    std::memcpy(savedBoard, s.Board, sizeof savedBoard);
    std::memcpy(savedChains, s.Chains, sizeof savedChains);
    s.NextChainSave = s.NextChain;
    const int human = s.CurrentPlayer;
    const int computer = rs.Opponent;

    // Fill every marked crossing and join it, so that marks that touch each
    // other or the same chain end up with one number.
    for (int c = 1; c <= s.FieldCols; ++c) {
        for (int r = 1; r <= s.FieldRows; ++r) {
            for (const int side : {human, computer}) {
                if (rs.ThreatTable[c][r][side] == 0) continue;
                s.Board[c][r] = static_cast<std::uint8_t>(side);
                JoinDot(s, c, r, side);
                rs.ThreatTable[c][r][side] = static_cast<std::int16_t>(s.Chains[c][r][side]);
            }
        }
    }
    // Later joins may have merged the numbers written first: read them all
    // again from the final labelling.
    for (int c = 1; c <= s.FieldCols; ++c) {
        for (int r = 1; r <= s.FieldRows; ++r) {
            if (s.Board[c][r] == savedBoard[c][r]) continue;
            rs.ThreatTable[c][r][1] = static_cast<std::int16_t>(s.Chains[c][r][1]);
            rs.ThreatTable[c][r][2] = static_cast<std::int16_t>(s.Chains[c][r][2]);
        }
    }
    s.NextChain = s.NextChainSave;
    std::memcpy(s.Chains, savedChains, sizeof savedChains);
    std::memcpy(s.Board, savedBoard, sizeof savedBoard);
}

// Marks the first empty, unmarked crossing of the Area with kQuietMark in
// both slots and sets Found; marks nothing when there is none.
template <class State>
void MarkQuietCrossing(GameState& s, State& rs) {
    for (int c = s.AreaLeft; c <= s.AreaRight; ++c) {
        for (int r = s.AreaTop; r <= s.AreaBottom; ++r) {
            if (s.Board[c][r] != CellEmpty || rs.ThreatTable[c][r][1] != 0 || rs.ThreatTable[c][r][2] != 0) continue;
            rs.ThreatTable[c][r][1] = kQuietMark;
            rs.ThreatTable[c][r][2] = kQuietMark;
            rs.Found = true;
            return;
        }
    }
}

inline bool NextToHumanDot(const GameState& s, int c, int r) {
    for (int k = 0; k < 8; ++k)
        if (s.Board[c + kRingCol[k]][r + kRingRow[k]] == s.CurrentPlayer) return true;
    return false;
}

// The first candidate next to a live human dot in columns and rows
// left..right x top..bottom: sets ReplyCol, ReplyRow and Found.
template <class State>
void ScanNearHuman(GameState& s, State& rs, int left, int top, int right, int bottom) {
    for (int c = left; c <= right; ++c) {
        for (int r = top; r <= bottom; ++r) {
            if (s.Candidates[c][r] == 1 && s.Board[c][r] == CellEmpty && tactics::NextToHumanDot(s, c, r)) {
                s.ReplyCol = static_cast<std::uint8_t>(c);
                s.ReplyRow = static_cast<std::uint8_t>(r);
                rs.Found = true;
                return;
            }
        }
    }
}

// The block around the human's dot, clipped to the field.
template <class State>
void NearScan(GameState& s, State& rs) {
    const int c = s.PlacedCol, r = s.PlacedRow;
    tactics::ScanNearHuman(s, rs, c == 1 ? c : c - 1, r == 1 ? r : r - 1, c == s.FieldCols ? c : c + 1,
                           r == s.FieldRows ? r : r + 1);
}

template <class State>
void FieldScan(GameState& s, State& rs) {
    tactics::ScanNearHuman(s, rs, 1, 1, s.FieldCols, s.FieldRows);
}

// Some side can capture: look ahead over the threats, and when that decides
// nothing, fall back on the gap test, the threat searches and the near scan.
template <class Computer>
void ReplyToThreats(GameState& s, typename Computer::State& rs, int lookAhead) {
    const int human = s.CurrentPlayer;
    rs.ReplyPeak = kNoScore;
    rs.Found = false;
    tactics::MarkQuietCrossing(s, rs);

    rs.ProgressDone = 0;
    rs.ProgressTotal = rs.ThreatCount;
    Computer::BeforeLookAhead(rs);
    rs.SearchScore = static_cast<std::int16_t>(Computer::SearchReply(s, rs, lookAhead, rs.Opponent));
    if (rs.SearchScore != 0 || rs.ReplyPeak != 0 || rs.ThreatCount <= 1 || !rs.Found) return;

    // The look-ahead sees nothing either way.
    Computer::ClearThreatTable(rs);
    tactics::FindGapCrossing(s, rs);
    if (rs.Found) return;

    bool positive = Computer::SearchThreats(s, rs, 2, 2, rs.Opponent) > 0;
    if (!positive) positive = Computer::SearchThreats(s, rs, 3, 3, human) > 0;
    s.ReplyCol = rs.BestCol;
    s.ReplyRow = rs.BestRow;
    if (positive) return;
    tactics::NearScan(s, rs);
}

// Nobody can capture soon: the gap test, the human's three-dot threats,
// then the first free neighbour of a human dot.
template <class Computer>
void ReplyWithoutThreats(GameState& s, typename Computer::State& rs) {
    tactics::FindGapCrossing(s, rs);
    Computer::ClearThreatTable(rs);
    if (!rs.Found) {
        const int total = Computer::SearchThreats(s, rs, 3, 3, s.CurrentPlayer);
        s.ReplyCol = rs.BestCol;
        s.ReplyRow = rs.BestRow;
        if (total <= 0) rs.Found = false;
    }
    if (!rs.Found) tactics::NearScan(s, rs);
    if (!rs.Found) tactics::FieldScan(s, rs);
}

// The whole sequence; leaves the chosen crossing in ReplyCol, ReplyRow.
template <class Computer>
void ChooseReplyCrossing(GameState& s, typename Computer::State& rs, SearchDepths depths) {
    Computer::Begin(s, rs);
    Computer::ClearThreatTable(rs);
    rs.ThreatCount = 0;
    rs.AnyThreat = false;
    rs.Found = false;

    for (int d = 1; d <= depths.threats; ++d) {
        Computer::SearchThreats(s, rs, d, d, s.CurrentPlayer);
        Computer::SearchThreats(s, rs, d, d, rs.Opponent);
    }
    tactics::LabelThreats(s, rs);

    if (rs.AnyThreat)
        ReplyToThreats<Computer>(s, rs, depths.lookAhead);
    else
        ReplyWithoutThreats<Computer>(s, rs);
    Computer::End(rs);
}

}  // namespace kn::tactics
