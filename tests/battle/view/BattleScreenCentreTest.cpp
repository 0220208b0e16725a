// The team centre of the battle screen's centring: the mean point of the
// members' sprites that are active and shown, else of the inactive ones,
// else none.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

// Before the units' hooks, whose ViewHooks() would hide the view's type of that name.
#include "battle/view/ViewHooks.h"

#include "../../../tools/writers/DrawingFormats.h"
#include "../BattleFixture.h"
#include "battle/map/MapServiceHooks.h"
#include "battle/units/BattleRecords.h"
#include "battle/units/UnitHooks.h"
#include "battle/view/AnimationRules.h"
#include "battle/view/BattleScreen.h"
#include "battle/view/ScenePools.h"
#include "battle/view/SoldierSprites.h"
#include "battle/view/ViewState.h"
#include "core/ResourceLibrary.h"
#include "core/Settings.h"
#include "gfx/SpriteSet.h"
#include "SolidSoldierSet.h"

using namespace battletest;
using namespace drawing_formats;

namespace {

struct BattleScreenCentre : ::testing::Test {
    std::unique_ptr<BattleFixture> f = std::make_unique<BattleFixture>();

    void SetUp() override {
        std::string error;
        if (!IsResourceLibraryLoaded()) {
            ASSERT_TRUE(LoadResourceFile(std::string(VARNOK_GAME_DIR) + "/" + kResourceFileName, &error)) << error;
        }
        LoadOneAnimationRule();
        f->AddTeam(0, kTRifleSquad);  // side 0 team 0: soldiers 0..4
        f->AddTeam(1, kTMGTeam);      // side 1 team 0: soldiers 0..2
        f->Build();
        ASSERT_EQ(f->Place(0, 0, 5 * 12 + 5, 5), 1);
        ASSERT_EQ(f->Place(1, 0, 14, 6), 1);
        f->units.battle.localSide = 0;
        f->units.battle.battlePhase = true;
        f->units.battle.setupPhase = false;
        MapServiceHooks roles;
        roles.net.isNetworkJoiner = [] { return false; };
        InstallMapServiceHooks(roles);
        ResetViewState();
        SetViewMapSize(768, 768);
        PlaceView(Rect{0, 0, 640, 480}, 0, 0);
        LoadSolidSoldierSet();
        InitScenePools();
        CreateSoldierSpritePool();
        CreateSoldierSprites();
    }
    void TearDown() override {
        FreeSoldierSprites();
        ReleaseScenePools();
        FreeScenePools();
        FreeSpriteBankSlot(&GetSpriteBank(), 0);
        ResetMapServiceHooks();
        ResetViewState();
        f.reset();
        ResetUnitHooks();
    }
    void Put(BattleSoldier& s, int x, int y) {
        SpriteObject* sprite = GetSoldierSprite(s.id, s.side);
        ASSERT_NE(sprite, nullptr);
        sprite->x = x;
        sprite->y = y;
    }
};

}  // namespace

TEST_F(BattleScreenCentre, MeanOfShownActiveMembersElseOfInactiveOnes) {
    const int points[5][2] = {{100, 100}, {110, 100}, {120, 130}, {130, 100}, {140, 110}};
    for (int slot = 0; slot < 5; ++slot) Put(f->Member(0, 0, slot), points[slot][0], points[slot][1]);
    ViewPoint p;
    ASSERT_TRUE(GetTeamCentre(&f->Team(0, 0), &p));
    EXPECT_EQ(p, (ViewPoint{120, 108}));
    f->Member(0, 0, 4).health = 4;  // killed: left out while others are active
    ASSERT_TRUE(GetTeamCentre(&f->Team(0, 0), &p));
    EXPECT_EQ(p, (ViewPoint{115, 107}));  // 460 / 4 and 430 / 4, truncated

    // The enemy team, not spotted: no active member is shown ...
    for (int slot = 0; slot < 3; ++slot) {
        f->Member(1, 0, slot).spotted = 0;
        Put(f->Member(1, 0, slot), 200 + 10 * slot, 300);
    }
    EXPECT_FALSE(GetTeamCentre(&f->Team(1, 0), &p));
    // ... so its inactive members give the point.
    f->Member(1, 0, 2).health = 3;
    ASSERT_TRUE(GetTeamCentre(&f->Team(1, 0), &p));
    EXPECT_EQ(p, (ViewPoint{220, 300}));
    EXPECT_FALSE(GetTeamCentre(nullptr, &p));
}
