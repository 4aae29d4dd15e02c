#include "computer/computer_move.h"

#include <memory>

#include "computer/helper_tables.h"
#include "computer/reply_choice.h"
#include "computer/reply_state.h"
#include "core/texts.h"
#include "view/place_dot.h"

namespace kn {

namespace {

constexpr MenuItem kTopMenus[] = {MenuItem::Failes, MenuItem::Servis, MenuItem::Hody, MenuItem::Pole, MenuItem::Vopros};

void EnableTopMenus(Host& host, bool on) {
    for (const MenuItem item : kTopMenus) host.SetEnabled(item, on);
}

// What one reply thinks with: its own copy of the game and its working state.
struct Thinking {
    explicit Thinking(const GameState& s) : state(s) {}
    GameState state;
    // Default-initialised: the searches' large scratch tables are written
    // before they are read, so they are not cleared for every reply.
    ReplyState reply;
};

// The reply's crossing, or the first free crossing of the field when the
// tactics ended on one that cannot be played. False only on a full board.
bool PlayableReply(const GameState& s, int& col, int& row) {
    if (OnField(s, col, row) && s.Board[col][row] == CellEmpty) return true;
    for (int c = 1; c <= s.FieldCols; ++c) {
        for (int r = 1; r <= s.FieldRows; ++r) {
            if (s.Board[c][r] == CellEmpty) {
                col = c;
                row = r;
                return true;
            }
        }
    }
    return false;
}

}  // namespace

ReplyPick PickReply(const GameState& s, bool bistr, Host* host, HelperHandle* handle, const std::atomic<bool>* cancel) {
    // The search thinks on its own copy, so that nothing the window does
    // meanwhile (a repaint rebuilds the position) can change its result.
    const auto thinking = std::make_unique<Thinking>(s);
    thinking->state.ComputerBusy = 1;
    ReplyState& rs = thinking->reply;
    rs.Opponent = Opponent(s.CurrentPlayer);
    rs.host = host;
    rs.cancel = cancel;
    // Moved, not shared: a reply started meanwhile would make its own.
    HelperTables* helpers = handle != nullptr ? TablesOf(*handle) : nullptr;
    if (helpers != nullptr) {
        for (int k = 0; k < ReplyState::kMaxHelpers; ++k) rs.helpers[k] = std::move(helpers->helpers[k]);
        rs.helperLimit = helpers->limit;
    }
    ChooseReplyCrossing(thinking->state, rs, ReplyDepths(s.SkillLevel, bistr));
    if (helpers != nullptr)
        for (int k = 0; k < ReplyState::kMaxHelpers; ++k) helpers->helpers[k] = std::move(rs.helpers[k]);
    return {thinking->state.ReplyCol, thinking->state.ReplyRow, rs.TrialDots};
}

void BeginComputerThinking(GameState& s, Host& host) {
    host.SetCaption(text::kThinking);
    EnableTopMenus(host, false);
    s.ComputerBusy = 1;
}

void PlaceComputerDot(GameState& s, Host& host, int col, int row) {
    if (!PlayableReply(s, col, row)) return;
    s.ReplyCol = static_cast<std::uint8_t>(col);
    s.ReplyRow = static_cast<std::uint8_t>(row);
    const int computer = Opponent(s.CurrentPlayer);
    PlaceDot(s, host.FieldCanvas(), computer, col, row);
    GrowArea(s, col, row);
    // A human playing Green came first in this turn; a replay keeps
    // that order.
    if (computer == 1) s.MoveLogFirst[s.HistoryCount] = 2;
}

void EndComputerThinking(Host& host) {
    host.SetCaption(text::kYourMove);
    EnableTopMenus(host, true);
}

void ChooseComputerDot(GameState& s, Host& host) {
    BeginComputerThinking(s, host);
    const ReplyPick pick = PickReply(s, host.Checked(MenuItem::Bistr), &host, host.Helpers());
    PlaceComputerDot(s, host, pick.col, pick.row);
    EndComputerThinking(host);
}

}  // namespace kn
