// The reference computer joins its trial dots with the game's own chains.
#pragma once

#include "capture/chains.h"

namespace kn::reference {

using kn::JoinDot;

}  // namespace kn::reference
