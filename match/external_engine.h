// An external program that speaks the engine protocol, run as a child
// process with its standard input and output on pipes.
//
// The command line is split on blanks into the program and its arguments
// and run with fork and exec, no shell; the program is looked up in PATH
// when it names no folder. Its standard error goes to /dev/null, so that
// what it prints there cannot garble the runner's own output. Every answer
// is waited for up to a deadline: a program that dies, closes its output,
// stops reading its input, answers out of turn or does not answer in time
// is reported, never waited for without end. Writing to a program that has died must not end this
// one: starting the first program sets SIGPIPE to be ignored in this
// process (a failed write then returns an error instead).
//
// One ExternalEngine is one child; the destructor asks it to quit, gives it
// a moment to end, and kills it by its process id if it has not.
#pragma once

#include <sys/types.h>
#include <string>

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
    // kills it when it has not.
    void Stop();

    bool Running() const { return pid_ > 0; }

private:
    bool ReadLine(int timeoutMs, std::string& line, std::string& error);

    pid_t pid_ = -1;
    int toChild_ = -1, fromChild_ = -1;
    std::string pending_;  // bytes read past the last answer line
};

}  // namespace kn::match
