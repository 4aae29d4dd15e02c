// The tables of the computer's helper threads as a host keeps them between
// replies (core/platform.h: HelperHandle holds them without seeing inside).
#pragma once

#include <memory>

#include "core/platform.h"

namespace kn {

struct SearchHelper;  // computer/search_helper.h

struct HelperTables {
    static constexpr int kCount = 3;
    std::shared_ptr<SearchHelper> helpers[kCount];
    // How many helpers a search may use; -1 leaves it to the machine (one
    // fewer than it has processors, up to kCount).
    int limit = -1;
};

// The tables in `handle`, made the first time; null without the memory.
HelperTables* TablesOf(HelperHandle& handle);

// Lets the searches that keep their tables in `handle` use at most `limit`
// helpers (-1: as many as the machine offers).
void LimitHelpers(HelperHandle& handle, int limit);

}  // namespace kn
