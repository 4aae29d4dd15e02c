// Threat search and threat table.
//
// A threat of a side is a crossing from which that side captures with a
// short sequence of its own dots, the other side not moving in between.
// The threat searches mark every crossing of every capturing sequence in
// ThreatTable; the labelling then turns the marks into the numbers of the
// chains they would join, and one quiet crossing is added for the
// look-ahead to consider a dot that neither captures nor defends.
#pragma once

#include "core/game_state.h"
#include "reference/reply_state.h"

namespace kn::reference {

// Tries every sequence of `level` dots of `side` on candidate crossings of
// the Area (at the last level only crossings not yet marked). Returns the
// best positive total, kNoScore when no sequence captures, or 0 when the
// reply has stopped being busy. The outermost call (level == top) also
// stores its result in SearchScore and, when it is positive, its best first
// dot in BestCol, BestRow; among equal totals the later crossing wins.
int SearchThreats(GameState& s, ReplyState& rs, int level, int top, int side);

// Replaces every mark by the chain number the crossing's dot gets when all
// marked crossings are filled; the position is left as it was.
void LabelThreats(GameState& s, ReplyState& rs);

// Marks the first empty, unmarked crossing of the Area with kQuietMark in
// both slots and sets Found; marks nothing when there is none.
void MarkQuietCrossing(GameState& s, ReplyState& rs);

}  // namespace kn::reference
