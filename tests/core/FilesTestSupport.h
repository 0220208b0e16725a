#pragma once
// A private temporary folder for the tests of the file layer and settings.
#include <unistd.h>

#include "platform/process.h"

#include <filesystem>
#include <fstream>
#include <string>

class ScopedTempDir {
public:
    ScopedTempDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "varnok-files-XXXXXX").string();
        path_ = ::mkdtemp(pattern.data()) != nullptr ? pattern : std::string();
    }
    ~ScopedTempDir() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    const std::string& path() const { return path_; }
    std::string operator/(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

inline void WriteTextFile(const std::string& path, const std::string& text) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

inline std::string ReadTextFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Runs code that must end the program; true when it asked for a non-zero exit.
template <typename F>
bool EndsProgramWithFailure(F&& f) {
    try {
        f();
    } catch (const ProcessExitRequest& e) {
        return e.code != 0;
    }
    return false;
}
