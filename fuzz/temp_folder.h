// A fuzz target's scratch folder: under the system's temporary folder,
// named by the process (several targets and runs may share a machine), and
// removed with what it holds when the object is destroyed, which for the
// targets' static objects is when libFuzzer ends the run by exit(). A run
// that ends by a crash leaves it, next to the crash's input.
#pragma once

#include <filesystem>
#include <string>
#include <system_error>

#include <unistd.h>

namespace kn::fuzzing {

class TempFolder {
public:
    explicit TempFolder(const std::string& prefix)
        : path_(std::filesystem::temp_directory_path() / (prefix + std::to_string(::getpid()))) {
        std::filesystem::create_directories(path_);
    }
    ~TempFolder() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& Path() const { return path_; }

private:
    std::filesystem::path path_;
};

}  // namespace kn::fuzzing
