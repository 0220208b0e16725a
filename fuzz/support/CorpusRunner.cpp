// Every fuzz target in one plain program, without libFuzzer: each target's
// source is compiled with its entry points renamed after its file (see
// CMakeLists.txt), and this driver feeds one target every file of the
// folders it is given, once, in name order. A target that aborts, trips a
// sanitizer or cannot set itself up ends the run with a non-zero code, so
// the normal build (gcc, no libFuzzer) still proves that every target
// starts and takes its seeds. scripts/fuzz-corpus runs every target over
// its fuzz/corpus/<target>/ folder.
//
//   fuzz_corpus --list                 the targets' names, one a line
//   fuzz_corpus TARGET FOLDER...       runs TARGET over the folders' files
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#define FUZZ_TARGET(name)                                                   \
    extern "C" int FuzzOne_##name(const uint8_t* data, size_t size);        \
    extern "C" int FuzzInit_##name(int* argc, char*** argv) __attribute__((weak));
#include "fuzz_targets.inc"
#undef FUZZ_TARGET

namespace {

struct Target {
    const char* name;
    int (*one)(const uint8_t*, size_t);
    int (*init)(int*, char***);
};

const Target kTargets[] = {
#define FUZZ_TARGET(name) {#name, FuzzOne_##name, FuzzInit_##name},
#include "fuzz_targets.inc"
#undef FUZZ_TARGET
};

int Usage() {
    std::fprintf(stderr, "usage: fuzz_corpus --list | fuzz_corpus TARGET FOLDER...\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && std::strcmp(argv[1], "--list") == 0) {
        for (const Target& t : kTargets) std::printf("%s\n", t.name);
        return 0;
    }
    if (argc < 3) return Usage();
    const Target* target = nullptr;
    for (const Target& t : kTargets)
        if (std::strcmp(t.name, argv[1]) == 0) target = &t;
    if (target == nullptr) {
        std::fprintf(stderr, "fuzz_corpus: no target %s\n", argv[1]);
        return 2;
    }
    std::vector<std::filesystem::path> files;
    for (int i = 2; i < argc; ++i) {
        std::error_code ec;
        // Absolute: a target's set-up may change the current folder.
        for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::absolute(argv[i]), ec))
            if (entry.is_regular_file()) files.push_back(entry.path());
        if (ec) {
            std::fprintf(stderr, "fuzz_corpus: %s: cannot read %s: %s\n", target->name, argv[i], ec.message().c_str());
            return 1;
        }
    }
    if (files.empty()) {
        std::fprintf(stderr, "fuzz_corpus: %s: no seed files\n", target->name);
        return 1;
    }
    std::sort(files.begin(), files.end());
    if (target->init != nullptr) target->init(&argc, &argv);
    for (const auto& path : files) {
        std::ifstream in(path, std::ios::binary);
        if (!in) {
            std::fprintf(stderr, "fuzz_corpus: %s: cannot read %s\n", target->name, path.c_str());
            return 1;
        }
        const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // The bytes in a buffer of their own size, as libFuzzer hands them, so
        // that a read past the end is caught.
        std::unique_ptr<uint8_t[]> copy(new uint8_t[bytes.size()]);
        std::copy(bytes.begin(), bytes.end(), copy.get());
        target->one(copy.get(), bytes.size());
    }
    std::printf("%s: %zu inputs\n", target->name, files.size());
    return 0;
}
