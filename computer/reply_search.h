// The look-ahead over the threat map.
//
// A negamax search in which the computer and the human place dots in turn,
// each only on marked crossings, each dot valued by what it captures minus
// the other side's best answer. The computer's best first dot becomes the
// reply.
//
// The search is an alpha-beta search that gives exactly the values of the
// full negamax (the plain version of the computer searches it in full):
// every value inside the window comes out as the full search gives it, and
// lines that cannot change it are left out. Its caches (look_ahead_scratch.h)
// each rest on one invariant:
// - the crossings listed below the first two plies hold while the dot they
//   were listed under stands (deeper dots only fill crossings);
// - a closing test of the first position holds wherever the line's dots of
//   that side merged no chains and stand outside the crossing's 5 x 5 block,
//   and a human's closing test on the last ply depends only on the human's
//   dots of the line (the computer's dots change none of the human's chains);
// - a capture found on the last ply holds under another line wherever no
//   dot past the plies the two lines share, nor what its capture changed,
//   lies where the capture's searches looked;
// - kept regions hold while their pool is on the same lap;
// - the killer only orders the trials, which changes no value.
// Helper threads answer first dots on copies; their answers are taken in
// order, so the result is the one thread's.
#pragma once

#include "computer/reply_state.h"
#include "core/game_state.h"

namespace kn {

// `level` counts the computer dots still to come (a human answer ends a
// level); this call is the look-ahead's root, `level` its depth (the
// level's SearchDepths::lookAhead), side = Opponent. Returns
// the best value, 0 when no crossing was eligible. The outermost call writes
// its best dot into ReplyCol, ReplyRow (the later crossing wins ties), keeps
// ReplyPeak at the human's best answer and moves the progress bar.
int SearchReply(GameState& s, ReplyState& rs, int level, int side);

// The progress bar's position for done of total steps: 100 * done / total
// rounded to the nearest integer, halves to even, and no more than 100.
int ProgressPosition(int done, int total);

}  // namespace kn
