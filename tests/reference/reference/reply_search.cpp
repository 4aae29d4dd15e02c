#include "reference/reply_search.h"

#include "reference/candidates.h"

namespace kn::reference {

namespace {

bool Marked(const ReplyState& rs, int c, int r, std::int16_t mark) {
    return mark != 0 && (rs.ThreatTable[c][r][1] == mark || rs.ThreatTable[c][r][2] == mark);
}

// One ply of the look-ahead whose root ply is at level `depth`.
int Search(GameState& s, ReplyState& rs, int depth, int level, int side) {
    const int other = side == 1 ? 2 : 1;
    const bool firstPly = level == depth;
    const bool root = firstPly && side == rs.Opponent;
    int best = kNoScore;
    int result = 0;  // also the value of a ply with no eligible crossing
    if (level == 0) return result;

    for (int c = s.AreaLeft; c <= s.AreaRight; ++c) {
        for (int r = s.AreaTop; r <= s.AreaBottom; ++r) {
            if (s.ComputerBusy == 0) return result;

            // The first two plies take any marked crossing; deeper plies keep
            // to the chains of the line's first computer dot and first human
            // answer.
            const bool eligible = s.Board[c][r] == CellEmpty &&
                                  (firstPly ? rs.ThreatTable[c][r][1] != 0 || rs.ThreatTable[c][r][2] != 0
                                            : Marked(rs, c, r, rs.HumanChain) || Marked(rs, c, r, rs.ComputerChain));
            if (!eligible) continue;

            int value;
            {
                TrialFrame frame(s);
                ++rs.TrialDots;
                s.Board[c][r] = static_cast<std::uint8_t>(side);
                MarkCandidatesAround(s, c, r);
                const int own = CountTrialCapture(s, c, r, side);
                LetEventsRun(s, rs);

                if (firstPly) {
                    if (side == s.CurrentPlayer)
                        rs.HumanChain = rs.ThreatTable[c][r][s.CurrentPlayer];
                    else
                        rs.ComputerChain = rs.ThreatTable[c][r][rs.Opponent];
                }
                const int answer = side == s.CurrentPlayer ? Search(s, rs, depth, level - 1, other)
                                                           : Search(s, rs, depth, level, other);
                // Stopped: the trial dot is still taken back by the frame.
                if (s.ComputerBusy == 0) return result;
                if (root && answer > rs.ReplyPeak) rs.ReplyPeak = static_cast<std::int16_t>(answer);
                value = own - answer;
            }

            if (value >= best) {
                best = value;
                if (root) {
                    s.ReplyCol = static_cast<std::uint8_t>(c);
                    s.ReplyRow = static_cast<std::uint8_t>(r);
                }
            }
            result = best;

            if (root) {
                ++rs.ProgressDone;
                if (rs.host != nullptr) rs.host->SetProgress(ProgressPosition(rs.ProgressDone, rs.ProgressTotal));
            }
        }
    }
    return result;
}

}  // namespace

int SearchReply(GameState& s, ReplyState& rs, int level, int side) { return Search(s, rs, level, level, side); }

}  // namespace kn::reference
