/*
 * Checks one team against the enemies it can see or is threatened by, and replaces its AI order
 * when it should stop, turn, seek a safer tile or open fire. ReactToEnemies does this in numbered
 * steps: a team with a suppression level above 1 is handled first, then vehicle or alerted teams,
 * then calm foot teams. The usual reaction ends the current order, writes a new AI order with its
 * destination and route, and may set the suppression level, which steers the next pass. HoldsNerve
 * draws dice, so the order of the conditions around it affects the random sequence.
 * SetTeamAIOrder, DistanceBand and RouteCrossesThreat can also be called from outside.
 */
#include "battle/ai/team/TeamReactions.h"

#include <algorithm>

#include "battle/ai/orders/OrderBinding.h"
#include "battle/ai/soldier/PositionEvaluation.h"
#include "battle/ai/soldier/SoldierMorale.h"
#include "battle/ai/soldier/TacticalQueries.h"
#include "battle/map/BattleMap.h"
#include "battle/map/ControlCells.h"
#include "battle/map/MapGeometry.h"
#include "battle/map/TileQueries.h"
#include "battle/sim/BattleState.h"
#include "battle/sim/ContactGrid.h"
#include "battle/units/BattleNotices.h"
#include "battle/units/TeamAggregates.h"
#include "battle/units/TeamEngagement.h"
#include "battle/units/TeamRules.h"
#include "battle/units/UnitHooks.h"
#include "rules/RulesArithmetic.h"

namespace {

// One shared instance for the battle; BattleScenarioSideFlags hands out a modifiable reference to
// it, so a change made there shows in the next nerve or sight test.
ScenarioSideFlags gScenarioSideFlags;

// The scenario's per-side flags; false for a side other than 0 or 1.
bool ScenarioMoraleFixed(int side) { return (side == 0 || side == 1) && gScenarioSideFlags.moraleFixed[side]; }
bool ScenarioSeesAll(int side) { return (side == 0 || side == 1) && gScenarioSideFlags.seeAll[side]; }

// The range test comes before the shift because callers pass 255 for no direction. A mask of 5
// holds for d = 0 and d = 2 and for nothing else.
bool InMask(int mask, int d) { return d >= 0 && d <= 7 && (mask & (1 << d)) != 0; }
// The bit of an octant; none for 8, 255 or any other value.
int DirectionBit(int d) { return (d >= 0 && d <= 7) ? (1 << d) : 0; }

// A tile without a control cell reads as threat 0, the same as a quiet one, and 0 fails the threat
// test in HoldsNerve.
int CellThreat(const BattleTeam& team) {
    const ControlCell* cell = ControlCellOfTile(team.tile);
    if (cell == nullptr || (team.side != 0 && team.side != 1)) return 0;
    return cell->threat[team.side];
}

int HighestFloor(int tile) { return IsTileOnMap(tile) ? static_cast<int>(MapTileAt(tile).highestFloor) : 0; }

// An off-map end gives 0, which reads like standing on the spot; callers that must tell the two
// apart test the tiles first.
int DistanceTo(const BattleTeam& team, int tile, int element, bool withHeight) {
    if (!IsTileOnMap(team.tile) || !IsTileOnMap(tile)) return 0;
    return GetElementDistance(team.tile, ElementOrCentre(team.element), tile, ElementOrCentre(element), withHeight);
}

void EndOrder(BattleTeam& team, int reason) { ::EndTeamCurrentOrder(team, reason); }

void Radio(const BattleTeam& team, int id, int priority, int cue) {
    TeamRadioMessage(team, BattleText{id, {}}, priority, cue);
}

// Raises 0 to 1 and leaves any other value alone, so a higher alert is not lowered.
void Alert(BattleTeam& team) {
    if (team.alert == 0) team.alert = 1;
}

// A reaction's AI order: serial + 1, kind K at T (the team's own element on
// its own tile), the target named or none, AI flag 0; the destination T
// unless K is 14; the route emptied unless K is 15.
void ReactionOrder(BattleTeam& team, int kind, int tile, int element, const BattleTeam* target = nullptr) {
    TeamOrder& ai = team.aiOrder;
    ++ai.serial;
    ai.kind = kind;
    ai.tile = static_cast<int16_t>(tile);
    ai.element = static_cast<uint8_t>(tile == team.tile ? team.element : element);
    ai.targetTeam = target != nullptr ? target->id : -1;
    ai.targetSide = target != nullptr ? target->side : static_cast<int8_t>(-1);
    ai.flag = 0;
    if (kind != 14) {
        team.destTile = ai.tile;
        team.destElement = ai.element;
    }
    if (kind != 15) team.waypointCount = 0;
}

// The urgency of the ordered command (step 5): false when the kind does not count.
bool Urgency(const BattleTeam& team, int* w) {
    // At distance 30, kind 10 gives w = 90 and kind 13 gives 60. Kind 15 gives 30 but returns
    // false, since it counts only beyond 48. Every case writes w, so the caller can read it after
    // a false result too.
    const int d = DistanceTo(team, team.destTile, team.destElement, false);
    switch (team.orderedCommand.kind) {
        case 10: *w = 3 * d; return true;
        case 12: *w = 0; return true;
        case 13: *w = 2 * d; return true;
        case 15: *w = d; return d > 48;
        default: *w = 0; return false;
    }
}

}  // namespace

ScenarioSideFlags& BattleScenarioSideFlags() { return gScenarioSideFlags; }

// Unlike ReactionOrder, this stores the element as given, even on the team's own tile, and names
// no target team. Kinds 14 and 7 leave the destination as it was, and kinds 10, 13 and 15 keep the
// route whatever keepRoute says.
void SetTeamAIOrder(BattleTeam& team, int kind, int tile, int element, bool keepRoute) {
    TeamOrder& ai = team.aiOrder;
    ++ai.serial;
    ai.kind = kind;
    ai.tile = static_cast<int16_t>(tile);
    ai.element = static_cast<uint8_t>(element);
    ai.targetTeam = -1;
    ai.flag = 0;
    if (kind != 14 && kind != 7) {
        team.destTile = ai.tile;
        team.destElement = ai.element;
    }
    if (kind != 10 && kind != 13 && kind != 15 && !keepRoute) team.waypointCount = 0;
}

// The upper limits are inclusive and double from 20: 20 gives band 0, 21 gives 1, 320 gives 4 and
// 321 gives 5. The result indexes firepowerBySoldiers.
int DistanceBand(int distance) {
    if (distance <= 20) return 0;
    if (distance <= 40) return 1;
    if (distance <= 80) return 2;
    if (distance <= 160) return 3;
    if (distance <= 320) return 4;
    return 5;
}

// Directions are measured from where the team stands now to each remaining waypoint, not from one
// waypoint to the next. The side's entry direction is left out, so a route leading back that way
// does not count as crossing a threat.
bool RouteCrossesThreat(const BattleTeam& team) {
    if (!IsTileOnMap(team.tile)) return false;
    const int home = SideEntryDirection(team.side);
    // Waypoint 0 is the team's place, 1..count the route's points: the last
    // point (index count) is one of them.
    const int count = std::clamp<int>(team.waypointCount, 0, kWaypoints - 1);
    for (int i = std::max<int>(team.waypointIndex, 0); i <= count; ++i) {
        const Waypoint& w = team.waypoints[i];
        if (!IsTileOnMap(w.tile)) continue;
        const int d = DirectionBetween(team.tile, ElementOrCentre(team.element), w.tile, ElementOrCentre(w.element));
        if (InMask(team.spottedDirections, d) && d != home) return true;
    }
    return false;
}

// Fixed morale returns before the draw, so such a side uses up no roll. Otherwise, with
// commandInForce 1, morale 60, experience 50 and threat 25, d is (30 + 60 + 50 - 50) / 3 = 30, and
// a roll of 30 or less holds. A threat of 20 or less gives false whatever the roll.
bool HoldsNerve(const GameState* /*gs*/, const BattleTeam& team) {
    if (ScenarioMoraleFixed(team.side)) return true;
    const int roll = COM_RollDice();  // draw: the team's nerve
    const int threat = CellThreat(team);
    const int d = (team.commandInForce * 60 / 2 + team.teamMorale + team.averageExperience - 2 * threat) / 3;
    if (d < roll) return false;
    return threat > 20;
}

// Returns true when the team was given a reaction order or is still busy with an earlier one.
// Alert, suppression level and contact state can change even when the result is false.
bool ReactToEnemies(const GameState* gs, BattleTeam& team) {
    bool reacted = false;
    const int side = team.side;
    if (side != 0 && side != 1) return false;
    const int enemySide = OpposingSide(side);
    // Both are references into the team, so reads made after EndOrder see whatever that call left
    // there.
    const TeamOrder& issued = team.currentOrder;
    const TeamOrder& oc = team.orderedCommand;

    // 1. The Obey option: no reaction.
    if (CurrentBattleState().obey[side] != 0) {
        // Only the level is reset here; step 6 below still updates the alert and the contact
        // state.
        SetTeamSuppressionLevel(&team, 0);
    } else {
        // 2.
        const int fallBack = (oc.kind == 4 || oc.kind == 10) ? 4 : 11;
        // Read once to choose the branch. Later tests ask again because the steps between them may
        // have set a new level.
        const int level = TeamSuppressionLevel(team);
        const bool vehicle = IsVehicleTeam(team);
        if (level > 1) {
            // 3. Already reacting.
            if (RouteCrossesThreat(team) || !IsRouteWithdrawing(team)) {
                // The ordered command still points at the issued tile while the AI order has gone
                // elsewhere, so the issued order is ended first.
                if (oc.tile == issued.tile && oc.tile != team.aiOrder.tile) EndOrder(team, 5);
                // Kind 3 is the move to a safer tile given in step 4c and must be allowed to
                // finish. Any other kind is replaced on the spot, with the route kept.
                if (team.aiOrder.kind != 3) SetTeamAIOrder(team, fallBack, team.tile, team.element, true);
                reacted = true;
            }
        } else if (vehicle || team.alert != 0) {
            // 4. A vehicle team or an alerted team.
            bool done = false;
            // Setting alertKept makes this branch run once until the flag is cleared elsewhere.
            // The pass ends here even without a reaction, because done skips c to e.
            if (IsVehicleOnlyTeam(team) && team.threatened == 1 && team.alertKept == 0) {
                // a. A fresh hit on the vehicle.
                team.alertKept = 1;
                const int d = IsTileOnMap(oc.tile) ? DirectionBetween(team.tile, ElementOrCentre(team.element), oc.tile,
                                                                      ElementOrCentre(oc.element))
                                                   : 255;
                // The vehicle stops if it was ordered to move with kind 10, can fire, and a
                // spotted direction matches the way to its ordered tile. An off-map tile gives d =
                // 255, which InMask refuses.
                if (oc.kind == 10 && CanTeamFire(team) && InMask(team.spottedDirections, d)) {
                    EndOrder(team, 2);
                    ReactionOrder(team, 11, team.tile, team.element);
                    SetTeamSuppressionLevel(&team, 1);
                    reacted = true;
                }
                done = true;
            } else if (issued.kind == 15 && team.averageFatigue > 340 && (team.flags & kTeamReplan) != 0) {
                // b. Exhausted.
                if (team.aiOrder.kind != 1) Radio(team, 28007, 4, 26);
                EndOrder(team, 4);
                ReactionOrder(team, 1, team.tile, team.element);
                SetTeamSuppressionLevel(&team, 1);
                reacted = true;
                done = true;
            }
            if (!done) {
                // c. An enemy that can attack the team.
                if (!(IsVehicleOnlyTeam(team) && issued.kind == 15)) {
                    BattleTeam* e = FindEnemyTeamInReach(team, nullptr, true);
                    if (e != nullptr && IsTileOnMap(e->tile) && IsTileOnMap(team.tile)) {
                        const int d = DistanceTo(team, e->tile, e->element, true);
                        // The enemy must be within 40, height included, and able to hurt the team.
                        // The next test asks whether the team can hurt it back: if so it may stop
                        // to fire, if not a foot team looks for a safer tile.
                        if (d <= 40 && GetTeamAttackValue(*e, nullptr, team, d, false, 255, false, nullptr, -1) != 0 &&
                            team.aiOrder.kind != 16) {
                            if (GetTeamAttackValue(team, nullptr, *e, d, false, 255, false, nullptr, -1) != 0) {
                                // A kind 15 order does not count as moving when the enemy is on
                                // the team's own tile.
                                const bool moving = (issued.kind == 15 && team.tile != e->tile) || issued.kind == 10 ||
                                                    issued.kind == 13;
                                // HoldsNerve stands first, so a roll is drawn for every moving
                                // team here, even one whose level is already 1.
                                if (moving && !(HoldsNerve(gs, team) || TeamSuppressionLevel(team) == 1)) {
                                    EndOrder(team, 2);
                                    ReactionOrder(team, 14, e->tile, e->element, e);
                                    SetTeamSuppressionLevel(&team, 1);
                                    reacted = true;
                                }
                            } else if (!vehicle && (team.contactState == 1 || team.contactState == 2) &&
                                       GetTileBuildingCode(team.tile, ElementOrCentre(team.element)) == 0 &&
                                       !HasFlag(TileElementType(team.tile, ElementOrCentre(team.element)),
                                                kElemFlagSunken)) {
                                const int dir = DirectionBetween(team.tile, ElementOrCentre(team.element), e->tile,
                                                                 ElementOrCentre(e->element));
                                // The search is given the single direction of this enemy. Getting
                                // the team's own tile or an off-map one back means there is
                                // nowhere better, and no order is given.
                                const int safer = FindSaferTile(team, team.tile, DirectionBit(dir), 6);
                                if (oc.kind != 3 && safer != team.tile && IsTileOnMap(safer)) {
                                    EndOrder(team, 5);
                                    // Level 5 sends the following passes into step 3, which leaves
                                    // the kind 3 order in place while the level stays above 1.
                                    SetTeamSuppressionLevel(&team, 5);
                                    ReactionOrder(team, 3, safer, 5);
                                    reacted = true;
                                    const BattleVehicle* ev = TeamVehicle(*e);
                                    if (d < 20 && IsVehicleOnlyTeam(*e) && ev != nullptr &&
                                        (ev->damage & kDamageImmobilised) == 0)
                                        Radio(team, 28762, 0, 45);
                                }
                            }
                        }
                    }
                }
                // d.
                if (issued.kind != 16 || reacted) {
                    // Read after step c, so it sees an order that step has just written. The else
                    // branch below takes kind 10 for any team, but kinds 13 and 15 for foot teams
                    // only.
                    const int a = team.aiOrder.kind;
                    if (a != 10 && (vehicle || (a != 13 && a != 15))) {
                        const BattleTeam* target =
                            issued.kind == 14 ? FindTeam(issued.targetSide, issued.targetTeam) : nullptr;
                        const bool seeAll =
                            CurrentBattleUnits().battle.revealAll || ScenarioSeesAll(side);
                        // A fire order is dropped once its target is no longer spotted, unless the
                        // battle reveals everything or the scenario lets this side see all.
                        if (target != nullptr && target->spotted == 0 && !seeAll) {
                            EndOrder(team, 8);
                            ReactionOrder(team, 11, issued.tile, issued.element);
                            reacted = true;
                        }
                    } else if (!HoldsNerve(gs, team)) {
                        // A moving team.
                        const TeamOrder& ai = team.aiOrder;
                        const int d = IsTileOnMap(ai.tile) && IsTileOnMap(team.tile)
                                          ? DirectionBetween(team.tile, ElementOrCentre(team.element), ai.tile,
                                                             ElementOrCentre(ai.element))
                                          : 255;
                        // InMask must come first: it limits d to 0..7 before d indexes
                        // protectionA. A protection of exactly 256 does not pass.
                        if (InMask(team.threatenedDirections, d) && team.protectionA[d] > 256 &&
                            (team.flags & (0x0Cu | 0xCC000u)) != 0 && TeamSuppressionLevel(team) == 0) {
                            EndOrder(team, 2);
                            ReactionOrder(team, 11, team.tile, team.element);
                            SetTeamSuppressionLevel(&team, 1);
                            reacted = true;
                            Radio(team, 28764, 2, 40);
                        }
                    }
                }
                // e. Close quarters: the team goes to fire instead.
                if (issued.kind == 16 && !reacted && !HoldsNerve(gs, team)) {
                    EndOrder(team, 2);
                    // Only the kind is written here; this step sets no tile, target or serial of
                    // its own, unlike ReactionOrder.
                    team.aiOrder.kind = 14;
                    SetTeamSuppressionLevel(&team, 1);
                    reacted = true;
                    Radio(team, 28763, 2, 29);
                }
            }
        } else {
            // 5. A foot team that is not alerted.
            int w = 0;
            const bool counts = Urgency(team, &w);
            const int threat = CellThreat(team);
            const ContactRowHead* row = GetContactRow(side, team.id);
            const int n = row != nullptr ? row->nearestSpotted : -1;
            const ContactGridEntry* toN = n != -1 ? GetContactEntry(side, team.id, n) : nullptr;
            BattleTeam* enemy = n != -1 ? FindTeam(enemySide, n) : nullptr;
            // From here on a non-null enemy also means a non-null toN, which the branches below
            // rely on when they read its distance and direction.
            if (toN == nullptr) enemy = nullptr;
            // The quiet case: no threatened direction and a cell threat of 20 or less. From 21 on
            // the team is treated as under threat, the same limit as in HoldsNerve.
            if (team.threatenedDirections == 0 && threat < 21) {
                if (team.contactState == 1 && enemy != nullptr) {
                    const int c = std::max<int>(toN->distance, 0);
                    const ContactGridEntry* back = GetContactEntry(enemySide, n, team.id);
                    // The enemy must have spotted the team too, and its firepower value for the
                    // band must reach the distance. At c = 45 the band is 2, so entry 2 must be at
                    // least 45.
                    if (counts && back != nullptr && back->spotted != 0 &&
                        enemy->firepowerBySoldiers[DistanceBand(c)] >= c) {
                        EndOrder(team, 2);
                        reacted = true;
                        const int dir = toN->direction;
                        // The team stays if it is well protected towards its front and can fire,
                        // or already faces the enemy. Otherwise it looks for a safer tile, and
                        // stays after all when there is none.
                        bool hold = (GetTeamFacingProtection(team) > 384 && CanTeamFire(team)) || team.facing == dir;
                        int safer = team.tile;
                        if (!hold) {
                            safer = FindSaferTile(team, team.tile, DirectionBit(dir), 6);
                            hold = safer == team.tile || !IsTileOnMap(safer);
                        }
                        if (hold) {
                            ReactionOrder(team, 11, team.tile, team.element);
                            if (dir <= 7) team.facing = static_cast<uint8_t>(dir);
                        } else {
                            ReactionOrder(team, 15, safer, 5);
                        }
                    }
                    // Sent on first contact whether or not the team reacted; step 6 then moves
                    // contactState on from 1, so it is not repeated for the same contact.
                    Radio(team, 28838, 2, 7);
                } else if (enemy != nullptr && toN->distance <= 30 && enemy->firepowerBySoldiers[1] > 0) {
                    // Reached with an enemy when contactState is no longer 1. The level and the
                    // alert rise even if no order follows, and an alerted team takes step 4 on
                    // later passes.
                    SetTeamSuppressionLevel(&team, 1);
                    Alert(team);
                    // The roll is drawn only when the ordered command counts and the team can
                    // fire.
                    if (counts && CanTeamFire(team) && !HoldsNerve(gs, team)) {
                        EndOrder(team, 3);
                        ReactionOrder(team, 11, team.tile, team.element);
                        if (toN->direction <= 7) team.facing = toN->direction;
                        reacted = true;
                        Radio(team, 28764, 2, 29);
                    }
                }
            } else {
                Alert(team);
                if (counts && !HoldsNerve(gs, team)) {
                    const int centre = GetMaskCentreDirection(team.threatenedDirections, side);
                    if (GetTeamFacingProtection(team) > 384 && CanTeamFire(team)) {
                        EndOrder(team, 2);
                        ReactionOrder(team, 11, team.tile, team.element);
                        if (centre >= 0 && centre <= 7) team.facing = static_cast<uint8_t>(centre);
                    } else {
                        EndOrder(team, 2);
                        SetTeamSuppressionLevel(&team, 1);
                        // All threatened directions go into the search here, not just the one
                        // towards the nearest enemy.
                        const int safer = FindSaferTile(team, team.tile, team.threatenedDirections, 6);
                        if (safer == team.tile || !IsTileOnMap(safer)) {
                            // With no safer tile, the team goes on only if its destination's
                            // highest floor is more than w above its own. With w = 6, floors 9 and
                            // 2 differ by 7 and it goes on; 8 and 2 differ by 6 and it stops.
                            if (!IsTileOnMap(team.destTile) || HighestFloor(team.destTile) - HighestFloor(team.tile) <= w) {
                                ReactionOrder(team, 11, team.tile, team.element);
                                if (centre >= 0 && centre <= 7) team.facing = static_cast<uint8_t>(centre);
                            } else {
                                ReactionOrder(team, 15, team.destTile, team.destElement);
                            }
                        } else {
                            ReactionOrder(team, 15, safer, 5);
                        }
                    }
                    reacted = true;
                    Radio(team, 28761, 2, 4);
                }
            }
        }
    }
    // 6.
    if (team.threatenedDirections != 0) Alert(team);
    if (team.contactState == 1) team.contactState = 2;
    return reacted;
}
