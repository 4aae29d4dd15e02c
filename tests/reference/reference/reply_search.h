// The look-ahead over the threat map.
//
// A negamax search in which the computer and the human place dots in turn,
// each only on marked crossings, each dot valued by what it captures minus
// the other side's best answer. The computer's best first dot becomes the
// reply.
#pragma once

#include "computer/reply_search.h"
#include "core/game_state.h"
#include "reference/reply_state.h"

namespace kn::reference {

// `level` counts the computer dots still to come (a human answer ends a
// level); this call is the look-ahead's root, `level` its depth (the
// level's SearchDepths::lookAhead), side = Opponent. Returns
// the best value, 0 when no crossing was eligible. The outermost call writes
// its best dot into ReplyCol, ReplyRow (the later crossing wins ties), keeps
// ReplyPeak at the human's best answer and moves the progress bar.
int SearchReply(GameState& s, ReplyState& rs, int level, int side);

// The progress bar's position: the game's own.
using kn::ProgressPosition;

}  // namespace kn::reference
