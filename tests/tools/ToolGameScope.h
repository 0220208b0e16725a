#pragma once
// The demo game set up for one test as a tool starts it (tools/common/ToolSetup.h)
// and put away again when the test ends. Whatever an earlier test left set up is
// freed first, and everything the set-up changes in the process goes back at the
// end: the tables, folders, resource file and strategic map are freed, the
// command layer's values reset, the battle AI, the command layer, the sight
// cache's cell-pair decision and the routing clock uninstalled, a fatal
// end throws again instead of leaving the process, the message boxes have no
// answerer, the campaign's per-game values and zone values are as before and
// the working folder is the one the test started in. The tests of the demo game
// so pass in any order in one process (--gtest_shuffle) as well as one a process
// (ctest).
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "../../tools/common/ToolSetup.h"
#include "app/LoadGameData.h"
#include "battle/ai/tick/AIHooks.h"
#include "battle/ai/tick/CommandLayerHooks.h"
#include "battle/ai/orders/OrderBinding.h"
#include "battle/ai/tick/CommandTick.h"
#include "battle/ai/routing/PathPlanner.h"
#include "battle/map/LosCache.h"
#include "state/GameState.h"
#include "strategic/StrategicMap.h"
#include "core/Errors.h"
#include "core/FileLayer.h"
#include "core/ResourceLibrary.h"
#include "platform/msgbox.h"
#include "platform/process.h"

class ToolGameScope {
public:
    ToolGameScope() : globals_(CapturePerGameGlobals()) {
        char* cwd = ::getcwd(nullptr, 0);
        savedCwd_ = cwd != nullptr ? cwd : "";
        std::free(cwd);
        std::memcpy(zoneValues_, MapZoneValueTable, sizeof zoneValues_);
    }
    ~ToolGameScope() {
        PutAway();
        RestorePerGameGlobals(globals_);
        std::memcpy(MapZoneValueTable, zoneValues_, sizeof zoneValues_);
        if (!savedCwd_.empty() && ::chdir(savedCwd_.c_str()) != 0) ADD_FAILURE() << "cannot return to " << savedCwd_;
    }
    ToolGameScope(const ToolGameScope&) = delete;
    ToolGameScope& operator=(const ToolGameScope&) = delete;

    // Sets the demo game up afresh, the game folder current; false (with the
    // reason on stderr) when it cannot be.
    bool Open(const char* tool) {
        PutAway();
        return SetUpToolGame(VARNOK_GAME_DIR, tool);
    }

private:
    // Frees and uninstalls what a tool's set-up leaves in the process.
    static void PutAway() {
        // The command layer's values, order lists, command teams and route
        // pool as before the first battle: a scripted run keeps the least
        // order services, whose battle preparation does not reset them, yet
        // the orders' group of the hash walks them.
        ResetCommandLayer();
        UninstallBattleAI();
        UninstallCommandLayer();
        SetCellVisibilityDecider(nullptr);
        SetRoutingClock({});
        FreeStrategicMap();
        FreeBattleTables();
        if (AreGameFoldersReady()) FreeGameFolders();
        FreeDirectoryPaths();
        UnloadResourceLibrary();
        InstallThrowingExitHook();
        SetMessageBoxAnswerProvider(nullptr);
        ResetErrorStateForTests();
        ToolName() = "tool";
    }

    std::string savedCwd_;
    PerGameGlobals globals_;
    int32_t zoneValues_[kMapSlots][kMapZones];
};
