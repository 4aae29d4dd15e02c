#include "computer/threats.h"

#include <algorithm>
#include <cstring>

#include "capture/chains.h"
#include "computer/search_helper.h"
#include "computer/search_position.h"
#include "computer/tactics.h"
#include "computer/threat_reuse.h"

namespace kn {

namespace {

using namespace threatsearch;

// The crossings of the window that may be candidates at this level, in
// scan order. Below the first dot of the line, those are the first
// position's candidates and the first dot's ring.
int CandidatesInOrder(const ReplyState& rs, int level, std::uint16_t* order) {
    const SearchPosition& p = rs.pos;
    int count = 0;
    if (level == 2 && rs.threat.lineDepth > 0) {
        // Scan order is index order; the ring's steps, sorted.
        constexpr int kSortedRing[8] = {-kTableSize - 1, -kTableSize, -kTableSize + 1, -1, 1,
                                        kTableSize - 1,  kTableSize,  kTableSize + 1};
        const int q = rs.threat.line[rs.threat.lineDepth - 1];
        int ring[8];
        int ringCount = 0;
        for (const int step : kSortedRing)
            if (p.InWindow(q + step)) ring[ringCount++] = q + step;
        int a = 0, b = 0;
        while (a < rs.threat.firstCandidateCount || b < ringCount) {
            int next;
            if (b == ringCount || (a < rs.threat.firstCandidateCount && rs.threat.firstCandidates[a] < ring[b])) {
                next = rs.threat.firstCandidates[a++];
            } else {
                next = ring[b++];
                if (a < rs.threat.firstCandidateCount && rs.threat.firstCandidates[a] == next) ++a;
            }
            order[count++] = static_cast<std::uint16_t>(next);
        }
        return count;
    }
    for (int c = p.Left(); c <= p.Right(); ++c)
        for (int r = p.Top(); r <= p.Bottom(); ++r)
            if (p.Candidate(SearchPosition::At(c, r)) == 1)
                order[count++] = static_cast<std::uint16_t>(SearchPosition::At(c, r));
    return count;
}

int SearchThreatsOn(GameState& s, ReplyState& rs, int level, int top, int side);

// Tries the dot of a level above the last at i: false when nothing below
// it can capture (its total is then own 0 plus NoScore: it marks nothing
// and changes no best); otherwise its own capture and the best total of
// the level below.
bool TryUpperDot(GameState& s, ReplyState& rs, int level, int top, int side, int i, int& own, int& sub) {
    SearchPosition& p = rs.pos;
    const Quietness quiet = level != 2            ? Quietness::NotQuiet
                            : QuietAsFirst(rs, i) ? rs.survey.quietFirst[i]
                                                  : p.RegionQuiet(i, side);
    const bool nothingBelow = quiet == Quietness::QuietAlone && !CapturingLeft(rs) &&
                              ((level != top && ((FarAndQuiet(rs, i) && !PairLeft(rs, i)) || NearSettled(rs, i))) ||
                               !MayCaptureNear(s, rs, i, side));
    if (nothingBelow) {
        LetEventsRun(s, rs);  // the window stays responsive through long runs of these
        return false;
    }
    // Counted before the dot joins them.
    if (level == 2) rs.threat.mergedCount = p.TouchedRoots(i, side, rs.threat.mergedRoots);
    const bool firstOfThree = level == 3 && top == 3;
    if (firstOfThree) rs.threat.firstMerged = p.TouchedRoots(i, side, rs.threat.firstRoots);
    const bool chainStable = level == 2 && quiet == Quietness::NotQuiet && rs.threat.mergedCount <= 1;
    ++rs.TrialDots;
    if (level == 2) rs.threat.nearValid = top == 3 && NearAsBefore(rs, i, 3);
    const int mark = p.Mark();
    p.SetBoard(i, static_cast<std::uint8_t>(side));
    if (level == 2 && rs.threat.nearValid) {
        // It joins, closes and captures as it did alone in the first
        // position; a capture that changed nothing then changes nothing now.
        p.Join(i, side, rs.threat.mergedRoots, rs.threat.mergedCount);
        own = rs.survey.ownCloses[i] && rs.survey.ownChanged[i] ? p.CaptureAround(i, side) : 0;
    } else {
        own = p.CountTrialCapture(i, side);
    }
    if (level == 2) {
        rs.threat.qMark = mark;
        rs.threat.qChanged = p.BoardChangedSince(mark, i, rs.threat.qChangedBox);
    }
    if (firstOfThree) {
        rs.threat.first = i;
        rs.threat.firstChanged = p.BoardChangedSince(mark, i, rs.threat.firstChangedBox);
    }
    if (level == 2) {
        rs.threat.nearTests = rs.threat.nearValid || (top == 3 && NearTestsAsBefore(rs, i));
        rs.threat.nearCaptures =
            rs.threat.nearValid || (rs.threat.nearTests && !rs.threat.qChanged && !rs.survey.ownChanged[i]);
    }
    p.MarkCandidatesAround(i);
    rs.threat.line[rs.threat.lineDepth++] = i;
    rs.threat.leafMode = LeafModeOf(quiet);
    if (chainStable) rs.threat.leafMode = LeafMode::NotQuietMergingNone;
    if (firstOfThree) rs.threat.farFrom = rs.survey.quietFirst[i] == Quietness::QuietAlone ? i : -1;
    sub = SearchThreatsOn(s, rs, level - 1, top, side);
    rs.threat.leafMode = LeafMode::NotQuietMerging;
    rs.threat.nearValid = rs.threat.nearTests = rs.threat.nearCaptures = false;
    if (level == 3) {
        rs.threat.farFrom = -1;
        rs.threat.first = -1;
    }
    --rs.threat.lineDepth;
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
    const int q1 = rs.threat.farFrom;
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
    for (int k = 0; k < rs.threat.liveSecondCount; ++k) {
        const int i = rs.threat.liveSeconds[k];
        if (SearchPosition::Apart(i, q1) >= 5) {
            nearBefore(i);
            if (rs.survey.quietFirst[i] == Quietness::QuietAlone && !PairLeft(rs, i)) continue;
            TryDotAt(s, rs, 2, 3, side, i, best);
        }
        rs.threat.liveSeconds[kept++] = static_cast<std::uint16_t>(i);
    }
    rs.threat.liveSecondCount = kept;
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
        rs.survey.latentSeen.Clear();
    }
    if (level == 2 && top == 3 && rs.threat.farFrom >= 0 && !CapturingLeft(rs)) {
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
                Count(rs, 1, 3, side, SearchPosition::Col(leaf.cell), SearchPosition::Row(leaf.cell), leaf.taken,
                      bestLeaf);
            }
            Count(rs, 2, 3, side, SearchPosition::Col(second.cell), SearchPosition::Row(second.cell),
                  second.own + bestLeaf, bestSecond);
        }
        Count(rs, 3, 3, side, SearchPosition::Col(first.cell), SearchPosition::Row(first.cell), first.own + bestSecond,
              best);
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
        SearchHelper* h =
            StartHelper(s, rs, started, order, shareStart(started + 1), shareStart(started + 2), side, 3, RunHelper);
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
    rs.threat.lineDepth = 0;
    rs.threat.mayPairCount = 0;
    rs.threat.firstCandidateCount = 0;
    for (int c = p.Left(); c <= p.Right(); ++c) {
        for (int r = p.Top(); r <= p.Bottom(); ++r) {
            const int i = SearchPosition::At(c, r);
            if (p.Candidate(i) != 1) continue;
            rs.threat.firstCandidates[rs.threat.firstCandidateCount++] = static_cast<std::uint16_t>(i);
            if (p.MayPair(i, side)) rs.threat.mayPair[rs.threat.mayPairCount++] = static_cast<std::uint16_t>(i);
        }
    }
    rs.threat.farFrom = -1;
    rs.threat.first = -1;
    rs.threat.nearValid = rs.threat.nearTests = rs.threat.nearCaptures = false;
    if (level == 3 && top == 3) {
        std::copy(rs.threat.firstCandidates, rs.threat.firstCandidates + rs.threat.firstCandidateCount,
                  rs.threat.liveSeconds);
        rs.threat.liveSecondCount = rs.threat.firstCandidateCount;
        SurveyPairs(s, rs, side);
        SurveyFirstPosition(s, rs, side);
    } else {
        ++rs.survey.baseStamp;  // no first-position survey for this search
    }
    return SearchThreatsOn(s, rs, level, top, side);
}

void LabelThreats(GameState& s, ReplyState& rs) { tactics::LabelThreats(s, rs); }

void MarkQuietCrossing(GameState& s, ReplyState& rs) { tactics::MarkQuietCrossing(s, rs); }

}  // namespace kn
