/*
 * Sizes, starts and ends the extra threads of a search. Each worker runs on copies of the reply
 * state and the game, so it shares only the stop flag, the done signal and the optional RootShare
 * with the search. A non-null StartHelper result needs exactly one FinishHelper or AbandonHelper,
 * because both join the thread and the next start reuses the slot's object.
 */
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
    // With a minimum of 160, 160 first dots give 1 helper, 240 give 2 and 320 give 3.
    const int byWork = 2 * firstDots / std::max(minimum, 1) - 1;
    return std::max(0, std::min({limit, ReplyState::kMaxHelpers, byWork}));
}

SearchHelper* StartHelper(const GameState& s, ReplyState& rs, int slot, const std::uint16_t* order, int from, int to,
                          int side, int level, void (*work)(SearchHelper&), RootShare* share) {
    std::shared_ptr<SearchHelper>& made = rs.helpers[slot];
    try {
        // Default-initialised: everything of it is written before it is read.
        if (!made) made = std::shared_ptr<SearchHelper>(new SearchHelper);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    SearchHelper& h = *made;
    h.state = rs;
    // The copied state also holds shared pointers to the reply's helpers, this one included; kept,
    // the helper would own itself and never be freed.
    for (auto& other : h.state.helpers) other.reset();
    h.state.helperless = true;
    h.state.host = nullptr;
    h.state.cancel = &h.cancel;
    h.game = s;
    h.record.firstCount = h.record.secondCount = h.record.leafCount = 0;
    h.record.full = false;
    h.share = share;
    std::memcpy(h.order, order, sizeof(std::uint16_t) * static_cast<std::size_t>(to));
    h.from = from;
    h.to = to;
    h.next = from;
    h.side = side;
    h.level = level;
    h.cancel.store(false);
    h.done = false;
    h.dotsBefore = h.state.TrialDots;
    try {
        h.thread = std::thread([&h, work] {
            work(h);
            const std::lock_guard<std::mutex> lock(h.doneMutex);
            h.done = true;
            h.finished.notify_one();
        });
    } catch (const std::system_error&) {
        return nullptr;
    }
    return &h;
}

bool FinishHelper(GameState& s, ReplyState& rs, SearchHelper& h) {
    // Woken as soon as the helper is done; meanwhile the window's events
    // run every 10 ms, and the reply's stop flag is looked at as often.
    for (;;) {
        {
            std::unique_lock<std::mutex> lock(h.doneMutex);
            if (h.finished.wait_for(lock, std::chrono::milliseconds(10), [&h] { return h.done; })) break;
        }
        if (rs.host != nullptr && !rs.host->ProcessMessages()) s.ComputerBusy = 0;
        if (rs.cancel != nullptr && rs.cancel->load(std::memory_order_relaxed)) s.ComputerBusy = 0;
        // The wait goes on after this, since the worker must still notice the flag and finish.
        if (s.ComputerBusy == 0) h.cancel.store(true, std::memory_order_relaxed);
    }
    h.thread.join();
    // The helper's count started at the reply's, so only its growth is added: 500 to 620 adds 120.
    rs.TrialDots += h.state.TrialDots - h.dotsBefore;
    return s.ComputerBusy != 0;
}

void AbandonHelper(SearchHelper& h) {
    // Unlike FinishHelper, this leaves the reply's trial dot count unchanged.
    h.cancel.store(true, std::memory_order_relaxed);
    h.thread.join();
}

}  // namespace kn
