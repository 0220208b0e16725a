/*
 * Turns vehicle events and sprite states into what the player sees and reads around the vehicle
 * pictures. The hit effect and the damage message run once per call for an event, while
 * DrawVehicleMarks walks the sprite table and hands each live sprite to AddVehicleMarks, which
 * queues its overlay items. The message and visibility questions go through gHooks, so the battle
 * screen can take them over without this code knowing it.
 */
#include "battle/view/VehicleMarks.h"

#include <cstring>
#include <string>

#include "battle/map/BattleMap.h"
#include "battle/units/Boarding.h"
#include "battle/units/BattleRecords.h"
#include "battle/units/TeamRules.h"
#include "battle/units/VehicleRules.h"
#include "battle/view/Decorations.h"
#include "battle/view/EffectManager.h"
#include "battle/view/OverlayCompositor.h"
#include "battle/view/MessageLog.h"
#include "battle/view/Roofs.h"
#include "battle/view/ScenePools.h"
#include "battle/view/VehicleSprites.h"
#include "battle/view/ViewState.h"
#include "core/ResourceLibrary.h"

namespace {

// A null member stands for the built-in behaviour, so users test a member before they call it.
VehicleMarkHooks gHooks;

// Elements number 0..15 within a tile, so a tile on the map with an element such as 255 still
// counts as off the map.
bool OnMap(const BattleVehicle& v) { return IsTileOnMap(v.tile) && v.element < 16; }

// The crew AI holds the vehicle out of sight: a positive counter with its flag.
bool IsCrewHoldOn(const BattleVehicle& v) { return v.crewHoldCounter > 0 && v.crewHoldFlag != 0; }

}  // namespace

// --- hits ------------------------------------------------------------------------------

void SpawnVehicleHitEffect(const BattleVehicle& vehicle, int kind) {
    if (kind < 0 || kind >= kEffectKindCount || !OnMap(vehicle)) return;
    EffectManager* effects = BattleEffects();
    if (effects == nullptr) return;
    int x = 0, y = 0;
    ElementPixelPosition(vehicle.tile, vehicle.element, vehicle.subX, vehicle.subY, &x, &y);
    effects->Spawn(kind, x, y, ViewBattleClock(), -1);
}

// --- damage messages -------------------------------------------------------------------

int VehicleDamageTextId(int bits, bool crewedGun) {
    // The order of the tests is the priority, not the size of the bit: 0x60 has both 0x20 and 0x40
    // set and gives 296. The crewed gun matters only once the tests get down to 0x04.
    if (bits & 0x80) return 295;
    if (bits & 0x20) return 296;
    if (bits & 0x40) return 297;
    if (bits & 0x10) return 298;
    if (bits & 0x08) return 299;
    if (bits & 0x04) return crewedGun ? 301 : 300;
    return 301;
}

bool LogVehicleDamage(const BattleVehicle& vehicle, int newBits) {
    // The comparison is with the damage still stored in the vehicle, so the call has to come
    // before the new bits are written there; afterwards both are equal and nothing is logged.
    const int bits = newBits & 0xFF;
    if (bits == vehicle.damage) return false;
    const BattleTeam* team = VehicleOwner(vehicle);
    if (team == nullptr || !IsResourceLibraryLoaded()) return false;
    // The length is bounded by the array, because a name that fills the whole field has no closing
    // zero.
    const std::string name(team->displayName, strnlen(team->displayName, sizeof team->displayName));
    const char* text = GetStringRef(VehicleDamageTextId(bits, IsCrewedGunTeam(vehicle)));
    const std::string message = FormatStringRef(kVehicleDamageMessageString, {name, text});
    // An installed hook replaces the battle's message log; the line never goes to both.
    if (gHooks.logTeamMessage != nullptr) gHooks.logTeamMessage(*team, message.c_str(), 0);
    else AddTeamLogMessage(*team, message.c_str(), 0);
    return true;
}

// --- marks -----------------------------------------------------------------------------

void AddVehicleMarks(const SpriteObject& sprite) {
    const BattleVehicle* v = sprite.vehicle;
    if (v == nullptr) return;
    const BattleTeam* team = VehicleOwner(*v);
    if (team == nullptr) return;
    if (IsVehicleTeam(*team) && !IsTeamShownToPlayer(*team)) return;
    MarkDecorationsUnder(sprite);
    if (IsHiddenUnderRoof(v->side, &sprite) || IsCrewHoldOn(*v)) return;
    AddSpriteObjectOverlay(sprite);
    if (team->data.teamType < 0) return;
    if (CanVehicleCarryRiders(*team))
        AddTextItem(kRidersLabelDepth, sprite.x - kRidersLabelOffset, sprite.y - kRidersLabelOffset, "[M]",
                    kRidersLabelSize, kRidersLabelColour);
    if (sprite.flags & kSpriteFlagMarked)
        AddSpriteFrameItem(kVehicleMarkSet, kVehicleMarkFrame, kVehicleMarkDepth, sprite.x, sprite.y,
                           (sprite.flags & kSpriteFlagHighlighted) != 0 ? 1 : 0, kNoOutline);
}

void DrawVehicleMarks() {
    for (int side = 0; side < kSides; ++side) {
        // The count covers table slots, not sprites: a vehicle that got no sprite leaves a null in
        // its slot, which the loop passes over.
        const int count = VehicleSpriteMadeCount(side);
        for (int i = 0; i < count; ++i)
            if (const SpriteObject* sprite = GetVehicleSprite(i, side)) AddVehicleMarks(*sprite);
    }
}

// --- hooks -----------------------------------------------------------------------------

void InstallVehicleMarkHooks(const VehicleMarkHooks& hooks) {
    // A null member keeps the hook that is already in force, so two callers can each install one.
    // Taking a hook out again needs ResetVehicleMarkHooks.
    if (hooks.isTeamShownToPlayer != nullptr) gHooks.isTeamShownToPlayer = hooks.isTeamShownToPlayer;
    if (hooks.logTeamMessage != nullptr) gHooks.logTeamMessage = hooks.logTeamMessage;
}

void ResetVehicleMarkHooks() { gHooks = VehicleMarkHooks{}; }
const VehicleMarkHooks& VehicleMarkHooksInForce() { return gHooks; }

bool IsTeamShownToPlayer(const BattleTeam& team) {
    return gHooks.isTeamShownToPlayer == nullptr || gHooks.isTeamShownToPlayer(team);
}
