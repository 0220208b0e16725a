/*
 * Connects the dialog layer in both directions: lower layers get functions that show boxes, and
 * the editor's dialogs get functions that read the campaign's tables.
 */
#include "app/DialogHooks.h"

#include <cstring>
#include <string>
#include <vector>

#include "app/Window.h"
#include "state/CampaignFiles.h"
#include "state/BattleGroupTables.h"
#include "core/Errors.h"
#include "net/NetworkSession.h"
#include "platform/msgbox.h"
#include "sound/SoundVoices.h"
#include "ui/EditorDialogs.h"
#include "ui/MessageBoxes.h"
#include "ui/ModalDialog.h"
#include "ui/Notices.h"

namespace {
// The map's zones by name, in zone order up to the first unused one, read
// from its .btd for display only: a file that does not read gives false.
bool LoadMapLocations(int map, std::vector<std::string>* names) {
    MapZone zones[kMapZones];
    // On failure the caller's list keeps what it held, since it is cleared only after a good read.
    if (!ReadMapZonesQuietly(map, zones)) return false;
    names->clear();
    // A zone value of 0 ends the list. The length is capped at the field's size, as a name that
    // fills it has no terminator.
    for (int z = 0; z < kMapZones && zones[z].value != 0; ++z)
        names->emplace_back(zones[z].name, strnlen(zones[z].name, sizeof zones[z].name));
    return true;
}

std::string BattleGroupName(int entry) {
    const BGTableEntry* e = gBGTable.Entry(entry);
    // An entry the table does not have gives an empty name.
    return e != nullptr ? std::string(e->name) : std::string();
}
}  // namespace

void InstallDialogLayerHooks() {
    SetMessageBoxPresenter(ShowMessageBoxDialog);
    SetAssertionDialogHook(RunAssertionDialog);
    SetDialogMessageForwarder([](uint32_t message, uint32_t wParam, uint32_t lParam) {
        // The window procedure's result is dropped.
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
