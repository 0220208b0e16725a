// Carrying out finished steps of soldiers and vehicles, the towed gun, and
// hazard ground. Every draw is marked with a "draw:" comment in the order
// the rules make it.
#include "battle/sim/Movement.h"

#include <algorithm>

#include "battle/map/BattleMap.h"
#include "battle/map/MapDamage.h"
#include "battle/map/MapGeometry.h"
#include "battle/map/TileQueries.h"
#include "battle/sim/Explosions.h"
#include "battle/sim/MoraleReactions.h"
#include "battle/sim/SimHooks.h"
#include "battle/sim/StepCosts.h"
#include "battle/units/BattleNotices.h"
#include "battle/units/BattleRecords.h"
#include "battle/units/SoldierRules.h"
#include "battle/units/TeamMembership.h"
#include "battle/units/TeamRules.h"
#include "battle/units/UnitHooks.h"
#include "battle/units/VehicleGround.h"
#include "battle/units/VehicleRules.h"
#include "state/GameState.h"
#include "state/GameStateHolder.h"
#include "data/DataTables.h"
#include "rules/GameRandom.h"
#include "rules/RulesArithmetic.h"

namespace {

constexpr int kSoldierMark = 1;
constexpr int kVehicleMark = 3;
constexpr int kMudElement = 15;           // the drive step's bogged-down cue is 31 on it
constexpr int kStragglerDistance = 30;    // half-elements, without height
constexpr int kRejoinDistance = 24;       // half-elements, with height
constexpr int kExitDistance = 5;
constexpr int kRunOverCue = 45;
constexpr int kBoggedDownText = 28795;
constexpr int kBrokenDownTracksText = 28796;
constexpr int kBrokenDownText = 28836;
constexpr int kHazardText = 28797;
constexpr int kNoDirection = 9;

inline bool OnMapElement(int tile, int element) { return IsTileOnMap(tile) && element >= 0 && element <= 15; }

// One element step; false (position unchanged) when it would leave the map.
inline bool StepElement(int direction, int* tile, int* element) {
    int t = *tile, e = *element;
    if (direction < 0 || direction > 7 || StepInDirection(direction, &t, &e, 1) != 1) return false;
    *tile = t;
    *element = e;
    return true;
}

inline int OctantBetween(int t1, int e1, int t2, int e2) {
    int state = -1;
    return GetDirectionBetween(t1, e1, t2, e2, &state);
}

// The element type at a tile element; null off the map or for an id outside the table.
const MapElementType* TypeAt(int tile, int element) {
    if (!OnMapElement(tile, element)) return nullptr;
    const BattleMap& m = CurrentBattleMap();
    const int id = m.tiles[static_cast<size_t>(tile)].elementId[element];
    if (id < 0 || static_cast<size_t>(id) >= m.elements.size()) return nullptr;
    return &m.elements[static_cast<size_t>(id)];
}

inline bool IsHazardAt(int tile, int element) {
    const MapElementType* t = TypeAt(tile, element);
    return t != nullptr && HasFlag(*t, kElemFlagHazard);
}

inline int32_t BattleClock() { return CurrentBattleUnits().battle.clock; }

// The team type's clearing flag.
bool TeamClearsHazards(const BattleTeam& team) {
    const int row = team.data.teamType;
    if (team.side < 0 || team.side > 1 || row < 0 || row >= TeamTypeCount(team.side)) return false;
    return TeamTypeClearsHazards(TeamTypeAt(team.side, row));
}

inline int16_t ToInt16(int32_t v) { return static_cast<int16_t>(std::clamp<int32_t>(v, INT16_MIN, INT16_MAX)); }

inline void RaiseTally(uint8_t* counter, int amount) {
    *counter = static_cast<uint8_t>(std::min(255, *counter + amount));
}

// Crushes the element under a vehicle or a clearing team (the crushing form:
// no fire, no kind, the current clock). `log` writes the change log; a side
// crush is marked with the bridge argument. True when the element changed.
bool CrushMapElement(int tile, int element, bool log, bool sideCrush) {
    const int before = MapTileAt(tile).elementId[element];
    DamageMapElement(tile, element, -1, 0, BattleClock(), 0, 0, 1, 0, 0, log ? 1 : 0, sideCrush ? 1 : 0);
    return MapTileAt(tile).elementId[element] != before;
}

// The hazard's round: the fixed grenade instance, no direction, no shooter.
void SetOffHazard(int tile, int element, int kind, int mode) {
    FireRoundAtTile(kGrenadeInstance, 0, kind, kNoDirection, tile, element, mode, nullptr, nullptr, BattleClock(), 0);
}

void Radio(const BattleTeam& team, int text, int kind, int cue) { TeamRadioMessage(team, BattleText{text, {}}, kind, cue); }

// The second value of the change-log entry the drive step's crush just wrote.
void StampLastChangeDirection(int direction) {
    GameState* gs = GameStateHolder::Current();
    if (gs == nullptr) return;
    const int map = gs->battle.mapIndex;
    if (map < 0 || map >= kMapSlots) return;
    auto& log = gs->campaign.changeLog[static_cast<size_t>(map)];
    const int count = gs->campaign.changeCount[static_cast<size_t>(map)];
    if (count <= 0 || static_cast<size_t>(count) > log.size()) return;
    log[static_cast<size_t>(count - 1)].SetValue2(static_cast<uint8_t>(direction));
}

}  // namespace

// --- soldiers ------------------------------------------------------------------------

void SoldierMoveStep(BattleSoldier& s) {
    BattleTeam* team = SoldierTeam(s);
    const ActionSlot& slot = s.slots[kBodySlot];
    const int toTile = slot.targetTile, toElement = slot.targetElement;

    // 1. The target taken: the soldier stays (a target off the map is never entered).
    bool moves = OnMapElement(toTile, toElement);
    if (moves) {
        const int occupancy = GetOccupancyExceptSelf(toTile, toElement, s.tile, s.element, false);
        const bool isStepTarget = toTile == s.stepTargetTile && toElement == s.stepTargetElement;
        if (occupancy == 2 || ((occupancy == 1 || occupancy == 3) && isStepTarget)) moves = false;
    }
    if (moves) {
        // 2. The step.
        MoveElementOccupant(toTile, toElement, s.tile, s.element, kSoldierMark, s.side);
        s.facing = slot.facing;
        s.tile = static_cast<int16_t>(toTile);
        s.element = static_cast<uint8_t>(toElement);
        s.keptStepTile = -1;
        s.keptStepElement = 255;
        s.keptStepDirection = 255;
        UpdateSoldierProtection(s);
        if (team != nullptr) {
            UpdateTeamPosition(*team, true);
            if (IsTileOnMap(team->tile) && MapTileAt(team->tile).hinderFlag == 0) team->hazardMessage = 0;
        }

        // 3. Progress toward the step target.
        const int d = GetElementDistance(s.tile, s.element, s.stepTargetTile, s.stepTargetElement, false);
        if (d >= s.stepDistance || s.moveState == 5) {
            RaiseTally(&s.noProgress, 1);
        } else {
            if (s.stepDistance == 9999) {
                const WeaponInstance* w = SlotWeapon(s, s.weaponState.selectedSlot);
                if (w != nullptr && w->weaponType >= 0 && w->weaponType < WeaponTypeCount()) {
                    const int cls = WeaponTypeAt(w->weaponType).weaponClass;
                    if (cls == WEAP_TYPE_MG || cls == WEAP_TYPE_MORTAR) s.relocationLength = ToInt16(d);
                }
            }
            s.noProgress = 0;
            s.stepDistance = ToInt16(d);
        }

        if (team != nullptr) {
            // 4. A straggler becomes a team of its own.
            const BattleSoldier* leader = FindSoldier(team->side, team->leader);
            const bool straggles =
                GetElementDistance(s.tile, s.element, team->tile, team->element, false) > kStragglerDistance &&
                team->memberCount >= 2 && s.alternative == 0 && (leader == nullptr || leader->alternative == 0);
            if (straggles) {
                DetachSoldierAsTeam(*team, s);
            } else if (team->status == kTeamDetached && team->originTeam != -1 && (team->flags & 0x80) == 0) {
                // 5. A detached soldier near its origin team goes back into it.
                BattleTeam* origin = FindTeam(team->side, team->originTeam);
                if (origin != nullptr && origin != team && IsTeamActive(*origin) &&
                    GetElementDistance(team->tile, team->element, origin->tile, origin->element, true) <
                        kRejoinDistance) {
                    SimOrders().SetTeamMovingFlag(*origin, false);
                    TransferFirstMember(*origin, *team);
                }
            }
            team = SoldierTeam(s);
        }

        // 6. Leaving the map.
        if (team != nullptr && IsSoldierInExitZone(s, s.tile) &&
            (CanTeamExitAt(*team, team->destTile) || s.moraleState < 4)) {
            const int order = team->orderedCommand.kind;
            if ((order == 10 || order == 13 || order == 15) && OrderServices().IsTeamRouteDone(*team)) {
                SoldierLeavesBattle(s);
            } else if (s.moraleState < 4 || s.kind == kKindSurrendered || team->teamClass == 3) {
                SoldierLeavesBattle(s);
            }
            team = SoldierTeam(s);
        }
    }

    // 7. Always: the cell presence and the ground underfoot.
    if (team != nullptr) {
        UpdateCellPresence(*team);
        EnterElementEffects(*team, s.posture == 0 ? 1 : 0, s.facing, s.tile, s.element);
    }
}

// --- vehicles ------------------------------------------------------------------------

int PushSoldierAside(BattleVehicle& v, int tile, int element) {
    // 1. Sunken ground shelters its occupant; nobody there, nothing to do.
    const MapElementType* type = TypeAt(tile, element);
    if (type == nullptr || HasFlag(*type, kElemFlagSunken)) return 0;
    BattleSoldier* s = FindSoldierAt(tile, element);
    if (s == nullptr) return 0;

    // 2. The soldier tries to get out of the way.
    const bool tries = s->kind == kKindSurrendered || v.groundState == 1 || v.speed < 30 ||
                       COM_RollDice() <= s->data.experience;  // draw: the soldier sees it coming
    if (tries) {
        int d = OctantBetween(v.tile, v.element, s->tile, s->element);
        if (d < 0 || d > 7) d = GameRandom() % 8;  // draw: a way out when the vehicle is on it
        int outTile = s->tile, outElement = s->element;
        if (StepElement(d, &outTile, &outElement)) {
            int hint = 255, stepTile = outTile, stepElement = outElement;
            if (SoldierStepCost(*s, SOL_ACT_MOVE_FAST, outTile, outElement, &hint, &stepTile, &stepElement) > 0) {
                ActionSlot& body = s->slots[kBodySlot];
                body.code = SOL_ACT_MOVE_FAST;
                body.duration = 1;
                body.elapsed = 0;
                body.targetTile = static_cast<int16_t>(outTile);
                body.targetElement = static_cast<uint8_t>(outElement);
                body.facing = static_cast<uint8_t>(d);
                body.changeCount = static_cast<int16_t>(body.changeCount + 1);
                return 0;
            }
        }
        // A way out that leaves the map is no way out.
    }

    // 3. Run over.
    BattleTeam* team = SoldierTeam(*s);
    if (team == nullptr) return 0;
    const bool casualty = SetSoldierCasualtyState(*team, *s, kHealthKilled, 3);
    PlayVoiceCue(kRunOverCue, *team);
    return casualty ? 1 : 0;
}

void MoveHitchedGun(BattleTeam& team, BattleVehicle& v) {
    if (v.carriedTeam == -1) return;
    BattleTeam* gunTeam = FindTeam(team.side, v.carriedTeam);
    if (gunTeam == nullptr) return;
    BattleVehicle* gun = TeamVehicle(*gunTeam);
    if (gun == nullptr || gun == &v) return;
    gun->previousTile = gun->tile;
    gun->previousElement = gun->element;
    gun->previousSubX = gun->subX;
    gun->previousSubY = gun->subY;
    int tile = v.tile, element = v.element;
    if (OnMapElement(tile, element)) StepElement(OppositeDirection(FacingToDirection(v.mount[0].facing)), &tile, &element);
    MoveElementOccupant(tile, element, gun->previousTile, gun->previousElement, kVehicleMark, gun->side);
    gun->tile = static_cast<int16_t>(tile);
    gun->element = static_cast<uint8_t>(element);
    gun->subX = v.subX;
    gun->subY = v.subY;
    gun->mount[0].facing = static_cast<int16_t>((v.mount[0].facing + 64) % 128);
    ViewHooks().RefreshVehicleHeadings(*gunTeam);
    UpdateVehiclePlacement(*gun);
    UpdateTeamPosition(*gunTeam, true);
}

void VehicleMoveStep(BattleSoldier& driver, BattleVehicle& v) {
    BattleTeam* team = VehicleOwner(v);
    const VehicleTypeRecord* type = VehicleTypeOf(v);
    if (team == nullptr || type == nullptr) return;
    // 1. The hull's direction.
    const int o = FacingToDirection(v.mount[0].facing) & 7;

    // 2. The vehicle must be able to stand at its step target.
    const int toTile = v.nextTile, toElement = v.nextElement;
    bool canStand = false;
    if (OnMapElement(toTile, toElement)) {
        bool tooClose = false;
        int score = 100;
        const int d = OctantBetween(v.tile, v.element, toTile, toElement);
        canStand = d >= 0 && d <= 7 && CanVehicleStandAt(v, toTile, toElement, d, &tooClose, &score);
        if (!canStand) {
            const int wanted = FacingToDirection(v.mount[0].desiredFacing) & 7;
            canStand = CanVehicleStandAt(v, toTile, toElement, wanted, &tooClose, &score);
        }
    }
    if (!canStand) {
        v.speed = 0;
    } else {
        // 3. Soldiers of the other side in the way. Soldiers are counted first
        // (the vehicle's own marks around it must not hide them), and their
        // side is the soldier's own: a vehicle's marks share the element's side
        // bit, which its stand test has just written again.
        for (int k = -1; k < 8; ++k) {
            int t = toTile, e = toElement;
            if (k >= 0 && !StepElement(k, &t, &e)) continue;
            const int occupancy = GetOccupancyExceptSelf(t, e, v.tile, v.element, false);
            if (occupancy != 1 && occupancy != 2) continue;
            const BattleSoldier* there = FindSoldierAt(t, e);
            if (there == nullptr || there->side == v.side) continue;
            if (PushSoldierAside(v, t, e) == 1) RaiseTally(&driver.battleCounters[kInfantryTally], 2);
        }

        // 4. The step.
        MoveElementOccupant(toTile, toElement, v.tile, v.element, kVehicleMark, v.side);
        v.previousTile = v.tile;
        v.previousElement = v.element;
        v.previousSubX = v.subX;
        v.previousSubY = v.subY;
        v.tile = static_cast<int16_t>(toTile);
        v.element = static_cast<uint8_t>(toElement);
        v.subX = v.nextSubX;
        v.subY = v.nextSubY;
        v.plannedFacing = -1;
        if (v.carriedTeam != -1) MoveHitchedGun(*team, v);

        // 5. The ground under the vehicle and beside it (none off the map).
        const BattleMap& map = CurrentBattleMap();
        const int centreId = map.tiles[static_cast<size_t>(v.tile)].elementId[v.element];
        const MapElementType* E = TypeAt(v.tile, v.element);
        int leftTile = v.tile, leftElement = v.element, rightTile = v.tile, rightElement = v.element;
        const bool hasLeft = StepElement((o + 6) & 7, &leftTile, &leftElement);
        const bool hasRight = StepElement((o + 2) & 7, &rightTile, &rightElement);
        const MapElementType* A = hasLeft ? TypeAt(leftTile, leftElement) : nullptr;
        const MapElementType* B = hasRight ? TypeAt(rightTile, rightElement) : nullptr;
        // The values are read before anything is crushed.
        // (64-bit: the table's 32-bit values summed cannot overflow.)
        const int64_t bogE = E != nullptr ? ElementBogValue(*E) : 0;
        const int64_t bogA = A != nullptr ? ElementBogValue(*A) : 0;
        const int64_t bogB = B != nullptr ? ElementBogValue(*B) : 0;
        const int64_t wearE = E != nullptr ? ElementBreakdownValue(*E) : 0;
        const int64_t wearA = A != nullptr ? ElementBreakdownValue(*A) : 0;
        const int64_t wearB = B != nullptr ? ElementBreakdownValue(*B) : 0;
        const int mobilityClass = std::clamp(VehicleMobilityClass(*type), 0, 4);
        const int32_t centreCost = E != nullptr ? E->classCost[mobilityClass] : 0;
        const bool crushA = A != nullptr && HasFlag(*A, kElemFlagCrushable) && A->crushElement != -1;
        const bool crushB = B != nullptr && HasFlag(*B, kElemFlagCrushable) && B->crushElement != -1;

        // 6. Crushing, by vehicles that carry their crew inside.
        if (IsVehicleOnlyTeam(*team) && E != nullptr && HasFlag(*E, kElemFlagCrushable) && E->crushElement != -1) {
            if (CrushMapElement(v.tile, v.element, true, false)) StampLastChangeDirection(o);
            const auto own = [&](int t, int e) { return t == v.tile && e == v.element; };
            if (crushA && !own(leftTile, leftElement)) CrushMapElement(leftTile, leftElement, false, true);
            if (crushB && !own(rightTile, rightElement)) CrushMapElement(rightTile, rightElement, false, true);
        }

        // 7. Bogging. The ground pressure is 0..5 (the loader refuses others).
        const int64_t G = (bogA + 2 * bogE + bogB) / 4;
        const int32_t P = std::clamp(VehicleGroundPressure(*type), 0, 5);
        int32_t& s = v.groundState;
        if (G == 0 || GameRandom() % 128 <= 6 - P) {  // draw: the vehicle keeps its footing
            if (s == 1) s = 0;
            else if (s == 2) s = 1;
        } else {
            const int r = GameRandom() % 128;  // draw: the ground gives way
            if (r < G / (6 - P) && s != 2) {
                if (s == 1) {
                    s = 2;
                    Radio(*team, kBoggedDownText, 3, centreId == kMudElement ? 31 : 30);
                } else {
                    // Any other state (free, or an immobilised vehicle's 3)
                    // starts to bog; damage bit 4 still holds an immobilised one.
                    s = 1;
                }
            }
        }

        // 8. Breakdown.
        const int64_t K = (wearA + 2 * wearE + wearB) / 4;
        if (GameRandom() % 128 + mobilityClass / 2 < K) {  // draw: the drive train holds
            v.damage = static_cast<uint8_t>(v.damage | kDamageImmobilised);
            v.groundState = 3;
            v.speed = -1;
            v.movementState = 2;
            OrderServices().SetTeamMoveRate(*team, 0);
            if (mobilityClass == 4) Radio(*team, kBrokenDownTracksText, 2, 33);
            else Radio(*team, kBrokenDownText, 2, 34);
        }

        // 9. Speed toward the movement state's pace.
        const int32_t top = VehicleTopSpeed(*type);
        const int32_t a = VehicleMobility(*type);
        int32_t speed = v.speed;
        if (v.movementState == 2) {
            speed = speed > (top >> 2) ? speed - (top >> 2) : 0;
        } else {
            int32_t target;
            if (v.movementState == 4) target = top / 2;
            else if (v.movementState == 5) target = centreCost > 3 ? top / 2 : top;
            else target = IsGunTeam(*team) ? top / 3 : top / 4;
            if (v.movementState == 3) target = std::min(target, 50);
            if (speed < target) {
                if (speed < 6 * a) speed = 6 * a;
                else if (speed < top / 2) speed += 4 * a;
                else speed += a;
                speed = std::min(speed, target);
            } else {
                speed = target;
            }
        }
        v.speed = ToInt16(speed);

        // 10. Protection, placement and the team's position.
        UpdateVehiclePlacement(v);
        UpdateTeamPosition(*team, true);

        // 11. Leaving the map at the team's destination.
        const int order = team->orderedCommand.kind;
        if (CanTeamExitAt(*team, team->destTile) &&
            GetElementDistance(v.tile, v.element, team->destTile, team->destElement, false) <= kExitDistance &&
            (order == 10 || order == 13 || order == 15) && OrderServices().IsTeamRouteDone(*team)) {
            DissolveTeam(*team);
            ActionSlot& drive = driver.slots[kWeaponActionSlot];
            if (drive.code == SOL_ACT_DRIVE) drive.elapsed = drive.duration;
        }
    }

    // 12. Always: the cell presence and the ground under the hull.
    UpdateCellPresence(*team);
    EnterElementEffects(*team, v.movementState != 1 ? 1 : 0, FacingToDirection(v.mount[0].facing) & 7, v.tile,
                        v.element);
}

// --- hazard ground -------------------------------------------------------------------

void EnterElementEffects(BattleTeam& team, int flag, int direction, int tile, int element) {
    if (!OnMapElement(tile, element)) return;
    const bool clears = TeamClearsHazards(team);
    if (IsVehicleTeam(team)) {
        if (clears) CrushElement(team, flag, direction, tile, element);
        if (direction < 0 || direction > 7) return;
        int t = tile, e = element;
        if (StepElement((direction + 6) & 7, &t, &e)) CrushElement(team, flag, direction, t, e);
        t = tile;
        e = element;
        if (StepElement((direction + 2) & 7, &t, &e)) CrushElement(team, flag, direction, t, e);
        return;
    }
    if (!IsHazardAt(tile, element)) return;
    if (clears && flag == 1) {
        CrushMapElement(tile, element, true, false);
        return;
    }
    if (flag == 1) return;
    if (GameRandom() % 3 == 0) {  // draw: the hazard goes off under a soldier
        SetOffHazard(tile, element, 1, 0);
        if (team.hazardMessage == 0) {
            Radio(team, kHazardText, 1, 42);
            team.hazardMessage = 1;
        }
    }
}

void CrushElement(BattleTeam& team, int flag, int direction, int tile, int element) {
    if (!OnMapElement(tile, element)) return;
    if (TeamClearsHazards(team) && flag == 1) {
        // Two element steps ahead; a step that would leave the map is not taken.
        int t = tile, e = element;
        StepElement(direction, &t, &e);
        StepElement(direction, &t, &e);
        if (!IsHazardAt(t, e)) return;
        if (GameRandom() % 3 == 0) SetOffHazard(t, e, 1, 1);  // draw: the hazard ahead goes off
        else CrushMapElement(t, e, true, false);
        return;
    }
    if (!IsHazardAt(tile, element)) return;
    if (GameRandom() % 3 == 0) {                        // draw: the hazard under the vehicle goes off
        const int kind = GameRandom() % 3 == 0 ? 4 : 1;  // draw: what it does
        SetOffHazard(tile, element, kind, 1);
        team.hazardMessage = 0;
    } else {
        CrushMapElement(tile, element, true, false);
    }
}
