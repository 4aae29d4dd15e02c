// The sequence of tactics that picks the computer's reply.
#pragma once

#include "reference/reply_state.h"
#include "core/game_state.h"

namespace kn::reference {

// Runs the threat searches, the labelling and, when a threat was found, the
// look-ahead, else the gap test, the human's three-dot threats and the
// neighbour scans; leaves the chosen crossing in ReplyCol, ReplyRow. Works
// on s as the search's own state: the position is left as it was. `depth`
// is the deepest threat search of the first series (2 with the best-speed
// switch, else SkillLevel).
void ChooseReplyCrossing(GameState& s, ReplyState& rs, int depth);

}  // namespace kn::reference
