// A finished game's files, as the window writes them: the SGF record
// (history/'s export) and the saved game (.knv), both made by replaying the
// game's dot events on a game played by the game's own rules.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "online/storage.h"

namespace kn::online {

// nullopt when an event cannot be replayed, or (SGF) the field is larger
// than the record's 52 x 52.
std::optional<std::string> GameSgf(const GameRow& game, const std::vector<EventRow>& events);
std::optional<std::string> GameKnv(const GameRow& game, const std::vector<EventRow>& events);

}  // namespace kn::online
