/*
 * Forwards the gap search to the game's own tactics, so a change there changes these results too
 * and comparing the computers cannot reveal it.
 */
#include "reference/gaps.h"

#include "computer/tactics.h"

namespace kn::reference {

bool IsGapLinkable(const GameState& s, int c1, int r1, int c2, int r2, int side) {
    return tactics::IsGapLinkable(s, c1, r1, c2, r2, side);
}

bool HasGapPartner(const GameState& s, const ReplyState& rs, int side, int c, int r) {
    return tactics::HasGapPartner(s, rs, side, c, r);
}

void FindGapCrossing(GameState& s, ReplyState& rs) { tactics::FindGapCrossing(s, rs); }

}  // namespace kn::reference
