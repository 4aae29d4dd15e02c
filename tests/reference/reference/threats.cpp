/*
 * Finds capturing sequences by trying one side's dots on candidate crossings, one level of
 * recursion per dot. Each trial ends with its TrialFrame, while the marks in ThreatTable stay.
 * Labelling and the quiet crossing are handed to the shared tactics.
 */
#include "reference/threats.h"

#include <cstring>

#include "computer/tactics.h"
#include "reference/candidates.h"
#include "reference/chains.h"

namespace kn::reference {

int SearchThreats(GameState& s, ReplyState& rs, int level, int top, int side) {
    int best = kNoScore;
    // A copy of the earlier marks; new marks go into both tables, so the level 1 filter sees old
    // and new.
    if (level == top) std::memcpy(rs.SearchTable, rs.ThreatTable, sizeof rs.SearchTable);
    if (s.ComputerBusy == 0) {
        if (level == top) rs.SearchScore = 0;
        return 0;
    }

    for (int c = s.AreaLeft; c <= s.AreaRight; ++c) {
        for (int r = s.AreaTop; r <= s.AreaBottom; ++r) {
            if (s.Candidates[c][r] != 1) continue;
            // The last dot of a sequence is looked for only where no threat
            // of either side is known yet.
            if (level == 1 && (rs.SearchTable[c][r][1] != 0 || rs.SearchTable[c][r][2] != 0)) continue;

            int total;
            {
                TrialFrame frame(s);
                ++rs.TrialDots;
                s.Board[c][r] = static_cast<std::uint8_t>(side);
                const int own = CountTrialCapture(s, c, r, side);
                MarkCandidatesAround(s, c, r);
                // With level 2, a first dot taking 0 and a second taking 3 total 3, and both are
                // marked. If no second dot captures, a first dot taking 2 totals 2 - 1000 = -998
                // and is not.
                const int sub = level >= 2 ? SearchThreats(s, rs, level - 1, top, side) : 0;
                total = own + sub;
                LetEventsRun(s, rs);
                if (total > 0) {
                    rs.ThreatTable[c][r][side] = static_cast<std::int16_t>(side);
                    rs.SearchTable[c][r][side] = static_cast<std::int16_t>(side);
                    // Counts marks made, so a crossing marked twice counts twice.
                    ++rs.ThreatCount;
                    rs.AnyThreat = true;
                    rs.Found = true;
                }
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

void LabelThreats(GameState& s, ReplyState& rs) { tactics::LabelThreats(s, rs); }

void MarkQuietCrossing(GameState& s, ReplyState& rs) { tactics::MarkQuietCrossing(s, rs); }

}  // namespace kn::reference
