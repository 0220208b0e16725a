#include "app/DialogHooks.h"

#include <string>
#include <vector>

#include "app/Window.h"
#include "battle/sim/BattleMapData.h"
#include "campaign/state/BattleGroupTables.h"
#include "core/Errors.h"
#include "net/NetworkSession.h"
#include "platform/msgbox.h"
#include "sound/SoundVoices.h"
#include "ui/EditorDialogs.h"
#include "ui/MessageBoxes.h"
#include "ui/ModalDialog.h"
#include "ui/Notices.h"

namespace {
bool LoadMapLocations(int map, std::vector<std::string>* names) {
    MapLocationList list;
    if (!LoadBattleMapAndTimers(&list, map, 0, 255)) return false;
    *names = list.names;
    return true;
}

std::string BattleGroupName(int entry) {
    const BGTableEntry* e = gBGTable.Entry(entry);
    return e != nullptr ? std::string(e->name) : std::string();
}
}  // namespace

void InstallDialogLayerHooks() {
    SetMessageBoxPresenter(ShowMessageBoxDialog);
    SetAssertionDialogHook(RunAssertionDialog);
    SetDialogMessageForwarder([](uint32_t message, uint32_t wParam, uint32_t lParam) {
        WindowProc(message, wParam, lParam);
    });
    SetDialogPauseHook(NetSetPauseCode);
    EditorDialogHooks editor;
    editor.loadMapLocations = LoadMapLocations;
    editor.battleGroupCount = [] { return gBGTable.Count(); };
    editor.staticBattleGroupCount = [] { return gStaticBGTable.Count(); };
    editor.battleGroupName = BattleGroupName;
    SetEditorDialogHooks(editor);
    SetSoundOffNoticeHook(ShowSoundOffNotice);
}
