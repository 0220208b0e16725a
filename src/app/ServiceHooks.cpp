#include "app/ServiceHooks.h"

#include "app/Application.h"
#include "app/Window.h"
#include "core/AppServices.h"
#include "core/Settings.h"
#include "gfx/Direct3D.h"
#include "gfx/GraphicsPort.h"
#include "sound/SoundThread.h"
#include "sound/SoundVoices.h"
#include "ui/ScreenManager.h"
#include "battle/sim/BattleState.h"
#include "battle/units/BattleRecords.h"
#include "net/NetworkSession.h"
#include "frontend/GameSetup.h"
#include "platform/window.h"

namespace {
// --- Around modal boxes ------------------------------------------------------------

// A fatal or assertion box must not wait on a drawing context or a lock held
// on the back buffer (off-screen ports keep theirs); a warning leaves them.
void ReleaseBackBufferAndSuspendSound(bool releaseBackBuffer) {
    if (releaseBackBuffer) EndAllPortDCsForDialog();
    SuspendSound();
}

void ResumeSoundAfterBox() { ResumeSound(); }

// --- The sound thread's view of the game ---------------------------------------------

int SetupSide() {
    const GameSetup* setup = GetGameSetup();
    return setup != nullptr ? setup->side : 0;
}

// The battle's phase flag: set when deployment ends, clear when a battle begins.
bool SetupInBattlePhase() { return CurrentBattleUnits().battle.battlePhase; }

// --- The settings start-up ------------------------------------------------------------

bool FindSettingsDisplayMode(int width, int height) {
    if (width <= 0 || height <= 0) return false;
    const DisplayMode* mode = nullptr;
    return FindDisplayMode(static_cast<uint32_t>(width), static_cast<uint32_t>(height), &mode);
}

bool PickBestSettingsDisplayMode(int* width, int* height) {
    uint32_t w = 0, h = 0;
    const DisplayMode* mode = nullptr;
    if (!PickBestDisplayMode(&w, &h, &mode)) return false;
    *width = static_cast<int>(w > 32767 ? 32767 : w);
    *height = static_cast<int>(h > 32767 ? 32767 : h);
    return true;
}

bool IsCtrlHeld() { return PlatformIsCtrlHeld(); }

void InitGameSetupFromSettings() { CreateGameSetup()->InitFromSettings(); }

void SoundStartTest() { InitSound(true); }
}  // namespace

void InstallServiceHooks() {
    AppServiceHooks services;
    services.releaseAll = RunShutdownSteps;
    services.beforeModalBox = ReleaseBackBufferAndSuspendSound;
    services.afterModalBox = ResumeSoundAfterBox;
    services.waitWhileSuspended = PumpWhileSuspended;
    SetAppServiceHooks(services);

    SetNetworkGameQuery(IsNetworkGameSetup);

    SoundThreadHooks sound;
    sound.localSide = SetupSide;
    sound.isBattleInProgress = SetupInBattlePhase;
    sound.isNetworkHost = IsNetworkHost;
    sound.isNetworkJoiner = IsNetworkJoiner;
    sound.sendSoundEvent = NetSendSoundEvent;
    sound.isBattleClockRunning = IsBattleClockRunning;
    sound.getScreenMode = GetScreenMode;
    SetSoundThreadHooks(sound);
}

void InitSettings() {
    // The display check needs the adapter's modes, the desktop's size and the
    // keyboard: video starts here, before any window exists. Without it the
    // mode list would hold only the design size and every other stored mode
    // would be reset on every start.
    PlatformInitVideo();
    const SettingsStartupHooks hooks = {FindSettingsDisplayMode, PickBestSettingsDisplayMode, IsCtrlHeld,
                                        InitGameSetupFromSettings, SoundStartTest};
    InitSettingsWith(hooks);
}
