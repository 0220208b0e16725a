// Temporary bodies of operations whose owners have not landed yet. Each line
// is marked with the area that owns it; the owner deletes it when the real
// operation lands.
#include <string>

#include "core/Errors.h"
#include "core/ModalDialog.h"
#include "core/Settings.h"
#include "net/NetworkSession.h"
#include "gfx/ResourceArchive.h"
#include "frontend/GameSetup.h"

// pending: UI/GameSetup (the game set-up record)
void GameSetup::InitFromSettings() {}
// pending: net (multiplayer): without a network layer there is no joiner to tell
void NetSendSoundEvent(int, int, int, int, int) {}
// pending: TOOLS/ModalDialog (modal dialog layer): the settings part of the notice, no box yet
void ShowSoundOffNotice(bool) {
    SetSetting(kSetPlaySounds, 0);
    SetSetting(kSetPlayMusic, 0);
    SetSetting(kSetPlayVideos, 0);
}
// pending: battle/map fires and map damage (the tables are sized by the load-all sequence)
#include "battle/map/Fires.h"
#include "battle/map/MapDamage.h"
#include "app/OptionsDialog.h"
#include "core/ResourceLibrary.h"
#include "gfx/SpriteSet.h"
#include "gfx/TexturePicture.h"
#include "app/VideoPlayback.h"
#include "battle/map/LightSourceList.h"
#include "campaign/state/GameStateHolder.h"
#include "platform/msgbox.h"
void ResizeFireTable(int) {}
void ClearFireSlot(int) {}
void ResizeMapDamageTable(int) {}
// pending: TOOLS/ModalDialog (modal dialog layer): the quit question as a plain Yes/No box
bool AskQuit() { return PlatformMessageBox(GetStringRef(30389), GetStringRef(30014), kMbYesNo | kMbIconQuestion) == kIdYes; }
// pending: TOOLS/ModalDialog (modal dialog layer)
bool IsModalDialogOpen() { return false; }
// pending: TOOLS/OptionsDialog (options dialog)
void PauseForOptionsDialog(int) {}
// pending: TOOLS/VideoPlayback (video playback): no movie is ever loaded
void InitMovieTable() {}
void ShutdownMovies() {}
bool IsMovieLoaded() { return false; }
bool IsMoviePlaying() { return false; }
void RunMovie() {}
void StopMovie() {}
void PauseMovie() {}
void ResumeMovie() {}
// pending: battle/map/LightSourceList (map: light sources)
void FreeLightSourceList() {}
