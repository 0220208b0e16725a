/*
 * Saves the current game under a name the player chooses. It asks until the name is usable and any
 * overwrite is confirmed, then copies or writes the file and reports the outcome. False means no
 * set-up or a cancelled prompt; a failed save still returns true.
 */
#include "campaign/strategic/screens/SaveGameAs.h"

#include <strings.h>

#include <string>

#include "campaign/state/GameStateHolder.h"
#include "campaign/state/SaveGame.h"
#include "core/FileLayer.h"
#include "core/ResourceLibrary.h"
#include "ui/MessageBoxes.h"
#include "ui/NamePrompts.h"
#include "ui/ScreenManager.h"
#include "ui/UiHooks.h"

namespace {
constexpr int kTextNoFolder = 31408;
constexpr int kTextSaved = 30816;
constexpr int kTextFailed = 30817;
constexpr int kTextBadName = 30593;
constexpr int kModeAfterBattle = 11;

// Frees its record on every return, the cancel inside the loop included.
struct RecordHolder {
    FileRecord* record = nullptr;
    ~RecordHolder() { FreeFileRecord(record); }
};
}  // namespace

bool SaveGameAs() {
    UiGameSetupValues setup;
    if (UiFrontEnd().readGameSetup == nullptr || !UiFrontEnd().readGameSetup(&setup)) return false;
    const DirectoryRef* folder = GetGameFolderRef(kGameFolderSavedGames);
    if (folder == nullptr) FatalErrorExit(GetStringRef(kTextNoFolder));
    // The current game file: its record carries the set-up's full path.
    RecordHolder source;
    if (NewFileRecord(folder, setup.fileName.c_str(), 1, &source.record) != kFileOk) {
        // A blank record stands in, so that the path can be set either way.
        source.record = new FileRecord;
    }
    source.record->path = setup.fullPath;
    // Length of the folder part: a 40-character path with a 10-character file name reserves 30.
    const int reserve = static_cast<int>(setup.fullPath.size() >= setup.fileName.size()
                                             ? setup.fullPath.size() - setup.fileName.size()
                                             : setup.fullPath.size());
    RecordHolder target;
    for (;;) {
        std::string name;
        if (!AskForName(&name, reserve)) return false;
        FreeFileRecord(target.record);
        // Cleared at once, so that the holder cannot free the same record twice.
        target.record = nullptr;
        if (NewFileRecord(folder, name.c_str(), 1, &target.record) != kFileOk) {
            // A name that cannot name a file here: say so and ask again.
            target.record = nullptr;
            WarningBox(GetStringRef(kTextBadName));
            continue;
        }
        bool exists = false;
        CheckFileRecordExists(target.record, &exists);
        if (!exists || ConfirmFileAction(false)) break;
    }
    bool ok = true;
    // Choosing the current file itself, in whatever letter case, writes nothing and counts as
    // saved.
    if (strcasecmp(target.record->path.c_str(), source.record->path.c_str()) != 0) {
        // After a battle the existing file is copied; in other modes the live game state is
        // written.
        if (GetScreenMode() == kModeAfterBattle) ok = CopyFileRecord(source.record, target.record) == kFileOk;
        else ok = GameStateHolder::Current() != nullptr &&
                  SaveGame(GameStateHolder::Current(), target.record->path.c_str()) == 1;
    }
    WarningBox(GetStringRef(ok ? kTextSaved : kTextFailed));
    return true;
}
