// Reading a record file and naming what went wrong writing one.
#include <filesystem>

#include "core/texts.h"
#include "history/file_io.h"
#include "history/sgf.h"

namespace kn {

namespace {

std::string Reason(std::error_code ec) {
    if (ec == std::errc::permission_denied || ec == std::errc::operation_not_permitted) return text::kReasonNoAccess;
    if (ec == std::errc::no_such_file_or_directory || ec == std::errc::not_a_directory) return text::kReasonNoFolder;
    if (ec == std::errc::is_a_directory || ec == std::errc::directory_not_empty) return text::kReasonIsFolder;
    if (ec == std::errc::no_space_on_device || ec == std::errc::file_too_large) return text::kReasonNoSpace;
    if (ec == std::errc::read_only_file_system) return text::kReasonReadOnly;
    if (ec == std::errc::filename_too_long) return text::kReasonNameTooLong;
    return text::kReasonIo;
}

}  // namespace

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

std::string SgfWriteFailure(const std::string& target, std::error_code ec) {
    return std::string(text::kSgfExportFailed) + "«" + target + "»: " + Reason(ec) + ".";
}

}  // namespace kn
