/*
 * Turns battle events into notices for the sink behind Events(), adding the rule side that goes
 * with them: random draws, the choice of a hit effect, effect lights and cell costs. Terrain
 * changes and fires arrive through the hooks that ConnectMapNotices installs. Vehicle hits come
 * either from the simulation or with a host's values, and both ways end in TellVehicleHit. Radio
 * and log messages pass a chain of tests first and are dropped silently when one of them fails.
 */
#include "battle/sim/Notifications.h"

#include "battle/map/BattleMap.h"
#include "battle/map/CellAnalysis.h"
#include "battle/map/Fires.h"
#include "battle/map/MapServiceHooks.h"
#include "battle/sim/BattleState.h"
#include "battle/sim/EffectLights.h"
#include "battle/sim/TeamOps.h"
#include "battle/units/BattleRecords.h"
#include "battle/units/CommandTeams.h"
#include "battle/units/SoldierRules.h"
#include "battle/units/TeamRules.h"
#include "battle/units/VehicleRules.h"
#include "data/DataTables.h"
#include "rules/BattleFrameClock.h"
#include "rules/GameRandom.h"

// --- notices without a record ---------------------------------------------------------

void PlaySoundAtTileElement(int tile, int element) { Events().PlaySoundAtTileElement(tile, element); }
void NotifySectorMark(int cell, int value) { Events().NotifySectorMark(cell, value); }
void NotifyFireEffect(int fire) {
    const FireSlot* slot = fire >= 0 && fire < kFireSlots ? GetFireSlot(fire) : nullptr;
    if (slot == nullptr || slot->tile == -1) return;
    // The slot's kind is the element that burns.
    int x = 0, y = 0;
    TileElementToPoint(slot->tile, slot->kind, &x, &y);
    const int32_t clock = CurrentBattleUnits().battle.clock;
    // A building fire keeps the exact centre and draws nothing, so the number of random draws
    // depends on the slot. The sink gets the same point as the lights.
    if (slot->building != 0) {
        AddEffectLights(kBuildingFireEffect, x, y, clock, slot->duration);
    } else {
        // Made here, with or without a view, so that both machines agree on the point.
        x -= GameRandom() % 16;  // draw: the open fire's left offset
        // Example: a centre of (200, 120) with draws of 5 and then 12 gives (195, 132). Swapping
        // the two statements would hand the draws to the other axis.
        y += GameRandom() % 16;  // draw: the open fire's down offset
        AddEffectLights(kOpenFireEffect, x, y, clock, slot->duration, slot->size);
    }
    Events().NotifyFireEffect(fire, x, y);
}

// --- vehicle hits -------------------------------------------------------------------------

int PickVehicleHitKind(ImpactVariantCounters& counters, const BattleVehicle& vehicle, int damageBefore, int newBits) {
    const VehicleTypeRecord* type = VehicleTypeOf(vehicle);
    if (type == nullptr || type->vehicleClass == kAirSupportVehicleClass) return -1;
    if (!IsTileOnMap(vehicle.tile) || vehicle.element >= 16) return -1;
    // The low byte alone counts: new bits of 0x120 are read as 32 and go on, 0x108 as 8 and show
    // no effect.
    if ((newBits & 0xFF) <= 15) return -1;
    // A vehicle at damage 4 that now takes 16 shows the knock-out effect, while one already at 16
    // gets a group variant. This return leaves the counters alone as well.
    if (damageBefore < kDamageKnockedOut) return kVehicleKnockOutEffect;
    return NextImpactVariant(counters, kVehicleHitImpactGroup);
}

namespace {
void TellVehicleHit(const BattleVehicle& vehicle, int mount, int damageBefore, int effect) {
    const int kind = PickVehicleHitKind(CurrentBattleState().impacts, vehicle, damageBefore, effect);
    if (kind >= 0) {
        int x = 0, y = 0;
        ElementPixelPosition(vehicle.tile, vehicle.element, vehicle.subX, vehicle.subY, &x, &y);
        AddEffectLights(kind, x, y, CurrentBattleUnits().battle.clock, -1);
    }
    // The sink is told even when the kind is -1, so lesser hits reach it too, with no lights
    // added.
    Events().NotifyVehicleState(vehicle, mount, effect, kind);
}
}  // namespace

void NotifyVehicleState(const BattleVehicle& vehicle, int mount, int effect) {
    TellVehicleHit(vehicle, mount, vehicle.damage, effect);
}

bool NotifyVehicleStateFromPeer(int side, int index, int mount, int damageBefore, int newBits) {
    const BattleVehicle* vehicle = FindVehicle(side, index);
    if (vehicle == nullptr) return false;
    // Cut to a byte, a wild value still lands in 0..255: -1 becomes 255 and counts as already
    // knocked out.
    TellVehicleHit(*vehicle, mount, damageBefore & 0xFF, newBits);
    return true;
}

// --- notices that change the battle -----------------------------------------------------

void OnTileTerrainChanged(int tile, bool redraw, bool adjust) {
    if (redraw) Events().RedrawTileMarker(tile);
    RefreshTileCellCosts(tile, adjust);
}

void ConnectMapNotices(BattleMap& map) {
    map.hooks.onTileTerrainChanged = OnTileTerrainChanged;
    map.hooks.yieldBattleFrame = YieldBattleFrame;
    // The sight cache's build yields between its rows on the calling thread
    // (its workers wait meanwhile): the window keeps drawing and taking input.
    map.hooks.timedYield = TimedYield;
    MapServiceHooks hooks;
    hooks.sim.notifyFireEffect = NotifyFireEffect;
    InstallMapServiceHooks(hooks);
}

void StoreRemainingActionTime(BattleTeam& team, const BattleSoldier& soldier) {
    if (!UnitsAreHost()) return;
    const ActionSlot& a = soldier.slots[kWeaponActionSlot];
    // Any other action leaves the team's last stored value standing; it is not reset to 0.
    if (a.code != kActAimPrepare) return;
    // The added 5 rounds to the nearest tenth: a duration of 120 with 47 elapsed leaves 73, and
    // (73 + 5) / 10 gives 7.
    team.actionTimeLeft = (a.duration - a.elapsed + 5) / 10;
}

void AnnounceIncomingFire(const BattleSoldier& shooter, int targetTeamIndex, int /*grade*/) {
    // The enemy is found as 1 - side below, which holds for sides 0 and 1 alone.
    if (shooter.side != 0 && shooter.side != 1) return;
    const BattleTeam* own = FindTeam(shooter.side, shooter.team);
    if (own == nullptr || IsVehicleTeam(*own)) return;
    const BattleTeam* target = FindTeam(1 - shooter.side, targetTeamIndex);
    if (target == nullptr || !IsVehicleOnlyTeam(*target)) return;
    // This branch returns whatever the aim state is, so a class-5 shooter is not judged by its
    // weapon's flag.
    if (own->teamClass == 5) {
        const BattleVehicle* v = TeamVehicle(*target);
        if (v != nullptr && v->aimState == 0) TeamRadioMessage(*target, BattleText{28454, {}}, 1, -1);
        return;
    }
    const WeaponInstance* w = SlotWeapon(shooter, shooter.weaponState.selectedSlot);
    if (w == nullptr || w->weaponType < 0 || w->weaponType >= WeaponTypeCount()) return;
    if (WeaponTypeAt(w->weaponType).flagByte & 0x20) TeamRadioMessage(*target, BattleText{28455, {}}, 1, -1);
}

void AnnounceTeamMessage(const BattleText& text, const CommandTeam* commandTeam, int category) {
    if (commandTeam == nullptr || commandTeam->battleTeam == nullptr) return;
    if (commandTeam->battleTeam->side != CurrentBattleUnits().battle.localSide) return;
    if (commandTeam->flagsC & kCmdStatic) return;
    Events().BattleLogMessage(*commandTeam->battleTeam, text, category >= 1 && category <= 5 ? category - 1 : -1);
}

// --- lookups ------------------------------------------------------------------------------

int GetTeamStateCode(const CommandTeam& commandTeam, int* out) {
    // A code of 1 is returned without writing to out, so a caller that reads out must set it
    // beforehand.
    const int code = TeamStateForCommand(CurrentBattleUnits().battle, commandTeam);
    if (code == 0 || code == 255) return 0;
    if (code >= 2 && out != nullptr) *out = code;
    return code;
}
