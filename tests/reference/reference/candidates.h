// The reference computer's candidate map and trial dots are the game's own.
#pragma once

#include "computer/candidates.h"

namespace kn::reference {

using kn::CountTrialCapture;
using kn::MarkCandidatesAround;
using kn::RebuildCandidates;
using kn::TrialFrame;

}  // namespace kn::reference
