// Names the player types become file names: every name the check accepts
// must be trimmed, free of separators, control characters and "..", and,
// joined to its folder, must resolve to a file directly inside that folder.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include "ui/NamePrompts.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 4096) return 0;
    NameRules rules;
    rules.forbidden = "/\\:*?\"<>|";
    rules.reserved[0] = "SAVEGAME.TMP";
    rules.reserved[1] = "CON";
    rules.reserved[2] = "NUL";
    const size_t reserve = size > 0 ? data[0] % 8 : 0;
    std::string name(reinterpret_cast<const char*>(data), size);
    std::string shown;
    if (CheckName(&name, rules, reserve, &shown) != 0) return 0;
    if (name.empty() || name.front() == ' ' || name.back() == ' ') __builtin_trap();
    for (unsigned char c : name) {
        if (c < 0x20 || c == 0x7F || rules.forbidden.find(static_cast<char>(c)) != std::string::npos) __builtin_trap();
    }
    if (name.find("..") != std::string::npos) __builtin_trap();
    const std::string folder = "/saves/User Scenarios";
    std::string path;
    if (!JoinNameInFolder(folder, name, &path)) __builtin_trap();  // an accepted name always joins
    const std::filesystem::path joined = std::filesystem::path(path).lexically_normal();
    if (joined.parent_path() != std::filesystem::path(folder)) __builtin_trap();
    if (joined.filename().string() != name) __builtin_trap();
    return 0;
}
