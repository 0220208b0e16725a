/*
 * Routes the battle code's questions about pending battles, support and the defending side to one
 * hook object: the installed one, or a built-in default that answers from the game state passed
 * in. The default methods check for null, then hand over to free functions that only read the game
 * state; the one change made here is the roster refresh in NextPendingBattle.
 */
#include "battle/sim/StrategicMapHooks.h"

#include "state/GameState.h"

namespace {
BattleStrategicHooks gLeast;
BattleStrategicHooks* gInstalled = nullptr;
}  // namespace

// Keeps the bare pointer without taking ownership, so the object must outlive its use here; null
// brings the built-in default back.
void InstallStrategicMapHooks(BattleStrategicHooks* hooks) { gInstalled = hooks; }
BattleStrategicHooks& StrategicHooks() { return gInstalled ? *gInstalled : gLeast; }
bool HasStrategicMap() { return gInstalled != nullptr; }

bool FirstPendingBattle(const GameState& gs, PendingBattle* out) {
    const int map = GameState::FirstCampaignMap(&gs);
    if (map < 0 || map >= kMapSlots || gs.scenario.mapOwner[map] == 255) return false;
    // From here on a false return can leave out partly written, so callers should read it only
    // after true.
    out->map = map;
    for (int side = 0; side < 2; ++side) {
        out->group[side] = gs.campaign.battleGroups.FirstOfSide(static_cast<uint8_t>(side));
        if (out->group[side] < 0) return false;
    }
    return true;
}

BattleSupportSides ScenarioSupportSides(const GameState& gs, int map) {
    // Per kind a bit per side: side 0 bit 0, side 1 bit 1; 3 gives "both" (2).
    int air = 0, mortar = 0, artillery = 0;
    for (int side = 0; side < 2; ++side) {
        const int32_t word = gs.scenario.supportFlags[side];
        if (word & 1) air |= 1 << side;
        if (word & 2) mortar |= 1 << side;
        // A map outside the slots loses only artillery; air and mortar don't depend on the map.
        if ((word & 4) && map >= 0 && map < kMapSlots && IsNavalMap(static_cast<int8_t>(side), static_cast<int8_t>(map)))
            artillery |= 1 << side;
    }
    // With flags 1 for side 0 and 3 for side 1, air collects 3 and gives 2, mortar collects 2 and
    // gives 1, and artillery stays 0 and gives -1.
    auto sideOf = [](int bits) { return bits == 3 ? 2 : bits == 2 ? 1 : bits == 1 ? 0 : -1; };
    return BattleSupportSides{sideOf(mortar), sideOf(air), sideOf(artillery)};
}

int HolderDefendingSide(const GameState& gs, int map) {
    if (map < 0 || map >= kMapSlots) return 255;
    const uint8_t holder = gs.scenario.mapOwner[map];
    // An owner other than 0 or 1 gives 255, the same answer as a map out of range.
    return holder == 0 ? 0 : holder == 1 ? 1 : 255;
}

bool BattleStrategicHooks::NextPendingBattle(GameState* gs, PendingBattle* out) {
    if (gs == nullptr || out == nullptr || !FirstPendingBattle(*gs, out)) return false;
    // The strategic layer fills a group's roster when it sets a battle up;
    // without it an empty mobile group is refreshed here.
    for (int side = 0; side < 2; ++side) {
        BGROUP_data_class* g = gs->campaign.battleGroups.At(out->group[side]);
        // A roster that already has teams is left alone, so forces set up earlier are kept.
        if (g != nullptr && !g->IsStatic() && g->roster.TeamCount() == 0) g->Refresh(gs);
    }
    return true;
}

bool BattleStrategicHooks::PeekPendingBattle(GameState* gs, PendingBattle* out) {
    return gs != nullptr && out != nullptr && FirstPendingBattle(*gs, out);
}

BattleSupportSides BattleStrategicHooks::GetBattleSupport(GameState* gs, int map) {
    return gs != nullptr ? ScenarioSupportSides(*gs, map) : BattleSupportSides{};
}

int BattleStrategicHooks::GetDefendingSide(GameState* gs, int map) {
    return gs != nullptr ? HolderDefendingSide(*gs, map) : 255;
}
