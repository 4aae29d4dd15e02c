#include "computer/threats.h"

#include <cstring>

#include "capture/chains.h"
#include "computer/search_position.h"

namespace kn {

namespace {

// Up-left, up, up-right, right, down-right, down, down-left, left.
constexpr int kRingStep[8] = {-kTableSize - 1, -1, kTableSize - 1, kTableSize,
                              kTableSize + 1,  1,  -kTableSize + 1, -kTableSize};

// A dot found worth `total` at (c, r): marked when it counts.
void Record(ReplyState& rs, int c, int r, int side, int total) {
    if (total <= 0) return;
    rs.ThreatTable[c][r][side] = static_cast<std::int16_t>(side);
    rs.SearchTable[c][r][side] = static_cast<std::int16_t>(side);
    ++rs.ThreatCount;
    rs.AnyThreat = true;
    rs.Found = true;
}

// A last-level dot at i: its capture, placed only when it may close.
int LastDot(GameState& s, ReplyState& rs, int i, int side) {
    SearchPosition& p = rs.pos;
    ++rs.TrialDots;
    int total = 0;
    if (p.Closes(i, side)) {
        const int mark = p.Mark();
        p.SetBoard(i, static_cast<std::uint8_t>(side));
        total = p.CaptureAround(i, side);
        p.Rollback(mark);
    }
    LetEventsRun(s, rs);
    return total;
}

// The last level below a deeper one. A dot there can only capture when
// the closing test passes, which needs two of its neighbours in chains two
// apart: crossings that had such a pair when the search began, or that lie
// next to a dot of the line. Every dot of this level is judged on its own
// (its mark only skips itself, the best is the largest), so they can be
// tried in any order; each is tried once.
template <typename Try>
void ForEachLastDot(ReplyState& rs, Try&& tryDot) {
    if (++rs.leafStamp == 0) {
        std::memset(rs.leafSeen, 0, sizeof rs.leafSeen);
        rs.leafStamp = 1;
    }
    const SearchPosition& p = rs.pos;
    const auto once = [&](int i) {
        if (rs.leafSeen[i] == rs.leafStamp) return;
        rs.leafSeen[i] = rs.leafStamp;
        if (!p.InWindow(i) || p.Candidate(i) != 1) return;
        const int c = i / kTableSize, r = i % kTableSize;
        if (rs.SearchTable[c][r][1] != 0 || rs.SearchTable[c][r][2] != 0) return;
        tryDot(i, c, r);
    };
    if (rs.nearLastDot && rs.lineDepth > 0) {
        const int dotCol = rs.line[rs.lineDepth - 1] / kTableSize, dotRow = rs.line[rs.lineDepth - 1] % kTableSize;
        for (int c = dotCol - 2; c <= dotCol + 2; ++c)
            for (int r = dotRow - 2; r <= dotRow + 2; ++r)
                if (c >= p.Left() && c <= p.Right() && r >= p.Top() && r <= p.Bottom()) once(SearchPosition::At(c, r));
        return;
    }
    for (int k = 0; k < rs.mayPairCount; ++k) once(rs.mayPair[k]);
    for (int d = 0; d < rs.lineDepth; ++d)
        for (const int step : kRingStep) once(rs.line[d] + step);
}

int LastLevel(GameState& s, ReplyState& rs, int side) {
    int best = kNoScore;
    ForEachLastDot(rs, [&](int i, int c, int r) {
        const int total = LastDot(s, rs, i, side);
        Record(rs, c, r, side, total);
        if (total > 0 && total >= best) best = total;
    });
    return best;
}

// The last-level dots that capture in the position as it stands, before
// the dot of the level above them is placed. Below a quiet dot, a dot
// that captures either captured already here or lies near the quiet dot:
// a dot further away sees the same closing test (the quiet dot merges no
// chains and is no neighbour of it), and a region it encloses with the
// quiet dot on its wall would have to be cut off from the outside at the
// quiet dot, whose free neighbours stay joined around it; the quiet dot
// captures nothing itself.
void CollectCapturing(GameState& s, ReplyState& rs, int side) {
    rs.capturingCount = 0;
    rs.nearLastDot = false;
    ForEachLastDot(rs, [&](int i, int, int) {
        if (LastDot(s, rs, i, side) > 0) rs.capturing[rs.capturingCount++] = static_cast<std::uint16_t>(i);
    });
}

// Below a quiet dot q with nothing left to capture, a last-level dot x
// that is no neighbour of q sees the same regions as before q (q cannot
// be their one wall to the outside without x beside it): it can capture
// only if it already would, but for its closing test, which q may turn.
// A neighbour of q can close only with two chained neighbours two apart,
// q among them. So q need not be tried when no dot near it can.
bool MayCaptureNear(GameState& s, ReplyState& rs, int q, int side) {
    SearchPosition& p = rs.pos;
    const int qc = q / kTableSize, qr = q % kTableSize;
    for (int c = qc - 2; c <= qc + 2; ++c) {
        for (int r = qr - 2; r <= qr + 2; ++r) {
            if (c < p.Left() || c > p.Right() || r < p.Top() || r > p.Bottom()) continue;
            const int x = SearchPosition::At(c, r);
            if (x == q || rs.SearchTable[c][r][1] != 0 || rs.SearchTable[c][r][2] != 0) continue;
            const bool ring = c - qc >= -1 && c - qc <= 1 && r - qr >= -1 && r - qr <= 1;
            if (ring) {
                // q makes its empty neighbours candidates.
                if (p.Board(x) == CellEmpty && p.MayPairWith(x, side, q)) return true;
                continue;
            }
            if (p.Candidate(x) != 1 || !p.MayPair(x, side)) continue;
            if (rs.latentSeen[x] != rs.latentStamp) {
                rs.latentSeen[x] = rs.latentStamp;
                rs.latent[x] = !p.Closes(x, side) && p.CaptureIfPlaced(x, side) > 0;
                ++rs.TrialDots;
                LetEventsRun(s, rs);
            }
            if (rs.latent[x]) return true;
        }
    }
    return false;
}

bool CapturingLeft(const ReplyState& rs) {
    for (int k = 0; k < rs.capturingCount; ++k) {
        const int c = rs.capturing[k] / kTableSize, r = rs.capturing[k] % kTableSize;
        if (rs.SearchTable[c][r][1] == 0 && rs.SearchTable[c][r][2] == 0) return true;
    }
    return false;
}

// One level of the threat search on the search position: the same scan,
// tests and marks as the game's rules give, with trial dots undone from
// the undo log.
int SearchThreatsOn(GameState& s, ReplyState& rs, int level, int top, int side) {
    int best = kNoScore;
    if (level == top) std::memcpy(rs.SearchTable, rs.ThreatTable, sizeof rs.SearchTable);
    if (s.ComputerBusy == 0) {
        if (level == top) rs.SearchScore = 0;
        return 0;
    }
    if (level == 1 && level != top) return LastLevel(s, rs, side);

    SearchPosition& p = rs.pos;
    if (level == 2) {
        CollectCapturing(s, rs, side);
        if (++rs.latentStamp == 0) {
            std::memset(rs.latentSeen, 0, sizeof rs.latentSeen);
            rs.latentStamp = 1;
        }
    }
    for (int c = p.Left(); c <= p.Right(); ++c) {
        for (int r = p.Top(); r <= p.Bottom(); ++r) {
            const int i = SearchPosition::At(c, r);
            if (p.Candidate(i) != 1) continue;
            // The last dot of a sequence is looked for only where no threat
            // of either side is known yet.
            if (level == 1 && (rs.SearchTable[c][r][1] != 0 || rs.SearchTable[c][r][2] != 0)) continue;

            int total;
            if (level == 1) {
                total = LastDot(s, rs, i, side);
            } else {
                const bool nearOnly = level == 2 && !CapturingLeft(rs) && p.Quiet(i, side);
                // Nothing below it can capture: its total is own 0 plus
                // NoScore, it marks nothing and changes no best.
                if (nearOnly && !MayCaptureNear(s, rs, i, side)) continue;
                ++rs.TrialDots;
                const int mark = p.Mark();
                p.SetBoard(i, static_cast<std::uint8_t>(side));
                const int own = p.CountTrialCapture(i, side);
                p.MarkCandidatesAround(i);
                rs.line[rs.lineDepth++] = i;
                rs.nearLastDot = nearOnly;
                total = own + SearchThreatsOn(s, rs, level - 1, top, side);
                rs.nearLastDot = false;
                --rs.lineDepth;
                p.Rollback(mark);
                LetEventsRun(s, rs);
            }
            Record(rs, c, r, side, total);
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
    SearchPosition& p = rs.pos;
    p.Load(s);
    rs.lineDepth = 0;
    rs.mayPairCount = 0;
    for (int c = p.Left(); c <= p.Right(); ++c) {
        for (int r = p.Top(); r <= p.Bottom(); ++r) {
            const int i = SearchPosition::At(c, r);
            if (p.Candidate(i) == 1 && p.MayPair(i, side)) rs.mayPair[rs.mayPairCount++] = static_cast<std::uint16_t>(i);
        }
    }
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
