/*
 * Lets a test dictate how strongly one team's fire affects another team or a place, while the real
 * calculation stays in use. The world builds eight rifle squads a side and installs its own order
 * and simulation hooks; command teams created on it borrow one of those squads when a probe arms
 * them. The probe then searches for the protection or experience at which TeamFireEffect returns
 * the wanted number, and fails the test if there is none.
 */
#include "FireWorld.h"

#include <gtest/gtest.h>

#include <memory>

#include "battle/ai/orders/BattleAIRecords.h"
#include "battle/ai/orders/CommandOrders.h"
#include "battle/ai/orders/OrderSupervision.h"
#include "battle/ai/team/CellFireMarks.h"
#include "battle/map/CellAnalysis.h"
#include "battle/map/LosCache.h"
#include "battle/map/MapGeometry.h"
#include "battle/map/MapPosition.h"
#include "battle/units/BattleRecords.h"
#include "battle/units/TeamRules.h"
#include "rules/GameRandom.h"

namespace firetest {

namespace {

// Also the most command teams a probe can arm on one side with a squad of their own.
constexpr int kArmedTeamsPerSide = 8;
constexpr int kFixtureSeed = 1944;  // the battle fixture's
constexpr int16_t kVeteranExperience = 1024;

int EffectOn(const CommandTeam* shooter, const MapPosition& from, const CommandTeam* target, int targetClass,
             const MapPosition& at) {
    return TeamFireEffect(shooter, shooter->commandClass, from, target, targetClass, at);
}

// The tile TeamFireEffect reads for a position (a cell's centre without one).
int TileOf(MapPosition p) {
    // Works on a copy, so the caller's position is not changed.
    if (p.tileIndex < 0 && p.IsCellInGrid()) p.SetSubCell(-1);
    return p.tileIndex;
}

}  // namespace

// The target must already have a battle team. Protection belongs to the target and a direction, so
// a second shooter from the same direction shares the entry, and setting his value can change the
// first one's.
void SetFireEffectByProtection(CommandTeam* shooter, const MapPosition& from, CommandTeam* target,
                               const MapPosition& at, int value) {
    BattleTeam& bt = *target->battleTeam;
    for (int d = 0; d < kDirections; ++d) bt.protectionB[d] = 32767;
    int d = DirectionBetween(TileOf(at), 5, TileOf(from), 5);
    if (d > 9) d = 9;
    // The effect falls as the protection rises: the least protection that
    // gives no more than the value.
    int lo = 0, hi = 512;
    // If 300 is the least that fits, 256 fails and lo becomes 257, 384 fits and becomes hi, and
    // the halving closes on 300.
    while (lo < hi) {
        const int mid = (lo + hi) / 2;
        bt.protectionA[d] = static_cast<int16_t>(mid);
        if (EffectOn(shooter, from, target, target->commandClass, at) <= value) hi = mid;
        else lo = mid + 1;
    }
    // The last protection tried need not be the one found, so it is written again before the
    // check.
    bt.protectionA[d] = static_cast<int16_t>(lo);
    EXPECT_EQ(EffectOn(shooter, from, target, target->commandClass, at), value)
        << "no protection gives team " << shooter->serial << " that effect on team " << target->serial;
}

BattleTeam& FireProbe::Arm(CommandTeam* t) {
    // A team already armed keeps its squad and whatever was tuned on it.
    if (t->battleTeam != nullptr) return *t->battleTeam;
    std::vector<BattleTeam*>& pool = free_[t->side];
    if (pool.empty()) {
        // Pushed from last to first, so that pop_back hands out squad 0 first.
        for (int i = kArmedTeamsPerSide - 1; i >= 0; --i) pool.push_back(&w_.f.Team(t->side, i));
    }
    BattleTeam* bt = pool.back();
    pool.pop_back();
    t->battleTeam = bt;
    bt->commandTeam = t;
    // Out of reach of every attack value: protection A alone scales the fire.
    for (int d = 0; d < kDirections; ++d) {
        bt->protectionA[d] = 512;
        bt->protectionB[d] = 32767;
    }
    // Veterans: their fire reaches every effect across the map.
    uint8_t cursor = 0;
    while (BattleSoldier* s = NextActiveTeamMember(*bt, &cursor)) s->data.experience = kVeteranExperience;
    return *bt;
}

void FireProbe::Set(CommandTeam* shooter, CommandTeam* target, int value) {
    SetAt(shooter, shooter->position, target, target->position, value);
}

void FireProbe::SetAt(CommandTeam* shooter, const MapPosition& from, CommandTeam* target, const MapPosition& at,
                      int value) {
    Arm(shooter);
    Arm(target);
    SetFireEffectByProtection(shooter, from, target, at, value);
}

// With no target team to protect, the shooter's experience is tuned instead. That also shifts his
// effect on teams, so call this before Set for the same shooter.
void FireProbe::SetOnPlace(CommandTeam* shooter, int targetClass, const MapPosition& at, int value) {
    BattleTeam& bt = Arm(shooter);
    auto effectWith = [&](int experience) {
        uint8_t cursor = 0;
        while (BattleSoldier* s = NextActiveTeamMember(bt, &cursor)) s->data.experience = static_cast<int16_t>(experience);
        return EffectOn(shooter, shooter->position, nullptr, targetClass, at);
    };
    // The effect rises with the experience: the least that gives the value.
    int lo = 0, hi = 32767;
    while (lo < hi) {
        const int mid = (lo + hi) / 2;
        if (effectWith(mid) >= value) hi = mid;
        else lo = mid + 1;
    }
    // The check also leaves the found experience on the members, since the search may have ended
    // on another.
    EXPECT_EQ(effectWith(lo), value) << "no experience gives team " << shooter->serial << " that effect on class "
                                     << targetClass;
}

// Lasting: a later Set does not make the team veterans again, because Arm returns early.
void FireProbe::Silence(CommandTeam* t) {
    BattleTeam& bt = Arm(t);
    uint8_t cursor = 0;
    while (BattleSoldier* s = NextActiveTeamMember(bt, &cursor)) s->data.experience = 0;
}

FireWorld::FireWorld() {
    for (int side = 0; side < 2; ++side)
        for (int i = 0; i < kArmedTeamsPerSide; ++i) f.AddTeam(side, battletest::kTRifleSquad);
    f.Build();
    // Seeded again so that draws made while building do not shift a test's random sequence.
    SetRandomSeed(kFixtureSeed);
    UnitHookSet set;
    set.orders = &orders;
    set.sim = &sim;
    InstallUnitHooks(set);
    AllocateCellAnalysis();
    for (CellAnalysis& cell : CurrentBattleMap().cells)
        for (auto& bits : cell.visibility) bits = std::make_unique<CellBitset>(AllocCellBitset());
    // The command layer, the AI and the refresh flag are global and would otherwise carry over
    // from an earlier test.
    CommandLayer() = CommandLayerState();
    CurrentBattleAI().Reset();
    SetCellThreatRefreshFlag(false);
}

FireWorld::~FireWorld() {
    FreeAllCommandTeams();
    // Hands the hooks back to the fixture, so that none still points to this world's own once it
    // is gone.
    UnitHookSet set;
    set.orders = &f.hooks;
    set.sim = &f.hooks;
    InstallUnitHooks(set);
    CommandLayer() = CommandLayerState();
    SetCellThreatRefreshFlag(false);
}

CommandTeam* FireWorld::Team(int side, int commandClass, int column, int row, bool real) {
    const MapPosition p = Cell(column, row);
    CommandTeam* t = CreateCommandTeam("t", side, &p, nullptr, real ? 1 : 0, commandClass, 0);
    t->controller = 0;
    t->reporting = 0;
    // Clears this one flag and keeps the others.
    t->flagsA &= ~static_cast<uint32_t>(kCmdMovable);
    return t;
}

MapPosition FireWorld::Cell(int column, int row, int sub) {
    MapPosition p;
    p.Set(column, row, sub, 5, nullptr);
    return p;
}

void FireWorld::SeeBoth(const MapPosition& a, const MapPosition& b) {
    // Covers all four pairings of the two visibility kinds, so no lookup finds the cells hidden
    // from each other.
    for (int ka = 0; ka < 2; ++ka)
        for (int kb = 0; kb < 2; ++kb) SetCellVisibleBoth(a, b, true, ka, kb);
}

}  // namespace firetest
