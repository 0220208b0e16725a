// Reads arbitrary bytes as the settings file: every value must be taken or
// refused by its type and range, never trusted.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "core/Settings.h"
#include "platform/process.h"

namespace {
const std::string& Folder() {
    static const std::string folder = [] {
        std::string f = (std::filesystem::temp_directory_path() / ("varnok-settings-fuzz-" + std::to_string(::getpid()))).string();
        std::filesystem::create_directories(f);
        return f;
    }();
    return folder;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    InstallThrowingExitHook();
    const std::string& folder = Folder();
    std::filesystem::remove(folder + "/settings.json.damaged");
    {
        std::ofstream out(folder + "/settings.json", std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    try {
        ResetSettingsForTests();
        CheckRegistryKeyIn(folder);
        if (LoadSettings()) {
            for (int i = 0; i < SettingCount(); ++i) {
                const SettingEntry& e = SettingAt(i);
                if (e.type == kSettingText) {
                    (void)GetSettingInt(e.key);
                    if (std::string(GetSettingText(e.key)).size() > static_cast<size_t>(e.maxValue)) __builtin_trap();
                } else if (GetSetting(e.key) < e.minValue || GetSetting(e.key) > e.maxValue) {
                    __builtin_trap();
                }
            }
        }
    } catch (const ProcessExitRequest&) {
        // A fatal error with the game's message: a clean end, not a crash.
    }
    CloseRegistryKey();
    return 0;
}
