// krannovelt-cli match: two engines play a series of games.
#pragma once

namespace kn::cli {

// argv holds the arguments after "match". Returns the exit code.
int RunMatchCommand(int argc, char** argv);

}  // namespace kn::cli
