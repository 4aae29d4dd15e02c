#include "computer/reply_search.h"

#include "computer/search_position.h"

namespace kn {

namespace {

bool Marked(const ReplyState& rs, int c, int r, std::int16_t mark) {
    return mark != 0 && (rs.ThreatTable[c][r][1] == mark || rs.ThreatTable[c][r][2] == mark);
}

}  // namespace

int ProgressPosition(int done, int total) {
    if (total <= 0) return 100;  // never the case while the look-ahead runs
    const int whole = 100 * done / total;
    const int twiceRest = 2 * (100 * done % total);
    int position = whole;
    if (twiceRest > total || (twiceRest == total && whole % 2 == 1)) ++position;
    return position > 100 ? 100 : position;
}

namespace {

// One ply on the search position. Candidate flags play no part in the
// look-ahead, so its trial dots leave them alone; a dot of the human's
// last ply is worth just its capture, so it is placed only when the
// closing test says it may close a ring.
int SearchReplyOn(GameState& s, ReplyState& rs, int level, int side) {
    const int other = side == 1 ? 2 : 1;
    const bool firstPly = level == s.SkillLevel;
    const bool root = firstPly && side == rs.Opponent;
    const bool lastPly = level == 1 && side == s.CurrentPlayer && !firstPly;
    int best = kNoScore;
    int result = 0;  // also the value of a ply with no eligible crossing
    if (level == 0) return result;

    SearchPosition& p = rs.pos;
    for (int c = p.Left(); c <= p.Right(); ++c) {
        for (int r = p.Top(); r <= p.Bottom(); ++r) {
            if (s.ComputerBusy == 0) return result;

            // The first two plies take any marked crossing; deeper plies keep
            // to the chains of the line's first computer dot and first human
            // answer.
            const int i = SearchPosition::At(c, r);
            const bool eligible =
                p.Board(i) == CellEmpty &&
                (firstPly ? rs.ThreatTable[c][r][1] != 0 || rs.ThreatTable[c][r][2] != 0
                          : Marked(rs, c, r, rs.HumanChain) || Marked(rs, c, r, rs.ComputerChain));
            if (!eligible) continue;

            ++rs.TrialDots;
            int value;
            const int mark = p.Mark();
            if (lastPly) {
                // The computer's ply after it, at level 0, tries nothing.
                value = 0;
                if (p.Closes(i, side)) {
                    p.SetBoard(i, static_cast<std::uint8_t>(side));
                    value = p.CaptureAround(i, side);
                }
                p.Rollback(mark);
                LetEventsRun(s, rs);
                if (s.ComputerBusy == 0) return result;
            } else {
                p.SetBoard(i, static_cast<std::uint8_t>(side));
                const int own = p.CountTrialCapture(i, side);
                LetEventsRun(s, rs);

                if (firstPly) {
                    if (side == s.CurrentPlayer)
                        rs.HumanChain = rs.ThreatTable[c][r][s.CurrentPlayer];
                    else
                        rs.ComputerChain = rs.ThreatTable[c][r][rs.Opponent];
                }
                const int answer = side == s.CurrentPlayer ? SearchReplyOn(s, rs, level - 1, other)
                                                           : SearchReplyOn(s, rs, level, other);
                p.Rollback(mark);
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

int SearchReply(GameState& s, ReplyState& rs, int level, int side) {
    rs.pos.Load(s);
    return SearchReplyOn(s, rs, level, side);
}

}  // namespace kn
