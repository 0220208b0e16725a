#include "ui/UiHooks.h"

#include "gfx/GraphicsPort.h"

namespace {
// A null member means "no change", so several layers can install their parts one after another. It
// also means that passing null cannot remove a hook. For example, installing a UiBattleHooks with
// just stopClock set leaves the other twelve entries of gBattle as they were.
template <typename F>
void Pick(F& target, F given) {
    if (given != nullptr) target = given;
}

// --- the least behaviour of each hook ---

bool Never() { return false; }
void Nothing() {}
void IgnoreEvent(InputEvent*) {}
void IgnoreConstEvent(const InputEvent*) {}
SavedBattleClock NoClock() { return SavedBattleClock{}; }
void KeepClock(const SavedBattleClock&) {}
// The port is looked up at each call, so the answer follows a screen port that is created or
// changed after start-up.
Rect ScreenPortRect() {
    GraphicsPort* screen = GetScreenPort();
    return screen != nullptr ? screen->portRect : Rect{0, 0, 1024, 768};
}
Rect NoRect() { return Rect{}; }
void IgnoreShow(bool) {}
// The record passed in is left untouched, so a caller must test the result before reading it.
bool NoGameSetup(UiGameSetupValues*) { return false; }
void IgnorePauseCode(int, int) {}
void IgnoreMode(int) {}
void IgnorePlace(int, int) {}

// Constant-initialised, so that the defaults hold before any code runs.
constexpr UiBattleHooks kLeastBattle{
    .isGameSuspended = Never,
    .saveClock = NoClock,
    .stopClock = Nothing,
    .restoreClock = KeepClock,
    .battleKey = IgnoreEvent,
    .battleMouseDown = IgnoreEvent,
    .battleMouseUp = IgnoreEvent,
    .battleWheel = IgnoreEvent,
    .viewRect = ScreenPortRect,
    .isOverviewPanelShown = Never,
    .overviewPanelRect = NoRect,
    .redrawViewWhole = Nothing,
    .drawBattleScreen = Nothing,
};
UiBattleHooks gBattle = kLeastBattle;

constexpr UiFrontEndHooks kLeastFrontEnd{
    .isChatWindowOpen = Never,
    .showChatWindow = IgnoreShow,
    .chatWindowKey = IgnoreConstEvent,
    .chatWindowMouse = IgnoreEvent,
    .clickChatButton = IgnoreEvent,
    .freeChatButton = Nothing,
    .readGameSetup = NoGameSetup,
    .drawChatWindow = Nothing,
    .createChatButton = IgnorePlace,
    .blinkChatButton = Nothing,
    .screenModeEntered = IgnoreMode,
};
UiFrontEndHooks gFrontEnd = kLeastFrontEnd;

constexpr UiNetworkHooks kLeastNetwork{
    .peerNotReady = Never,
    .showPeerWaitBanner = Nothing,
    .setPauseCode = IgnorePauseCode,
};
UiNetworkHooks gNetwork = kLeastNetwork;
}  // namespace

// A member added to UiBattleHooks needs its own line here, or a function installed for it is
// silently dropped.
void InstallUiBattleHooks(const UiBattleHooks& h) {
    Pick(gBattle.isGameSuspended, h.isGameSuspended);
    Pick(gBattle.saveClock, h.saveClock);
    Pick(gBattle.stopClock, h.stopClock);
    Pick(gBattle.restoreClock, h.restoreClock);
    Pick(gBattle.battleKey, h.battleKey);
    Pick(gBattle.battleMouseDown, h.battleMouseDown);
    Pick(gBattle.battleMouseUp, h.battleMouseUp);
    Pick(gBattle.battleWheel, h.battleWheel);
    Pick(gBattle.viewRect, h.viewRect);
    Pick(gBattle.isOverviewPanelShown, h.isOverviewPanelShown);
    Pick(gBattle.overviewPanelRect, h.overviewPanelRect);
    Pick(gBattle.redrawViewWhole, h.redrawViewWhole);
    Pick(gBattle.drawBattleScreen, h.drawBattleScreen);
}
// This is a reference to the live table, so a caller that keeps it sees later installs, while a
// copy of the struct would not.
const UiBattleHooks& UiBattle() { return gBattle; }
const UiBattleHooks& LeastUiBattleHooks() { return kLeastBattle; }
// The whole table is assigned without going through Pick, so hooks that a layer installed earlier
// are really taken out.
void ResetUiBattleHooks() { gBattle = kLeastBattle; }

void InstallUiFrontEndHooks(const UiFrontEndHooks& h) {
    Pick(gFrontEnd.isChatWindowOpen, h.isChatWindowOpen);
    Pick(gFrontEnd.showChatWindow, h.showChatWindow);
    Pick(gFrontEnd.chatWindowKey, h.chatWindowKey);
    Pick(gFrontEnd.chatWindowMouse, h.chatWindowMouse);
    Pick(gFrontEnd.clickChatButton, h.clickChatButton);
    Pick(gFrontEnd.freeChatButton, h.freeChatButton);
    Pick(gFrontEnd.createChatButton, h.createChatButton);
    Pick(gFrontEnd.blinkChatButton, h.blinkChatButton);
    Pick(gFrontEnd.setChatButtonBlink, h.setChatButtonBlink);
    Pick(gFrontEnd.setChatWindowRect, h.setChatWindowRect);
    Pick(gFrontEnd.readGameSetup, h.readGameSetup);
    Pick(gFrontEnd.drawChatWindow, h.drawChatWindow);
    Pick(gFrontEnd.screenModeEntered, h.screenModeEntered);
}
const UiFrontEndHooks& UiFrontEnd() { return gFrontEnd; }
const UiFrontEndHooks& LeastUiFrontEndHooks() { return kLeastFrontEnd; }
void ResetUiFrontEndHooks() { gFrontEnd = kLeastFrontEnd; }

void InstallUiNetworkHooks(const UiNetworkHooks& h) {
    Pick(gNetwork.peerNotReady, h.peerNotReady);
    Pick(gNetwork.showPeerWaitBanner, h.showPeerWaitBanner);
    Pick(gNetwork.setPauseCode, h.setPauseCode);
}
const UiNetworkHooks& UiNetwork() { return gNetwork; }
const UiNetworkHooks& LeastUiNetworkHooks() { return kLeastNetwork; }
void ResetUiNetworkHooks() { gNetwork = kLeastNetwork; }
