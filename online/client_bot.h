// What a bot account decides beside its engine: which seeks it takes and
// how long it thinks over a dot, from its clock.
#pragma once

#include <cstdint>
#include <string>

#include "online/client_session.h"

namespace kn::online {

// A seek the bot `name` accepts: one addressed to it by someone else.
bool BotTakesSeek(const SeekInfoOut& seek, const std::string& name);

// The time to think over the next dot with `leftMs` on the clock, the
// increment, and `freeCrossings` free crossings: an equal share of the
// time left over the dots still to come (half the free crossings, at most
// 30 counted, so an early dot does not take it all), most of the
// increment, and a margin kept for the way to the server; at least 20 ms,
// at most 10 s.
int BotThinkTimeMs(std::int64_t leftMs, std::int64_t incrementMs, int freeCrossings);

}  // namespace kn::online
