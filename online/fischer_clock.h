// A Fischer clock for two sides, kept by the server in milliseconds of a
// steady clock. The side to move's time runs from the moment it got the
// move; when its dot is taken, the time spent is charged and the increment
// added. A side whose time reaches 0 has lost on time.
#pragma once

#include <algorithm>
#include <cstdint>

namespace kn::online {

class FischerClock {
public:
    FischerClock() = default;
    FischerClock(std::int64_t baseMs, std::int64_t incrementMs) : increment_(incrementMs) { left_[1] = left_[2] = baseMs; }

    // side's clock runs from now (0: both stopped).
    void Run(int side, std::int64_t nowMs) {
        running_ = side;
        since_ = nowMs;
    }
    // Charges the running side the time since it got the move and adds the
    // increment; the clock then stands. Returns the side's time left (0 when
    // it ran out: no increment is given then).
    std::int64_t Stop(std::int64_t nowMs) {
        if (running_ == 0) return 0;
        std::int64_t& left = left_[running_];
        left = std::max<std::int64_t>(0, left - std::max<std::int64_t>(0, nowMs - since_));
        if (left > 0) left += increment_;
        const std::int64_t result = left;
        running_ = 0;
        return result;
    }
    // The time side has left at now, counting the running time.
    std::int64_t Left(int side, std::int64_t nowMs) const {
        if (side != 1 && side != 2) return 0;
        if (side != running_) return left_[side];
        return std::max<std::int64_t>(0, left_[side] - std::max<std::int64_t>(0, nowMs - since_));
    }
    // Sets a side's time (a game reloaded from its events).
    void Set(int side, std::int64_t leftMs) {
        if (side == 1 || side == 2) left_[side] = leftMs;
    }
    int Running() const { return running_; }
    // When the running side's time runs out; 0 when none runs.
    std::int64_t Deadline() const { return running_ ? since_ + left_[running_] : 0; }
    std::int64_t RunningSince() const { return since_; }

private:
    std::int64_t left_[3] = {0, 0, 0};
    std::int64_t increment_ = 0;
    int running_ = 0;
    std::int64_t since_ = 0;
};

}  // namespace kn::online
