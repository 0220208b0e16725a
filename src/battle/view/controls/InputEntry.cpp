/*
 * Routes battle keys and wheel turns to whatever should receive them, and turns order hot keys
 * into calls of the order starters. OnBattleKey asks its receivers in a fixed order and stops at
 * the first that takes the key; what remains goes to the selected team through OnOrderHotKey. That
 * method ends a running pointer mode before it starts an order, because the starters make no order
 * node while a mode is active. The hot key table and the wheel sum are kept between events.
 */
#include "battle/view/controls/InputEntry.h"

// Before the units' hooks, whose ViewHooks() accessor hides the struct name.
#include "battle/view/ViewHooks.h"

#include "battle/ai/orders/OrderNodes.h"
#include "battle/sim/BattleState.h"
#include "battle/units/BattleRecords.h"
#include "battle/units/TeamEngagement.h"
#include "battle/units/TeamRules.h"
#include "battle/units/VehicleRules.h"
#include "battle/view/BattleView.h"
#include "battle/view/LessonHooks.h"
#include "battle/view/MessageLog.h"
#include "battle/view/Roster.h"
#include "battle/view/Selection.h"
#include "battle/view/ViewState.h"
#include "battle/view/controls/OrderEntry.h"
#include "battle/view/controls/TargetModes.h"
#include "core/InputState.h"
#include "data/DataTables.h"
#include "sound/SoundThread.h"
#include "ui/MessageBoxes.h"
#include "ui/PointerMode.h"
#include "ui/Popups.h"
#include "ui/StatusBanner.h"

namespace {
char gHotKeys[kOrderHotKeyPairs][2] = {};
int32_t gWheel = 0;

constexpr uint32_t kKeyEscape = 27;
constexpr uint32_t kKeyBackspace = 8;
constexpr uint32_t kKeyEnter = 13;
constexpr uint32_t kKeyTilde = 126;

// Move, Move fast and Sneak: refused for a vehicle-only team whose vehicle is
// immobilised and for a vehicle team whose type's first speed value is 0 or less.
bool HotKeyTeamCanMove(const BattleTeam& team) {
    const BattleVehicle* vehicle = TeamVehicle(team);
    if (vehicle == nullptr) return true;
    // The damage flag blocks vehicle-only teams; for other teams with a vehicle it is not asked
    // here.
    if (IsVehicleOnlyTeam(team) && (vehicle->damage & kDamageImmobilised) != 0) return false;
    if (IsVehicleTeam(team)) {
        const VehicleTypeRecord* type = VehicleTypeOf(*vehicle);
        if (type != nullptr && VehicleTopSpeed(*type) <= 0) return false;
    }
    return true;
}

// The order being targeted: modes 13 and 14 their order, mode 15 the order of
// the facing drag; null otherwise.
const OrderNode* OrderBeingTargeted() {
    const int mode = GetPointerMode();
    if (mode == kPointerOrderTarget || mode == kPointerOverviewTarget) return GetTargetedOrder();
    if (mode == kPointerFacingDrag) {
        const FacingDrag* drag = GetPointerState().facing;
        return drag != nullptr ? drag->order : nullptr;
    }
    return nullptr;
}

bool IsTargeting(int row) {
    const OrderNode* order = OrderBeingTargeted();
    return order != nullptr && order->kind == row;
}

// An active mode ends first; its drag-target flag carries over to the new order.
uint8_t EndModeKeepingDragFlag() {
    if (GetPointerMode() == kPointerNone) return 0;
    // The flag is read before EndPointerMode, since ending the mode may change the pointer state
    // it is stored in.
    const uint8_t drag = GetPointerState().dragTarget;
    EndPointerMode();
    return drag;
}

// Pause reasons under which Escape asks the abandon question.
bool EscapeAsksToAbandon(int reasons) { return reasons == 2 || reasons == 4 || reasons == 8 || reasons == 255; }
}  // namespace

void SetOrderHotKeys(const char (*pairs)[2]) {
    for (int n = 0; n < kOrderHotKeyPairs; ++n) {
        // A null table clears the pairs, which turns the order hot keys off.
        gHotKeys[n][0] = pairs != nullptr ? pairs[n][0] : '\0';
        gHotKeys[n][1] = pairs != nullptr ? pairs[n][1] : '\0';
    }
}

int FindOrderHotKey(uint32_t key) {
    // Key 0 is refused because unset entries hold NUL and would match it. Keys above 255 are
    // refused because the cast to char would cut them down: 321 would become 65.
    if (key == 0 || key > 0xFF) return -1;
    const char c = static_cast<char>(key);
    for (int n = 0; n < kOrderHotKeyPairs; ++n) {
        // The comparison is exact, so upper and lower case match only if the pair holds both. When
        // two pairs share a character, the lower row wins.
        if (gHotKeys[n][0] == c || gHotKeys[n][1] == c) return n;
    }
    return -1;
}

int AccumulateWheelSteps(int32_t delta) {
    // The sum stays within -120..120 between events, so a delta from an
    // event cannot overflow it.
    gWheel += delta;
    int steps = 0;
    // The test is strict, so a sum of exactly 120 gives no step yet. From 0, a first delta of 120
    // returns 0 steps and a second one makes 240, which returns 1 step and leaves 120.
    while (gWheel > 120) {
        gWheel -= 120;
        ++steps;
    }
    while (gWheel < -120) {
        gWheel += 120;
        --steps;
    }
    return steps;
}

int32_t WheelAccumulator() { return gWheel; }
void ResetWheelAccumulator() { gWheel = 0; }

void OnBattleWheel(InputEvent* event) {
    if (event == nullptr) return;
    const int steps = AccumulateWheelSteps(event->key);
    // A positive delta steps backwards.
    if (steps != 0) SelectNextTeam(-steps);
}

void OnBattleKey(InputEvent* event) {
    if (event == nullptr) return;
    const uint32_t key = static_cast<uint32_t>(event->key);
    // Escape gets past the banner so that the abandon question and the ending of a pointer mode
    // stay reachable.
    if (IsStatusBannerVisible() && key != kKeyEscape) return;
    if (IsPopupOpen()) return;
    // The open chat line takes the key before groups and hot keys, so typed letters do not give
    // orders.
    if (IsChatInputOpen()) {
        ChatLineKey(event);
        return;
    }
    if (GetSelectionGroups().OnKey(key, event->modifiers)) return;
    if (LessonOnKey(key)) return;
    const UnitsBattleState& battle = CurrentBattleUnits().battle;
    if (battle.networkGame) {
        if (key == kKeyTilde || key == kKeyEnter) {
            OpenChatLine(true);
            return;
        }
        // When the question is not confirmed, Escape goes on and can still end a pointer mode
        // below.
        if (key == kKeyEscape && EscapeAsksToAbandon(ViewNet().PauseReasons()) && ConfirmEscapeAction()) {
            SetBattleOver(true);
            SetBattleAbandoned(true);
            return;
        }
    }
    if (GetPointerMode() != kPointerNone && (key == kKeyEscape || key == kKeyBackspace)) {
        OnPointerModeKey(key);
        return;
    }
    BattleTeam* team = GetSelectedTeam();
    // A usable team of the local side is required, so selecting another side's team does not let
    // the keys command it.
    if (team == nullptr || team->side != battle.localSide || !IsTeamUsable(team)) return;
    GetPointerState().autoSwitch = 0;
    OnOrderHotKey(team, key);
}

void OnOrderHotKey(BattleTeam* team, uint32_t key) {
    // Needed in addition to the test in OnBattleKey, which lets Escape through while the banner is
    // up.
    if (team == nullptr || IsStatusBannerVisible()) return;
    const int row = FindOrderHotKey(key);
    if (row < 0) return;
    const uint8_t overview = IsFullOverviewOpen() ? 1 : 0;
    switch (row) {
        case kOrderMove:
        case kOrderMoveFast:
        case kOrderSneak: {
            // A repeated key for the order already being targeted returns early, so the running
            // mode is kept instead of being restarted.
            if (!HotKeyTeamCanMove(*team) || IsTargeting(row)) return;
            const uint8_t drag = EndModeKeepingDragFlag();
            if (row == kOrderMove) StartMoveOrder(team, drag, overview);
            else if (row == kOrderMoveFast) StartMoveFastOrder(team, drag, overview);
            else StartSneakOrder(team, drag, overview);
            return;
        }
        case kOrderFire: {
            if (!CanTeamFire(*team) || IsTargeting(row)) return;
            const uint8_t drag = EndModeKeepingDragFlag();
            StartFireOrder(team, drag, overview);
            return;
        }
        case kOrderSmoke: {
            if (!CanTeamFireSmoke(*team, -1) || IsTargeting(row)) return;
            PlaySoundEffect('I');
            const uint8_t drag = EndModeKeepingDragFlag();
            StartSmokeOrder(team, drag, overview);
            return;
        }
        case kOrderDefend:
        case kOrderHide:
            // Defend and Hide are given at once (the 1), unless their own facing drag is running,
            // in which case that drag is left to finish. The drag flag is dropped because these
            // starters do not take one.
            if (GetPointerMode() == kPointerFacingDrag && IsTargeting(row)) return;
            EndModeKeepingDragFlag();
            if (row == kOrderDefend) StartDefendOrder(team, 1);
            else StartHideOrder(team, 1);
            return;
        case kOrderHalt:
            // Halt needs no target, but the running mode must still end or StartHaltOrder could
            // not make its node.
            EndModeKeepingDragFlag();
            StartHaltOrder(team);
            return;
        default: return;
    }
}
