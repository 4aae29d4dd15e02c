// Names the first difference between two game states, member by member.
#pragma once

#include <string>

#include "core/game_state.h"

namespace kn::games {

// "" when every member of the two states is equal.
std::string FirstDifference(const GameState& a, const GameState& b);

}  // namespace kn::games
