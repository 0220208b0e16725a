/*
 * Runs the bridge demolition panel, turns a fleeing side's soldiers into prisoners, picks the
 * texts for a battle's end and charges both battle groups strength for the fight. The panel lives
 * in the current battle state: it is made with a clock time, marked ready once that time comes,
 * and either retired or rearmed by each attempt. The battle status links the rest, since both the
 * reason text and the loser's surcharge are read from it. It must therefore be set before the
 * texts are fetched or the strength loss is applied.
 */
#include "battle/sim/BattleEnd.h"

#include "battle/sim/BattleState.h"
#include "battle/sim/BattleTick.h"
#include "battle/sim/BattleViewHooks.h"
#include "battle/sim/SimHooks.h"
#include "battle/sim/StrategicMapHooks.h"
#include "battle/units/BattleNotices.h"
#include "battle/units/BattleRecords.h"
#include "battle/units/TeamRules.h"
#include "battle/units/UnitHooks.h"
#include "state/BattleGroups.h"
#include "state/CampaignRules.h"
#include "state/GameState.h"
#include "state/GameStateHolder.h"
#include "core/ResourceLibrary.h"
#include "core/StateHasher.h"

namespace {

constexpr int kTextBridgeBlown = 28930;
constexpr int kTextBridgeHeld = 28931;      // the attempt failed; another may follow
constexpr int kTextBridgeLost = 28932;      // the attempt failed; no more attempts

bool ValidSide(int side) { return side == 0 || side == 1; }
int32_t Clock() { return CurrentBattleUnits().battle.clock; }

void RadioFirstTeam(int side, int text) {
    if (!ValidSide(side) || TeamSlotCount(side) == 0) return;
    TeamRadioMessage(TeamAt(side, 0), BattleText{text, {}}, 0, -1);
}

// The battle group of a side (the battle's battle-group index), null when
// the index does not name one.
BGROUP_data_class* SideGroup(GameState* gs, int side) {
    return gs->campaign.battleGroups.At(gs->battle.battleValues[side]);
}

}  // namespace

void HashBridgePanelState(StateHasher& h, const BridgePanelState& p) {
    h.U8(p.exists);
    h.U8(p.side);
    h.I32(p.nextAttempt);
    h.U8(p.active);
    h.U8(p.ready);
}

// The old panel is wiped before the arguments are checked, so an invalid side or a negative timer
// leaves no panel at all. The timer is stored as a clock reading, not added to the current clock
// as a retry's delay is.
void MakeBridgePanel(int side, int timer) {
    BridgePanelState& p = CurrentBattleState().bridgePanel;
    p = BridgePanelState{};
    if (!ValidSide(side) || timer < 0) return;
    p.exists = 1;
    p.side = static_cast<uint8_t>(side);
    p.nextAttempt = timer;
    p.active = 1;
}

// The ready flag latches, so the AI is told once per waiting period; a failed attempt clears the
// flag and lets this fire again.
void UpdateBridgePanel() {
    BridgePanelState& p = CurrentBattleState().bridgePanel;
    if (p.exists == 0 || p.active == 0 || p.ready != 0) return;
    if (Clock() - p.nextAttempt < 0) return;
    p.ready = 1;
    if (!CurrentBattleUnits().battle.networkGame) SimOrders().SetAIDemolitionReady(p.side, true);
}

// Returns the number of able soldiers, counted before any of them is changed. With surrender set
// it also alters the battle: those same soldiers become prisoners and the status becomes 4 for
// side 0 or 5 for side 1, even when the count is 0.
int16_t CountEffectiveSoldiers(GameState* gs, int side, bool surrender) {
    if (!ValidSide(side)) return 0;
    int16_t count = 0;
    // Before the first pass (the pre-battle flag) nothing is counted; a
    // flight still ends the battle with its status.
    const int soldiers = IsPreBattle() ? 0 : SoldierCount(side);
    for (int i = 0; i < soldiers; ++i) {
        BattleSoldier& s = SoldierAt(side, i);
        if (!IsSoldierAble(s)) continue;
        ++count;
        if (!surrender) continue;
        s.kind = kKindSurrendered;
        s.lastTargetTeam = -1;  // no captor: the side fled (the conclusion gives them back)
        if (BattleTeam* t = SoldierTeam(s)) {
            if (IsVehicleTeam(*t)) t->status = kTeamSurrendered;
        }
    }
    if (surrender && gs != nullptr) gs->battleStatus = static_cast<uint8_t>(4 + side);
    return count;
}

// True means an attempt was made, not that the bridge fell; on a joiner it is whatever the network
// call returns. False on the local path means nothing was changed.
bool RequestBridgeDemolition(int side) {
    BridgePanelState& p = CurrentBattleState().bridgePanel;
    if (!ValidSide(side) || p.exists == 0 || p.active == 0 || side != p.side) return false;
    // The clock is tested rather than the ready flag, so a request that is due works even if the
    // panel update has not run yet.
    if (Clock() - p.nextAttempt < 0) return false;
    // A joiner runs no simulation: the host makes the attempt on its own
    // panel and sends this one its state after it.
    if (UnitsAreJoiner()) return BattleNet().RequestBridgeDemolition();
    // Without a strategic map nothing happens. A single battle has one: the
    // panel itself was made from its bridge.
    if (!HasStrategicMap()) return false;
    GameState* gs = GameStateHolder::Current();
    if (gs == nullptr) return false;
    const int map = gs->battle.mapIndex;
    const bool networkGame = CurrentBattleUnits().battle.networkGame;
    const bool host = BattleNet().IsNetworkHost();
    if (StrategicHooks().DemolishBridge(map)) {
        RadioFirstTeam(0, kTextBridgeBlown);
        RadioFirstTeam(1, kTextBridgeBlown);
        p.active = 0;
        p.ready = 0;
        if (host) BattleNet().SendBridgePanelState(p.nextAttempt, false, true);
        else SimOrders().SetAIDemolitionReady(p.side, false);
        // Gives status 14 or 15 by the demolishing side; neither counts as a losing status for the
        // strength loss.
        EndBattleAfter(100, 14 + p.side);
        return true;
    }
    const int timer = StrategicHooks().GetBridgeTimer(map);
    // A negative timer means no further attempt: the panel still exists but is inactive, which
    // blocks both the update and new requests.
    if (timer < 0) {
        RadioFirstTeam(p.side, kTextBridgeLost);
        p.active = 0;
    } else {
        RadioFirstTeam(p.side, kTextBridgeHeld);
        p.nextAttempt = Clock() + timer;
    }
    p.ready = 0;
    // Sent only when the panel belongs to the other player's side, and only after the next attempt
    // time and both flags are settled, as the message carries them.
    if (host && CurrentBattleUnits().battle.localSide != p.side)
        BattleNet().SendBridgePanelState(p.nextAttempt, p.active != 0, false);
    if (!networkGame) SimOrders().SetAIDemolitionReady(p.side, false);
    return true;
}

// --- texts ---------------------------------------------------------------------------------

int BattleEndReasonId(int status) {
    switch (status) {
        case 2: return 28783;
        case 3: return 28784;
        case 4:
        case 9: return 28789;
        case 5:
        case 10: return 28790;
        case 6: return 28016;
        case 7: return 28787;
        case 8: return 28788;
        case 11: return 28791;
        case 12: return 28785;
        case 13: return 28786;
        case 14: return 28933;
        case 15: return 28934;
        default: return 0;
    }
}

namespace {
// The codes of a strategic defeat that have texts of their own.
bool DefeatCodeHasText(int k) { return k == 2 || k == 3 || (k >= 5 && k <= 12); }
}  // namespace

// Side 0's code of 4 is tested before side 1's -4, so it wins if both hold. With k = 5 the first
// gives 28915 and the second 28903; k = 4 has no text of its own and falls back to 28793 or 28792.
int BattleEndOutcomeId(int s0, int s1, int k) {
    if (!DefeatCodeHasText(k)) k = 0;
    // With the texts loaded, an id the strings file lacks counts as code 0
    // too (never the missing-string path).
    const auto text = [](int id) { return !IsResourceLibraryLoaded() || HasStringRef(id); };
    if (s0 == 4) return k != 0 && text(28910 + k) ? 28910 + k : 28793;
    if (s1 == -4) return k != 0 && text(28898 + k) ? 28898 + k : 28792;
    return 28794;
}

BattleEndTexts GetBattleEndTexts(const GameState& gs) {
    BattleEndTexts t;
    t.reason = BattleEndReasonId(gs.battleStatus);
    const int s0 = gs.campaign.statsA[0].scoreCode;
    const int s1 = gs.campaign.statsA[1].scoreCode;
    t.outcome = BattleEndOutcomeId(s0, s1, gs.battleResult);
    t.balance = s0 < 0 ? 28806 : (s0 > 0 ? 28807 : 28808);
    return t;
}

// --- strength loss ------------------------------------------------------------------------

int32_t StrengthPenaltyBase() { return gCampaignRules.combatCohesionPenalty; }
bool ScheduledEndRuleOn() { return gCampaignRules.battleOutcomeFlag != 0; }
bool MapControlRuleOn() { return gCampaignRules.conclusionFlag != 0; }

// Status 11 makes both sides losers; a status not listed, such as 14 or 15, makes neither.
bool IsLosingStatus(int status, int side) {
    switch (status) {
        case 2: case 4: case 9: case 12: return side == 0;
        case 3: case 5: case 10: case 13: return side == 1;
        case 11: return side == 0 || side == 1;
        default: return false;
    }
}

// Percentage of the starting baseline lost, plus a surcharge for a loser beaten early. From 80
// down to 60 the loss is 25; a loser at clock 2000 gets 75, and at clock 1000 gets 125, so the
// result may pass 100. A current baseline of exactly 1 counts as a total loss whatever the start
// was.
int BattleStrengthLoss(int currentBaseline, int startBaseline, bool loser, int32_t clock) {
    int loss;
    if (currentBaseline == 1 || startBaseline <= 0) loss = 100;  // a baseline of 0 from a save: all lost
    else loss = 100 - currentBaseline * 100 / startBaseline;
    if (loser) {
        if (clock < 1800) loss += 100;
        else if (clock < 3000) loss += 50;
    }
    return loss;
}

// The base is always charged once, raised by the two losses multiplied together, and night adds
// one more whole base. Base 10, force loss 50 and loss 75 give factor 137 and penalty 13, or 237
// and 23 at night. The product is widened to 64 bits so a large base cannot overflow before the
// division.
int BattleStrengthPenalty(int base, int forceLossPercent, int loss, bool night) {
    int factor = forceLossPercent * loss / 100 + 100;
    if (night) factor += 100;
    return static_cast<int>(static_cast<int64_t>(base) * factor / 100);
}

// A base of 0 in the campaign rules switches the whole charge off. A side without a battle group
// is skipped and the other is still charged.
void ApplyBattleStrengthLoss(GameState* gs) {
    const int32_t base = StrengthPenaltyBase();
    if (gs == nullptr || base == 0) return;
    const bool night = IsNightWeather();
    for (int side = 0; side < 2; ++side) {
        BGROUP_data_class* group = SideGroup(gs, side);
        if (group == nullptr) continue;
        const int loss = BattleStrengthLoss(CurrentBattleUnits().sides[side].moraleBaseline,
                                            gs->battle.startStrength[side], IsLosingStatus(gs->battleStatus, side),
                                            Clock());
        const int penalty = BattleStrengthPenalty(base, group->LossPercent(), loss, night);
        group->AdjustStrength(-penalty);
    }
}
