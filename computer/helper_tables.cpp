/*
 * Makes a handle's helper tables on first use and hands out the same ones afterwards.
 */
#include "computer/helper_tables.h"

#include <new>

#include "computer/search_helper.h"

namespace kn {

HelperTables* TablesOf(HelperHandle& handle) {
    if (!handle.tables) {
        try {
            handle.tables = std::make_shared<HelperTables>();
        } catch (const std::bad_alloc&) {
            return nullptr;
        }
    }
    return handle.tables.get();
}

void LimitHelpers(HelperHandle& handle, int limit) {
    // Without memory for the tables, the limit is not kept.
    if (HelperTables* tables = TablesOf(handle)) tables->limit = limit;
}

}  // namespace kn
