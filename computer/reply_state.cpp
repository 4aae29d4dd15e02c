#include "computer/reply_state.h"

#include <cstring>

namespace kn {

void ClearThreatTable(ReplyState& rs) { std::memset(rs.ThreatTable, 0, sizeof rs.ThreatTable); }

void StartFromGame(const GameState& s, ReplyState& rs) {
    if (rs.positionLoaded)
        rs.pos.Rollback(0);
    else
        rs.pos.Load(s);
}

void LetWindowEventsRun(GameState& s, ReplyState& rs) {
    rs.dotsSinceClock = 0;
    if (rs.cancel != nullptr && rs.cancel->load(std::memory_order_relaxed)) s.ComputerBusy = 0;
    if (rs.host == nullptr) {
        rs.eventsRan = true;  // a helper: from now on every few trial dots
        return;
    }
    constexpr auto kInterval = std::chrono::milliseconds(15);
    // The first trial dot of a reply lets events run at once; later ones
    // only once the interval has passed since the events last ran.
    if (rs.eventsRan && std::chrono::steady_clock::now() - rs.lastEvents < kInterval) return;
    const bool open = rs.host->ProcessMessages();
    rs.eventsRan = true;
    rs.lastEvents = std::chrono::steady_clock::now();
    if (!open) s.ComputerBusy = 0;
}

}  // namespace kn
