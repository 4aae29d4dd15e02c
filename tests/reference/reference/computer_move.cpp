#include "reference/computer_move.h"

#include <memory>

#include "core/texts.h"
#include "reference/reply_choice.h"
#include "reference/reply_state.h"
#include "view/place_dot.h"

namespace kn::reference {

namespace {

constexpr MenuItem kTopMenus[] = {MenuItem::Failes, MenuItem::Servis, MenuItem::Hody, MenuItem::Pole, MenuItem::Vopros};

void EnableTopMenus(Host& host, bool on) {
    for (const MenuItem item : kTopMenus) host.SetEnabled(item, on);
}

// What one reply thinks with: its own copy of the game and its working state.
struct Thinking {
    explicit Thinking(const GameState& s) : state(s) {}
    GameState state;
    ReplyState reply{};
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

void ChooseComputerDot(GameState& s, Host& host) {
    host.SetCaption(text::kThinking);
    EnableTopMenus(host, false);
    s.ComputerBusy = 1;

    // The search thinks on its own copy, so that nothing the window does
    // meanwhile (a repaint rebuilds the position) can change its result.
    const auto thinking = std::make_unique<Thinking>(s);
    ReplyState& rs = thinking->reply;
    rs.Opponent = Opponent(s.CurrentPlayer);
    rs.host = &host;
    ChooseReplyCrossing(thinking->state, rs, ReplyDepths(s.SkillLevel, host.Checked(MenuItem::Bistr)));

    int col = thinking->state.ReplyCol, row = thinking->state.ReplyRow;
    if (PlayableReply(s, col, row)) {
        s.ReplyCol = static_cast<std::uint8_t>(col);
        s.ReplyRow = static_cast<std::uint8_t>(row);
        PlaceDot(s, host.FieldCanvas(), rs.Opponent, col, row);
        GrowArea(s, col, row);
        // A human playing Green came first in this turn; a replay keeps
        // that order.
        if (rs.Opponent == 1) s.MoveLogFirst[s.HistoryCount] = 2;
    }

    host.SetCaption(text::kYourMove);
    EnableTopMenus(host, true);
}

}  // namespace kn::reference
