// The inset map leaves a click over a unit sprite of the view to the view:
// the press is not taken and the view does not move. A rifle squad stands
// under the inset at map (88, 88); the view shows the map from its origin.
#include <gtest/gtest.h>

// Before the units' headers: their view hooks' accessor shares the name.
#include "battle/view/ViewHooks.h"

#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "../../gfx/DrawingFixture.h"
#include "../BattleFixture.h"
#include "battle/view/AnimationRules.h"
#include "battle/view/BattleViewSteps.h"
#include "battle/view/InsetMap.h"
#include "battle/view/OverlayCompositor.h"
#include "battle/view/Picking.h"
#include "battle/view/ScenePools.h"
#include "battle/view/SoldierSprites.h"
#include "battle/view/ViewState.h"
#include "core/Settings.h"
#include "gfx/SpriteSet.h"
#include "ui/GadgetBank.h"

namespace {

using namespace battletest;

// Builds a small running battle from the game's own graphics and rules, then asks the picker
// itself where a soldier is drawn before pressing on the inset. SetUp and TearDown share global
// view, pool and sprite bank state, so what one creates the other releases. The test body finds
// one covered and one bare point and presses each, so a refusal is shown to depend on the sprite
// and not on the inset refusing every press.
const std::string kGame = VARNOK_GAME_DIR;

// A file that cannot be opened gives an empty vector, not an error, so a caller that indexes the
// bytes must check the size first.
std::vector<uint8_t> ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

class InsetPick : public DrawingTest {
protected:
    void SetUp() override {
        DrawingTest::SetUp();
        // A fatal assertion in the base SetUp returns only from that function, so the failure has
        // to be tested again here.
        if (HasFatalFailure()) return;
        battle_ = std::make_unique<BattleFixture>(12, 12);
        InitSpriteTextureSet();
        const std::vector<uint8_t> soldier = ReadBytes(kGame + "/Graphics/Soldier");
        // Guards the read of soldier[4] below, which picks the last argument: 2 when the byte is
        // 2, otherwise 1.
        ASSERT_GE(soldier.size(), 8u);
        ASSERT_TRUE(ParseSpriteSet(&GetSpriteBank().slots[kSoldierSpriteSet], soldier, soldier[4] == 2 ? 2 : 1));
        const std::vector<uint8_t> rules = ReadBytes(kGame + "/Data/Base/Uniforms.txt");
        ParseUniformText(std::string(rules.begin(), rules.end()), 2);
        LoadAnimationRulesFrom(kGame + "/Data/Base/SolActn.txt");
        ASSERT_TRUE(LoadGadgetBankFile((kGame + "/Graphics/GameGadg.gdg").c_str(), 1));
        ResetViewHooks();
        ResetViewState();
        // With 64-pixel tiles the map is 768 pixels a side, larger than the 256 x 128 view, so a
        // view that wrongly moved would have room to show it.
        SetViewMapSize(12 * kTilePixels, 12 * kTilePixels);
        GetViewState().screen = Rect{0, 0, kWidth, kHeight};
        PlaceView(Rect{0, 0, kWidth, kHeight}, 0, 0);
        BeginViewFrame();
        InitOverlayPool();
        BattleUnits& u = battle_->units;
        u.battle.setupPhase = false;
        u.battle.battlePhase = true;
        u.battle.localSide = 0;
        battle_->AddTeam(0, kTRifleSquad);
        battle_->Build();
        // The arguments count 16-pixel elements: 5 * 16 + 8 = 88 on both axes.
        ASSERT_GT(battle_->Place(0, 0, TileAt(5, 5), ElementAt(5, 5)), 0);
        InitScenePools();
        MakeBattleUnitSprites();
        SetSetting(kSetInsetMap, 1);
        MakeInsetMap(kInsetTopLeft);
    }
    // Runs even when SetUp stopped at an assertion. The battle goes after the sprites and pools
    // that were built on it.
    void TearDown() override {
        FreeInsetMap();
        ForgetPointedSprites();
        ReleaseScenePools();
        FreeScenePools();
        FreeOverlayPool();
        FreeAnimationRules();
        FreeSpriteBankSlot(&GetSpriteBank(), kSoldierSpriteSet);
        FreeSpriteTextureSet();
        ResetViewHooks();
        ResetViewState();
        battle_.reset();
        DrawingTest::TearDown();
    }
    std::unique_ptr<BattleFixture> battle_;
};

std::string ViewText() {
    const Rect v = GetViewState().viewMap;
    return std::to_string(v.left) + "," + std::to_string(v.top) + "," + std::to_string(v.right) + "," +
           std::to_string(v.bottom);
}

}  // namespace

TEST_F(InsetPick, AClickOverAUnitSpriteIsLeftToTheView) {
    InsetMapPanel* inset = TheInsetMap();
    ASSERT_NE(inset, nullptr);
    // A point of the inset over a soldier's picture, and one over none.
    int hitX = -1, hitY = -1, missX = -1, missY = -1;
    // Both loop conditions test hitX, so the scan ends at the first covered point; -1 left over
    // means none was found.
    for (int y = 2; y < kHeight && hitX < 0; ++y)
        for (int x = 2; x < 174 && hitX < 0; ++x) {
            SpriteObject* sprite = nullptr;
            if (PickSpriteAt(x, y, &sprite)) hitX = x, hitY = y;
        }
    SpriteObject* none = nullptr;
    for (int x = 170; x > 2 && missX < 0; --x)
        if (!PickSpriteAt(x, 120, &none)) missX = x, missY = 120;
    ASSERT_GE(hitX, 0) << "no soldier under the inset";
    ASSERT_GE(missX, 0);
    EXPECT_FALSE(inset->OnClick(hitX, hitY, 0));
    // Compared before the second press, which the inset takes and may answer by moving the view.
    EXPECT_EQ(ViewText(), "0,0,256,128");
    EXPECT_TRUE(inset->OnClick(missX, missY, 0));
}
