// Threat search and threat table.
//
// A threat of a side is a crossing from which that side captures with a
// short sequence of its own dots, the other side not moving in between.
// The threat searches mark every crossing of every capturing sequence in
// ThreatTable; the labelling then turns the marks into the numbers of the
// chains they would join, and one quiet crossing is added for the
// look-ahead to consider a dot that neither captures nor defends.
//
// The searches place their trial dots on a SearchPosition and take them
// back through its undo log, so the position is the game's again after
// every search. A depth-3 search, the largest, reuses what it found:
// - the survey of its first position (survey_scratch.h) holds below a first
//   dot wherever that dot cannot have changed it, which threat_reuse.h
//   decides from the dot's quietness, the chains it merges and where its
//   capture changed the board;
// - the last level's survey below each first dot (threat_scratch.h) holds
//   below a second dot except where that dot is not quiet, merges chains or
//   stands where a dot's searches looked (LeafMode);
// - a helper thread's record of a run of first dots marks more than the
//   search would, never less, and is replayed against the real marks, so
//   the marks come out as the one thread's.
// The labelling and the quiet crossing are the tactics' (computer/tactics.h).
#pragma once

#include "computer/reply_state.h"
#include "core/game_state.h"

namespace kn {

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

}  // namespace kn
