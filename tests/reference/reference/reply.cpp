/*
 * Runs the reply choice on a heap copy of the game and hands back the crossing with both working
 * states.
 */
#include "reference/reply.h"

#include "reference/reply_choice.h"

namespace kn::reference {

ReplyResult ChooseReply(const GameState& s, bool bistr) {
    ReplyResult out;
    out.thinking = std::make_unique<GameState>(s);
    out.state = std::make_unique<ReplyState>();
    out.thinking->ComputerBusy = 1;
    out.state->Opponent = Opponent(s.CurrentPlayer);
    ChooseReplyCrossing(*out.thinking, *out.state, ReplyDepths(s.SkillLevel, bistr));
    // Taken as the search left it, without the fallback to a free crossing that ChooseComputerDot
    // applies.
    out.col = out.thinking->ReplyCol;
    out.row = out.thinking->ReplyRow;
    return out;
}

}  // namespace kn::reference
