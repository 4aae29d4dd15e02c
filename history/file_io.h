// Whole-file reads and safe whole-file writes for saved games.
#pragma once

#include <cstddef>
#include <string>
#include <system_error>

namespace kn {

// Reads a regular file of at most maxBytes into out. False when the path is
// not a regular file (a folder, a pipe, a device: none is opened, so none
// can block), cannot be read, or is larger than maxBytes.
bool ReadWholeFile(const std::string& path, std::size_t maxBytes, std::string& out);

// Writes bytes to path without ever leaving a half-written file there: the
// text goes to a new temporary file of a name no file has in the same
// folder, which then replaces path in one rename; the file and then the
// folder are synced, so that a save reported done survives a power cut.
// A symbolic link at path is followed to the file it names, which is
// created when it does not exist yet and its folder does. A file that could
// not have been written in place (no write permission, or none at all for
// anyone) is refused, and a replaced file keeps its mode and, where the
// user may give it, its owner. On failure no temporary file is left behind
// and the error is returned (an errno value, or a SaveRefusal); path and the
// file it names are left as they were, but when only the folder's sync
// failed: the new file is in place then, just not known to be on the disk.
std::error_code ReplaceFileContents(const std::string& path, const std::string& bytes);

// The refusals that no errno value says.
enum class SaveRefusal {
    ReadOnlyFile = 1,    // the file exists and is protected against writing
    LinkToNoFolder,      // a link names a file whose folder does not exist
    FolderTakesNoFiles,  // the folder exists but no file can be made in it (/proc)
    NotAFile,            // the name is a device, a pipe or a socket
};
const std::error_category& SaveRefusalCategory();
std::error_code make_error_code(SaveRefusal r);

// The short reason a failed save gives for its error, in the program's words.
const char* SaveFailureReason(std::error_code ec);

// The steps of ReplaceFileContents, in their order, as the fault hook sees them.
enum class SaveStep { Look, CreateTemporary, Write, SyncFile, Close, Rename, SyncFolder };

// For tests and the fuzz targets: before each step the hook, when set, is
// asked for an errno value with which that step fails instead (0: it runs
// as usual). CreateTemporary is asked once per name tried. Saves run on
// the window's thread only, and so does this.
using SaveFaultHook = int (*)(SaveStep step, void* context);
void SetSaveFaultHook(SaveFaultHook hook, void* context);

}  // namespace kn

template <>
struct std::is_error_code_enum<kn::SaveRefusal> : std::true_type {};
