// Dot chains and the closing test.
//
// Each side's dots are labelled by 8-connected chain in GameState::Chains.
// JoinDot gives a new dot the number NextChain, merges every chain of its
// side that it touches into that number, and answers whether the dot may
// have closed a ring: whether it touches one chain at two places that lie
// apart around it. Only then do callers look for enclosures around it.
#pragma once

#include "core/game_state.h"

namespace kn::reference {

// Precondition: Board[col][row] already holds side and the Area holds every
// dot. Returns true when capture searches should be run around the dot.
bool JoinDot(GameState& s, int col, int row, int side);

}  // namespace kn::reference
