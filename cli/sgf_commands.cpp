// Both commands write their output file in one step, as the game's save
// does, and answer any refusal with "error: " and the message the window
// would show, exit status 2.
#include "cli/sgf_commands.h"

#include <ctime>
#include <iostream>
#include <memory>
#include <string>

#include "core/texts.h"
#include "history/file_io.h"
#include "history/saved_game.h"
#include "history/sgf.h"

namespace kn::cli {

namespace {

int Fail(const std::string& message) {
    std::cerr << "error: " << message << "\n";
    return 2;
}

}  // namespace

int SgfExport(int argc, char** argv) {
    if (argc != 2) return Fail("sgf-export needs a saved game and an SGF file name (see --help)");
    const std::string from = argv[0], to = argv[1];
    std::string bytes;
    auto s = std::make_unique<GameState>();
    if (!ReadWholeFile(from, kMaxSavedGameBytes, bytes) || !ParseSavedGame(bytes, *s))
        return Fail(std::string(text::kBadFile) + ": «" + from + "»");
    // A saved game does not say who played it.
    std::string record, message;
    if (!SgfText(*s, {text::kSgfReds, text::kSgfGreens}, SgfDate(std::time(nullptr)), record, message))
        return Fail(message);
    if (const std::error_code ec = ReplaceFileContents(to, record)) return Fail(SgfWriteFailure(to, ec));
    return 0;
}

int SgfImport(int argc, char** argv) {
    if (argc != 2) return Fail("sgf-import needs an SGF file and a saved-game file name (see --help)");
    const std::string from = argv[0], to = argv[1];
    std::string bytes, message;
    auto s = std::make_unique<GameState>();
    if (!ReadSgfFile(from, bytes, message) || !ImportSgf(bytes, *s, message)) return Fail(message);
    if (const std::error_code ec = ReplaceFileContents(to, SavedGameText(*s))) return Fail(SgfWriteFailure(to, ec));
    return 0;
}

}  // namespace kn::cli
