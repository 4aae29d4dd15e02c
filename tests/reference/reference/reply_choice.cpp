/*
 * Runs the shared tactics template with the plain searches plugged in as static functions, so the
 * order of the tactics is decided in tactics::ChooseReplyCrossing and not here.
 */
#include "reference/reply_choice.h"

#include "computer/tactics.h"
#include "reference/reply_search.h"
#include "reference/threats.h"

namespace kn::reference {

// The two sets of constants are defined separately, so a change to one alone stops the build.
static_assert(kNoScore == kn::kNoScore && kQuietMark == kn::kQuietMark, "the tactics use the fast computer's marks");

namespace {

// The plain version of the computer's searches, for the tactics (computer/tactics.h).
struct Searches {
    using State = ReplyState;
    // Empty hooks: the plain searches keep their working state in ReplyState.
    static void Begin(GameState&, ReplyState&) {}
    static void End(ReplyState&) {}
    static int SearchThreats(GameState& s, ReplyState& rs, int level, int top, int side) {
        return kn::reference::SearchThreats(s, rs, level, top, side);
    }
    static void BeforeLookAhead(ReplyState&) {}
    static int SearchReply(GameState& s, ReplyState& rs, int level, int side) {
        return kn::reference::SearchReply(s, rs, level, side);
    }
    static void ClearThreatTable(ReplyState& rs) { kn::reference::ClearThreatTable(rs); }
};

}  // namespace

void ChooseReplyCrossing(GameState& s, ReplyState& rs, SearchDepths depths) {
    tactics::ChooseReplyCrossing<Searches>(s, rs, depths);
}

}  // namespace kn::reference
