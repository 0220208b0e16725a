#include "battle/sim/StatusPass.h"

#include <algorithm>
#include <cassert>
#include <cstdint>
#include <cstring>
#include <string>

#include "battle/map/BattleMap.h"
#include "battle/map/ControlCells.h"
#include "battle/map/Fires.h"
#include "battle/map/MapDamage.h"
#include "battle/sim/BattleState.h"
#include "battle/sim/ContactGrid.h"
#include "battle/sim/MoraleReactions.h"
#include "battle/sim/Notifications.h"
#include "battle/sim/TeamAlert.h"
#include "battle/units/BattleRecords.h"
#include "battle/units/Fortifications.h"
#include "battle/units/SoldierRules.h"
#include "battle/units/TeamAggregates.h"
#include "battle/units/TeamMembership.h"
#include "battle/units/TeamRules.h"
#include "battle/units/UnitHooks.h"
#include "state/GameState.h"
#include "core/StateHasher.h"
#include "data/DataTables.h"
#include "rules/GameRandom.h"
#include "rules/RulesArithmetic.h"

namespace {

// Radio and notice texts of the soldier checks.
constexpr int kTextPinned = 28010;
constexpr int kTextCowering = 28421;
constexpr int kTextInspired = 28425;
constexpr int kTextSteadied = 28426;
constexpr int kTextCharging = 28427;
constexpr int kTextRallied = 28429;
constexpr int kTextWavering = 28431;
constexpr int kTextBroken = 28432;

// The team flag counters the morale check reads.
constexpr uint32_t kMarksSurprised = 0xCu;
constexpr uint32_t kMarksFiredOnByVehicles = 0x3800u;
constexpr uint32_t kMarksFlanked = 0xC000u;
constexpr uint32_t kMarksCasualties = 0x700000u;
// The second flags word's caused-casualty marks (the charging count).
constexpr uint32_t kCausedCasualtyMarks = 0x7u;

int16_t Clamp16(int v) { return static_cast<int16_t>(std::clamp(v, -32768, 32767)); }
// A value passed to COM_CheckTrait: kept as it is (an input above 512 answers
// 3 with its message), only narrowed safely.
int16_t Trait(int v) { return Clamp16(v); }

int32_t BattleClock() { return CurrentBattleUnits().battle.clock; }

// Yields a frame to the view. A frame may draw the battle but never draws
// from the game generator nor changes battle records.
void YieldFrame() {
#ifndef NDEBUG
    const uint64_t before = GameRandomDrawCount();
#endif
    Events().YieldBattleFrame();
#ifndef NDEBUG
    assert(GameRandomDrawCount() == before && "a yielded frame drew from the game generator");
#endif
}

// Sends a rate-limited message: only when more than kMessageInterval clock
// units have passed since the clock, which then takes the battle clock.
bool RateLimitAllows(int32_t* clock) {
    const int32_t now = BattleClock();
    if (now - *clock <= kMessageInterval) return false;
    *clock = now;
    return true;
}

bool IsRetreating(const BattleTeam& team) { return team.orderedCommand.kind == 3 || team.orderedCommand.kind == 2; }

// The team's contact target within `limit` (strictly nearer); the target's
// index or -1.
int ContactTargetNearerThan(const BattleTeam& team, int limit, int* distance) {
    const int target = TeamContactTarget(team, distance);
    return (target >= 0 && *distance < limit) ? target : -1;
}

// Surrenders the team when CheckTeamSurrender agrees (its captor the contact target).
bool TrySurrender(BattleTeam& team, int target, int distance) {
    if (!CheckTeamSurrender(team, team.tile, distance)) return false;
    SurrenderTeam(team, FindTeam(OpposingSide(team.side), target));
    return true;
}

BattleText NamedText(int id, const BattleSoldier& soldier) {
    BattleText text{id, {}};
    text.args.emplace_back(std::string(soldier.data.name, strnlen(soldier.data.name, sizeof soldier.data.name)));
    return text;
}

uint8_t RaiseCounter(uint8_t c, int by) { return static_cast<uint8_t>(std::min(255, c + by)); }

// The soldier's seat in its team's vehicle: its exposed flag, or -1 when it
// has no seat there.
int SeatExposure(const BattleTeam& team, const BattleSoldier& soldier) {
    const BattleVehicle* v = TeamVehicle(team);
    if (v == nullptr) return -1;
    for (int k = 0; k < kSeats; ++k)
        if (v->seats[k] == soldier.id) return v->exposed[k];
    return -1;
}

// --- the slow step ---------------------------------------------------------------------

void DecayFireThreat() {
    const BattleMap& map = CurrentBattleMap();
    const int columns = map.width / kCellTiles, rows = map.height / kCellTiles;
    for (int side = 0; side < 2; ++side) {
        for (int row = 0; row < rows; ++row) {
            for (int column = 0; column < columns; ++column) {
                ControlCell* cell = ControlCellAtCell(column, row);
                if (cell == nullptr || cell->threat[side] == 0) continue;
                int threat = cell->threat[side];
                if (threat < 1) {
                    threat = 0;
                } else if (cell->freshThreat[side] != 0) {
                    threat = threat * 3 / 4;
                    cell->freshThreat[side] = 0;
                } else {
                    threat = threat * 3 / 16;
                }
                cell->threat[side] = static_cast<int16_t>(threat);
                NotifySectorMark(row * columns + column, threat);
                if (threat < 11) cell->presence[side] = 0;
            }
        }
    }
}

void BurnFiresDown() {
    const int count = FireCount();
    for (int slot = 0; slot < count; ++slot) {
        const FireSlot* f = GetFireSlot(slot);
        if (f == nullptr || f->intensity == 0 || f->remaining % 100 != 0) continue;
        BurnFireTime(slot, 100);
        // Fires of size 0 exist: the time per level divides by at least 1.
        const int64_t perLevel = f->duration / std::max<int32_t>(f->size, 1);
        if (f->remaining <= (static_cast<int64_t>(f->intensity) - 1) * perLevel) StepFireDown(slot);
        f = GetFireSlot(slot);
        if (f != nullptr && f->tile >= 0 && (f->intensity == 0 || f->remaining <= 0)) PutOutFire(slot);
    }
    TrimFireCount();
}

// --- the fast branch -------------------------------------------------------------------

void RefreshContact() {
    for (int side = 0; side < 2; ++side) {
        const int n = TeamsInUse(side);
        for (int i = 0; i < n; ++i) UpdateContactRow(i, side);
        YieldFrame();
    }
}

// n = max(1, count / 4) entries from the rotation index (and below the
// count); the index advances by n and returns to 0 once it reaches or
// passes the count (with 9 teams: 0, 2, 4, 6, 8, then 10 back to 0). An
// index at or past the count (a restored or received state, or a side that
// lost teams) runs nothing in that pass.
template <typename F>
void RunRotation(int16_t* index, int count, F&& each) {
    if (count <= 0) {
        *index = 0;
        return;
    }
    const int n = std::max(1, count / 4);
    if (*index < 0) *index = 0;
    for (int i = *index; i < *index + n && i < count; ++i) each(i);
    const int next = *index + n;
    *index = static_cast<int16_t>(next >= count ? 0 : next);
}

void FastBranch(GameState* gameState, StatusPassState& pass) {
    RefreshContact();
    for (int side = 0; side < 2; ++side) {
        const int n = TeamsInUse(side);
        for (int i = 0; i < n; ++i) UpdateTeamAlert(TeamAt(side, i));
    }
    if (BattleClock() == 0) return;
    for (int side = 0; side < 2; ++side) {
        UpdateSideAverageMorale(side);
        RunRotation(&pass.teamRotation[side], TeamsInUse(side),
                    [&](int i) { TeamSituationUpdate(gameState, TeamAt(side, i)); });
        YieldFrame();
    }
    for (int side = 0; side < 2; ++side) {
        RunRotation(&pass.soldierRotation[side], SoldierCount(side),
                    [&](int i) { SoldierStatus(gameState, SoldierAt(side, i)); });
    }
    // The hidden fortifications of the side the local player does not play.
    if (gameState != nullptr) {
        auto* list = dynamic_cast<FortificationList*>(gameState->battle.fortifications.get());
        if (list != nullptr && list->side != CurrentBattleUnits().battle.localSide) list->UpdateRevealed();
    }
}

void BattleStart(StatusPassState& pass) {
    pass = StatusPassState{};
    UpdateSideAverageMorale(0);
    UpdateSideAverageMorale(1);
    ResetContactGrid();
    UpdateArmourBalance();
    // A fire still burning here was started by the set-up (its random map
    // damage): put it out, so that the fire levels it raised on its tile and
    // the tile to the north go with its slot. Cleared alone, they would stay
    // for the whole battle with no fire to burn them down.
    for (int slot = 0; slot < FireSlotCount(); ++slot) PutOutFire(slot);
    ResetFireTable();
    ResetMapDamageTable();
}

}  // namespace

void HashStatusPassState(StateHasher& h, const StatusPassState& s) {
    for (int side = 0; side < 2; ++side) {
        h.I16(s.teamRotation[side]);
        h.I16(s.soldierRotation[side]);
    }
    h.I32(s.lastSlowStep);
    h.I32(s.pinnedMessageClock);
    h.I32(s.moraleMessageClock);
}

int SuppressionTimer(const BattleSoldier& s) { return s.stateTimers & 0xF; }
int MoraleTimer(const BattleSoldier& s) { return (s.stateTimers >> 4) & 0xF; }
void SetSuppressionTimer(BattleSoldier& s, int value) {
    s.stateTimers = static_cast<uint8_t>((s.stateTimers & 0xF0) | std::clamp(value, 0, 15));
}
void SetMoraleTimer(BattleSoldier& s, int value) {
    s.stateTimers = static_cast<uint8_t>((s.stateTimers & 0x0F) | (std::clamp(value, 0, 15) << 4));
}

int16_t SoldierCourage(const BattleSoldier& s) { return s.data.attributeB; }

int TeamPinnedLevel(const BattleTeam& t) { return static_cast<int>((t.flags >> 28) & 0xF); }
void SetTeamPinnedLevel(BattleTeam& t, int level) {
    t.flags = (t.flags & 0x0FFFFFFFu) | (static_cast<uint32_t>(std::clamp(level, 0, 15)) << 28);
}

int SideWithoutTeams() {
    int result = kBattleRunning;
    for (int side = 0; side < 2; ++side) {
        bool any = false;
        const int n = TeamsInUse(side);
        for (int i = 0; i < n && !any; ++i) any = IsTeamActive(TeamAt(side, i));
        if (!any) result = side == 0 ? kSide0HasNoTeams : kSide1HasNoTeams;
    }
    return result;
}

int StatusPass(GameState* gameState) {
    BattleState& state = CurrentBattleState();
    StatusPassState& pass = state.statusPass;
    if (IsFirstTickCall()) {
        BattleStart(pass);
    } else {
        if (state.clockStep == 0) return kBattleRunning;
        if (BattleClock() - pass.lastSlowStep < kSlowStepInterval) {
            FastBranch(gameState, pass);
        } else {
            pass.lastSlowStep = BattleClock();
            DecayFireThreat();
            YieldFrame();
            BurnFiresDown();
            UpdateArmourBalance();
            YieldFrame();
        }
    }
    const int result = state.gameKind == 4 ? kBattleRunning : SideWithoutTeams();
    if (gameState != nullptr) gameState->battleStatus = static_cast<uint8_t>(result);
    return result;
}

// --- the soldier ------------------------------------------------------------------------

void SoldierStatus(GameState*, BattleSoldier& s) {
    if (!IsSoldierAble(s)) return;
    const int side = s.side;
    if (side == 0 || side == 1 ? CurrentBattleState().obey[side] != 0 : false) {
        if (s.suppression != 1) {
            s.suppression = 1;
            s.stunned = 0;
            UpdateSoldierProtection(s);
        }
        s.moraleState = 4;
    } else {
        UpdateSoldierMorale(s);
        SoldierSuppressionCheck(s, true);
        SoldierMoraleStateCheck(s);
    }
    WeaponJamCheck(s);
    UpdateFatigue(s);
    BattleTeam* team = SoldierTeam(s);
    if (team == nullptr) return;
    s.threatMask[0] = AIServices().TeamThreatMask(*team, nullptr, false);
    if (!IsVehicleTeam(*team) && s.moveState == 5 && s.moraleState > 3 && s.suppression == 1) {
        if (GameRandom() % 5 == 0) s.moveState = 3;  // draw: take cover anew, one in 5
    }
}

void UpdateSoldierMorale(BattleSoldier& s) {
    const BattleTeam* team = SoldierTeam(s);
    const int command = team != nullptr ? team->commandInForce : 0;
    const int d = COM_CheckTrait(s.morale, s.shock);  // draw: morale against shock (four draws)
    s.shockEffect = COM_ModifyTrait(s.shockEffect, static_cast<int16_t>(20 * d - 60));
    const int h = COM_CheckTrait(s.morale, s.fatigue);  // draw: morale against fatigue (four draws)
    s.fatigueEffect = COM_ModifyTrait(s.fatigueEffect, static_cast<int16_t>(10 * h - 30));
    s.moraleLoss = COM_ModifyTrait(s.moraleLoss, -5);
    const int16_t w = COM_ModifyTrait(s.baseMorale, Clamp16(-(s.fatigueEffect / 2) - s.shockEffect - s.moraleLoss));
    s.moraleBeforeLeadership = w;
    s.morale = COM_ModifyTrait(w, Clamp16(command * 30));
}

void SoldierSuppressionCheck(BattleSoldier& s, bool copyTeamStress) {
    BattleTeam* team = SoldierTeam(s);
    if (team == nullptr || (s.side != 0 && s.side != 1)) return;
    StatusPassState& pass = CurrentBattleState().statusPass;
    const int before = s.suppression;

    // 1. The fire threat of the soldier's cell; none behind armour.
    const ControlCell* cell = ControlCellOfTile(s.tile);
    int h = cell != nullptr ? std::clamp<int>(cell->threat[s.side], 0, 511) : 0;
    if (SeatExposure(*team, s) == 0) h = 0;
    // 2.
    if (copyTeamStress) s.shock = static_cast<int16_t>(std::clamp<int>(team->stress, 0, 511));
    // 3. Pinned and cowering members, halted members.
    int l = 0, k = 0;
    for (int slot = 0; slot < kMemberSlots; ++slot) {
        const BattleSoldier* m = MemberAt(*team, slot);
        if (m == nullptr || !IsSoldierAble(*m)) continue;
        if (m->suppression == 3) l += 1;
        if (m->suppression == 4) l += 2;
        if (m->moveState == 1) ++k;
    }
    // 4. The check is rolled first, then overruled for an inspired soldier or a quiet cell.
    const int16_t steadiness = static_cast<int16_t>(COM_ScaleByStat(s.morale, team->teamMorale, 52) / 2);
    int r = COM_CheckTrait(steadiness, static_cast<int16_t>(h));  // draw: steadiness against the cell's threat (four draws)
    if (s.moraleState > 4 || h == 0) r = 0;

    // 5.
    const bool stunned = s.suppression == 5;
    const bool single = team->status == kTeamDetached;
    switch (r) {
        case 1:
            if (SuppressionTimer(s) == 0) s.suppression = static_cast<uint8_t>(std::max(1, s.suppression - 1));
            break;
        case 2:
            if (SuppressionTimer(s) == 0 && GameRandom() % std::max<int>(s.suppression, 1) == 0)  // draw: one in the suppression state
                s.suppression = static_cast<uint8_t>(std::max(1, s.suppression - 1));
            break;
        case 3:
            break;
        case 4:
            if (!stunned) {
                SetSuppressionTimer(s, std::max(SuppressionTimer(s), 3));
                s.suppression = 2;
            }
            break;
        case 5:
            if (!stunned) {
                if (s.suppression != 3 && !single && team->threatenedDirections != 0 && l >= team->memberCount) {
                    const int was = TeamPinnedLevel(*team);
                    SetTeamPinnedLevel(*team, 4);
                    if (was == 0 && RateLimitAllows(&pass.pinnedMessageClock))
                        TeamRadioMessage(*team, BattleText{kTextPinned, {}}, 2, 5);
                }
                SetSuppressionTimer(s, std::max(SuppressionTimer(s), 7));
                s.suppression = 3;
            }
            break;
        case 6:
            if (!stunned) {
                if (s.suppression != 4 && !single && team->threatenedDirections != 0 && l > team->memberCount) {
                    const int was = TeamPinnedLevel(*team);
                    SetTeamPinnedLevel(*team, 15);
                    if (was <= 4 && RateLimitAllows(&pass.pinnedMessageClock))
                        TeamRadioMessage(*team, BattleText{kTextCowering, {}}, 2, 6);
                }
                SetSuppressionTimer(s, 15);
                s.suppression = 4;
            }
            break;
        default:  // 0
            if (SuppressionTimer(s) == 0) s.suppression = 1;
            break;
    }
    // 6. The timer runs down; a stunned soldier comes to.
    SetSuppressionTimer(s, SuppressionTimer(s) - 1);
    if (s.suppression == 5 && SuppressionTimer(s) == 0) {
        s.suppression = IsVehicleTeam(*team) ? 1 : 4;
        s.stunned = 0;
    }
    // 7.
    if (team->threatenedDirections == 0 && TeamPinnedLevel(*team) > 0 && l == 0)
        SetTeamPinnedLevel(*team, TeamPinnedLevel(*team) - 1);
    // 8. A tired team halted under a rest order plans anew.
    if (2 * k >= team->memberCount && team->averageFatigue > 340 && TeamSuppressionLevel(*team) == 0 &&
        team->currentOrder.kind == 15)
        team->flags |= kTeamReplan;
    // 9.
    if (s.suppression != before) UpdateSoldierProtection(s);
}

void SoldierMoraleStateCheck(BattleSoldier& s) {
    BattleTeam* team = SoldierTeam(s);
    if (team == nullptr || (s.side != 0 && s.side != 1)) return;
    if (IsVehicleTeam(*team) || s.suppression == 5) return;
    StatusPassState& pass = CurrentBattleState().statusPass;
    const int command = team->commandInForce;

    // 1.
    const int16_t mv = COM_ModifyTrait(s.morale, static_cast<int16_t>(team->teamMorale / 2));
    int16_t sh = s.shock;
    if (sh > 0 && team->threatened != 0) sh = COM_ModifyTrait(sh, 100);
    const ControlCell* cell = ControlCellOfTile(s.tile);
    const int count = cell != nullptr ? cell->casualties[s.side] : 0;
    sh = COM_ModifyTrait(sh, Clamp16(20 * count));
    int16_t v = static_cast<int16_t>(std::min(512, s.moraleState * mv / 4));
    v = COM_ModifyTrait(v, Clamp16(command * 30));

    // 2. A crisis: a running timer in a bad state, else a failed check -
    // unless the courage check with caused casualties, or an inspired leader,
    // turns the failed check into 0 (the rule of step 3, which then needs the
    // courage check before the crisis is decided).
    const bool causedMarks = (team->detachFlags & kCausedCasualtyMarks) != 0;
    const BattleSoldier* leader = FindSoldier(s.side, team->leader);
    const bool leaderInspired = leader != nullptr && leader->moraleState == 7;
    int r1 = 0;
    int r2 = -1;  // the courage check, once made
    bool crisis = MoraleTimer(s) > 0 && s.moraleState < 4;
    if (!crisis) {
        r1 = COM_CheckTrait(v, sh);  // draw: the morale state check (four draws)
        if (r1 >= 4) {
            r2 = COM_CheckTrait(SoldierCourage(s), sh);  // draw: courage against shock (four draws)
            if ((r2 > 3 && causedMarks) || leaderInspired) r1 = 0;
            else crisis = true;
        }
    }
    if (crisis) {
        const int r3 = COM_CheckTrait(mv, sh);  // draw: the crisis check (four draws)
        if (r3 == 4) {
            SetMoraleTimer(s, std::max(MoraleTimer(s), 3));
        } else if (r3 == 5) {
            // draw: the leadership check (four draws; none above 512, which answers 3)
            if (s.moraleState > 2 && COM_CheckTrait(Trait(command * 60), sh) > 2) {
                const int from = s.moraleState;
                s.moraleState = static_cast<uint8_t>(from - 1);
                if (s.moraleState < 4) s.battleCounters[kBreakCounter] = RaiseCounter(s.battleCounters[kBreakCounter], 1);
                if (from == 4 && command < 2 && RateLimitAllows(&pass.moraleMessageClock))
                    TeamRadioMessage(*team, NamedText(kTextWavering, s), 4, 9);
            }
            SetMoraleTimer(s, std::max(MoraleTimer(s), 7));
        } else if (r3 == 6) {
            int distance = 500;
            const int target = ContactTargetNearerThan(*team, 20, &distance);
            const uint32_t marks = kMarksSurprised | kMarksFlanked | kMarksFiredOnByVehicles | kMarksCasualties;
            if (target >= 0 && (team->flags & marks) != 0 && TeamSuppressionLevel(*team) > 1 && team->memberCount < 3 &&
                TrySurrender(*team, target, distance)) {
                // surrendered
            } else if (s.moraleState < 3) {
                const bool held = COM_RollDice() <= s.data.experience;  // draw: the experience roll (two draws)
                s.moraleState = held ? 3 : 1;
                if (s.moraleState == 1) {
                    s.battleCounters[kBreakCounter] = RaiseCounter(s.battleCounters[kBreakCounter], 2);
                    if (RateLimitAllows(&pass.moraleMessageClock)) TeamRadioMessage(*team, BattleText{kTextBroken, {}}, 3, 22);
                }
            } else {
                const bool held = COM_RollDice() <= s.data.experience;  // draw: the experience roll (two draws)
                s.moraleState = static_cast<uint8_t>(held ? 3 : s.moraleState - 2);
                if (s.moraleState < 3) s.battleCounters[kBreakCounter] = RaiseCounter(s.battleCounters[kBreakCounter], 1);
            }
            SetMoraleTimer(s, 15);
        }
        if (team->status != kTeamSurrendered && team->memberCount < 3 && s.moraleState < 4) {
            int distance = 500;
            const int target = ContactTargetNearerThan(*team, 20, &distance);
            if (target >= 0) TrySurrender(*team, target, distance);
        }
    } else {
        // 3.
        const bool casualtyMarks = (team->flags & kMarksCasualties) != 0;
        if (s.side == 0 && r1 == 1 && casualtyMarks && GameRandom() % 10 == 0) r1 = 0;  // draw: one in 10
        if (r2 < 0) r2 = COM_CheckTrait(SoldierCourage(s), sh);  // draw: courage against shock (four draws)
        if ((r2 > 3 && causedMarks) || leaderInspired) r1 = 0;
        const bool retreating = IsRetreating(*team);
        auto rally = [&] {
            s.moraleState = 4;
            SetMoraleTimer(s, std::max(MoraleTimer(s), 3));
            TeamRadioMessage(*team, NamedText(kTextRallied, s), 4, 8);
        };
        switch (r1) {
            case 0:
                if (team->threatened != 0 && !retreating && casualtyMarks) {
                    const int r4 = COM_CheckTrait(s.data.experience, s.morale);  // draw: experience against morale (four draws)
                    if (r4 == 0) {
                        s.suppression = 1;
                        if (s.moraleState == 5 || s.moraleState <= 4) {
                            const bool fromInspired = s.moraleState == 5;
                            s.moraleState = fromInspired ? 6 : 5;
                            s.battleCounters[kInspiredCounter] = RaiseCounter(s.battleCounters[kInspiredCounter], 1);
                            SetMoraleTimer(s, std::max(MoraleTimer(s), 3));
                            TeamRadioMessage(*team, NamedText(fromInspired ? kTextInspired : kTextSteadied, s), 4,
                                             fromInspired ? 3 : 2);
                        }
                    } else if ((r4 == 5 && (s.moraleState == 5 || s.moraleState == 6 || causedMarks)) ||
                               (r4 == 6 && s.moraleState != 7)) {
                        s.moraleState = 7;
                        s.battleCounters[kInspiredCounter] = RaiseCounter(s.battleCounters[kInspiredCounter], 2);
                        s.suppression = 1;
                        SetMoraleTimer(s, 15);
                        // One more soldier charging (the count in the low three bits).
                        const uint32_t charging = std::min<uint32_t>((team->detachFlags & kCausedCasualtyMarks) + 1, 7);
                        team->detachFlags = (team->detachFlags & ~kCausedCasualtyMarks) | charging;
                        TeamRadioMessage(*team, NamedText(kTextCharging, s), 4, 0);
                    }
                } else if (s.moraleState < 4 && r2 < 2 && s.shock > 0 && s.moveState == 5 && MoraleTimer(s) == 0 &&
                           !retreating) {
                    s.moraleState = 4;
                    SetMoraleTimer(s, 3);
                }
                break;
            case 1:
                if (s.moraleState <= 3 && s.moveState == 5 && !retreating) {
                    // draw: the leadership check (four draws; none above 512)
                    if (COM_CheckTrait(Trait(command * 60), sh) > 2) s.moraleState = static_cast<uint8_t>(s.moraleState + 1);
                    else rally();
                }
                break;
            case 2:
            case 3:
                if (s.moraleState <= 3 && s.moveState == 5 && !retreating) {
                    // draw: the leadership check (four draws; none above 512)
                    if (COM_CheckTrait(Trait(command * 60), sh) <= 2) rally();
                }
                break;
            default:
                break;
        }
    }
    // 4.
    SetMoraleTimer(s, MoraleTimer(s) - 1);
}

namespace {
// The team's loader, whoever he is: the soldier himself, or one no longer able.
const BattleSoldier* JamCheckLoader(const BattleSoldier& s) {
    const BattleTeam* team = SoldierTeam(s);
    return team != nullptr ? FindSoldier(s.side, team->loader) : nullptr;
}
}  // namespace

int WeaponJamStrain(const BattleSoldier& s) {
    if (s.moraleState > 3) return 0;
    const BattleSoldier* loader = JamCheckLoader(s);
    if (loader == nullptr) return 4 - s.moraleState;
    return (loader->moraleState < 4 ? 8 - loader->moraleState : 4) - s.moraleState;
}

void WeaponJamCheck(BattleSoldier& s) {
    const BattleSoldier* loader = JamCheckLoader(s);
    const int d = WeaponJamStrain(s);
    for (int slot = 0; slot < 3; ++slot) {
        WeaponInstance* w = FindWeaponInstance(s.weapons[slot]);
        if (w == nullptr || w->weaponType < 0 || w->weaponType >= WeaponTypeCount()) continue;
        const WeaponTypeRecord& type = WeaponTypeAt(w->weaponType);
        if ((w->state & kWeaponChambered) == 0 || w->wear <= 0) continue;
        int16_t skill = s.data.experience;
        if (w->crewLink >= 0 && loader != nullptr) skill = COM_ModifyTrait(skill, loader->data.experience);
        const int16_t difficulty = COM_ModifyTrait(Clamp16(512 - WeaponReliability(type)), Clamp16(10 * d + w->wear));
        const int r = COM_CheckTrait(skill, difficulty);  // draw: the jam check (four draws)
        if (r == 6) {
            w->state |= kWeaponBadlyJammed;
            Events().NetSyncWeapon(*w);
        } else if (r == 5) {
            w->state |= kWeaponJammed;
            Events().NetSyncWeapon(*w);
        }
        w->wear = static_cast<int16_t>(std::max(0, w->wear - WeaponCooling(type)));
    }
}

void UpdateFatigue(BattleSoldier& s) {
    s.fatigue = COM_ModifyTrait(s.fatigue, static_cast<int16_t>(s.exertion / 4));
    s.exertion = 0;
    if (s.mostStrenuous == SOL_ACT_REST) s.fatigue = COM_ModifyTrait(s.fatigue, -12);
    else if (s.mostStrenuous >= 2 && s.mostStrenuous <= 18) s.fatigue = COM_ModifyTrait(s.fatigue, -5);
    s.mostStrenuous = SOL_ACT_REST;
}
