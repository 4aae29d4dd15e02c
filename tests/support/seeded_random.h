// The seeded games of the tests, the soak and the benchmark draw from the
// program's own seeded generator.
#pragma once

#include "core/seeded_random.h"

namespace kn::testing {

using SeededRandom = kn::SeededRandom;

}  // namespace kn::testing
