#include "strategic/screens/SaveGameAs.h"

#include <string>

#include "state/GameStateHolder.h"
#include "state/SaveGame.h"
#include "core/FileLayer.h"
#include "core/ResourceLibrary.h"
#include "platform/paths.h"
#include "ui/MessageBoxes.h"
#include "ui/NamePrompts.h"
#include "ui/ScreenManager.h"
#include "ui/UiHooks.h"

namespace {
constexpr int kTextNoFolder = 31408;
constexpr int kTextSaved = 30816;
constexpr int kTextFailed = 30817;
// A name the prompt accepted fails to make a record only when the joined
// path grows too long: the prompt's own "too long" text.
constexpr int kTextNameTooLong = 30596;
constexpr int kModeAfterBattle = 11;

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
        source.record = new FileRecord;
    }
    source.record->path = setup.fullPath;
    const int reserve = static_cast<int>(setup.fullPath.size() >= setup.fileName.size()
                                             ? setup.fullPath.size() - setup.fileName.size()
                                             : setup.fullPath.size());
    RecordHolder target;
    for (;;) {
        std::string name;
        if (!AskForName(&name, reserve)) return false;
        FreeFileRecord(target.record);
        target.record = nullptr;
        if (NewFileRecord(folder, name.c_str(), 1, &target.record) != kFileOk) {
            // A name that cannot name a file here: say so and ask again.
            target.record = nullptr;
            WarningBox(GetStringRef(kTextNameTooLong));
            continue;
        }
        bool exists = false;
        CheckFileRecordExists(target.record, &exists);
        if (!exists || ConfirmFileAction(false)) break;
    }
    bool ok = true;
    // The same file is the one the file layer would open for both names (it
    // finds a name's file ignoring case only when no file has it exactly):
    // two files whose names differ only in case are two files.
    const auto resolved = [](const std::string& path) { return ResolvePathCaseInsensitive(NativePath(path)); };
    if (resolved(target.record->path) != resolved(source.record->path)) {
        if (GetScreenMode() == kModeAfterBattle) ok = CopyFileRecord(source.record, target.record) == kFileOk;
        else ok = GameStateHolder::Current() != nullptr &&
                  SaveGame(GameStateHolder::Current(), target.record->path.c_str()) == 1;
    }
    WarningBox(GetStringRef(ok ? kTextSaved : kTextFailed));
    return true;
}
