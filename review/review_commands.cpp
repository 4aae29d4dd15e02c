#include "review/review_commands.h"

#include <memory>
#include <string>

#include "computer/computer_move.h"
#include "history/history.h"
#include "history/sgf.h"
#include "view/flash_dot.h"

namespace kn::review {

void RazborClick(GameState& s, Host& host, const Settings& settings, const std::function<bool()>& keepGoing,
                 GameReview& out) {
    out = GameReview{};
    if (s.ComputerBusy == 1) return;
    const std::vector<match::PlayedDot> dots = PlayedDots(s);
    const std::string caption = host.Caption();
    BeginComputerThinking(s, host);
    std::string message;
    // A repaint while the review runs rebuilds the game's tables, which the
    // review does not read: it replays the dots on its own game.
    ReviewGame(s.FieldCols, dots, settings,
               [&](int percent) {
                   host.SetProgress(percent);
                   return host.ProcessMessages() && (!keepGoing || keepGoing());
               },
               out, message);
    EndComputerThinking(host);
    host.SetCaption(caption);
    host.SetProgress(0);
    s.ComputerBusy = 0;
}

namespace {

struct LoggedDot {
    int turn = 0, side = 0, col = 0, row = 0;  // turn 0: no such dot
};

// Dot `dot` (from 1) of the whole log in the played order.
LoggedDot FindDot(const GameState& s, int dot) {
    LoggedDot found;
    if (dot < 1) return found;
    int seen = 0;
    ForEachPlayedDot(s.MoveLogFirst, s.HistoryCount < kLogSize ? s.HistoryCount : kMaxTurns, [&](int t, int side) {
        if (s.MoveLogX[t][side] == 0 || s.MoveLogY[t][side] == 0 || ++seen < dot) return true;
        found = {t, side, s.MoveLogX[t][side], s.MoveLogY[t][side]};
        return false;
    });
    return found;
}

}  // namespace

int TurnOfDot(const GameState& s, int dot) { return FindDot(s, dot).turn; }

void ShowReviewedDot(GameState& s, Host& host, const GameReview& review, int dot) {
    if (s.ComputerBusy == 1 || dot < 1 || dot > static_cast<int>(review.dots.size())) return;
    const ReviewedDot& d = review.dots[static_cast<std::size_t>(dot - 1)];
    // A game changed since the review (a dot played after stepping back)
    // is not stepped through.
    const LoggedDot logged = FindDot(s, dot);
    if (logged.turn == 0 || logged.side != d.side || logged.col != d.col || logged.row != d.row) return;
    const int turn = logged.turn;
    // Each step is one press of the menu's command, bounded by the log.
    for (int guard = 0; s.HistoryPos > turn && guard < kLogSize; ++guard) UndoMove(s, host);
    for (int guard = 0; s.HistoryPos < turn && guard < kLogSize; ++guard) RedoMove(s, host);
    if (d.mistake && d.betterCol != 0) FlashDot(s, host, d.side, d.betterCol, d.betterRow);
}

}  // namespace kn::review
