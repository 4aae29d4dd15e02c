// krannovelt-cli engine and match, run as separate programs: the engine
// mode driven through pipes one line at a time, and matches that use it as
// an external engine.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "support/run_program.h"

namespace {

namespace fs = std::filesystem;

// The engine mode as a child with its input and output on pipes.
class EngineProcess {
public:
    explicit EngineProcess(const std::vector<std::string>& args) {
        std::vector<std::string> all = {KRANNOVELT_CLI, "engine"};
        all.insert(all.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (auto& a : all) argv.push_back(a.data());
        argv.push_back(nullptr);
        int in[2], out[2];
        if (pipe(in) != 0 || pipe(out) != 0) return;
        pid_ = fork();
        if (pid_ == 0) {
            dup2(in[0], 0);
            dup2(out[1], 1);
            close(in[0]);
            close(in[1]);
            close(out[0]);
            close(out[1]);
            execv(argv[0], argv.data());
            _exit(127);
        }
        close(in[0]);
        close(out[1]);
        to_ = in[1];
        from_ = out[0];
    }
    ~EngineProcess() {
        CloseInput();
        if (from_ >= 0) close(from_);
        if (pid_ > 0 && !waited_) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }

    void Send(const std::string& text) { ASSERT_EQ(write(to_, text.data(), text.size()), (ssize_t)text.size()); }

    // One answer line, waited for at most 20 s: an engine that keeps its
    // answer in a buffer fails here instead of hanging the test.
    std::string Line() {
        for (;;) {
            const auto nl = pending_.find('\n');
            if (nl != std::string::npos) {
                std::string line = pending_.substr(0, nl);
                pending_.erase(0, nl + 1);
                return line;
            }
            pollfd p{from_, POLLIN, 0};
            if (poll(&p, 1, 20000) <= 0) return "<no answer>";
            char buf[1024];
            const ssize_t n = read(from_, buf, sizeof buf);
            if (n <= 0) return "<end of output>";
            pending_.append(buf, static_cast<std::size_t>(n));
        }
    }

    void CloseInput() {
        if (to_ >= 0) close(to_);
        to_ = -1;
    }
    // Nobody reads the engine's answers any more.
    void CloseOutput() {
        if (from_ >= 0) close(from_);
        from_ = -1;
    }
    // The exit code, once the program has ended (-1 if it was killed).
    int Wait() {
        int status = 0;
        waitpid(pid_, &status, 0);
        waited_ = true;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    bool OutputEnded() {
        pollfd p{from_, POLLIN, 0};
        if (poll(&p, 1, 20000) <= 0) return false;
        char ch;
        return pending_.empty() && read(from_, &ch, 1) == 0;
    }

private:
    pid_t pid_ = -1;
    int to_ = -1, from_ = -1;
    bool waited_ = false;
    std::string pending_;
};

TEST(EngineCli, AnswersEachLineAsItComes) {
    EngineProcess engine({"--level", "2"});
    const std::vector<std::pair<std::string, std::string>> session = {
        {"1 name", "= 1 name Krannovelt"},
        {"2 init 15 15 1", "= 2 init"},
        {"3 play 4 4 0", "= 3 play 4 4 0"},
        {"4 gen_move 1", "= 4 gen_move 3 3 1"},
        {"5 play 4 4 1", "? 5 play"},
        {"what is this", "? what is"},
        {"6 play 3 3 1", "= 6 play 3 3 1"},
        {"7 play 6 4 0\r", "= 7 play 6 4 0"},
        {"8 gen_move_with_time 1 100", "= 8 gen_move_with_time 5 3 1"},
        {"9 undo", "= 9 undo"},
        {"10 undo", "= 10 undo"},
        {"11 gen_move 1", "= 11 gen_move 3 3 1"},
    };
    for (const auto& [line, answer] : session) {
        engine.Send(line + "\n");
        EXPECT_EQ(engine.Line(), answer) << line;
    }
    // A blank line gets no answer: the next line's answer comes next.
    engine.Send("\n12 version\n");
    EXPECT_EQ(engine.Line(), "= 12 version 1.0.0.25");
    engine.Send("13 quit\n14 name\n");
    EXPECT_EQ(engine.Line(), "= 13 quit");
    EXPECT_TRUE(engine.OutputEnded());
    EXPECT_EQ(engine.Wait(), 0);
}

TEST(EngineCli, TheEndOfInputEndsIt) {
    EngineProcess engine({"--level", "3"});
    engine.Send("1 init 10 10 1\n2 play 0 0 0\n3 gen_move 1");  // the last line without its line end
    EXPECT_EQ(engine.Line(), "= 1 init");
    EXPECT_EQ(engine.Line(), "= 2 play 0 0 0");
    engine.CloseInput();
    EXPECT_EQ(engine.Line(), "= 3 gen_move 0 1 1");  // the first free neighbour, columns first
    EXPECT_TRUE(engine.OutputEnded());
    EXPECT_EQ(engine.Wait(), 0);
}

// Numbers past 2^32 once wrapped onto 0 and 1 and placed dots; each is
// refused, and the crossings they named stay free.
TEST(EngineCli, NumbersOutOfRangeAreRefused) {
    EngineProcess engine({"--level", "2"});
    const std::vector<std::pair<std::string, std::string>> session = {
        {"1 init 15 15 1", "= 1 init"},
        {"2 play 0 0 4294967296", "? 2 play"},
        {"3 play 1 1 4294967297", "? 3 play"},
        {"4 gen_move 4294967297", "? 4 gen_move"},
        {"5 play 4294967296 0 0", "? 5 play"},
        {"6 init 15 15 18446744073709551616", "? 6 init"},
        {"7 gen_move_with_time 0 600001", "? 7 gen_move_with_time"},
        {"8 play 0 0 1", "= 8 play 0 0 1"},
        {"9 play 1 1 0", "= 9 play 1 1 0"},
        {"10 undo", "= 10 undo"},
        {"11 undo", "= 11 undo"},
        {"12 undo", "? 12 undo"},
    };
    for (const auto& [line, answer] : session) {
        engine.Send(line + "\n");
        EXPECT_EQ(engine.Line(), answer) << line;
    }
}

// An ID comes back byte for byte, a NUL byte inside it too, one answer
// per line.
TEST(EngineCli, AnIdWithANulByteComesBackWhole) {
    EngineProcess engine({"--level", "2"});
    const std::string id("a\0b", 3);
    engine.Send(id + " name\n" + id + " frob\n2 version\n");
    EXPECT_EQ(engine.Line(), "= " + id + " name Krannovelt");
    EXPECT_EQ(engine.Line(), "? " + id + " frob");
    EXPECT_EQ(engine.Line(), "= 2 version 1.0.0.25");
}

// A quit sent during a long think of the strong level stops it: the think
// still answers (the best dot found so far), the lines sent meanwhile are
// answered in their order after it, and the process ends. Each answer is
// waited for at most 20 s, a third of the think asked for. Level 3, which
// takes no time budget, answers the same lines in the same order.
TEST(EngineCli, AQuitDuringAThinkIsHeard) {
    for (const char* level : {"", "3"}) {
        SCOPED_TRACE(level);
        EngineProcess engine(*level ? std::vector<std::string>{"--level", level}
                                    : std::vector<std::string>{"--threads", "1"});
        engine.Send("1 init 15 15 1\n");
        EXPECT_EQ(engine.Line(), "= 1 init");
        engine.Send("2 gen_move_with_time 0 60000\n");
        usleep(200000);  // the think has begun
        engine.Send("3 name\n4 quit\n5 version\n");
        EXPECT_TRUE(std::regex_match(engine.Line(), std::regex(R"(= 2 gen_move_with_time \d+ \d+ 0)")));
        EXPECT_EQ(engine.Line(), "= 3 name Krannovelt");
        EXPECT_EQ(engine.Line(), "= 4 quit");
        EXPECT_TRUE(engine.OutputEnded());
        EXPECT_EQ(engine.Wait(), 0);
    }
}

// The end of the input during a think stops it the same way: the think's
// answer, then the end.
TEST(EngineCli, TheEndOfInputDuringAThinkIsHeard) {
    EngineProcess engine({"--threads", "1"});
    engine.Send("1 init 20 20 1\n2 play 9 9 0\n");
    EXPECT_EQ(engine.Line(), "= 1 init");
    EXPECT_EQ(engine.Line(), "= 2 play 9 9 0");
    engine.Send("3 gen_move_with_time 1 60000\n");
    usleep(200000);
    engine.CloseInput();
    EXPECT_TRUE(std::regex_match(engine.Line(), std::regex(R"(= 3 gen_move_with_time \d+ \d+ 1)")));
    EXPECT_TRUE(engine.OutputEnded());
    EXPECT_EQ(engine.Wait(), 0);
}

// Nobody reading the answers any more is the end of the session, not a
// death by SIGPIPE.
TEST(EngineCli, AClosedOutputEndsTheSession) {
    EngineProcess engine({"--level", "2"});
    engine.Send("1 name\n");
    EXPECT_EQ(engine.Line(), "= 1 name Krannovelt");
    engine.CloseOutput();
    engine.Send("2 name\n");
    EXPECT_EQ(engine.Wait(), 0);
}

TEST(EngineCli, AnOverlongLineIsRefusedAndTheEngineGoesOn) {
    EngineProcess engine({"--level", "2"});
    engine.Send("1 name " + std::string(100000, 'x') + "\n2 name\n");
    EXPECT_EQ(engine.Line(), "? 1 name");
    EXPECT_EQ(engine.Line(), "= 2 name Krannovelt");
}

// Without --level the strong level answers, the same on a fixed budget in
// any process.
TEST(EngineCli, TheStrongLevelByDefault) {
    std::string answers[2];
    for (std::string& answer : answers) {
        EngineProcess engine({"--threads", "1"});
        engine.Send("1 init 12 12 9\n2 play 5 5 0\n3 gen_move_with_complexity 1 0\n");
        EXPECT_EQ(engine.Line(), "= 1 init");
        EXPECT_EQ(engine.Line(), "= 2 play 5 5 0");
        answer = engine.Line();
        std::smatch m;
        ASSERT_TRUE(std::regex_match(answer, m, std::regex(R"(= 3 gen_move_with_complexity (\d+) (\d+) 1)"))) << answer;
        engine.Send("4 play " + m[1].str() + " " + m[2].str() + " 1\n");
        EXPECT_EQ(engine.Line(), "= 4 play " + m[1].str() + " " + m[2].str() + " 1");
    }
    EXPECT_EQ(answers[0], answers[1]);
}

using CliRun = kn::testing::ProgramRun;

CliRun RunCli(const std::string& args, const std::string& environment = "") {
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    const std::string errFile =
        ::testing::TempDir() + "engine_cli_stderr_" + test->name() + "_" + std::to_string(::getpid()) + ".txt";
    return kn::testing::RunProgram(environment + std::string(KRANNOVELT_CLI) + " " + args, errFile);
}

// Named by the process: other runs of the same test on this machine (other
// builds, other checkouts) must not clear or fill the same folder.
std::string Folder(const std::string& name) {
    const fs::path dir = fs::path(::testing::TempDir()) / ("engine_cli_" + name + "_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    return dir.string();
}

std::string Contents(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// No input at all, an empty one or none open, is an ended session: no
// answer, exit 0, and no wait for a line that cannot come.
TEST(EngineCli, NoInputAtAllEndsIt) {
    for (const char* input : {"</dev/null", "<&-"}) {
        const CliRun r = RunCli(std::string("engine --level 2 ") + input);
        EXPECT_EQ(r.exitCode, 0) << input << r.err;
        EXPECT_EQ(r.out, "") << input;
    }
}

// The CLI's own engine mode as the external program plays exactly the
// games that the same level plays in-process.
TEST(MatchCli, AnExternalLevelPlaysTheGamesOfTheBuiltInOne) {
    const std::string external = Folder("external"), builtIn = Folder("builtin");
    // Only the games are compared: the external engine may take as long as a
    // loaded machine makes it take.
    const std::string rest =
        " --green level3 --games 4 --size 12 --moves 20 --openings 2 --seed 5 --jobs 2 --timeout 3600000 --save ";
    const CliRun a = RunCli("match --red 'cmd:" + std::string(KRANNOVELT_CLI) + " engine --level 2'" + rest + external);
    const CliRun b = RunCli("match --red level2" + rest + builtIn);
    ASSERT_EQ(a.exitCode, 0) << a.err;
    ASSERT_EQ(b.exitCode, 0) << b.err;
    for (int i = 1; i <= 4; ++i) {
        const std::string name = "game-00" + std::to_string(i) + ".knv";
        const std::string game = Contents(fs::path(external) / name);
        ASSERT_FALSE(game.empty()) << name;
        EXPECT_EQ(game, Contents(fs::path(builtIn) / name)) << name;
    }
    // The same table but for the engine's name and its move times.
    std::smatch m;
    const std::regex row(R"(A (\S.*\S) +4 +(\d+) +(\d+) +(\d+) +([\d.]+)% +([-+][\d.]+) +\d+ ms)");
    std::string tableA = a.out, tableB = b.out;
    ASSERT_TRUE(std::regex_search(tableA, m, row)) << a.out;
    const std::string figuresA = m[2].str() + m[3].str() + m[4].str() + m[5].str() + m[6].str();
    EXPECT_EQ(m[1].str(), "cmd:" + std::string(KRANNOVELT_CLI) + " engine --level 2");
    ASSERT_TRUE(std::regex_search(tableB, m, row)) << b.out;
    EXPECT_EQ(m[2].str() + m[3].str() + m[4].str() + m[5].str() + m[6].str(), figuresA);
    // The progress bar went to standard error.
    EXPECT_NE(a.err.find("4/4 games"), std::string::npos) << a.err;
}

TEST(MatchCli, TheStrongLevelAgainstItsOwnEngineMode) {
    const CliRun r = RunCli("match --red strong --green 'cmd:" + std::string(KRANNOVELT_CLI) +
                            " engine --threads 1' --games 2 --size 10 --moves 6 --time 30 --threads 1");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out.find("misbehaving"), std::string::npos) << r.out;
    EXPECT_TRUE(std::regex_search(r.out, std::regex(R"(\nA strong +2 +\d+ +\d+ +\d+ )"))) << r.out;
}

TEST(MatchCli, PrintsTheTable) {
    const CliRun r = RunCli("match --red level3 --green level2 --games 2 --size 10 --moves 8");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find("2 games on 10 x 10, scored after 8 dots per side"), std::string::npos) << r.out;
    EXPECT_TRUE(std::regex_search(r.out, std::regex(R"(\nA level3 +2 +\d+ +\d+ +\d+ )"))) << r.out;
    EXPECT_TRUE(std::regex_search(r.out, std::regex(R"(\nB level2 +2 +\d+ +\d+ +\d+ )"))) << r.out;
    EXPECT_TRUE(std::regex_search(r.out, std::regex(R"(Elo difference A - B: \S+, 95 % interval \S+ \.\. \S+)")))
        << r.out;
}

TEST(MatchCli, AFaultyProgramLosesWithAMessage) {
    const CliRun r = RunCli("match --red cmd:/bin/cat --green level2 --games 2 --size 10 --moves 4");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.err.find("game 1: A cmd:/bin/cat loses: could not start: on \"1 init 10 10 1\" answered"),
              std::string::npos)
        << r.err;
    EXPECT_NE(r.out.find("A cmd:/bin/cat lost 2 game(s) by misbehaving"), std::string::npos) << r.out;
}

TEST(MatchCli, HelpNamesTheEngineModeAndTheMatch) {
    const CliRun r = RunCli("--help");
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_NE(r.out.find("krannovelt-cli engine [--level 2|3]"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("krannovelt-cli match --red ENGINE --green ENGINE"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("KN_ENGINE_MEMORY (the memory in MB"), std::string::npos) << r.out;
}

// The search's settings come from KN_ENGINE_* in the CLI only; a bad one is
// named and nothing is played.
TEST(MatchCli, ABadEngineSettingIsNamed) {
    for (const char* command : {"engine", "match --red strong --green level2 --games 2 --size 10 --moves 4"}) {
        const CliRun r = RunCli(std::string(command) + " </dev/null", "KN_ENGINE_C=fast ");
        EXPECT_EQ(r.exitCode, 2) << command;
        EXPECT_NE(r.err.find("KN_ENGINE_C must be a number from 0 to 100"), std::string::npos) << r.err;
        EXPECT_EQ(r.out, "") << command;
    }
    // The memory bound must leave each of the eight threads' trees room.
    const CliRun small = RunCli("engine </dev/null", "KN_ENGINE_MEMORY=4 ");
    EXPECT_EQ(small.exitCode, 2);
    EXPECT_NE(small.err.find("KN_ENGINE_MEMORY must be a number from 8 to 65536"), std::string::npos) << small.err;
    const CliRun good =
        RunCli("engine --threads 1 </dev/null", "KN_ENGINE_RAVE=0 KN_ENGINE_C=0.9 KN_ENGINE_MEMORY=64 ");
    EXPECT_EQ(good.exitCode, 0) << good.err;
}

TEST(MatchCli, BadOptionsGiveCodeTwo) {
    for (const char* args :
         {"match", "match --red level2", "match --red level9 --green level2",
          "match --red level2 --green level3 --size 9", "match --red level2 --green level3 --games 0",
          "match --red level2 --green level3 --openings 999", "match --red level2 --green level3 --jobs",
          "match --red level2 --green level3 --frob", "engine --level 4", "engine --time x"}) {
        const CliRun r = RunCli(args);
        EXPECT_EQ(r.exitCode, 2) << args;
        EXPECT_NE(r.err.find("error: "), std::string::npos) << args;
    }
}

}  // namespace
