// A set of table indices that empties in constant time.
//
// Each index carries the stamp of the last time it was put in; it is in
// the set where that equals the set's current stamp. Clear counts the
// stamp on, and wipes the table only when the count wraps round, so a
// search can start a fresh set for every dot it tries without clearing
// thousands of entries. Before the first Clear every index is in the set.
#pragma once

#include <cstdint>
#include <cstring>

namespace kn {

template <int N>
class StampedSet {
public:
    void Clear() {
        if (++now_ == 0) {
            std::memset(stamp_, 0, sizeof stamp_);
            now_ = 1;
        }
    }
    void Insert(int i) { stamp_[i] = now_; }
    bool Contains(int i) const { return stamp_[i] == now_; }
    // Puts i in the set; false when it was there already.
    bool InsertNew(int i) {
        if (stamp_[i] == now_) return false;
        stamp_[i] = now_;
        return true;
    }

private:
    std::uint32_t stamp_[N]{};
    std::uint32_t now_ = 0;
};

}  // namespace kn
