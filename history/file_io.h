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
// text goes to a new temporary file in the same folder, which then replaces
// path in one rename. A symbolic link at path is followed, so the file it
// names is replaced. On failure path is left as it was and the error is
// returned.
std::error_code ReplaceFileContents(const std::string& path, const std::string& bytes);

}  // namespace kn
