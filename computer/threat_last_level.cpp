// The last level of a deeper threat search: the survey of its crossings
// below the first dot, and the crossings it tries below the second.
#include <algorithm>
#include <cstring>

#include "computer/threat_reuse.h"
#include "core/neighbours.h"

namespace kn::threatsearch {

namespace {

// A last-level dot found worth `total` at (c, r) in a helper's search: it
// is marked in the helper's own marks (it is marked for the real search
// too once this line has been replayed) and recorded.
void RecordLeaf(ReplyState& rs, int c, int r, int side, int total) {
    if (total <= 0) return;
    rs.SearchTable[c][r][side] = static_cast<std::int16_t>(side);
    ThreatRecording& rec = *rs.recording;
    if (rec.leafCount == ThreatRecording::kLeaves) {
        rec.full = true;
        return;
    }
    rec.leaf[rec.leafCount++] = {static_cast<std::uint16_t>(SearchPosition::At(c, r)),
                                 static_cast<std::int16_t>(total)};
}

}  // namespace

namespace {

// The capture of a last-level dot at i that passes the closing test.
int CaptureOfClosing(SearchPosition& p, int i, int side) {
    const int mark = p.Mark();
    p.SetBoard(i, static_cast<std::uint8_t>(side));
    const int total = p.CaptureAround(i, side);
    p.Rollback(mark);
    return total;
}

}  // namespace

// A last-level dot at i: its capture, placed only when it may close.
int LastDot(GameState& s, ReplyState& rs, int i, int side) {
    SearchPosition& p = rs.pos;
    ++rs.TrialDots;
    const int total = p.Closes(i, side) ? CaptureOfClosing(p, i, side) : 0;
    LetEventsRun(s, rs);
    return total;
}

namespace {

// The last level below a deeper one. A dot there can only capture when
// the closing test passes, which needs two of its neighbours in chains two
// apart: crossings that had such a pair when the search began, or that lie
// next to a dot of the line. Every dot of this level is judged on its own
// (its mark only skips itself, the best is the largest), so they can be
// tried in any order; each is tried once.
// Calls tryDot(i, c, r) once for every candidate, unmarked crossing of the
// window among those given to `offer` by `list`.
template <typename List, typename Try>
void EachOnce(ReplyState& rs, List&& list, Try&& tryDot) {
    rs.threat.leafSeen.Clear();
    const SearchPosition& p = rs.pos;
    const auto offer = [&](int i) {
        if (!rs.threat.leafSeen.InsertNew(i)) return;
        if (!p.InWindow(i) || p.Candidate(i) != 1) return;
        const int c = SearchPosition::Col(i), r = SearchPosition::Row(i);
        if (rs.SearchTable[c][r][1] != 0 || rs.SearchTable[c][r][2] != 0) return;
        tryDot(i, c, r);
    };
    list(offer);
}

// The crossings of the last level that can close at all: those that could
// make a closing pair when the search began, and the neighbours of the
// line's dots.
template <typename Offer>
void MayCloseCells(const ReplyState& rs, Offer&& offer) {
    for (int k = 0; k < rs.threat.mayPairCount; ++k) offer(rs.threat.mayPair[k]);
    for (int d = 0; d < rs.threat.lineDepth; ++d)
        for (const int step : kRingStep) offer(rs.threat.line[d] + step);
}

// Whether a chain of the ring of the surveyed dot x is one q merged.
bool TouchesMerged(const ReplyState& rs, int x) {
    for (int k = 0; k < rs.threat.ringRootCount[x]; ++k)
        for (int n = 0; n < rs.threat.mergedCount; ++n)
            if (rs.threat.ringRoots[x][k] == rs.threat.mergedRoots[n]) return true;
    return false;
}

// The dots that did not pass the closing test before q but may now: q
// merged two chains or more, and such a dot has two of them among its
// neighbours. Every one of them is in the lists of at least two of the
// merged chains, so the longest list need not be read.
template <typename Offer>
void JunctionCells(const ReplyState& rs, Offer&& offer) {
    int longest = -1;
    for (int m = 0; m < rs.threat.mergedCount; ++m) {
        const int t = rs.threat.mergedRoots[m];
        if (rs.threat.junctionStamp[t] != rs.threat.surveyStamp) continue;
        if (longest < 0 || rs.threat.junctionLength[t] > rs.threat.junctionLength[rs.threat.mergedRoots[longest]])
            longest = m;
    }
    for (int m = 0; m < rs.threat.mergedCount; ++m) {
        const int t = rs.threat.mergedRoots[m];
        if (m == longest || rs.threat.junctionStamp[t] != rs.threat.surveyStamp) continue;
        for (std::uint32_t link = rs.threat.junctionFirst[t]; link != 0;
             link = rs.threat.junctionLinks[link - 1].next) {
            const int x = rs.threat.junctionLinks[link - 1].cell;
            int merged = 0;
            for (int k = 0; k < rs.threat.ringRootCount[x]; ++k)
                for (int n = 0; n < rs.threat.mergedCount; ++n)
                    merged += rs.threat.ringRoots[x][k] == rs.threat.mergedRoots[n];
            if (merged >= 2) offer(x);
        }
    }
}

bool InBlockOfLastDot(const ReplyState& rs, int x) {
    const int q = rs.threat.line[rs.threat.lineDepth - 1];
    return SearchPosition::Apart(x, q) <= 2;
}

// Marks the surveyed dots that captured nothing whose listed crossings
// hold q or a crossing q's trial capture changed: those filed under them.
// Every trial dot below q is taken back before this is asked, so the
// board entries of the undo log from qMark on are q and its changes.
void FindTouched(ReplyState& rs) {
    rs.threat.touchedFound = true;
    rs.threat.touched.Clear();
    const auto under = [&](int n) {
        rs.threat.look.ForEachUnder(n, rs.threat.surveyStamp, [&](int x) { rs.threat.touched.Insert(x); });
        rs.survey.baseLook.ForEachUnder(n, rs.survey.baseStamp, [&](int x) {
            if (rs.survey.baseIndexed[x] == rs.threat.surveyStamp) rs.threat.touched.Insert(x);
        });
    };
    rs.pos.ForEachBoardChangeSince(rs.threat.qMark, under);
}

// Whether the crossings listed for the surveyed dot x, which captured
// nothing, hold neither q nor one that q's trial capture changed.
bool ListAvoidsLastDot(ReplyState& rs, int x) {
    if (rs.threat.lookKind[x] == LookKind::NotFiled) return false;
    if (!rs.threat.touchedFound) FindTouched(rs);
    return !rs.threat.touched.Contains(x);
}

// Whether the surveyed dot x that passed the closing test before q has
// capture searches that looked at no crossing q or q's trial capture
// changed: were it to pass now, it would capture what it did then. The
// box of what they looked at settles most; the crossings listed settle
// the rest.
bool CaptureAsBefore(ReplyState& rs, int x) {
    if (rs.threat.surveyed[x] != rs.threat.surveyStamp) return false;
    const int q = rs.threat.line[rs.threat.lineDepth - 1];
    const SearchPosition::Box& looked = rs.threat.lookedBefore[x];
    if (!looked.Contains(SearchPosition::Col(q), SearchPosition::Row(q)) &&
        !(rs.threat.qChanged && looked.Meets(rs.threat.qChangedBox)))
        return true;
    return ListAvoidsLastDot(rs, x);
}

// The last level, under the dot q of the level above. A last-level dot x
// away from q's 5 x 5 block passes the closing test as it did before q
// unless q merged two chains of x's neighbours (JunctionCells; a merge can
// also make a dot that passed fail). When q is quiet for the regions
// (SearchPosition::RegionQuiet), q captures nothing and cannot be the one
// wall between a region and the outside unless the last dot stands next to
// it, so x encloses exactly what it enclosed before q, or less where q
// stands inside such a region: only the dots that captured before q can
// capture now. Otherwise every dot that passed before is tried again.
template <typename Offer>
void CellsAfterDot(ReplyState& rs, Offer&& offer) {
    const int q = rs.threat.line[rs.threat.lineDepth - 1];
    if (rs.threat.nearTests) {
        // Outside the first dot's block, only the dots that passed the
        // closing test with q alone can pass now; where q captured as it
        // did alone and their searches saw nothing of the first dot, they
        // capture what they did then. The dots of the first dot's block are
        // tried afresh.
        for (std::uint32_t k = rs.survey.nearStart[q]; k < rs.survey.nearStart[q] + rs.survey.nearCount[q]; ++k) {
            const FirstSurvey::NearCell& n = rs.survey.nearCells[k];
            if (SearchPosition::Apart(n.cell, rs.threat.first) <= 2) continue;
            rs.threat.nearListed[n.cell] = rs.threat.nearKnownStamp;
            if (rs.threat.nearCaptures && FirstAvoids(rs, n.looked)) {
                rs.threat.nearKnown[n.cell] = rs.threat.nearKnownStamp;
                rs.threat.nearTaken[n.cell] = n.taken;
            }
            offer(n.cell);
        }
        if (SearchPosition::Apart(q, rs.threat.first) <= 4)
            NearCells(rs.pos, q, [&](int x) {
                if (SearchPosition::Apart(x, rs.threat.first) <= 2) offer(x);
            });
    } else {
        NearCells(rs.pos, q, offer);
    }
    for (int k = 0; k < rs.threat.capturingCount; ++k) offer(rs.threat.capturing[k]);
    if (MayChangeRegions(rs.threat.leafMode)) {
        // One that captured nothing then captures nothing now unless q
        // stands on a crossing its searches looked at or q's capture
        // changed one (q's block holds no other case: a dot there has q in
        // its ring, which its searches look at).
        rs.threat.look.ForEachUnder(q, rs.threat.surveyStamp, offer);
        rs.survey.baseLook.ForEachUnder(q, rs.survey.baseStamp, [&](int x) {
            if (rs.survey.baseIndexed[x] == rs.threat.surveyStamp) offer(x);
        });
        for (int k = 0; k < rs.threat.unlistedCount; ++k)
            if (!CaptureAsBefore(rs, rs.threat.unlisted[k])) offer(rs.threat.unlisted[k]);
        if (rs.threat.qChanged)
            for (int k = 0; k < rs.threat.closedCount; ++k) {
                const int x = rs.threat.closedList[k];
                if (rs.threat.takenBefore[x] == 0 && rs.threat.lookedBefore[x].Meets(rs.threat.qChangedBox) &&
                    !ListAvoidsLastDot(rs, x))
                    offer(x);
            }
    }
    if (MergesChains(rs.threat.leafMode)) JunctionCells(rs, offer);
}

}  // namespace

// The last level below a deeper one, so below the line's last dot q.
int LastLevel(GameState& s, ReplyState& rs, int side) {
    int best = kNoScore;
    // A dot the survey before q judged whose searches see the board as
    // then (CaptureAsBefore) encloses what it did then; away from q's block
    // its closing test is the same where q merges no chains of its ring (it
    // passed then).
    SearchPosition& p = rs.pos;
    const bool sameTest = !MergesChains(rs.threat.leafMode);
    const auto tryDot = [&](int i, int c, int r) {
        int total;
        if (rs.threat.nearKnown[i] == rs.threat.nearKnownStamp) {
            ++rs.TrialDots;
            total = rs.threat.nearTaken[i];
        } else if (rs.threat.nearTests && rs.threat.nearListed[i] != rs.threat.nearKnownStamp &&
                   InBlockOfLastDot(rs, i) && SearchPosition::Apart(i, rs.threat.first) > 2) {
            // The block's closing tests are those with q alone, and this
            // dot did not pass then.
            ++rs.TrialDots;
            total = 0;
        } else if (CaptureAsBefore(rs, i)) {
            // In q's block the closing test is q's to change.
            ++rs.TrialDots;
            const bool away = !InBlockOfLastDot(rs, i);
            const bool closes = (away && (sameTest || !TouchesMerged(rs, i))) || p.Closes(i, side);
            total = closes ? rs.threat.takenBefore[i] : 0;
        } else if (rs.threat.surveyed[i] == rs.threat.surveyStamp && !InBlockOfLastDot(rs, i) &&
                   (sameTest || !TouchesMerged(rs, i))) {
            // It passed the closing test before q and still does: only
            // its capture is searched again.
            ++rs.TrialDots;
            total = CaptureOfClosing(p, i, side);
            LetEventsRun(s, rs);
        } else {
            total = LastDot(s, rs, i, side);
        }
        if (rs.recording != nullptr)
            RecordLeaf(rs, c, r, side, total);
        else
            Record(rs, c, r, side, total);
        if (total > 0 && total >= best) best = total;
    };
    rs.threat.touchedFound = false;
    if (++rs.threat.nearKnownStamp == 0) {
        std::memset(rs.threat.nearKnown, 0, sizeof rs.threat.nearKnown);
        std::memset(rs.threat.nearListed, 0, sizeof rs.threat.nearListed);
        rs.threat.nearKnownStamp = 1;
    }
    EachOnce(
        rs, [&](auto&& offer) { CellsAfterDot(rs, offer); }, tryDot);
    return best;
}

namespace {

void KeepRingRoots(ReplyState& rs, int i, const int* touched, int count) {
    rs.threat.ringRootCount[i] = static_cast<std::uint8_t>(count);
    for (int k = 0; k < count; ++k) rs.threat.ringRoots[i][k] = static_cast<std::uint16_t>(touched[k]);
}

// Files a dot that did not pass the closing test under each chain it touches.
void AddJunction(ReplyState& rs, int i, const int* touched, int count) {
    KeepRingRoots(rs, i, touched, count);
    for (int k = 0; k < count; ++k) {
        const int t = touched[k];
        if (rs.threat.junctionStamp[t] != rs.threat.surveyStamp) {
            rs.threat.junctionStamp[t] = rs.threat.surveyStamp;
            rs.threat.junctionFirst[t] = 0;
            rs.threat.junctionLength[t] = 0;
        }
        rs.threat.junctionLinks[rs.threat.junctionLinkCount] = {static_cast<std::uint16_t>(i),
                                                                rs.threat.junctionFirst[t]};
        rs.threat.junctionFirst[t] = ++rs.threat.junctionLinkCount;
        ++rs.threat.junctionLength[t];
    }
}

// Whether the first position's survey of x stands under the first dot of
// the line: x lies outside that dot's block and touches none of the
// chains it joined (only those chains changed), so its closing test and
// its ring's chains are as they were.
bool BaseHolds(const ReplyState& rs, int x) {
    if (rs.threat.lineDepth != 1 || rs.threat.first < 0 || rs.survey.baseSurveyed[x] != rs.survey.baseStamp)
        return false;
    if (SearchPosition::Apart(x, rs.threat.first) <= 2) return false;
    for (int k = 0; k < rs.survey.baseRingCount[x]; ++k)
        for (int t = 0; t < rs.threat.firstMerged; ++t)
            if (rs.survey.baseRingRoots[x][k] == rs.threat.firstRoots[t]) return false;
    return true;
}

}  // namespace

// The last-level dots as they stand before the dot of the level above
// them is placed: which pass the closing test, which capture, and which
// could pass once chains merge.
void SurveyLastLevel(GameState& s, ReplyState& rs, int side) {
    SearchPosition& p = rs.pos;
    rs.threat.capturingCount = 0;
    rs.threat.closedCount = 0;
    rs.threat.junctionLinkCount = 0;
    rs.threat.lookUsed = 0;
    rs.threat.look.linkCount = 0;
    rs.threat.unlistedCount = 0;
    rs.threat.leafMode = LeafMode::NotQuietMerging;
    if (++rs.threat.surveyStamp == 0) {
        std::memset(rs.threat.surveyed, 0, sizeof rs.threat.surveyed);
        std::memset(rs.threat.junctionStamp, 0, sizeof rs.threat.junctionStamp);
        std::memset(rs.threat.look.stamp, 0, sizeof rs.threat.look.stamp);
        std::memset(rs.survey.baseIndexed, 0, sizeof rs.survey.baseIndexed);
        rs.threat.surveyStamp = 1;
    }
    EachOnce(
        rs, [&](auto&& offer) { MayCloseCells(rs, offer); },
        [&](int i, int, int) {
            ++rs.TrialDots;
            int touched[8];
            int count = 0;
            const bool fromBase = BaseHolds(rs, i);
            bool closes;
            if (fromBase) {
                closes = rs.survey.baseCloses[i];
                count = rs.survey.baseRingCount[i];
                for (int k = 0; k < count; ++k) touched[k] = rs.survey.baseRingRoots[i][k];
            } else {
                closes = p.ClosesTouching(i, side, touched, count);
            }
            if (!closes) {
                if (count >= 2) AddJunction(rs, i, touched, count);
                return;
            }
            KeepRingRoots(rs, i, touched, count);
            rs.threat.closedList[rs.threat.closedCount++] = static_cast<std::uint16_t>(i);
            int taken;
            int looked;  // how many crossings its searches looked at, listed, or -1
            const int room =
                static_cast<int>(std::min<std::uint32_t>(ThreatScratch::kLookPerDot, kLookPool - rs.threat.lookUsed));
            const bool asBase = fromBase && FirstAvoids(rs, rs.survey.baseLooked[i]);
            if (asBase) {
                // Its crossings are filed in the first position's index.
                taken = rs.survey.baseTaken[i];
                rs.threat.lookedBefore[i] = rs.survey.baseLooked[i];
                looked = rs.survey.baseLookCount[i];
            } else {
                p.StartTracking(i);
                p.ListTracked(i, rs.threat.lookPool + rs.threat.lookUsed, room);
                taken = p.CaptureIfPlaced(i, side);
                looked = p.TrackedCount();
                rs.threat.lookedBefore[i] = p.StopTracking();
                LetEventsRun(s, rs);
            }
            rs.threat.takenBefore[i] = static_cast<std::int16_t>(taken);
            rs.threat.surveyed[i] = rs.threat.surveyStamp;
            rs.threat.lookKind[i] = LookKind::NotFiled;
            if (taken > 0) {
                rs.threat.capturing[rs.threat.capturingCount++] = static_cast<std::uint16_t>(i);
            } else if (looked < 0) {
                rs.threat.unlisted[rs.threat.unlistedCount++] = static_cast<std::uint16_t>(i);
            } else if (asBase) {
                rs.survey.baseIndexed[i] = rs.threat.surveyStamp;
                rs.threat.lookKind[i] = LookKind::InBaseLook;
            } else {
                rs.threat.lookKind[i] = LookKind::InLook;
                rs.threat.look.File(i, rs.threat.lookPool + rs.threat.lookUsed, looked, rs.threat.surveyStamp);
                rs.threat.lookUsed += static_cast<std::uint32_t>(looked);
            }
        });
}

}  // namespace kn::threatsearch
