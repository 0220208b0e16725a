// A dug-in team's fortification is drawn in a battle started the game's way
// (the front end's Start and Begin on the demo single battle "Weir Skirmish";
// the demo battles start contested, so before Begin the game state gives the
// map to side 0, the player's, as a held map; the layers' hooks as at start-up):
// the defending side digs in at the first pass, each
// fortification the player may see gets its picture among the ground
// decorations (sprite set 3, frame 67 + facing for a foxhole, 219/227 +
// facing for a machine-gun pit, 235 + variant for a gun pit), and the screen
// shows its sandbags at the anchor. With VARNOK_SHOT_DIR set the frame is
// written there as fortification.png.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "../support/PixelImage.h"
#include "../support/ScriptedBattle.h"
#include "battle/map/BattleMap.h"
#include "battle/sim/BattleSetup.h"
#include "battle/units/Fortifications.h"
#include "battle/view/BattleViewSteps.h"
#include "battle/view/Decorations.h"
#include "battle/view/ViewState.h"
#include "state/GameStateHolder.h"
#include "gfx/Direct3D.h"
#include "ui/ScreenManager.h"

namespace {

// The sandbags' colours of the kit's pictures (tools/writers/BattleSpriteArt.h),
// within a few levels: the bags, the higher front bags and the dark floor.
bool IsFortificationColour(uint32_t argb) {
    const int r = (argb >> 16) & 0xFF, g = (argb >> 8) & 0xFF, b = argb & 0xFF;
    auto near = [&](int R, int G, int B) { return std::abs(r - R) <= 10 && std::abs(g - G) <= 10 && std::abs(b - B) <= 10; };
    return near(140, 122, 86) || near(163, 146, 109) || near(146, 126, 88) || near(118, 116, 100) ||
           near(34, 26, 18) || near(50, 39, 27);
}

class FortificationDraw : public ScriptedDemoBattle {};

}  // namespace

TEST_F(FortificationDraw, ADugInTeamsFoxholeIsDrawnAtItsAnchor) {
    beforeBegin = [] {
        GameState* gs = GameStateHolder::Current();
        ASSERT_NE(gs, nullptr);
        for (uint8_t& owner : gs->scenario.mapOwner) owner = 0;
    };
    StartDemoBattle(nullptr, kDemoSeed, 1);
    EndDeployment();
    RunPasses(2);
    const FortificationList* list = CurrentFortificationList();
    ASSERT_NE(list, nullptr) << "the demo battle has a defending side";
    ASSERT_FALSE(list->items.empty()) << "the defending side dug in";

    // A fortification the player sees: its own side's, or an enemy's once revealed.
    const Fortification* f = nullptr;
    for (const auto& item : list->items)
        if (item != nullptr && item->revealed != 0 && item->kind == kFoxhole) {
            f = item.get();
            break;
        }
    ASSERT_NE(f, nullptr) << "no foxhole the player may see (defending side " << static_cast<int>(list->side)
                          << ", local side " << CurrentBattleUnits().battle.localSide << ")";

    // Its picture among the decorations, at the anchor element's centre.
    int x = 0, y = 0;
    TileElementToPoint(f->tile, f->element, &x, &y);
    const int frame = FortificationPictureIndex(f->kind, f->variant, f->direction);
    EXPECT_EQ(frame, 67 + f->direction);
    bool entered = false;
    for (int i = 0; i < DrawEntryCount(); ++i) {
        const DrawEntry& e = *DrawEntryAt(i);
        if (e.spriteSet == 3 && e.frameCode == frame && e.x == x && e.y == y && e.depth == -5) entered = true;
    }
    EXPECT_TRUE(entered) << "no draw entry of frame " << frame << " at " << x << "," << y;

    // On the screen: the view over the foxhole, one frame, its bags and floor
    // around the anchor.
    CentreViewOn(x, y);
    input->RunFor(50);
    RenderFrame();
    ViewPoint p;
    MapToScreen(x, y, &p);
    const PixelImage around = CaptureBackBuffer(p.x - 24, p.y - 24, 48, 48);
    int matching = 0;
    for (uint32_t px : around.pixels) matching += IsFortificationColour(px) ? 1 : 0;
    EXPECT_GE(matching, 60) << "the foxhole's sandbags are not on the screen at " << p.x << "," << p.y;
    if (const char* dir = std::getenv("VARNOK_SHOT_DIR"))
        WritePngFile(std::string(dir) + "/fortification.png", CaptureBackBuffer(0, 0, kDesignWidth, kDesignHeight));
}
