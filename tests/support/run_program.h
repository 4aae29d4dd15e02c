// A program run through the shell as a user would run it: what it printed
// on stdout, what it printed on stderr, and how it ended. The caller names
// the file for stderr, so that tests run side by side (and other runs of
// the same test) each keep their own.
#pragma once

#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "support/file_bytes.h"

namespace kn::testing {

struct ProgramRun {
    int exitCode = -1;  // -1 when the shell could not be started or the program was killed
    std::string out;
    std::string err;
};

// What a program printed, one entry a line, without the line ends.
inline std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// Runs `command` with `sh -c`, its stderr sent to `errFile`.
inline ProgramRun RunProgram(const std::string& command, const std::filesystem::path& errFile) {
    ProgramRun run;
    const std::string full = command + " 2>'" + errFile.string() + "'";
    FILE* pipe = popen(full.c_str(), "r");
    if (!pipe) return run;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) run.out.append(buffer, n);
    const int status = pclose(pipe);
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.err = ReadFile(errFile);
    return run;
}

}  // namespace kn::testing
