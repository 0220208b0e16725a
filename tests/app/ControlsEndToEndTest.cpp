// The battle controls end to end on the demo single battle ("Village
// Skirmish", seed 11), every press through the scripted-input driver: a
// tank is selected with a click, given a move by the order menu (a right
// press on it, a left press on the menu's first row, a click on the map),
// and the battle runs until the order's outcome reaches the message log with
// the tank on its target; then Fire by its hot key at an enemy tank the side
// has spotted, and the crew fires on it. A click on the middle of any of the
// side's soldiers selects his team.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../support/PixelImage.h"
#include "../support/ScriptedBattle.h"
#include "battle/ai/orders/OrderNodes.h"
#include "battle/view/BattleScreen.h"
#include "battle/view/InsetMap.h"
#include "battle/view/Picking.h"
#include "battle/view/Selection.h"
#include "battle/view/SoldierSprites.h"
#include "gfx/SpriteSet.h"
#include "battle/view/ScenePools.h"
#include "battle/view/ViewState.h"
#include "battle/view/Visibility.h"
#include "battle/view/controls/OrderEntry.h"
#include "core/ResourceLibrary.h"
#include "core/Settings.h"
#include "ui/ScreenManager.h"

namespace {

using scripted::TeamRef;

// A screen point inside the view where the battle screen's own picking
// finds the team (around its first picture), false when there is none.
bool ScreenPointOnTeam(const BattleTeam* team, int* sx, int* sy) {
    const SpriteObject* sprite = GetTeamSprite(team);
    if (sprite == nullptr) return false;
    const Rect view = GetViewState().viewScreen;
    for (int dy = 0; dy <= 16; ++dy)
        for (int dx = 0; dx <= 8; dx = dx > 0 ? -dx : -dx + 1) {
            ViewPoint p;
            MapToScreen(sprite->x + dx, sprite->y - dy, &p);
            if (!RectContains(view, p.x, p.y)) continue;
            SpriteObject* hit = nullptr;
            if (PickSpriteAt(p.x, p.y, &hit) && TeamOfSprite(hit) == team) {
                *sx = p.x;
                *sy = p.y;
                return true;
            }
        }
    return false;
}

// The rounds the team holds: its soldiers' stock and loaded rounds and its
// vehicle's rounds by mount, gun place and kind. A shot lowers it (a single
// round when the weapon is loaded again, a burst at once).
int RoundsHeld(const BattleTeam& team) {
    int rounds = 0;
    for (int slot = 0; slot < kMemberSlots; ++slot)
        if (const BattleSoldier* s = MemberAt(team, slot)) {
            for (const auto& weapon : s->stock)
                for (int16_t n : weapon) rounds += n;
            for (int16_t w : s->weapons)
                if (const WeaponInstance* wi = FindWeaponInstance(w)) rounds += wi->roundsLeft;
        }
    if (const BattleVehicle* v = TeamVehicle(team))
        for (const auto& mount : v->mount)
            for (const auto& gun : mount.rounds)
                for (int16_t n : gun) rounds += n;
    return rounds;
}

std::string At(int x, int y) { return std::to_string(x) + " " + std::to_string(y); }

class ControlsEndToEnd : public ScriptedDemoBattle {
protected:
    // The roster folded away (the Expanded setting off), so the view's left
    // edge, where the Sherman stands, takes presses.
    void SetUp() override {
        ScriptedDemoBattle::SetUp();
        expanded_ = GetSetting(kSetExpanded);
        SetSetting(kSetExpanded, 0);
    }
    void TearDown() override {
        SetSetting(kSetExpanded, expanded_);
        ScriptedDemoBattle::TearDown();
    }
    int expanded_ = 0;
};

// The screen point of the soldier picture's drawn body pixel (not its
// shadow) nearest the picture's middle, as the atlas draws it; false when the
// soldier has no picture.
bool MiddleOfSoldierPicture(const BattleSoldier& soldier, ViewPoint* out) {
    const SpriteObject* sprite = GetSoldierSprite(soldier.id, soldier.side);
    if (sprite == nullptr || sprite->spriteSet < 0) return false;
    const SpriteSetSlot& set = GetSpriteBank().slots[sprite->spriteSet];
    if (!set.Loaded() || sprite->frame < 0 || sprite->frame >= set.frameCount) return false;
    const SpriteFrameHeader& h = set.headers[static_cast<size_t>(sprite->frame)];
    const Rect& r = set.rects[static_cast<size_t>(sprite->frame)];
    std::vector<uint32_t> px(static_cast<size_t>(h.width) * h.height, 0);
    BlitRleFrameClipped(h.width, h.height, 0, 0, set.FrameBytes(sprite->frame),
                        set.frameDataSize[static_cast<size_t>(sprite->frame)], px.data(), 4 * h.width, h.width, h.height,
                        kNoFill, nullptr, 0);
    int best = -1, bx = 0, by = 0;
    for (int y = 0; y < h.height; ++y)
        for (int x = 0; x < h.width; ++x) {
            const uint32_t p = px[static_cast<size_t>(y) * h.width + static_cast<size_t>(x)];
            if ((p >> 24) != 0xFF) continue;  // nothing or shadow
            const int d = (2 * x - h.width) * (2 * x - h.width) + (2 * y - h.height) * (2 * y - h.height);
            if (best < 0 || d < best) best = d, bx = x, by = y;
        }
    if (best < 0) return false;
    MapToScreen(sprite->x + r.left + bx, sprite->y + r.top + by, out);
    return true;
}

// Whether a press at the point reaches the view: inside it and on no shown
// panel that takes presses (HUD bar, roster, message log) or the inset map.
bool PointReachesTheView(const ViewPoint& p) {
    if (!RectContains(GetViewState().viewScreen, p.x, p.y)) return false;
    for (int kind : {kPanelHud, kPanelRoster, kPanelMessages}) {
        const BattlePanel* panel = GetBattlePanel(kind);
        if (panel != nullptr && IsBattlePanelShown(kind) && RectContains(panel->outer, p.x, p.y)) return false;
    }
    const InsetMapPanel* inset = TheInsetMap();
    return inset == nullptr || !inset->IsVisible() || !RectContains(inset->PanelRect(), p.x, p.y);
}

// During deployment a click on the middle of any soldier of the local side
// (the view centred on his team) selects his team: the body a player sees is
// the body a click finds, tunic included.
TEST_F(ControlsEndToEnd, AClickOnAnySoldiersBodySelectsHisTeam) {
    StartDemoBattle();
    if (HasFatalFailure()) return;
    const int side = CurrentBattleUnits().battle.localSide;
    int clicked = 0;
    for (int i = 0; i < TeamsInUse(side); ++i) {
        BattleTeam& team = TeamAt(side, i);
        if (team.status != kTeamInPlay || TeamVehicle(team) != nullptr) continue;
        CentreViewOnTeam(&team);
        input->RunFor(20);
        for (int slot = 0; slot < kMemberSlots; ++slot) {
            const BattleSoldier* s = MemberAt(team, slot);
            ViewPoint p;
            if (s == nullptr || !MiddleOfSoldierPicture(*s, &p) || !PointReachesTheView(p)) continue;
            GetSelectionGroups().ClearSelection();
            DeselectTeam();
            ClickAt(p.x, p.y);
            EXPECT_EQ(scripted::SelectedTeam(), scripted::RefOf(&team))
                << team.displayName << " slot " << slot << " at " << At(p.x, p.y);
            ++clicked;
        }
    }
    EXPECT_GE(clicked, 10);
}

// The local side's Sherman 75 is given a move two tiles south by the order
// menu, then Fire at the enemy's PzKpfw IV (which the side has spotted) by
// the hot key. The set-up's Obey option for the local side keeps its teams
// on their orders under fire.
TEST_F(ControlsEndToEnd, AMoveByTheMenuThenFireAtASpottedEnemy) {
    StartDemoBattle([](GameOptionBlock* o) { o->obey[0] = 1; });
    if (HasFatalFailure()) return;
    EndDeployment();
    if (HasFatalFailure()) return;
    ASSERT_EQ(CurrentBattleUnits().battle.localSide, 0);
    const TeamRef tankRef{0, 7}, enemyRef{1, 7};
    BattleTeam* tank = scripted::TeamOf(tankRef);
    BattleTeam* enemy = scripted::TeamOf(enemyRef);
    ASSERT_NE(tank, nullptr);
    ASSERT_NE(enemy, nullptr);
    ASSERT_STREQ(tank->displayName, "Sherman 75");
    ASSERT_STREQ(enemy->displayName, "PzKpfw IV H");

    // A click on the tank selects it. The Sherman deploys on tile 433
    // (column 13, row 7); it is stood in the map's
    // north-west corner (tile 61: column 1, row 1), above the first view, in
    // the open ground the move below crosses: the view is scrolled to it as
    // the player would. The bazooka team, which deploys in that corner and
    // would knock the enemy tank out before the Sherman's crew has turned to
    // it, is dropped back towards the side's south-west edge (at tile 1621:
    // column 1, row 27), out of that fight.
    ASSERT_EQ(tank->tile, 433);
    ASSERT_GT(MoveDroppedTeam(*tank, 61, 5), 0);
    ASSERT_EQ(tank->tile, 61);
    BattleTeam* bazooka = scripted::TeamOf(TeamRef{0, 5});
    ASSERT_NE(bazooka, nullptr);
    ASSERT_STREQ(bazooka->displayName, "Bazooka Team");
    ASSERT_GT(MoveDroppedTeam(*bazooka, 1621, 5), 0);
    CentreViewOnTeam(tank);
    input->RunFor(20);
    int sx = 0, sy = 0;
    ASSERT_TRUE(ScreenPointOnTeam(tank, &sx, &sy));
    input->Play("at 0 move " + At(sx, sy) + "\nat 0 down L\nat 40 up L\nat 60 wait\n");
    EXPECT_EQ(scripted::SelectedTeam(), tankRef);
    EXPECT_EQ(scripted::PointerModeNow(), 0);

    // A right press on it opens the order menu (mode 11) at the press point.
    input->Play("at 0 down R\nat 40 up R\nat 60 wait\n");
    ASSERT_EQ(scripted::PointerModeNow(), 11);
    const Gadget* menu = OrderMenuList();
    ASSERT_NE(menu, nullptr);
    const Rect rows = menu->rect;
    ASSERT_EQ(RectHeight(rows), 8 * 18 + 2);

    // A left press on its first row ("Move") starts the move's target choice
    // (mode 13); a click on the map gives the target: tile (5, 5), element 5,
    // south-east of the tank in the open, inside the view (the column below
    // the tank is closed to it past row 3).
    input->Play("at 0 move " + At((rows.left + rows.right) / 2, rows.top + 9) +
                "\nat 20 down L\nat 50 up L\nat 80 wait\n");
    ASSERT_EQ(scripted::PointerModeNow(), 13);
    const int targetX = 5 * 64 + 16 + 8, targetY = 5 * 64 + 16 + 8;
    ViewPoint target;
    MapToScreen(targetX, targetY, &target);
    input->Play("at 0 move " + At(target.x, target.y) + "\nat 20 down L\nat 50 up L\nat 80 wait\n");
    EXPECT_EQ(scripted::PointerModeNow(), 0);
    ASSERT_EQ(submits->nodes.size(), 1u);
    scripted::OrderRecord move;
    move.kind = 0;
    move.command = 2;
    move.modeA = 3;
    move.modeB = 1;
    move.marker = 83;
    move.side = 0;
    move.team = 7;
    move.targetX = targetX;
    move.targetY = targetY;
    EXPECT_EQ(scripted::Describe(submits->nodes[0]), scripted::Describe(move));

    // Passes until the order's outcome is in the message log: the tank then
    // stands on the target's tile.
    const std::string done = std::string("Sherman 75|") + FormatStringRef(256, {"Move"});
    auto logged = [&] {
        for (const std::string& line : scripted::LogLines())
            if (line == done) return true;
        return false;
    };
    int passes = 0;
    for (; passes < 600 && !logged(); ++passes) RunPasses(1);
    ASSERT_TRUE(logged()) << "no \"" << done << "\" after " << passes << " passes";
    int tile = -1, element = -1;
    PointToTileElement(targetX, targetY, &tile, &element);
    EXPECT_EQ(tank->tile, tile);

    // The sides deploy far apart on the village map: the enemy tank is put on
    // tile 183 (column 3, row 3), in the open field the Sherman has just
    // crossed and inside its crew's own sight (the woods hide the corner tile
    // it started from), and the battle runs until the side has spotted it.
    ASSERT_GT(MoveDroppedTeam(*enemy, 183, 5), 0);
    for (passes = 0; passes < 100 && !IsTeamShownToPlayer(enemy); ++passes) RunPasses(1);
    EXPECT_TRUE(IsTeamShownToPlayer(enemy)) << "not spotted in " << passes << " passes";

    // Fire by its hot key at a spotted enemy (the view scrolled to it as the
    // player would): the enemy tank when it is still in sight and in the
    // fight, else the first enemy team in play the player sees (the side's
    // other teams may have knocked the tank out first). The enemy is
    // attached (marker 86).
    TeamRef targetRef = enemyRef;
    auto fightable = [](const BattleTeam* t) { return IsTeamShownToPlayer(t) && t->status == kTeamInPlay; };
    for (int t = 0; !fightable(enemy) && scripted::TeamOf({1, t}) != nullptr; ++t) {
        targetRef = {1, t};
        enemy = scripted::TeamOf(targetRef);
    }
    ASSERT_TRUE(fightable(enemy));
    ASSERT_EQ(scripted::SelectedTeam(), tankRef);
    CentreViewOnTeam(enemy);
    input->RunFor(20);
    ASSERT_TRUE(ScreenPointOnTeam(enemy, &sx, &sy));
    input->Play("at 0 key t\nat 20 move " + At(sx, sy) + "\nat 60 down L\nat 90 up L\nat 120 wait\n");
    EXPECT_EQ(scripted::PointerModeNow(), 0);
    ASSERT_EQ(submits->nodes.size(), 2u);
    ViewPoint aimed;
    ScreenToMap(sx, sy, &aimed);
    scripted::OrderRecord fire;
    fire.kind = 3;
    fire.command = 14;
    fire.modeA = 3;
    fire.modeB = 3;
    fire.marker = 86;
    fire.side = 0;
    fire.team = 7;
    fire.targetSide = 1;
    fire.targetTeam = targetRef.team;
    fire.targetX = aimed.x;
    fire.targetY = aimed.y;
    EXPECT_EQ(scripted::Describe(submits->nodes[1]), scripted::Describe(fire));

    // The crew fires: the rounds the tank holds go down.
    const int before = RoundsHeld(*tank);
    for (passes = 0; passes < 300 && RoundsHeld(*tank) == before; ++passes) RunPasses(1);
    std::string lines;
    for (const std::string& line : scripted::LogLines()) lines += line + "\n";
    EXPECT_LT(RoundsHeld(*tank), before) << "no round fired in " << passes << " passes\n" << lines;
}

}  // namespace

// The order menu opened on a team is drawn solid: beside its labels every row,
// the two below the place picture included, shows the row picture's own
// colour, whatever map lies under the menu (the demo pictures were partly
// see-through, so the map showed through the rows and their disabled labels
// were lost in it).
TEST_F(ControlsEndToEnd, TheOrderMenuIsDrawnSolidOverTheMap) {
    StartDemoBattle();
    if (HasFatalFailure()) return;
    BattleTeam* tank = scripted::TeamOf(TeamRef{0, 7});
    ASSERT_NE(tank, nullptr);
    CentreViewOnTeam(tank);
    input->RunFor(20);
    int sx = 0, sy = 0;
    ASSERT_TRUE(ScreenPointOnTeam(tank, &sx, &sy));
    input->Play("at 0 move " + At(sx, sy) + "\nat 0 down R\nat 40 up R\nat 60 wait\n");
    ASSERT_EQ(scripted::PointerModeNow(), 11);
    const Gadget* menu = OrderMenuList();
    ASSERT_NE(menu, nullptr);
    const Rect rows = menu->rect;
    RenderFrame();
    const PixelImage shot = CaptureBackBuffer(0, 0, kDesignWidth, kDesignHeight);
    // The demo row picture's fill (set 90 of the battle bank), drawn opaque.
    constexpr uint32_t kRowFill = 0xFF706E5Au;
    for (int row = 0; row < 8; ++row)
        for (int dx : {5, 8})
            EXPECT_EQ(shot.At(rows.right - dx, rows.top + 1 + 18 * row + 4), kRowFill)
                << "row " << row << " at " << rows.right - dx;
}
