#include "computer/threats.h"

#include <algorithm>
#include <cstring>

#include "capture/chains.h"
#include "computer/search_helper.h"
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
    rec.leaf[rec.leafCount++] = {static_cast<std::uint16_t>(SearchPosition::At(c, r)), static_cast<std::int16_t>(total)};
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
// Calls tryDot(i, c, r) once for every candidate, unmarked crossing of the
// window among those given to `offer` by `list`.
template <typename List, typename Try>
void EachOnce(ReplyState& rs, List&& list, Try&& tryDot) {
    if (++rs.leafStamp == 0) {
        std::memset(rs.leafSeen, 0, sizeof rs.leafSeen);
        rs.leafStamp = 1;
    }
    const SearchPosition& p = rs.pos;
    const auto offer = [&](int i) {
        if (rs.leafSeen[i] == rs.leafStamp) return;
        rs.leafSeen[i] = rs.leafStamp;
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
    for (int k = 0; k < rs.mayPairCount; ++k) offer(rs.mayPair[k]);
    for (int d = 0; d < rs.lineDepth; ++d)
        for (const int step : kRingStep) offer(rs.line[d] + step);
}

// The 5 x 5 block around q inside the window.
template <typename Offer>
void NearCells(const SearchPosition& p, int q, Offer&& offer) {
    const int qc = SearchPosition::Col(q), qr = SearchPosition::Row(q);
    for (int c = qc - 2; c <= qc + 2; ++c)
        for (int r = qr - 2; r <= qr + 2; ++r)
            if (c >= p.Left() && c <= p.Right() && r >= p.Top() && r <= p.Bottom()) offer(SearchPosition::At(c, r));
}

// Whether the first dot of the line, and what its trial capture changed,
// lie outside a box of the first position's searches.
bool FirstAvoids(const ReplyState& rs, const SearchPosition::Box& box) {
    if (box.Contains(SearchPosition::Col(rs.first), SearchPosition::Row(rs.first))) return false;
    return !(rs.firstChanged && box.Meets(rs.firstChangedBox));
}

// Whether a chain of the ring of the surveyed dot x is one q merged.
bool TouchesMerged(const ReplyState& rs, int x) {
    for (int k = 0; k < rs.ringRootCount[x]; ++k)
        for (int n = 0; n < rs.mergedCount; ++n)
            if (rs.ringRoots[x][k] == rs.mergedRoots[n]) return true;
    return false;
}

// The dots that did not pass the closing test before q but may now: q
// merged two chains or more, and such a dot has two of them among its
// neighbours. Every one of them is in the lists of at least two of the
// merged chains, so the longest list need not be read.
template <typename Offer>
void JunctionCells(const ReplyState& rs, Offer&& offer) {
    int longest = -1;
    for (int m = 0; m < rs.mergedCount; ++m) {
        const int t = rs.mergedRoots[m];
        if (rs.junctionStamp[t] != rs.surveyStamp) continue;
        if (longest < 0 || rs.junctionLength[t] > rs.junctionLength[rs.mergedRoots[longest]]) longest = m;
    }
    for (int m = 0; m < rs.mergedCount; ++m) {
        const int t = rs.mergedRoots[m];
        if (m == longest || rs.junctionStamp[t] != rs.surveyStamp) continue;
        for (std::uint32_t link = rs.junctionFirst[t]; link != 0; link = rs.junctionLinks[link - 1].next) {
            const int x = rs.junctionLinks[link - 1].cell;
            int merged = 0;
            for (int k = 0; k < rs.ringRootCount[x]; ++k)
                for (int n = 0; n < rs.mergedCount; ++n) merged += rs.ringRoots[x][k] == rs.mergedRoots[n];
            if (merged >= 2) offer(x);
        }
    }
}

bool InBlockOfLastDot(const ReplyState& rs, int x) {
    const int q = rs.line[rs.lineDepth - 1];
    return SearchPosition::Apart(x, q) <= 2;
}

// Whether the surveyed dot x that passed the closing test before q has
// capture searches that looked at no crossing q or q's trial capture
// changed: were it to pass now, it would capture what it did then.
bool CaptureAsBefore(const ReplyState& rs, int x) {
    if (rs.surveyed[x] != rs.surveyStamp) return false;
    const int q = rs.line[rs.lineDepth - 1];
    const SearchPosition::Box& looked = rs.lookedBefore[x];
    return !looked.Contains(SearchPosition::Col(q), SearchPosition::Row(q)) && !(rs.qChanged && looked.Meets(rs.qChangedBox));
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
// leafMode: 0 q not quiet, merging chains; 1 quiet, merging none; 2
// quiet, merging some; 3 not quiet, merging none.
template <typename Offer>
void CellsAfterDot(ReplyState& rs, Offer&& offer) {
    const int q = rs.line[rs.lineDepth - 1];
    if (rs.nearTests) {
        // Outside the first dot's block, only the dots that passed the
        // closing test with q alone can pass now; where q captured as it
        // did alone and their searches saw nothing of the first dot, they
        // capture what they did then. The dots of the first dot's block are
        // tried afresh.
        for (std::uint32_t k = rs.nearStart[q]; k < rs.nearStart[q] + rs.nearCount[q]; ++k) {
            const ReplyState::NearCell& n = rs.nearCells[k];
            if (SearchPosition::Apart(n.cell, rs.first) <= 2) continue;
            rs.nearListed[n.cell] = rs.nearKnownStamp;
            if (rs.nearCaptures && FirstAvoids(rs, n.looked)) {
                rs.nearKnown[n.cell] = rs.nearKnownStamp;
                rs.nearTaken[n.cell] = n.taken;
            }
            offer(n.cell);
        }
        if (SearchPosition::Apart(q, rs.first) <= 4)
            NearCells(rs.pos, q, [&](int x) {
                if (SearchPosition::Apart(x, rs.first) <= 2) offer(x);
            });
    } else {
        NearCells(rs.pos, q, offer);
    }
    for (int k = 0; k < rs.capturingCount; ++k) offer(rs.capturing[k]);
    if (rs.leafMode == 0 || rs.leafMode == 3) {
        // One that captured nothing then captures nothing now unless q
        // stands on a crossing its searches looked at or q's capture
        // changed one (q's block holds no other case: a dot there has q in
        // its ring, which its searches look at).
        if (rs.lookStamp[q] == rs.surveyStamp)
            for (std::uint32_t link = rs.lookFirst[q]; link != 0; link = rs.lookLinks[link - 1].next)
                offer(rs.lookLinks[link - 1].cell);
        if (rs.baseLookStamp[q] == rs.baseStamp)
            for (std::uint32_t link = rs.baseLookFirst[q]; link != 0; link = rs.baseLookLinks[link - 1].next) {
                const int x = rs.baseLookLinks[link - 1].cell;
                if (rs.baseIndexed[x] == rs.surveyStamp) offer(x);
            }
        for (int k = 0; k < rs.unlistedCount; ++k)
            if (!CaptureAsBefore(rs, rs.unlisted[k])) offer(rs.unlisted[k]);
        if (rs.qChanged)
            for (int k = 0; k < rs.closedCount; ++k) {
                const int x = rs.closedList[k];
                if (rs.takenBefore[x] == 0 && rs.lookedBefore[x].Meets(rs.qChangedBox)) offer(x);
            }
    }
    if (rs.leafMode == 0 || rs.leafMode == 2) JunctionCells(rs, offer);
}

// The last level below a deeper one, so below the line's last dot q.
int LastLevel(GameState& s, ReplyState& rs, int side) {
    int best = kNoScore;
    // A dot the survey before q judged whose searches see the board as
    // then (CaptureAsBefore) encloses what it did then; away from q's block
    // its closing test is the same where q merges no chains of its ring (it
    // passed then).
    SearchPosition& p = rs.pos;
    const bool sameTest = rs.leafMode == 1 || rs.leafMode == 3;
    const auto tryDot = [&](int i, int c, int r) {
        int total;
        if (rs.nearKnown[i] == rs.nearKnownStamp) {
            ++rs.TrialDots;
            total = rs.nearTaken[i];
        } else if (rs.nearTests && rs.nearListed[i] != rs.nearKnownStamp && InBlockOfLastDot(rs, i) &&
                   SearchPosition::Apart(i, rs.first) > 2) {
            // The block's closing tests are those with q alone, and this
            // dot did not pass then.
            ++rs.TrialDots;
            total = 0;
        } else if (CaptureAsBefore(rs, i)) {
            // In q's block the closing test is q's to change.
            ++rs.TrialDots;
            const bool away = !InBlockOfLastDot(rs, i);
            const bool closes = (away && (sameTest || !TouchesMerged(rs, i))) || p.Closes(i, side);
            total = closes ? rs.takenBefore[i] : 0;
        } else {
            total = LastDot(s, rs, i, side);
        }
        if (rs.recording != nullptr)
            RecordLeaf(rs, c, r, side, total);
        else
            Record(rs, c, r, side, total);
        if (total > 0 && total >= best) best = total;
    };
    if (++rs.nearKnownStamp == 0) {
        std::memset(rs.nearKnown, 0, sizeof rs.nearKnown);
        std::memset(rs.nearListed, 0, sizeof rs.nearListed);
        rs.nearKnownStamp = 1;
    }
    EachOnce(rs, [&](auto&& offer) { CellsAfterDot(rs, offer); }, tryDot);
    return best;
}

void KeepRingRoots(ReplyState& rs, int i, const int* touched, int count) {
    rs.ringRootCount[i] = static_cast<std::uint8_t>(count);
    for (int k = 0; k < count; ++k) rs.ringRoots[i][k] = static_cast<std::uint16_t>(touched[k]);
}

// Files a dot that did not pass the closing test under each chain it touches.
void AddJunction(ReplyState& rs, int i, const int* touched, int count) {
    KeepRingRoots(rs, i, touched, count);
    for (int k = 0; k < count; ++k) {
        const int t = touched[k];
        if (rs.junctionStamp[t] != rs.surveyStamp) {
            rs.junctionStamp[t] = rs.surveyStamp;
            rs.junctionFirst[t] = 0;
            rs.junctionLength[t] = 0;
        }
        rs.junctionLinks[rs.junctionLinkCount] = {static_cast<std::uint16_t>(i), rs.junctionFirst[t]};
        rs.junctionFirst[t] = ++rs.junctionLinkCount;
        ++rs.junctionLength[t];
    }
}

// Whether the first position's survey of x stands under the first dot of
// the line: x lies outside that dot's block and touches none of the
// chains it joined (only those chains changed), so its closing test and
// its ring's chains are as they were.
bool BaseHolds(const ReplyState& rs, int x) {
    if (rs.lineDepth != 1 || rs.first < 0 || rs.baseSurveyed[x] != rs.baseStamp) return false;
    if (SearchPosition::Apart(x, rs.first) <= 2) return false;
    for (int k = 0; k < rs.baseRingCount[x]; ++k)
        for (int t = 0; t < rs.firstMerged; ++t)
            if (rs.baseRingRoots[x][k] == rs.firstRoots[t]) return false;
    return true;
}

void IndexLooked(ReplyState& rs, int x, const std::uint16_t* list, int count);

// The last-level dots as they stand before the dot of the level above
// them is placed: which pass the closing test, which capture, and which
// could pass once chains merge.
void SurveyLastLevel(GameState& s, ReplyState& rs, int side) {
    SearchPosition& p = rs.pos;
    rs.capturingCount = 0;
    rs.closedCount = 0;
    rs.junctionLinkCount = 0;
    rs.lookUsed = 0;
    rs.lookLinkCount = 0;
    rs.unlistedCount = 0;
    rs.leafMode = 0;
    if (++rs.surveyStamp == 0) {
        std::memset(rs.surveyed, 0, sizeof rs.surveyed);
        std::memset(rs.junctionStamp, 0, sizeof rs.junctionStamp);
        std::memset(rs.lookStamp, 0, sizeof rs.lookStamp);
        std::memset(rs.baseIndexed, 0, sizeof rs.baseIndexed);
        rs.surveyStamp = 1;
    }
    EachOnce(rs, [&](auto&& offer) { MayCloseCells(rs, offer); }, [&](int i, int, int) {
        ++rs.TrialDots;
        int touched[8];
        int count = 0;
        const bool fromBase = BaseHolds(rs, i);
        bool closes;
        if (fromBase) {
            closes = rs.baseCloses[i];
            count = rs.baseRingCount[i];
            for (int k = 0; k < count; ++k) touched[k] = rs.baseRingRoots[i][k];
        } else {
            closes = p.ClosesTouching(i, side, touched, count);
        }
        if (!closes) {
            if (count >= 2) AddJunction(rs, i, touched, count);
            return;
        }
        KeepRingRoots(rs, i, touched, count);
        rs.closedList[rs.closedCount++] = static_cast<std::uint16_t>(i);
        int taken;
        int looked;  // how many crossings its searches looked at, listed, or -1
        const int room = static_cast<int>(std::min<std::uint32_t>(ReplyState::kLookPerDot, ReplyState::kLookPool - rs.lookUsed));
        const bool asBase = fromBase && FirstAvoids(rs, rs.baseLooked[i]);
        if (asBase) {
            // Its crossings are filed in the first position's index.
            taken = rs.baseTaken[i];
            rs.lookedBefore[i] = rs.baseLooked[i];
            looked = rs.baseLookCount[i];
        } else {
            p.StartTracking(i);
            p.ListTracked(i, rs.lookPool + rs.lookUsed, room);
            taken = p.CaptureIfPlaced(i, side);
            looked = p.TrackedCount();
            rs.lookedBefore[i] = p.StopTracking();
            LetEventsRun(s, rs);
        }
        rs.takenBefore[i] = static_cast<std::int16_t>(taken);
        rs.surveyed[i] = rs.surveyStamp;
        if (taken > 0) {
            rs.capturing[rs.capturingCount++] = static_cast<std::uint16_t>(i);
        } else if (looked < 0) {
            rs.unlisted[rs.unlistedCount++] = static_cast<std::uint16_t>(i);
        } else if (asBase) {
            rs.baseIndexed[i] = rs.surveyStamp;
        } else {
            IndexLooked(rs, i, rs.lookPool + rs.lookUsed, looked);
        }
    });
}

// Files the survey's dot x under each of the `count` crossings of `list`
// its searches looked at.
void IndexLooked(ReplyState& rs, int x, const std::uint16_t* list, int count) {
    for (int k = 0; k < count; ++k) {
        const int n = list[k];
        if (rs.lookStamp[n] != rs.surveyStamp) {
            rs.lookStamp[n] = rs.surveyStamp;
            rs.lookFirst[n] = 0;
        }
        rs.lookLinks[rs.lookLinkCount] = {static_cast<std::uint16_t>(x), rs.lookFirst[n]};
        rs.lookFirst[n] = ++rs.lookLinkCount;
    }
    rs.lookUsed += static_cast<std::uint32_t>(count);
}

// The same for the first position's survey, once per search: the survey
// under a first dot takes these lists over where it takes the dot's
// capture over (baseIndexed).
void IndexBaseLooked(ReplyState& rs, int x, const std::uint16_t* list, int count) {
    for (int k = 0; k < count; ++k) {
        const int n = list[k];
        if (rs.baseLookStamp[n] != rs.baseStamp) {
            rs.baseLookStamp[n] = rs.baseStamp;
            rs.baseLookFirst[n] = 0;
        }
        rs.baseLookLinks[rs.baseLookLinkCount] = {static_cast<std::uint16_t>(x), rs.baseLookFirst[n]};
        rs.baseLookFirst[n] = ++rs.baseLookLinkCount;
    }
}

// The first position's survey of a depth-3 search: for every crossing that
// may close, whether it passes the closing test, the chains of its ring,
// and, when it passes, what it captures and where its searches look.
void SurveyFirstPosition(GameState& s, ReplyState& rs, int side) {
    SearchPosition& p = rs.pos;
    if (++rs.baseStamp == 0) {
        std::memset(rs.baseSurveyed, 0, sizeof rs.baseSurveyed);
        std::memset(rs.baseLookStamp, 0, sizeof rs.baseLookStamp);
        rs.baseStamp = 1;
    }
    rs.baseLookUsed = 0;
    rs.baseLookLinkCount = 0;
    for (int k = 0; k < rs.mayPairCount; ++k) {
        const int i = rs.mayPair[k];
        int touched[8];
        int count = 0;
        ++rs.TrialDots;
        rs.baseCloses[i] = p.ClosesTouching(i, side, touched, count);
        rs.baseRingCount[i] = static_cast<std::uint8_t>(count);
        for (int t = 0; t < count; ++t) rs.baseRingRoots[i][t] = static_cast<std::uint16_t>(touched[t]);
        if (rs.baseCloses[i]) {
            const int room =
                static_cast<int>(std::min<std::uint32_t>(ReplyState::kLookPerDot, ReplyState::kLookPool - rs.baseLookUsed));
            p.StartTracking(i);
            p.ListTracked(i, rs.baseLookPool + rs.baseLookUsed, room);
            rs.baseTaken[i] = static_cast<std::int16_t>(p.CaptureIfPlaced(i, side));
            const int looked = p.TrackedCount();
            rs.baseLooked[i] = p.StopTracking();
            rs.baseLookCount[i] = static_cast<std::int16_t>(rs.baseTaken[i] == 0 ? looked : -1);
            if (rs.baseTaken[i] == 0 && looked > 0) {
                IndexBaseLooked(rs, i, rs.baseLookPool + rs.baseLookUsed, looked);
                rs.baseLookUsed += static_cast<std::uint32_t>(looked);
            }
            LetEventsRun(s, rs);
        }
        rs.baseSurveyed[i] = rs.baseStamp;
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
        const int c = SearchPosition::Col(rs.capturing[k]), r = SearchPosition::Row(rs.capturing[k]);
        if (rs.SearchTable[c][r][1] == 0 && rs.SearchTable[c][r][2] == 0) return true;
    }
    return false;
}

void KeepNearRoots(ReplyState& rs, int q, int side) {
    const SearchPosition& p = rs.pos;
    int count = 0;
    const int qc = SearchPosition::Col(q), qr = SearchPosition::Row(q);
    for (int c = qc - 4; c <= qc + 4 && count <= ReplyState::kManyRoots; ++c) {
        for (int r = qr - 4; r <= qr + 4 && count <= ReplyState::kManyRoots; ++r) {
            if (c < 0 || c >= kTableSize || r < 0 || r >= kTableSize) continue;
            const int chain = p.ChainOf(SearchPosition::At(c, r), side);
            if (chain == 0) continue;
            bool met = false;
            for (int k = 0; k < count && !met; ++k) met = rs.nearRoots[q][k] == chain;
            if (met) continue;
            if (count < ReplyState::kManyRoots) rs.nearRoots[q][count] = static_cast<std::uint16_t>(chain);
            ++count;
        }
    }
    rs.nearRootCount[q] = static_cast<std::uint8_t>(count);
}

// For a depth-3 search: every candidate's quietness in the first position,
// where its own trial capture looks, and the dots of its block that pass
// the closing test once it stands, with their captures.
void SurveyPairs(GameState& s, ReplyState& rs, int side) {
    SearchPosition& p = rs.pos;
    std::uint32_t used = 0;
    if (++rs.pairsStamp == 0) {
        std::memset(rs.pairsSurveyed, 0, sizeof rs.pairsSurveyed);
        rs.pairsStamp = 1;
    }
    for (int c = p.Left(); c <= p.Right(); ++c) {
        for (int r = p.Top(); r <= p.Bottom(); ++r) {
            const int q = SearchPosition::At(c, r);
            if (p.Candidate(q) != 1) continue;
            rs.pairsSurveyed[q] = rs.pairsStamp;
            const int quiet = p.RegionQuiet(q, side);
            rs.quietFirst[q] = static_cast<std::int8_t>(quiet);
            KeepNearRoots(rs, q, side);
            rs.nearStart[q] = used;
            rs.nearCount[q] = 0;
            const int mark = p.Mark();
            p.SetBoard(q, static_cast<std::uint8_t>(side));
            p.StartTracking(q);
            rs.ownCloses[q] = p.JoinDot(q, side);
            if (rs.ownCloses[q]) p.CaptureAround(q, side);
            rs.ownLooked[q] = p.StopTracking();
            SearchPosition::Box changed;
            rs.ownChanged[q] = p.BoardChangedSince(mark, q, changed);
            p.MarkCandidatesAround(q);
            NearCells(p, q, [&](int x) {
                if (x == q || p.Candidate(x) != 1) return;
                ++rs.TrialDots;
                if (!p.Closes(x, side)) return;
                p.StartTracking(x);
                const int taken = p.CaptureIfPlaced(x, side);
                rs.nearCells[used++] = {static_cast<std::uint16_t>(x), static_cast<std::int16_t>(taken), p.StopTracking()};
                ++rs.nearCount[q];
            });
            p.Rollback(mark);
            LetEventsRun(s, rs);
        }
    }
}

// Whether a dot of q's block that captured once q stood alone is unmarked.
bool PairLeft(const ReplyState& rs, int q) {
    for (std::uint32_t k = rs.nearStart[q]; k < rs.nearStart[q] + rs.nearCount[q]; ++k) {
        if (rs.nearCells[k].taken <= 0) continue;
        const int c = SearchPosition::Col(rs.nearCells[k].cell), r = SearchPosition::Row(rs.nearCells[k].cell);
        if (rs.SearchTable[c][r][1] == 0 && rs.SearchTable[c][r][2] == 0) return true;
    }
    return false;
}

// Whether the first dot of the line merged no two chains that have dots
// within four crossings of q2.
bool FirstMergedNoneNear(const ReplyState& rs, int q2) {
    if (rs.firstMerged <= 1) return true;
    if (rs.nearRootCount[q2] > ReplyState::kManyRoots) return false;
    for (int k = 0; k < rs.firstMerged; ++k)
        for (int n = 0; n < rs.nearRootCount[q2]; ++n)
            if (rs.nearRoots[q2][n] == rs.firstRoots[k]) return false;
    return true;
}

// Whether the level-2 dot q2 is as quiet as it was in the first position:
// the first dot merged no chains near it, stands outside q2's block, and
// its capture left q2's ring alone.
bool QuietAsFirst(const ReplyState& rs, int q2) {
    // Three crossings away or more, q2 was a candidate of the first position.
    if (rs.first < 0 || SearchPosition::Apart(rs.first, q2) < 3 || !FirstMergedNoneNear(rs, q2)) return false;
    const int c = SearchPosition::Col(q2), r = SearchPosition::Row(q2);
    const SearchPosition::Box ring{static_cast<std::uint8_t>(c - 1), static_cast<std::uint8_t>(r - 1),
                                   static_cast<std::uint8_t>(c + 1), static_cast<std::uint8_t>(r + 1)};
    return !(rs.firstChanged && ring.Meets(rs.firstChangedBox));
}

// Whether the block of the level-2 dot q2 is as it was with q2 alone, away
// from the first dot q1: q1 stands `apart` crossings away or more (at
// least three, outside q2's block, so q2 joins and closes as it did),
// merged no chains near q2 (so every closing test in q2's block but those
// q1 stands in the block of is the same), and neither q1 nor its capture
// lies where q2's own trial capture looked. With `apart` five, no dot of
// q2's block has q1 in its own.
bool NearAsBefore(const ReplyState& rs, int q2, int apart) {
    if (rs.first < 0 || SearchPosition::Apart(rs.first, q2) < apart || !FirstMergedNoneNear(rs, q2)) return false;
    return FirstAvoids(rs, rs.ownLooked[q2]);
}

// Whether the closing tests of the level-2 dot q2's block, away from the
// first dot q1's block, are those with q2 alone in the first position:
// they read only which chains of their blocks share a number. q1 merged
// no chains near q2, and q2 merges the chains it merged alone: q1 is no
// ring neighbour of q2, or one that touched no chain.
bool NearTestsAsBefore(const ReplyState& rs, int q2) {
    // A ring neighbour of q1 may have become a candidate only with it.
    if (rs.first < 0 || rs.pairsSurveyed[q2] != rs.pairsStamp || !FirstMergedNoneNear(rs, q2)) return false;
    return SearchPosition::Apart(rs.first, q2) >= 2 || rs.firstMerged == 0;
}

// Below a quiet level-2 dot q2 that merges no chains, with every dot that
// captured before it marked, only q2's block can capture; when the block
// is as it was with q2 alone, every dot of it that captured then is marked
// now and none looked where the first dot changed anything, nothing can.
bool NearSettled(const ReplyState& rs, int q2) {
    if (!NearAsBefore(rs, q2, 5)) return false;
    for (std::uint32_t k = rs.nearStart[q2]; k < rs.nearStart[q2] + rs.nearCount[q2]; ++k) {
        const ReplyState::NearCell& n = rs.nearCells[k];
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
bool FarAndQuiet(const ReplyState& rs, int q2) {
    const int q1 = rs.farFrom;
    if (q1 < 0) return false;

    // Far from q1, q2 was a candidate of the first position already.
    return SearchPosition::Apart(q1, q2) >= 5 && rs.quietFirst[q2] == 1;
}

// The crossings of the window that may be candidates at this level, in
// scan order. Below the first dot of the line, those are the first
// position's candidates and the first dot's ring.
int CandidatesInOrder(const ReplyState& rs, int level, std::uint16_t* order) {
    const SearchPosition& p = rs.pos;
    int count = 0;
    if (level == 2 && rs.lineDepth > 0) {
        // Scan order is index order; the ring's steps, sorted.
        constexpr int kSortedRing[8] = {-kTableSize - 1, -kTableSize, -kTableSize + 1, -1,
                                        1,               kTableSize - 1, kTableSize, kTableSize + 1};
        const int q = rs.line[rs.lineDepth - 1];
        int ring[8];
        int ringCount = 0;
        for (const int step : kSortedRing)
            if (p.InWindow(q + step)) ring[ringCount++] = q + step;
        int a = 0, b = 0;
        while (a < rs.firstCandidateCount || b < ringCount) {
            int next;
            if (b == ringCount || (a < rs.firstCandidateCount && rs.firstCandidates[a] < ring[b])) {
                next = rs.firstCandidates[a++];
            } else {
                next = ring[b++];
                if (a < rs.firstCandidateCount && rs.firstCandidates[a] == next) ++a;
            }
            order[count++] = static_cast<std::uint16_t>(next);
        }
        return count;
    }
    for (int c = p.Left(); c <= p.Right(); ++c)
        for (int r = p.Top(); r <= p.Bottom(); ++r)
            if (p.Candidate(SearchPosition::At(c, r)) == 1) order[count++] = static_cast<std::uint16_t>(SearchPosition::At(c, r));
    return count;
}

int SearchThreatsOn(GameState& s, ReplyState& rs, int level, int top, int side);

// Tries the dot of a level above the last at i: false when nothing below
// it can capture (its total is then own 0 plus NoScore: it marks nothing
// and changes no best); otherwise its own capture and the best total of
// the level below.
bool TryUpperDot(GameState& s, ReplyState& rs, int level, int top, int side, int i, int& own, int& sub) {
    SearchPosition& p = rs.pos;
    const int quiet = level != 2 ? 0 : QuietAsFirst(rs, i) ? rs.quietFirst[i] : p.RegionQuiet(i, side);
    const bool nothingBelow =
        quiet == 1 && !CapturingLeft(rs) &&
        ((level != top && ((FarAndQuiet(rs, i) && !PairLeft(rs, i)) || NearSettled(rs, i))) ||
         !MayCaptureNear(s, rs, i, side));
    if (nothingBelow) {
        LetEventsRun(s, rs);  // the window stays responsive through long runs of these
        return false;
    }
    // Counted before the dot joins them.
    if (level == 2) rs.mergedCount = p.TouchedRoots(i, side, rs.mergedRoots);
    const bool firstOfThree = level == 3 && top == 3;
    if (firstOfThree) rs.firstMerged = p.TouchedRoots(i, side, rs.firstRoots);
    const bool chainStable = level == 2 && quiet == 0 && rs.mergedCount <= 1;
    ++rs.TrialDots;
    if (level == 2) rs.nearValid = top == 3 && NearAsBefore(rs, i, 3);
    const int mark = p.Mark();
    p.SetBoard(i, static_cast<std::uint8_t>(side));
    if (level == 2 && rs.nearValid) {
        // It joins, closes and captures as it did alone in the first
        // position; a capture that changed nothing then changes nothing now.
        p.Join(i, side, rs.mergedRoots, rs.mergedCount);
        own = rs.ownCloses[i] && rs.ownChanged[i] ? p.CaptureAround(i, side) : 0;
    } else {
        own = p.CountTrialCapture(i, side);
    }
    if (level == 2) rs.qChanged = p.BoardChangedSince(mark, i, rs.qChangedBox);
    if (firstOfThree) {
        rs.first = i;
        rs.firstChanged = p.BoardChangedSince(mark, i, rs.firstChangedBox);
    }
    if (level == 2) {
        rs.nearTests = rs.nearValid || (top == 3 && NearTestsAsBefore(rs, i));
        rs.nearCaptures = rs.nearValid || (rs.nearTests && !rs.qChanged && !rs.ownChanged[i]);
    }
    p.MarkCandidatesAround(i);
    rs.line[rs.lineDepth++] = i;
    rs.leafMode = quiet;
    if (chainStable) rs.leafMode = 3;
    if (firstOfThree) rs.farFrom = rs.quietFirst[i] == 1 ? i : -1;
    sub = SearchThreatsOn(s, rs, level - 1, top, side);
    rs.leafMode = 0;
    rs.nearValid = rs.nearTests = rs.nearCaptures = false;
    if (level == 3) {
        rs.farFrom = -1;
        rs.first = -1;
    }
    --rs.lineDepth;
    p.Rollback(mark);
    LetEventsRun(s, rs);
    return true;
}

// Marks the crossing (c, r) with `total` and keeps the best, as every level does.
void Count(ReplyState& rs, int level, int top, int side, int c, int r, int total, int& best) {
    Record(rs, c, r, side, total);
    if (total >= best && total > 0) {
        best = total;
        if (level == top) {
            rs.BestCol = static_cast<std::uint8_t>(c);
            rs.BestRow = static_cast<std::uint8_t>(r);
        }
    }
}

// Tries the dot of a level at i, as the level's scan does.
void TryDotAt(GameState& s, ReplyState& rs, int level, int top, int side, int i, int& best) {
    const SearchPosition& p = rs.pos;
    const int c = SearchPosition::Col(i), r = SearchPosition::Row(i);
    if (p.Candidate(i) != 1) return;
    int total;
    if (level == 1) {
        // The last dot of a sequence is looked for only where no threat
        // of either side is known yet.
        if (rs.SearchTable[c][r][1] != 0 || rs.SearchTable[c][r][2] != 0) return;
        total = LastDot(s, rs, i, side);
    } else {
        const std::uint32_t leafBegin = rs.recording != nullptr ? rs.recording->leafCount : 0;
        int own = 0, sub = 0;
        if (!TryUpperDot(s, rs, level, top, side, i, own, sub)) return;
        if (rs.recording != nullptr) {
            // A helper's second dot: the replay marks it.
            ThreatRecording& rec = *rs.recording;
            if (rec.secondCount == ThreatRecording::kSeconds) {
                rec.full = true;
                return;
            }
            rec.second[rec.secondCount++] = {static_cast<std::uint16_t>(i), static_cast<std::int16_t>(own), leafBegin,
                                             rec.leafCount};
            return;
        }
        total = own + sub;
    }
    Count(rs, level, top, side, c, r, total, best);
}

// Tries the dots order[from..to) of a level in turn.
void RunDots(GameState& s, ReplyState& rs, int level, int top, int side, const std::uint16_t* order, int from, int to,
             int& best) {
    for (int k = from; k < to; ++k) TryDotAt(s, rs, level, top, side, order[k], best);
}

// The second dots of a depth-3 search below a quiet first dot q1, with no
// dot that captured before q1 left unmarked. A second dot q2 five
// crossings away or more that was quiet in the first position then has
// nothing below it as soon as no dot of its block that captured with q2
// alone is unmarked (TryUpperDot: FarAndQuiet, PairLeft), and marks only
// grow: such a q2 stays out for the rest of the search. The search keeps
// the second dots not yet known to be out (liveSeconds, in scan order)
// and tries, in scan order, those far from q1 and every crossing within
// four crossings of it: the same dots in the same order as the whole
// scan, less the ones that would have been passed over.
void RunSecondsBelowQuiet(GameState& s, ReplyState& rs, int side, int& best) {
    const SearchPosition& p = rs.pos;
    const int q1 = rs.farFrom;
    const int qc = SearchPosition::Col(q1), qr = SearchPosition::Row(q1);
    const int cFrom = std::max(p.Left(), qc - 4), cTo = std::min(p.Right(), qc + 4);
    const int rFrom = std::max(p.Top(), qr - 4), rTo = std::min(p.Bottom(), qr + 4);
    int nc = cFrom, nr = rFrom;  // the next crossing near q1
    const auto nearBefore = [&](int limit) {
        while (nc <= cTo && SearchPosition::At(nc, nr) < limit) {
            const int i = SearchPosition::At(nc, nr);
            if (++nr > rTo) {
                nr = rFrom;
                ++nc;
            }
            TryDotAt(s, rs, 2, 3, side, i, best);
        }
    };
    int kept = 0;
    for (int k = 0; k < rs.liveSecondCount; ++k) {
        const int i = rs.liveSeconds[k];
        if (SearchPosition::Apart(i, q1) >= 5) {
            nearBefore(i);
            if (rs.quietFirst[i] == 1 && !PairLeft(rs, i)) continue;
            TryDotAt(s, rs, 2, 3, side, i, best);
        }
        rs.liveSeconds[kept++] = static_cast<std::uint16_t>(i);
    }
    rs.liveSecondCount = kept;
    nearBefore(SearchPosition::kCells);
}

bool FirstLevelWithHelper(GameState& s, ReplyState& rs, int side, const std::uint16_t* order, int count, int& best);

// One level of the threat search on the search position: the same scan,
// tests and marks as the game's rules give, with trial dots undone from
// the undo log. The first level of a large depth-3 search shares its
// first dots with a helper thread (FirstLevelWithHelper).
int SearchThreatsOn(GameState& s, ReplyState& rs, int level, int top, int side) {
    int best = kNoScore;
    if (level == top) std::memcpy(rs.SearchTable, rs.ThreatTable, sizeof rs.SearchTable);
    if (s.ComputerBusy == 0) {
        if (level == top) rs.SearchScore = 0;
        return 0;
    }
    if (level == 1 && level != top) return LastLevel(s, rs, side);

    if (level == 2) {
        SurveyLastLevel(s, rs, side);
        if (++rs.latentStamp == 0) {
            std::memset(rs.latentSeen, 0, sizeof rs.latentSeen);
            rs.latentStamp = 1;
        }
    }
    if (level == 2 && top == 3 && rs.farFrom >= 0 && !CapturingLeft(rs)) {
        RunSecondsBelowQuiet(s, rs, side, best);
        return best;
    }
    std::uint16_t order[SearchPosition::kCells];
    const int count = CandidatesInOrder(rs, level, order);
    if (level == 3 && top == 3 && FirstLevelWithHelper(s, rs, side, order, count, best)) {
        rs.SearchScore = static_cast<std::int16_t>(best);
        return best;
    }
    RunDots(s, rs, level, top, side, order, 0, count, best);
    if (level == top) rs.SearchScore = static_cast<std::int16_t>(best);
    return best;
}

}  // namespace

namespace {

void RunHelper(SearchHelper& h) {
    ReplyState& rs = h.state;
    rs.recording = &h.record;
    const SearchPosition& p = rs.pos;
    ThreatRecording& rec = h.record;
    for (int k = h.from; k < h.to; ++k) {
        const int i = h.order[k];
        if (p.Candidate(i) == 1) {
            const std::uint32_t secondBegin = rec.secondCount;
            int own = 0, sub = 0;
            TryUpperDot(h.game, rs, 3, 3, h.side, i, own, sub);
            if (rec.full || h.game.ComputerBusy == 0) break;
            rec.first[rec.firstCount++] = {static_cast<std::uint16_t>(i), static_cast<std::int16_t>(own), secondBegin,
                                           rec.secondCount};
        }
        h.next = k + 1;
    }
}

// Plays a helper's record back against the real marks, in the search's
// order: a last dot counts where it is still unmarked, and every level
// marks and keeps its best as the search itself would.
void Replay(ReplyState& rs, int side, const ThreatRecording& rec, int& best) {
    const auto unmarked = [&](int cell) {
        const int c = SearchPosition::Col(cell), r = SearchPosition::Row(cell);
        return rs.SearchTable[c][r][1] == 0 && rs.SearchTable[c][r][2] == 0;
    };
    for (std::uint32_t f = 0; f < rec.firstCount; ++f) {
        const ThreatRecording::First& first = rec.first[f];
        int bestSecond = kNoScore;
        for (std::uint32_t d = first.secondBegin; d < first.secondEnd; ++d) {
            const ThreatRecording::Second& second = rec.second[d];
            int bestLeaf = kNoScore;
            for (std::uint32_t l = second.leafBegin; l < second.leafEnd; ++l) {
                const ThreatRecording::Leaf& leaf = rec.leaf[l];
                if (!unmarked(leaf.cell)) continue;
                Count(rs, 1, 3, side, SearchPosition::Col(leaf.cell), SearchPosition::Row(leaf.cell), leaf.taken, bestLeaf);
            }
            Count(rs, 2, 3, side, SearchPosition::Col(second.cell), SearchPosition::Row(second.cell), second.own + bestLeaf, bestSecond);
        }
        Count(rs, 3, 3, side, SearchPosition::Col(first.cell), SearchPosition::Row(first.cell), first.own + bestSecond, best);
    }
}

// The first level of a depth-3 search over many first dots: the later
// shares go to helper threads, which record what they find on their own
// copies while this thread tries the first share; each record is then
// played back in order against the marks as they stand, and what a helper
// did not get to is tried here. False when the search is too small or
// gets no helper.
bool FirstLevelWithHelper(GameState& s, ReplyState& rs, int side, const std::uint16_t* order, int count, int& best) {
    const int planned = HelpersFor(rs, count, rs.threatHelperMinimum);
    const auto shareStart = [&](int j) { return count * j / (planned + 1); };
    SearchHelper* helpers[ReplyState::kMaxHelpers];
    int started = 0;
    while (started < planned) {
        SearchHelper* h = StartHelper(s, rs, started, order, shareStart(started + 1), shareStart(started + 2), side, 3,
                                      RunHelper);
        if (h == nullptr) break;
        helpers[started++] = h;
    }
    if (started == 0) return false;
    RunDots(s, rs, 3, 3, side, order, 0, shareStart(1), best);
    for (int j = 0; j < started; ++j) {
        SearchHelper& h = *helpers[j];
        if (!FinishHelper(s, rs, h)) {
            // The reply is being abandoned.
            for (int k = j + 1; k < started; ++k) AbandonHelper(*helpers[k]);
            return true;
        }
        Replay(rs, side, h.record, best);
        RunDots(s, rs, 3, 3, side, order, h.next, h.to, best);
    }
    RunDots(s, rs, 3, 3, side, order, shareStart(started + 1), count, best);
    return true;
}

}  // namespace

int SearchThreats(GameState& s, ReplyState& rs, int level, int top, int side) {
    SearchPosition& p = rs.pos;
    StartFromGame(s, rs);
    rs.lineDepth = 0;
    rs.mayPairCount = 0;
    rs.firstCandidateCount = 0;
    for (int c = p.Left(); c <= p.Right(); ++c) {
        for (int r = p.Top(); r <= p.Bottom(); ++r) {
            const int i = SearchPosition::At(c, r);
            if (p.Candidate(i) != 1) continue;
            rs.firstCandidates[rs.firstCandidateCount++] = static_cast<std::uint16_t>(i);
            if (p.MayPair(i, side)) rs.mayPair[rs.mayPairCount++] = static_cast<std::uint16_t>(i);
        }
    }
    rs.farFrom = -1;
    rs.first = -1;
    rs.nearValid = rs.nearTests = rs.nearCaptures = false;
    if (level == 3 && top == 3) {
        std::copy(rs.firstCandidates, rs.firstCandidates + rs.firstCandidateCount, rs.liveSeconds);
        rs.liveSecondCount = rs.firstCandidateCount;
        SurveyPairs(s, rs, side);
        SurveyFirstPosition(s, rs, side);
    } else {
        ++rs.baseStamp;  // no first-position survey for this search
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
