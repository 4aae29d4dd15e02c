// krannovelt-cli bot: an engine plays on a game server as a bot account.
#pragma once

namespace kn::cli {

// argv holds the arguments after "bot". Returns the exit code.
int RunBotCommand(int argc, char** argv);

}  // namespace kn::cli
