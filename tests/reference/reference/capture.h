// The reference computer captures with the game's own capture engine, so a
// difference between the two computers can only come from their searches.
#pragma once

#include "capture/capture.h"

namespace kn::reference {

using kn::CaptureAround;
using kn::CaptureFrom;

}  // namespace kn::reference
