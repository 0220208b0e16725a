/*
 * Filters battle notices, makes the record changes that belong to them and forwards them through
 * Events(), AIServices() and ViewHooks(). A voice cue is turned into a sample number by a table
 * before the sink receives it. A vehicle's hull facing and a team's new class are also carried
 * over to the linked command team, when there is one. The visibility tests at the end change
 * nothing and answer from the records and options of the current battle.
 */
#include "battle/units/BattleNotices.h"

#include <iterator>

#include "battle/map/MapGeometry.h"
#include "battle/units/BattleRecords.h"
#include "battle/units/CommandTeams.h"
#include "battle/units/TeamRules.h"

// --- team radio and voice cues --------------------------------------------------------

void TeamRadioMessage(const BattleTeam& team, const BattleText& text, int kind, int cue) {
    if (team.status == kTeamDetached || !CurrentBattleUnits().battle.battlePhase) return;
    Events().RadioMessage(team, text, kind, cue);
}

namespace {
// Samples by cue 0..51; -1 plays nothing.
constexpr int16_t kVoiceCueSamples[52] = {
    0,  1,  2,  3,                      // 0..3
    5,  9,  11, 13, 14,                 // 4..8
    17, 20, 22,                         // 9..11
    27, 28, 29, 30, 31, 32, 33, 34,     // 12..19
    43, 46, 50, 54, 55,                 // 20..24
    57, 58, 59, 60, 61, 62, 63, 64, 65, 66, 67,  // 25..35
    70, 72, 73, 74, 76, 80, 88, 89, 77,  // 36..44
    -1,                                 // 45
    93, 96, 97, 95, 100, 94,            // 46..51
};
}  // namespace

int VoiceCueSample(int cue) {
    // The table is declared with 52 elements, so an entry removed from its list would leave a 0 at
    // the end, and 0 is a real sample, not silence. Cue 21 gives 46.
    if (cue < 0 || cue >= static_cast<int>(std::size(kVoiceCueSamples))) return -1;
    return kVoiceCueSamples[cue];
}

void PlayVoiceCue(int cue, const BattleTeam& team) {
    const int sample = VoiceCueSample(cue);
    if (sample < 0) return;
    Events().PlayVoiceSample(team, cue, sample);
}

// --- notices that change the records ---------------------------------------------------

void NotifySoldierCasualty(const BattleSoldier& soldier, int previousHealth, int32_t clock, int notice) {
    const BattleTeam* team = FindTeam(soldier.side, soldier.team);
    if (team != nullptr && IsVehicleOnlyTeam(*team)) return;
    // A soldier who was already incapacitated or worse causes no second report, but the sink is
    // still told. Without a team there is no report either, only the notice.
    if (previousHealth < kHealthIncapacitated && team != nullptr && team->commandTeam != nullptr)
        AIServices().NoteTeamReport(*team->commandTeam);
    Events().ShowSoldierCasualty(soldier, previousHealth, clock, notice);
}

void SyncVehicleToCommandTeam(const BattleVehicle& vehicle) {
    // The mask keeps the facing within 0..127, so 130 counts as 2.
    if (const BattleTeam* owner = FindTeam(vehicle.side, vehicle.ownerTeam); owner != nullptr && owner->commandTeam)
        SetCommandTeamFacing(owner->commandTeam, FacingToDirection(vehicle.mount[0].facing & 127), false);
    Events().NetSyncVehicle(vehicle);
}

void LogVehicleDamageIfWorse(const BattleVehicle& vehicle, int damage) {
    // Whole values are compared, not single bits: on a vehicle with damage 16, a 2 logs nothing
    // and a 32 is logged. The call must come before the damage is applied, as in ApplyBits, while
    // the vehicle still holds its old bits.
    if (damage > vehicle.damage) Events().LogVehicleDamage(vehicle, damage);
}

bool IsTeamClass12Or39(int teamClass) { return teamClass == 12 || teamClass == 39; }

void ChangeTeamClass(BattleTeam& team, int teamClass) {
    // This tests the old class, so it must run before the assignment below. Leaving class 12 sends
    // the message, entering it from class 5 does not.
    if (IsTeamClass12Or39(team.teamClass)) TeamRadioMessage(team, BattleText{28457, {}}, 2, -1);
    team.teamClass = teamClass;
    if (team.commandTeam != nullptr) SetCommandTeamClass(team.commandTeam, teamClass == 0 || teamClass == 40 ? 17 : 1);
    ViewHooks().RefreshTeamSoldierSprites(team);
}

// --- visibility -----------------------------------------------------------------------

namespace {
// The options that show a side every enemy.
bool SideSeesAllEnemies(int side) {
    // The side is used as an array index unchecked, so callers must rule out anything but 0 and 1
    // first.
    const UnitsBattleState& b = CurrentBattleUnits().battle;
    return (b.seeEnemy[side] && b.battlePhase) || b.revealAll;
}
}  // namespace

bool IsTeamVisibleToSide(const BattleTeam* team, int side) {
    if (team == nullptr || (side != 0 && side != 1)) return false;
    // Surrender works in opposite ways: it hides a team from its own side here but shows it to the
    // enemy below, even when not spotted.
    if (team->side == side) return team->status != kTeamSurrendered && team->status != kTeamEliminated;
    if (SideSeesAllEnemies(side)) return true;
    return team->spotted >= 1 || team->status == kTeamSurrendered;
}

bool IsSoldierVisibleToSide(const BattleSoldier* soldier, int side) {
    if (soldier == nullptr || (side != 0 && side != 1)) return false;
    if (soldier->side == side) return soldier->kind < kKindSurrendered;
    if (SideSeesAllEnemies(side)) return true;
    return soldier->spotted >= 1;
}
