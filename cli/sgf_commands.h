// krannovelt-cli's SGF commands, sgf-export and sgf-import.
#pragma once

namespace kn::cli {

// sgf-export FILE.knv OUT.sgf: the saved game up to its current step.
int SgfExport(int argc, char** argv);
// sgf-import IN.sgf OUT.knv: the record replayed, saved as a game.
int SgfImport(int argc, char** argv);

}  // namespace kn::cli
