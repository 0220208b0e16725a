#pragma once
// A scratch file name of this test process's own. ctest runs every case as a
// separate process, several at once, so two cases that wrote the same fixed
// name under the temp folder could remove each other's file.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

inline std::string ProcessTempPath(const std::string& name) {
    std::string dir = ::testing::TempDir();
    if (!dir.empty() && dir.back() != '/') dir += '/';
    return dir + std::to_string(::getpid()) + "-" + name;
}
