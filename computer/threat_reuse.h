// The depth-3 threat search's knowledge of the positions it has already
// looked at, and the tests that tell where that knowledge still holds.
//
// Before its first dot the search surveys the first position once: each
// candidate's quietness, its own trial capture and the closing tests of
// its 5 x 5 block with it standing alone (SurveyPairs), and the closing
// tests and captures of every crossing that may close (SurveyFirstPosition).
// Below each first dot the last level's crossings are surveyed again
// where the first dot can have changed them (SurveyLastLevel), and each
// second dot's last level tries only the crossings where something can
// have changed since (LastLevel). The tests here, on the line's first dot
// q1 and second dot q2, say when an earlier finding stands.
#pragma once

#include <cstdint>

#include "computer/reply_state.h"
#include "computer/search_position.h"
#include "core/game_state.h"

namespace kn::threatsearch {

// A dot found worth `total` at (c, r): marked when it counts.
inline void Record(ReplyState& rs, int c, int r, int side, int total) {
    if (total <= 0) return;
    rs.ThreatTable[c][r][side] = static_cast<std::int16_t>(side);
    rs.SearchTable[c][r][side] = static_cast<std::int16_t>(side);
    ++rs.ThreatCount;
    rs.AnyThreat = true;
    rs.Found = true;
}

// The 5 x 5 block around q inside the window.
template <typename Offer>
inline void NearCells(const SearchPosition& p, int q, Offer&& offer) {
    const int qc = SearchPosition::Col(q), qr = SearchPosition::Row(q);
    for (int c = qc - 2; c <= qc + 2; ++c)
        for (int r = qr - 2; r <= qr + 2; ++r)
            if (c >= p.Left() && c <= p.Right() && r >= p.Top() && r <= p.Bottom()) offer(SearchPosition::At(c, r));
}

// Whether the first dot of the line, and what its trial capture changed,
// lie outside a box of the first position's searches.
inline bool FirstAvoids(const ReplyState& rs, const SearchPosition::Box& box) {
    if (box.Contains(SearchPosition::Col(rs.threat.first), SearchPosition::Row(rs.threat.first))) return false;
    return !(rs.threat.firstChanged && box.Meets(rs.threat.firstChangedBox));
}

inline bool CapturingLeft(const ReplyState& rs) {
    for (int k = 0; k < rs.threat.capturingCount; ++k) {
        const int c = SearchPosition::Col(rs.threat.capturing[k]), r = SearchPosition::Row(rs.threat.capturing[k]);
        if (rs.SearchTable[c][r][1] == 0 && rs.SearchTable[c][r][2] == 0) return true;
    }
    return false;
}

// Whether a dot of q's block that captured once q stood alone is unmarked.
inline bool PairLeft(const ReplyState& rs, int q) {
    for (std::uint32_t k = rs.survey.nearStart[q]; k < rs.survey.nearStart[q] + rs.survey.nearCount[q]; ++k) {
        if (rs.survey.nearCells[k].taken <= 0) continue;
        const int c = SearchPosition::Col(rs.survey.nearCells[k].cell),
                  r = SearchPosition::Row(rs.survey.nearCells[k].cell);
        if (rs.SearchTable[c][r][1] == 0 && rs.SearchTable[c][r][2] == 0) return true;
    }
    return false;
}

// Whether the first dot of the line merged no two chains that have dots
// within four crossings of q2.
inline bool FirstMergedNoneNear(const ReplyState& rs, int q2) {
    if (rs.threat.firstMerged <= 1) return true;
    if (rs.survey.nearRootCount[q2] > FirstSurvey::kManyRoots) return false;
    for (int k = 0; k < rs.threat.firstMerged; ++k)
        for (int n = 0; n < rs.survey.nearRootCount[q2]; ++n)
            if (rs.survey.nearRoots[q2][n] == rs.threat.firstRoots[k]) return false;
    return true;
}

// Whether the level-2 dot q2 is as quiet as it was in the first position:
// the first dot merged no chains near it, stands outside q2's block, and
// its capture left q2's ring alone.
inline bool QuietAsFirst(const ReplyState& rs, int q2) {
    // Three crossings away or more, q2 was a candidate of the first position.
    if (rs.threat.first < 0 || SearchPosition::Apart(rs.threat.first, q2) < 3 || !FirstMergedNoneNear(rs, q2))
        return false;
    const int c = SearchPosition::Col(q2), r = SearchPosition::Row(q2);
    const SearchPosition::Box ring{static_cast<std::uint8_t>(c - 1), static_cast<std::uint8_t>(r - 1),
                                   static_cast<std::uint8_t>(c + 1), static_cast<std::uint8_t>(r + 1)};
    return !(rs.threat.firstChanged && ring.Meets(rs.threat.firstChangedBox));
}

// Whether the block of the level-2 dot q2 is as it was with q2 alone, away
// from the first dot q1: q1 stands `apart` crossings away or more (at
// least three, outside q2's block, so q2 joins and closes as it did),
// merged no chains near q2 (so every closing test in q2's block but those
// q1 stands in the block of is the same), and neither q1 nor its capture
// lies where q2's own trial capture looked. With `apart` five, no dot of
// q2's block has q1 in its own.
inline bool NearAsBefore(const ReplyState& rs, int q2, int apart) {
    if (rs.threat.first < 0 || SearchPosition::Apart(rs.threat.first, q2) < apart || !FirstMergedNoneNear(rs, q2))
        return false;
    return FirstAvoids(rs, rs.survey.ownLooked[q2]);
}

// Whether the closing tests of the level-2 dot q2's block, away from the
// first dot q1's block, are those with q2 alone in the first position:
// they read only which chains of their blocks share a number. q1 merged
// no chains near q2, and q2 merges the chains it merged alone: q1 is no
// ring neighbour of q2, or one that touched no chain.
inline bool NearTestsAsBefore(const ReplyState& rs, int q2) {
    // A ring neighbour of q1 may have become a candidate only with it.
    if (rs.threat.first < 0 || !rs.survey.pairsSurveyed.Contains(q2) || !FirstMergedNoneNear(rs, q2)) return false;
    return SearchPosition::Apart(rs.threat.first, q2) >= 2 || rs.threat.firstMerged == 0;
}

// Below a quiet level-2 dot q2 that merges no chains, with every dot that
// captured before it marked, only q2's block can capture; when the block
// is as it was with q2 alone, every dot of it that captured then is marked
// now and none looked where the first dot changed anything, nothing can.
inline bool NearSettled(const ReplyState& rs, int q2) {
    if (!NearAsBefore(rs, q2, 5)) return false;
    for (std::uint32_t k = rs.survey.nearStart[q2]; k < rs.survey.nearStart[q2] + rs.survey.nearCount[q2]; ++k) {
        const FirstSurvey::NearCell& n = rs.survey.nearCells[k];
        if (!FirstAvoids(rs, n.looked)) return false;
        const int c = SearchPosition::Col(n.cell), r = SearchPosition::Row(n.cell);
        if (n.taken > 0 && rs.SearchTable[c][r][1] == 0 && rs.SearchTable[c][r][2] == 0) return false;
    }
    return true;
}

// Two quiet dots q1, q2 that merge no chains and stand at least five
// crossings apart stay quiet in either order: below them a last dot near
// q2 captures only if it captures with q2 alone, one away from q2 only if
// it captured with q1 alone.
inline bool FarAndQuiet(const ReplyState& rs, int q2) {
    const int q1 = rs.threat.farFrom;
    if (q1 < 0) return false;

    // Far from q1, q2 was a candidate of the first position already.
    return SearchPosition::Apart(q1, q2) >= 5 && rs.survey.quietFirst[q2] == Quietness::QuietAlone;
}

// The surveys (threat_survey.cpp).
void SurveyPairs(GameState& s, ReplyState& rs, int side);
void SurveyFirstPosition(GameState& s, ReplyState& rs, int side);
bool MayCaptureNear(GameState& s, ReplyState& rs, int q, int side);

// The last level (threat_last_level.cpp): a last dot on its own, the
// survey under the first dot, and the last level under the second.
int LastDot(GameState& s, ReplyState& rs, int i, int side);
void SurveyLastLevel(GameState& s, ReplyState& rs, int side);
int LastLevel(GameState& s, ReplyState& rs, int side);

}  // namespace kn::threatsearch
