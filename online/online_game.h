// One game between two accounts, refereed by the game's own rules: the
// dots go through match::GameRecord (PlaceDot with its captures, as the
// window plays them), each capture's ring is read from the outline the
// game draws, and the game keeps its Fischer clock, the open offer to end
// and how it ended.
//
// Red moves first and the sides take turns. It ends:
//   - full:      no free crossing is left; more captured dots win, equal
//                is a draw (Red's points are the Green dots it captured);
//   - resign:    the side that resigned loses;
//   - agreement: one side's offer accepted by the other; the score decides;
//   - time:      the side to move has no time left and loses;
//   - abandon:   decided by the server (a player away too long), who loses.
// A refused dot changes nothing.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "match/game_record.h"
#include "online/fischer_clock.h"
#include "online/wire.h"

namespace kn::online {

struct GameSetup {
    int size = 15;
    std::int64_t baseMs = 300'000, incrementMs = 0;
    bool rated = false;
};

struct DotOutcome {
    std::vector<Outline> captures;
    // The dots this dot captured, and the captured dots it freed by taking
    // their area over, read from the board before and after it.
    Crossings taken, freed;
    ClockPair clocks;
    int toMove = 0;  // 0 when the dot filled the field
};

class OnlineGame {
public:
    explicit OnlineGame(const GameSetup& setup);

    // Red's clock runs from now.
    void Start(std::int64_t nowMs);
    // The side to move's clock runs again from now (a reloaded game).
    void Resume(std::int64_t nowMs);

    // Why side may not put a dot at (col, row) now; nullopt when it may.
    std::optional<ErrorCode> CheckDot(int side, int col, int row) const;
    // Plays a dot CheckDot allowed: the clock charged, the captures made,
    // the other side's clock started, and the game ended when the field is
    // full.
    DotOutcome Play(int side, int col, int row, std::int64_t nowMs);
    // Replays a dot of a reloaded game with the clocks it ended on.
    void Replay(int side, int col, int row, const ClockPair& clocks);

    // Ends the game (the clock stops). winner: 1, 2, or 0 for the score to
    // decide (full, agreement).
    void End(EndReason reason, int winner, std::int64_t nowMs);
    // When the side to move has run out of time at now.
    bool OutOfTime(std::int64_t nowMs) const;

    bool Over() const { return reason_ != EndReason::None; }
    int Result() const { return result_; }
    EndReason Reason() const { return reason_; }
    int ToMove() const { return Over() ? 0 : toMove_; }
    int CapturedRed() const { return record_.State().CapturedRed; }
    int CapturedGreen() const { return record_.State().CapturedGreen; }
    ClockPair Clocks(std::int64_t nowMs) const { return {clock_.Left(1, nowMs), clock_.Left(2, nowMs)}; }
    void SetClocks(const ClockPair& clocks);
    // When the running clock reaches 0; 0 when none runs.
    std::int64_t Deadline() const { return clock_.Deadline(); }
    std::int64_t TurnSince() const { return clock_.RunningSince(); }
    const GameSetup& Setup() const { return setup_; }
    const match::GameRecord& Record() const { return record_; }

    // The side with an open offer to end, 0 when none is open.
    int OfferBy() const { return offerBy_; }
    void SetOffer(int side) { offerBy_ = side; }

private:
    int ScoreWinner() const;

    GameSetup setup_;
    match::GameRecord record_;
    FischerClock clock_;
    int toMove_ = 1;
    int offerBy_ = 0;
    int result_ = 0;
    EndReason reason_ = EndReason::None;
};

}  // namespace kn::online
