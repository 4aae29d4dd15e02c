// The strong engine's search settings for one run of the engine mode or a
// match, read from KN_ENGINE_* variables, so that a match can measure an
// idea against the defaults without a new build. Only the CLI reads them:
// the window always plays with the defaults.
#pragma once

#include <string>

#include "engine/tuning.h"

namespace kn::cli {

// The defaults with every KN_ENGINE_* variable that is set applied; false
// with the variable named in `error` when one is not a number.
bool TuningFromEnvironment(strong::Tuning& out, std::string& error);

}  // namespace kn::cli
