// The match runner's external programs as processes: whatever a program
// starts ends with it, and a game between two broken programs is lost by
// the one that failed first. krannovelt-cli match is run as a user would.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/run_program.h"

namespace {

namespace fs = std::filesystem;

using MatchRun = kn::testing::ProgramRun;

MatchRun RunMatch(const std::string& args) {
    // A parameterised test's name holds a slash.
    std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    for (char& ch : name)
        if (ch == '/') ch = '_';
    const std::string errFile =
        ::testing::TempDir() + "match_processes_stderr_" + name + "_" + std::to_string(::getpid()) + ".txt";
    return kn::testing::RunProgram(std::string(KRANNOVELT_CLI) + " match " + args, errFile);
}

// Named by the process, so that runs side by side do not share files.
std::string TempPath(const std::string& name) {
    return (fs::path(::testing::TempDir()) / ("match_processes_" + name + "_" + std::to_string(::getpid()))).string();
}

std::string Script(const std::string& name, const std::string& body) {
    const std::string path = TempPath(name) + ".sh";
    std::ofstream(path) << body;
    return path;
}

// A script's sleep that is running: its entry is there, it is not a zombie
// waiting to be reaped, and it is still sleep, or the shell about to become
// it (not an id given anew to something else).
bool SleepLives(pid_t pid) {
    const std::string proc = "/proc/" + std::to_string(pid);
    std::ifstream comm(proc + "/comm");
    std::string name;
    if (!std::getline(comm, name) || (name != "sleep" && name != "sh")) return false;
    std::ifstream stat(proc + "/stat");
    std::string line;
    if (!std::getline(stat, line)) return false;
    const auto close = line.rfind(')');
    return close != std::string::npos && close + 2 < line.size() && line[close + 2] != 'Z';
}

std::vector<pid_t> ReadPids(const std::string& file) {
    std::vector<pid_t> pids;
    std::ifstream in(file);
    for (long pid; in >> pid;) pids.push_back(static_cast<pid_t>(pid));
    return pids;
}

// Each script starts two sleeps that outlive it unless they are ended with
// it, writes their ids to the file named by its first argument, and then
// behaves as its case says; its second and third arguments are its move.
const char* const kSpawnsSleeps =
    "sleep 60 & echo $! >> \"$1\"\n"
    "sleep 60 & echo $! >> \"$1\"\n";

struct ChildrenCase {
    const char* name;
    const char* behaviour;
};

void PrintTo(const ChildrenCase& c, std::ostream* out) { *out << c.name; }

class ChildrenOfAnEngine : public ::testing::TestWithParam<ChildrenCase> {};

TEST_P(ChildrenOfAnEngine, NoneLivesAfterTheMatch) {
    const std::string pids = TempPath(std::string("pids_") + GetParam().name);
    fs::remove(pids);
    const std::string script = Script(GetParam().name, std::string(kSpawnsSleeps) + GetParam().behaviour);
    const MatchRun r = RunMatch("--red 'cmd:/bin/sh " + script + " " + pids + " 0 0' --green 'cmd:/bin/sh " + script +
                                " " + pids + " 1 1' --games 2 --size 10 --moves 1 --timeout 1000");
    EXPECT_EQ(r.exitCode, 0) << r.err;
    const std::vector<pid_t> children = ReadPids(pids);
    // Two games, each launching both engines, each engine two sleeps.
    EXPECT_GE(children.size(), 8u) << r.err;
    std::vector<pid_t> living;
    // A killed process may take a moment to leave the table.
    for (int wait = 0; wait < 40; ++wait) {
        living.clear();
        for (pid_t pid : children)
            if (SleepLives(pid)) living.push_back(pid);
        if (living.empty()) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_TRUE(living.empty()) << living.size() << " of " << children.size() << " sleeps live on\n" << r.err;
    for (pid_t pid : living) ::kill(pid, SIGKILL);
}

INSTANTIATE_TEST_SUITE_P(Engines, ChildrenOfAnEngine,
                         ::testing::Values(ChildrenCase{"Plays",
                                                        "while read id name rest; do\n"
                                                        "  case \"$name\" in\n"
                                                        "    gen_move*) echo \"= $id $name $2 $3 ${rest%% *}\" ;;\n"
                                                        "    *) echo \"= $id $name\" ;;\n"
                                                        "  esac\n"
                                                        "done\n"},
                                           ChildrenCase{"EndsAtOnce", "exit 0\n"},
                                           ChildrenCase{"NeverAnswers", "while read line; do :; done\n"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(MatchProcesses, TheReportBlamesTheEngineThatFailedFirst) {
    const MatchRun r = RunMatch("--red 'cmd:/bin/sleep 30' --green cmd:/bin/true --games 1 --size 10 --timeout 300");
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.err.find("game 1: B cmd:/bin/true loses: the program ended by itself (exit code 0); it failed first, "
                         "and A failed too, "),
              std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find(" ms later: could not start: on \"1 init 10 10 1\": no answer within 300 ms"),
              std::string::npos)
        << r.err;
    EXPECT_NE(r.out.find("B cmd:/bin/true lost 1 game(s) by misbehaving"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("A cmd:/bin/sleep 30 lost"), std::string::npos) << r.out;
}

}  // namespace
