// A scripted headless run of the strategic screen on the demo data, driven by
// mouse and key events through the screen routing: the main menu, the
// set-up, the demo operation with its save name, then on the strategic map a
// BG dragged onto a neighbouring map, the air support token dragged onto a BG
// and cancelled on its marker, the BG and map menus, a browse to another day
// and back, the save button, and the turn button through the turn's events
// to its battles. It checks the screen modes in order, the model's orders
// and the icon list after each step, and probe pixels of a tile and a marker.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "../../../frontend/FrontEndFixture.h"
#include "battle/view/MessageLog.h"
#include "campaign/strategic/ScreensNet.h"
#include "campaign/strategic/screens/StrategicReplay.h"
#include "campaign/strategic/screens/StrategicScreen.h"
#include "ui/Gadget.h"
#include "ui/GadgetSet.h"
#include "battle/view/ViewState.h"
#include "gfx/Surfaces.h"
#include "gfx/GraphicsPort.h"
#include "ui/LineDrawing.h"

namespace {
namespace fs = std::filesystem;

class StrategicScreenRun : public FrontEndTest {
protected:
    void SetUp() override {
        FrontEndTest::SetUp();
        ResetScreensNetForTests();
    }
    static StrategicScreen* Screen() { return GetStrategicScreen(); }
    // The on-screen centre of a map-picture rectangle.
    static void CentreOf(const Rect& r, int* x, int* y) {
        Screen()->ScreenPointOfMapPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2, x, y);
    }
    static int Shown(int image) {
        int n = 0;
        for (const MapViewItem& i : Screen()->View().icons) n += i.shown && i.imageSet == image;
        return n;
    }
    // A press held at one point and released at another, with frames between.
    static void Drag(int x0, int y0, int x1, int y1) {
        Press(x0, y0);
        MoveTo((x0 + x1) / 2, (y0 + y1) / 2);
        Frame();
        Release(x1, y1);
    }
    static void RightClick(int x, int y) {
        MoveTo(x, y);
        InputEvent e{kInputButtonDown, 0, x, y, static_cast<uint16_t>(kModRightButton)};
        RouteMouseEvent(&e);
    }
};

TEST_F(StrategicScreenRun, OrdersTheTurnEndsAndTheBattlesFollow) {
    SetScreenMode(kScreenModeStartup);
    Frame();
    AdvanceScreenMode();
    ASSERT_EQ(GetScreenMode(), kScreenModeMainMenu);
    ClickGadget(GetGadget(GetCurrentScreen()->Gadgets(), 0));
    ASSERT_EQ(GetScreenMode(), kScreenModeGameSetup);
    auto* setup = static_cast<CommandScreen*>(GetScreenObject(kScreenModeGameSetup));
    ClickGadget(setup->Get(kCmdFirstTab + 1));
    AnswerNames({"Run Op"});
    ClickGadget(setup->Get(kCmdStart));
    ASSERT_EQ(GetScreenMode(), kScreenModeStrategic);
    StrategicScreen* s = Screen();
    ASSERT_NE(s, nullptr);
    ASSERT_TRUE(s->IsEntered());
    StrategicMap* map = GetStrategicMap();
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(s->TurnState(), 0);
    ASSERT_GE(s->Log()->Count(), 1);
    EXPECT_EQ(s->Log()->At(0)->firstText.rfind("The fighting begins: ", 0), 0u) << s->Log()->At(0)->firstText;
    EXPECT_STREQ(s->Get(kStratTurnButton)->label, "End Turn");
    Frame();

    // The view: three tiles, both arrow copies, the icons of the nodes.
    ASSERT_EQ(s->View().tiles.size(), 3u);
    ASSERT_EQ(s->View().arrows.size(), 6u);
    const int local = map->LocalSide();
    int bg = -1;
    Rect bgRect{};
    for (const MapViewItem& i : s->View().icons)
        if (i.movable) {
            bg = i.value;
            bgRect = i.rect;
            break;
        }
    ASSERT_GE(bg, 0) << "a BG of the local side can be moved";
    const StrategicNode* from = map->FindNodeOfBG(bg);
    ASSERT_NE(from, nullptr);
    EXPECT_EQ(from->SideOfBG(bg), local);
    const std::vector<int> targets = s->Orders()->MoveTargets(bg);
    ASSERT_FALSE(targets.empty());
    const int target = targets[0];

    // Both maps in the view.
    const Rect tile = s->View().tiles[static_cast<size_t>(target)].rect;
    s->View().MoveOrigin(std::min(bgRect.left, tile.left) - 60, std::min(bgRect.top, tile.top) - 60);
    Frame();

    // Probe pixels: the map picture shows where no tile or item lies.
    {
        GraphicsPort* picture = LoadPictureToPort(kStrategicMapPicture, true);
        ASSERT_NE(picture, nullptr);
        const auto pictureAt = [&](int x, int y) {
            int32_t mx = 0, my = 0;
            s->View().MapPointOfScreenPoint(x, y, &mx, &my);
            uint32_t v = 0;
            EXPECT_TRUE(ReadSurfacePixel(PortSurface(picture).surface, mx, my, &v));
            return v;
        };
        const auto covered = [&](int32_t mx, int32_t my) {
            const auto in = [&](const std::vector<MapViewItem>& items) {
                for (const MapViewItem& i : items)
                    if (mx >= i.rect.left - 2 && mx < i.rect.right + 2 && my >= i.rect.top - 2 && my < i.rect.bottom + 2)
                        return true;
                return false;
            };
            return in(s->View().tiles) || in(s->View().icons) || in(s->View().arrows) || in(s->View().holders);
        };
        const Rect vr = s->View().ScreenMapRect();
        int bare = 0;
        // Points in the middle band, clear of the drawers and the support buttons.
        for (int y = (vr.top + vr.bottom) / 2 - 60; y < (vr.top + vr.bottom) / 2 + 60 && bare < 3; y += 37)
            for (int x = vr.left + 80; x < vr.right - 80 && bare < 3; x += 41) {
                int32_t mx = 0, my = 0;
                s->View().MapPointOfScreenPoint(x, y, &mx, &my);
                if (covered(mx, my)) continue;
                const uint32_t want = pictureAt(x, y);
                EXPECT_EQ(want >> 24, 0xFFu) << "the demo picture is opaque";
                EXPECT_TRUE(Near(Pixel(x, y), want)) << x << "," << y << " shows " << std::hex << Pixel(x, y);
                ++bare;
            }
        EXPECT_EQ(bare, 3) << "three bare points of the map picture probed";
        DisposePortIfAny(picture);
    }
    // Drag the BG onto the neighbouring map: the move and its arrow.
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    CentreOf(bgRect, &x0, &y0);
    x1 = 0;
    s->ScreenPointOfMapPoint(s->Layout().centres[target][0], s->Layout().centres[target][1] + 40, &x1, &y1);
    Press(x0, y0);
    EXPECT_EQ(s->DraggedBG(), bg) << "the press on the icon starts its drag";
    MoveTo((x0 + x1) / 2, (y0 + y1) / 2);
    Frame();
    Release(x1, y1);
    EXPECT_EQ(s->DraggedBG(), -1);
    EXPECT_EQ(map->LastError(), -1);
    const StrategicNode* node = map->FindNodeOfBG(bg);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->moveTarget[local * 2 + node->SlotOfBG(bg)], target);
    const int arrow = node->EntryPointPosition(local, node->SlotOfBG(bg));
    ASSERT_GE(arrow, 0);
    EXPECT_TRUE(s->View().arrows[static_cast<size_t>(arrow)].shown);
    Frame();

    // The air support token dragged onto the BG, when the day allows it.
    const int air = map->Orders(local).airSupportAllowance;
    if (air >= 1) {
        const Gadget* button = s->Get(kSupportButtonFirst + 1);
        ASSERT_NE(button, nullptr);
        const int bx = (button->rect.left + button->rect.right) / 2, by = (button->rect.top + button->rect.bottom) / 2;
        Drag(bx, by, x0, y0);
        EXPECT_TRUE(map->HasAirSupport(bg));
        EXPECT_EQ(map->Orders(local).airSupportAllowance, air - 1);
        const int marker = s->Orders()->FindBGMarker(bg, BGMarkerImage(kOrderAirSupport, local));
        ASSERT_GE(marker, 0);
        Frame();
        int mx = 0, my = 0;
        CentreOf(s->View().icons[static_cast<size_t>(marker)].rect, &mx, &my);
        EXPECT_TRUE(Near(Pixel(mx, my), BankPixel(BGMarkerImage(kOrderAirSupport, local), 0, 8, 8), 8))
            << "the marker is drawn";
        Click(mx, my);
        EXPECT_FALSE(map->HasAirSupport(bg));
        EXPECT_EQ(map->Orders(local).airSupportAllowance, air);
        EXPECT_EQ(Shown(BGMarkerImage(kOrderAirSupport, local)), 0);
    }

    // The BG menu on a right click, closed by Escape; the map menu on a tile.
    CentreOf(bgRect, &x0, &y0);
    RightClick(x0, y0);
    EXPECT_TRUE(s->BGMenuOpen());
    Frame();
    Key(kInputChar, 27);
    EXPECT_FALSE(s->BGMenuOpen());
    RightClick(x1, y1);
    EXPECT_TRUE(s->MapMenuOpen());
    EXPECT_EQ(s->SelectedMap(), target);
    RightClick(x1, y1);
    EXPECT_FALSE(s->MapMenuOpen());
    EXPECT_EQ(node->moveTarget[local * 2 + node->SlotOfBG(bg)], target) << "the menus changed nothing";

    // Browse to another day and back: the icons are still, then movable again.
    const int day = s->ShownDay();
    if (Gadget::IsEnabled(s->Get(kStratNextDay))) {
        ClickGadget(s->Get(kStratNextDay));
        EXPECT_EQ(s->ShownDay(), day + 1);
        EXPECT_FALSE(s->ViewingCurrentTurn());
        for (const MapViewItem& i : s->View().icons) EXPECT_FALSE(i.movable);
        Frame();
        ScreenIdle();
        ClickGadget(s->Get(kStratPreviousDay));
        EXPECT_EQ(s->ShownDay(), day);
    }
    bool movable = false;
    for (const MapViewItem& i : s->View().icons) movable = movable || i.movable;
    EXPECT_TRUE(movable);

    // Save under a new name: the file is in the saved games.
    AnswerNames({"Run Op Copy"});
    boxes.clear();
    ClickGadget(s->Get(kStratSave));
    EXPECT_TRUE(fs::exists(SavedGames() + "Run Op Copy"));
    EXPECT_EQ(boxes, std::vector<std::string>{GetStringRef(30816)});

    // The BG selected with its roster in the open bottom drawer: only a
    // press on a roster cell leads to the soldier screen; the turn button
    // still ends the turn.
    CentreOf(bgRect, &x0, &y0);
    Click(x0, y0);
    ASSERT_EQ(s->SelectedBG(), bg);
    if (!s->DrawerOpen(kStratBottomDrawer)) ClickGadget(s->Get(kStratBottomButton));
    ASSERT_TRUE(s->DrawerOpen(kStratBottomDrawer));
    Frame();
    ASSERT_FALSE(s->Log()->shown) << "the selected BG's roster replaces the log";
    const Rect cell0 = s->RosterCellRect(0);
    EXPECT_EQ(s->RosterCellAt((cell0.left + cell0.right) / 2, (cell0.top + cell0.bottom) / 2), 0);
    const Gadget* turnButton = s->Get(kStratTurnButton);
    EXPECT_EQ(s->RosterCellAt((turnButton->rect.left + turnButton->rect.right) / 2,
                              (turnButton->rect.top + turnButton->rect.bottom) / 2),
              -1);

    // End the turn: the events, then the battles, then a battle or the next turn.
    ClickGadget(s->Get(kStratTurnButton));
    ASSERT_EQ(GetScreenMode(), kScreenModeStrategic) << "the turn button is not a roster cell";
    EXPECT_EQ(s->TurnState(), 1);
    EXPECT_STREQ(s->Get(kStratTurnButton)->label, "Continue");
    // The line of the end of the orders, then the replay's first event's line.
    bool ended = false;
    for (int i = 0; i < s->Log()->Count(); ++i) ended = ended || s->Log()->At(i)->firstText == GetStringRef(32419);
    EXPECT_TRUE(ended);
    EXPECT_TRUE(s->ReplayRunning() || s->Replay()->Done());
    for (const MapViewItem& i : s->View().icons) EXPECT_FALSE(i.movable);
    Frame();
    ClickGadget(s->Get(kStratTurnButton));
    EXPECT_EQ(s->TurnState(), 2);
    EXPECT_EQ(s->Log()->At(0)->firstText, GetStringRef(32420));
    Frame();
    ClickGadget(s->Get(kStratTurnButton));
    const int after = GetScreenMode();
    EXPECT_TRUE(after == 18 || (after == kScreenModeStrategic && s->TurnState() == 0)) << after;
    // A due battle opens the battle-group screen, which a key alone does not leave.
    if (after == 18) {
        Key(kInputChar, 27);
        EXPECT_EQ(GetScreenMode(), 18);
    }
}

}  // namespace
