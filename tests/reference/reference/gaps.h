// Gap crossings near the human's last dot.
//
// A gap crossing is a free candidate crossing between two live human dots
// that lie two crossings apart across it and belong to different chains:
// the spot where two of the human's chains would join. The computer takes it
// when its searches leave the reply open.
#pragma once

#include "core/game_state.h"
#include "reference/reply_state.h"

namespace kn::reference {

// The dots at (c1, r1) and (c2, r2), both next to the probed crossing, lie
// two columns or two rows apart (not both) in different chains of side.
bool IsGapLinkable(const GameState& s, int c1, int r1, int c2, int r2, int side);

// Another neighbour of (ProbeCol, ProbeRow) inside the Area is a live dot of
// side that pairs with the dot at (c, r).
bool HasGapPartner(const GameState& s, const ReplyState& rs, int side, int c, int r);

// Scans the candidates within two crossings of the human's last dot (clipped
// to the Area). Sets Found and, on a find, ReplyCol, ReplyRow; always leaves
// the window's top-left crossing in BestCol, BestRow.
void FindGapCrossing(GameState& s, ReplyState& rs);

}  // namespace kn::reference
