// Saving when the file system says no: read-only files, leftover
// temporaries, links, full and read-only disks, folders that take no file,
// and the reason each failure gives.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <grp.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "core/game_state.h"
#include "core/texts.h"
#include "history/file_io.h"
#include "history/saved_game.h"
#include "support/file_bytes.h"
#include "support/case_name.h"
#include "support/play.h"

namespace kn {
namespace {

namespace fs = std::filesystem;
using testing::FakeHost;

// Text put in a file before a save is tried on it. Finding it again shows that a refused save left
// the contents alone, while a finished save leaves SavedGameText(s) there.
constexpr const char* kOld = "the earlier file";

using testing::WriteFile;
using testing::ReadFile;

// stat follows links, so a link gives the mode of the file it names. The mask drops the file type
// bits, and ~0u is a value no mode can have, so a missing file fails a comparison instead of
// looking like mode 0.
unsigned Mode(const fs::path& p) {
    struct stat st {};
    return ::stat(p.c_str(), &st) == 0 ? st.st_mode & 07777 : ~0u;
}

// The names in a folder, hidden ones included.
std::set<std::string> Names(const fs::path& dir) {
    std::set<std::string> names;
    std::error_code ec;
    // With the error code a folder that cannot be opened gives an empty set instead of an
    // exception, so an empty result does not tell an empty folder from a missing one.
    for (const auto& e : fs::directory_iterator(dir, ec)) names.insert(e.path().filename().string());
    return names;
}

// The fault hook of the file layer for one test: fails `step` with `error`
// after `skip` calls of that step, `times` times (-1: every time).
struct Fault {
    SaveStep step;
    int error;
    int skip = 0;
    // Counted down to 0, after which the step is let through; -1 is never counted down.
    int times = -1;
    int calls = 0;

    // Static, so that it fits a plain function pointer; the Fault itself comes back through
    // `context` and must outlive the saves it is set for. 0 lets the step go on, anything else is
    // the errno the step fails with.
    static int Hook(SaveStep step, void* context) {
        Fault& f = *static_cast<Fault*>(context);
        if (step != f.step) return 0;
        // The increment comes first, so `calls` also counts the calls let through. With skip 1 and
        // times 2, call 1 passes, calls 2 and 3 fail and call 4 passes.
        if (f.calls++ < f.skip || f.times == 0) return 0;
        if (f.times > 0) --f.times;
        return f.error;
    }
};

// Gives each test a folder of its own and a short game to save. Saves go through the menu handler,
// so the tests check the message the player would see as well as the files.
class SaveFaults : public ::testing::Test {
protected:
    fs::path dir;
    std::unique_ptr<GameState> state = std::make_unique<GameState>();
    // Bound to *state, so it has to stay declared after it: members are initialised in the order
    // of declaration.
    GameState& s = *state;
    FakeHost host;

    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // Parameterised tests have slashes in both names, which would make nested folders, so they
        // become dashes below. The process number keeps test runs going on at the same time apart.
        std::string name = std::string(info->test_suite_name()) + "-" + info->name();
        for (char& ch : name)
            if (ch == '/') ch = '-';
        dir = fs::temp_directory_path() / ("knv-" + name + "-" + std::to_string(::getpid()));
        // A folder left by an earlier run that had the same process number would upset the exact
        // listings the tests compare.
        fs::remove_all(dir);
        fs::create_directories(dir);
        testing::StartTwoHumans(s, host);
        // The tests play no dots after these, so SavedGameText(s) taken after a save is still the
        // text the file should hold.
        testing::PlayAll(s, host, {{5, 4}, {5, 5}, {4, 5}, {1, 1}});
    }
    void TearDown() override {
        // The hook is kept outside the fixture and may point at a local of the test body, which is
        // gone by now; no save may run before it is cleared.
        SetSaveFaultHook(nullptr, nullptr);
        std::error_code ec;
        // A test may have changed the folder's mode, and emptying a folder needs write permission
        // on it. The error code keeps a failed clean-up from throwing.
        fs::permissions(dir, fs::perms::all, ec);
        fs::remove_all(dir, ec);
    }

    // Saves under `name` through the file menu; the message shown, or "".
    std::string Save(const std::string& name) {
        // Dropping the earlier messages makes messages[0] this save's own when a test saves
        // several times.
        host.messages.clear();
        host.saveNames.push_back(name);
        SaveGClick(s, host);
        EXPECT_LE(host.messages.size(), 1u);
        return host.messages.empty() ? std::string() : host.messages[0];
    }
    // `target` is the whole name with its ending, as the player chose it: for a link it is the
    // link's name, not that of the file behind it.
    std::string Expected(const std::string& target, const char* reason) const {
        return std::string(text::kSaveFailed) + "«" + target + "»: " + reason + ".";
    }
};

// --- A read-only file, and the mode of a replaced one.

TEST_F(SaveFaults, AFileNobodyMayWriteIsRefusedAndStaysAsItWas) {
    WriteFile(dir / "a.knv", kOld);
    // Mode 0444. There is no skip for the super-user, whom permission bits do not stop from
    // writing: the refusal has to come from looking at the mode.
    fs::permissions(dir / "a.knv", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    const std::string target = (dir / "a.knv").string();
    EXPECT_EQ(Save((dir / "a").string()), Expected(target, text::kReasonWriteProtected));
    EXPECT_EQ(ReadFile(dir / "a.knv"), kOld);
    EXPECT_EQ(Mode(dir / "a.knv"), 0444u);
    // The listing also shows that no temporary was left behind.
    EXPECT_EQ(Names(dir), std::set<std::string>{"a.knv"});
}

TEST_F(SaveFaults, AReplacedFileKeepsItsMode) {
    // A usual umask of 022 would cut 0664 to 0644 and 0606 to 0604, so a mode merely asked for
    // when the temporary is created would not survive; it has to be set afterwards. 0200 is a file
    // its owner may write but not read.
    for (unsigned mode : {0600u, 0640u, 0664u, 0606u, 0755u, 0200u}) {
        const fs::path p = dir / ("m" + std::to_string(mode) + ".knv");
        WriteFile(p, kOld);
        ASSERT_EQ(::chmod(p.c_str(), mode), 0);
        EXPECT_EQ(Save(p.string()), "") << std::oct << mode;
        // Looked at before the chmod below, which makes the 0200 file readable for the comparison
        // of its text.
        EXPECT_EQ(Mode(p), mode) << std::oct << mode;
        ::chmod(p.c_str(), 0600);
        EXPECT_EQ(ReadFile(p), SavedGameText(s)) << std::oct << mode;
    }
}

TEST_F(SaveFaults, ANewFileGetsTheModeTheUmaskGives) {
    // A new file starts from 0666, and 0666 without the bits of 027 is 0640. The umask belongs to
    // the whole process, so it is put back before anything is checked.
    const mode_t mask = ::umask(027);
    const std::string message = Save((dir / "new").string());
    ::umask(mask);
    EXPECT_EQ(message, "");
    EXPECT_EQ(Mode(dir / "new.knv"), 0640u);
}

// The super-user replacing another user's file leaves it that user's.
TEST_F(SaveFaults, AReplacedFileKeepsItsOwner) {
    if (::geteuid() != 0) GTEST_SKIP() << "only the super-user can give a file to another user";
    WriteFile(dir / "a.knv", kOld);
    ASSERT_EQ(::chown((dir / "a.knv").c_str(), 65534, 65534), 0);
    ASSERT_EQ(::chmod((dir / "a.knv").c_str(), 0664), 0);
    EXPECT_EQ(Save((dir / "a").string()), "");
    struct stat st {};
    ASSERT_EQ(::stat((dir / "a.knv").c_str(), &st), 0);
    // A temporary created by the super-user belongs to the super-user, so the rename alone would
    // leave uid 0 here: the owner has to be carried over from the replaced file, and the mode with
    // it.
    EXPECT_EQ(st.st_uid, 65534u);
    EXPECT_EQ(st.st_gid, 65534u);
    EXPECT_EQ(st.st_mode & 07777, 0664u);
    EXPECT_EQ(ReadFile(dir / "a.knv"), SavedGameText(s));
}

// Runs `save` in a child process after `enter` (which says what it could
// not set up, or ""), and returns what the save returned; nullopt with the
// reason in `skipped` when the child could not be set up.
std::optional<std::string> InChild(const std::function<std::string()>& enter, const std::function<std::string()>& save,
                                   std::string& skipped) {
    int fds[2];
    if (::pipe(fds) != 0) {
        skipped = "no pipe";
        return std::nullopt;
    }
    // The child works on a copy of the fixture, so a changed user, a mount or a message stays
    // there, and the text in the pipe is all that comes back. A failed expectation in the child
    // does not fail the test either, so results are checked in the parent.
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[0]);
        const std::string refused = enter();
        // The first byte tells a save that ran from a refused set-up. It also makes a successful
        // save, whose message is empty, send something, so that no bytes at all means the child
        // died.
        const std::string out = refused.empty() ? "+" + save() : "-" + refused;
        // A short write gives exit code 1, which the parent takes as a failed child. _exit leaves
        // without going back into the test, so the child never runs TearDown and the folder stays
        // for the parent.
        const ssize_t n = ::write(fds[1], out.data(), out.size());
        ::_exit(n == static_cast<ssize_t>(out.size()) ? 0 : 1);
    }
    ::close(fds[1]);
    std::string out;
    char buf[4096];
    // Reading ends when no write end is open any more, which is why the parent closed its own
    // first. It comes before waitpid because a child with more text than the pipe holds would
    // otherwise wait for a reader while the parent waits for it.
    for (ssize_t n; (n = ::read(fds[0], buf, sizeof buf)) > 0;) out.append(buf, static_cast<std::size_t>(n));
    ::close(fds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    // A failed fork ends here as well: with no writer, nothing is read and `out` stays empty.
    if (out.empty() || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        skipped = "the child process failed";
        return std::nullopt;
    }
    if (out[0] == '-') {
        skipped = out.substr(1);
        return std::nullopt;
    }
    return out.substr(1);
}

// Becomes user nobody (the super-user only can).
std::string BecomeNobody() {
    if (::geteuid() != 0) return "only the super-user can become another user";
    // The order matters: once setuid has given up the super-user's rights, the groups can no
    // longer be changed. There is no way back either, so this belongs in a child process.
    if (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0) return "cannot become nobody";
    return "";
}

TEST_F(SaveFaults, AFileTheUserMayNotWriteIsRefusedAndStaysAsItWas) {
    WriteFile(dir / "a.knv", kOld);
    // The save gets this far only when the test runs as the super-user, who then owns the file;
    // nobody counts among the others and may read it but not write it.
    ASSERT_EQ(::chmod((dir / "a.knv").c_str(), 0644), 0);
    ASSERT_EQ(::chmod(dir.c_str(), 0777), 0);  // the folder would let the rename through
    std::string skipped;
    const auto message = InChild(
        BecomeNobody, [&] { return Save((dir / "a").string()); }, skipped);
    // Without the super-user's rights the case cannot be set up, which is a skip and not a
    // failure.
    if (!message) GTEST_SKIP() << skipped;
    EXPECT_EQ(*message, Expected((dir / "a.knv").string(), text::kReasonWriteProtected));
    EXPECT_EQ(ReadFile(dir / "a.knv"), kOld);
    EXPECT_EQ(Names(dir), std::set<std::string>{"a.knv"});
}

TEST_F(SaveFaults, AFolderTheUserMayNotWriteIsRefused) {
    // Nobody may enter and list the folder but not create in it, so it is the temporary that
    // cannot be made. There is no earlier file here, hence the reason is access and not write
    // protection.
    ASSERT_EQ(::chmod(dir.c_str(), 0755), 0);
    std::string skipped;
    const auto message = InChild(
        BecomeNobody, [&] { return Save((dir / "a").string()); }, skipped);
    if (!message) GTEST_SKIP() << skipped;
    EXPECT_EQ(*message, Expected((dir / "a.knv").string(), text::kReasonNoAccess));
    EXPECT_TRUE(Names(dir).empty());
}

// --- Temporary files.

TEST_F(SaveFaults, LeftoverTemporariesDoNotBlockASaveAndAreLeftAlone) {
    std::set<std::string> leftovers;
    for (int i = 0; i < 100; ++i) leftovers.insert(".knv-save-" + std::to_string(i) + ".tmp");
    // The prefix of the save's own temporaries again, but with letters or nothing where the others
    // have a number.
    for (const char* name : {".knv-save-aaaaaaaa.tmp", ".knv-save-XXXXXXXX.tmp", ".knv-save-.tmp"})
        leftovers.insert(name);
    for (const auto& name : leftovers) WriteFile(dir / name, "left by a save that was cut off");
    EXPECT_EQ(Save((dir / "a").string()), "");
    EXPECT_EQ(ReadFile(dir / "a.knv"), SavedGameText(s));
    std::set<std::string> expected = leftovers;
    expected.insert("a.knv");
    EXPECT_EQ(Names(dir), expected);
    // The names alone would not show a leftover that had been opened and written over.
    for (const auto& name : leftovers) EXPECT_EQ(ReadFile(dir / name), "left by a save that was cut off");
}

TEST_F(SaveFaults, ATakenTemporaryNameIsFollowedByAnother) {
    Fault taken{SaveStep::CreateTemporary, EEXIST, 0, 60};
    SetSaveFaultHook(Fault::Hook, &taken);
    EXPECT_EQ(Save((dir / "a").string()), "");
    // Sixty names are refused as taken and the 61st call passes, so a save must be ready to try at
    // least that many. The tries do have an end: the case below where every name is taken fails
    // with a reason.
    EXPECT_EQ(taken.calls, 61);
    EXPECT_EQ(ReadFile(dir / "a.knv"), SavedGameText(s));
    EXPECT_EQ(Names(dir), std::set<std::string>{"a.knv"});
}

TEST_F(SaveFaults, TwoSavesUseDifferentTemporaryNames) {
    // At the rename the temporary is in the folder: the hook lists it there.
    struct Seen {
        fs::path dir;
        std::set<std::string> names;
        static int Hook(SaveStep step, void* context) {
            auto& seen = *static_cast<Seen*>(context);
            // rfind from position 0 matches at the start of the name only, so a.knv, which is
            // there from the second save on, is passed over.
            if (step == SaveStep::Rename)
                for (const auto& n : Names(seen.dir))
                    if (n.rfind(".knv-save-", 0) == 0) seen.names.insert(n);
            return 0;
        }
    } seen{dir, {}};
    SetSaveFaultHook(Seen::Hook, &seen);
    for (int i = 0; i < 20; ++i) EXPECT_EQ(Save((dir / "a").string()), "");
    // The set drops repeats, so one name used twice in the twenty saves would leave 19 or fewer.
    EXPECT_EQ(seen.names.size(), 20u);
    EXPECT_EQ(Names(dir), std::set<std::string>{"a.knv"});
}

// Every step that can fail removes the temporary and keeps the earlier file.
struct StepFault {
    const char* what;
    SaveStep step;
    int error;
    const char* reason;
};
// GoogleTest finds this by the argument's type and prints the case's words in place of its raw
// bytes.
void PrintTo(const StepFault& c, std::ostream* os) { *os << c.what; }

// SaveFaults is already a Test, so the parameter comes from WithParamInterface; TestWithParam
// would bring in a second Test base.
class FailedStep : public SaveFaults, public ::testing::WithParamInterface<StepFault> {};

TEST_P(FailedStep, KeepsTheEarlierFileAndRemovesItsTemporary) {
    WriteFile(dir / "a.knv", kOld);
    // Stands for another save's temporary: the clean-up after a failure must remove the file it
    // made itself, not whatever matches the pattern.
    WriteFile(dir / ".knv-save-7.tmp", "a leftover");
    // The defaults, skip 0 and times -1, fail the step every time. That matters for EEXIST, since
    // a single refusal would just lead to another name.
    Fault fault{GetParam().step, GetParam().error};
    SetSaveFaultHook(Fault::Hook, &fault);
    const std::string message = Save((dir / "a").string());
    // Shows that the step was reached at all. It is not exactly 1, because creating the temporary
    // is tried again while names are taken.
    EXPECT_GE(fault.calls, 1);
    EXPECT_EQ(message, Expected((dir / "a.knv").string(), GetParam().reason));
    EXPECT_EQ(ReadFile(dir / "a.knv"), kOld);
    EXPECT_EQ(Names(dir), (std::set<std::string>{"a.knv", ".knv-save-7.tmp"}));
    // The next save, unhindered, goes through.
    SetSaveFaultHook(nullptr, nullptr);
    // A failed save must leave nothing behind, on the disk or in the program, that hinders the
    // next one.
    EXPECT_EQ(Save((dir / "a").string()), "");
    EXPECT_EQ(ReadFile(dir / "a.knv"), SavedGameText(s));
}

// SyncFolder is not among the cases: it comes after the rename, when the earlier file is already
// replaced, so this test's promise cannot hold for it. EEXIST on every name ends in the general
// input and output reason.
INSTANTIATE_TEST_SUITE_P(
    Steps, FailedStep,
    ::testing::Values(StepFault{"looking at the file", SaveStep::Look, EACCES, text::kReasonNoAccess},
                      StepFault{"creating the temporary", SaveStep::CreateTemporary, EMFILE, text::kReasonTooManyOpen},
                      StepFault{"every temporary name taken", SaveStep::CreateTemporary, EEXIST, text::kReasonIo},
                      StepFault{"writing on a full disk", SaveStep::Write, ENOSPC, text::kReasonNoSpace},
                      StepFault{"writing over the quota", SaveStep::Write, EDQUOT, text::kReasonQuota},
                      StepFault{"syncing the file", SaveStep::SyncFile, EIO, text::kReasonIo},
                      StepFault{"closing over the quota", SaveStep::Close, EDQUOT, text::kReasonQuota},
                      StepFault{"renaming", SaveStep::Rename, EBUSY, text::kReasonBusy}),
    testing::CaseName<::testing::TestParamInfo<StepFault>>);

// A folder that cannot be synced after the rename: the save is not reported
// done, since a power cut could still lose it.
TEST_F(SaveFaults, AFolderThatCannotBeSyncedFailsTheSave) {
    Fault fault{SaveStep::SyncFolder, EIO};
    SetSaveFaultHook(Fault::Hook, &fault);
    EXPECT_EQ(Save((dir / "a").string()), Expected((dir / "a.knv").string(), text::kReasonIo));
    EXPECT_EQ(fault.calls, 1);
    // The rename has been made by then and is not undone, so the file is there although the
    // message says the save failed; no temporary is left.
    EXPECT_EQ(Names(dir), std::set<std::string>{"a.knv"});
}

TEST_F(SaveFaults, EveryStepIsTakenInOrderByASave) {
    struct Steps {
        std::vector<SaveStep> seen;
        static int Hook(SaveStep step, void* context) {
            static_cast<Steps*>(context)->seen.push_back(step);
            return 0;
        }
    } steps;
    SetSaveFaultHook(Steps::Hook, &steps);
    EXPECT_EQ(Save((dir / "a").string()), "");
    // The order protects the earlier file. Syncing and closing come before the rename, so a late
    // write error, such as a quota reported at close, is known while the old file is still in
    // place. Syncing the folder comes last, because it is the rename that it makes lasting.
    const std::vector<SaveStep> expected{SaveStep::Look,      SaveStep::CreateTemporary, SaveStep::Write,
                                         SaveStep::SyncFile,  SaveStep::Close,           SaveStep::Rename,
                                         SaveStep::SyncFolder};
    EXPECT_EQ(steps.seen, expected);
}

// --- Links.

TEST_F(SaveFaults, ADanglingLinkIsFollowedToTheFileItNames) {
    fs::create_directories(dir / "games");
    // A relative link is read from the folder the link is in, not from the current one, so this
    // names dir/games/real.knv. None of the named files exists yet.
    fs::create_symlink("games/real.knv", dir / "rel.knv");
    fs::create_symlink(dir / "games" / "abs.knv", dir / "abs.knv");
    // Two links in a row: chain1 leads to chain2, and that to games/end.knv.
    fs::create_symlink("chain2.knv", dir / "chain1.knv");
    fs::create_symlink("games/end.knv", dir / "chain2.knv");
    for (const auto& [name, named] : {std::pair{"rel", "games/real.knv"}, std::pair{"abs", "games/abs.knv"},
                                      std::pair{"chain1", "games/end.knv"}}) {
        EXPECT_EQ(Save((dir / name).string()), "") << name;
        // Renaming the temporary onto the link's own name would put a plain file in the link's
        // place, so the save has to find the end of the link first.
        EXPECT_TRUE(fs::is_symlink(dir / (std::string(name) + ".knv"))) << name;
        EXPECT_EQ(ReadFile(dir / named), SavedGameText(s)) << name;
    }
    EXPECT_TRUE(fs::is_symlink(dir / "chain2.knv"));
    EXPECT_EQ(Names(dir / "games"), (std::set<std::string>{"real.knv", "abs.knv", "end.knv"}));
}

TEST_F(SaveFaults, ALinkToAnExistingFileReplacesThatFile) {
    WriteFile(dir / "real.knv", kOld);
    ::chmod((dir / "real.knv").c_str(), 0640);
    fs::create_symlink("real.knv", dir / "game.knv");
    EXPECT_EQ(Save((dir / "game").string()), "");
    EXPECT_TRUE(fs::is_symlink(dir / "game.knv"));
    EXPECT_EQ(ReadFile(dir / "real.knv"), SavedGameText(s));
    // The mode kept is that of the file behind the link.
    EXPECT_EQ(Mode(dir / "real.knv"), 0640u);
}

TEST_F(SaveFaults, ALinkIntoAMissingFolderIsRefused) {
    fs::create_symlink("gone/real.knv", dir / "game.knv");
    WriteFile(dir / "file", kOld);
    // Here the link's path runs through a plain file instead of a missing folder. Both get the
    // link's own reason and not the one for a missing folder, since the folder the player chose
    // does exist.
    fs::create_symlink("file/real.knv", dir / "through.knv");
    EXPECT_EQ(Save((dir / "game").string()), Expected((dir / "game.knv").string(), text::kReasonLinkToNoFolder));
    EXPECT_EQ(Save((dir / "through").string()), Expected((dir / "through.knv").string(), text::kReasonLinkToNoFolder));
    EXPECT_EQ(fs::read_symlink(dir / "game.knv"), "gone/real.knv");
    EXPECT_EQ(Names(dir), (std::set<std::string>{"game.knv", "file", "through.knv"}));
    EXPECT_EQ(ReadFile(dir / "file"), kOld);
}

TEST_F(SaveFaults, ALinkToAFolderIsRefusedAsAFolder) {
    fs::create_directories(dir / "folder");
    fs::create_symlink("folder", dir / "game.knv");
    // The link's end decides, and it is a folder; the link must not be replaced by a file, nor a
    // temporary be left inside the folder.
    EXPECT_EQ(Save((dir / "game").string()), Expected((dir / "game.knv").string(), text::kReasonIsFolder));
    EXPECT_TRUE(Names(dir / "folder").empty());
}

// A pipe or a device is never replaced by a regular file.
TEST_F(SaveFaults, APipeOrADeviceIsNotReplaced) {
    // Opening a pipe for writing waits until somebody reads it, so the save must tell what it is
    // by its type, before it opens anything.
    ASSERT_EQ(::mkfifo((dir / "pipe.knv").c_str(), 0666), 0);
    EXPECT_EQ(Save((dir / "pipe").string()), Expected((dir / "pipe.knv").string(), text::kReasonNotAFile));
    // The same through a link. Run by the super-user, a save that followed it and renamed over the
    // device would spoil /dev/null for the whole machine, hence the check on it below.
    fs::create_symlink("/dev/null", dir / "null.knv");
    EXPECT_EQ(Save((dir / "null").string()), Expected((dir / "null.knv").string(), text::kReasonNotAFile));
    EXPECT_TRUE(fs::is_fifo(dir / "pipe.knv"));
    EXPECT_TRUE(fs::is_character_file("/dev/null"));
    EXPECT_EQ(Names(dir), (std::set<std::string>{"pipe.knv", "null.knv"}));
}

// --- The reasons.

struct ErrnoReason {
    const char* what;
    int error;
    const char* reason;
};
void PrintTo(const ErrnoReason& c, std::ostream* os) { *os << c.what; }

// No folder and no game: these cases only turn an error code into its text.
class Reasons : public ::testing::TestWithParam<ErrnoReason> {};

TEST_P(Reasons, EachErrorHasItsOwnReason) {
    EXPECT_STREQ(SaveFailureReason({GetParam().error, std::generic_category()}), GetParam().reason);
    // The same errno can arrive in either category, and the reason must not depend on which one it
    // was.
    EXPECT_STREQ(SaveFailureReason({GetParam().error, std::system_category()}), GetParam().reason);
}

// Several errors may share a reason where the player would be told the same, as with EACCES and
// EPERM. EXDEV stands for the errors without a reason of their own, which get the general one.
INSTANTIATE_TEST_SUITE_P(Errno, Reasons,
                         ::testing::Values(ErrnoReason{"no permission", EACCES, text::kReasonNoAccess},
                                           ErrnoReason{"not permitted", EPERM, text::kReasonNoAccess},
                                           ErrnoReason{"no such folder", ENOENT, text::kReasonNoFolder},
                                           ErrnoReason{"a file in the path", ENOTDIR, text::kReasonNoFolder},
                                           ErrnoReason{"a folder", EISDIR, text::kReasonIsFolder},
                                           ErrnoReason{"a folder with files", ENOTEMPTY, text::kReasonIsFolder},
                                           ErrnoReason{"no space", ENOSPC, text::kReasonNoSpace},
                                           ErrnoReason{"quota", EDQUOT, text::kReasonQuota},
                                           ErrnoReason{"file too large", EFBIG, text::kReasonTooLarge},
                                           ErrnoReason{"read-only file system", EROFS, text::kReasonReadOnly},
                                           ErrnoReason{"name too long", ENAMETOOLONG, text::kReasonNameTooLong},
                                           ErrnoReason{"link loop", ELOOP, text::kReasonLinkLoop},
                                           ErrnoReason{"too many open files", EMFILE, text::kReasonTooManyOpen},
                                           ErrnoReason{"too many open files in the system", ENFILE,
                                                       text::kReasonTooManyOpen},
                                           ErrnoReason{"busy", EBUSY, text::kReasonBusy},
                                           ErrnoReason{"text busy", ETXTBSY, text::kReasonBusy},
                                           ErrnoReason{"a name the disk refuses", EINVAL, text::kReasonBadName},
                                           ErrnoReason{"no memory", ENOMEM, text::kReasonNoMemory},
                                           ErrnoReason{"stale network file", ESTALE, text::kReasonNetwork},
                                           ErrnoReason{"network timeout", ETIMEDOUT, text::kReasonNetwork},
                                           ErrnoReason{"network gone", ENOTCONN, text::kReasonNetwork},
                                           ErrnoReason{"input output error", EIO, text::kReasonIo},
                                           ErrnoReason{"anything else", EXDEV, text::kReasonIo}),
                         testing::CaseName<::testing::TestParamInfo<ErrnoReason>>);

// A refusal is the save's own decision, not the error of a system call. The last check keeps the
// two from being told apart by number alone: 1 in the generic category is EPERM, whose reason is
// missing access.
TEST(ReasonsOfRefusals, EachRefusalHasItsOwnReason) {
    EXPECT_STREQ(SaveFailureReason(SaveRefusal::ReadOnlyFile), text::kReasonWriteProtected);
    EXPECT_STREQ(SaveFailureReason(SaveRefusal::LinkToNoFolder), text::kReasonLinkToNoFolder);
    EXPECT_STREQ(SaveFailureReason(SaveRefusal::FolderTakesNoFiles), text::kReasonFolderTakesNoFiles);
    EXPECT_STREQ(SaveFailureReason(SaveRefusal::NotAFile), text::kReasonNotAFile);
    // A refusal is no errno value of the same number.
    EXPECT_STRNE(SaveFailureReason(SaveRefusal::ReadOnlyFile), SaveFailureReason({1, std::generic_category()}));
}

TEST(ReasonsOfRefusals, NoTwoKindsOfFailureShareAReason) {
    const char* all[] = {text::kReasonNoAccess,
                         text::kReasonNoFolder,
                         text::kReasonIsFolder,
                         text::kReasonNoSpace,
                         text::kReasonReadOnly,
                         text::kReasonNameTooLong,
                         text::kReasonIo,
                         text::kReasonWriteProtected,
                         text::kReasonLinkToNoFolder,
                         text::kReasonFolderTakesNoFiles,
                         text::kReasonNotAFile,
                         text::kReasonQuota,
                         text::kReasonTooLarge,
                         text::kReasonLinkLoop,
                         text::kReasonTooManyOpen,
                         text::kReasonBusy,
                         text::kReasonBadName,
                         text::kReasonNoMemory,
                         text::kReasonNetwork};
    // Strings are compared by their text, not by pointer, so two reasons worded alike would leave
    // 18 of the 19. A new reason is covered once it is added to the list above.
    std::set<std::string> distinct(std::begin(all), std::end(all));
    EXPECT_EQ(distinct.size(), std::size(all));
}

// Real failures this machine can make, each with its reason.
TEST_F(SaveFaults, ALinkLoopSaysSo) {
    fs::create_symlink("b.knv", dir / "a.knv");
    fs::create_symlink("a.knv", dir / "b.knv");
    fs::create_symlink("self.knv", dir / "self.knv");
    EXPECT_EQ(Save((dir / "a").string()), Expected((dir / "a.knv").string(), text::kReasonLinkLoop));
    EXPECT_EQ(Save((dir / "self").string()), Expected((dir / "self.knv").string(), text::kReasonLinkLoop));
    // A loop among the folders of the path.
    fs::create_directory_symlink("loop", dir / "loop");
    // Here the name itself is harmless and the loop lies in the folder part, so the failure comes
    // while the path is being followed.
    EXPECT_EQ(Save((dir / "loop" / "g").string()), Expected((dir / "loop" / "g.knv").string(), text::kReasonLinkLoop));
    EXPECT_EQ(Names(dir), (std::set<std::string>{"a.knv", "b.knv", "self.knv", "loop"}));
}

TEST_F(SaveFaults, ANameLongerThanTheDiskTakesSaysSo) {
    // With a NAME_MAX of 255 this is 256 letters, too long even before the ending makes it 260.
    const std::string name = (dir / std::string(NAME_MAX + 1, 'n')).string();
    EXPECT_EQ(Save(name), Expected(name + ".knv", text::kReasonNameTooLong));
    EXPECT_TRUE(Names(dir).empty());
}

TEST_F(SaveFaults, AFileInThePathIsNoFolder) {
    WriteFile(dir / "file", kOld);
    // A file in the folder's place gives ENOTDIR and a missing folder ENOENT; the player gets the
    // same reason for both, and the save creates no folder.
    EXPECT_EQ(Save((dir / "file" / "g").string()), Expected((dir / "file" / "g.knv").string(), text::kReasonNoFolder));
    EXPECT_EQ(Save((dir / "none" / "g").string()), Expected((dir / "none" / "g.knv").string(), text::kReasonNoFolder));
}

// /proc: the folder is there, but it takes no new file.
TEST_F(SaveFaults, AFolderUnderProcTakesNoFiles) {
    if (!fs::is_directory("/proc/self")) GTEST_SKIP() << "no /proc here";
    // Creating a file here fails with ENOENT, the same error as for a missing folder, so the save
    // has to check that the folder exists before it can give this reason.
    EXPECT_EQ(Save("/proc/self/game"), Expected("/proc/self/game.knv", text::kReasonFolderTakesNoFiles));
}

// /sys refuses new files even to the super-user.
TEST_F(SaveFaults, AFolderUnderSysRefusesEveryone) {
    if (!fs::is_directory("/sys/kernel")) GTEST_SKIP() << "no /sys here";
    EXPECT_EQ(Save("/sys/kernel/game"), Expected("/sys/kernel/game.knv", text::kReasonNoAccess));
}

// A tiny file system of the test's own, in a mount namespace of a child
// process, so that nothing of it outlives the child.
std::string MountTmpfs(const fs::path& at, const char* options, const std::function<void()>& fill, bool readOnly) {
    // Needs rights an ordinary user often lacks; the text returned then becomes the reason for the
    // skip.
    if (::unshare(CLONE_NEWNS) != 0) return "no mount namespace for this user: " + std::string(std::strerror(errno));
    // Mounts are often shared between namespaces, and a new one would then show up outside the
    // child too. This has to come before the tmpfs is mounted.
    if (::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return "cannot make the mounts private";
    if (::mount("tmpfs", at.c_str(), "tmpfs", 0, options) != 0)
        return "cannot mount a tmpfs: " + std::string(std::strerror(errno));
    // Has to run before the remount, since a read-only disk takes no files.
    fill();
    if (readOnly && ::mount("tmpfs", at.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, options) != 0)
        return "cannot mount it read-only";
    return "";
}

TEST_F(SaveFaults, AFullDiskSaysSoAndKeepsTheEarlierFile) {
    const fs::path disk = dir / "disk";
    fs::create_directories(disk);
    std::string skipped;
    const auto fill = [&] {
        WriteFile(disk / "a.knv", kOld);
        // With pages of 4096 bytes, 16k is four of them: a.knv takes one and this file the rest,
        // until a block fails and ends the loop. The flush makes each block reach the disk at
        // once, and 64 is just an upper bound.
        std::ofstream rest(disk / "rest", std::ios::binary);
        const std::string block(4096, 'x');
        for (int i = 0; i < 64 && rest; ++i) rest << block << std::flush;
    };
    const auto result = InChild([&] { return MountTmpfs(disk, "size=16k", fill, false); },
                                [&] {
                                    // The disk exists in the child's namespace only, so whatever
                                    // the parent wants to compare has to be gathered here into one
                                    // text. A temporary left behind would show as an extra name.
                                    std::string out = Save((disk / "a").string()) + "\n" + ReadFile(disk / "a.knv");
                                    for (const auto& n : Names(disk)) out += "\n" + n;
                                    return out;
                                },
                                skipped);
    if (!result) GTEST_SKIP() << skipped;
    EXPECT_EQ(*result, Expected((disk / "a.knv").string(), text::kReasonNoSpace) + "\n" + kOld + "\na.knv\nrest");
}

TEST_F(SaveFaults, AReadOnlyDiskSaysSo) {
    const fs::path disk = dir / "disk";
    fs::create_directories(disk);
    std::string skipped;
    const auto result = InChild(
        [&] {
            return MountTmpfs(
                disk, "size=64k", [&] { WriteFile(disk / "a.knv", kOld); }, true);
        },
        [&] {
            // One save over an existing file and one of a new file: both must name the disk as the
            // cause, not the file or the folder.
            return Save((disk / "a").string()) + "\n" + Save((disk / "new").string()) + "\n" + ReadFile(disk / "a.knv");
        },
        skipped);
    if (!result) GTEST_SKIP() << skipped;
    EXPECT_EQ(*result, Expected((disk / "a.knv").string(), text::kReasonReadOnly) + "\n" +
                           Expected((disk / "new.knv").string(), text::kReasonReadOnly) + "\n" + kOld);
}

// --- The name.

TEST_F(SaveFaults, AnEmptyNameFromTheDialogIsASilentCancel) {
    EXPECT_EQ(Save(""), "");
    EXPECT_TRUE(Names(dir).empty());
    // The ending added to an empty name would make a file called by the ending alone, in the
    // current folder, where the listing of `dir` would miss it.
    EXPECT_FALSE(fs::exists(text::kFileExtension));
}

}  // namespace
}  // namespace kn
