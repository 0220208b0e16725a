#pragma once
// The lines a shell command prints on standard output, line ends taken off,
// for the tests that compare a tool run as a process of its own with the
// same run in-process. False when the command could not be started; else
// `status` holds what pclose answered (0 for a clean exit).
#include <cstdio>
#include <string>
#include <vector>

inline bool CommandLines(const std::string& command, std::vector<std::string>* lines, int* status) {
    std::FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) return false;
    char buffer[1024];
    std::string line;
    while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) {
        line += buffer;
        if (line.back() != '\n') continue;  // a line longer than the buffer goes on
        line.pop_back();
        lines->push_back(line);
        line.clear();
    }
    if (!line.empty()) lines->push_back(line);
    *status = ::pclose(pipe);
    return true;
}
