// The computer's reply to the human's dot.
#pragma once

#include <atomic>

#include "core/game_state.h"
#include "core/platform.h"

namespace kn {

// Chooses and places the computer's dot for side Opponent(CurrentPlayer):
// caption "Думаю...", the five top menus disabled, ComputerBusy set, the
// search run on a private copy of the state while window events keep
// running, the reply placed in the current log record with its captures,
// the Area grown, caption "Ваш ход" and the menus enabled again.
void ChooseComputerDot(GameState& s, Host& host);

// The steps of every computer's reply, whichever computer chooses the dot:
// the caption, the menus and the busy flag before it thinks, ...
void BeginComputerThinking(GameState& s, Host& host);
// ... the chosen crossing placed for Opponent(CurrentPlayer) in the current
// log record with its captures (the first free crossing of the field when
// the choice cannot be played; nothing on a full board), the Area grown ...
void PlaceComputerDot(GameState& s, Host& host, int col, int row);
// ... and the caption and the menus after it.
void EndComputerThinking(Host& host);

// The crossing the computer's tactics choose for the position s (the
// human's dot placed), worked out on a private copy of s, before an
// unplayable crossing is mended; with the number of trial dots it placed.
// host, when not null, gets the progress bar and its events run meanwhile;
// when it asks to close, the search ends at once. The helpers' tables are
// taken from `helpers`, when given, and put back there afterwards. cancel
// (not owned, may be null) ends the search at once when it turns true, as
// a closing window does (the engine protocol's quit).
struct ReplyPick {
    int col = 0, row = 0;
    std::uint64_t trialDots = 0;
};
ReplyPick PickReply(const GameState& s, bool bistr, Host* host, HelperHandle* helpers = nullptr,
                    const std::atomic<bool>* cancel = nullptr);

}  // namespace kn
