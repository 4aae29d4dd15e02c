// The depth-3 threat search's surveys of its first position.
#include <algorithm>
#include <cstring>

#include "computer/threat_reuse.h"

namespace kn::threatsearch {

// The first position's survey of a depth-3 search: for every crossing that
// may close, whether it passes the closing test, the chains of its ring,
// and, when it passes, what it captures and where its searches look.
void SurveyFirstPosition(GameState& s, ReplyState& rs, int side) {
    SearchPosition& p = rs.pos;
    if (++rs.survey.baseStamp == 0) {
        std::memset(rs.survey.baseSurveyed, 0, sizeof rs.survey.baseSurveyed);
        std::memset(rs.survey.baseLook.stamp, 0, sizeof rs.survey.baseLook.stamp);
        rs.survey.baseStamp = 1;
    }
    rs.survey.baseLookUsed = 0;
    rs.survey.baseLook.linkCount = 0;
    for (int k = 0; k < rs.threat.mayPairCount; ++k) {
        const int i = rs.threat.mayPair[k];
        int touched[8];
        int count = 0;
        ++rs.TrialDots;
        rs.survey.baseCloses[i] = p.ClosesTouching(i, side, touched, count);
        rs.survey.baseRingCount[i] = static_cast<std::uint8_t>(count);
        for (int t = 0; t < count; ++t) rs.survey.baseRingRoots[i][t] = static_cast<std::uint16_t>(touched[t]);
        if (rs.survey.baseCloses[i]) {
            const int room = static_cast<int>(
                std::min<std::uint32_t>(ThreatScratch::kLookPerDot, kLookPool - rs.survey.baseLookUsed));
            p.StartTracking(i);
            p.ListTracked(i, rs.survey.baseLookPool + rs.survey.baseLookUsed, room);
            rs.survey.baseTaken[i] = static_cast<std::int16_t>(p.CaptureIfPlaced(i, side));
            const int looked = p.TrackedCount();
            rs.survey.baseLooked[i] = p.StopTracking();
            rs.survey.baseLookCount[i] = static_cast<std::int16_t>(rs.survey.baseTaken[i] == 0 ? looked : -1);
            if (rs.survey.baseTaken[i] == 0 && looked > 0) {
                rs.survey.baseLook.File(i, rs.survey.baseLookPool + rs.survey.baseLookUsed, looked,
                                        rs.survey.baseStamp);
                rs.survey.baseLookUsed += static_cast<std::uint32_t>(looked);
            }
            LetEventsRun(s, rs);
        }
        rs.survey.baseSurveyed[i] = rs.survey.baseStamp;
    }
}

// Under a quiet dot q that merges no chains, with every dot that captured
// before q marked now, only the block around q is left to try; q need not
// be tried at all when no dot there can capture: a neighbour of q can
// close only with two chained neighbours two apart, q among them, and a
// dot further out only where its region held something worth a dot
// before q.
bool MayCaptureNear(GameState& s, ReplyState& rs, int q, int side) {
    SearchPosition& p = rs.pos;
    const int qc = SearchPosition::Col(q), qr = SearchPosition::Row(q);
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
            if (rs.survey.latentSeen.InsertNew(x)) {
                rs.survey.latent[x] = !p.Closes(x, side) && p.CaptureIfPlaced(x, side) > 0;
                ++rs.TrialDots;
                LetEventsRun(s, rs);
            }
            if (rs.survey.latent[x]) return true;
        }
    }
    return false;
}

namespace {

void KeepNearRoots(ReplyState& rs, int q, int side) {
    const SearchPosition& p = rs.pos;
    int count = 0;
    const int qc = SearchPosition::Col(q), qr = SearchPosition::Row(q);
    for (int c = qc - 4; c <= qc + 4 && count <= FirstSurvey::kManyRoots; ++c) {
        for (int r = qr - 4; r <= qr + 4 && count <= FirstSurvey::kManyRoots; ++r) {
            if (c < 0 || c >= kTableSize || r < 0 || r >= kTableSize) continue;
            const int chain = p.ChainOf(SearchPosition::At(c, r), side);
            if (chain == 0) continue;
            bool met = false;
            for (int k = 0; k < count && !met; ++k) met = rs.survey.nearRoots[q][k] == chain;
            if (met) continue;
            if (count < FirstSurvey::kManyRoots) rs.survey.nearRoots[q][count] = static_cast<std::uint16_t>(chain);
            ++count;
        }
    }
    rs.survey.nearRootCount[q] = static_cast<std::uint8_t>(count);
}

}  // namespace

// For a depth-3 search: every candidate's quietness in the first position,
// where its own trial capture looks, and the dots of its block that pass
// the closing test once it stands, with their captures.
void SurveyPairs(GameState& s, ReplyState& rs, int side) {
    SearchPosition& p = rs.pos;
    std::uint32_t used = 0;
    rs.survey.pairsSurveyed.Clear();
    for (int c = p.Left(); c <= p.Right(); ++c) {
        for (int r = p.Top(); r <= p.Bottom(); ++r) {
            const int q = SearchPosition::At(c, r);
            if (p.Candidate(q) != 1) continue;
            rs.survey.pairsSurveyed.Insert(q);
            rs.survey.quietFirst[q] = p.RegionQuiet(q, side);
            KeepNearRoots(rs, q, side);
            rs.survey.nearStart[q] = used;
            rs.survey.nearCount[q] = 0;
            const int mark = p.Mark();
            p.SetBoard(q, static_cast<std::uint8_t>(side));
            p.StartTracking(q);
            rs.survey.ownCloses[q] = p.JoinDot(q, side);
            if (rs.survey.ownCloses[q]) p.CaptureAround(q, side);
            rs.survey.ownLooked[q] = p.StopTracking();
            SearchPosition::Box changed;
            rs.survey.ownChanged[q] = p.BoardChangedSince(mark, q, changed);
            p.MarkCandidatesAround(q);
            NearCells(p, q, [&](int x) {
                if (x == q || p.Candidate(x) != 1) return;
                ++rs.TrialDots;
                if (!p.Closes(x, side)) return;
                p.StartTracking(x);
                const int taken = p.CaptureIfPlaced(x, side);
                rs.survey.nearCells[used++] = {static_cast<std::uint16_t>(x), static_cast<std::int16_t>(taken),
                                               p.StopTracking()};
                ++rs.survey.nearCount[q];
            });
            p.Rollback(mark);
            LetEventsRun(s, rs);
        }
    }
}

}  // namespace kn::threatsearch
