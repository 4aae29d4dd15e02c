#include "computer/search_helper.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <memory>
#include <new>
#include <system_error>

namespace kn {

int HelpersFor(const ReplyState& rs, int firstDots, int minimum) {
    if (rs.helperless || firstDots < minimum) return 0;
    int limit = rs.helperLimit;
    if (limit < 0) {
        const int processors = static_cast<int>(std::thread::hardware_concurrency());
        limit = processors > 1 ? processors - 1 : 0;
    }
    const int byWork = 2 * firstDots / std::max(minimum, 1) - 1;
    return std::max(0, std::min({limit, ReplyState::kMaxHelpers, byWork}));
}

SearchHelper* StartHelper(const GameState& s, ReplyState& rs, int slot, const std::uint16_t* order, int from, int to,
                          int side, int level, void (*work)(SearchHelper&)) {
    std::shared_ptr<SearchHelper>& made = rs.helpers[slot];
    try {
        // Default-initialised: everything of it is written before it is read.
        if (!made) made = std::shared_ptr<SearchHelper>(new SearchHelper);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    SearchHelper& h = *made;
    h.state = rs;
    for (auto& other : h.state.helpers) other.reset();
    h.state.helperless = true;
    h.state.host = nullptr;
    h.state.cancel = &h.cancel;
    h.game = s;
    h.record.firstCount = h.record.secondCount = h.record.leafCount = 0;
    h.record.full = false;
    h.answerCount = 0;
    std::memcpy(h.order, order, sizeof(std::uint16_t) * static_cast<std::size_t>(to));
    h.from = from;
    h.to = to;
    h.next = from;
    h.side = side;
    h.level = level;
    h.cancel.store(false);
    h.done.store(false);
    h.dotsBefore = h.state.TrialDots;
    try {
        h.thread = std::thread([&h, work] {
            work(h);
            h.done.store(true, std::memory_order_release);
        });
    } catch (const std::system_error&) {
        return nullptr;
    }
    return &h;
}

bool FinishHelper(GameState& s, ReplyState& rs, SearchHelper& h) {
    while (!h.done.load(std::memory_order_acquire)) {
        if (rs.host != nullptr && !rs.host->ProcessMessages()) s.ComputerBusy = 0;
        if (s.ComputerBusy == 0) h.cancel.store(true, std::memory_order_relaxed);
        std::this_thread::sleep_for(std::chrono::milliseconds(rs.host != nullptr ? 10 : 1));
    }
    h.thread.join();
    rs.TrialDots += h.state.TrialDots - h.dotsBefore;
    return s.ComputerBusy != 0;
}

void AbandonHelper(SearchHelper& h) {
    h.cancel.store(true, std::memory_order_relaxed);
    h.thread.join();
}

}  // namespace kn
