// Ground decorations: drawing order, the fade table, the impact and mark
// cycles by weather, the shared sound counter, the vehicle's hull rule, map
// damage handed over by the simulation, and the fire effect's point.
#include "battle/view/Decorations.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "../../../tools/writers/DrawingFormats.h"
#include "battle/map/BattleMap.h"
#include "battle/map/Fires.h"
#include "battle/view/OverlayCompositor.h"
#include "battle/view/ScenePools.h"
#include "battle/view/ViewState.h"
#include "state/GameState.h"
#include "core/ResourceLibrary.h"
#include "core/Settings.h"
#include "gfx/RotatedSprite.h"
#include "gfx/SpriteSet.h"

namespace {

using namespace drawing_formats;

constexpr int kSet = 3;

struct Spawned {
    int kind, x, y, duration, variant;
};
struct Played {
    int id, x, y;
};
std::vector<Spawned> gSpawned;
std::vector<Played> gPlayed;

// Set 3 as the kit writes it: sequence i is [frame i]. Tree crowns (128..203)
// are 32 x 32, every other picture 8 x 8, each with its hot spot at the centre.
void LoadTerrainSet() {
    ASSERT_TRUE(ParseSpriteSet(&GetSpriteBank().slots[kSet], WritePlainTerrainSet(0x7C00), 2));
}

class Decorations : public ::testing::Test {
protected:
    void SetUp() override {
        LoadTerrainSet();
        ResetViewState();
        SetViewMapSize(2048, 2048);
        PlaceView(Rect{0, 0, 800, 600}, 0, 0);
        InitOverlayPool();
        ResetDecorations();
        gSpawned.clear();
        gPlayed.clear();
        SetDecorationOutputs({[](int kind, int x, int y, int32_t, int32_t duration, int variant) {
                                  gSpawned.push_back({kind, x, y, duration, variant});
                              },
                              [](int id, int x, int y) { gPlayed.push_back({id, x, y}); }});
        TheViewRandom().Seed(7);
        std::string error;
        if (!IsResourceLibraryLoaded())
            ASSERT_TRUE(LoadResourceFile(std::string(VARNOK_GAME_DIR) + "/" + kResourceFileName, &error)) << error;
        const auto folder = std::filesystem::temp_directory_path() / ("varnok-decorations-" + std::to_string(getpid()));
        std::filesystem::create_directories(folder);
        CheckRegistryKeyIn(folder.string());
        previousMap_ = SetCurrentBattleMap(&map_);
        InitEmptyMap(map_, 10, 10);
        savedTrees_ = GetSetting(kSetShowTrees);
        StoreSetting(kSetShowTrees, 1);
        savedWeather_ = CurrentBattleWeather();
        SetCurrentBattleWeather(0);
    }
    void TearDown() override {
        SetCurrentBattleWeather(savedWeather_);
        StoreSetting(kSetShowTrees, savedTrees_);
        SetCurrentBattleMap(previousMap_);
        SetDecorationOutputs({});
        ResetDecorations();
        FreeOverlayPool();
        ResetViewState();
        FreeSpriteBankSlot(&GetSpriteBank(), kSet);
    }
    // One frame: the entries become overlay items, then the soldiers mark
    // what they stand under. Answers the fade word of entry `watch` as drawn.
    int Frame(int watch, const SpriteObject* under) {
        ResetOverlayList();
        DecorationsToOverlay();
        if (under != nullptr) MarkDecorationsUnder(*under);
        return DrawEntryAt(watch)->fade;
    }
    // The alpha of the item drawn for the entry at (x, y) in the last frame:
    // 255 when opaque, -1 when none was drawn.
    static int DrawnAlpha(int x, int y) {
        for (int i = 0; i < OverlayItemCount(); ++i) {
            const OverlayItem* item = OverlayItemAt(i);
            if (item->kind == kOverlaySpriteFrame && item->x == x && item->y == y)
                return item->drawMode == 3 ? item->parameter : 255;
        }
        return -1;
    }

    BattleMap map_;
    BattleMap* previousMap_ = nullptr;
    int32_t savedTrees_ = 1;
    int32_t savedWeather_ = 0;
};

SpriteObject Soldier(int x, int y, int frame) {
    SpriteObject o;
    o.kind = kSpriteKindPlain;
    o.spriteSet = kSet;
    o.frame = static_cast<uint16_t>(frame);
    o.x = x;
    o.y = y;
    o.depthClass = 2;
    return o;
}

}  // namespace

// Ascending depth, ties in the order added; a full table drops the entry.
TEST_F(Decorations, EqualDepthsKeepTheirOrder) {
    const int depths[] = {9, -4, 9, 0, -4, 3, 9, -5};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(AddDrawEntry(kSet, 21, depths[i], 100 + i, 100), i);
    std::vector<int> order;
    DecorationDrawOrder(&order);
    EXPECT_EQ(order, (std::vector<int>{7, 1, 4, 3, 5, 0, 2, 6}));

    // Frames and bounds: set 3 draws the first frame of the sequence; other
    // sets take the code as the frame.
    EXPECT_EQ(DrawEntryAt(0)->frame, 21);
    EXPECT_EQ(DrawEntryAt(0)->bounds.left, 96);
    EXPECT_EQ(DrawEntryAt(0)->bounds.bottom, 104);
    EXPECT_EQ(DrawEntryAt(0)->fade, 255);
    EXPECT_EQ(DrawEntryAt(AddDrawEntry(kSet, 300, 1, 0, 0))->frame, kNoSpriteFrame);  // no such sequence

    while (DrawEntryCount() < kDrawEntryTableSize) ASSERT_GE(AddDrawEntry(kSet, 62, -4, 5, 5), 0);
    EXPECT_EQ(AddDrawEntry(kSet, 62, -4, 5, 5), -1);
    EXPECT_EQ(DrawEntryCount(), 8842);
}

// Element overlays: tree type + 128, 0 above 203; one entry per element of
// the map, row by row, at depth 9 at the element's centre.
TEST_F(Decorations, ElementOverlays) {
    const int cases[][2] = {{-1, -1}, {0, 128}, {75, 203}, {76, 0}, {162, 0}};
    for (const auto& c : cases) EXPECT_EQ(ElementOverlayFrameCode(c[0]), c[1]) << c[0];
    map_.elements.resize(3);
    map_.elements[1].treeType = 4;
    map_.elements[2].treeType = 80;
    MapTileAt(12).elementId[5] = 1;  // tile (2, 1), element (1, 1)
    MapTileAt(3).elementId[15] = 2;  // tile (3, 0), element (3, 3)
    AddElementOverlayEntries();
    ASSERT_EQ(DrawEntryCount(), 2);
    EXPECT_EQ(DrawEntryAt(0)->frameCode, 0);
    EXPECT_EQ(DrawEntryAt(0)->x, 3 * 64 + 56);
    EXPECT_EQ(DrawEntryAt(0)->y, 56);
    EXPECT_EQ(DrawEntryAt(1)->frameCode, 132);
    EXPECT_EQ(DrawEntryAt(1)->x, 2 * 64 + 24);
    EXPECT_EQ(DrawEntryAt(1)->y, 64 + 24);
    EXPECT_EQ(DrawEntryAt(1)->depth, 9);
}

// The flags and names first, then the trees: a tree over a flag or a name is
// held at 192 (704) for the battle and never marked; one elsewhere is opaque.
TEST_F(Decorations, TreeOverAFlagOrANameIsHeld) {
    auto gs = std::make_unique<GameState>();
    gs->battle.mapIndex = 0;
    std::strcpy(gs->battle.zones[2].name, "Mill");
    gs->battle.zones[2].value = 150;
    gs->battle.zones[2].column = 1;
    gs->battle.zones[2].row = 0;
    gs->campaign.zoneOwner[0] = std::array<uint8_t, kZoneOwnerBytes>{};
    (*gs->campaign.zoneOwner[0])[2] = 1;
    PlaceVictoryFlags(gs.get());
    ASSERT_EQ(VictoryFlagCount(), 1);
    int flag = -1, label = -1;
    ASSERT_TRUE(VictoryFlagEntries(0, &flag, &label));
    EXPECT_EQ(DrawEntryAt(flag)->frameCode, 81);
    EXPECT_EQ(DrawEntryAt(flag)->x, 288);
    EXPECT_EQ(DrawEntryAt(flag)->y, 96);
    EXPECT_EQ(DrawEntryAt(flag)->depth, -1);
    EXPECT_STREQ(DrawEntryAt(label)->text, "Mill");
    EXPECT_EQ(DrawEntryAt(label)->spriteSet, 14);
    EXPECT_EQ(DrawEntryAt(label)->colour, 211);
    // The name is drawn downward from 16 below the flag's point, its
    // bounds at least one text size high from there.
    EXPECT_EQ(DrawEntryAt(label)->bounds.top, 112);
    EXPECT_GE(DrawEntryAt(label)->bounds.bottom, 112 + 14);

    const int overFlag = AddDrawEntry(kSet, 140, 9, 300, 80);
    const int elsewhere = AddDrawEntry(kSet, 140, 9, 600, 400);
    // A crown over the letters only (124..156, below the flag's 92..100):
    // held too. Before, the name's bounds lay above its letters and such a
    // crown hid the name.
    const int overName = AddDrawEntry(kSet, 140, 9, 288, 140);
    EXPECT_EQ(DrawEntryAt(overFlag)->fade, 704);
    EXPECT_EQ(DrawEntryAt(overName)->fade, 704);
    EXPECT_EQ(DrawEntryAt(elsewhere)->fade, 255);
    // The name's text item: at the top-left of its bounds, where it is drawn.
    ResetOverlayList();
    DecorationsToOverlay();
    int texts = 0;
    for (int i = 0; i < OverlayItemCount(); ++i) {
        const OverlayItem* item = OverlayItemAt(i);
        if (item->kind != kOverlayText) continue;
        ++texts;
        EXPECT_STREQ(item->text, "Mill");
        EXPECT_EQ(item->x, DrawEntryAt(label)->bounds.left);
        EXPECT_EQ(item->y, 112);
    }
    EXPECT_EQ(texts, 1);
    const SpriteObject soldier = Soldier(300, 80, 0);
    for (int f = 0; f < 100; ++f) EXPECT_EQ(Frame(overFlag, &soldier), 704);
    EXPECT_EQ(DrawnAlpha(300, 80), 192);

    // The holder changes: the flag shows the other picture.
    (*gs->campaign.zoneOwner[0])[2] = 0;
    RefreshVictoryFlags(gs.get());
    EXPECT_EQ(DrawEntryAt(flag)->frame, 80);
    gs->campaign.zoneOwner[0].reset();  // not active on the map
    RefreshVictoryFlags(gs.get());
    EXPECT_EQ(DrawEntryAt(flag)->frame, 82);

    const int sizes[][2] = {{0, 10}, {99, 10}, {100, 14}, {199, 14}, {200, 18}, {500, 18}};
    for (const auto& s : sizes) EXPECT_EQ(VictoryLabelTextSize(s[0]), s[1]) << s[0];
    const int pictures[][2] = {{0, 80}, {1, 81}, {2, 82}, {255, 82}};
    for (const auto& p : pictures) EXPECT_EQ(VictoryFlagPicture(p[0]), p[1]) << p[0];
}

// A soldier under a tree lowers its alpha by one a frame to 192; after he
// has left it gains one a frame back to 255.
TEST_F(Decorations, TreeOverASoldierFadesAndComesBack) {
    const int tree = AddDrawEntry(kSet, 140, 9, 200, 200);
    UpdateDecorationsInView();
    const SpriteObject soldier = Soldier(210, 205, 0);
    EXPECT_EQ(Frame(tree, &soldier), 0x100 | 254);  // drawn opaque, then marked
    EXPECT_EQ(DrawnAlpha(200, 200), 255);
    EXPECT_EQ(Frame(tree, &soldier), 0x100 | 253);
    EXPECT_EQ(DrawnAlpha(200, 200), 254);
    for (int f = 0; f < 61; ++f) Frame(tree, &soldier);
    EXPECT_EQ(Frame(tree, &soldier), 0x100 | 192);
    EXPECT_EQ(Frame(tree, &soldier), 0x100 | 192);
    EXPECT_EQ(DrawnAlpha(200, 200), 192);
    // Gone: the next frame starts fading in.
    EXPECT_EQ(Frame(tree, nullptr), 192);
    EXPECT_EQ(Frame(tree, nullptr), 193);
    for (int f = 0; f < 61; ++f) Frame(tree, nullptr);
    EXPECT_EQ(Frame(tree, nullptr), 255);
    EXPECT_EQ(Frame(tree, nullptr), 255);

    // Only entries deeper than the soldier's depth class fade: not a mark on the ground.
    const int mark = AddDrawEntry(kSet, 62, -4, 400, 400);
    const SpriteObject onMark = Soldier(400, 400, 0);
    EXPECT_EQ(Frame(mark, &onMark), 255);
}

// "ShowTrees" off: no element overlay is drawn, and none is made see-through.
TEST_F(Decorations, ShowTreesOff) {
    const int tree = AddDrawEntry(kSet, 140, 9, 200, 200);
    const int mark = AddDrawEntry(kSet, 21, 3, 210, 210);
    UpdateDecorationsInView();
    StoreSetting(kSetShowTrees, 0);
    SpriteObject soldier = Soldier(205, 205, 0);
    soldier.depthClass = 1;
    EXPECT_EQ(Frame(tree, &soldier), 255);
    EXPECT_EQ(DrawnAlpha(200, 200), -1);
    EXPECT_EQ(DrawEntryAt(mark)->fade, 0x100 | 254);
    EXPECT_EQ(DrawnAlpha(210, 210), 255);
    StoreSetting(kSetShowTrees, 1);
    Frame(tree, nullptr);
    EXPECT_EQ(DrawnAlpha(200, 200), 255);
}

// Marks by weather: weather 3 or 4 gives the snow marks; marks with variants
// cycle through them, each with its counter (53 shared with 57 of types 0
// and 1; 57 of types 2..5 one counter for 259.. and 263..); an unknown mark
// kind or an impact type outside 0..5 gives none.
TEST_F(Decorations, ImpactAndMarkCyclesByWeather) {
    struct Case {
        int weather, type, markKind;
        std::vector<int> marks;
    } cases[] = {
        {3, 0, 1, {212, 212, 212, 212, 212}},
        {4, 2, 1, {213, 213}},
        {4, 5, 1, {214, 214}},
        {0, 0, 1, {243, 244, 245, 246, 243}},
        {0, 1, 1, {244, 245}},  // 62 again: the same counter
        {0, 2, 1, {247, 248, 249, 250, 251, 252, 253, 254, 247}},
        {0, 3, 1, {255, 256, 257, 258, 255}},
        {3, 3, 3, {76, 77, 78, 79, 76}},
        {0, 0, 4, {53, 54}},
        {0, 1, 6, {55, 56, 53}},
        {0, 2, 6, {259, 260}},
        {0, 4, 6, {265, 266}},
        {0, 5, 6, {263, 264, 265}},
        {0, 2, 6, {262, 259}},
        {3, 0, 5, {21, 22, 23, 24, 21}},
        {0, 3, 7, {-1}},
        {0, 3, 0, {-1}},
        {0, 6, 1, {-1}},
        {0, -1, 1, {-1}},
    };
    for (const Case& c : cases) {
        SetCurrentBattleWeather(c.weather);
        for (size_t i = 0; i < c.marks.size(); ++i)
            EXPECT_EQ(UseImpactRules(c.type, c.markKind).mark, c.marks[i])
                << "weather " << c.weather << " type " << c.type << " kind " << c.markKind << " use " << i;
    }
    ResetDecorations();  // battle load resets the counters
    SetCurrentBattleWeather(0);
    EXPECT_EQ(UseImpactRules(0, 1).mark, 243);
}

// One sound turn counter for types 3 to 5; types 0..2 have one sound each;
// the loud flag plays 52; mark kind 2 gives effect 8 and sound 53 unless the
// type is 0, and no mark.
TEST_F(Decorations, SharedSoundCounter) {
    const int types[] = {3, 4, 5, 3, 0, 1, 2, 4, 5, 5};
    const int sounds[] = {46, 50, 51, 46, 43, 44, 45, 50, 51, 49};
    for (int i = 0; i < 10; ++i) {
        gPlayed.clear();
        SpawnImpact(types[i], 500, 500, 1, false, 40);
        ASSERT_EQ(gPlayed.size(), 1u);
        EXPECT_EQ(gPlayed[0].id, sounds[i]) << i;
    }
    gPlayed.clear();
    SpawnImpact(3, 500, 500, 1, true, 40);
    EXPECT_EQ(gPlayed.at(0).id, 52);
    SpawnImpact(4, 500, 500, 1, false, 40);
    EXPECT_EQ(gPlayed.at(1).id, 51);  // the loud impact still turned the counter

    gPlayed.clear();
    gSpawned.clear();
    const int before = DrawEntryCount();
    const uint32_t drawn = TheViewRandom().State();
    SpawnImpact(0, 300, 310, 2, false, 40);
    EXPECT_TRUE(gPlayed.empty());
    EXPECT_TRUE(gSpawned.empty());
    SpawnImpact(2, 300, 310, 2, false, 40);
    ASSERT_EQ(gSpawned.size(), 1u);
    EXPECT_EQ(gSpawned[0].kind, 8);
    EXPECT_EQ(gSpawned[0].x, 300);
    EXPECT_EQ(gSpawned[0].y, 310);
    EXPECT_EQ(gPlayed.at(0).id, 53);
    SpawnImpact(0, 300, 310, 2, true, 40);
    EXPECT_EQ(gPlayed.at(1).id, 52);
    EXPECT_EQ(DrawEntryCount(), before);
    EXPECT_EQ(TheViewRandom().State(), drawn);  // no jitter without a mark

    // An impact type outside 0..5: nothing at all.
    gPlayed.clear();
    gSpawned.clear();
    SpawnImpact(6, 300, 310, 1, true, 40);
    SpawnImpact(-1, 300, 310, 1, true, 40);
    EXPECT_TRUE(gPlayed.empty());
    EXPECT_TRUE(gSpawned.empty());
    EXPECT_EQ(DrawEntryCount(), before);
}

// Every use of the impact rules turns the sound counter, types 0..2 and the
// uses for a mark alone included; types 3..5 read it.
TEST_F(Decorations, EveryUseTurnsTheSoundCounter) {
    SpawnImpact(3, 500, 500, 1, false, 40);  // 46, turn 1
    SpawnImpact(0, 500, 500, 1, false, 40);  // 43, turn 2
    SpawnImpact(3, 500, 500, 1, false, 40);  // 48, turn 0
    MapDamageSlot slot;
    slot.tile = 23;
    slot.element = 6;
    slot.fire = 1;
    slot.effect = 1;
    ApplyMapDamageMark(slot);                // mark only, turn 1
    SpawnImpact(4, 500, 500, 1, false, 40);  // 50, turn 2
    ASSERT_EQ(gPlayed.size(), 4u);
    const int sounds[] = {46, 43, 48, 50};
    for (size_t i = 0; i < 4; ++i) EXPECT_EQ(gPlayed[i].id, sounds[i]) << i;
}

// A vehicle marks through its hull's rectangle, and its turret's only when
// the hull's does not meet the view. An entry the hull encloses completely
// stays unmarked unless its frame code is 88..91.
TEST_F(Decorations, HullEnclosesEntry) {
    RotatedSprite hull, turret;
    hull.bounds = Rect{-40, -30, 40, 30};
    turret.bounds = Rect{-20, -20, 20, 20};
    SpriteObject tank;
    tank.kind = kSpriteKindVehicle;
    tank.hullPicture = &hull;
    tank.x = 300;
    tank.y = 300;
    tank.depthClass = 2;
    const int enclosed = AddDrawEntry(kSet, 21, 3, 300, 300);
    const int marker = AddDrawEntry(kSet, 89, 3, 310, 300);
    const int edge = AddDrawEntry(kSet, 22, 3, 340, 300);      // bounds 336..344: across the hull's edge
    const int outside = AddDrawEntry(kSet, 23, 3, 400, 300);
    UpdateDecorationsInView();
    MarkDecorationsUnder(tank);
    EXPECT_EQ(DrawEntryAt(enclosed)->fade, 255);
    EXPECT_EQ(DrawEntryAt(marker)->fade, 0x100 | 254);
    EXPECT_EQ(DrawEntryAt(edge)->fade, 0x100 | 254);
    EXPECT_EQ(DrawEntryAt(outside)->fade, 255);

    // Hull outside the view, turret inside: both rectangles are tried, the
    // hull first.
    ResetDecorations();
    PlaceView(Rect{0, 0, 800, 600}, 0, 0);
    hull.bounds = Rect{-900, -30, -820, 30};
    turret.bounds = Rect{-20, -20, 20, 20};
    tank.turretPicture = &turret;
    const int underTurret = AddDrawEntry(kSet, 21, 3, 300, 300);
    MarkDecorationsUnder(tank);
    EXPECT_EQ(DrawEntryAt(underTurret)->fade, 0x100 | 254);
    // Neither meets the view: nothing.
    tank.x = 5000;
    const int other = AddDrawEntry(kSet, 21, 3, 300, 300);
    MarkDecorationsUnder(tank);
    EXPECT_EQ(DrawEntryAt(other)->fade, 255);
}

// A due copy handed over by the simulation: its impact's mark (moved -1..0,
// then -2..+2 by the view's generator), the effect the simulation picked at
// the impact point, and the sound. A set-up copy gives its mark only.
TEST_F(Decorations, DueMapDamageCopy) {
    MapDamageSlot slot;
    slot.tile = 23;  // (3, 2)
    slot.element = 6;  // (2, 1): centre (3 * 64 + 40, 2 * 64 + 24)
    slot.fire = 3;     // impact type
    slot.effect = 1;   // mark kind
    slot.value = 120;
    QueueMapDamage(slot, 37, false);
    EXPECT_EQ(QueuedMapDamageCount(), 1);
    ViewRandom expected(7);
    const int x = 232 + expected.Between(-1, 0), y = 152 + expected.Between(-1, 0);
    const int mx = x + expected.Between(-2, 2), my = y + expected.Between(-2, 2);
    ProcessDueMapDamage();
    EXPECT_EQ(QueuedMapDamageCount(), 0);
    ASSERT_EQ(DrawEntryCount(), 1);
    EXPECT_EQ(DrawEntryAt(0)->frameCode, 255);
    EXPECT_EQ(DrawEntryAt(0)->depth, -4);
    EXPECT_EQ(DrawEntryAt(0)->x, mx);
    EXPECT_EQ(DrawEntryAt(0)->y, my);
    ASSERT_EQ(gSpawned.size(), 1u);
    EXPECT_EQ(gSpawned[0].kind, 37);
    EXPECT_EQ(gSpawned[0].x, x);
    EXPECT_EQ(gSpawned[0].y, y);
    EXPECT_EQ(gSpawned[0].duration, -1);
    ASSERT_EQ(gPlayed.size(), 1u);
    EXPECT_EQ(gPlayed[0].id, 46);
    EXPECT_EQ(TheViewRandom().State(), expected.State());

    // The set-up's copies: a terrain change of mark kind 3 gives mark 48,
    // moved -3..+1; no effect, no sound.
    slot.destroy = 1;
    slot.effect = 3;
    QueueMapDamage(slot, -1, true);
    slot.effect = 4;
    slot.destroy = 0;
    slot.fire = -1;
    slot.blast = 1;
    QueueMapDamage(slot, -1, false);  // no impact type: the group-3 mark, -2..+2
    const int tx = 232 + expected.Between(-3, 1), ty = 152 + expected.Between(-3, 1);
    const int gx = 232 + expected.Between(-2, 2), gy = 152 + expected.Between(-2, 2);
    ProcessDueMapDamage();
    ASSERT_EQ(DrawEntryCount(), 3);
    EXPECT_EQ(DrawEntryAt(1)->frameCode, 48);
    EXPECT_EQ(DrawEntryAt(1)->x, tx);
    EXPECT_EQ(DrawEntryAt(1)->y, ty);
    EXPECT_EQ(DrawEntryAt(2)->frameCode, 53);
    EXPECT_EQ(DrawEntryAt(2)->x, gx);
    EXPECT_EQ(DrawEntryAt(2)->y, gy);
    EXPECT_EQ(gSpawned.size(), 1u);
    EXPECT_EQ(gPlayed.size(), 1u);

    // Neither an impact type nor the group flag nor a terrain change (a burnt
    // element): the terrain mark of its mark kind, unmoved: 3 gives 48, 4
    // gives 75, 5 none.
    slot.blast = 0;
    for (int kind : {3, 4, 5}) {
        slot.effect = static_cast<uint8_t>(kind);
        QueueMapDamage(slot, -1, false);
    }
    const uint32_t drawn = TheViewRandom().State();
    ProcessDueMapDamage();
    EXPECT_EQ(TheViewRandom().State(), drawn);
    ASSERT_EQ(DrawEntryCount(), 5);
    EXPECT_EQ(DrawEntryAt(3)->frameCode, 48);
    EXPECT_EQ(DrawEntryAt(3)->x, 232);
    EXPECT_EQ(DrawEntryAt(3)->y, 152);
    EXPECT_EQ(DrawEntryAt(4)->frameCode, 75);
    EXPECT_EQ(DrawEntryAt(4)->depth, -4);
    EXPECT_EQ(gSpawned.size(), 1u);
    EXPECT_EQ(gPlayed.size(), 1u);
}

// The fire effect starts at the point the simulation gave (an open fire's
// already moved by its two draws): the view draws nothing itself.
TEST_F(Decorations, FireEffectAtTheSimulationsPoint) {
    ResizeFireTable(500);
    const int open = StartFire(23, 8, 2, 3, 0, 0);
    const int building = StartFire(24, 8, 1, 3, 0, 1);
    ASSERT_GE(open, 0);
    ASSERT_GE(building, 0);
    const uint32_t drawn = TheViewRandom().State();
    SpawnFireEffect(open, 221, 160);
    SpawnFireEffect(building, 296, 152);
    SpawnFireEffect(500, 1, 1);
    SpawnFireEffect(-1, 1, 1);
    EXPECT_EQ(TheViewRandom().State(), drawn);
    ASSERT_EQ(gSpawned.size(), 2u);
    EXPECT_EQ(gSpawned[0].kind, 0);
    EXPECT_EQ(gSpawned[0].x, 221);
    EXPECT_EQ(gSpawned[0].y, 160);
    EXPECT_EQ(gSpawned[0].duration, GetFireSlot(open)->duration);
    EXPECT_EQ(gSpawned[0].variant, 2);
    EXPECT_EQ(gSpawned[1].kind, 2);
    EXPECT_EQ(gSpawned[1].x, 296);
    EXPECT_EQ(gSpawned[1].y, 152);

    gSpawned.clear();
    const int flashes[][3] = {{0, 3, 22}, {1, 0, 19}, {5, 7, 18}, {6, 2, 35}, {7, 1, 28}, {41, 4, 41}};
    for (const auto& f : flashes) SpawnFlashEffect(10, 20, f[1], f[0]);
    ASSERT_EQ(gSpawned.size(), 6u);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(gSpawned[static_cast<size_t>(i)].kind, flashes[i][2]) << i;
}
