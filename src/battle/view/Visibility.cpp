#include "battle/view/Visibility.h"

#include "battle/units/BattleRecords.h"
#include "battle/units/TeamRules.h"
#include "battle/view/Picking.h"
#include "battle/view/Roofs.h"
#include "battle/view/ScenePools.h"
#include "battle/view/SoldierSprites.h"
#include "battle/view/VehicleMarks.h"
#include "battle/view/ViewHooks.h"
#include "core/Settings.h"

namespace {

constexpr int kFirstFallAnimation = 84;
constexpr int kLastFallAnimation = 95;

int gLabelCounter = 0;

const UnitsBattleState& Battle() { return CurrentBattleUnits().battle; }

bool IsLocal(int side) { return side == Battle().localSide; }

// A team is gone when it has members and every one of them has left the map
// (kinds 7 and 8).
bool IsTeamGone(const BattleTeam& team) {
    bool any = false;
    for (int slot = 0; slot < kMemberSlots; ++slot) {
        const BattleSoldier* s = MemberAt(team, slot);
        if (s == nullptr || s->kind == kKindNone) continue;
        if (s->kind != kKindGone && s->kind != kKindPrisoner) return false;
        any = true;
    }
    return any;
}

bool FallAnimationPlays(const BattleSoldier& soldier) {
    const SpriteObject* sprite = GetSoldierSprite(soldier.id, soldier.side);
    if (sprite == nullptr || sprite->body.first == nullptr) return false;
    const int id = sprite->body.first->animationId;
    return id >= kFirstFallAnimation && id <= kLastFallAnimation;
}

bool ShownForMarks(const BattleTeam& team) { return IsTeamShownToPlayer(&team); }

const BattleTeam* PointedForHooks() { return GetPointedTeam(); }

void RoofCoverForHooks() { UpdateUnitRoofCover(true); }

}  // namespace

bool LocalSideSeesEnemy() { return SeesEnemyUnitsLocal(); }

bool LocalSideFullInfo() {
    const int local = Battle().localSide;
    return IsPlayableSide(local) && Battle().fullInfo[local];
}

bool IsPlayableSide(int side) { return side == 0 || side == 1; }

bool IsTeamShownToPlayer(const BattleTeam* team) {
    if (team == nullptr || team->status == kTeamEliminated) return false;
    if (TeamVehicleIndex(*team) == -1 && IsTeamGone(*team)) return false;
    if (IsLocal(team->side) || team->status == kTeamSurrendered || LocalSideSeesEnemy()) return true;
    return SightingValue(team->spotted) > 0;
}

bool IsSoldierShownToPlayer(const BattleSoldier* soldier) {
    if (soldier == nullptr || soldier->kind == kKindGone || soldier->kind == kKindPrisoner) return false;
    if (soldier->health < kHealthIncapacitated) {
        if (!IsLocal(soldier->side)) return LocalSideSeesEnemy() || SightingValue(soldier->spotted) > 0;
        return !(soldier->kind == kKindSurrendered && soldier->lastTargetTeam != -1);
    }
    return FallAnimationPlays(*soldier) && GetSettingBool(kSetDrawKIA);
}

bool IsTeamLabelShown(const BattleTeam* team) {
    if (team == nullptr || IsTeamGone(*team)) return false;
    if (IsLocal(team->side) || LocalSideSeesEnemy()) return true;
    if (!Battle().battlePhase) return false;
    return SightingValue(team->spotted) >= 3;
}

bool IsTeamInfoShown(const BattleTeam* team) {
    if (team == nullptr) return false;
    if (IsLocal(team->side) || LocalSideFullInfo()) return true;
    return Battle().battlePhase && SightingValue(team->spotted) >= 4;
}

// --- the pointed-team label --------------------------------------------------------------

void PointedTeamLabel() { ++gLabelCounter; }

int PointedLabelCounter() { return gLabelCounter; }

void SetPointedLabelCounter(int counter) { gLabelCounter = counter; }

// --- hooks -------------------------------------------------------------------------------

void InstallVisibilityAndPickingHooks() {
    ViewHooks view;
    view.teamUnderPointer = PointedForHooks;
    view.roofCoverPass = RoofCoverForHooks;
    InstallViewHooks(view);
    VehicleMarkHooks marks;
    marks.isTeamShownToPlayer = ShownForMarks;
    InstallVehicleMarkHooks(marks);
}
