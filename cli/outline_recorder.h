// The outline recorder lives in view/ (the game server uses it too).
#pragma once

#include "view/outline_recorder.h"

namespace kn::cli {
using kn::CaptureOutline;
using kn::OutlineRecorder;
}  // namespace kn::cli
