/*
 * Holds a game twice over: as a GameState the rules are run on, and as a flat list of dots in
 * playing order. Play checks a dot, hands it to PlaceInLog for the log record and the placement
 * steps, then adds it to the list and the counts. Undo goes the other way, wiping the state and
 * feeding the list back through PlaceInLog.
 */
#include "match/game_record.h"

#include "computer/candidates.h"
#include "view/place_dot.h"

namespace kn::match {

namespace {

bool ValidSize(int size) { return size >= kMinField && size <= kMaxField; }

// Zero marks an empty slot, since crossings count from 1; PlaceInLog's test for joining a record
// relies on it.
void ClearRecord(GameState& s, int t) {
    for (int p = 1; p <= 2; ++p) {
        s.MoveLogX[t][p] = 0;
        s.MoveLogY[t][p] = 0;
    }
    s.MoveLogFirst[t] = 0;
}

}  // namespace

GameRecord::GameRecord(int size) : state_(std::make_unique<GameState>()) { NewGame(ValidSize(size) ? size : 15); }

// The state is cloned, so the two records share no position; canvas_ is left out and starts new.
GameRecord::GameRecord(const GameRecord& other)
    : state_(std::make_unique<GameState>(*other.state_)),
      dots_(other.dots_),
      count_(other.count_),
      perSide_{other.perSide_[0], other.perSide_[1], other.perSide_[2]} {}

GameRecord& GameRecord::operator=(const GameRecord& other) {
    if (this == &other) return *this;
    *state_ = *other.state_;
    dots_ = other.dots_;
    count_ = other.count_;
    for (int p = 0; p < 3; ++p) perSide_[p] = other.perSide_[p];
    return *this;
}

bool GameRecord::NewGame(int size) {
    if (!ValidSize(size)) return false;
    // A fresh state, so that nothing of an earlier game (scratch tables,
    // log records above the new count) is carried over.
    *state_ = GameState{};
    state_->FieldCols = state_->FieldRows = static_cast<std::uint8_t>(size);
    ResetGame(*state_);
    count_ = 0;
    perSide_[1] = perSide_[2] = 0;
    return true;
}

bool GameRecord::Free(int col, int row) const {
    return OnField(*state_, col, row) && state_->Board[col][row] == CellEmpty;
}

void GameRecord::PlaceInLog(int side, int col, int row, Canvas& canvas) {
    GameState& s = *state_;
    const int t = s.HistoryCount;
    // Red, Green, Green, Red: the first opens record 1 and the second joins it. The third finds
    // slot 2 taken and opens record 2, marked Green first, which the fourth joins.
    const bool joins = t > 0 && s.MoveLogX[t][side] == 0 && s.MoveLogX[t][3 - side] != 0;
    if (!joins) {
        ++s.HistoryCount;
        ClearRecord(s, s.HistoryCount);
        if (side == 2) s.MoveLogFirst[s.HistoryCount] = 2;
    }
    s.HistoryPos = s.HistoryCount;
    s.LastWasTurn = 1;

    // The press's steps around the human's dot (the turn cycle's 6 to 11),
    // and its closing recount.
    s.PlacedCol = static_cast<std::uint8_t>(col);
    s.PlacedRow = static_cast<std::uint8_t>(row);
    GrowArea(s, col, row);
    RebuildCandidates(s);
    PlaceDot(s, canvas, side, col, row);
    MarkCandidatesAround(s, col, row);
    CountCaptured(s, s.AreaLeft, s.AreaTop, s.AreaRight, s.AreaBottom);
    s.CurrentPlayer = Opponent(static_cast<std::uint8_t>(side));
}

bool GameRecord::Play(int side, int col, int row) { return Play(side, col, row, canvas_); }

bool GameRecord::Play(int side, int col, int row, Canvas& canvas) {
    // The count test also keeps the write to dots_ inside the array.
    if ((side != 1 && side != 2) || !Free(col, row) || count_ >= kMaxTurns) return false;
    PlaceInLog(side, col, row, canvas);
    dots_[count_++] = {static_cast<std::uint8_t>(side), static_cast<std::uint8_t>(col), static_cast<std::uint8_t>(row)};
    ++perSide_[side];
    return true;
}

bool GameRecord::Undo() {
    if (count_ == 0) return false;
    // NewGame sets count_ to 0 but leaves dots_ alone, so the number to keep is taken first and
    // the list can still be read. After 5 dots, entries 0 to 3 are replayed.
    const int keep = count_ - 1;
    NewGame(state_->FieldCols);
    for (int i = 0; i < keep; ++i) {
        const PlayedDot d = dots_[i];
        PlaceInLog(d.side, d.col, d.row, canvas_);
        ++perSide_[d.side];
    }
    count_ = keep;
    return true;
}

}  // namespace kn::match
