#include "history/file_io.h"

#include <cerrno>
#include <cstdio>
#include <filesystem>

#if __has_include(<unistd.h>)
#include <unistd.h>
#define KN_HAVE_FSYNC 1
#endif

namespace kn {

namespace fs = std::filesystem;

bool ReadWholeFile(const std::string& path, std::size_t maxBytes, std::string& out) {
    std::error_code ec;
    if (!fs::is_regular_file(path, ec) || ec) return false;
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    std::string data;
    char buf[65536];
    bool ok = true;
    for (;;) {
        const std::size_t n = std::fread(buf, 1, sizeof buf, f);
        if (data.size() + n > maxBytes) {
            ok = false;
            break;
        }
        data.append(buf, n);
        if (n < sizeof buf) {
            ok = !std::ferror(f);
            break;
        }
    }
    std::fclose(f);
    if (ok) out = std::move(data);
    return ok;
}

namespace {

std::error_code LastError() { return {errno != 0 ? errno : EIO, std::generic_category()}; }

// A short temporary name in target's folder that no file holds yet; fopen's
// "x" mode makes sure of that when the file is created.
std::FILE* CreateTemporaryBeside(const fs::path& target, fs::path& tmp, std::error_code& ec) {
    for (int i = 0; i < 100; ++i) {
        tmp = target.parent_path() / (".knv-save-" + std::to_string(i) + ".tmp");
        errno = 0;
        if (std::FILE* f = std::fopen(tmp.c_str(), "wbx")) return f;
        if (errno != EEXIST) break;
    }
    ec = LastError();
    return nullptr;
}

bool WriteAll(std::FILE* f, const std::string& bytes) {
    if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size()) return false;
    if (std::fflush(f) != 0) return false;
#ifdef KN_HAVE_FSYNC
    if (::fsync(::fileno(f)) != 0) return false;
#endif
    return true;
}

}  // namespace

std::error_code ReplaceFileContents(const std::string& path, const std::string& bytes) {
    std::error_code ec;
    fs::path target(path);
    if (fs::is_symlink(target, ec)) {
        fs::path resolved = fs::weakly_canonical(target, ec);
        if (ec) return ec;
        target = resolved;
    }
    ec.clear();
    if (fs::is_directory(target, ec)) return std::make_error_code(std::errc::is_a_directory);

    std::error_code ignored;
    fs::path tmp;
    std::FILE* f = CreateTemporaryBeside(target, tmp, ec);
    if (!f) return ec;
    errno = 0;
    const bool written = WriteAll(f, bytes);
    std::error_code writeError = written ? std::error_code{} : LastError();
    if (std::fclose(f) != 0 && written) writeError = LastError();
    if (writeError) {
        fs::remove(tmp, ignored);
        return writeError;
    }
    // Keep the permissions of the file being replaced.
    const fs::file_status old = fs::status(target, ignored);
    if (fs::exists(old)) fs::permissions(tmp, old.permissions(), ignored);
    fs::rename(tmp, target, ec);
    if (ec) fs::remove(tmp, ignored);
    return ec;
}

}  // namespace kn
