#include "computer/reply_choice.h"

#include "computer/gaps.h"
#include "computer/reply_search.h"
#include "computer/threats.h"

namespace kn {

namespace {

// Up-left, up, up-right, right, down-right, down, down-left, left.
constexpr int kRingCol[8] = {-1, 0, 1, 1, 1, 0, -1, -1};
constexpr int kRingRow[8] = {-1, -1, -1, 0, 1, 1, 1, 0};

bool NextToHumanDot(const GameState& s, int c, int r) {
    for (int k = 0; k < 8; ++k)
        if (s.Board[c + kRingCol[k]][r + kRingRow[k]] == s.CurrentPlayer) return true;
    return false;
}

// The first candidate next to a live human dot in columns and rows
// left..right x top..bottom: sets ReplyCol, ReplyRow and Found.
void ScanNearHuman(GameState& s, ReplyState& rs, int left, int top, int right, int bottom) {
    for (int c = left; c <= right; ++c) {
        for (int r = top; r <= bottom; ++r) {
            if (s.Candidates[c][r] == 1 && s.Board[c][r] == CellEmpty && NextToHumanDot(s, c, r)) {
                s.ReplyCol = static_cast<std::uint8_t>(c);
                s.ReplyRow = static_cast<std::uint8_t>(r);
                rs.Found = true;
                return;
            }
        }
    }
}

// The block around the human's dot, clipped to the field.
void NearScan(GameState& s, ReplyState& rs) {
    const int c = s.PlacedCol, r = s.PlacedRow;
    ScanNearHuman(s, rs, c == 1 ? c : c - 1, r == 1 ? r : r - 1, c == s.FieldCols ? c : c + 1,
                  r == s.FieldRows ? r : r + 1);
}

void FieldScan(GameState& s, ReplyState& rs) { ScanNearHuman(s, rs, 1, 1, s.FieldCols, s.FieldRows); }

// Some side can capture: look ahead over the threats, and when that decides
// nothing, fall back on the gap test, the threat searches and the near scan.
void ReplyToThreats(GameState& s, ReplyState& rs, int lookAhead) {
    const int human = s.CurrentPlayer;
    rs.ReplyPeak = kNoScore;
    rs.Found = false;
    MarkQuietCrossing(s, rs);

    rs.ProgressDone = 0;
    rs.ProgressTotal = rs.ThreatCount;
    rs.peakSignOnly = true;
    rs.SearchScore = static_cast<std::int16_t>(SearchReply(s, rs, lookAhead, rs.Opponent));
    if (rs.SearchScore != 0 || rs.ReplyPeak != 0 || rs.ThreatCount <= 1 || !rs.Found) return;

    // The look-ahead sees nothing either way.
    ClearThreatTable(rs);
    FindGapCrossing(s, rs);
    if (rs.Found) return;

    bool positive = SearchThreats(s, rs, 2, 2, rs.Opponent) > 0;
    if (!positive) positive = SearchThreats(s, rs, 3, 3, human) > 0;
    s.ReplyCol = rs.BestCol;
    s.ReplyRow = rs.BestRow;
    if (positive) return;
    NearScan(s, rs);
}

// Nobody can capture soon: the gap test, the human's three-dot threats,
// then the first free neighbour of a human dot.
void ReplyWithoutThreats(GameState& s, ReplyState& rs) {
    FindGapCrossing(s, rs);
    ClearThreatTable(rs);
    if (!rs.Found) {
        const int total = SearchThreats(s, rs, 3, 3, s.CurrentPlayer);
        s.ReplyCol = rs.BestCol;
        s.ReplyRow = rs.BestRow;
        if (total <= 0) rs.Found = false;
    }
    if (!rs.Found) NearScan(s, rs);
    if (!rs.Found) FieldScan(s, rs);
}

}  // namespace

void ChooseReplyCrossing(GameState& s, ReplyState& rs, SearchDepths depths) {
    rs.pos.Load(s);
    rs.positionLoaded = true;
    ClearThreatTable(rs);
    rs.ThreatCount = 0;
    rs.AnyThreat = false;
    rs.Found = false;

    for (int d = 1; d <= depths.threats; ++d) {
        SearchThreats(s, rs, d, d, s.CurrentPlayer);
        SearchThreats(s, rs, d, d, rs.Opponent);
    }
    LabelThreats(s, rs);

    if (rs.AnyThreat)
        ReplyToThreats(s, rs, depths.lookAhead);
    else
        ReplyWithoutThreats(s, rs);
    rs.positionLoaded = false;
}

}  // namespace kn
