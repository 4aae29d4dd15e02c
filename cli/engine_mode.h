// krannovelt-cli engine: the engine protocol on standard input and output.
#pragma once

namespace kn::cli {

// argv holds the arguments after "engine". Returns the exit code.
int RunEngineMode(int argc, char** argv);

}  // namespace kn::cli
