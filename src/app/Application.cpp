#include "app/Application.h"
#include "app/NetworkHooks.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <new>
#include <vector>

#include "core/Archive.h"
#include "gfx/ColourTable.h"
#include "gfx/Direct3D.h"
#include "gfx/FramePace.h"
#include "core/Errors.h"
#include "core/FileLayer.h"
#include "gfx/Cursors.h"
#include "gfx/GraphicsPort.h"
#include "gfx/ResourceArchive.h"
#include "core/ResourceLibrary.h"
#include "core/Settings.h"
#include "sound/SoundBank.h"
#include "sound/SoundThread.h"
#include "gfx/SpriteSet.h"
#include "core/StringHelpers.h"
#include "core/SystemInfo.h"
#include "gfx/TexturePicture.h"
#include "app/BattleScreens.h"
#include "app/ServiceHooks.h"
#include "app/DialogHooks.h"
#include "app/Window.h"
#include "frontend/ChatWindow.h"
#include "frontend/CommandScreen.h"
#include "frontend/FileLists.h"
#include "ui/GadgetBank.h"
#include "frontend/GameSetup.h"
#include "frontend/IntroPages.h"
#include "frontend/MainScreen.h"
#include "frontend/NetScreen.h"
#include "app/CampaignScreens.h"
#include "strategic/screens/StrategicScreen.h"
#include "frontend/OptionsDialog.h"
#include "ui/Movies.h"
#include "ui/Popups.h"
#include "ui/GuiLayoutCheck.h"
#include "ui/ScreenManager.h"
#include "ui/StatusBanner.h"
#include "battle/ai/orders/OrderNodes.h"
#include "battle/map/BattleMap.h"
#include "battle/map/LightSourceList.h"
#include "battle/map/MapGeometry.h"
#include "rules/BattleFrameClock.h"
#include "battle/sim/BattleState.h"
#include "rules/GameRandom.h"
#include "battle/units/BattleData.h"
#include "battle/units/BattleRecords.h"
#include "battle/view/BattleView.h"
#include "battle/view/lesson/LessonRunner.h"
#include "battle/view/MapPictures.h"
#include "app/LayerHooks.h"
#include "app/LoadGameData.h"
#include "app/MenuCommands.h"
#include "app/ShellState.h"
#include "state/GameStateHolder.h"
#include "state/UnitStructure.h"
#include "strategic/StrategicMap.h"
#include "net/NetworkSession.h"
#include "net/lobby/LobbyClient.h"
#include "platform/clock.h"
#include "platform/crash.h"
#include "platform/instance.h"
#include "platform/msgbox.h"
#include "platform/paths.h"
#include "platform/process.h"
#include "platform/wait.h"
#include "platform/window.h"

namespace {
constexpr const char* kInstallCaption = "Varnok Error";

// How far the game initialisation got: the shutdown releases the settings
// only when they were opened.
enum InitProgress { kNotStarted = 0, kRegistryChecked = 2, kSettingsLoaded = 3 };

struct AppState {
    bool started = false;
    bool shutdownDone = false;
    size_t nextShutdownStep = 0;
    int initProgress = kNotStarted;
    std::string modulePath;
    std::string homeDirectory;
    std::string rootDirectory;
    std::string installMessage;
    unsigned doubleClickTime = 500;
    uint64_t firstFrameUptimeMs = 0;
};
AppState gApp;

std::function<void(const char*)> gShutdownObserver;

// The screens' idle step with the chat window's hover.
void FrontEndIdle() {
    ScreenIdle();
    ChatWindowHover();
}

MainLoopSteps DefaultMainLoopSteps() {
    MainLoopSteps s;
    s.renderFrame = [] { return RenderFrame(); };
    s.pumpMessages = [] { return PumpMessages(); };
    s.drainInputQueue = [] { DrainInputQueue(); };
    s.isGameSuspended = [] { return IsGameSuspended(); };
    s.isBattleOver = [] { return IsBattleOver(); };
    s.setBattleOver = [](bool over) { SetBattleOver(over); };
    s.applyDeferredScreenMode = [] { ApplyDeferredScreenMode(); };
    s.battleScreenTick = [] { BattleScreenTick(); };
    s.isInBattle = [] { return IsInBattle(); };
    s.isBattleClockRunning = [] { return IsBattleClockRunning(); };
    s.endBattle = [] { EndBattleToFrontEnd(); };
    s.getScreenMode = [] { return GetScreenMode(); };
    s.screenIdle = [] { FrontEndIdle(); };
    return s;
}
MainLoopSteps gLoop = DefaultMainLoopSteps();

void RecordFirstFrame() {
    if (gApp.firstFrameUptimeMs != 0) return;
    gApp.firstFrameUptimeMs = PlatformUptimeMs();
    if (gApp.firstFrameUptimeMs == 0) gApp.firstFrameUptimeMs = 1;
    if (std::getenv("VARNOK_REPORT_STARTUP") != nullptr) {
        std::fprintf(stderr, "first frame: %llu ms\n", static_cast<unsigned long long>(gApp.firstFrameUptimeMs));
    }
}

// The release steps of the shutdown, in their fixed order. Each tolerates
// what was never made, since the shutdown also runs after a failed start.
struct ShutdownStep {
    const char* name;
    void (*run)();
};

const ShutdownStep kShutdownSteps[] = {
    {"begin",
     [] {
         gApp.shutdownDone = true;
         SetBattleClockRunning(false);
         RaiseQuitFlag();
     }},
    {"ShutdownNetwork",
     [] {
         ShutdownNetwork();
         // The lobby client the lobby screen made (a logged-in player is
         // logged out), until the session makes and ends it.
         if (LobbyClient* client = TheLobbyClient(); client != nullptr && client->IsLoggedIn()) client->LeaveLobby();
         FreeLobbyClient();
     }},
    {"FreeChatWindow", [] { FreeChatWindow(); }},
    {"ClearBattleData", [] { ClearBattleData(); }},
    {"FreeStrategicMap", [] { FreeStrategicMap(); }},
    {"ShutdownMovies", [] { ShutdownMovies(); }},
    {"FreeCursors", [] { FreeCursors(); }},
    // The sound thread ends before anything it might touch is released.
    {"DestroySoundThread", [] { DestroySoundThread(); }},
    {"PostQuitMessage", [] { PlatformPostMessage(WM_QUIT, 0, 0); }},
    {"FreeBattleGraphics",
     [] {
         FreeRoofs();
         ResetSpriteBank();
         FreeSpriteTextureSet();
         FreeAircraft();
         ReleaseUnitTextureCache();
         FreeBattleMapTiles();
         map_pictures::FreeBattleMapTiles();
         FreeUniformColours();
         FreeOrderLists();
         UnloadGadgetBank();
         ShutdownBattleView();
         FreeMessageLog();
     }},
    {"DestroyAllScreens",
     [] {
         DestroyAllScreens();
         EndAllPortDCs();
     }},
    {"FreeBattleObjects",
     [] {
         FreeLightSourceList();
         FreeBattleOverlayObjects();
     }},
    {"FreeFrontEndObjects",
     [] {
         FreeGameFileLists();
         FreeGameSetup();
         FreeBattleFrameClock();
         FreeStatusBanner();
         FreeSoundListener();
         FreeUnitStructureTable();
     }},
    {"ShutdownDrawing",
     [] {
         CloseArchives();
         DisposeAllPorts();
         FreePensAndBrushes();
         FreeAllResources();
         ShutdownDirect3D();
         PlatformShutdownVideo();
     }},
    {"SaveSettings",
     [] {
         if (gApp.initProgress >= kSettingsLoaded) SaveSettings();
         if (gApp.initProgress >= kRegistryChecked) {
             FreeSettingStrings();
             CloseRegistryKey();
         }
     }},
    {"FreePaths",
     [] {
         FreeDirectoryPaths();
         FreeSystemInfo();
         CloseSoundBanks();
         FreeProgramPaths();
         UnloadIMEControl();
         UnloadResourceLibrary();
     }},
    {"FreePalette", [] { FreePalette(); }},
    {"FreeGameData",
     [] {
         FreeGameFolders();
         GameStateHolder::Free();
         FreeBattleTables();
     }},
    {"DeleteInputQueueLock", [] { DeleteInputQueueLock(); }},
    // Whatever device a subsystem left open stops before the statics go.
    {"ShutdownPlatform", [] { PlatformShutdownAll(); }},
};
constexpr size_t kShutdownStepCount = sizeof(kShutdownSteps) / sizeof(kShutdownSteps[0]);
}  // namespace

// --- Small state ----------------------------------------------------------------

bool IsShutdownDone() { return gApp.shutdownDone; }
unsigned GetDoubleClickTime() { return gApp.doubleClickTime; }
void MarkApplicationStarted() {
    InstallServiceHooks();
    gApp.started = true;
}

void SetShutdownObserver(std::function<void(const char*)> observer) { gShutdownObserver = std::move(observer); }

void ResetApplicationStateForTests() {
    gApp = AppState{};
    ResetShellState();
    ResetAppServicesForTests();
    gLoop = DefaultMainLoopSteps();
    gShutdownObserver = nullptr;
}

void OnOutOfMemory() {
    FatalError("Out of memory");
    // Only reached while another fatal error is ending the process.
    throw std::bad_alloc();
}

// --- Program paths --------------------------------------------------------------

std::string GetModulePath() {
    if (gApp.modulePath.empty()) gApp.modulePath = ProgramFilePath();
    return gApp.modulePath;
}

std::string GetHomeDirectory() {
    if (gApp.homeDirectory.empty()) {
        std::string folder = ProgramFolder();
        if (!folder.empty()) {
            gApp.homeDirectory = folder + "/";
            gApp.rootDirectory = "/";
        }
    }
    return gApp.homeDirectory;
}

void FreeProgramPaths() {
    gApp.modulePath.clear();
    gApp.homeDirectory.clear();
    gApp.rootDirectory.clear();
}

// --- Start ------------------------------------------------------------------------

int CheckInstallation() {
    gApp.installMessage.clear();
    if (gApp.rootDirectory.empty() || gApp.homeDirectory.empty()) return 1;
    // There are no removable program drives to refuse here; a program folder
    // on read-only media is refused by the next check.
    struct stat st {};
    if (::stat(gApp.homeDirectory.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) ||
        ::access(gApp.homeDirectory.c_str(), W_OK) != 0) {
        gApp.installMessage =
            "The application directory is read-only.\nPlease change the attributes before running Varnok.";
        return 1;
    }
    static const char kTestText[] = "test message";
    bool ok = false;
    int fd = ::open("testfile.bmp", O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd >= 0) {
        ok = ::write(fd, kTestText, 12) == 12;
        ok = (::close(fd) == 0) && ok;
        ::unlink("testfile.bmp");
    }
    if (!ok) {
        gApp.installMessage =
            "Insufficient Disk Space to run the program.\nDelete files or reinstall Varnok on another drive.";
        return 1;
    }
    return 0;
}

void ParseCommandLine(int argc, char** argv) {
    if (argv == nullptr || argc < 1) ShutdownApplication();
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        if (arg == nullptr || arg[0] != '/') continue;
        // Only the first switch counts, and only its first letter.
        if ((arg[1] == 'D' || arg[1] == 'd') && i + 1 < argc && argv[i + 1] != nullptr) {
            const char* name = argv[i + 1];
            size_t length = std::strlen(name);
            if (length > kMaxOverrideFolderName) {
                // A cut name would name another folder.
                PlatformMessageBox("The folder name given with /D is too long (at most 259 characters).",
                                   kInstallCaption, kMbIconStop);
                SetExitCode(1);
                ShutdownApplication();
            }
            if (length > 0) SetOverrideFolderName(name);
        }
        return;
    }
}

int StartApplication(int argc, char** argv, int flags) {
    FreeProgramPaths();
    if (flags & 0x02) {
        // One copy per user: the lock is named after the window class, as the
        // single-instance search of the design is.
        if (AcquireInstanceLock(GetWindowClassName()) == InstanceLockResult::kAlreadyRunning) {
            PlatformExitProcess(0);
        }
    }
    if (GetModulePath().empty() || GetHomeDirectory().empty()) {
        FreeProgramPaths();
        return 0;
    }
    if (::chdir(gApp.homeDirectory.c_str()) != 0) {
        ShowAssertion("Application could not change to home directory.", ".\\TOOLS\\wApplication", 107);
        FreeProgramPaths();
        return 0;
    }
    if ((flags & 0x04) && CheckInstallation() == 1) {
        PlatformMessageBox(gApp.installMessage, kInstallCaption, kMbIconStop);
        FreeProgramPaths();
        PlatformExitProcess(1);
    }
    SetOverrideFolderName(std::string());
    ParseCommandLine(argc, argv);
    LoadResourceLibrary();
    return 1;
}

// --- Game initialisation ----------------------------------------------------------

void RegisterGameScreens(unsigned doubleClickTime) {
    RegisterMainScreen();
    RegisterCommandScreen();
    // The strategic screen's view and map-screen hooks are installed here.
    RegisterStrategicScreen();
    RegisterNetScreen();
    InstallIntroPages();
    // After the intro pages' special modes: the battle's begin step (mode 13)
    // and the battle screen's frames.
    InstallBattleScreens();
    SetListDoubleClickTime(doubleClickTime);
    // The battle groups, the map overview and the debriefing.
    RegisterCampaignScreens(doubleClickTime);
}

int GameInit() {
    InstallLayerHooks();
    if (!CollectSystemInfo()) FatalError(GetStringRef(30405));
    CheckRegistryKey();
    gApp.initProgress = kRegistryChecked;
    InitSettings();
    gApp.initProgress = kSettingsLoaded;
    if (!CheckSystemRequirements()) return 0;
    SetGdiBatchLimit();
    std::srand(static_cast<unsigned>(std::time(nullptr)));
    InitInputAndKeys();
    InitDirectorySlots();
    RegisterMainWindowClass();
    CreateMainWindow();
    ShowMainWindow();
    if (!InitDirect3D()) return 0;
    // From here on boxes and notices are the game's own dialogs.
    InstallDialogLayerHooks();
    LoadCursors();
    LoadPalette();
    CreatePensAndBrushes();
    if (LoadIMEControl()) DisableIME();
    InitDefaultFont();
    SetBattleClockRunning(false);
    SetQuitRequested(false);
    gApp.doubleClickTime = PlatformDoubleClickTimeMs();
    CreateStatusBanner();
    ScreenPort();
    SetFramePainter(PaintScreenMode);
    InitFoldersAndImageArchive();
    CreateSoundThread();
    CreateSoundListener();
    InitScreenManager();
    RegisterGameScreens(GetDoubleClickTime());
    SetScreenMode(kScreenModeStartup);
    PumpMessages();
    RenderFrame();
    RecordFirstFrame();
    SeedRandomFromClock();
    ChooseGameFont();
    WaitWhileSuspended();
    InitAngleTables();
    PumpMessages();
    ResetGadgetBankPointers();
    LoadGadgetBank(0);
    PumpMessages();
    CheckGuiLayoutFile();
    InitChatWindow();
    InitMovieTable();
    InitSpriteTextureSet();
    PumpMessages();
    if (LoadGameData() != 1) return 0;
    CreateStrategicMap();
    PumpMessages();
    CreateOrderLists();
    ResetFrameProfile();
    InitNetworkSession();
    SetBattleFrameRunner(RunBattleFrame);
    PumpMessages();
    HideStatusBanner();
    AdvanceScreenMode();
    RenderFrame();
    return 1;
}

// --- Main loop --------------------------------------------------------------------

void SetMainLoopSteps(const MainLoopSteps& steps) {
    MainLoopSteps d = DefaultMainLoopSteps();
    auto pick = [](auto& target, const auto& given, const auto& fallback) { target = given ? given : fallback; };
    pick(gLoop.renderFrame, steps.renderFrame, d.renderFrame);
    pick(gLoop.pumpMessages, steps.pumpMessages, d.pumpMessages);
    pick(gLoop.drainInputQueue, steps.drainInputQueue, d.drainInputQueue);
    pick(gLoop.isGameSuspended, steps.isGameSuspended, d.isGameSuspended);
    pick(gLoop.isBattleOver, steps.isBattleOver, d.isBattleOver);
    pick(gLoop.setBattleOver, steps.setBattleOver, d.setBattleOver);
    pick(gLoop.applyDeferredScreenMode, steps.applyDeferredScreenMode, d.applyDeferredScreenMode);
    pick(gLoop.battleScreenTick, steps.battleScreenTick, d.battleScreenTick);
    pick(gLoop.isInBattle, steps.isInBattle, d.isInBattle);
    pick(gLoop.isBattleClockRunning, steps.isBattleClockRunning, d.isBattleClockRunning);
    pick(gLoop.endBattle, steps.endBattle, d.endBattle);
    pick(gLoop.getScreenMode, steps.getScreenMode, d.getScreenMode);
    pick(gLoop.screenIdle, steps.screenIdle, d.screenIdle);
}

void RunMainLoopIteration() {
    gLoop.renderFrame();
    gLoop.pumpMessages();
    gLoop.drainInputQueue();
    if (!gLoop.isGameSuspended() && !gLoop.isBattleOver()) {
        gLoop.applyDeferredScreenMode();
        gLoop.battleScreenTick();
    }
    if (!gLoop.isGameSuspended() && gLoop.isBattleOver()) {
        // A battle the player quit is released by the shutdown instead.
        if (!IsQuitRequested() && gLoop.isInBattle()) gLoop.endBattle();
        gLoop.setBattleOver(false);
    }
    if (IsQuitRequested()) {
        SetQuitRequested(false);
        RaiseQuitFlag();
    }
    if (gLoop.getScreenMode() != kScreenModeBattle && !gLoop.isGameSuspended()) gLoop.screenIdle();
    // The network game on the front-end screens (the battle pumps its own).
    if (!gLoop.isGameSuspended()) NetworkFrameStep(gLoop.getScreenMode());
}

// Between two rounds the loop waits for the window system's next event or the
// next frame, so it never spins. After an event, or two frames in a row that
// differed from the one before each, the rounds keep the frame pace for a
// second; then frames are compared (their draw calls), and while the picture
// stands still (a front-end screen nobody touches, a paused battle, a
// deployment while the player reads the map) one round in kRestingRoundMs is
// enough, in a still battle of one player one in kStillBattleRoundMs. A frame
// that changed after a resting round (a line the network brought, a blinking
// button) is shown, and the next frame, at the frame pace, tells whether the
// picture moves on (an animation: the second of frame pace) or stands still
// again (the rest goes on); a change after the next rest too (an animation
// stepping at most every kAnimationGapMs) brings the second of frame pace. A battle whose clock runs and a running movie
// always keep the frame pace. Headless runs (the tests' runs of the built
// game, which count pumps) go straight on.
namespace {
constexpr uint32_t kLivelyMs = 1000;
// Two changes seen after rests at most this far apart are an animation (the
// second of frame pace follows); a blink once a second is not.
constexpr uint32_t kAnimationGapMs = 2 * kRestingRoundMs;
uint32_t gLivelyUntil = 0;
uint32_t gRestChangeAt = 0;  // when a change was last seen after a rest
bool gRestChangeSeen = false;
bool gRested = false;  // the last round waited a resting round
uint64_t gSeenFrame = 0;  // ComparedFrameCount() at the last round

void WaitForNextRound() {
    if (IsHeadlessRun()) return;
    if (PlatformWaitForEvent(MainLoopRoundWaitMs())) NoteMainLoopEvent();
}
}  // namespace

namespace {
bool BattleOnScreen() { return gLoop.isInBattle() || gLoop.getScreenMode() == kScreenModeBattle; }
}  // namespace

bool MainLoopKeepsFramePace() {
    if (IsMovieRunning()) return true;
    return BattleOnScreen() && gLoop.isBattleClockRunning();
}

uint32_t MainLoopRoundWaitMs() {
    const uint32_t now = PlatformTicksMs();
    bool resting = false;
    if (MainLoopKeepsFramePace() || static_cast<int32_t>(gLivelyUntil - now) > 0) {
        SetFrameComparison(false);
    } else {
        SetFrameComparison(true);
        const FrameComparison last = LastFrameComparison();
        // A round woken before its frame was due painted none: the change it
        // reads again is the one the round before saw.
        const bool newFrame = ComparedFrameCount() != gSeenFrame;
        gSeenFrame = ComparedFrameCount();
        if (last == FrameComparison::kChanged && newFrame) {
            if (!gRested || (gRestChangeSeen && now - gRestChangeAt <= kAnimationGapMs)) gLivelyUntil = now + kLivelyMs;
            if (gRested) {
                gRestChangeAt = now;
                gRestChangeSeen = true;
            }
        }
        // A still picture rests only while it is what the window shows: a
        // question the network opened and the player answered leaves its own
        // picture there, and no event.
        resting = last == FrameComparison::kSame && WindowShowsLastFrame();
    }
    gRested = resting;
    if (!resting) return RenderFrameDueInMs();
    // A still battle of one player changes only by his input (its clock
    // stands); a network game's peer may change it at any time.
    return BattleOnScreen() && !IsNetworkGameSetup() ? kStillBattleRoundMs : kRestingRoundMs;
}

void NoteMainLoopEvent() { gLivelyUntil = PlatformTicksMs() + kLivelyMs; }

void MainLoop() {
    ClearQuitFlag();
    while (!IsQuitFlagRaised()) {
        RunMainLoopIteration();
        if (!IsQuitFlagRaised()) WaitForNextRound();
    }
}

// --- Shutdown ---------------------------------------------------------------------

void RunShutdownSteps() {
    if (!gApp.started) {
        // Nothing was started (a unit test): only the process end remains.
        RaiseQuitFlag();
        return;
    }
    // A call from inside a release step (a fatal error while releasing) goes
    // on with the steps after it, so that every step runs exactly once.
    while (gApp.nextShutdownStep < kShutdownStepCount) {
        const ShutdownStep& step = kShutdownSteps[gApp.nextShutdownStep++];
        if (gShutdownObserver) gShutdownObserver(step.name);
        step.run();
    }
}

// --- Entry --------------------------------------------------------------------------

int ProgramMain(int argc, char** argv) {
    MarkApplicationStarted();
    InitInputQueueLock();
    std::set_new_handler(OnOutOfMemory);
    SetCrashReportText("The program ran into a fault at address 0x%08X and must close.",
                       "Game Version: " + GetGameVersionString());
    InstallCrashHandler();
    if (StartApplication(argc, argv, 0x02 | 0x04) == 0) {
        SetExitCode(1);
        ShutdownApplication();
    }
    if (HasStringRef(30753)) {
        SetCrashReportText(GetStringRef(30753), "Game Version: " + GetGameVersionString());
    }
    if (!GameInit()) {
        // The user was told; the releases still run (a joinable sound thread
        // must not outlive main).
        SetExitCode(1);
        ShutdownApplication();
    }
    MainLoop();
    ShutdownApplication();
}
