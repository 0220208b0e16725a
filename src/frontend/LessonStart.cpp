#include "frontend/LessonStart.h"

#include <cstdio>
#include <memory>
#include <string>

#include "battle/view/lesson/LessonRunner.h"
#include "state/BattleGroupTables.h"
#include "state/ForcePoolTable.h"
#include "state/GameStateHolder.h"
#include "state/SaveGame.h"
#include "state/UnitStructure.h"
#include "core/CheckedFormat.h"
#include "core/FatalDataError.h"
#include "core/FileLayer.h"
#include "core/Settings.h"
#include "frontend/GameSetup.h"
#include "ui/ScreenManager.h"

namespace {

inline constexpr int kBeginBattleMode = 13;

// What StartLesson set aside, kept until RestoreLessonOptions.
struct SavedLessonSetup {
    bool held = false;
    uint8_t seeEnemy[2] = {};
    uint8_t fullInfo[2] = {};
    uint8_t obey[2] = {};
    uint8_t initiative[2] = {};
    int32_t difficulty = 0;
    int32_t strength[2] = {};
    // For an early stop: the record's values exactly as they were.
    GameOptionBlock options;
    uint8_t side = 0;
    int32_t gameKind = 0;
    int32_t networkGame = 0;
    BGTable groups;
    ForcePoolTable pools;
    UnitStructureTable* structures = nullptr;
};
SavedLessonSetup gSaved;

// The lesson's own tables once read. While held, its unit-structure table is
// the game's current one (gUnitStructureTable) and is freed as that table
// is: by PutBackTables, or by the shutdown's FreeUnitStructureTable when the
// game ends during a lesson. So nothing frees it at exit a second time.
struct LessonTables {
    bool held = false;
    BGTable groups;
    ForcePoolTable pools;
    UnitStructureTable* structures = nullptr;
};
LessonTables gLessonTables;

enum class TableRead { kRead, kMissing };

// The path of a file of the boot-camp folder; false when it is not there.
bool BootCampFile(const char* name, std::string* path) {
    const DirectoryRef* folder = GetGameFolderRef(kGameFolderBootcamp);
    return folder != nullptr && ResolveFilePath(path, folder, name);
}

FILE* OpenFoundTable(const std::string& path) {
    FILE* f = FOpenChecked(path.c_str(), "r", false);
    if (f == nullptr) FatalDataError(FormatText("Cannot open file %s.", {path}));
    return f;
}

// Reads the three lesson tables; kMissing when a file is not there (nothing
// is kept then). A file found but unreadable or invalid is fatal.
TableRead ReadLessonTables() {
    std::string bgPath, fpPath, usPath;
    if (!BootCampFile("bootBGs.txt", &bgPath) || !BootCampFile("bootFPs.txt", &fpPath) ||
        !BootCampFile("bootUnitStructure.txt", &usPath))
        return TableRead::kMissing;
    LessonTables t;
    std::unique_ptr<UnitStructureTable> structures;
    {
        FILE* f = OpenFoundTable(usPath);
        if (f == nullptr) return TableRead::kMissing;
        UnitStructureTable* game = gUnitStructureTable;
        gUnitStructureTable = nullptr;  // the reader makes its own table there
        const int r = ReadUnitStructureFile(f, usPath.c_str());
        std::fclose(f);
        structures.reset(gUnitStructureTable);
        gUnitStructureTable = game;
        if (r != 1) return TableRead::kMissing;
    }
    {
        FILE* f = OpenFoundTable(fpPath);
        if (f == nullptr) return TableRead::kMissing;
        const int r = t.pools.Read(f);
        std::fclose(f);
        if (r != 1) {
            FatalDataError(FormatText("Invalid item(s) in file %s.", {fpPath}));
            return TableRead::kMissing;
        }
    }
    {
        FILE* f = OpenFoundTable(bgPath);
        if (f == nullptr) return TableRead::kMissing;
        const int r = t.groups.Read(f);
        std::fclose(f);
        if (r != 1) {
            FatalDataError(FormatText("Invalid item(s) in file %s.", {bgPath}));
            return TableRead::kMissing;
        }
    }
    t.held = true;
    t.structures = structures.release();
    gLessonTables = std::move(t);
    return TableRead::kRead;
}

void PutBackTables() {
    gBGTable = gSaved.groups;
    gForcePoolTable = gSaved.pools;
    delete gLessonTables.structures;
    gUnitStructureTable = gSaved.structures;
    gSaved.groups = BGTable{};
    gSaved.pools = ForcePoolTable{};
    gSaved.structures = nullptr;
    gLessonTables = LessonTables{};
}

void PutBackOptions(GameSetup* s) {
    GameOptionBlock& o = s->options;
    for (int side = 0; side < 2; ++side) {
        o.seeEnemy[side] = gSaved.seeEnemy[side];
        o.fullInfo[side] = gSaved.fullInfo[side];
        o.obey[side] = gSaved.obey[side];
        o.initiative[side] = gSaved.initiative[side];
    }
    s->SetDifficulty(gSaved.difficulty);
    o.strength[0] = gSaved.strength[0];
    o.strength[1] = gSaved.strength[1];
    o.endMorale = GetSetting(kSetEndBatMor) != 0 ? 1 : 0;
    o.endDeath = GetSetting(kSetEndDeath) != 0 ? 1 : 0;
    o.endTimer = GetSetting(kSetEndTimer) != 0 ? 1 : 0;
    o.endSuddenDeath = GetSetting(kSetEndSDeath) != 0 ? 1 : 0;
    o.endSuddenDeathWarn = GetSetting(kSetEndSDWarn) != 0 ? 1 : 0;
    s->StoreOptions(static_cast<int8_t>(GetSetting(kSetPlayerSide)), 0);
}

// The early stop: everything back as it was, no lesson.
bool StopEarly(GameSetup* s, bool tablesSwapped) {
    s->options = gSaved.options;
    s->difficulty = gSaved.difficulty;
    s->side = gSaved.side;
    s->gameKind = gSaved.gameKind;
    s->networkGame = gSaved.networkGame;
    if (tablesSwapped) {
        PutBackTables();
    } else {
        gSaved.groups = BGTable{};
        gSaved.pools = ForcePoolTable{};
        gSaved.structures = nullptr;
    }
    gSaved.held = false;
    lesson::SetCurrentLessonIndex(-1);
    return false;
}

}  // namespace

bool StartLesson(int n) {
    if (n < 0 || n > 4) return false;
    GameSetup* s = GetGameSetup();
    if (s == nullptr || gSaved.held) return false;
    // 1., 2. The end options, the option bytes and the difficulty.
    GameOptionBlock& o = s->options;
    gSaved.held = true;
    gSaved.options = o;
    gSaved.side = s->side;
    gSaved.gameKind = s->gameKind;
    gSaved.networkGame = s->networkGame;
    for (int side = 0; side < 2; ++side) {
        gSaved.seeEnemy[side] = o.seeEnemy[side];
        gSaved.fullInfo[side] = o.fullInfo[side];
        gSaved.obey[side] = o.obey[side];
        gSaved.initiative[side] = o.initiative[side];
        o.seeEnemy[side] = o.fullInfo[side] = o.obey[side] = o.initiative[side] = 0;
    }
    gSaved.difficulty = s->difficulty;
    gSaved.strength[0] = o.strength[0];
    gSaved.strength[1] = o.strength[1];
    o.endDeath = 1;
    o.endMorale = 0;
    o.endTimer = 0;
    o.endSuddenDeath = 0;
    o.endSuddenDeathWarn = 0;
    lesson::SetCurrentLessonIndex(n);
    s->SetDifficulty(1);
    // 3. The tables.
    gSaved.groups = gBGTable;
    gSaved.pools = gForcePoolTable;
    gSaved.structures = gUnitStructureTable;
    if (!gLessonTables.held && ReadLessonTables() != TableRead::kRead) return StopEarly(s, false);
    gBGTable = gLessonTables.groups;
    gForcePoolTable = gLessonTables.pools;
    gUnitStructureTable = gLessonTables.structures;
    // 4. The mission, started into a fresh game state (the previous game
    // stays when it does not load).
    std::string mission;
    const std::string name = "Lesson " + std::to_string(n + 1);
    if (!BootCampFile(name.c_str(), &mission)) return StopEarly(s, true);
    s->gameKind = 4;
    s->StoreOptions(0, 0);
    s->networkGame = 0;
    GameParams params;
    s->ExportParams(&params);
    if (StartNewGameIntoHolder(mission.c_str(), 4, &params) != 1) return StopEarly(s, true);
    // 5.
    SetScreenMode(kBeginBattleMode);
    return true;
}

void RestoreLessonOptions() {
    lesson::SetCurrentLessonIndex(-1);
    if (!gSaved.held) return;
    if (GameSetup* s = GetGameSetup()) PutBackOptions(s);
    // The lesson's game state points into the lesson's force pools: it goes first.
    GameStateHolder::Free();
    PutBackTables();
    gSaved.held = false;
}

bool LessonOptionsHeld() { return gSaved.held; }

void InstallLessonStart() { lesson::SetLessonRestoreHook(&RestoreLessonOptions); }
