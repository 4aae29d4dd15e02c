// An external program that speaks the engine protocol, run as a child
// process with its standard input and output on pipes.
//
// The command line is split on blanks into the program and its arguments
// and run with fork and exec, no shell; the program is looked up in PATH
// when it names no folder. Its standard error goes to /dev/null, so that
// what it prints there cannot garble the runner's own output. Every answer
// is waited for up to a deadline: a program that dies, closes its output,
// stops reading its input, answers out of turn or does not answer in time
// is reported, never waited for without end. Writing to a program that has
// died must not end this one: starting the first program sets SIGPIPE to be
// ignored in this process (a failed write then returns an error instead).
//
// The program runs in a process group of its own, so that what it starts
// (a script's commands, a helper) can be ended with it: Stop asks it to
// quit, gives it a moment, then kills the whole group, whether or not the
// program itself has ended by then. Only a child that leaves the group on
// purpose (setsid, setpgid) escapes. The program is killed too when the
// thread that started it dies, so it never outlives the runner.
//
// A watcher thread waits for the program to end and notes the moment, so
// that an answer being waited for fails at once when the program ends
// (even while its children still hold its output open), and the runner can
// tell which of two broken programs failed first. The program's process
// is reaped only in Stop, after its group has been killed: until then its
// id cannot be given to another process, so the group's kill reaches no
// stranger.
//
// One ExternalEngine is one child at a time; the destructor stops it.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

namespace kn::match {

class ExternalEngine {
public:
    ExternalEngine() = default;
    ~ExternalEngine();
    ExternalEngine(const ExternalEngine&) = delete;
    ExternalEngine& operator=(const ExternalEngine&) = delete;

    // Starts the program; false with the reason when it cannot be run.
    bool Start(const std::string& commandLine, std::string& error);

    // Sends `line` and waits up to timeoutMs for one answer line (without
    // its line end). False with the reason when the program has ended, did
    // not answer in time or sent a line over the protocol's limit.
    bool Ask(const std::string& line, int timeoutMs, std::string& answer, std::string& error);

    // Sends quit, closes its input and waits a short while for it to end;
    // then kills its whole process group and reaps it.
    void Stop();

    bool Running() const { return pid_ > 0; }

    // Whether the program last started ended by itself, before any Stop
    // ended it: then the moment it ended and how ("exit code 1", "killed by
    // signal 9"). Still answered after Stop, until the next Start.
    bool EndedByItself(std::chrono::steady_clock::time_point& when, std::string& how) const;

private:
    bool ReadLine(int timeoutMs, std::string& line, std::string& error);
    void Watch(pid_t pid, int endedWrite);

    pid_t pid_ = -1;
    int toChild_ = -1, fromChild_ = -1;
    int endedRead_ = -1;   // hangs up once the program has ended
    std::string pending_;  // bytes read past the last answer line
    std::thread watcher_;

    // Written by the watcher, read by the runner's thread.
    mutable std::mutex mutex_;
    std::condition_variable endedChanged_;
    bool ended_ = false, stopping_ = false;
    std::chrono::steady_clock::time_point endedAt_, stoppedAt_;
    std::string endedHow_;
};

}  // namespace kn::match
