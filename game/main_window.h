// The main window's start-up, paint and close handlers, without the window.
#pragma once

#include "core/game_state.h"
#include "core/platform.h"

namespace kn {

void FormCreate(GameState& s, Host& host);
void FormPaint(GameState& s, Host& host);
// Whether a close request is granted.
bool FormCloseQuery(GameState& s, Host& host);

}  // namespace kn
