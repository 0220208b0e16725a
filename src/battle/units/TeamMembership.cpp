/*
 * Moves soldiers between team records and carries the consequences of losing them. A casualty runs
 * from SetSoldierCasualtyState into RemoveSoldierFromTeam, which shares out weapons, pulls
 * detached soldiers together through TransferFirstMember and settles the fate of a crewless
 * vehicle. DetachSoldierAsTeam splits one soldier off and leaves two links, originTeam on the new
 * record and ridersAway on the old one, which the later merging and surrender code follows.
 * Membership, roles and derived team values must agree, so changes to the first are followed by
 * role reassignment and a recompute.
 */
#include "battle/units/TeamMembership.h"

#include <algorithm>
#include <cassert>
#include <cstring>

#include "battle/map/BattleMap.h"
#include "battle/map/ControlCells.h"
#include "battle/map/MapGeometry.h"
#include "battle/map/TileQueries.h"
#include "battle/units/BattleNotices.h"
#include "battle/units/Boarding.h"
#include "battle/units/CommandTeams.h"
#include "battle/units/SoldierRules.h"
#include "battle/units/TeamAggregates.h"
#include "battle/units/TeamEngagement.h"
#include "battle/units/TeamRoles.h"
#include "battle/units/TeamRules.h"
#include "battle/units/UnitHooks.h"
#include "state/DataLineFields.h"

namespace {
bool CacheRebuild() { return InCacheRebuild(); }

void Recompute(BattleTeam& t) {
    UpdateTeamPosition(t, true);
    UpdateTeamAggregates(t);
    UpdateTeamMorale(t);
}

// A soldier leaving its team stops bounding forward, and the team's count of
// bounding members (kept by the movement AI) drops with it, never below 0.
void LeaveBounding(BattleTeam& t, BattleSoldier& s) {
    if (s.bounding == 0) return;
    s.bounding = 0;
    if (t.bounding > 0) --t.bounding;
}

bool IsLeaderKind(int kind) { return kind == 1 || kind == 3 || kind == 4 || kind == 5; }
}  // namespace

// A record is free when its teamType is -1. The index found may lie past the count in use, so
// DetachSoldierAsTeam follows up with CoverTeamRecord.
int FindFreeTeamRecord(int side) {
    const int n = TeamSlotCount(side);
    for (int i = 0; i < n; ++i)
        if (TeamAt(side, i).data.teamType == -1) return i;
    return -1;
}

void CoverTeamRecord(int side, int slot) {
    SideUnits& u = CurrentBattleUnits().sides[side];
    // The count only grows: with 12 in use, covering slot 14 makes it 15, while covering slot 5
    // changes nothing.
    if (slot >= u.teamsInUse) u.teamsInUse = static_cast<int16_t>(slot + 1);
}

bool AddSoldierToTeam(BattleTeam& team, BattleSoldier& s) {
    int slot = s.teamSlot;
    // The soldier's previous slot is reused if it is free. DetachSoldierAsTeam keeps the same slot
    // index in the new record, so a returning soldier normally gets its old place back.
    if (slot < 0 || slot >= kMemberSlots || team.data.members[slot] != -1) {
        slot = -1;
        for (int k = 0; k < kMemberSlots; ++k)
            if (team.data.members[k] == -1) {
                slot = k;
                break;
            }
    }
    assert(slot != -1 && "a team without a free member slot was given a soldier");
    if (slot == -1) return false;
    team.data.members[slot] = s.id;
    s.teamSlot = static_cast<int8_t>(slot);
    s.team = team.id;
    if (s.homeTeam == team.id) s.homeTeam = -1;
    if (IsLeaderKind(s.kind)) {
        const BattleSoldier* leader = FindSoldier(team.side, team.leader);
        // Rank is compared as a signed byte, and only a strictly higher rank displaces a leader
        // who can be found; on equal rank the present one stays.
        if (leader == nullptr || static_cast<int8_t>(leader->data.rank) < static_cast<int8_t>(s.data.rank)) team.leader = s.id;
    }
    // The newcomer heads for the waypoint after the team's current one, capped at the count: with
    // 3 waypoints, team index 1 gives 2, and team index 3 stays 3.
    s.waypointIndex = team.waypointCount == 0 ? 0 : static_cast<int16_t>(std::min<int>(team.waypointCount, team.waypointIndex + 1));
    ReassignTeamRoles(team, -1);
    if (!CacheRebuild()) Recompute(team);
    return true;
}

// Takes the member in the lowest occupied slot of one team into the other. Once the source has no
// members left its record is reset, so a caller must not rely on its former contents afterwards.
void TransferFirstMember(BattleTeam& to, BattleTeam& from) {
    int slot = -1;
    for (int k = 0; k < kMemberSlots; ++k)
        if (from.data.members[k] != -1) {
            slot = k;
            break;
        }
    if (slot == -1) return;
    BattleSoldier* s = FindSoldier(from.side, from.data.members[slot]);
    from.data.members[slot] = -1;
    from.memberCount = static_cast<int16_t>(from.memberCount - 1);
    if (s != nullptr) {
        // The carrying team's first member moves, whoever it is (not
        // necessarily the rider whose entry led here); kept as designed.
        AddSoldierToTeam(to, *s);
        // The soldier is a member again, so its away entry is cleared; otherwise it would be
        // listed both as present and as detached.
        for (int16_t& r : to.ridersAway)
            if (r == s->id) r = -1;
        s->stepDistance = s->relocationLength = 9999;
        s->progressFlag = 0;
    }
    bool empty = true;
    for (int16_t m : from.data.members)
        if (m != -1) empty = false;
    if (empty) InitBattleTeam(from.id, from.side);
}

BattleTeam* DetachSoldierAsTeam(BattleTeam& team, BattleSoldier& s) {
    const int record = FindFreeTeamRecord(team.side);
    // Checked before anything is altered, so running out of records leaves the team exactly as it
    // was.
    if (record == -1) return nullptr;  // no free record: the soldier stays where it is
    if (s.id == team.gunner || s.id == team.loader || s.id == team.thirdRole) {
        if (s.id == team.gunner) team.gunner = -1;
        if (s.id == team.loader) team.loader = -1;
        if (s.id == team.thirdRole) team.thirdRole = -1;
        ReassignTeamRoles(team, s.id);
    }
    if (s.id == team.fourthRole) team.fourthRole = -1;
    if (s.id == team.leader) team.leader = -1;
    int slot = s.teamSlot;
    if (slot < 0 || slot >= kMemberSlots || team.data.members[slot] != s.id) {
        slot = -1;
        for (int k = 0; k < kMemberSlots; ++k)
            if (team.data.members[k] == s.id) slot = k;
    }
    if (slot == -1) return nullptr;
    LeaveBounding(team, s);
    team.data.members[slot] = -1;
    // The away entry uses the slot just vacated. SurrenderTeam and RemoveSoldierFromTeam find
    // detached soldiers through it.
    team.ridersAway[slot] = s.id;

    // The record is initialised before any field is filled in, since a later reset would wipe the
    // copied values.
    InitBattleTeam(record, team.side);
    CoverTeamRecord(team.side, record);
    BattleTeam& n = TeamAt(team.side, record);
    n.data.members[slot] = s.id;
    n.data.teamType = team.data.teamType;
    n.teamClass = team.teamClass;
    n.status = s.kind == kKindSurrendered ? kTeamSurrendered : kTeamDetached;
    n.spotted = s.spotted;
    const std::string name = SoundHooks().Text(28772, {team.data.name});
    CopyBounded(n.data.name, sizeof n.data.name, name.c_str());
    CopyBounded(n.displayName, sizeof n.data.name, name.c_str());
    n.flags = team.flags;
    n.detachFlags = team.detachFlags;
    n.moralePenalty = team.moralePenalty;
    n.currentOrder = team.currentOrder;
    n.orderedCommand = team.orderedCommand;
    n.aiOrder = team.aiOrder;
    n.destTile = team.destTile;
    n.destElement = team.destElement;
    // This link lets RemoveSoldierFromTeam send the last member's entry back to the team it came
    // from.
    n.originTeam = team.id;
    n.memberCount = 1;
    n.waypointCount = team.waypointCount;
    for (int w = 0; w < kWaypoints; ++w) n.waypoints[w] = team.waypoints[w];
    s.team = n.id;
    s.progressFlag = 0;
    s.stepDistance = s.relocationLength = 9999;

    Recompute(n);
    // Both firepower tables are filled before NetSyncTeamFull, so the new team is announced with
    // its values in place.
    ComputeTeamFirepowerByRange(n, 0, n.firepowerBySoldiers);
    ComputeTeamFirepowerByRange(n, 1, n.firepowerByArmour);
    Events().NetSyncTeamFull(n);
    Recompute(team);
    return &n;
}

// Handles the loss of a soldier according to how many members the team had, the lost one included.
// The last member of a detached team goes back to its origin team, the last member of another team
// causes detached soldiers to be called in, and in larger teams the others take over equipment.
// From then on work continues on the team that remains relevant, which may be the origin.
void RemoveSoldierFromTeam(BattleTeam& team, BattleSoldier& s) {
    LeaveBounding(team, s);
    for (int16_t BattleTeam::*role : {&BattleTeam::gunner, &BattleTeam::thirdRole, &BattleTeam::loader, &BattleTeam::fourthRole})
        if (team.*role == s.id) team.*role = -1;
    BattleTeam* recomputed = &team;
    if (team.memberCount == 1) {
        if (BattleTeam* origin = FindTeam(team.side, team.originTeam)) {
            TransferFirstMember(*origin, team);
            // The detached record may just have been reset, so the remaining steps must use the
            // origin team instead.
            recomputed = origin;
        } else {
            for (int k = 0; k < kMemberSlots; ++k) {
                BattleSoldier* rider = FindSoldier(team.side, team.ridersAway[k]);
                if (rider == nullptr) continue;
                BattleTeam* carrier = SoldierTeam(*rider);
                // Each away entry is read afresh, because a transfer clears the entry of the
                // soldier it brought back.
                if (carrier != nullptr && carrier != &team) TransferFirstMember(team, *carrier);
            }
        }
    } else if (team.memberCount >= 2) {
        const int count = team.memberCount;
        const bool foot = !IsVehicleTeam(team);
        for (int k = 0; k < kMemberSlots; ++k) {
            BattleSoldier* m = MemberAt(team, k);
            if (m == nullptr || m == &s) continue;
            // The shock is divided by the head count including the casualty: a rating of 60 in a
            // team of 4 passes (60 + 100) / 4 = 40 to each remaining member.
            m->alarm = static_cast<int16_t>(ModifyTrait(m->alarm, (s.data.combinedRating + 100) / count));
            if (!foot || !IsSoldierAble(*m)) continue;
            for (int slot = 0; slot < kCarriedWeaponSlots; ++slot) {
                WeaponInstance* own = SlotWeapon(*m, slot);
                WeaponInstance* theirs = SlotWeapon(s, slot);
                if (theirs == nullptr) continue;
                // With matching weapons each able member takes one item of every kind still in
                // stock. If 2 of a kind are left for 3 such members, the first two in slot order
                // get one each.
                if (own != nullptr && own->weaponType == theirs->weaponType) {
                    for (int kind = 0; kind < kKinds; ++kind)
                        if (s.stock[slot][kind] > 0) {
                            --s.stock[slot][kind];
                            ++m->stock[slot][kind];
                        }
                } else if (own == nullptr) {
                    // The first able member with this slot empty takes the weapon and whatever
                    // stock remains. The casualty's slot is emptied and the holder rewritten, so
                    // that the weapon has one owner.
                    m->weapons[slot] = s.weapons[slot];
                    s.weapons[slot] = -1;
                    theirs->holder = m->id;
                    theirs->holderSide = m->side;
                    for (int kind = 0; kind < kKinds; ++kind) {
                        m->stock[slot][kind] = s.stock[slot][kind];
                        s.stock[slot][kind] = 0;
                    }
                }
            }
        }
        // Roles are reassigned after the hand-over, when the weapons already have their new
        // holders.
        if (foot) ReassignTeamRoles(team, s.id);
    }
    if (!IsVehicleOnlyTeam(*recomputed) && IsTileOnMap(s.tile) && s.element < 16) RemoveElementOccupant(s.tile, s.element, 1);
    if (IsVehicleTeam(*recomputed)) {
        BattleVehicle* v = TeamVehicle(*recomputed);
        bool crewLeft = false;
        if (v != nullptr)
            for (int16_t seat : v->seats) {
                const BattleSoldier* c = FindSoldier(v->side, seat);
                if (c != nullptr && IsSoldierAble(*c)) crewLeft = true;
            }
        // One able soldier in any seat keeps the vehicle manned and the crew is reassigned. With
        // none, the team dismounts and the vehicle is marked abandoned.
        if (crewLeft) {
            AssignVehicleCrew(*recomputed);
        } else if (v != nullptr) {
            DismountTeam(*recomputed);
            v->damage |= kDamageAbandoned;
            recomputed->status = kTeamDestroyed;
        }
    }
    AIServices().StartRestAction(s, kBodySlot);
    AIServices().StartRestAction(s, kWeaponActionSlot);
    Recompute(*recomputed);
    // Tested after the recompute, so that it sees the updated count rather than the one the
    // branches above began with.
    if (recomputed->memberCount == 0) {
        ComputeTeamFirepowerByRange(*recomputed, 0, recomputed->firepowerBySoldiers);
        ComputeTeamFirepowerByRange(*recomputed, 1, recomputed->firepowerByArmour);
        recomputed->commandInForce = 0;
        OrderServices().ReleaseTeamCommand(*recomputed);
        PlayVoiceCue(39, *recomputed);
    }
}

// Applies a worse health state and returns true only when the soldier is lost to its team. A wound
// returns false, as does a call that would not worsen the state or that concerns a soldier already
// incapacitated.
bool SetSoldierCasualtyState(BattleTeam& team, BattleSoldier& s, int newHealth, int notice) {
    const int previous = s.health;
    if (previous >= kHealthIncapacitated || newHealth <= previous) return false;
    if (newHealth >= kHealthIncapacitated) {
        if (newHealth == kHealthKilled) {
            s.suppression = 1;
            s.moraleState = 4;
        } else {
            s.suppression = 4;
            s.moraleState = 2;
        }
        const int rank = static_cast<int8_t>(s.data.rank);
        if (s.id == team.leader && rank >= 2) {
            team.leader = -1;
            ShockTeamMorale(team, s.data.combinedRating, newHealth);
            // Rank 2 gives cue 12, ranks 3 to 5 give 13, 6 and 7 give 14, and 8 upward gives 15.
            const int cue = rank >= 8 ? 15 : rank >= 6 ? 14 : rank >= 3 ? 13 : 12;
            TeamRadioMessage(team, BattleText{newHealth == kHealthKilled ? 28770 : 28771, {s.data.name}}, 1, cue);
            OrderServices().EndTeamCurrentOrder(team, 2);
        }
    }
    s.health = static_cast<uint8_t>(newHealth);
    s.data.attributeA = newHealth == kHealthKilled ? 0 : static_cast<int16_t>(ModifyTrait(s.data.attributeA, -40 * newHealth));
    if (newHealth == kHealthWounded) return false;
    s.posture = 0;
    team.flags |= kTeamCasualtyBits;
    RemoveSoldierFromTeam(team, s);
    if (ControlCell* cell = ControlCellOfTile(s.tile)) ++cell->casualties[s.side & 1];
    // The threat is recorded for the opposing side and grows with rank: rank 4 adds 4 * 5 + 50 =
    // 70.
    SimServices().AddFireThreatToCell(s.tile, OpposingSide(s.side), static_cast<int8_t>(s.data.rank) * 5 + 50);
    s.weaponState.selectedSlot = 255;
    NotifySoldierCasualty(s, previous, CurrentBattleUnits().battle.clock + 1, notice);
    return true;
}

void DissolveTeam(BattleTeam& team) {
    bool anyLeft = false;
    for (int k = 0; k < kMemberSlots; ++k) {
        BattleSoldier* s = MemberAt(team, k);
        if (s == nullptr || !IsSoldierAble(*s)) continue;
        SoldierLeavesBattle(*s);
        anyLeft = true;
    }
    // A call that still found able soldiers ends here; the team is marked eliminated only by a
    // call that finds none.
    if (anyLeft) return;
    if (team.status != kTeamDetached) TeamRadioMessage(team, BattleText{19404, {}}, 4, 36);
    team.status = kTeamEliminated;
    OrderServices().EndTeamCurrentOrder(team, 11);
    if (team.commandTeam != nullptr) {
        // The link is cut from both ends so that the command team does not keep pointing at an
        // eliminated team.
        team.commandTeam->battleTeam = nullptr;
        team.commandTeam = nullptr;
    }
}

void SurrenderTeam(BattleTeam& team, BattleTeam* captor) {
    if (team.status == kTeamEliminated || team.status == kTeamDestroyed || IsVehicleTeam(team)) return;
    for (int k = 0; k < kMemberSlots; ++k)
        if (BattleSoldier* s = MemberAt(team, k); s != nullptr && IsSoldierAble(*s)) SurrenderSoldier(*s, captor, true);
    // Detached soldiers give up along with their team, but without a captor being passed for them.
    for (int k = 0; k < kMemberSlots; ++k)
        if (BattleSoldier* s = FindSoldier(team.side, team.ridersAway[k]); s != nullptr && IsSoldierAble(*s))
            SurrenderSoldier(*s, nullptr, true);
    team.status = kTeamSurrendered;
    UpdateTeamAggregates(team);
    OrderServices().ReleaseTeamCommand(team);
    TeamRadioMessage(team, BattleText{28776, {}}, 1, 11);
}

// Tests whether a team is ready to give up and, if so, surrenders its active neighbours. The team
// itself is not surrendered here; the true result leaves that to the caller.
bool CheckTeamSurrender(BattleTeam& team, int tile, int pressure) {
    if (team.status == kTeamSurrendered || team.status == kTeamEliminated || team.status == kTeamDestroyed ||
        IsVehicleTeam(team))
        return false;
    BattleTeam* enemy = FindTeam(OpposingSide(team.side), SimServices().FacedEnemy(team.side, team.id));
    if (enemy == nullptr) return false;
    // The third is an integer division: a team of 8 needs an enemy of at least 2, and a team of 2
    // sets no minimum.
    if (enemy->memberCount < team.memberCount / 3 || enemy->status == kTeamSurrendered) return false;
    // Pressure below 50 passes anywhere, 50 to 79 only while the team stands on the given tile,
    // and 80 or more not at all.
    if (pressure >= 50 && !(team.tile == tile && pressure < 80)) return false;
    const bool underFire = (team.flags & 0xCC000) != 0 || (team.flags & 0x7C) != 0;
    if (!underFire && team.averageMorale >= 128) return false;
    if (!(TeamSuppressionLevel(team) > 1 || team.averageMorale < 102)) return false;
    const int n = TeamsInUse(team.side);
    // The first pass only looks, so one steady neighbour can veto before any team has surrendered.
    // Off-map teams count as near, because their distance is reported as 0.
    for (int i = 0; i < n; ++i) {
        BattleTeam& o = TeamAt(team.side, i);
        if (&o == &team || !IsTeamActive(o) || TeamElementDistance(team, o) > 20) continue;
        if (TeamSuppressionLevel(o) <= 1 || o.teamMorale > 256) return false;
    }
    for (int i = 0; i < n; ++i) {
        BattleTeam& o = TeamAt(team.side, i);
        if (&o == &team || !IsTeamActive(o) || TeamElementDistance(team, o) > 20) continue;
        SurrenderTeam(o, enemy);
    }
    return true;
}
