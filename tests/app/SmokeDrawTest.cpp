// A smoke round's cloud in a battle started the game's way (the front end's
// Start and Begin on the demo single battle, the layers' hooks as at
// start-up): the round lands as map damage, the damage's fire request starts
// a fire slot, and the slot's effect (the cloud, effect kind 0 with the slot's
// size) is started on the view with its light. With VARNOK_SHOT_DIR set the
// frame is written there as smoke.png.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "../support/PixelImage.h"
#include "../support/ScriptedBattle.h"
#include "battle/map/BattleMap.h"
#include "battle/map/Fires.h"
#include "battle/sim/Explosions.h"
#include "battle/view/BattleViewSteps.h"
#include "battle/view/EffectManager.h"
#include "battle/view/ViewState.h"
#include "data/DataTables.h"
#include "ui/ScreenManager.h"

namespace {

class SmokeDraw : public ScriptedDemoBattle {};

// A weapon instance that fires smoke.
int SmokeWeapon() {
    for (int i = 0; i < WeaponInstanceCount(); ++i) {
        const WeaponInstance* w = FindWeaponInstance(i);
        if (w == nullptr || w->weaponType < 0 || w->weaponType >= WeaponTypeCount()) continue;
        const WeaponTypeRecord& type = WeaponTypeAt(w->weaponType);
        if (WeaponHasKind(type, kSmokeKind)) return i;
    }
    return -1;
}

int BurningSlots() {
    int n = 0;
    for (int i = 0; i < kFireSlots; ++i)
        if (const FireSlot* f = GetFireSlot(i); f != nullptr && f->tile != -1 && f->intensity != 0) ++n;
    return n;
}

}  // namespace

TEST_F(SmokeDraw, ASmokeRoundsCloudIsStartedOnTheView) {
    StartDemoBattle();
    EndDeployment();
    RunPasses(2);
    const int weapon = SmokeWeapon();
    ASSERT_GE(weapon, 0) << "the demo battle has a weapon that fires smoke";
    ASSERT_NE(BattleEffects(), nullptr);

    // Into the middle of the view.
    const Rect view = GetViewState().viewScreen;
    ViewPoint p;
    ScreenToMap((view.left + view.right) / 2, (view.top + view.bottom) / 2, &p);
    int tile = 0, element = 0;
    PointToTileElement(p.x, p.y, &tile, &element);
    ASSERT_TRUE(IsTileOnMap(tile));
    const int slotsBefore = BurningSlots();
    const size_t effectsBefore = BattleEffects()->LiveCount();
    const int32_t clock = CurrentBattleUnits().battle.clock;
    ASSERT_TRUE(FireRoundAtTile(weapon, 300, kSmokeKind, 8, tile, element, 2, nullptr, nullptr, clock, 0));
    // The damage is released when its time comes (10 clock units on).
    while (CurrentBattleUnits().battle.clock <= clock + 12) RunPasses(1);
    EXPECT_GT(BurningSlots(), slotsBefore) << "the smoke round started no fire slot";
    EXPECT_GT(BattleEffects()->LiveCount(), effectsBefore) << "the cloud's effect was not started on the view";

    RunPasses(5);
    RenderFrame();
    if (const char* dir = std::getenv("VARNOK_SHOT_DIR"))
        WritePngFile(std::string(dir) + "/smoke.png", CaptureBackBuffer(0, 0, kDesignWidth, kDesignHeight));
}
