#include "computer/reply_choice.h"

#include "computer/reply_search.h"
#include "computer/tactics.h"
#include "computer/threats.h"

namespace kn {

namespace {

// The fast computer's searches, for the tactics (computer/tactics.h).
struct Searches {
    using State = ReplyState;
    // The searches' own copy of the position is loaded once per reply.
    static void Begin(GameState& s, ReplyState& rs) {
        rs.pos.Load(s);
        rs.positionLoaded = true;
    }
    static void End(ReplyState& rs) { rs.positionLoaded = false; }
    static int SearchThreats(GameState& s, ReplyState& rs, int level, int top, int side) {
        return kn::SearchThreats(s, rs, level, top, side);
    }
    // The look-ahead's first ply needs only whether the human's best answer
    // is 0.
    static void BeforeLookAhead(ReplyState& rs) { rs.ahead.peakSignOnly = true; }
    static int SearchReply(GameState& s, ReplyState& rs, int level, int side) {
        return kn::SearchReply(s, rs, level, side);
    }
    static void ClearThreatTable(ReplyState& rs) { kn::ClearThreatTable(rs); }
};

}  // namespace

void ChooseReplyCrossing(GameState& s, ReplyState& rs, SearchDepths depths) {
    tactics::ChooseReplyCrossing<Searches>(s, rs, depths);
}

}  // namespace kn
