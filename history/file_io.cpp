#include "history/file_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <random>

#include "core/texts.h"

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

SaveFaultHook faultHook = nullptr;
void* faultContext = nullptr;

// The errno value the fault hook puts in place of the step, 0 for none.
int Injected(SaveStep step) { return faultHook != nullptr ? faultHook(step, faultContext) : 0; }

std::error_code Errno(int e) { return {e != 0 ? e : EIO, std::generic_category()}; }
std::error_code LastError() { return Errno(errno); }

// The folder a name lies in, as a path that can be opened.
std::string FolderOf(const std::string& path) {
    const auto slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

bool IsFolder(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// What the save is about to replace: the file a chain of links at path ends
// at (path itself when it is no link), and its status when it exists.
struct Target {
    std::string path;
    bool exists = false;
    struct stat st {};
};

// As many links in a row as the system itself follows before it gives up.
constexpr int kMaxLinks = 40;

std::error_code FindTarget(const std::string& path, Target& t) {
    if (const int e = Injected(SaveStep::Look)) return Errno(e);
    t.path = path;
    bool viaLink = false;
    for (int hops = 0;; ++hops) {
        if (::lstat(t.path.c_str(), &t.st) != 0) {
            // Nothing of that name: a missing file, or a missing folder on the way.
            if (errno != ENOENT && errno != ENOTDIR) return LastError();
            break;
        }
        if (!S_ISLNK(t.st.st_mode)) {
            t.exists = true;
            break;
        }
        if (hops == kMaxLinks) return Errno(ELOOP);
        char link[PATH_MAX];
        const ssize_t n = ::readlink(t.path.c_str(), link, sizeof link);
        if (n < 0) return LastError();
        if (static_cast<std::size_t>(n) >= sizeof link) return Errno(ENAMETOOLONG);
        const std::string named(link, static_cast<std::size_t>(n));
        t.path = named.front() == '/' ? named : FolderOf(t.path) + "/" + named;
        viaLink = true;
    }
    if (!t.exists) {
        // A new file: its folder must be there (a link is not followed into
        // a folder it would have to make).
        struct stat folder {};
        if (::stat(FolderOf(t.path).c_str(), &folder) != 0) {
            if (viaLink && (errno == ENOENT || errno == ENOTDIR)) return SaveRefusal::LinkToNoFolder;
            return LastError();
        }
        if (!S_ISDIR(folder.st_mode)) return viaLink ? SaveRefusal::LinkToNoFolder : Errno(ENOTDIR);
        return {};
    }
    if (S_ISDIR(t.st.st_mode)) return Errno(EISDIR);
    if (!S_ISREG(t.st.st_mode)) return SaveRefusal::NotAFile;
    // Renaming over a file needs only the folder's permission; the file's
    // own is honoured here as writing it in place would have. A file nobody
    // may write is refused for every user, the super-user included, since
    // taking away every write bit is how a file is marked as not to change.
    if ((t.st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) return SaveRefusal::ReadOnlyFile;
    // Opened for writing, not truncated, closed unwritten: this changes
    // nothing of the file, and tells what writing it would have met.
    const int fd = ::open(t.path.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return errno == EACCES ? std::error_code(SaveRefusal::ReadOnlyFile) : LastError();
    ::close(fd);
    return {};
}

// A temporary file beside the target under a random name that no file
// holds (O_EXCL), so that files left by a save that was cut off never stand
// in the way. A replaced file's mode is set before any byte is written.
int CreateTemporary(const Target& t, std::string& tmp, std::error_code& ec) {
    const std::string folder = FolderOf(t.path);
    std::random_device device;
    std::uint64_t x = (static_cast<std::uint64_t>(device()) << 32) ^ device() ^ static_cast<std::uint64_t>(::getpid());
    static const char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string name = "XXXXXXXX";
        for (char& ch : name) {
            // splitmix64: every attempt a fresh spread of the seed.
            x += 0x9E3779B97F4A7C15ull;
            std::uint64_t z = x;
            z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
            z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
            ch = kLetters[(z ^ (z >> 31)) % 62];
        }
        tmp = folder + "/.knv-save-" + name + ".tmp";
        int fd = -1;
        if (const int e = Injected(SaveStep::CreateTemporary))
            errno = e;
        else
            fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOCTTY | O_CLOEXEC, t.exists ? 0600 : 0666);
        if (fd >= 0) {
            if (t.exists) {
                // Owner first: a change of owner clears the set-id bits.
                struct stat now {};
                if (::fstat(fd, &now) == 0 && (now.st_uid != t.st.st_uid || now.st_gid != t.st.st_gid)) {
                    // Only the super-user may give a file away: anyone else
                    // replacing another user's file makes it theirs.
                    [[maybe_unused]] const int given = ::fchown(fd, t.st.st_uid, t.st.st_gid);
                }
                if (::fchmod(fd, t.st.st_mode & 07777) != 0) {
                    ec = LastError();
                    ::close(fd);
                    ::unlink(tmp.c_str());
                    return -1;
                }
            }
            return fd;
        }
        if (errno == EEXIST) continue;
        // /proc and its like: the folder is there, but takes no new file.
        if (errno == ENOENT && IsFolder(folder))
            ec = SaveRefusal::FolderTakesNoFiles;
        else
            ec = LastError();
        return -1;
    }
    ec = Errno(EEXIST);
    return -1;
}

std::error_code WriteAndClose(int fd, const std::string& bytes) {
    std::error_code ec;
    std::size_t done = 0;
    while (!ec && done < bytes.size()) {
        if (const int e = Injected(SaveStep::Write)) {
            ec = Errno(e);
            break;
        }
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0)
            ec = n < 0 ? LastError() : Errno(EIO);
        else
            done += static_cast<std::size_t>(n);
    }
    if (!ec) {
        if (const int e = Injected(SaveStep::SyncFile)) ec = Errno(e);
        // A file system that cannot sync (EINVAL) keeps the file as well as it can.
        else if (::fsync(fd) != 0 && errno != EINVAL)
            ec = LastError();
    }
    const int injected = Injected(SaveStep::Close);
    if (::close(fd) != 0 && !ec && errno != EINTR) ec = LastError();
    if (injected != 0 && !ec) ec = Errno(injected);
    return ec;
}

// The rename itself is only durable once the folder's entry is on the disk.
std::error_code SyncFolder(const std::string& folder) {
    if (const int e = Injected(SaveStep::SyncFolder)) return Errno(e);
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // A folder this user may write but not read cannot be opened to sync;
    // the file is in place, as durable as the system makes it unasked.
    if (fd < 0) return {};
    std::error_code ec;
    if (::fsync(fd) != 0 && errno != EINVAL) ec = LastError();
    ::close(fd);
    return ec;
}

class RefusalCategory final : public std::error_category {
public:
    const char* name() const noexcept override { return "krannovelt save"; }
    std::string message(int value) const override { return SaveFailureReason({value, *this}); }
};

}  // namespace

const std::error_category& SaveRefusalCategory() {
    static const RefusalCategory category;
    return category;
}

std::error_code make_error_code(SaveRefusal r) { return {static_cast<int>(r), SaveRefusalCategory()}; }

void SetSaveFaultHook(SaveFaultHook hook, void* context) {
    faultHook = hook;
    faultContext = context;
}

std::error_code ReplaceFileContents(const std::string& path, const std::string& bytes) {
    Target t;
    if (std::error_code ec = FindTarget(path, t)) return ec;
    std::string tmp;
    std::error_code ec;
    const int fd = CreateTemporary(t, tmp, ec);
    if (fd < 0) return ec;
    if ((ec = WriteAndClose(fd, bytes))) {
        ::unlink(tmp.c_str());
        return ec;
    }
    if (const int e = Injected(SaveStep::Rename)) {
        ::unlink(tmp.c_str());
        return Errno(e);
    }
    if (::rename(tmp.c_str(), t.path.c_str()) != 0) {
        ec = LastError();
        ::unlink(tmp.c_str());
        return ec;
    }
    return SyncFolder(FolderOf(t.path));
}

const char* SaveFailureReason(std::error_code ec) {
    if (ec.category() == SaveRefusalCategory()) {
        switch (static_cast<SaveRefusal>(ec.value())) {
            case SaveRefusal::ReadOnlyFile:
                return text::kReasonWriteProtected;
            case SaveRefusal::LinkToNoFolder:
                return text::kReasonLinkToNoFolder;
            case SaveRefusal::FolderTakesNoFiles:
                return text::kReasonFolderTakesNoFiles;
            case SaveRefusal::NotAFile:
                return text::kReasonNotAFile;
        }
        return text::kReasonIo;
    }
    if (ec.category() != std::generic_category() && ec.category() != std::system_category()) return text::kReasonIo;
    switch (ec.value()) {
        case EACCES:
        case EPERM:
            return text::kReasonNoAccess;
        case ENOENT:
        case ENOTDIR:
            return text::kReasonNoFolder;
        case EISDIR:
        case ENOTEMPTY:
            return text::kReasonIsFolder;
        case ENOSPC:
            return text::kReasonNoSpace;
        case EDQUOT:
            return text::kReasonQuota;
        case EFBIG:
            return text::kReasonTooLarge;
        case EROFS:
            return text::kReasonReadOnly;
        case ENAMETOOLONG:
            return text::kReasonNameTooLong;
        case ELOOP:
            return text::kReasonLinkLoop;
        case EMFILE:
        case ENFILE:
            return text::kReasonTooManyOpen;
        case ETXTBSY:
        case EBUSY:
            return text::kReasonBusy;
        case EINVAL:
            return text::kReasonBadName;
        case ENOMEM:
            return text::kReasonNoMemory;
        case ESTALE:
        case ETIMEDOUT:
        case ENOTCONN:
        case EHOSTDOWN:
            return text::kReasonNetwork;
        default:
            return text::kReasonIo;
    }
}

}  // namespace kn
