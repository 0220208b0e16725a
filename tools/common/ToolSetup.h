#pragma once
// The game folder made current with its folders, resource file, data tables
// and strategic map, as the game's start-up leaves them, for the headless
// tools. Messages go to stderr prefixed with the tool's name; a fatal end
// exits non-zero.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/LayerHooks.h"
#include "app/LoadGameData.h"
#include "battle/ai/routing/PathPlanner.h"
#include "strategic/StrategicMap.h"
#include "core/FileLayer.h"
#include "core/ResourceLibrary.h"
#include "platform/msgbox.h"
#include "platform/process.h"

inline const char*& ToolName() {
    static const char* name = "tool";
    return name;
}

// Once per process: a later call while the folders stand (a benchmark's
// repetitions, a second benchmark of the same program) finds the game set
// up and changes nothing. A test that wants a fresh set-up puts the last one
// away first (tests/tools/ToolGameScope.h).
inline bool SetUpToolGame(const std::string& folder, const char* tool) {
    ToolName() = tool;
    if (AreGameFoldersReady()) return true;
    SetProcessExitHook([](int code) { std::exit(code == 0 ? 1 : code); });
    SetMessageBoxAnswerProvider([](const MessageBoxRequest& r) {
        std::fprintf(stderr, "%s: %s\n", ToolName(), r.text.c_str());
        return kIdOk;
    });
    std::string error;
    if (!LoadResourceFile(folder + "/" + kResourceFileName, &error)) {
        std::fprintf(stderr, "%s: %s\n", tool, error.c_str());
        return false;
    }
    if (::chdir(folder.c_str()) != 0) {
        std::fprintf(stderr, "%s: cannot enter %s\n", tool, folder.c_str());
        return false;
    }
    InitDirectorySlots();
    InitGameFolders();
    InstallLayerHooks();
    // A tool plans routes on the clock that never moves (the game's is the
    // real uptime): its runs and set-ups come out the same under any load.
    SetRoutingClock({});
    if (LoadGameData() != 1) return false;
    CreateStrategicMap();
    return true;
}
