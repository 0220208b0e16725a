#include "battle/sim/MoraleReactions.h"

#include <algorithm>

#include "battle/map/BattleMap.h"
#include "battle/map/ControlCells.h"
#include "battle/map/MapControl.h"
#include "battle/map/MapGeometry.h"
#include "battle/map/MapPosition.h"
#include "battle/map/VictoryLocations.h"
#include "battle/sim/BattleOutcome.h"
#include "battle/sim/BattleState.h"
#include "battle/sim/ContactGrid.h"
#include "battle/sim/Explosions.h"
#include "battle/sim/Notifications.h"
#include "battle/sim/SimHooks.h"
#include "battle/sim/TeamOps.h"
#include "battle/units/Boarding.h"
#include "battle/units/TeamAggregates.h"
#include "battle/units/TeamEngagement.h"
#include "battle/units/TeamMembership.h"
#include "battle/units/TeamRules.h"
#include "battle/units/UnitHooks.h"
#include "battle/units/VehicleDamage.h"
#include "battle/units/VehicleRules.h"
#include "state/GameState.h"
#include "state/GameStateHolder.h"
#include "data/DataTables.h"
#include "rules/GameRandom.h"
#include "rules/RulesArithmetic.h"

namespace {

// Radio texts of the reactions and of the victory locations.
constexpr int kTextRout = 28420;
constexpr int kTextFallBack = 28009;
constexpr int kTextTakeCover = 28423;
constexpr int kTextGoToGround = 28424;
constexpr int kTextLocationTaken = 28767;
constexpr int kTextLocationContested = 28768;
constexpr int kTextEnemyHasLost = 28798;

// Vehicle damage bits beyond the units' named ones.
constexpr uint8_t kDamageExploded = 64;
constexpr uint8_t kDamageBurntOut = 128;

int CellThreat(const BattleTeam& team) {
    const ControlCell* cell = ControlCellOfTile(team.tile);
    return cell != nullptr && (team.side == 0 || team.side == 1) ? cell->threat[team.side] : 0;
}

// A new AI order: kind and place, no target; the order serial rises by 1.
void SetAIOrder(BattleTeam& team, int kind, int tile, int element) {
    team.aiOrder.kind = kind;
    team.aiOrder.tile = static_cast<int16_t>(tile);
    team.aiOrder.element = static_cast<uint8_t>(element);
    team.aiOrder.targetTeam = -1;
    team.aiOrder.serial += 1;
}

void Radio(const BattleTeam& team, int text, int kind, int cue) { TeamRadioMessage(team, BattleText{text, {}}, kind, cue); }

// The fall-back or rout destination A: the team's destination after it
// abandons its vehicle (when `abandon`), else the fall-back tile.
int ReactionDestination(BattleTeam& team, bool abandon) {
    BattleVehicle* v = TeamVehicle(team);
    if (abandon && v != nullptr) {
        DetachLostVehicle(*v);
        return team.destTile;
    }
    return SimOrders().FindFallBackTile(team);
}

// The vehicle is immobilised under threat (a threatened direction) with a
// greatest threat above `above`.
bool ImmobilisedUnderThreat(const BattleTeam& team, const BattleVehicle* v, int above) {
    return v != nullptr && (v->damage & kDamageImmobilised) != 0 && team.threatenedDirections != 0 &&
           v->threatValue > above;
}

bool BattleIsRunning() {
    if (CurrentBattleState().gameKind == 4) return true;  // a lesson always runs
    const GameState* gs = GameStateHolder::Current();
    return gs != nullptr && gs->battleStatus == 1;
}

}  // namespace

// The least fall-back tile: toward the side's entry edge, at most six tiles,
// stopping at the map's edge.
int SimOrderHooks::FindFallBackTile(const BattleTeam& team) {
    int tile = team.tile;
    if (!IsTileOnMap(tile)) return tile;
    const int direction = SideEntryDirection(team.side);
    for (int i = 0; i < 6; ++i) {
        int t = tile, e = 5;
        if (StepInDirection(direction, &t, &e, 0) != 1) break;
        tile = t;
    }
    return tile;
}

int TeamContactTarget(const BattleTeam& team, int* distance) {
    *distance = 500;
    const ContactRowHead* row = GetContactRow(team.side, team.id);
    if (row == nullptr || row->nearest < 0) return -1;
    const ContactGridEntry* entry = GetContactEntry(team.side, team.id, row->nearest);
    if (entry == nullptr) return -1;
    *distance = std::min<int>(entry->distance, 500);
    return row->nearest;
}

// --- morale reactions -------------------------------------------------------------------

void TeamMoraleReaction(BattleTeam& team) {
    if (team.carried != 0 || (team.side != 0 && team.side != 1)) return;

    // 1. Morale and firepower anew; Obey clears the reaction and ends here.
    UpdateTeamMorale(team);
    const int startLevel = TeamSuppressionLevel(team);
    const bool obey = CurrentBattleState().obey[team.side] != 0;
    if (startLevel == 0 || obey) {
        team.reacting = 0;
        SetTeamSuppressionLevel(&team, 0);
    }
    if (obey) return;

    // 2. The threat.
    int g = 500;
    const int target = TeamContactTarget(team, &g);
    const int16_t modifier = static_cast<int16_t>((500 - g) / 8 - team.averageExperience / 4);
    int threat = COM_ModifyTrait(team.stress, modifier);
    if (team.spotted == 0) threat -= 100;
    if (team.threatenedDirections == 0) threat -= 50;
    if (IsVehicleTeam(team)) threat -= 100;
    if (IsGunTeam(team) && g < 30) threat += 100;
    // The threat goes to the check as it stands: one below 0 (a quiet team)
    // or above 512 makes the check answer a tie (3) without a draw.

    // 3. Courage against the threat.
    const int16_t rosterMorale = team.data.averageAdjustedMorale;
    const int16_t courage =
        COM_ModifyTrait(COM_ModifyTrait(team.teamMorale, static_cast<int16_t>(team.commandInForce * 30)),
                        static_cast<int16_t>(rosterMorale / 8));
    int u = COM_CheckTrait(courage, static_cast<int16_t>(threat));  // draw: the morale check (four draws)
    const int grade = TeamMoraleGrade(team);
    if (grade < u) {
        if (COM_RollDice() <= team.teamMorale * 5 / 4) u = grade;  // draw: the morale grade's roll (two draws)
    }

    // 4. What the team does.
    const bool announce = startLevel == 0 && team.status == kTeamInPlay;
    const int ordered = team.orderedCommand.kind;
    const int cellThreat = CellThreat(team);
    BattleVehicle* vehicle = TeamVehicle(team);
    BattleTeam* captor = target >= 0 ? FindTeam(OpposingSide(team.side), target) : nullptr;
    switch (u) {
        case 3:  // go to ground
            if (team.currentOrder.kind == 16 && cellThreat > 20) {
                SetAIOrder(team, kAIOrderStay, team.tile, team.element);
                team.reacting = 1;
                team.forcedOrder = 0;
                OrderServices().EndTeamCurrentOrder(team, 6);
                Radio(team, kTextGoToGround, 2, 29);
                SetTeamSuppressionLevel(&team, kReactionGoToGround);
            }
            break;
        case 4:  // take cover
            if (ordered != 2 && ordered != 3 && ordered != 4 && ordered != 5 &&
                (team.threatenedDirections != 0 || cellThreat > 20)) {
                const int tile = IsGunTeam(team) ? team.tile
                                                 : AIServices().FindSaferTile(team, team.tile, team.threatenedDirections, 6);
                SetAIOrder(team, kAIOrderHoldCoverVehicle, tile, team.element);
                if (tile != team.tile) {
                    team.reacting = 1;
                    if (announce) Radio(team, kTextTakeCover, 2, 4);
                    OrderServices().EndTeamCurrentOrder(team, 6);
                    SetTeamSuppressionLevel(&team, kReactionTakeCover);
                }
            }
            break;
        case 5:  // fall back
            if (ordered != 2 && ordered != 3 && ordered != 4 &&
                (team.threatenedDirections != 0 || cellThreat > 10)) {
                const bool abandon = IsGunTeam(team) || (IsVehicleTeam(team) && ImmobilisedUnderThreat(team, vehicle, 1));
                const int a = ReactionDestination(team, abandon);
                if (CheckTeamSurrender(team, a, g)) {
                    SurrenderTeam(team, captor);
                } else {
                    if (a != team.aiOrder.tile) {
                        SetAIOrder(team, kAIOrderFallBack, a, 5);
                        OrderServices().RouteTeamToTile(team, a);
                    } else {
                        SetAIOrder(team, IsVehicleTeam(team) ? kAIOrderHoldCoverVehicle : kAIOrderHoldCover, a, 5);
                    }
                    team.reacting = 1;
                    if (announce) Radio(team, kTextFallBack, 2, 35);
                    OrderServices().EndTeamCurrentOrder(team, 6);
                }
                SetTeamSuppressionLevel(&team, kReactionFallBack);
            }
            break;
        case 6: {  // rout
            const bool damaged = vehicle != nullptr && vehicle->damage != 0 && vehicle->threatValue > 20;
            const bool stuck = vehicle != nullptr && (vehicle->damage & kDamageImmobilised) != 0 && vehicle->threatValue > 1;
            const bool abandon = IsGunTeam(team) || (IsVehicleTeam(team) && (damaged || stuck));
            const int a = ReactionDestination(team, abandon);
            if (CheckTeamSurrender(team, a, g)) {
                SurrenderTeam(team, captor);
            } else if (ordered != 3 && ordered != 2) {
                if (announce) Radio(team, kTextRout, 2, 35);
                SetAIOrder(team, kAIOrderRout, a, 5);
                team.reacting = 1;
                OrderServices().RouteTeamToTile(team, a);
                OrderServices().EndTeamCurrentOrder(team, 5);
            }
            SetTeamSuppressionLevel(&team, kReactionRout);
            break;
        }
        default:
            if (TeamSuppressionLevel(team) == 0) team.reacting = 0;
            break;
    }
    if (u >= 3 && u <= 6) team.commandMark = team.commandInForce;

    // 5. The reaction wears off near the destination once no direction is threatened.
    const int level = TeamSuppressionLevel(team);
    if (level != 0 && team.threatenedDirections == 0) {
        const bool near = IsTileOnMap(team.tile) && IsTileOnMap(team.destTile) &&
                          GetElementDistance(team.tile, team.element, team.destTile, team.destElement, false) <= 21;
        if (near || level == 1) {
            if (GameRandom() % 9 < team.commandInForce) {  // draw: the command value calms the team (mod 9)
                SetTeamSuppressionLevel(&team, level - 1);
            } else {
                const int odds = 7 - TraitValueToLevel(rosterMorale);
                if (GameRandom() % odds == 0)  // draw: the roster morale calms the team (one in 7 - level)
                    SetTeamSuppressionLevel(&team, level - 1);
            }
        }
    }
}

// --- vehicle crews ----------------------------------------------------------------------

void CrewBailOutCheck(BattleTeam& team) {
    if (!IsVehicleOnlyTeam(team)) return;
    BattleVehicle* v = TeamVehicle(team);
    if (v == nullptr) return;
    if ((v->damage & (kDamageGunDestroyed | kDamageImmobilised)) == 0 || (v->damage & kDamageAbandoned) != 0) return;
    const bool immobilised = (v->damage & kDamageImmobilised) != 0;
    bool abandon = immobilised && !HasIntactVehicleGun(*v);
    if (!abandon) {
        // The check is made before its conditions are weighed (left to right).
        abandon = COM_CheckTrait(team.teamMorale, team.stress) == 6 &&  // draw: the crew's nerve (four draws)
                  (team.firepower == 0 || ImmobilisedUnderThreat(team, v, 1) ||
                   (v->threatTargets != 0 && v->threatValue > 20));
    }
    if (abandon) DetachLostVehicle(*v);
}

void UpdateVehicleThreat(BattleTeam& team) {
    if (!IsVehicleTeam(team)) return;
    BattleVehicle* v = TeamVehicle(team);
    if (v == nullptr) return;
    const int previousFacing = v->threatFacing;
    v->threatFacing = -1;  // none
    v->threatValue = 0;
    v->threatTargets = 0;
    bool found = false;
    const int enemySide = OpposingSide(team.side);
    for (int i = 0; i < TeamSlotCount(enemySide); ++i) {
        const BattleTeam& q = TeamAt(enemySide, i);
        if (!IsTeamActive(q)) continue;
        const ContactGridEntry* entry = GetContactEntry(enemySide, i, team.id);
        if (entry == nullptr || entry->inSight == 0) continue;
        if (GetTeamAttackValue(q, nullptr, team, entry->distance, true, 255, true, nullptr, -1) <= 0) continue;
        found = true;
        const bool targetsUs = q.orderedCommand.targetTeam == team.id && q.orderedCommand.targetSide == team.side;
        int weight = q.data.teamType >= 0 && q.data.teamType < TeamTypeCount(enemySide)
                         ? TeamTypeThreatWeight(TeamTypeAt(enemySide, q.data.teamType))
                         : 0;
        if (targetsUs) weight *= 2;
        if (weight > v->threatValue) {
            v->threatValue = static_cast<int16_t>(std::min(weight, 32767));
            v->threatFacing = static_cast<int16_t>(
                GetFacingBetween(v->tile, v->element, v->subX, v->subY, q.tile, q.element, 8, 8));
            v->threatTargets = targetsUs ? 1 : 0;
        }
    }
    if (!found && team.threatenedDirections != 0)
        v->threatFacing = static_cast<int16_t>(16 * GetMaskCentreDirection(team.threatenedDirections, team.side));
    if (v->threatFacing != previousFacing) v->facingChanged = 0;
    v->threatMask[0] = AIServices().TeamThreatMask(team, nullptr, true);
    v->threatMask[1] = AIServices().TeamThreatMask(team, nullptr, false);
    const int ordered = team.orderedCommand.kind;
    if (SimOrders().GetTeamTarget(team) == nullptr && ordered != 14 && ordered != 7) {
        v->mount[0].aimTarget = -1;
        v->mount[1].aimTarget = -1;
    }

    // A burning vehicle may explode, and burns out in the end.
    if ((v->damage & kDamageBurning) == 0) return;
    bool exploded = false;
    if ((v->damage & (kDamageKnockedOut | kDamageExploded)) == 0) {
        if (GameRandom() % 100 == 0) {  // draw: the burning vehicle explodes (one in 100)
            exploded = true;
            ApplyVehicleDamage(*v, 0, kDamageExploded, false);
            // The round: the type's main gun when it has a kind-1 blast, else the grenade.
            int weapon = kGrenadeInstance;
            const VehicleTypeRecord* vt = VehicleTypeOf(*v);
            if (vt != nullptr && VehicleHasMainGun(*vt)) {
                const int main = v->mount[vt->bestMount].weapons[vt->bestGun];
                const WeaponInstance* w = FindWeaponInstance(main);
                if (w != nullptr && w->weaponType >= 0 && w->weaponType < WeaponTypeCount() &&
                    WeaponTypeAt(w->weaponType).blastValue[1] >= 0)
                    weapon = main;
            }
            FireRoundAtTile(weapon, 0, 1, 9, team.tile, team.element, 0, nullptr, nullptr,
                            CurrentBattleUnits().battle.clock, 0);
        }
    }
    // No burn-out draw in the turn the vehicle exploded: the explosion is that
    // turn's event; a vehicle that burns on is tested from the next turn.
    if (!exploded && (v->damage & kDamageBurning) != 0) {
        if (GameRandom() % 10000 == 0)  // draw: the fire burns out (one in 10000)
            v->damage = static_cast<uint8_t>((v->damage & ~kDamageBurning) | kDamageBurntOut);
    }
}

// --- presence in the macro cells ---------------------------------------------------------

void UpdateCellPresence(BattleTeam& team) {
    if (CurrentBattleUnits().battle.setupPhase) return;  // not at battle start
    if (!IsTeamCombatReady(team) || (team.side != 0 && team.side != 1)) return;
    ControlCell* cell = ControlCellOfTile(team.tile);
    if (cell == nullptr) return;  // a tile of a partial last column or row has no cell
    const int side = team.side;
    const int enemySide = OpposingSide(side);
    const int column = TileX(team.tile) / kCellTiles;
    const int row = TileY(team.tile) / kCellTiles;

    // 1. The first enemy team in play standing in the cell, when the enemy's
    // presence byte says one is there.
    BattleTeam* enemy = nullptr;
    if (cell->presence[enemySide] == 1) {
        for (int i = 0; i < TeamSlotCount(enemySide) && enemy == nullptr; ++i) {
            BattleTeam& q = TeamAt(enemySide, i);
            if (IsTeamActive(q) && ControlCellOfTile(q.tile) == cell) enemy = &q;
        }
    }

    // 2. A victory location in the cell.
    GameState* gs = GameStateHolder::Current();
    if (gs != nullptr && FindVictoryLocationAtCell(column, row, *gs)) {
        MapPosition place;
        place.SetCell(column, row);
        const VictoryLocation* location = FindVictoryLocationNode(place);
        const int holder = location != nullptr ? location->holder : 255;
        const int index = location != nullptr ? location->index : -1;
        const bool heldByEnemy = holder == enemySide;
        const bool heldByNobody = holder != 0 && holder != 1;
        if (heldByEnemy || (heldByNobody && enemy == nullptr)) {
            int text = 0, cue = 0;
            if (enemy != nullptr) {
                // Contested: the location still passes to the mover's side.
                text = kTextLocationContested;
                cue = 37;
                Events().NetSyncVictoryLocation(index, 2, side);
            } else {
                for (int slot = 0; slot < kMemberSlots; ++slot) {
                    BattleSoldier* s = MemberAt(team, slot);
                    if (s != nullptr && IsSoldierAble(*s) && s->locationsTaken < 127) ++s->locationsTaken;
                }
                if (BattleIsRunning()) {
                    text = kTextLocationTaken;
                    cue = 38;
                    Events().NetSyncVictoryLocation(index, side, side);
                }
            }
            // The cell's side flags are what the recount, the flag on the map,
            // the debriefing and the map's control after the battle read: a
            // taken location is the mover's alone, a contested one both
            // sides' (owner 2, the value the peer is sent above).
            cell->sideFlag[side] = 1;
            cell->sideFlag[enemySide] = enemy != nullptr ? 1 : 0;
            // The points recounted and stored, so that the test of the enemy's
            // loss below reads them.
            int points0 = 0, points1 = 0;
            ScoreVictoryLocations(gs, gs->battle.mapIndex, true, &points0, &points1);
            SetVictoryLocationHolder(column, row, side);
            if (text != 0 && SideHasLost(gs, enemySide, false)) {
                text = kTextEnemyHasLost;
                cue = 41;
            }
            if (text != 0) Radio(team, text, 1, cue);
        } else if (enemy != nullptr) {
            cell->presence[side] = 1;
        } else if (holder == side) {
            cell->presence[enemySide] = 0;
            cell->presence[side] = 1;
        }
        return;
    }

    // 3. No victory location.
    if (enemy == nullptr) cell->presence[enemySide] = 0;
    cell->presence[side] = 1;
}
