// Reading a record file and naming what went wrong writing one.
#include <filesystem>

#include "core/texts.h"
#include "history/file_io.h"
#include "history/sgf.h"

namespace kn {

// The read is tried first and the file examined only after it fails, purely to choose the message:
// a regular file over kMaxSgfBytes is called too large, while a folder, an absent path or a failed
// size query gets the cannot-read text with the path.
bool ReadSgfFile(const std::string& path, std::string& bytes, std::string& message) {
    if (ReadWholeFile(path, kMaxSgfBytes, bytes)) return true;
    std::error_code ec;
    const bool regular = std::filesystem::is_regular_file(path, ec);
    const auto size = regular ? std::filesystem::file_size(path, ec) : 0;
    if (regular && !ec && size > kMaxSgfBytes)
        message = text::kSgfFileTooLarge;
    else
        message = std::string(text::kSgfCannotRead) + "«" + path + "»";
    return false;
}

// The full stop is added here, so a reason that brought its own would end in two.
std::string SgfWriteFailure(const std::string& target, std::error_code ec) {
    return std::string(text::kSgfExportFailed) + "«" + target + "»: " + SaveFailureReason(ec) + ".";
}

}  // namespace kn
