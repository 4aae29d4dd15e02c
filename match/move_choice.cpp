/*
 * Picks a dot for one side of a recorded game, by the strong engine or by the computer's own
 * levels. The strong engine reads the record's state and its suggestion is passed on as it is. The
 * levels work on a copy set up for the reply, and their pick goes through Playable. The strong
 * engine is made on first use and kept for later calls, until Forget clears what it holds.
 */
#include "match/move_choice.h"

#include "computer/computer_move.h"
#include "computer/helper_tables.h"
#include "engine/strong_engine.h"

namespace kn::match {

namespace {

// ChooseComputerDot's mending: the reply itself when it can be played,
// else the first free crossing in scan order.
bool Playable(const GameRecord& g, int& col, int& row) {
    if (g.Free(col, row)) return true;
    // Column by column: (1, 1), then (1, 2), and so on.
    for (int c = 1; c <= g.Size(); ++c) {
        for (int r = 1; r <= g.Size(); ++r) {
            if (g.Free(c, r)) {
                col = c;
                row = r;
                return true;
            }
        }
    }
    return false;
}

}  // namespace

MoveChooser::MoveChooser(EngineKind kind, int helperThreads) : kind_(kind) { LimitHelpers(helpers_, helperThreads); }

MoveChooser::~MoveChooser() = default;

void MoveChooser::Forget() {
    if (strong_) strong_->Forget();
}

bool MoveChooser::ChooseStrong(const GameRecord& g, int side, const Budget& budget, int& col, int& row) {
    if (!strong_) strong_ = std::make_unique<strong::Engine>();
    strong::Limits limits;
    limits.timeMs = budget.timeMs;
    limits.playouts = budget.playouts;
    limits.seed = budget.seed;
    limits.threads = budget.threads;
    limits.tuning = budget.tuning;
    strong::Poll poll;
    // The poll answers true to go on, the reverse of the stop flag. It holds the pointer, so the
    // flag must outlive the Think call.
    if (budget.stop != nullptr) poll = [stop = budget.stop](int) { return !stop->load(std::memory_order_relaxed); };
    const strong::Suggestion s = strong_->Think(g.State(), side, limits, poll);
    // Column 0 means no suggestion, as crossings count from 1; col and row are then left
    // untouched.
    if (s.col == 0) return false;
    col = s.col;
    row = s.row;
    return true;
}

bool MoveChooser::Choose(const GameRecord& g, int side, const Budget& budget, int& col, int& row) {
    if ((side != 1 && side != 2) || g.Full()) return false;
    if (kind_ == EngineKind::Strong) return ChooseStrong(g, side, budget, col, row);

    const PlayedDot last = g.LastDot();
    // With no dot to reply to, the middle is taken: 8 on a field of 15, 10 on one of 20.
    if (last.side == 0) {
        col = row = (g.Size() + 1) / 2;
        return Playable(g, col, row);
    }
    // The position as the turn cycle hands it to ChooseComputerDot.
    auto turn = std::make_unique<GameState>(g.State());
    // The record names the side to move after a dot, but the pick is made with the other side
    // current: asked for Red, this is Green.
    turn->CurrentPlayer = Opponent(static_cast<std::uint8_t>(side));
    turn->PlacedCol = last.col;
    turn->PlacedRow = last.row;
    turn->SkillLevel = kind_ == EngineKind::Level3 ? 3 : 2;
    turn->ComputerBusy = 0;
    const ReplyPick pick = PickReply(*turn, false, nullptr, &helpers_, budget.stop);
    col = pick.col;
    row = pick.row;
    return Playable(g, col, row);
}

}  // namespace kn::match
