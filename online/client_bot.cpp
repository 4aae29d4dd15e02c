/*
 * Both decisions are worked out from the arguments alone, with no state kept between calls.
 */
#include "online/client_bot.h"

#include <algorithm>

namespace kn::online {

bool BotTakesSeek(const SeekInfoOut& seek, const std::string& name) {
    return !name.empty() && seek.to == name && seek.by != name;
}

int BotThinkTimeMs(std::int64_t leftMs, std::int64_t incrementMs, int freeCrossings) {
    constexpr std::int64_t kMarginMs = 300, kLeast = 20, kMost = 10000;
    const std::int64_t dotsToCome = std::clamp(freeCrossings / 2, 1, 30);
    const std::int64_t usable = std::max<std::int64_t>(leftMs - kMarginMs, 0);
    // 60300 ms left, increment 2000, 40 crossings: 60000 / 20 + 1500 = 4500 ms.
    const std::int64_t share = usable / dotsToCome + incrementMs * 3 / 4;
    return static_cast<int>(std::clamp(std::min(share, usable), kLeast, kMost));
}

}  // namespace kn::online
