// The game's command line: `krannovelt [FILE]`. A menu entry or a file
// manager starts the game with the saved game the user opened; the game
// then loads it as «Загрузить» does, without the question (there is no game
// yet to lose).
#pragma once

#include <string>
#include <vector>

#include "core/game_state.h"
#include "core/platform.h"

namespace kn {

struct StartRequest {
    enum class Kind {
        NewGame,   // no arguments: the window as always
        OpenFile,  // one file name: the window, then that game
        Usage,     // -h, --help: the usage on standard output, exit 0
        Version,   // --version: the version on standard output, exit 0
        Refused,   // anything else: `text` on standard error, exit 2
    };
    Kind kind = Kind::NewGame;
    std::string file;  // OpenFile: the name as given
    std::string text;  // Usage, Version, Refused: what to print, ending in a newline
};

// Reads the arguments after the program's name (the window system's own
// options already taken off by the platform). One file name, or "--" and a
// file name, opens that file; a second file name, an unknown option or an
// empty name is refused.
StartRequest ReadStartArguments(const std::vector<std::string>& args);

// The name the window shows for a file given on the command line: the full
// path, as the file dialog gives it. Relative names are taken from the
// current folder; "." steps are dropped, ".." steps and links are kept as
// given, so that the name still leads to the file the user meant.
std::string StartFileName(const std::string& given);

// Loads the file named on the command line into the new game, as
// LoadGameFile does; a name that leads to no file gets "Нет такого файла"
// with the name instead of "Неправильный файл". The window's first paint,
// which resets the game, is run first when it has not come yet, so that it
// cannot wipe the loaded game afterwards.
void OpenAtStart(GameState& s, Host& host, const std::string& given);

}  // namespace kn
