// libFuzzer target: the resource file, QVResourceDLL.json (an override folder
// can bring its own). The bytes are written to a file and loaded the way the
// game loads it: either the loader refuses them with a message that names the
// file (the missing start-up strings excepted, whose message the design
// fixes), or the start-up strings are there, each of 1 to 511 bytes.
// Seed corpus: fuzz/corpus/fuzz_resource_file (the demo file, and the same
// with one member nested 3,000 arrays deep).
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "core/ResourceLibrary.h"

namespace {
const std::string& ResourcePath() {
    static const std::string path =
        (std::filesystem::temp_directory_path() / ("varnok-resource-fuzz-" + std::to_string(::getpid()) + ".json"))
            .string();
    return path;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 1 << 20) return 0;
    const std::string& path = ResourcePath();
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    std::string error;
    const bool loaded = LoadResourceFile(path, &error);
    std::filesystem::remove(path);
    if (!loaded) {
        if (error.find(path) == std::string::npos && error != "String Error \nPlease reinstall.") __builtin_trap();
        return 0;
    }
    for (int id : kStartupStringIds) {
        if (!HasStringRef(id)) __builtin_trap();
        const size_t length = std::strlen(GetStringRef(id));
        if (length == 0 || length > 511) __builtin_trap();
    }
    UnloadResourceLibrary();
    return 0;
}
