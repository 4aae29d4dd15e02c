/*
 * Runs one game by joining the rules record, the clock and the turn. A live dot goes through
 * CheckDot and then Play, which moves the clock and reports what changed for the players. A
 * reloaded game goes through Replay for each stored dot, with its stored clocks, and then Resume.
 * End settles the result once; later calls change nothing.
 */
#include "online/online_game.h"

#include <cstring>

#include "view/outline_recorder.h"

namespace kn::online {
namespace {

bool IsCapturedDot(std::uint8_t cell) { return cell == CellRedCaptured || cell == CellGreenCaptured; }

// The dots captured and freed between two boards of one game.
void CompareCaptured(const CellTable& before, const GameState& after, Crossings& taken, Crossings& freed) {
    for (int c = 1; c <= after.FieldCols; ++c)
        for (int r = 1; r <= after.FieldRows; ++r) {
            const bool was = IsCapturedDot(before[c][r]), is = IsCapturedDot(after.Board[c][r]);
            if (is && !was) taken.emplace_back(c, r);
            if (was && !is) freed.emplace_back(c, r);
        }
}

}  // namespace

OnlineGame::OnlineGame(const GameSetup& setup)
    : setup_(setup), record_(setup.size), clock_(setup.baseMs, setup.incrementMs) {}

void OnlineGame::Start(std::int64_t nowMs) {
    toMove_ = 1;
    clock_.Run(1, nowMs);
}

void OnlineGame::Resume(std::int64_t nowMs) {
    // The clock starts afresh at nowMs, so the time before Resume is charged to nobody.
    if (!Over()) clock_.Run(toMove_, nowMs);
}

std::optional<ErrorCode> OnlineGame::CheckDot(int side, int col, int row) const {
    if (Over()) return ErrorCode::GameOver;
    if (side != toMove_) return ErrorCode::NotYourTurn;
    const GameState& s = record_.State();
    // The field check must come before the Board read, which uses col and row as indexes.
    if (!OnField(s, col, row)) return ErrorCode::OffField;
    const std::uint8_t cell = s.Board[col][row];
    if (cell == CellEnclosed) return ErrorCode::Captured;
    if (cell != CellEmpty) return ErrorCode::Occupied;
    return std::nullopt;
}

DotOutcome OnlineGame::Play(int side, int col, int row, std::int64_t nowMs) {
    DotOutcome out;
    // Play does not check the dot or end the game on time; CheckDot and OutOfTime have to be asked
    // first. The mover is charged and given the increment here.
    clock_.Stop(nowMs);
    CellTable before;
    // The board is copied before the dot is played, since the captures are found by comparing it
    // with the board afterwards.
    std::memcpy(before, record_.State().Board, sizeof(CellTable));
    OutlineRecorder recorder(record_.State());
    record_.Play(side, col, row, recorder);
    CompareCaptured(before, record_.State(), out.taken, out.freed);
    for (auto& ring : recorder.outlines) {
        // The walk draws its first crossing again at the end; the ring is
        // sent once round, closed by the reader.
        if (ring.crossings.size() > 1 && ring.crossings.front() == ring.crossings.back()) ring.crossings.pop_back();
        out.captures.push_back(std::move(ring.crossings));
    }
    toMove_ = 3 - side;
    // On a full field the clock already stands from Stop, so End leaves the times as they are and
    // only settles the result.
    if (record_.Full()) {
        End(EndReason::Full, 0, nowMs);
        out.toMove = 0;
    } else {
        clock_.Run(toMove_, nowMs);
        out.toMove = toMove_;
    }
    out.clocks = Clocks(nowMs);
    return out;
}

void OnlineGame::Replay(int side, int col, int row, const ClockPair& clocks) {
    record_.Play(side, col, row);
    toMove_ = 3 - side;
    SetClocks(clocks);
    // Sets the result directly, without End: the stored clocks are final and no clock runs during
    // a replay. The comma keeps both assignments under the if.
    if (record_.Full()) reason_ = EndReason::Full, result_ = ScoreWinner();
}

void OnlineGame::SetClocks(const ClockPair& clocks) {
    clock_.Set(1, clocks.red);
    clock_.Set(2, clocks.green);
}

int OnlineGame::ScoreWinner() const {
    // A side scores the other's captured dots: 5 green and 3 red captured means red wins, 5 to 3.
    const int red = CapturedGreen(), green = CapturedRed();
    return red > green ? 1 : green > red ? 2 : 3;
}

void OnlineGame::End(EndReason reason, int winner, std::int64_t nowMs) {
    if (Over()) return;
    if (clock_.Running()) {
        // The times are read while the side still runs and stored after the clock stops; stopping
        // first would lose the time spent on this move. No increment is added.
        const ClockPair at = Clocks(nowMs);
        clock_.Run(0, nowMs);
        SetClocks(at);
    }
    reason_ = reason;
    result_ = winner == 1 || winner == 2 ? winner : ScoreWinner();
    offerBy_ = 0;
}

bool OnlineGame::OutOfTime(std::int64_t nowMs) const {
    // A time of exactly 0 is already lost; a standing clock never runs out.
    return !Over() && clock_.Running() && clock_.Left(clock_.Running(), nowMs) <= 0;
}

}  // namespace kn::online
