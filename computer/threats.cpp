#include "computer/threats.h"

#include <cstring>

#include "capture/chains.h"
#include "computer/search_position.h"

namespace kn {

namespace {

// One level of the threat search on the search position: the same scan,
// tests and marks as the game's rules give, with trial dots undone from
// the undo log. A dot of the last level only needs its capture: it is
// placed only when the closing test says it may close a ring.
int SearchThreatsOn(GameState& s, ReplyState& rs, int level, int top, int side) {
    int best = kNoScore;
    if (level == top) std::memcpy(rs.SearchTable, rs.ThreatTable, sizeof rs.SearchTable);
    if (s.ComputerBusy == 0) {
        if (level == top) rs.SearchScore = 0;
        return 0;
    }

    SearchPosition& p = rs.pos;
    for (int c = p.Left(); c <= p.Right(); ++c) {
        for (int r = p.Top(); r <= p.Bottom(); ++r) {
            const int i = SearchPosition::At(c, r);
            if (p.Candidate(i) != 1) continue;
            // The last dot of a sequence is looked for only where no threat
            // of either side is known yet.
            if (level == 1 && (rs.SearchTable[c][r][1] != 0 || rs.SearchTable[c][r][2] != 0)) continue;

            ++rs.TrialDots;
            int total = 0;
            const int mark = p.Mark();
            if (level == 1) {
                if (p.Closes(i, side)) {
                    p.SetBoard(i, static_cast<std::uint8_t>(side));
                    total = p.CaptureAround(i, side);
                }
            } else {
                p.SetBoard(i, static_cast<std::uint8_t>(side));
                const int own = p.CountTrialCapture(i, side);
                p.MarkCandidatesAround(i);
                total = own + SearchThreatsOn(s, rs, level - 1, top, side);
            }
            p.Rollback(mark);
            LetEventsRun(s, rs);
            if (total > 0) {
                rs.ThreatTable[c][r][side] = static_cast<std::int16_t>(side);
                rs.SearchTable[c][r][side] = static_cast<std::int16_t>(side);
                ++rs.ThreatCount;
                rs.AnyThreat = true;
                rs.Found = true;
            }
            if (total >= best && total > 0) {
                best = total;
                if (level == top) {
                    rs.BestCol = static_cast<std::uint8_t>(c);
                    rs.BestRow = static_cast<std::uint8_t>(r);
                }
            }
        }
    }
    if (level == top) rs.SearchScore = static_cast<std::int16_t>(best);
    return best;
}

}  // namespace

int SearchThreats(GameState& s, ReplyState& rs, int level, int top, int side) {
    rs.pos.Load(s);
    return SearchThreatsOn(s, rs, level, top, side);
}

void LabelThreats(GameState& s, ReplyState& rs) {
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

void MarkQuietCrossing(GameState& s, ReplyState& rs) {
    for (int c = s.AreaLeft; c <= s.AreaRight; ++c) {
        for (int r = s.AreaTop; r <= s.AreaBottom; ++r) {
            if (s.Board[c][r] != CellEmpty || rs.ThreatTable[c][r][1] != 0 || rs.ThreatTable[c][r][2] != 0)
                continue;
            rs.ThreatTable[c][r][1] = kQuietMark;
            rs.ThreatTable[c][r][2] = kQuietMark;
            rs.Found = true;
            return;
        }
    }
}

}  // namespace kn
