// krannovelt-cli review: the strong engine reads a saved game dot by dot.
#pragma once

namespace kn::cli {

// argv holds the arguments after "review". Returns the exit code.
int RunReviewCommand(int argc, char** argv);

}  // namespace kn::cli
