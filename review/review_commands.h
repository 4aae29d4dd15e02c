// «Разбор партии» in the window: the review of the game up to its current
// step, and showing a reviewed dot on the field.
#pragma once

#include <functional>

#include "core/game_state.h"
#include "core/platform.h"
#include "review/game_review.h"

namespace kn::review {

// Reviews turns 1..HistoryPos as the hint thinks (caption «Думаю...», the
// menus disabled, presses ignored, the progress bar moving, the window's
// events running), then puts the caption back. `keepGoing` is asked with
// the events; false, or the window closing, cancels the review (out holds
// the dots reviewed so far, complete false). The game is not changed.
void RazborClick(GameState& s, Host& host, const Settings& settings, const std::function<bool()>& keepGoing,
                 GameReview& out);

// The turn of the log that holds dot `dot` (from 1) of the played order;
// 0 when there is no such dot.
int TurnOfDot(const GameState& s, int dot);

// Steps the game with «Назад на один ход» and «Вперёд на один ход» to the
// turn that holds dot `dot`, and for a mistake flashes its better dot in
// the mover's colour as the hint does.
void ShowReviewedDot(GameState& s, Host& host, const GameReview& review, int dot);

}  // namespace kn::review
