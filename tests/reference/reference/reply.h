// The reference computer's choice for one position, run on a private copy.
//
// Everything in this folder is the plain version of the computer and its
// capture engine, literally following the game's rules
// for the move choice: whole-table copies for every trial dot, relabelling
// of chains over the Area, a fresh search mark for every enclosure search.
// It is slow and it is never to be optimised: it is the yardstick that the
// fast computer in computer/ is held to, reply by reply.
#pragma once

#include <memory>

#include "core/game_state.h"
#include "reference/reply_state.h"

namespace kn::reference {

struct ReplyResult {
    int col = 0, row = 0;                 // ReplyCol, ReplyRow as the tactics left them
    std::unique_ptr<ReplyState> state;    // the reply's working state afterwards
    std::unique_ptr<GameState> thinking;  // the search's copy of the game afterwards
};

// Runs the computer's tactics on a copy of s (the human's dot placed, the
// reply not yet made) for the computer's side Opponent(s.CurrentPlayer),
// with the best-speed switch `bistr`; s.SkillLevel gives the level.
ReplyResult ChooseReply(const GameState& s, bool bistr);

}  // namespace kn::reference
