// The sequence of tactics that picks the computer's reply.
#pragma once

#include "computer/reply_state.h"
#include "core/game_state.h"
#include "core/levels.h"

namespace kn {

// Runs the threat searches, the labelling and, when a threat was found, the
// look-ahead, else the gap test, the human's three-dot threats and the
// neighbour scans; leaves the chosen crossing in ReplyCol, ReplyRow. Works
// on s as the search's own state: the position is left as it was. `depths`
// are the level's (core/levels.h: ReplyDepths).
void ChooseReplyCrossing(GameState& s, ReplyState& rs, SearchDepths depths);

}  // namespace kn
