// The overlay compositor: items in depth order with ties in the order added,
// the two passes and the lower pass's steps, merged pairs, outlines,
// indicators, the force bars and the time left, text cut to 39 characters,
// and more remapped soldier frames than the atlas has cells.
#include "battle/view/OverlayCompositor.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "../../../tools/writers/DrawingFormats.h"
#include "../../gfx/DrawingFixture.h"
#include "../../support/PixelImage.h"
#include "battle/map/BattleMap.h"
#include "battle/units/BattleRecords.h"
#include "battle/view/ScenePools.h"
#include "battle/view/ViewHooks.h"
#include "battle/view/ViewState.h"
#include "state/GameState.h"
#include "state/GameStateHolder.h"
#include "gfx/DrawRecorder.h"
#include "gfx/GraphicsPort.h"
#include "gfx/SpriteSet.h"
#include "ui/GadgetBank.h"

namespace {

using namespace drawing_formats;
using RleRun = drawing_formats::Run;

// A frame of `w` x `h` literal pixels of one 5-5-5 colour, hot spot at its top-left.
SpriteFrame Block(uint16_t w, uint16_t h, uint16_t colour) {
    SpriteFrame f;
    f.width = w;
    for (int y = 0; y < h; ++y) f.rows.push_back({RleRun{0xFF, std::vector<uint16_t>(w, colour), 0}});
    return f;
}

void LoadSet(int slot, const std::vector<SpriteFrame>& frames) {
    ASSERT_TRUE(ParseSpriteSet(&GetSpriteBank().slots[slot], WriteSpriteSet(2, frames, {}, {}), 2));
}

std::vector<std::string> LinesOfKind(const DrawRecorder& r, const std::string& kind) {
    std::vector<std::string> out;
    for (const DrawCallRecord& c : r.Records())
        if (c.kind == kind) out.push_back(c.line);
    return out;
}

class Overlay : public DrawingTest {
protected:
    void SetUp() override {
        DrawingTest::SetUp();
        InitSpriteTextureSet();
        ResetViewState();
        ResetViewHooks();
        ResetOverlayHooks();
        SetViewMapSize(2048, 2048);
        PlaceView(Rect{0, 0, kWidth, kHeight}, 100, 200);
        GetViewState().screen = Rect{0, 0, kWidth, kHeight};
        InitOverlayPool();
    }
    void TearDown() override {
        InstallDrawRecorder(nullptr);
        FreeOverlayPool();
        ResetViewHooks();
        ResetOverlayHooks();
        ResetViewState();
        FreeSpriteTextureSet();
        for (int s : {0, 1, 2, 3, 4, 5}) FreeSpriteBankSlot(&GetSpriteBank(), s);
        DrawingTest::TearDown();
    }
    std::vector<std::string> Draw(bool upper = false) {
        recorder_.Clear();
        InstallDrawRecorder(&recorder_);
        if (upper) DrawOverlayUpperPass(0);
        else DrawOverlayLowerPass(0);
        InstallDrawRecorder(nullptr);
        return recorder_.Lines();
    }
    DrawRecorder recorder_;
};

}  // namespace

TEST_F(Overlay, EqualDepthsKeepTheirOrderAndLowerDepthsComeFirst) {
    LoadSet(1, {Block(4, 4, 0x7C00)});
    ASSERT_TRUE(AddSpriteFrameItem(1, 0, 7, 110, 210, 0, kNoOutline));
    ASSERT_TRUE(AddSpriteFrameItem(1, 0, 7, 120, 210, 0, kNoOutline));
    ASSERT_TRUE(AddSpriteFrameItem(1, 0, 3, 130, 210, 0, kNoOutline));
    ASSERT_TRUE(AddSpriteFrameItem(1, 0, 7, 140, 210, 0, kNoOutline));
    ASSERT_TRUE(AddSpriteFrameItem(1, 0, -5, 150, 210, 0, kNoOutline));
    int n = 0;
    const int* order = OverlayDrawOrder(&n);
    ASSERT_EQ(n, 5);
    EXPECT_EQ(std::vector<int>(order, order + n), (std::vector<int>{4, 2, 0, 1, 3}));
}

TEST_F(Overlay, ChecksOfTheFrameAddersAndAFullPool) {
    LoadSet(1, {Block(4, 4, 0x7C00), SpriteFrame{}});
    // Set above 254, bit 15, beyond the count, an empty frame, wholly outside V (left edge at 96..100).
    EXPECT_FALSE(AddSpriteFrameItem(255, 0, 1, 110, 210, 0, 0));
    EXPECT_FALSE(AddSpriteFrameItem(1, 0x8000, 1, 110, 210, 0, 0));
    EXPECT_FALSE(AddSpriteFrameItem(1, 2, 1, 110, 210, 0, 0));
    EXPECT_FALSE(AddSpriteFrameItem(1, 1, 1, 110, 210, 0, 0));
    EXPECT_FALSE(AddSpriteFrameItem(2, 0, 1, 110, 210, 0, 0));
    EXPECT_FALSE(AddSpriteFrameItem(1, 0, 1, 96, 210, 0, 0));
    EXPECT_TRUE(AddSpriteFrameItem(1, 0, 1, 97, 210, 0, 0));
    // Text and points inside V, edges included.
    EXPECT_TRUE(AddTextItem(1, 100 + kWidth, 200 + kHeight, "edge", 10, 3));
    EXPECT_FALSE(AddTextItem(1, 99, 200, "out", 10, 3));
    EXPECT_FALSE(AddBarItem(24, 255, 9, 100, 199, 255));
    EXPECT_EQ(OverlayItemCount(), 2);
    for (int i = 2; i < kOverlayPoolSize; ++i) ASSERT_TRUE(AddMarkerItem(true, 0, 0, 1));
    EXPECT_FALSE(AddMarkerItem(true, 0, 0, 1));
    EXPECT_FALSE(AddSpriteFrameItem(1, 0, 1, 110, 210, 0, 0));
    EXPECT_FALSE(AddSpriteFrameItem(1, 9, 1, 110, 210, 0, 0));  // its own check first: not counted
    EXPECT_EQ(OverlayItemCount(), kOverlayPoolSize);
    EXPECT_EQ(OverlayRefusedCount(), 2);
    ResetOverlayList();
    EXPECT_EQ(OverlayItemCount(), 0);
    EXPECT_TRUE(AddMarkerItem(false, 0, 0, 1));
}

TEST_F(Overlay, DepthBelow150IsTheLowerPassAnd150TheUpper) {
    LoadSet(1, {Block(4, 4, 0x7C00)});
    ASSERT_TRUE(AddSpriteFrameItem(1, 0, 150, 110, 210, 0, kNoOutline));
    ASSERT_TRUE(AddSpriteFrameItem(1, 0, 149, 120, 220, 3, 64));
    EXPECT_EQ(Draw(false), (std::vector<std::string>{
                               "frame \"sprite 1:0\" at=20,20 colour=40ffffff blend=1"}));
    EXPECT_EQ(Draw(true), (std::vector<std::string>{
                              "frame \"sprite 1:0\" at=10,10 colour=ffffffff blend=1"}));
}

namespace {
// Where in the draw log the bridge girders were asked for (-1: never).
const DrawRecorder* gGirderLog = nullptr;
int gGirderAt = -1;
}  // namespace

TEST_F(Overlay, LowerPassStepsInOrder) {
    ASSERT_TRUE(LoadGadgetBankFile((std::string(VARNOK_GAME_DIR) + "/Graphics/GameGadg.gdg").c_str(), 1));
    // Text style 1 ("Heading;1001;1;18") is bold, style 2 ("Body;2;0;12") regular.
    LoadFontAndStyleTables();
    ASSERT_EQ(TextStyleAt(1).faceBits, 1);
    ASSERT_EQ(TextStyleAt(2).faceBits, 0);
    gGirderLog = &recorder_;
    gGirderAt = -1;
    struct ViewHooks girders;
    girders.drawBridgeGirders = [] {
        gGirderAt = static_cast<int>(gGirderLog->Records().size());
        return true;
    };
    InstallViewHooks(girders);
    LoadSet(1, {Block(4, 4, 0x7C00)});
    LoadSet(3, std::vector<SpriteFrame>(30, Block(2, 2, 0x03E0)));
    MovingObject line;
    line.x = 110;
    line.y = 210;
    line.dx = 10;
    line.dy = 5;
    line.lineStyle = 1;
    line.colour = 40;
    // Added in the reverse of the drawing order.
    ASSERT_TRUE(AddMovingLineItem(line));
    ASSERT_TRUE(AddTextItem(0, 130, 230, "zero", 10, 0));
    ASSERT_TRUE(AddMarkerItem(false, 140, 240, 2));
    ASSERT_TRUE(AddBarItem(24, 255, 200, 150, 250, 192));
    ASSERT_TRUE(AddSpriteFrameItem(1, 0, 200, 160, 260, 0, kNoOutline));
    ASSERT_TRUE(AddSpriteFrameItem(1, 0, 5, 170, 270, 0, kNoOutline));
    ASSERT_TRUE(AddTextItem(5, 180, 280, "five", 12, 56));
    // Step 2 (depth 5 in the order added; colour 56 in style 2), 3 (the
    // girders, after step 2's three lines), 4 (the bar), 5 (the marker of the
    // second set: frame 2 + 25), 6 (the depth-0 label in style 1) and 7 (the line).
    EXPECT_EQ(Draw(false),
              (std::vector<std::string>{
                  "frame \"sprite 1:0\" at=70,70 colour=ffffffff blend=1",
                  "text \"\" rect=79,81,256,128 colour=ff000000 size=12 bold=0 format=00000000 text=\"five\"",
                  "text \"\" rect=80,80,256,128 colour=ffd3c851 size=12 bold=0 format=00000000 text=\"five\"",
                  "frame \"set 89:3\" at=50,50 src=0,0,17,17 colour=c0ffffff blend=1",
                  "frame \"sprite 3:27\" at=40,40 colour=ffffffff blend=1",
                  "text \"\" rect=29,31,256,128 colour=ff000000 size=10 bold=1 format=00000000 text=\"zero\"",
                  "text \"\" rect=30,30,256,128 colour=ffffffff size=10 bold=1 format=00000000 text=\"zero\"",
                  "line \"\" from=10,10 to=20,15 colour=c0c56818 width=1 pattern=ffffffff",
              }));
    EXPECT_EQ(gGirderAt, 3);
    // The upper pass draws only the depth-200 sprite frame.
    EXPECT_EQ(Draw(true), (std::vector<std::string>{"frame \"sprite 1:0\" at=60,60 colour=ffffffff blend=1"}));
    UnloadGadgetBank();
}

TEST_F(Overlay, PairIsMergedOnlyWithThePartnerOfTheNextSet) {
    LoadSet(1, {Block(4, 4, 0x7C00)});
    LoadSet(2, {Block(4, 4, 0x03E0)});
    LoadSet(3, {Block(4, 4, 0x001F)});
    ASSERT_TRUE(AddSpritePairItems(1, 0, 2, 110, 210, 0, 2, 0, 2, 112, 212, 0, 1));
    EXPECT_EQ(Draw(), (std::vector<std::string>{"merged-frames \"sprite 1:0 + sprite 2:0\" at=10,10 "
                                                "colour=ffffffff at2=12,12 colour2=ffffffff key=00000000"}));
    ResetOverlayList();
    ASSERT_TRUE(AddSpritePairItems(1, 0, 2, 110, 210, 0, 3, 0, 2, 112, 212, 0, 1));
    EXPECT_EQ(Draw(), (std::vector<std::string>{"frame \"sprite 1:0\" at=10,10 colour=ffffffff blend=1",
                                                "frame \"sprite 3:0\" at=12,12 colour=ffffffff blend=1"}));
}

TEST_F(Overlay, KindFiveOfOtherSetsIsNeverDrawn) {
    LoadSet(1, {Block(4, 4, 0x7C00)});
    ASSERT_TRUE(AddRemappedFrameItem(1, 0, 5, 110, 210, 0, kNoOutline, 0));
    ASSERT_TRUE(AddRemappedFrameItem(1, 0, 155, 110, 210, 0, kNoOutline, 0));
    EXPECT_TRUE(Draw(false).empty());
    EXPECT_TRUE(Draw(true).empty());
}

TEST_F(Overlay, TextOfFortyCharactersIsCutTo39) {
    const std::string forty(40, 'x');
    ASSERT_TRUE(AddTextItem(3, 110, 210, forty.c_str(), 10, 0));
    EXPECT_EQ(std::strlen(OverlayItemAt(0)->text), 39u);
    const Rect clip = OverlayItemAt(0)->clip;
    EXPECT_EQ((std::vector<int>{clip.left, clip.top, clip.right, clip.bottom}), (std::vector<int>{110, 190, 160, 210}));
    const std::vector<std::string> lines = Draw();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[1].find("text=\"" + std::string(39, 'x') + "\""), std::string::npos) << lines[1];
}

// 300 soldiers in view, each with a frame of its own: more than the atlas's
// 256 cells. Every cell drawn holds the frame of the soldier drawn there.
TEST_F(Overlay, MoreRemappedFramesThanAtlasCellsEachDrawnWithItsOwnPicture) {
    std::vector<SpriteFrame> frames;
    for (int i = 0; i < 300; ++i) frames.push_back(Block(3, 3, static_cast<uint16_t>(i)));
    LoadSet(0, frames);
    ParseUniformText("0x00010203", 1);
    for (int i = 0; i < 300; ++i) {
        // Half of them in the upper pass, interleaved.
        ASSERT_TRUE(AddRemappedFrameItem(0, i, i % 2 == 0 ? 10 : 160, 100 + i % 250, 200 + i / 250, 0, kNoOutline, 0));
    }
    std::vector<std::string> cells = LinesOfKind(recorder_, "cell");
    Draw(false);
    std::vector<std::string> lower = LinesOfKind(recorder_, "cell");
    Draw(true);
    std::vector<std::string> upper = LinesOfKind(recorder_, "cell");
    ASSERT_EQ(lower.size(), 150u);
    ASSERT_EQ(upper.size(), 150u);
    cells = lower;
    cells.insert(cells.end(), upper.begin(), upper.end());
    for (int k = 0; k < 300; ++k) {
        // Drawing order: the even soldiers (depth 10), then the odd ones (depth 160).
        const int i = k < 150 ? 2 * k : 2 * (k - 150) + 1;
        const std::string want = "cell \"atlas " + std::to_string(k % 256) + " sprite 0:" + std::to_string(i) +
                                 " remap 0\" at=" + std::to_string(i % 250) + "," + std::to_string(i / 250) +
                                 " size=3,3 centre=0,0 colour=ffffffff";
        EXPECT_EQ(cells[static_cast<size_t>(k)], want);
    }
}

TEST_F(Overlay, TeamIndicatorControlValue) {
    // 512 - min(2 x threat, 511).
    const int cases[][2] = {{0, 512}, {1, 510}, {100, 312}, {255, 2}, {256, 1}, {511, 1}};
    for (const auto& c : cases) EXPECT_EQ(ControlIndicatorValue(c[0]), c[1]) << c[0];
}

TEST(OverlayTimeBars, SharesColumnsAndTimeLeft) {
    EXPECT_EQ(ForceBarShare(50, 100), 50);
    EXPECT_EQ(ForceBarShare(120, 100), 100);
    EXPECT_EQ(ForceBarShare(1, 3), 33);
    EXPECT_EQ(ForceBarShare(10, 0), -1);
    EXPECT_EQ(ForceBarShare(10, -4), -1);
    EXPECT_EQ(ForceBarColumns(128, 50), 64);
    EXPECT_EQ(ForceBarColumns(127, 50), 63);
    EXPECT_EQ(ForceBarColumns(128, 100), 128);
    char text[16];
    const struct {
        int32_t tenths;
        const char* text;
    } times[] = {{-1, "00:00"}, {0, "00:00"}, {9, "00:00"}, {10, "00:01"}, {6005, "10:00"}, {36000, "60:00"}};
    for (const auto& t : times) {
        FormatTimeLeft(t.tenths, text, sizeof text);
        EXPECT_STREQ(text, t.text) << t.tenths;
    }
}

// One soldier frame rendered into an atlas cell with a green outline and a
// uniform remap (red up, blue down) over literal pixels, drawn at (8, 6).
TEST_F(Overlay, AtlasSoldierFrameWithOutlineAndRemapMatchesGolden) {
    SpriteFrame f;
    f.width = 12;
    f.hotX = 6;
    f.hotY = 14;
    const auto outlineRow = [] { return std::vector<RleRun>{RleRun{0x00, {}, 2}, RleRun{0xF7, {}, 8}}; };
    f.rows.push_back(outlineRow());
    for (int y = 0; y < 12; ++y) {
        std::vector<RleRun> row{RleRun{0x00, {}, 1}, RleRun{0xF7, {}, 1}};
        if (y < 6) row.push_back(RleRun{0xC2, std::vector<uint16_t>(8, 0x4210), 0});     // remapped grey cloth
        else row.push_back(RleRun{0xFF, std::vector<uint16_t>(8, 0x1CE7), 0});           // literal dark boots
        row.push_back(RleRun{0xF7, {}, 1});
        f.rows.push_back(row);
    }
    f.rows.push_back(outlineRow());
    LoadSet(0, {f});
    // Row 0 of nation 0: entry 2 moves red by +8 and blue by -6 (bytes B, G, R).
    ParseUniformText("0x00000000 0x00000000 0x000800FA", 1);
    Clear(0xFF204060);
    ASSERT_TRUE(AddRemappedFrameItem(0, 0, 10, 114, 220, 0, 0x07E0, 0));
    Draw();
    const PixelImage shot = CaptureBackBuffer(0, 0, 24, 24);
    // The cloth: grey 16, 16, 16 (5-5-5) moved to red 24 and blue 10.
    EXPECT_TRUE(Near(shot.At(12, 8), 0xFFC08050, 1));
    EXPECT_TRUE(Near(shot.At(9, 8), 0xFF00FF00, 1));  // the outline
    EXPECT_TRUE(MatchesGoldenPng(shot, std::string(VARNOK_SOURCE_DIR) + "/tests/battle/view/golden/atlas-soldier.png"));
}

namespace {

// Two teams of side 0 (class 0, the first in the selection) and one of side
// 1, a soldier in each, on a 16 x 16 tile map; the local side is 0.
class OverlayUnits : public Overlay {
protected:
    void SetUp() override {
        Overlay::SetUp();
        previousUnits_ = SetCurrentBattleUnits(&units_);
        map_.width = map_.height = 16;
        map_.tileCount = 256;
        previousMap_ = SetCurrentBattleMap(&map_);
        for (int side = 0; side < 2; ++side) {
            SideUnits& s = units_.sides[side];
            const int teams = side == 0 ? 3 : 1;
            s.teams.resize(static_cast<size_t>(teams));
            s.teamsInUse = static_cast<int16_t>(teams);
            s.soldiers.resize(static_cast<size_t>(teams));
            for (int t = 0; t < teams; ++t) {
                BattleTeam& team = s.teams[static_cast<size_t>(t)];
                team.side = static_cast<int8_t>(side);
                team.teamClass = 0;
                team.status = 0;
                team.data.teamType = 1;
                team.tile = static_cast<int16_t>(5 * 16 + 5 + 2 * t);
                team.element = 0;
                BattleSoldier& soldier = s.soldiers[static_cast<size_t>(t)];
                soldier.side = static_cast<int8_t>(side);
                soldier.team = static_cast<int16_t>(t);
                soldier.health = 0;
            }
        }
        units_.battle.localSide = 0;
        // Own team 0: morale 300, firepower 150, command 2; team 1: morale 150.
        BattleTeam& own = units_.sides[0].teams[0];
        own.averageMorale = 300;
        own.firepower = 150;
        own.commandInForce = 2;
        own.averageExperience = 300;
        units_.sides[0].teams[1].averageMorale = 150;
        units_.sides[0].teams[2].status = 2;  // not in play
        units_.sides[0].soldiers[0].data.experience = 50;
        units_.sides[1].teams[0].averageMorale = 300;
        gSelected = nullptr;
        gPointer = nullptr;
    }
    void TearDown() override {
        SetSetting(kSetOutlineType, 9);
        SetSetting(kSetBarType, 7);
        InstallViewNetHooks(nullptr);
        SetCurrentBattleMap(previousMap_);
        SetCurrentBattleUnits(previousUnits_);
        Overlay::TearDown();
    }
    SpriteObject Object(int side, int soldier) {
        SpriteObject o;
        o.soldier = &units_.sides[side].soldiers[static_cast<size_t>(soldier)];
        o.index = static_cast<uint16_t>(soldier);
        return o;
    }
    static const BattleTeam* gPointer;
    static const BattleTeam* gSelected;
    BattleUnits units_;
    BattleUnits* previousUnits_ = nullptr;
    BattleMap map_;
    BattleMap* previousMap_ = nullptr;
};
const BattleTeam* OverlayUnits::gPointer = nullptr;
const BattleTeam* OverlayUnits::gSelected = nullptr;

struct SentColour : ViewNetHooks {
    bool JoinerOutlineColour(int, int, uint16_t* colour) override {
        *colour = 0x1234;
        return true;
    }
};

}  // namespace

TEST_F(OverlayUnits, OutlineRules) {
    struct ViewHooks hooks;
    hooks.teamUnderPointer = [] { return gPointer; };
    hooks.isTeamSelectedOrGrouped = [](const BattleTeam* t) { return t == gSelected; };
    InstallViewHooks(hooks);
    const BattleTeam* own = &units_.sides[0].teams[0];
    const BattleTeam* enemy = &units_.sides[1].teams[0];
    enum Who { kNone, kOwn, kOwnHurt, kEnemy };
    const struct Case {
        Who who;
        int type;
        const BattleTeam* pointer;
        const BattleTeam* selected;
        int index;  // palette index, -1 none
    } cases[] = {
        {kNone, 3, nullptr, nullptr, -1},   // no soldier shown
        {kOwnHurt, 3, nullptr, nullptr, -1},  // health 4
        {kOwn, 3, own, own, 0},             // under the pointer first
        {kEnemy, 0, enemy, nullptr, 0},     // whatever the type
        {kOwn, 0, nullptr, own, 189},       // selected or grouped
        {kOwn, 0, nullptr, nullptr, -1},    // type 0
        {kEnemy, 3, nullptr, nullptr, -1},  // enemies only with type 9
        {kEnemy, 9, nullptr, nullptr, 255},
        {kOwn, 9, nullptr, nullptr, 255},
        {kOwn, 3, nullptr, nullptr, 88},    // team morale 300
        {kOwn, 1, nullptr, nullptr, 24},    // firepower 150
        {kOwn, 2, nullptr, nullptr, 255},   // the soldier's experience 50, not the team's 300
        {kOwn, 6, nullptr, nullptr, 40},    // command value 2
        {kOwn, 4, nullptr, nullptr, 88},    // no threat: 512
    };
    units_.sides[0].soldiers[1].health = 4;
    for (const Case& c : cases) {
        SetSetting(kSetOutlineType, c.type);
        gPointer = c.pointer;
        gSelected = c.selected;
        SpriteObject o = c.who == kNone ? SpriteObject{} : c.who == kOwn ? Object(0, 0) : c.who == kOwnHurt ? Object(0, 1) : Object(1, 0);
        const uint16_t want = c.index < 0 ? kNoOutline : GetPaletteColor16(static_cast<uint8_t>(c.index));
        EXPECT_EQ(GetOutlineColour(o), want) << "who " << c.who << " type " << c.type << " index " << c.index;
    }
    // A joiner takes the host's colour where the table gives one.
    SentColour sent;
    InstallViewNetHooks(&sent);
    SetSetting(kSetOutlineType, 3);
    gPointer = gSelected = nullptr;
    EXPECT_EQ(GetOutlineColour(Object(0, 0)), 0x1234);
    EXPECT_EQ(GetOutlineColour(Object(1, 0)), kNoOutline);
}

TEST_F(OverlayUnits, TeamIndicatorsOpaqueForTheSelectedTeamOnly) {
    ASSERT_TRUE(LoadGadgetBankFile((std::string(VARNOK_GAME_DIR) + "/Graphics/GameGadg.gdg").c_str(), 1));
    PlaceView(Rect{0, 0, kWidth, kHeight}, 200, 250);
    OverlayHooks hooks;
    hooks.isTeamSelected = [](const BattleTeam* t) { return t == gSelected; };
    InstallOverlayHooks(hooks);
    gSelected = &units_.sides[0].teams[1];
    SetSetting(kSetBarType, 3);
    AddTeamIndicators();
    // Team 0 at tile (5, 5): point (328, 328), a 16 x 16 box at (304, 312);
    // team 1 two tiles right. Icon 1 (class 0 of side 0); bars of morale 300
    // (colour 88) and 150 (colour 24). Team 2 is not in play, side 1 not local.
    ASSERT_EQ(OverlayItemCount(), 4);
    const struct {
        int kind, x, y, alpha, frameOrColour;
    } want[] = {
        {kOverlayGadgetPicture, 104, 62, 192, 1},
        {kOverlayBar, 304, 328, 192, 88},
        {kOverlayGadgetPicture, 232, 62, 255, 1},
        {kOverlayBar, 432, 328, 255, 24},
    };
    for (int i = 0; i < 4; ++i) {
        const OverlayItem& item = *OverlayItemAt(i);
        EXPECT_EQ(item.kind, want[i].kind) << i;
        EXPECT_EQ(item.depth, 9) << i;
        EXPECT_EQ(item.x, want[i].x) << i;
        EXPECT_EQ(item.y, want[i].y) << i;
        EXPECT_EQ(item.parameter, want[i].alpha) << i;
        EXPECT_EQ(item.kind == kOverlayBar ? item.colourOrFrame : item.frame, want[i].frameOrColour) << i;
    }
    ResetOverlayList();
    SetSetting(kSetBarType, 0);
    AddTeamIndicators();
    EXPECT_EQ(OverlayItemCount(), 0);
    UnloadGadgetBank();
}

TEST_F(OverlayUnits, SpriteObjectsByKind) {
    LoadSet(1, {Block(4, 4, 0x7C00), Block(4, 4, 0x03E0), Block(4, 4, 0x001F)});
    SetSetting(kSetOutlineType, 0);
    SpriteObject o = Object(0, 0);
    o.spriteSet = 1;
    o.x = 110;
    o.y = 210;
    o.frame = 0;
    o.secondFrame = 1;
    o.thirdFrame = 2;
    o.depthClass = 2;
    // A vehicle object without a vehicle link, pictures or turret shadow: its hull shadow at depth 2.
    o.kind = kSpriteKindVehicle;
    AddSpriteObjectOverlay(o);
    EXPECT_EQ(OverlayItemCount(), 1);
    o.kind = kSpriteKindThreeFrame;
    o.flags = kSpriteFlagHighlighted;
    AddSpriteObjectOverlay(o);
    o.kind = kSpriteKindPlain;
    o.flags = 0;
    AddSpriteObjectOverlay(o);
    ASSERT_EQ(OverlayItemCount(), 5);
    const int depths[] = {2, 4, 6, 3, 2}, frames[] = {0, 0, 1, 2, 0}, modes[] = {0, 1, 1, 1, 0};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(OverlayItemAt(i)->depth, depths[i]) << i;
        EXPECT_EQ(OverlayItemAt(i)->frame, frames[i]) << i;
        EXPECT_EQ(OverlayItemAt(i)->drawMode, modes[i]) << i;
        EXPECT_EQ(OverlayItemAt(i)->parameter, kNoOutline) << i;
    }
    EXPECT_TRUE(AddSoldierFrameItem(o, 0, 5));
    EXPECT_EQ(OverlayItemAt(5)->kind, kOverlayRemappedFrame);
    EXPECT_EQ(OverlayItemAt(5)->remap, 5);
}

TEST_F(OverlayUnits, ForceBarsAndTimeLeft) {
    ASSERT_TRUE(LoadGadgetBankFile((std::string(VARNOK_GAME_DIR) + "/Graphics/GameGadg.gdg").c_str(), 1));
    GameState* gs = GameStateHolder::CreateNew();
    ASSERT_NE(gs, nullptr);
    const int32_t showTimer = GetSetting(kSetShowTimer);
    SetSetting(kSetShowTimer, 1);
    gs->battle.startStrength[0] = 200;
    gs->battle.startStrength[1] = 100;
    units_.sides[0].moraleBaseline = 100;  // 50 %
    units_.sides[1].moraleBaseline = 120;  // 120 %: the whole bar
    gs->campaign.params.options.endTimer = 1;
    gs->campaign.params.options.timerValue = 6000;
    units_.battle.clock = 6010;            // past the limit: 00:00
    const auto timeBars = [&] {
        recorder_.Clear();
        InstallDrawRecorder(&recorder_);
        DrawTimeBars();
        InstallDrawRecorder(nullptr);
        return recorder_.Lines();
    };
    // The 310-wide panel centred on the 256-wide screen at x -27; the left
    // place 27 and the right place 155 from its left, both 21 down. Side 0
    // keeps half: the first 64 of 128 columns at the left end of the left
    // place; side 1 shows all of its bar.
    const std::string panel = "frame \"set 10:0\" at=-27,16 colour=ffffffff blend=1";
    const std::string timeLeft =
        "text \"\" rect=97,17,153,31 colour=ffa1b390 size=10 bold=0 format=00000025 text=\"00:00\"";
    EXPECT_EQ(timeBars(), (std::vector<std::string>{
                              panel,
                              "frame \"set 7:0\" at=0,37 src=0,0,64,8 colour=ffffffff blend=1",
                              "frame \"set 8:0\" at=128,37 src=0,0,128,8 colour=ffffffff blend=1",
                              timeLeft,
                          }));
    // Swapped places: side 0's half bar at the right end of the right place.
    OverlayHooks hooks;
    hooks.sidesSwapped = [] { return true; };
    InstallOverlayHooks(hooks);
    EXPECT_EQ(timeBars(), (std::vector<std::string>{
                              panel,
                              "frame \"set 7:0\" at=192,37 src=0,0,64,8 colour=ffffffff blend=1",
                              "frame \"set 8:0\" at=0,37 src=0,0,128,8 colour=ffffffff blend=1",
                              timeLeft,
                          }));
    // A start force of 0 draws no bar for that side; no time limit, no time.
    ResetOverlayHooks();
    gs->battle.startStrength[0] = 0;
    gs->campaign.params.options.endTimer = 0;
    EXPECT_EQ(timeBars(), (std::vector<std::string>{
                              panel,
                              "frame \"set 8:0\" at=128,37 src=0,0,128,8 colour=ffffffff blend=1",
                          }));
    SetSetting(kSetShowTimer, showTimer);
    GameStateHolder::Free();
    UnloadGadgetBank();
}

TEST_F(Overlay, LessonShowsOnlyItsCaption) {
    ASSERT_TRUE(LoadGadgetBankFile((std::string(VARNOK_GAME_DIR) + "/Graphics/GameGadg.gdg").c_str(), 1));
    struct ViewHooks hooks;
    hooks.isLessonRunning = [] { return true; };
    InstallViewHooks(hooks);
    const int32_t showTimer = GetSetting(kSetShowTimer);
    SetSetting(kSetShowTimer, 1);
    recorder_.Clear();
    InstallDrawRecorder(&recorder_);
    DrawTimeBars();
    InstallDrawRecorder(nullptr);
    SetSetting(kSetShowTimer, showTimer);
    for (const DrawCallRecord& r : recorder_.Records()) EXPECT_EQ(r.kind, "text") << r.line;
    const Rect caption = LessonCaptionRect();
    EXPECT_EQ(caption.top, 8);
    EXPECT_EQ(caption.bottom, 28);
    // Size 18, bold: palette colour 255 at the caption's corner, then colour 24
    // one pixel up and left, each to the screen's corner.
    ASSERT_EQ(recorder_.Records().size(), 2u);
    const std::string shadow = "rect=" + std::to_string(caption.left) + ",8,256,128 colour=ff000000 size=18 bold=1 ";
    const std::string text = "rect=" + std::to_string(caption.left - 1) + ",7,256,128 colour=ffb83725 size=18 bold=1 ";
    EXPECT_NE(recorder_.Records()[0].line.find(shadow), std::string::npos) << recorder_.Records()[0].line;
    EXPECT_NE(recorder_.Records()[1].line.find(text), std::string::npos) << recorder_.Records()[1].line;
    // Without the lesson the panel is drawn.
    ResetViewHooks();
    SetSetting(kSetShowTimer, 1);
    recorder_.Clear();
    InstallDrawRecorder(&recorder_);
    DrawTimeBars();
    InstallDrawRecorder(nullptr);
    SetSetting(kSetShowTimer, showTimer);
    ASSERT_FALSE(recorder_.Records().empty());
    EXPECT_EQ(recorder_.Records()[0].kind, "frame");
    UnloadGadgetBank();
}
