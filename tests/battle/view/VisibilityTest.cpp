// What the local player may see: the four predicates over the sighting
// value, side, phase and the see-enemy and full-info options; a fallen
// soldier while his fall animation plays and DrawKIA is on; the pointed
// team's label, above the team or below it near the view's top edge.
#include "battle/view/Visibility.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

// Before the units' hooks, whose ViewHooks() would hide the view's type of that name.
#include "battle/view/ViewHooks.h"

#include "../../../tools/writers/DrawingFormats.h"
#include "../BattleFixture.h"
#include "SolidSoldierSet.h"
#include "battle/units/BattleRecords.h"
#include "battle/view/AnimationRules.h"
#include "battle/view/OverlayCompositor.h"
#include "battle/view/Picking.h"
#include "battle/view/ScenePools.h"
#include "battle/view/SoldierSprites.h"
#include "battle/view/ViewState.h"
#include "core/InputState.h"
#include "core/ResourceLibrary.h"
#include "core/Settings.h"
#include "gfx/SpriteSet.h"
#include "platform/window.h"
#include "../../support/TempPath.h"

using namespace battletest;
using namespace drawing_formats;

namespace {

// The resource strings, and one animation rule: every soldier shows sequence 0.
void LoadTextsAndOneRule() {
    std::string error;
    if (!IsResourceLibraryLoaded())
        ASSERT_TRUE(LoadResourceFile(std::string(VARNOK_GAME_DIR) + "/" + kResourceFileName, &error)) << error;
    LoadOneAnimationRule();
    // Settings the tests change are written to a scratch folder.
    const std::filesystem::path folder = std::filesystem::path(ProcessTempPath("varnok-picking-settings"));
    std::filesystem::create_directories(folder);
    CheckRegistryKeyIn(folder.string());
}

struct VisibilityTest : ::testing::Test {
    BattleFixture f;

    void SetUp() override {
        f.AddTeam(0, kTRifleSquad);  // side 0 team 0: soldiers 0..4
        f.AddTeam(1, kTMGTeam);      // side 1 team 0: soldiers 0..2
        f.Build();
        ASSERT_EQ(f.Place(0, 0, 5 * 12 + 5, 5), 1);
        ASSERT_EQ(f.Place(1, 0, 8 * 12 + 5, 5), 1);
        f.units.battle.localSide = 0;
        f.units.battle.battlePhase = true;
        ResetViewState();
        ResetViewHooks();
    }
    void TearDown() override {
        ResetViewHooks();
        ResetViewState();
    }
    BattleTeam& Own() { return f.Team(0, 0); }
    BattleTeam& Enemy() { return f.Team(1, 0); }
};

TEST_F(VisibilityTest, TheFourPredicatesOverSightingPhaseAndOptions) {
    struct Case {
        int sighting;
        bool battle, seeEnemy, fullInfo;
        bool shown, label, info;
    } cases[] = {
        {-1, true, false, false, false, false, false},
        {2, true, false, false, true, false, false},
        {3, true, false, false, true, true, false},
        {4, true, false, false, true, true, true},
        {4, false, false, false, true, false, false},   // deployment: sighted, but no label or info
        {-1, false, true, false, false, false, false},  // see-enemy counts only in battle
        {3, false, true, false, true, false, false},
        {-1, true, true, false, true, true, false},
        {-1, true, false, true, false, false, true},    // full-info opens the info alone
    };
    for (const Case& c : cases) {
        BattleUnits& u = f.units;
        u.battle.battlePhase = c.battle;
        u.battle.seeEnemy[0] = c.seeEnemy;
        u.battle.fullInfo[0] = c.fullInfo;
        Enemy().spotted = static_cast<uint8_t>(c.sighting);
        EXPECT_EQ(IsTeamShownToPlayer(&Enemy()), c.shown) << c.sighting << c.battle << c.seeEnemy << c.fullInfo;
        EXPECT_EQ(IsTeamLabelShown(&Enemy()), c.label) << c.sighting << c.battle << c.seeEnemy << c.fullInfo;
        EXPECT_EQ(IsTeamInfoShown(&Enemy()), c.info) << c.sighting << c.battle << c.seeEnemy << c.fullInfo;
        // The own team is always seen, labelled and inspected.
        Own().spotted = 255;
        EXPECT_TRUE(IsTeamShownToPlayer(&Own()));
        EXPECT_TRUE(IsTeamLabelShown(&Own()));
        EXPECT_TRUE(IsTeamInfoShown(&Own()));
    }
}

TEST_F(VisibilityTest, StatusNullTeamsAndPlayableSides) {
    Enemy().spotted = 0;
    Enemy().status = kTeamSurrendered;
    EXPECT_TRUE(IsTeamShownToPlayer(&Enemy()));
    Own().status = kTeamEliminated;
    EXPECT_FALSE(IsTeamShownToPlayer(&Own()));
    EXPECT_FALSE(IsTeamShownToPlayer(nullptr));
    EXPECT_FALSE(IsTeamLabelShown(nullptr));
    EXPECT_FALSE(IsTeamInfoShown(nullptr));
    EXPECT_FALSE(IsSoldierShownToPlayer(nullptr));
    // A team whose members all left the map is neither shown nor labelled.
    for (int slot = 0; slot < 3; ++slot) f.Member(1, 0, slot).kind = kKindGone;
    Enemy().status = kTeamInPlay;
    Enemy().spotted = 4;
    EXPECT_FALSE(IsTeamShownToPlayer(&Enemy()));
    EXPECT_FALSE(IsTeamLabelShown(&Enemy()));
    EXPECT_EQ((std::vector<bool>{IsPlayableSide(-1), IsPlayableSide(0), IsPlayableSide(1), IsPlayableSide(2)}),
              (std::vector<bool>{false, true, true, false}));
}

TEST_F(VisibilityTest, AbleSoldiersBySideSightingAndCaptor) {
    BattleSoldier& enemy = f.Member(1, 0, 0);
    enemy.health = kHealthWounded;
    enemy.spotted = 0;
    EXPECT_FALSE(IsSoldierShownToPlayer(&enemy));
    enemy.spotted = 1;
    EXPECT_TRUE(IsSoldierShownToPlayer(&enemy));
    enemy.kind = kKindPrisoner;
    EXPECT_FALSE(IsSoldierShownToPlayer(&enemy));
    BattleSoldier& own = f.Member(0, 0, 1);
    own.kind = kKindSurrendered;
    own.lastTargetTeam = -1;
    EXPECT_TRUE(IsSoldierShownToPlayer(&own));
    own.lastTargetTeam = 0;  // led off by a captor
    EXPECT_FALSE(IsSoldierShownToPlayer(&own));
}

TEST_F(VisibilityTest, AFallenSoldierShowsWhileHisFallAnimationPlaysAndDrawKIAIsOn) {
    InitScenePools();
    LoadTextsAndOneRule();
    LoadSolidSoldierSet();
    CreateSoldierSpritePool();
    CreateSoldierSprites();
    BattleSoldier& s = f.Member(0, 0, 2);
    s.health = kHealthKilled;
    SpriteObject* sprite = GetSoldierSprite(s.id, s.side);
    ASSERT_NE(sprite, nullptr);
    struct Case {
        int animation;
        int drawKIA;
        bool shown;
    } cases[] = {{83, 1, false}, {84, 1, true}, {95, 1, true}, {96, 1, false}, {90, 0, false}};
    for (const Case& c : cases) {
        ClearAnimations(sprite, 1);
        AnimationRecord* r = TakeAnimationRecord();
        ASSERT_NE(r, nullptr);
        r->animationId = c.animation;
        AppendAnimation(sprite, r, 1);
        SetSetting(kSetDrawKIA, c.drawKIA);
        EXPECT_EQ(IsSoldierShownToPlayer(&s), c.shown) << c.animation << " " << c.drawKIA;
    }
    SetSetting(kSetDrawKIA, 1);
    FreeSoldierSprites();
    ReleaseScenePools();
    FreeScenePools();
    FreeAnimationRules();
    GetSpriteBank().slots[0] = SpriteSetSlot{};
}

// The label of the team under the pointer: its bottom 20 pixels above the
// team's centre, or 10 below it when the view's top edge lies 14 pixels or
// less above the centre; colour 3 while the counter modulo 32 is above 15.
TEST_F(VisibilityTest, TheLabelGoesBelowTheTeamNearTheViewsTopEdge) {
    InitScenePools();
    LoadTextsAndOneRule();
    InitOverlayPool();
    LoadSolidSoldierSet();
    CreateSoldierSpritePool();
    CreateSoldierSprites();
    SetViewMapSize(768, 768);
    std::snprintf(Own().displayName, sizeof Own().displayName, "%s", "Able");
    // With the view's top at 285 the box (268..280) lies wholly above the
    // view: nothing is drawn.
    struct Case {
        int viewTop;
        int counter;
        int items;
        int bottom;
        int colour;
    } cases[] = {{200, 15, 1, 280, 3}, {286, 31, 1, 310, 212}, {285, 0, 0, 0, 0}};
    for (const Case& c : cases) {
        PlaceView(Rect{0, 0, 640, 480}, 100, c.viewTop);
        // Every member stands at (300, 300): the team's centre.
        for (int slot = 0; slot < 5; ++slot) {
            SpriteObject* sp = GetSoldierSprite(f.Member(0, 0, slot).id, 0);
            ASSERT_NE(sp, nullptr);
            sp->x = 300;
            sp->y = 300;
            sp->spriteSet = 0;
            sp->frame = 0;
        }
        int px = 0, py = 0;
        PlatformCursorPos(&px, &py);
        SetCursorOffset(300 - 100 - px, 300 - c.viewTop - py);
        UpdatePointedUnit();
        ASSERT_EQ(GetPointedTeam(), &Own());
        ResetOverlayList();
        SetPointedLabelCounter(c.counter);
        PointedTeamLabel();
        ASSERT_EQ(OverlayItemCount(), c.items) << c.viewTop;
        if (c.items == 0) continue;
        const OverlayItem& item = *OverlayItemAt(0);
        EXPECT_EQ(std::string(item.text), "Able");
        EXPECT_EQ(item.kind, kOverlayText);
        EXPECT_EQ(item.y, c.bottom) << c.viewTop;
        EXPECT_EQ(item.colour, c.colour) << c.viewTop;
        EXPECT_EQ(item.textSize, 10);
    }
    ClearCursorOffset();
    ForgetPointedSprites();
    FreeSoldierSprites();
    FreeOverlayPool();
    ReleaseScenePools();
    FreeScenePools();
    FreeAnimationRules();
    GetSpriteBank().slots[0] = SpriteSetSlot{};
}

}  // namespace
