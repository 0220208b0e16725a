/*
 * Turns a soldier's step target into one body-slot action: a posture change, a turn, a one-element
 * move or a rest. StartMoveStep settles the move code, handles arrival, finds or reuses the next
 * step, asks ChooseSoldierPosture how to take it, then tries posture, turn and move in that order,
 * since each must come before the next. The chosen step stays in the soldier's keptStep fields
 * between calls, so the posture change and the turn can run first without a new search. The last
 * two places are recorded as well and shut out of later searches, unless one is the step target
 * itself.
 */
#include "battle/ai/soldier/SoldierSteps.h"

#include <algorithm>

#include "battle/ai/orders/OrderBinding.h"
#include "battle/ai/soldier/PositionEvaluation.h"
#include "battle/ai/soldier/SoldierAI.h"
#include "battle/ai/soldier/ShortRangeContact.h"
#include "battle/map/BattleMap.h"
#include "battle/map/ControlCells.h"
#include "battle/map/MapGeometry.h"
#include "battle/map/StepCosts.h"
#include "battle/sim/ContactGrid.h"
#include "battle/sim/StepCosts.h"
#include "battle/units/SoldierRules.h"
#include "battle/units/TeamRules.h"
#include "battle/units/UnitHooks.h"
#include "data/DataTables.h"
#include "rules/GameRandom.h"

namespace {

constexpr int kFootClass = 1;
// The move distance a one-element step is valued with (half-element units).
constexpr int kStepMoveDistance = 2;
// Seven probes cover the straight direction and three to each side; the direction opposite the
// target is not tried.
constexpr int kMaxProbes = 7;

// A direction outside 0..7 counts as not in the mask, so callers may pass an unset one such as
// 255.
bool InMask(int mask, int d) { return d >= 0 && d <= 7 && (mask & (1 << d)) != 0; }

// Wraps negative directions too: -1 % 8 is -1 in C++, and the added 8 brings it to 7.
int Octant(int d) { return ((d % 8) + 8) % 8; }

// A tile without a control cell, or a side other than 0 and 1, reads as no threat, which the
// callers treat like calm ground.
int CellThreat(int tile, int side) {
    const ControlCell* cell = ControlCellOfTile(tile);
    if (cell == nullptr || (side != 0 && side != 1)) return 0;
    return cell->threat[side];
}

// Null for a place off the map or an element outside 0..15; each caller has to test for it before
// reading the type.
const MapElementType* PlaceType(int tile, int element) {
    if (!IsTileOnMap(tile) || element < 0 || element > 15) return nullptr;
    return &TileElementType(tile, element);
}

// A posture is possible where its foot cost is not zero; a place off the map allows none.
bool PostureAllowed(int tile, int element, int posture) {
    const MapElementType* type = PlaceType(tile, element);
    return type != nullptr && posture >= 0 && posture <= 2 && type->footCost[posture] != 0;
}

bool IsBridgeElement(int tile, int element) {
    const MapElementType* type = PlaceType(tile, element);
    return type != nullptr && HasFlag(*type, kElemFlagBridge);
}

// Raised ground: the first flag byte's 0x04 (element flag 2).
constexpr uint32_t kElemFlagRaised = kElemFlagOpenBuilding;
// The element kind column's linear obstacle.
constexpr int kElementKindLinear = 1;

// Null when no slot is selected, the slot holds no weapon instance or the weapon type is out of
// range.
const WeaponTypeRecord* SelectedWeaponType(const BattleSoldier& s) {
    const int slot = s.weaponState.selectedSlot;
    if (slot >= kWeaponSlots) return nullptr;
    const WeaponInstance* w = FindWeaponInstance(s.weapons[slot]);
    if (w == nullptr || w->weaponType < 0 || w->weaponType >= WeaponTypeCount()) return nullptr;
    return &WeaponTypeAt(w->weaponType);
}

// The score of a posture at the place: the protection sums over the
// soldier's threat directions.
int PostureScore(const BattleSoldier& s, int tile, int element, int posture) {
    // Only directions in the soldier's own threat mask add to the two sums, so with an empty mask
    // every posture scores 1 and no posture stands out.
    long h = 0, l = 0;
    for (int k = 0; k < 8; ++k) {
        if (!InMask(s.threatMask[0], k)) continue;
        int a = 0, b = 0;
        ComputeFootProtection(s, s.slots[kBodySlot].code, tile, element, posture, k, 0, &a, &b);
        h += a;
        l += b;
    }
    // The two sums multiply, so a posture good in both beats one good in a single sum: 256 and 256
    // give 256 * 256 / 512 + 1 = 129, while 256 and 0 give 256 / 128 + 1 = 3.
    const long score = (l < 1 ? h / 128 : h * l / 512) + 1;
    return static_cast<int>(std::min<long>(score, 32767));
}

// The older pair has to be filled from the newer one before that is overwritten, or both would
// hold the present place.
void ShiftLastPositions(BattleSoldier& s) {
    s.beforeTile = s.lastTile;
    s.beforeElement = s.lastElement;
    s.lastTile = s.tile;
    s.lastElement = s.element;
}

// Used by the step search to keep a soldier from pacing back and forth between the places it has
// just left.
bool IsLastPosition(const BattleSoldier& s, int tile, int element) {
    return (tile == s.lastTile && element == s.lastElement) || (tile == s.beforeTile && element == s.beforeElement);
}

bool IsMoveCode(int code) { return code == SOL_ACT_MOVE_SLOW || code == SOL_ACT_MOVE_AVG || code == SOL_ACT_MOVE_FAST; }

}  // namespace

int PostureActionCode(int posture) {
    if (posture == kPostureProne) return SOL_ACT_PRONE;
    if (posture == kPostureCrouch) return SOL_ACT_CROUCH;
    return SOL_ACT_STAND;
}

// False when nothing was started: the posture is out of range, already held, or already being
// taken. Callers then go on to their next choice, so a running change is not restarted.
bool StartPostureChange(BattleSoldier& s, int posture) {
    if (posture < 0 || posture > 2) return false;
    const int code = PostureActionCode(posture);
    ActionSlot& a = s.slots[kBodySlot];
    if (a.code == code || s.posture == posture) return false;
    int extra;
    // The extra time depends on both ends of the change: dropping prone takes 4 from standing and
    // 3 from crouching, while getting up from prone takes 10 to a crouch and 14 to a stand.
    if (posture == kPostureProne) extra = s.posture == kPostureStand ? 4 : 3;
    else if (posture == kPostureCrouch) extra = s.posture == kPostureProne ? 10 : 0;
    else extra = s.posture == kPostureProne ? 14 : 4;
    // The soldier's physical value is its condition (0..512).
    const int physical = std::clamp<int>(s.data.attributeA, 0, 512);
    a.code = code;
    // Poor condition slows the change. At condition 256, going from standing to prone lasts (512 -
    // 256) / 128 + 4 + 2 = 8; at full condition it lasts 6.
    a.duration = (512 - physical) / 128 + extra + 2;
    a.elapsed = 0;
    a.targetTile = s.tile;
    a.targetElement = s.element;
    a.facing = s.facing;
    ++a.changeCount;
    return true;
}

// Keeps the present facing if the mask holds it, then tries the nearest spotted enemy, then the
// enemy's home direction, and last searches around the circle. The random draw happens only in
// that last case, so reordering the tests would change the game's draw sequence.
int ChooseFacingInMask(const BattleTeam& team, int facing, int mask) {
    mask &= 0xFF;
    // A mask without a direction never holds one: keep the facing.
    if (mask == 0) return facing;
    if (InMask(mask, facing)) return facing;
    // The contact's direction is returned as it is, without a test against the mask: a known enemy
    // outranks the mask.
    if (team.side == 0 || team.side == 1) {
        // The nearest enemy team it is engaged with: the row's nearest spotted one.
        if (const ContactRowHead* row = GetContactRow(team.side, team.id); row != nullptr && row->nearestSpotted >= 0) {
            const ContactGridEntry* e = GetContactEntry(team.side, team.id, row->nearestSpotted);
            if (e != nullptr && e->direction <= 7) return e->direction;
        }
    }
    const int enemy = 1 - (team.side & 1);
    // The enemy side's home direction, as the battle's entry choice set it.
    int d = SideEntryDirection(enemy);
    // An unset home direction falls back to the present facing, or to 0 if that is unset too, so
    // the search below starts from a valid direction.
    if (d > 7) d = facing >= 0 && facing <= 7 ? facing : 0;
    if (InMask(mask, d)) return d;
    const int sense = (GameRandom() & 1) ? 1 : -1;  // draw: the sense of the search for a direction in the mask
    // The mask has at least one bit here, so eight steps must meet it. With only direction 0 in
    // the mask, a start at 3 and sense 1, the search passes 4, 5, 6 and 7 and stops at 0.
    for (int i = 0; i < 8; ++i) {
        d = Octant(d + sense);
        if (InMask(mask, d)) break;
    }
    return d;
}

// Starts one stage of a turn, not the whole of it: the slot's facing is the next direction on the
// way, and later calls carry on from there. False means that nothing was started.
bool StartTurn(BattleSoldier& s, int direction) {
    BattleTeam* team = SoldierTeam(s);
    if (direction == 255) {
        // Direction 255 asks for a choice. A busy weapon slot comes first, so the body turns to
        // where the weapon points; then come the team's threatened directions, the soldier's own
        // threats (not under orders 11 and 4), and the team's facing.
        if (s.slots[kWeaponActionSlot].code != SOL_ACT_REST) direction = s.slots[kWeaponActionSlot].facing;
        else if (team != nullptr && team->threatenedDirections != 0)
            direction = ChooseFacingInMask(*team, s.facing, team->threatenedDirections);
        else if (team != nullptr && s.threatMask[0] != 0 && team->currentOrder.kind != 11 &&
                 team->currentOrder.kind != 4)
            direction = ChooseFacingInMask(*team, s.facing, s.threatMask[0]);
        else direction = team != nullptr ? team->facing : s.facing;
    }
    if (direction < 0 || direction > 7 || s.facing > 7) return false;
    if (s.facing == direction) return false;
    int next = s.facing, state = -1;
    const int steps = StepDirectionToward(s.facing, -1, direction, -1, &next, &state);
    if (steps <= 0) return false;
    ActionSlot& a = s.slots[kBodySlot];
    // The same stage is already running; starting it again would reset its elapsed time.
    if (a.code == SOL_ACT_TURN && a.facing == next) return false;
    a.code = SOL_ACT_TURN;
    a.elapsed = 0;
    // A prone soldier takes 5 however small the turn; otherwise a turn of one step takes 0 and a
    // longer one 3.
    a.duration = s.posture == kPostureProne ? 5 : (steps == 1 ? 0 : 3);
    a.targetTile = s.tile;
    a.targetElement = s.element;
    a.facing = static_cast<uint8_t>(next);
    ++a.changeCount;
    return true;
}

// The numbered steps run in order and later ones override earlier ones, so their order is part of
// the rule. The soldier's surrender and suppression 5 return at once, and nothing below can raise
// a soldier at suppression 5 from prone. Code is the move about to start, or kPostureHoldCode for
// a soldier staying where it is; the tile and element are the place the posture is for.
int ChooseSoldierPosture(const BattleTeam& team, const BattleSoldier& s, int code, int tile, int element) {
    // 1.
    if (s.kind == kKindSurrendered) return kPostureStand;
    if (s.suppression == 5) return kPostureProne;
    const MapElementType* type = PlaceType(tile, element);
    const int oc = team.orderedCommand.kind;
    const int threat = CellThreat(s.tile, team.side);
    const bool teamThreat = team.threatenedDirections != 0;

    // 2. The base choice.
    int p = kPostureProne;
    if ((s.moraleState != 2 && s.suppression != 4) || s.moveState == 2) {
        const bool low = ((oc == 10 || oc == 4) && s.moveState != 5) ||
                         (oc != 15 && type != nullptr && HasFlag(*type, kElemFlagHazard)) ||
                         (teamThreat && (s.moveState == 4 || code == SOL_ACT_MOVE_SLOW));
        p = low ? kPostureProne : std::clamp(GetOrderPosture(team), 0, 2);
    }

    // 3.
    int lowest = kPostureProne;
    if (oc == 4 || oc == 10) {
        p = kPostureProne;
    } else if (code != kPostureHoldCode) {
        // On calm ground the search in step 4 starts from standing and goes no lower than a
        // crouch, so protection alone does not make a walking soldier crawl.
        if (!teamThreat && threat <= 9 && team.spottedDirections == 0) {
            p = kPostureStand;
            lowest = kPostureCrouch;
        } else if (code != SOL_ACT_MOVE_FAST) {
            p = kPostureProne;
        }
    }

    // 4. The best protected posture from p toward the other end.
    if (code != SOL_ACT_MOVE_FAST) {
        if (code == kPostureHoldCode) p = kPostureProne;
        const int step = p == kPostureStand ? -1 : 1;
        const int end = step > 0 ? kPostureStand : lowest;
        // The posture already held wins on a plain higher score, another only if it beats the best
        // by more than a sixteenth, which spares needless changes. With a best of 160, another
        // posture needs more than 170, the held one only 161.
        int choice = p, best = 0;
        for (int g = p;; g += step) {
            if (PostureAllowed(tile, element, g)) {
                const int score = PostureScore(s, tile, element, g);
                const bool beats = g == s.posture ? score > best : score > best + best / 16;
                if (beats) {
                    choice = g;
                    best = score;
                }
            } else if (choice == g && g != end) {
                // The current choice is impossible at this place, so it moves on to the next
                // posture. The end posture is kept even if impossible, which is why StartMoveStep
                // tests the result again.
                choice = g + step;
            }
            if (g == end) break;
        }
        p = choice;
    }

    // 5. Still prone: raised ground, a sunken linear obstacle underfoot, or
    // raised ground toward a threat lets the soldier crouch.
    if (p == kPostureProne && type != nullptr) {
        if (HasFlag(*type, kElemFlagRaised)) {
            p = kPostureCrouch;
        } else if (oc != 10 && s.suppression < 4 && s.moraleState > 2) {
            // The tile and element must be the soldier's own: the linear obstacle counts only once
            // the soldier is in it, not while it is about to step there.
            if (HasFlag(*type, kElemFlagSunken) && type->kind == kElementKindLinear && tile == s.tile &&
                element == s.element) {
                p = kPostureCrouch;
            } else {
                for (int k = 0; k < 8; ++k) {
                    if (!InMask(s.threatMask[0], k)) continue;
                    int t = tile, e = element;
                    if (StepInDirection(k, &t, &e, 1) >= 0 && IsTileOnMap(t)) {
                        const MapElementType& n = TileElementType(t, e);
                        if (HasFlag(n, kElemFlagRaised) && n.heightClass >= 2) {
                            p = kPostureCrouch;
                            break;
                        }
                    }
                    // The first direction that is threatened or spotted by the team ends the
                    // search if the soldier can lie prone here. Raised ground counts only if it is
                    // met in this or a lower-numbered direction.
                    if ((InMask(team.threatenedDirections, k) || InMask(team.spottedDirections, k) || oc == 4) &&
                        type->footCost[kPostureProne] != 0)
                        break;
                }
            }
        }
    }

    // 6.
    if (s.suppression > 1 && p == kPostureStand) p = kPostureCrouch;

    // 7.
    if (code == SOL_ACT_MOVE_FAST) {
        // Fast movement is not done prone, so this replaces whatever the steps above chose:
        // upright on calm ground, otherwise crouching unless the team has surrendered.
        if (!teamThreat && threat < 10) p = kPostureStand;
        else p = team.status == kTeamSurrendered ? kPostureStand : kPostureCrouch;
    }

    // 8. Foot teams while the weapon slot aims or fires.
    if (!IsVehicleTeam(team)) {
        const int weaponCode = s.slots[kWeaponActionSlot].code;
        const int body = s.slots[kBodySlot].code;
        if ((weaponCode == SOL_ACT_AIM || weaponCode == SOL_ACT_FIRE) &&
            (body == SOL_ACT_REST || body == SOL_ACT_CROUCH)) {
            const WeaponTypeRecord* w = SelectedWeaponType(s);
            // Returns at once, so step 9 cannot change it: with such a weapon a soldier that is
            // not standing crouches, even if it was prone.
            if (w != nullptr && (w->flagByte & 0x04) != 0 && s.posture != kPostureStand) return kPostureCrouch;
            if (s.weaponState.selectedSlot == 0 && s.posture != kPostureProne) p = kPostureCrouch;
        }
    }

    // 9.
    if (p == kPostureStand && oc == 14 && team.orderedCommand.targetTeam == -1 &&
        PostureAllowed(tile, element, kPostureProne))
        p = kPostureProne;
    // Has to come last, as it also lifts the prone posture set just above. Under command 14
    // without a target team, a standing choice becomes prone, and with the nearest enemy at 10 it
    // ends as a crouch.
    if (p == kPostureProne && (s.nearestEnemy <= 10 || s.bounding != 0)) p = kPostureCrouch;
    return p;
}

// The detour's second leg goes to the centre (element 5) of the target tile,
// whatever element of it the step target is.
void ProbeSideDetours(int tile, int element, int targetTile, int /*targetElement*/, int direction, bool* clockwiseOpen,
                      bool* counterOpen) {
    *clockwiseOpen = *counterOpen = false;
    if (direction < 0 || direction > 7 || !IsTileOnMap(tile)) return;
    // Tests the neighbour on each side of the direct line; for direction 2 these are 3 and 1. A
    // side is open only if both legs have a positive cost, and a neighbour off the map leaves its
    // flag false.
    for (int sense : {1, -1}) {
        int t = tile, e = 5;
        if (StepInDirection(Octant(direction + sense), &t, &e, 0) < 0 || !IsTileOnMap(t)) continue;
        const bool open = GetStepCost(kFootClass, tile, t, element, 5) > 0 &&
                          GetStepCost(kFootClass, t, targetTile, 5, 5) > 0;
        (sense > 0 ? *clockwiseOpen : *counterOpen) = open;
    }
}

// True means the body slot is settled for this call, which includes resting on arrival or beside a
// surrender; false means no step could be started. The soldier needs a team and a valid place.
bool StartMoveStep(BattleSoldier& s, int moveCode) {
    BattleTeam* team = SoldierTeam(s);
    if (team == nullptr || !IsTileOnMap(s.tile) || s.element > 15) return false;

    // 1. The effective code.
    int code = moveCode;
    // Suppression is tested first, so a pinned soldier goes slowly even where the threat above 20
    // would make others run.
    if (s.suppression >= 3) code = SOL_ACT_MOVE_SLOW;
    else if (CellThreat(s.tile, s.side) > 20 && moveCode != SOL_ACT_MOVE_SLOW) code = SOL_ACT_MOVE_FAST;

    // 2. The short-range contact flag. A soldier that has just given itself
    // up keeps the rest its surrender started.
    const int kindBefore = s.kind;
    s.closeEngagement = UpdateShortRangeContact(s) ? 1 : 0;
    if (s.kind == kKindSurrendered && kindBefore != kKindSurrendered) return true;

    // 3. Arrived.
    if (s.tile == s.stepTargetTile && s.element == s.stepTargetElement) {
        // The move state must be 5 before the posture is chosen, because ChooseSoldierPosture
        // reads it. The waypoint index goes up only when neither a posture change nor a turn is
        // left to start, so the soldier settles before it heads for the next waypoint.
        ShiftLastPositions(s);
        s.moveState = 5;
        if (StartPostureChange(s, ChooseSoldierPosture(*team, s, kPostureHoldCode, s.tile, s.element))) return true;
        if (StartTurn(s, 255)) return true;
        if (s.waypointIndex < team->waypointCount) ++s.waypointIndex;
        ::StartRestAction(s, kBodySlot);
        return true;
    }
    if (!IsTileOnMap(s.stepTargetTile) || s.stepTargetElement > 15) return false;

    // 4. The next step.
    int stepTile = s.keptStepTile, stepElement = s.keptStepElement, stepDirection = s.keptStepDirection;
    int32_t cost = 0;
    bool gaveUpAtTarget = false;
    // A tile of -1 means no step is kept and a search is needed. Otherwise the step from an
    // earlier call is used again, and no random draw is made.
    if (stepTile == -1) {
        int d = DirectionBetween(s.tile, s.element, s.stepTargetTile, s.stepTargetElement);
        if (d < 0 || d > 7) return false;
        bool cw = false, ccw = false;
        ProbeSideDetours(s.tile, s.element, s.stepTargetTile, s.stepTargetElement, d, &cw, &ccw);
        int sense;
        if (cw && !ccw) sense = 1;
        else if (ccw && !cw) sense = -1;
        else sense = (GameRandom() & 1) ? -1 : 1;  // draw: the sense of the step search

        const bool targetBridge = IsBridgeElement(s.stepTargetTile, s.stepTargetElement);
        const bool ownBridge = IsBridgeElement(s.tile, s.element);
        const MapElementType& own = TileElementType(s.tile, s.element);
        // Starts below zero so that a first candidate whose rate rounds down to 0 can still be
        // kept.
        long bestRate = -1;
        bool kept = false, keptAlternative = false;
        int keptTile = -1, keptElement = -1, keptDirection = 255;
        int32_t keptCost = 0;
        // With no side detour open the probes fan out from the straight direction D: D, D+1, D-1,
        // D+2, D-2, D+3, D-3 for sense 1. With one open, n rises by 2 and the search goes round
        // one way only, in at most four probes.
        for (int n = 1; n <= kMaxProbes;) {
            int t = s.tile, e = s.element;
            int32_t probeCost = 0;
            int candTile = -1, candElement = -1, hint = 255;
            bool alternative = false;
            bool end = false;
            if (StepInDirection(d, &t, &e, 1) >= 0 && IsTileOnMap(t) && e >= 0 && e <= 15) {
                int altTile = t, altElement = e;
                probeCost = SoldierStepCost(s, code, t, e, &hint, &altTile, &altElement);
                if (probeCost > 0 && (altTile != t || altElement != e)) {
                    // The cost function may offer another place than the one asked for. It is
                    // taken only if it lies nearer to the step target and no bridge is involved at
                    // either end; otherwise the probe counts as blocked.
                    if (!targetBridge && !ownBridge && IsTileOnMap(altTile) &&
                        GetElementDistance(altTile, altElement, s.stepTargetTile, s.stepTargetElement, false) <
                            GetElementDistance(t, e, s.stepTargetTile, s.stepTargetElement, false)) {
                        candTile = altTile;
                        candElement = altElement;
                        alternative = true;
                    } else {
                        probeCost = 0;
                    }
                } else if (probeCost > 0) {
                    // The soldier's own cost is not enough: the plain foot cost between the two
                    // places must be positive as well.
                    if (GetStepCost(kFootClass, s.tile, t, s.element, e) > 0) {
                        candTile = t;
                        candElement = e;
                    } else {
                        probeCost = 0;
                    }
                }

                if (probeCost > 0) {
                    const MapElementType& ct = TileElementType(candTile, candElement);
                    long value = EvaluatePosition(&s, nullptr, s.tile, s.element, candTile, candElement, s.threatMask[0],
                                                  team->threatenedDirections, kStepMoveDistance, false, false, false,
                                                  false, s.posture, false);
                    long weighed = probeCost;
                    // These factors only rank the candidates; the move's duration uses the
                    // unweighted cost. At suppression 0, a value of 60 straight ahead doubles to
                    // 120, so a cost of 20 gives a rate of 6, while on hazard ground the cost
                    // counts as 160 and the rate falls to 0.
                    if (targetBridge && !HasFlag(ct, kElemFlagBridge)) weighed *= 4;
                    if (HasFlag(ct, kElemFlagHazard)) weighed *= 8;
                    if (HasFlag(ct, kElemFlagSunken) && HasFlag(own, kElemFlagSunken)) value *= 4;
                    if (n == 1) value *= 2;
                    if (HasFlag(ct, kElemFlagBuilding)) value *= 2;
                    // The step target itself is taken at once, whatever its rate and even if it is
                    // one of the last two places; otherwise the soldier might pass by its goal.
                    if (candTile == s.stepTargetTile && candElement == s.stepTargetElement) {
                        kept = true;
                        keptTile = candTile;
                        keptElement = candElement;
                        keptDirection = d;
                        keptAlternative = alternative;
                        keptCost = probeCost;
                        break;
                    }
                    const long rate = (s.suppression != 1 ? value * (s.suppression + 1) : value) / weighed;
                    if (rate > bestRate && !IsLastPosition(s, candTile, candElement)) {
                        // Past the third probe a step already kept is not replaced by a better
                        // rate, so a wide swing is used only when nothing nearer the straight line
                        // was open.
                        if (kept && n > 3) {
                            end = true;
                        } else {
                            kept = true;
                            bestRate = rate;
                            keptTile = candTile;
                            keptElement = candElement;
                            keptDirection = d;
                            keptAlternative = alternative;
                            keptCost = probeCost;
                        }
                    }
                    if (!end && n > 2 && kept) end = true;
                } else if (t == s.stepTargetTile && e == s.stepTargetElement &&
                           GetStepCost(kFootClass, s.tile, t, s.element, e) > 0 &&
                           (hint == s.posture || hint == 255)) {
                    // The step target is taken: the soldier takes cover for now.
                    s.moveState = 3;
                    gaveUpAtTarget = true;
                    end = true;
                }
            }
            if (end) break;

            // e. The next direction.
            if ((cw || ccw) && (kept || s.noProgress < 5)) {
                const bool clockwise = cw && ccw ? sense == 1 : cw;
                // One way round is held to for the whole search, so the soldier follows an
                // obstacle's edge. After five failed searches, with nothing kept in this one, the
                // fan below is used instead, in case the open side leads nowhere.
                d = Octant(d + (clockwise ? 1 : -1));
                n += 2;
            } else {
                if (s.noProgress >= 5 && (cw || ccw)) s.noProgress = 5;
                // The swing grows by one and changes side each time, which gives the widening fan
                // around the straight direction.
                d = Octant(d + sense * n);
                sense = -sense;
                n += 1;
            }
        }
        if (!kept) {
            // Counts failed searches and stops at 255 instead of wrapping to 0, which would make a
            // stuck soldier look unhindered.
            if (s.noProgress < 255) ++s.noProgress;
            return false;
        }
        stepTile = keptTile;
        stepElement = keptElement;
        stepDirection = keptDirection;
        cost = keptCost;
        // Kept for the next calls: a posture change or a turn may take this one, and the move then
        // still goes to the same place.
        s.keptStepTile = static_cast<int16_t>(keptTile);
        s.keptStepElement = static_cast<uint8_t>(keptElement);
        s.keptStepDirection = static_cast<uint8_t>(keptDirection);
        s.alternative = keptAlternative ? 1 : 0;
    } else {
        int hint = 255, altTile = stepTile, altElement = stepElement;
        cost = IsTileOnMap(stepTile) && stepElement <= 15
                   ? SoldierStepCost(s, code, stepTile, stepElement, &hint, &altTile, &altElement)
                   : 0;
        // The kept step has become impossible. Forgetting it makes the next call search again
        // instead of failing on the same place.
        if (cost < 1) {
            s.keptStepTile = -1;
            s.keptStepElement = 255;
            s.keptStepDirection = 255;
            return false;
        }
    }

    // 5. The posture for the step.
    bool started = false;
    ActionSlot& body = s.slots[kBodySlot];
    const int posture = ChooseSoldierPosture(*team, s, code, stepTile, stepElement);
    // The posture was chosen for the next place but is taken up here, so this place must allow it
    // too; if it does not, the soldier moves as it is.
    if (PostureAllowed(s.tile, s.element, posture) && StartPostureChange(s, posture)) {
        started = true;
    } else if (body.code == code && body.targetTile == stepTile && body.targetElement == stepElement) {
        // This very step is already under way, so it is left to run with its elapsed time.
        started = true;
    } else if (StartTurn(s, stepDirection)) {
        // 6. A turn toward the step first.
        started = true;
    } else {
        const int weaponCode = s.slots[kWeaponActionSlot].code;
        if ((weaponCode == SOL_ACT_AIM || weaponCode == SOL_ACT_FIRE || weaponCode == SOL_ACT_LOAD) &&
            s.posture == kPostureProne && team->orderedCommand.kind == 14) {
            ::StartRestAction(s, kBodySlot);
            // Under command 14 a prone soldier whose weapon is aiming, firing or loading lies
            // still instead of crawling on. The kept step remains for a later call.
            started = true;
        } else {
            // Only a new step restarts the clock. If just the move code changes, say from slow to
            // fast, the elapsed time stays and the new cost becomes the duration.
            if (body.code == SOL_ACT_REST || body.targetTile != stepTile || body.targetElement != stepElement) {
                ++body.changeCount;
                body.elapsed = 0;
            }
            body.code = code;
            body.targetTile = static_cast<int16_t>(stepTile);
            body.targetElement = static_cast<uint8_t>(stepElement);
            body.duration = cost;
            body.facing = static_cast<uint8_t>(stepDirection <= 7 ? stepDirection : s.facing);
            started = true;
        }
    }

    // 7. The last two positions.
    if (IsMoveCode(body.code) || gaveUpAtTarget) ShiftLastPositions(s);
    return started;
}
