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
#include <array>
#include <filesystem>
#include <string>
#include <vector>

#include "../../frontend/FrontEndFixture.h"
#include "battle/view/MessageLog.h"
#include "strategic/ScreensNet.h"
#include "strategic/screens/StrategicReplay.h"
#include "strategic/screens/StrategicScreen.h"
#include "strategic/screens/MapScreen.h"
#include "strategic/screens/SoldierScreen.h"
#include "ui/Gadget.h"
#include "ui/GadgetSet.h"
#include "battle/view/ViewState.h"
#include "gfx/Surfaces.h"
#include "gfx/GraphicsPort.h"
#include "net/NetCampaignScreens.h"
#include "ui/LineDrawing.h"
#include "battle/view/EffectManager.h"
#include "strategic/screens/StrategicPanels.h"
#include "rules/GameRandom.h"
#include "ui/CompoundGadgets.h"
#include "ui/TextStyles.h"
#include "../../support/PixelImage.h"

namespace {
namespace fs = std::filesystem;
using frontend_test::gNow;
constexpr int kModeSoldierCards = 15;
constexpr int kModeMapScreen = 22;

// The primary button as the window layer sees it (the pointer machine's
// held-still test reads it).
void PrimaryButton(bool down, int x, int y) {
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = x;
    e.button.y = y;
    PlatformTranslateEvent(e);
    // Only the button's state is wanted: its message is dropped.
    PlatformRemoveMessages(0, 0xFFFFFFFFu);
}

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
    // Main menu, Play, the operations list, Start, the game's name: the strategic screen.
    void EnterOperation(const std::string& name) {
        SetScreenMode(kScreenModeStartup);
        Frame();
        AdvanceScreenMode();
        ASSERT_EQ(GetScreenMode(), kScreenModeMainMenu);
        ClickGadget(GetGadget(GetCurrentScreen()->Gadgets(), 0));
        ASSERT_EQ(GetScreenMode(), kScreenModeGameSetup);
        auto* setup = static_cast<CommandScreen*>(GetScreenObject(kScreenModeGameSetup));
        ClickGadget(setup->Get(kCmdFirstTab + 1));
        AnswerNames({name});
        ClickGadget(setup->Get(kCmdStart));
        ASSERT_EQ(GetScreenMode(), kScreenModeStrategic);
        ASSERT_NE(Screen(), nullptr);
        ASSERT_TRUE(Screen()->IsEntered());
    }
    // The first movable BG's icon: its BG and rectangle.
    static int FirstMovableBG(Rect* rect) {
        for (const MapViewItem& i : Screen()->View().icons)
            if (i.movable) {
                if (rect != nullptr) *rect = i.rect;
                return i.value;
            }
        return -1;
    }
    static bool StratRectHoldsPoint(const Rect& r, int x, int y) {
        return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
    }
    static bool OnIcon(int32_t mx, int32_t my) {
        for (const MapViewItem& i : Screen()->View().icons)
            if (i.shown && StratRectHoldsPoint(i.rect, mx, my)) return true;
        return false;
    }
    // A point of a map's tile (of `wanted` when not -1) clear of icons,
    // drawers and buttons: its map, -1 none.
    static int TilePoint(int* x, int* y, int wanted = -1) {
        StrategicScreen* s = Screen();
        for (int m = 0; m < static_cast<int>(s->View().tiles.size()); ++m) {
            if (wanted != -1 && m != wanted) continue;
            const Rect t = s->View().tiles[static_cast<size_t>(m)].rect;
            for (int my = t.top + 4; my < t.bottom - 4; my += 5)
                for (int mx = t.left + 4; mx < t.right - 4; mx += 5) {
                    int sx = 0, sy = 0;
                    s->ScreenPointOfMapPoint(mx, my, &sx, &sy);
                    if (!StratRectHoldsPoint(s->View().ScreenMapRect(), sx, sy) || sy > 560 || sy < 130 || sx < 60)
                        continue;
                    int32_t px = 0, py = 0;
                    s->View().MapPointOfScreenPoint(sx, sy, &px, &py);
                    if (s->View().TileAt(px, py) == m && !OnIcon(px, py)) {
                        *x = sx;
                        *y = sy;
                        return m;
                    }
                }
        }
        return -1;
    }
    static std::array<int, 4> Corners(const Rect& r) { return {r.left, r.top, r.right, r.bottom}; }
    static void RightClick(int x, int y) {
        MoveTo(x, y);
        InputEvent e{kInputButtonDown, 0, x, y, static_cast<uint16_t>(kModRightButton)};
        RouteMouseEvent(&e);
    }
};

TEST_F(StrategicScreenRun, OrdersTheTurnEndsAndTheBattlesFollow) {
    ASSERT_NO_FATAL_FAILURE(EnterOperation("Run Op"));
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
    const int fromMap = from->mapIndex, fromSlot = from->SlotOfBG(bg);
    // Nothing selected on entry in the order phase: the focus map is.
    EXPECT_GE(s->SelectedMap(), 0);
    EXPECT_EQ(s->SelectedBG(), -1);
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

        // The tiles' tints: a hovered tile lays the highlight tint over the
        // picture; otherwise a map the local side has no sight byte for is
        // shaded 0x20000000 and another keeps the bare picture (0x00FFFFFF).
        const auto blend = [](uint32_t under, uint32_t tint) {
            const uint32_t a = tint >> 24;
            uint32_t out = 0xFF000000u;
            for (int sh = 0; sh <= 16; sh += 8) {
                const uint32_t u = (under >> sh) & 0xFF, c = (tint >> sh) & 0xFF;
                out |= ((u * (255 - a) + c * a + 127) / 255) << sh;
            }
            return out;
        };
        int probed = 0;
        for (int m = 0; m < static_cast<int>(s->View().tiles.size()); ++m) {
            const Rect t = s->View().tiles[static_cast<size_t>(m)].rect;
            int px = -1, py = -1;
            for (int my = t.top + 3; my < t.bottom - 3 && px < 0; my += 4)
                for (int mx = t.left + 3; mx < t.right - 3 && px < 0; mx += 4) {
                    int sx = 0, sy = 0;
                    s->ScreenPointOfMapPoint(mx, my, &sx, &sy);
                    if (sx < vr.left + 60 || sx >= vr.right - 20 || sy < vr.top + 60 || sy >= vr.bottom - 130) continue;
                    // Clear of every other item, and the tile itself under the pointer.
                    const auto coveredByOther = [&](int32_t x, int32_t y) {
                        const auto in = [&](const std::vector<MapViewItem>& items) {
                            for (const MapViewItem& i : items)
                                if (x >= i.rect.left - 2 && x < i.rect.right + 2 && y >= i.rect.top - 2 &&
                                    y < i.rect.bottom + 2)
                                    return true;
                            return false;
                        };
                        return in(s->View().icons) || in(s->View().arrows) || in(s->View().holders);
                    };
                    if (coveredByOther(mx, my) || s->View().TileAt(mx, my) != m) continue;
                    px = sx;
                    py = sy;
                }
            if (px < 0) continue;
            const uint32_t under = pictureAt(px, py);
            MoveTo(px, py);
            ASSERT_TRUE(s->View().tiles[static_cast<size_t>(m)].highlighted) << m;
            Frame();
            EXPECT_TRUE(Near(Pixel(px, py), blend(under, s->View().Tints().highlight), 4))
                << "map " << m << " hovered: " << std::hex << Pixel(px, py) << " over " << under;
            MoveTo(1020, 5);
            Frame();
            const bool seen = map->GetNodeSideByte(m, local) != 0;
            const uint32_t want = seen ? under : blend(under, kTileFaintShade);
            EXPECT_TRUE(Near(Pixel(px, py), want, 4))
                << "map " << m << (seen ? " seen" : " unseen") << ": " << std::hex << Pixel(px, py) << " over " << under;
            ++probed;
        }
        EXPECT_GE(probed, 2) << "the tints of two tiles probed";
        DisposePortIfAny(picture);
    }
    // Drag the BG onto the neighbouring map: the move and its arrow.
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    CentreOf(bgRect, &x0, &y0);
    x1 = 0;
    s->ScreenPointOfMapPoint(s->Layout().centres[target][0], s->Layout().centres[target][1] + 40, &x1, &y1);
    Press(x0, y0);
    EXPECT_EQ(s->DraggedBG(), bg) << "the press on the icon starts its drag";
    {
        // Over each drop target the arrow toward it previews the move; back
        // on the BG's own map (no target, no move yet) it is restored.
        const StrategicNode* from = map->FindNodeOfBG(bg);
        ASSERT_NE(from, nullptr);
        const int slot = from->SlotOfBG(bg);
        int previewed = 0;
        for (int m : targets) {
            const int at = from->ArrowPositionToward(slot, m);
            ASSERT_GE(at, 0) << m;
            const MapViewItem before = s->View().arrows[static_cast<size_t>(at)];
            int tx = 0, ty = 0;
            s->ScreenPointOfMapPoint(s->Layout().centres[m][0], s->Layout().centres[m][1] + 40, &tx, &ty);
            MoveTo(tx, ty);
            Frame();
            const int kind = from->EntryArrowKindToward(local, m, slot);
            previewed += kind != 0;  // a map without a node shows none
            EXPECT_EQ(s->View().arrows[static_cast<size_t>(at)].frame, kind) << m;
            EXPECT_EQ(s->View().arrows[static_cast<size_t>(at)].shown, kind != 0) << m;
            MoveTo(x0, y0);
            Frame();
            EXPECT_EQ(s->View().arrows[static_cast<size_t>(at)].frame, before.frame) << m;
            EXPECT_EQ(s->View().arrows[static_cast<size_t>(at)].shown, before.shown) << m;
        }
        EXPECT_GE(previewed, 1);
    }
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
    // The events show the map as it was: the moved BG's icon starts on its old map.
    if (s->ReplayRunning()) {
        const int icon = s->IconOfBG(bg);
        ASSERT_GE(icon, 0);
        const Rect at = s->View().icons[static_cast<size_t>(icon)].rect;
        const Rect start = s->View().IconRect(local == 1 ? kOffsetBGSide1 : kOffsetBGSide0, fromMap, fromSlot);
        EXPECT_EQ(at.left, start.left) << "the clock has not moved: the icon stands where the BG was";
        EXPECT_EQ(at.top, start.top);
    }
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


// The turn button in a network game: each press sends control 17 and keeps
// the waiting banner; the turn ends only when the other machine's readiness
// comes (the network code then calls EndTurn).
TEST_F(StrategicScreenRun, NetworkTurnButtonPressedTwiceSendsControl17Twice) {
    ASSERT_NO_FATAL_FAILURE(EnterOperation("Net Op"));
    StrategicScreen* s = Screen();
    ScreensNet().networkGame = true;
    ScreensNet().host = true;
    s->OnCommand(kStratTurnButton, 0);
    EXPECT_EQ(ScreensNet().sent, std::vector<int>{17});
    EXPECT_TRUE(s->Button().waitingForPeer);
    EXPECT_TRUE(IsStatusBannerVisible());
    EXPECT_EQ(StatusBannerText(), GetStringRef(19456));
    Frame();
    s->OnCommand(kStratTurnButton, 0);
    EXPECT_EQ(ScreensNet().sent, (std::vector<int>{17, 17}));
    EXPECT_TRUE(IsStatusBannerVisible()) << "the banner stays";
    EXPECT_EQ(s->TurnState(), 0) << "nothing ends before the peer is ready";
    // The peer's readiness: the network layer sets it and ends the turn.
    ScreensNet().networkGame = false;
    s->Button().peerReady = true;
    s->EndTurn();
    EXPECT_EQ(s->TurnState(), 1);
    EXPECT_FALSE(s->Button().peerReady);
    EXPECT_FALSE(s->Button().waitingForPeer);
    EXPECT_FALSE(IsStatusBannerVisible());
}

// The peer's control 17 or 18 that arrives while this player looks at the
// soldier cards is kept: the peer ready first, this player's turn button
// ends the turn at once; this player waiting, the wait ends on the return
// (the due battle's screen follows). Both were lost, and each machine then
// waited for the other.
TEST_F(StrategicScreenRun, PeerReadinessWhileOnAnotherScreenIsKept) {
    ASSERT_NO_FATAL_FAILURE(EnterOperation("Away Op"));
    StrategicScreen* s = Screen();
    Rect r{};
    const int bg = FirstMovableBG(&r);
    ASSERT_GE(bg, 0);
    const std::vector<int> targets = s->Orders()->MoveTargets(bg);
    ASSERT_FALSE(targets.empty());
    ASSERT_TRUE(s->Orders()->DropBGMove(bg, targets[0]));
    ScreensNet().networkGame = true;
    // The peer ends its orders while this player is away.
    SetScreenMode(kModeSoldierCards);
    EXPECT_FALSE(NetMarkPeerDone(17)) << "nothing to finish now";
    SetScreenMode(kScreenModeStrategic);
    ASSERT_TRUE(s->IsEntered());
    EXPECT_EQ(s->TurnState(), 0);
    EXPECT_FALSE(IsStatusBannerVisible());
    s->OnCommand(kStratTurnButton, 0);
    EXPECT_EQ(ScreensNet().sent, std::vector<int>{17});
    EXPECT_EQ(s->TurnState(), 1) << "the peer was ready: the turn ends at once";
    EXPECT_FALSE(s->Button().peerReady);
    s->OnCommand(kStratTurnButton, 0);
    ASSERT_EQ(s->TurnState(), 2);
    int m = -1, a = -1, b = -1;
    ASSERT_TRUE(GetStrategicMap()->PeekPendingBattle(&m, &a, &b, 0)) << "the move brings a battle";
    // This player asks for the battle first and looks at the soldier cards.
    ScreensNet().networkGame = true;
    ScreensNet().sent.clear();
    s->OnCommand(kStratTurnButton, 0);
    EXPECT_EQ(ScreensNet().sent, std::vector<int>{18});
    EXPECT_TRUE(s->Button().waitingForPeer);
    SetScreenMode(kModeSoldierCards);
    EXPECT_FALSE(NetMarkPeerDone(18));
    SetScreenMode(kScreenModeStrategic);
    EXPECT_EQ(GetScreenMode(), 18) << "the wait ended: the battle-group screen";
    EXPECT_FALSE(s->Button().waitingForPeer);
    EXPECT_FALSE(s->Button().peerReady);
    EXPECT_FALSE(IsStatusBannerVisible());
}

// This player ends its orders first and looks at the soldier cards; the
// peer's control 17 comes meanwhile. The return ends the order phase.
TEST_F(StrategicScreenRun, AWaitForThePeersOrdersEndsOnTheReturnWhenTheyCameMeanwhile) {
    ASSERT_NO_FATAL_FAILURE(EnterOperation("Wait Away Op"));
    StrategicScreen* s = Screen();
    ScreensNet().networkGame = true;
    s->OnCommand(kStratTurnButton, 0);
    EXPECT_EQ(ScreensNet().sent, std::vector<int>{17});
    ASSERT_TRUE(s->Button().waitingForPeer);
    ASSERT_EQ(s->TurnState(), 0);
    SetScreenMode(kModeSoldierCards);
    EXPECT_FALSE(NetMarkPeerDone(17)) << "nothing to finish now";
    EXPECT_TRUE(s->Button().peerReady);
    EXPECT_EQ(s->TurnState(), 0);
    SetScreenMode(kScreenModeStrategic);
    EXPECT_EQ(GetScreenMode(), kScreenModeStrategic);
    EXPECT_EQ(s->TurnState(), 1) << "the order phase ended on the return";
    EXPECT_FALSE(s->Button().waitingForPeer);
    EXPECT_FALSE(s->Button().peerReady);
    EXPECT_FALSE(IsStatusBannerVisible());
    EXPECT_EQ(ScreensNet().sent, std::vector<int>{17}) << "nothing sent again";
}

// Escape during the replay ends it and the icons are at once those a rebuild
// makes; the turn button then goes on to the battles.
TEST_F(StrategicScreenRun, EscapeDuringTheReplayRebuildsTheIcons) {
    ASSERT_NO_FATAL_FAILURE(EnterOperation("Escape Op"));
    StrategicScreen* s = Screen();
    StrategicMap* map = GetStrategicMap();
    Rect r{};
    const int bg = FirstMovableBG(&r);
    ASSERT_GE(bg, 0);
    const std::vector<int> targets = s->Orders()->MoveTargets(bg);
    ASSERT_FALSE(targets.empty());
    ASSERT_TRUE(s->Orders()->DropBGMove(bg, targets[0]));
    s->OnCommand(kStratTurnButton, 0);
    ASSERT_EQ(s->TurnState(), 1);
    ASSERT_FALSE(s->Replay()->Events().empty()) << "the move is replayed";
    ASSERT_TRUE(s->ReplayRunning());
    gNow += 10;
    ScreenIdle();
    Key(kInputChar, 27);
    EXPECT_FALSE(s->ReplayRunning());
    const std::vector<MapViewItem> after = s->View().icons;
    s->RebuildStrategicIcons();
    const auto same = [](const Rect& a, const Rect& b) {
        return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
    };
    ASSERT_EQ(after.size(), s->View().icons.size()) << "Escape rebuilt the icons from the new state";
    for (size_t i = 0; i < after.size(); ++i) {
        const MapViewItem& a = after[i];
        const MapViewItem& b = s->View().icons[i];
        EXPECT_TRUE(a.imageSet == b.imageSet && a.frame == b.frame && same(a.rect, b.rect) && a.shown == b.shown &&
                    a.enabled == b.enabled && a.value == b.value && a.movable == b.movable)
            << "icon " << i << " differs from a fresh rebuild";
    }
    const int icon = s->IconOfBG(bg);
    ASSERT_GE(icon, 0);
    const StrategicNode* node = map->FindNodeOfBG(bg);
    ASSERT_NE(node, nullptr);
    const Rect at = s->View().icons[static_cast<size_t>(icon)].rect;
    const Rect place = s->View().IconRect(map->LocalSide() == 1 ? kOffsetBGSide1 : kOffsetBGSide0, node->mapIndex,
                                          node->SlotOfBG(bg));
    EXPECT_TRUE(same(at, place)) << "the BG's icon stands on its node's place";
    s->OnCommand(kStratTurnButton, 0);
    EXPECT_EQ(s->TurnState(), 2);
}

// The mini-map is drawn for a selected map 0..63 while the log shows (loaded
// once per map), and not without a map or for an index outside 0..63.
TEST_F(StrategicScreenRun, MiniMapOnlyForASelectedMapInRange) {
    ASSERT_NO_FATAL_FAILURE(EnterOperation("Mini Op"));
    StrategicScreen* s = Screen();
    if (!s->DrawerOpen(kStratBottomDrawer)) s->OnCommand(kStratBottomButton, 0);
    s->ClearSelection();
    Frame();
    EXPECT_EQ(s->MiniMapDrawn(), -1) << "no map selected";
    s->SelectMap(0);
    Frame();
    EXPECT_EQ(s->MiniMapDrawn(), 0);
    const int loads = s->MiniMapLoads();
    Frame();
    EXPECT_EQ(s->MiniMapLoads(), loads) << "loaded only when the map changes";
    const Gadget* g = s->Get(kStratMiniMap);
    ASSERT_NE(g, nullptr);
    // The picture shows inside the gadget: not the drawer's plain fill.
    int differing = 0;
    const uint32_t drawer = Pixel(g->rect.left + 1, g->rect.bottom + 3);
    for (int y = g->rect.top + 10; y < g->rect.bottom - 10; y += 7)
        for (int x = g->rect.left + 10; x < g->rect.right - 10; x += 7) differing += Pixel(x, y) != drawer;
    EXPECT_GT(differing, 10);
    for (int bad : {64, 200}) {
        s->SelectMap(bad);
        Frame();
        EXPECT_EQ(s->MiniMapDrawn(), -1) << bad;
    }
}

// Browsing to another turn shows still icons and the turn button still ends the turn.
TEST_F(StrategicScreenRun, BrowsingKeepsTheIconsStillAndTheTurnButtonWorks) {
    ASSERT_NO_FATAL_FAILURE(EnterOperation("Browse Op"));
    StrategicScreen* s = Screen();
    ASSERT_TRUE(Gadget::IsEnabled(s->Get(kStratNextTurn)));
    ClickGadget(s->Get(kStratNextTurn));
    ASSERT_FALSE(s->ViewingCurrentTurn());
    for (const MapViewItem& i : s->View().icons) EXPECT_FALSE(i.movable);
    ClickGadget(s->Get(kStratTurnButton));
    EXPECT_EQ(s->TurnState(), 1);
    EXPECT_TRUE(s->ViewingCurrentTurn()) << "the turn's events show the current turn";
}

// The drawer buttons open and close their drawers with what they carry, and
// the edge zones follow the open bottom drawer.
TEST_F(StrategicScreenRun, DrawersCarryTheirGadgetsAndMoveTheEdgeZones) {
    ASSERT_NO_FATAL_FAILURE(EnterOperation("Drawer Op"));
    StrategicScreen* s = Screen();
    struct Case {
        int button, drawer, carried;
    };
    for (const Case& c : {Case{kStratTopLeftButton, kStratTopLeftDrawer, kStratShownDay},
                          Case{kStratTopRightButton, kStratTopRightDrawer, kStratOverview},
                          Case{kStratBottomButton, kStratBottomDrawer, kStratLog}}) {
        const bool open = s->DrawerOpen(c.drawer);
        const size_t bottomZones = s->View().Zones().Zones(EdgeScrollZones::kBottom).size();
        ClickGadget(s->Get(c.button));
        EXPECT_EQ(s->DrawerOpen(c.drawer), !open) << c.drawer;
        EXPECT_EQ(Gadget::IsHidden(s->Get(c.carried)), open) << c.carried;
        if (c.drawer == kStratBottomDrawer)
            EXPECT_NE(s->View().Zones().Zones(EdgeScrollZones::kBottom).size(), bottomZones)
                << "the zone above the open drawer comes and goes with it";
        ClickGadget(s->Get(c.button));
        EXPECT_EQ(s->DrawerOpen(c.drawer), open);
    }
    // Closed drawers leave none of their gadgets over the map: the weather
    // note, the selected BG's gauges, and after a visit to another screen
    // everything they carry.
    Rect r{};
    const int bg = FirstMovableBG(&r);
    ASSERT_GE(bg, 0);
    s->SelectBG(bg, true);
    if (!s->DrawerOpen(kStratBottomDrawer)) ClickGadget(s->Get(kStratBottomButton));
    EXPECT_FALSE(Gadget::IsHidden(s->Get(45))) << "the supply gauge of the selected BG";
    // A BG support drag clears the selection, and the BG's gauges go with it.
    const Gadget* mortar = s->Get(kSupportButtonFirst + 2);
    ASSERT_NE(mortar, nullptr);
    if (Gadget::IsEnabled(mortar)) {
        Press((mortar->rect.left + mortar->rect.right) / 2, (mortar->rect.top + mortar->rect.bottom) / 2);
        EXPECT_EQ(s->SupportDragType(), 2);
        EXPECT_EQ(s->SelectedBG(), -1);
        EXPECT_TRUE(Gadget::IsHidden(s->Get(45))) << "no gauge without a selected BG";
        Key(kInputChar, 27);
        frontend_test::gButtonHeld = false;
        s->SelectBG(bg, true);
    }
    for (int button : {kStratTopLeftButton, kStratBottomButton}) ClickGadget(s->Get(button));
    ASSERT_FALSE(s->DrawerOpen(kStratTopLeftDrawer));
    ASSERT_FALSE(s->DrawerOpen(kStratBottomDrawer));
    const auto noneShown = [&](const char* when) {
        for (int id : {int{kStratWeatherNote}, int{kStratShownDay}, int{kStratNextDay}, 45, 47, int{kStratMiniMap}, int{kStratLog}})
            EXPECT_TRUE(Gadget::IsHidden(s->Get(id))) << id << " " << when;
    };
    noneShown("after closing");
    ClickGadget(s->Get(kStratNextDay));  // hidden: nothing happens
    s->RefreshStrategicTurnView(false);
    noneShown("after a refresh");
    SetScreenMode(15);
    SetScreenMode(kScreenModeStrategic);
    ASSERT_TRUE(s->IsEntered());
    EXPECT_FALSE(s->DrawerOpen(kStratTopLeftDrawer)) << "the drawers keep their state";
    noneShown("after another screen");
}

// A press on a closed drawer's strip away from its button slides the drawer
// open over 100 ms: half-way it shows the part of its picture at its leading
// edge (top drawer 53: closed {0, 0, 260, 20}, open {0, 0, 260, 106}, the
// bottom edge at 20 + 86 x 50 / 100 = 63; bottom drawer 55: closed {73, 693,
// 954, 713}, open {73, 598, 954, 713}, the top edge at 693 - 95 x 50 / 100 =
// 646), with what it carries still hidden; at 100 ms it is open, its gadgets
// shown, and the presses go on to the screen's gadgets (no capture kept).
TEST_F(StrategicScreenRun, APressOnAClosedDrawersStripSlidesItOpen) {
    ASSERT_NO_FATAL_FAILURE(EnterOperation("Strip Op"));
    StrategicScreen* s = Screen();
    struct Case {
        int drawer, button, carried, x, y;
        std::vector<int> half, open;
    };
    for (const Case& c : {Case{kStratTopLeftDrawer, kStratTopLeftButton, kStratShownDay, 100, 10, {0, 0, 260, 63},
                               {0, 0, 260, 106}},
                          Case{kStratBottomDrawer, kStratBottomButton, kStratLog, 300, 703, {73, 646, 954, 713},
                               {73, 598, 954, 713}}}) {
        if (s->DrawerOpen(c.drawer)) ClickGadget(s->Get(c.button));
        ASSERT_FALSE(s->DrawerOpen(c.drawer)) << c.drawer;
        Gadget* g = s->Get(c.drawer);
        const auto* data = static_cast<const DrawerData*>(g->typeData);
        Click(c.x, c.y);
        EXPECT_EQ(data->state, 1) << c.drawer << ": sliding open";
        frontend_test::gNow += 50;
        Frame();
        EXPECT_FALSE(s->DrawerOpen(c.drawer)) << c.drawer;
        EXPECT_EQ((std::vector<int>{g->rect.left, g->rect.top, g->rect.right, g->rect.bottom}), c.half) << c.drawer;
        EXPECT_TRUE(Gadget::IsHidden(s->Get(c.carried))) << c.drawer;
        frontend_test::gNow += 50;
        Frame();
        EXPECT_TRUE(s->DrawerOpen(c.drawer)) << c.drawer;
        EXPECT_EQ((std::vector<int>{g->rect.left, g->rect.top, g->rect.right, g->rect.bottom}), c.open) << c.drawer;
        EXPECT_FALSE(Gadget::IsHidden(s->Get(c.carried))) << c.drawer;
        EXPECT_EQ(g->state & kGadgetCaptured, 0u) << c.drawer;
        if (c.drawer == kStratBottomDrawer) {
            ASSERT_NE(s->Log(), nullptr);
            EXPECT_TRUE(s->Log()->shown) << "the log shows in the open bottom drawer";
        } else {
            EXPECT_FALSE(Gadget::IsEnabled(s->Get(kStratWeatherPicture))) << "the weather picture stays disabled";
        }
        // Its button closes it at once, as before.
        ClickGadget(s->Get(c.button));
        EXPECT_FALSE(s->DrawerOpen(c.drawer)) << c.drawer;
        EXPECT_TRUE(Gadget::IsHidden(s->Get(c.carried))) << c.drawer;
    }
}

// A support token dropped on a BG icon reaches that BG although another
// icon lies over the point (a marker laid over it here, with no BG of its
// own, and one standing for another BG that takes no support): the drop
// finds the first BG icon under the point that takes it.
TEST_F(StrategicScreenRun, ASupportDropReachesTheBGUnderAnIconOverIt) {
    ASSERT_NO_FATAL_FAILURE(EnterOperation("Covered Drop Op"));
    StrategicScreen* s = Screen();
    StrategicMap* map = GetStrategicMap();
    ASSERT_NE(map, nullptr);
    Rect r{};
    const int bg = FirstMovableBG(&r);
    ASSERT_GE(bg, 0);
    // A BG support the day allows for this BG: air, mortar or naval/artillery.
    int type = -1;
    for (int t = 1; t <= 3 && type < 0; ++t) {
        const std::vector<int> targets = s->Orders()->SupportDropTargets(t);
        if (s->Orders()->Allowance(t) >= 1 && std::find(targets.begin(), targets.end(), bg) != targets.end()) type = t;
    }
    ASSERT_GE(type, 1) << "the demo operation's first turn allows a BG support";
    const auto has = [&] {
        return type == 1 ? map->HasAirSupport(bg) : type == 2 ? map->HasMortarSupport(bg) : map->HasNavalSupport(bg);
    };
    ASSERT_FALSE(has());
    for (int cover : {-1, 200}) {
        MapViewItem over;
        over.imageSet = 214;
        over.rect = r;
        over.enabled = true;
        over.value = cover;
        s->View().icons.push_back(over);
    }
    int x = 0, y = 0;
    CentreOf(r, &x, &y);
    const Gadget* button = s->Get(kSupportButtonFirst + type);
    ASSERT_NE(button, nullptr);
    Drag((button->rect.left + button->rect.right) / 2, (button->rect.top + button->rect.bottom) / 2, x, y);
    EXPECT_TRUE(has()) << "support type " << type;
}

// The demo operation's garrisons stand in no slot of their maps. Once the
// local side's first BG on map 0 has gone on to map 1, the screen shows that
// map's garrison as a still icon in its empty first slot. A support token
// dragged onto that icon gives the garrison the order (a use spent) and lays
// the marker there, as on a mobile BG.
TEST_F(StrategicScreenRun, ASupportDropOnAGarrisonInNoSlotGivesTheOrder) {
    ASSERT_NO_FATAL_FAILURE(EnterOperation("Garrison Drop Op"));
    StrategicScreen* s = Screen();
    StrategicMap* map = GetStrategicMap();
    ASSERT_NE(map, nullptr);
    StrategicNode* from = map->FindNodeOfMap(0);
    StrategicNode* to = map->FindNodeOfMap(1);
    ASSERT_TRUE(from != nullptr && to != nullptr);
    const int local = map->LocalSide();
    const int first = from->bg[local * 2];
    ASSERT_GE(first, 0);
    ASSERT_EQ(from->bg[local * 2 + 1], -1);
    from->RemoveBG(first);
    ASSERT_GE(to->PlaceBG(first), 0);
    s->RebuildStrategicIcons();
    const int picture = local == 1 ? 898 : 897;
    int garrison = -1;
    Rect r{};
    for (const MapViewItem& i : s->View().icons)
        if (i.shown && i.enabled && i.imageSet == picture) {
            garrison = i.value;
            r = i.rect;
        }
    ASSERT_GE(garrison, 0) << "the demo operation shows a garrison of the local side";
    ASSERT_EQ(map->FindNodeOfBG(garrison), nullptr) << "in no slot";
    int type = -1;
    for (int t = 1; t <= 3 && type < 0; ++t) {
        const std::vector<int> targets = s->Orders()->SupportDropTargets(t);
        if (s->Orders()->Allowance(t) >= 1 && std::find(targets.begin(), targets.end(), garrison) != targets.end()) type = t;
    }
    ASSERT_GE(type, 1) << "the demo operation's first turn allows a BG support";
    const int before = s->Orders()->Allowance(type);
    int x = 0, y = 0;
    CentreOf(r, &x, &y);
    const Gadget* button = s->Get(kSupportButtonFirst + type);
    ASSERT_NE(button, nullptr);
    Drag((button->rect.left + button->rect.right) / 2, (button->rect.top + button->rect.bottom) / 2, x, y);
    EXPECT_TRUE(type == 1 ? map->HasAirSupport(garrison) : type == 2 ? map->HasMortarSupport(garrison)
                                                                     : map->HasNavalSupport(garrison))
        << "support type " << type;
    EXPECT_EQ(s->Orders()->Allowance(type), before - 1);
    const int marker = s->Orders()->FindBGMarker(garrison, BGMarkerImage(type + 5, local));
    ASSERT_GE(marker, 0);
    // In the first slot of the map the garrison guards, where its icon is.
    const StrategicNode* node = map->FindNodeOfGarrison(garrison);
    ASSERT_NE(node, nullptr);
    const Rect m = s->View().icons[static_cast<size_t>(marker)].rect;
    const Rect want = s->View().IconRect(BGMarkerEntry(type + 5, local), node->mapIndex, 0);
    EXPECT_EQ((std::vector<int>{m.left, m.top, m.right, m.bottom}),
              (std::vector<int>{want.left, want.top, want.right, want.bottom}));
}

// Two of the side's BG icons stacked (a map's two slots overlap): the drop
// targets are listed in the icons' order, so the first listed is lit while
// the support is dragged over both and is the one that takes it, though the
// second is drawn over it; the other BG gets none.
TEST_F(StrategicScreenRun, AStackedSupportDropGoesToTheFirstListedIconItLights) {
    ASSERT_NO_FATAL_FAILURE(EnterOperation("Stacked Drop Op"));
    StrategicScreen* s = Screen();
    StrategicMap* map = GetStrategicMap();
    ASSERT_NE(map, nullptr);
    Rect r{};
    const int under = FirstMovableBG(&r);
    ASSERT_GE(under, 0);
    int type = -1, top = -1;
    for (int t = 1; t <= 3 && type < 0; ++t) {
        const std::vector<int> targets = s->Orders()->SupportDropTargets(t);
        if (s->Orders()->Allowance(t) < 1 || std::find(targets.begin(), targets.end(), under) == targets.end()) continue;
        for (int bg : targets)
            if (bg != under) {
                type = t;
                top = bg;
                break;
            }
    }
    ASSERT_GE(type, 1) << "the demo operation's first turn allows a BG support to two BGs";
    const auto has = [&](int bg) {
        return type == 1 ? map->HasAirSupport(bg) : type == 2 ? map->HasMortarSupport(bg) : map->HasNavalSupport(bg);
    };
    ASSERT_FALSE(has(under));
    ASSERT_FALSE(has(top));
    // The second BG's icon a quarter of an icon off, drawn after the first.
    MapViewItem over;
    for (const MapViewItem& i : s->View().icons)
        if (i.movable && i.value == under) over = i;
    over.value = top;
    OffsetRect(&over.rect, RectWidth(r) / 4, RectHeight(r) / 4);
    s->View().icons.push_back(over);
    const size_t topIndex = s->View().icons.size() - 1;
    int x = 0, y = 0;
    CentreOf(r, &x, &y);
    const Gadget* button = s->Get(kSupportButtonFirst + type);
    ASSERT_NE(button, nullptr);
    Press((button->rect.left + button->rect.right) / 2, (button->rect.top + button->rect.bottom) / 2);
    MoveTo(x, y);
    Frame();
    std::vector<int> lit;
    for (const MapViewItem& i : s->View().icons)
        if (i.highlighted) lit.push_back(i.value);
    EXPECT_EQ(lit, std::vector<int>{under});
    EXPECT_FALSE(s->View().icons[topIndex].highlighted);
    Release(x, y);
    EXPECT_TRUE(has(under)) << "support type " << type;
    EXPECT_FALSE(has(top));
}

// Buttons 38, 40 and 41 slide the kit's drawers (slide value 1000; the top
// drawers of kind 0, the bottom one of kind 1) between their open and closed
// rectangles. The button rides with the drawer's leading edge into the
// closed strip and opens it again from there; everything else the drawer
// carries is hidden while it is closed and shown with it (the weather picture
// disabled). A browse button of the closed drawer takes no press where it was.
// The selected BG's 21 roster cells (7 by 3 from 2 pixels inside the bottom
// drawer, each as large as picture 251, 122 x 30) lie inside the drawer,
// clear of the drawer's button in its top-right corner (934, 598, 20 x 20)
// and above the gauges (y 691): the last column ends at 75 + 7 x 122 = 929,
// the last row at 600 + 3 x 30 = 690.
TEST_F(StrategicScreenRun, RosterCellsLieInTheDrawerClearOfItsButtonAndGauges) {
    ASSERT_NO_FATAL_FAILURE(EnterOperation("Roster Cells Op"));
    StrategicScreen* s = Screen();
    if (!s->DrawerOpen(kStratBottomDrawer)) ClickGadget(s->Get(kStratBottomButton));
    ASSERT_TRUE(s->DrawerOpen(kStratBottomDrawer));
    const Rect first = s->RosterCellRect(0), last = s->RosterCellRect(StrategicScreen::kRosterCells - 1);
    EXPECT_EQ((std::vector<int>{first.left, first.top, first.right, first.bottom}),
              (std::vector<int>{75, 600, 197, 630}));
    EXPECT_EQ((std::vector<int>{last.left, last.top, last.right, last.bottom}), (std::vector<int>{807, 660, 929, 690}));
    const Rect drawer = s->Get(kStratBottomDrawer)->rect, button = s->Get(kStratBottomButton)->rect;
    auto overlaps = [](const Rect& a, const Rect& b) {
        return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
    };
    for (int i = 0; i < StrategicScreen::kRosterCells; ++i) {
        const Rect c = s->RosterCellRect(i);
        EXPECT_TRUE(c.left >= drawer.left && c.right <= drawer.right && c.top >= drawer.top && c.bottom <= drawer.bottom)
            << "cell " << i;
        EXPECT_FALSE(overlaps(c, button)) << "cell " << i << " under the drawer button";
        for (int g = kStratFirstGauge; g < kStratFirstGauge + 8; ++g)
            EXPECT_FALSE(overlaps(c, s->Get(g)->rect)) << "cell " << i << " over gauge " << g;
    }
}

TEST_F(StrategicScreenRun, DrawerButtonsSlideTheKitsDrawers) {
    ASSERT_NO_FATAL_FAILURE(EnterOperation("Slide Op"));
    StrategicScreen* s = Screen();
    Rect design{};
    GetScreenDesignRect(&design);
    const auto at = [&](Rect r) {
        OffsetRect(&r, design.left, design.top);
        return r;
    };
    struct Case {
        int button, drawer, kind;
        Rect open, closed, buttonOpen, buttonClosed;
        std::vector<int> carried;
    };
    const Case cases[] = {
        {38, 53, 0, {0, 0, 260, 106}, {0, 0, 260, 20}, {240, 86, 260, 106}, {240, 0, 260, 20},
         {21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 37}},
        {40, 54, 0, {776, 0, 1015, 111}, {776, 0, 1015, 20}, {776, 91, 796, 111}, {776, 0, 796, 20}, {39}},
        {41, 55, 1, {73, 598, 954, 713}, {73, 693, 954, 713}, {934, 598, 954, 618}, {934, 693, 954, 713}, {42, 43}},
    };
    const auto same = [](const Rect& a, const Rect& b) {
        return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
    };
    const auto text = [](const Rect& r) {
        return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
               std::to_string(r.bottom);
    };
    for (const Case& c : cases) {
        Gadget* drawer = s->Get(c.drawer);
        Gadget* button = s->Get(c.button);
        ASSERT_NE(drawer, nullptr);
        ASSERT_NE(button, nullptr);
        const auto* data = static_cast<const DrawerData*>(drawer->typeData);
        ASSERT_NE(data, nullptr);
        EXPECT_EQ(drawer->type, kGadgetDrawer);
        EXPECT_EQ(data->value, 1000) << c.drawer;
        EXPECT_EQ(data->kind, c.kind) << c.drawer;
        ASSERT_TRUE(s->DrawerOpen(c.drawer)) << c.drawer;
        EXPECT_TRUE(same(drawer->rect, at(c.open))) << c.drawer << " open at " << text(drawer->rect);
        EXPECT_TRUE(same(button->rect, at(c.buttonOpen))) << c.button << " at " << text(button->rect);
        ClickGadget(button);
        EXPECT_FALSE(s->DrawerOpen(c.drawer)) << c.drawer;
        EXPECT_TRUE(same(drawer->rect, at(c.closed))) << c.drawer << " closed at " << text(drawer->rect);
        EXPECT_TRUE(same(button->rect, at(c.buttonClosed))) << c.button << " at " << text(button->rect);
        EXPECT_FALSE(Gadget::IsHidden(button)) << c.button;
        for (int id : c.carried) EXPECT_TRUE(Gadget::IsHidden(s->Get(id))) << id << " in closed " << c.drawer;
        if (c.drawer == kStratBottomDrawer) EXPECT_FALSE(s->Log()->shown) << "no log in the closed drawer";
        ClickGadget(button);  // at its place in the closed strip
        EXPECT_TRUE(s->DrawerOpen(c.drawer)) << c.drawer;
        EXPECT_TRUE(same(drawer->rect, at(c.open))) << c.drawer << " open at " << text(drawer->rect);
        EXPECT_TRUE(same(button->rect, at(c.buttonOpen))) << c.button << " at " << text(button->rect);
        for (int id : c.carried) EXPECT_FALSE(Gadget::IsHidden(s->Get(id))) << id << " in open " << c.drawer;
        if (c.drawer == kStratBottomDrawer) EXPECT_TRUE(s->Log()->shown) << "the log in the open drawer";
    }
    EXPECT_FALSE(Gadget::IsEnabled(s->Get(kStratWeatherPicture)));
    // The next day's button, enabled in the open drawer, takes no press at
    // its place once the drawer is closed.
    Frame();
    ScreenIdle();
    Gadget* next = s->Get(kStratNextDay);
    ASSERT_TRUE(Gadget::IsEnabled(next)) << "the demo operation lasts more than a day";
    const int nx = (next->rect.left + next->rect.right) / 2, ny = (next->rect.top + next->rect.bottom) / 2;
    const int day = s->ShownDay();
    ClickGadget(s->Get(kStratTopLeftButton));
    ASSERT_FALSE(s->DrawerOpen(kStratTopLeftDrawer));
    Frame();
    Click(nx, ny);
    Frame();
    EXPECT_EQ(s->ShownDay(), day);
    EXPECT_FALSE(Gadget::IsEnabled(next));

    // The info panel's update that opens the bottom drawer does it without
    // the button's press sound.
    ClickGadget(s->Get(kStratBottomButton));
    ASSERT_FALSE(s->DrawerOpen(kStratBottomDrawer));
    frontend_test::gSounds.clear();
    s->UpdateInfoPanel(true);
    EXPECT_TRUE(s->DrawerOpen(kStratBottomDrawer));
    EXPECT_TRUE(same(s->Get(kStratBottomDrawer)->rect, at(Rect{73, 598, 954, 713})));
    EXPECT_TRUE(s->Log()->shown);
    EXPECT_TRUE(frontend_test::gSounds.empty()) << frontend_test::gSounds.size() << " sounds";
}

// A BG dropped on a neighbouring map: the drop targets lose their highlight
// and the map under the pointer keeps it; dropped again on its own map (no
// target), its move target keeps it. While this machine waits to begin
// a battle the pointer is not read: no map under it shows its name.
TEST_F(StrategicScreenRun, DropKeepsTheHoveredMapLitAndAWaitToBeginIgnoresThePointer) {
    ASSERT_NO_FATAL_FAILURE(EnterOperation("Drop Op"));
    StrategicScreen* s = Screen();
    Rect r{};
    const int bg = FirstMovableBG(&r);
    ASSERT_GE(bg, 0);
    const std::vector<int> targets = s->Orders()->MoveTargets(bg);
    ASSERT_FALSE(targets.empty());
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    CentreOf(r, &x0, &y0);
    ASSERT_EQ(TilePoint(&x1, &y1, targets[0]), targets[0]);
    Drag(x0, y0, x1, y1);
    ASSERT_EQ(s->DraggedBG(), -1);
    ASSERT_EQ(s->Orders()->MoveTargetOf(bg), targets[0]);
    for (size_t m = 0; m < s->View().tiles.size(); ++m)
        EXPECT_EQ(s->View().tiles[m].highlighted, static_cast<int>(m) == targets[0]) << m;
    // Dropped on its own map (no drop target): the move stays, and its
    // target is the hovered map that keeps the highlight.
    const int home = GetStrategicMap()->FindNodeOfBG(bg)->mapIndex;
    ASSERT_EQ(FirstMovableBG(&r), bg);
    CentreOf(r, &x0, &y0);
    int hx = 0, hy = 0;
    ASSERT_EQ(TilePoint(&hx, &hy, home), home);
    Drag(x0, y0, hx, hy);
    ASSERT_EQ(s->DraggedBG(), -1);
    EXPECT_EQ(s->Orders()->MoveTargetOf(bg), targets[0]);
    for (size_t m = 0; m < s->View().tiles.size(); ++m)
        EXPECT_EQ(s->View().tiles[m].highlighted, static_cast<int>(m) == targets[0]) << m;

    const Gadget* title = s->Get(kStratTitle);
    MoveTo(5, 5);
    ASSERT_STREQ(title->label, s->Texts().At(8));
    {
        // Undone however the block is left.
        struct WaitingToBegin {
            WaitingToBegin() { SetLocalWaitingToBegin(true); }
            ~WaitingToBegin() { SetLocalWaitingToBegin(false); }
        } waiting;
        MoveTo(x1, y1);
        EXPECT_STREQ(title->label, s->Texts().At(8)) << "the pointer is not read";
    }
    MoveTo(x1, y1);
    EXPECT_EQ(std::string(title->label), GetStrategicScreenText(targets[0]));
}

// The map menu's three rows show the top of the menu picture (frame 908, the
// BG menu's nine rows) and nothing of it below them: there the
// map shows as with the menu closed.
TEST_F(StrategicScreenRun, TheMapMenuShowsItsPictureUnderItsRowsOnly) {
    ASSERT_NO_FATAL_FAILURE(EnterOperation("Menu Picture Op"));
    StrategicScreen* s = Screen();
    int x = 0, y = 0;
    ASSERT_GE(TilePoint(&x, &y), 0);
    RightClick(x, y);
    ASSERT_TRUE(s->MapMenuOpen());
    const Rect m = s->MenuRect();
    EXPECT_EQ(RectHeight(m), 56) << "three rows of 18 and the list's edge";
    EXPECT_EQ(RectWidth(m), 166);
    Frame();
    const int px = m.left + 20, py = m.bottom + 40;
    ASSERT_TRUE(StratRectHoldsPoint(s->View().ScreenMapRect(), px, py)) << px << "," << py << " off the view";
    ASSERT_LT(py, s->Get(kStratBottomDrawer)->rect.top) << "over the bottom drawer";
    const uint32_t open = Pixel(px, py);
    const uint32_t inside = Pixel(m.left + 1, m.bottom - 2);
    RightClick(x, y);  // closes it without a choice
    ASSERT_FALSE(s->MapMenuOpen());
    Frame();
    EXPECT_EQ(open, Pixel(px, py)) << "below the rows: the map";
    EXPECT_NE(inside, Pixel(m.left + 1, m.bottom - 2)) << "under the rows: the menu";
}

// The title shows a hovered map's name at its home and the turn state's
// title 10 pixels below it.
TEST_F(StrategicScreenRun, TitleHoverMovesByTenPixels) {
    ASSERT_NO_FATAL_FAILURE(EnterOperation("Title Op"));
    StrategicScreen* s = Screen();
    const Gadget* title = s->Get(kStratTitle);
    ASSERT_NE(title, nullptr);
    ASSERT_NE(s->TitleHomeY(), -1);
    const int home = s->TitleHomeY();
    EXPECT_EQ(title->rect.top, home + 10);
    EXPECT_STREQ(title->label, s->Texts().At(8));
    int x = 0, y = 0;
    const int map = TilePoint(&x, &y);
    ASSERT_GE(map, 0);
    MoveTo(x, y);
    EXPECT_EQ(title->rect.top, home);
    EXPECT_EQ(std::string(title->label), GetStrategicScreenText(map));
    MoveTo(5, 5);  // over the top-left drawer
    EXPECT_EQ(title->rect.top, home + 10);
    EXPECT_STREQ(title->label, s->Texts().At(8));
}

// Back from the soldier cards (entered from a roster cell) and from the map
// screen (entered from the mini-map), a hovered map's name shows in the title
// again.
TEST_F(StrategicScreenRun, TheTitleNamesTheHoveredMapAfterAnotherScreen) {
    ASSERT_NO_FATAL_FAILURE(EnterOperation("Title Back Op"));
    StrategicScreen* s = Screen();
    if (!s->DrawerOpen(kStratBottomDrawer)) ClickGadget(s->Get(kStratBottomButton));
    for (int visit : {kModeSoldierCards, kModeMapScreen}) {
        Rect r{};
        const int bg = FirstMovableBG(&r);
        ASSERT_GE(bg, 0);
        int x = 0, y = 0;
        CentreOf(r, &x, &y);
        Click(x, y);
        ASSERT_EQ(s->SelectedBG(), bg);
        Frame();
        if (visit == kModeSoldierCards) {
            const Rect cell = s->RosterCellRect(0);
            Click((cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2);
        } else {
            const int map = TilePoint(&x, &y);
            ASSERT_GE(map, 0);
            Click(x, y);
            ASSERT_EQ(s->SelectedMap(), map);
            Frame();
            ClickGadget(s->Get(kStratMiniMap));
            ASSERT_EQ(GetScreenMode(), visit);
            ASSERT_NE(GetMapScreen(), nullptr);
            EXPECT_EQ(GetMapScreen()->Map(), map) << "the map screen shows the selected map";
            EXPECT_NE(GetMapScreen()->Picture(), nullptr);
        }
        ASSERT_EQ(GetScreenMode(), visit);
        Frame();
        ClickGadget(GetGadget(GetCurrentScreen()->Gadgets(), visit == kModeSoldierCards ? kSoldierBack : kMapBack));
        ASSERT_EQ(GetScreenMode(), kScreenModeStrategic) << visit;
        Frame();
        MoveTo(5, 5);
        const int map = TilePoint(&x, &y);
        ASSERT_GE(map, 0);
        MoveTo(x, y);
        Frame();
        const Gadget* title = s->Get(kStratTitle);
        ASSERT_NE(title, nullptr);
        EXPECT_EQ(std::string(title->label), GetStrategicScreenText(map)) << "back from mode " << visit;
        EXPECT_EQ(title->rect.top, s->TitleHomeY()) << visit;
        EXPECT_FALSE(Gadget::IsHidden(title)) << visit;
    }
}

// The BG and map menus are the kit's pop-up lists: a left press on a row
// chooses it (hold for the BG; an air strike on the map, marked when the menu
// opens again), a disabled row chooses nothing.
TEST_F(StrategicScreenRun, MenuRowsChosenWithTheKitsPopUpLists) {
    ASSERT_NO_FATAL_FAILURE(EnterOperation("Menu Op"));
    StrategicScreen* s = Screen();
    StrategicMap* map = GetStrategicMap();
    Rect r{};
    const int bg = FirstMovableBG(&r);
    ASSERT_GE(bg, 0);
    int x = 0, y = 0;
    CentreOf(r, &x, &y);
    const auto rowCentre = [&](int row, int* px, int* py) {
        const Rect m = s->MenuRect();
        *px = (m.left + m.right) / 2;
        *py = m.top + row * s->MenuRowHeight() + s->MenuRowHeight() / 2;
    };
    RightClick(x, y);
    ASSERT_TRUE(s->BGMenuOpen());
    ASSERT_GT(s->MenuRowHeight(), 0);
    EXPECT_EQ(RectHeight(s->MenuRect()) / s->MenuRowHeight(), 9);
    Frame();
    int px = 0, py = 0;
    rowCentre(3, &px, &py);
    Click(px, py);
    EXPECT_FALSE(s->BGMenuOpen());
    EXPECT_EQ(map->TurnState(bg), 3) << "row 3 holds the BG";

    // The map menu on the BG's map: row 0 orders the air strike when the side has the allowance.
    const StrategicNode* node = map->FindNodeOfBG(bg);
    ASSERT_NE(node, nullptr);
    const int m = node->mapIndex;
    int tx = 0, ty = 0;
    ASSERT_GE(TilePoint(&tx, &ty), 0);
    RightClick(tx, ty);
    ASSERT_TRUE(s->MapMenuOpen());
    const int target = s->SelectedMap();
    EXPECT_EQ(RectHeight(s->MenuRect()) / s->MenuRowHeight(), 3);
    Frame();
    // Asked before: the check itself leaves nothing behind.
    const bool allowed = map->CanAirStrikeMap(map->LocalSide(), target);
    rowCentre(0, &px, &py);
    Click(px, py);
    EXPECT_FALSE(s->MapMenuOpen());
    EXPECT_EQ(map->HasAirStrike(map->LocalSide(), target), allowed) << m;
}

// The overview in the top-right drawer is a drag source: dragging its marker
// moves the view, which keeps its size; each frame the marker follows the view.
TEST_F(StrategicScreenRun, TheOverviewsMarkerMovesTheView) {
    ASSERT_NO_FATAL_FAILURE(EnterOperation("Overview Op"));
    StrategicScreen* s = Screen();
    if (!s->DrawerOpen(kStratTopRightDrawer)) ClickGadget(s->Get(kStratTopRightButton));
    Gadget* o = s->Get(kStratOverview);
    ASSERT_NE(o, nullptr);
    ASSERT_EQ(o->type, static_cast<uint32_t>(kGadgetPad));
    ASSERT_NE(o->padParts, nullptr);
    const int rangeX = s->View().PictureWidth() - 1000, rangeY = s->View().PictureHeight() - 612;
    ASSERT_GT(rangeX, 0) << "the demo picture scrolls";
    EXPECT_EQ(o->padParts->xMax, rangeX);
    EXPECT_EQ(o->padParts->yMax, std::max(0, rangeY));
    s->View().MoveOrigin(0, 0);
    Frame();
    EXPECT_EQ(o->padParts->marker.left, o->padParts->pad.left) << "the marker at the view's origin";
    // Press on the marker and drag it to the pad's right edge: the view goes to the right end.
    const Rect mk = o->padParts->marker;
    Press((mk.left + mk.right) / 2, (mk.top + mk.bottom) / 2);
    PrimaryButton(true, (mk.left + mk.right) / 2, (mk.top + mk.bottom) / 2);
    MoveTo(o->padParts->pad.right + 40, (mk.top + mk.bottom) / 2);
    EXPECT_EQ(s->View().ViewRect().left, rangeX);
    EXPECT_EQ(RectWidth(s->View().ViewRect()), 1000);
    EXPECT_EQ(RectHeight(s->View().ViewRect()), 612);
    PrimaryButton(false, o->padParts->pad.right + 40, (mk.top + mk.bottom) / 2);
    Release(o->padParts->pad.right + 40, (mk.top + mk.bottom) / 2);
    // The view moved by another way: the marker follows on the next frame.
    s->View().MoveOrigin(0, 0);
    Frame();
    EXPECT_EQ(o->padParts->marker.left, o->padParts->pad.left);
}

// A left press on the map held still 750 ms becomes grab scrolling, which
// moves the view by the pointer's raw movement; Shift starts it at once.
TEST_F(StrategicScreenRun, PressHeldStillBecomesGrabScrolling) {
    ASSERT_NO_FATAL_FAILURE(EnterOperation("Grab Op"));
    StrategicScreen* s = Screen();
    s->View().MoveOrigin(200, 100);
    // The front end's map origin in mode 17 is the screen's view origin.
    int32_t fx = 0, fy = 0;
    GetMapViewOrigin(&fx, &fy);
    EXPECT_EQ(fx, 200);
    EXPECT_EQ(fy, 100);
    const Rect v = s->View().ScreenMapRect();
    // A bare point of the map: no icon under it.
    int x = -1, y = -1;
    for (int py = (v.top + v.bottom) / 2 - 100; py < (v.top + v.bottom) / 2 + 100 && x < 0; py += 9)
        for (int px = (v.left + v.right) / 2 - 200; px < (v.left + v.right) / 2 + 200 && x < 0; px += 11) {
            int32_t mx = 0, my = 0;
            s->View().MapPointOfScreenPoint(px, py, &mx, &my);
            bool clear = true;
            for (const MapViewItem& i : s->View().icons)
                clear = clear && !(i.shown && mx >= i.rect.left - 2 && mx < i.rect.right + 2 && my >= i.rect.top - 2 &&
                                   my < i.rect.bottom + 2);
            if (clear) {
                x = px;
                y = py;
            }
        }
    ASSERT_GE(x, 0);
    s->ClearSelection();
    PrimaryButton(true, x, y);
    Press(x, y);
    ASSERT_EQ(GetPointerMode(), kPointerPendingPress);
    ScreenIdle();  // the held-still timer starts
    gNow += 750;
    ScreenIdle();
    EXPECT_EQ(GetPointerMode(), kPointerPendingPress) << "not before 750 ms";
    gNow += 1;
    ScreenIdle();
    ASSERT_EQ(GetPointerMode(), kPointerGrabScroll);
    int32_t ox = 0, oy = 0;
    s->GetViewOrigin(&ox, &oy);
    MoveTo(x - 30, y - 20);
    int32_t nx = 0, ny = 0;
    s->GetViewOrigin(&nx, &ny);
    EXPECT_EQ(nx - ox, 30);
    EXPECT_EQ(ny - oy, 20);
    PrimaryButton(false, x - 30, y - 20);
    Release(x - 30, y - 20);
    EXPECT_EQ(GetPointerMode(), 0);
    // With Shift the grab starts at once; a quick press without it does not.
    PrimaryButton(true, x, y);
    MoveTo(x, y);
    {
        InputEvent e{kInputButtonDown, 0, x, y, static_cast<uint16_t>(kModShift)};
        RouteMouseEvent(&e);
    }
    EXPECT_EQ(GetPointerMode(), kPointerGrabScroll);
    PrimaryButton(false, x, y);
    Release(x, y);
    EXPECT_EQ(GetPointerMode(), 0);
}

// A strike's effects: played at 2400 and 2700 ms at the earliest, one per
// step, drawn on the map view at their points.
TEST_F(StrategicScreenRun, StrikeEffectsPlayAndDraw) {
    ASSERT_NO_FATAL_FAILURE(EnterOperation("Strike Op"));
    StrategicScreen* s = Screen();
    ASSERT_NE(s->Effects(), nullptr);
    const int map = 0;
    s->View().CentreOnMap(map);
    Frame();
    const PixelImage before = CaptureBackBuffer(0, 0, kDesignWidth, kDesignHeight);
    StrategicEventList* list = s->Replay();
    list->Clear();
    list->Add(StrategicEvent{13, 1, -1, map, -1, 0, 0});
    const uint32_t start = gNow;
    list->Start();
    gNow = start + 2400;
    ScreenIdle();
    EXPECT_EQ(s->Effects()->LiveCount(), 0u) << "t = 0.8 is not yet past 0.8";
    gNow = start + 2700;
    ScreenIdle();
    EXPECT_EQ(list->Events()[0].count, 1) << "a late step plays one effect only";
    ScreenIdle();
    EXPECT_EQ(list->Events()[0].count, 1) << "t = 0.9 is not yet past 0.9";
    gNow = start + 2701;
    ScreenIdle();
    EXPECT_EQ(list->Events()[0].count, 2);
    EXPECT_GT(s->Effects()->LiveCount(), 0u);
    Frame();
    const PixelImage after = CaptureBackBuffer(0, 0, kDesignWidth, kDesignHeight);
    // The effects change pixels on the map's tile.
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    const Rect tile = s->View().tiles[static_cast<size_t>(map)].rect;
    s->ScreenPointOfMapPoint(tile.left - 40, tile.top - 40, &x0, &y0);
    s->ScreenPointOfMapPoint(tile.right + 40, tile.bottom + 40, &x1, &y1);
    int changed = 0;
    for (int y = std::max(y0, 0); y < std::min(y1, kDesignHeight); ++y)
        for (int x = std::max(x0, 0); x < std::min(x1, kDesignWidth); ++x) changed += before.At(x, y) != after.At(x, y);
    EXPECT_GT(changed, 20) << "the effects are drawn over the map";
    // Once their sequences end nothing is left.
    for (int i = 0; i < 40 && s->Effects()->LiveCount() > 0; ++i) {
        gNow += 500;
        Frame();
    }
    EXPECT_EQ(s->Effects()->LiveCount(), 0u);
}

// The log's scroll bar sits one pixel right of the log while the log shows;
// it starts at the newest line and its arrow steps back through older ones.
TEST_F(StrategicScreenRun, LogScrollBarStepsThroughTheLines) {
    ASSERT_NO_FATAL_FAILURE(EnterOperation("Log Op"));
    StrategicScreen* s = Screen();
    s->ClearSelection();
    if (!s->DrawerOpen(kStratBottomDrawer)) s->OnCommand(kStratBottomButton, 0);
    for (int i = 0; i < 12; ++i) s->Log()->AddMessage(-1, -1, ("Line " + std::to_string(i)).c_str(), "");
    Frame();
    Gadget* bar = s->Get(kStratLogScroll);
    ASSERT_NE(bar, nullptr);
    EXPECT_FALSE(Gadget::IsHidden(bar));
    EXPECT_EQ(bar->rect.left, s->Log()->rect.right + 1);
    EXPECT_EQ(bar->rect.top, s->Log()->rect.top);
    EXPECT_EQ(GetScrollPosition(bar), s->Log()->Count() - 1);
    EXPECT_EQ(s->LogOffset(), 0);
    const Rect up = bar->scrollParts->firstArrow;
    Click((up.left + up.right) / 2, (up.top + up.bottom) / 2);
    EXPECT_EQ(s->LogOffset(), 1);
    Frame();
    // The drawer closed: no log, no bar.
    s->OnCommand(kStratBottomButton, 0);
    Frame();
    EXPECT_TRUE(Gadget::IsHidden(bar));
}

// Every date text of the top-left drawer fits its box at its style.
TEST_F(StrategicScreenRun, DayAndTurnNamesFitTheirBoxes) {
    ASSERT_NO_FATAL_FAILURE(EnterOperation("Names Op"));
    StrategicScreen* s = Screen();
    struct Box {
        int gadget, firstText, lastText;
    };
    for (const Box& b : {Box{25, 47, 71}, Box{28, 47, 71}, Box{kStratShownDay, 47, 71}, Box{26, 72, 78},
                         Box{29, 72, 78}, Box{kStratShownTurn, 72, 78}}) {
        const Gadget* g = s->Get(b.gadget);
        ASSERT_NE(g, nullptr);
        uint32_t colour = 0;
        int size = 0, alignment = 0;
        bool deep = false;
        ResolveGadgetTextStyle(*g, &colour, &size, &alignment, &deep);
        for (int t = b.firstText; t <= b.lastText; ++t) {
            const char* text = s->Texts().At(static_cast<uint16_t>(t));
            ASSERT_NE(text, nullptr);
            EXPECT_LE(MeasureTextWidth(text, size, true), RectWidth(g->rect))
                << "text " << t << " \"" << text << "\" in gadget " << b.gadget;
        }
    }
}

// Pixel goldens of the whole screen: turn state 0 before any order, and
// state 1 after a move and the end of the turn, with the replay skipped and
// its effects gone. Every text (labelled gadgets, text
// gadgets, the log, the support buttons' counts) is masked.
TEST_F(StrategicScreenRun, PixelGoldens) {
    SetRandomSeed(11);
    ASSERT_NO_FATAL_FAILURE(EnterOperation("Golden Op"));
    StrategicScreen* s = Screen();
    MoveTo(1020, 5);  // the pointer over the top-right drawer: nothing hovered
    const auto shot = [&] {
        Frame();
        PixelImage image = CaptureBackBuffer(0, 0, kDesignWidth, kDesignHeight);
        std::vector<Rect> masks;
        for (int id = 0; id < kStrategicBuiltInEntries; ++id) {
            const Gadget* g = s->Get(id);
            if (g == nullptr || Gadget::IsHidden(g)) continue;
            const bool text = g->type == kGadgetTextImage || (g->label != nullptr && g->label[0] != '\0') ||
                              (id >= kSupportButtonFirst && id < kSupportButtonFirst + kSupportDragTypes);
            if (text) masks.push_back(g->rect);
        }
        if (s->Log() != nullptr && s->Log()->shown) masks.push_back(s->Log()->rect);
        for (const Rect& r : masks)
            for (int y = std::max(0, r.top); y < std::min(kDesignHeight, r.bottom); ++y)
                for (int x = std::max(0, r.left); x < std::min(kDesignWidth, r.right); ++x)
                    image.pixels[static_cast<size_t>(y) * image.width + x] = 0xFFFF00FFu;
        return image;
    };
    const std::string dir = std::string(VARNOK_SOURCE_DIR) + "/tests/strategic/screens/golden/";
    EXPECT_TRUE(MatchesGoldenPng(shot(), dir + "strategic-state0.png"));
    // The BG ordered onto the neighbouring map, the turn ended.
    const int bg = FirstMovableBG(nullptr);
    ASSERT_GE(bg, 0);
    const std::vector<int> targets = s->Orders()->MoveTargets(bg);
    ASSERT_FALSE(targets.empty());
    ASSERT_TRUE(s->Orders()->DropBGMove(bg, targets[0]));
    s->OnCommand(kStratTurnButton, 0);
    ASSERT_EQ(s->TurnState(), 1);
    Key(kInputChar, 27);
    ASSERT_FALSE(s->ReplayRunning());
    for (int i = 0; i < 40 && s->Effects()->LiveCount() > 0; ++i) {
        gNow += 500;
        Frame();
    }
    gNow += 1000;
    EXPECT_TRUE(MatchesGoldenPng(shot(), dir + "strategic-state1.png"));
}
}  // namespace

// A support drag is the kit's drag item 15 + type. From the press on the
// type's button it is shown, enabled and captured, listing its drop targets:
// for a BG support the side's BG icons in the icons' order, each dropped on
// at its centre; for a map support every tile (type 5: those the side may
// bombard), dropped on at the map's centre plus the side's BG offset, which
// is where the BG icon of that map's first slot begins. Escape puts it back
// home, hidden, with no targets.
TEST_F(StrategicScreenRun, ASupportDragIsADragItemListingItsDropTargets) {
    ASSERT_NO_FATAL_FAILURE(EnterOperation("Drag Item Op"));
    StrategicScreen* s = Screen();
    for (int side = 0; side < 2; ++side) {
        SideOrders& o = GetStrategicMap()->Orders(side);
        o.airResupplyAllowance = o.airSupportAllowance = o.mortarAllowance = o.navalAllowance = 1;
    }
    struct Target {
        int id;
        std::array<int, 4> rect;
        int dx, dy;
        bool operator==(const Target&) const = default;
    };
    const std::vector<Target> icons{{0, {270, 390, 302, 422}, 16, 16}, {6, {680, 270, 712, 302}, 16, 16}};
    const std::vector<Target> tiles{{0, {160, 300, 460, 560}, 110, 90}, {1, {560, 160, 880, 460}, 120, 110}};
    const struct {
        int type;
        std::array<int, 4> home;
        const std::vector<Target>* targets;
    } cases[] = {
        {0, {2, 506, 26, 530}, &tiles}, {1, {2, 633, 26, 657}, &icons}, {2, {2, 549, 26, 573}, &icons},
        {3, {2, 718, 26, 742}, &icons}, {4, {2, 594, 26, 618}, &tiles}, {5, {2, 679, 26, 703}, &tiles},
    };
    for (const auto& c : cases) {
        const Gadget* button = s->Get(kSupportButtonFirst + c.type);
        ASSERT_NE(button, nullptr);
        const Gadget* item = s->Get(kSupportDragItemFirst + c.type);
        ASSERT_NE(item, nullptr);
        ASSERT_EQ(item->type, static_cast<uint32_t>(kGadgetDragItem)) << c.type;
        ASSERT_NE(item->dragParts, nullptr);
        EXPECT_TRUE(Gadget::IsHidden(item)) << c.type;
        const int bx = (button->rect.left + button->rect.right) / 2, by = (button->rect.top + button->rect.bottom) / 2;
        Press(bx, by);
        EXPECT_EQ(s->SupportDragType(), c.type);
        EXPECT_FALSE(Gadget::IsHidden(item)) << c.type;
        EXPECT_TRUE(Gadget::IsEnabled(item)) << c.type;
        EXPECT_NE(item->state & kGadgetCaptured, 0u) << c.type;
        EXPECT_EQ(Corners(item->rect), (std::array<int, 4>{bx - 12, by - 12, bx + 12, by + 12})) << "centred on the press, type " << c.type;
        std::vector<Target> listed;
        for (const DropTargetNode* n = item->dragParts->targets; n != nullptr; n = n->next)
            listed.push_back(Target{n->target->id, Corners(n->target->rect), n->dx, n->dy});
        EXPECT_EQ(listed, *c.targets) << c.type;
        Key(kInputChar, 27);
        frontend_test::gButtonHeld = false;
        EXPECT_EQ(s->SupportDragType(), -1);
        EXPECT_TRUE(Gadget::IsHidden(item)) << c.type;
        EXPECT_EQ(item->state & kGadgetCaptured, 0u) << c.type;
        EXPECT_EQ(item->dragParts->targets, nullptr) << c.type;
        EXPECT_EQ(Corners(item->rect), c.home) << c.type;
    }
}

// While an air strike is dragged the item is drawn last, centred on the
// pointer over the map; the release goes to the item at the map point: on a
// transparent corner of a tile's rectangle it finds no target and orders
// nothing, on the tile's picture it orders the strike. Either way the item
// goes home.
TEST_F(StrategicScreenRun, ASupportDropTestsTheTilesPictureAtTheMapPoint) {
    ASSERT_NO_FATAL_FAILURE(EnterOperation("Drag Drop Op"));
    StrategicScreen* s = Screen();
    for (int side = 0; side < 2; ++side) GetStrategicMap()->Orders(side).airSupportAllowance = 1;
    const MapViewItem tile = s->View().tiles[0];
    ASSERT_EQ(Corners(tile.rect), (std::array<int, 4>{160, 300, 460, 560}));
    const Gadget* button = s->Get(kSupportButtonFirst + 4);
    const Gadget* item = s->Get(kSupportDragItemFirst + 4);
    ASSERT_NE(button, nullptr);
    ASSERT_NE(item, nullptr);
    const int bx = (button->rect.left + button->rect.right) / 2, by = (button->rect.top + button->rect.bottom) / 2;
    int cx = 0, cy = 0, kx = 0, ky = 0;
    s->ScreenPointOfMapPoint(310, 430, &cx, &cy);  // inside the tile's picture
    s->ScreenPointOfMapPoint(161, 301, &kx, &ky);  // a corner of its rectangle
    EXPECT_EQ(BankPixel(tile.imageSet, 0, 1, 1) >> 24, 0u) << "the corner is transparent";

    Press(bx, by);
    MoveTo(cx, cy);
    Frame();
    EXPECT_EQ(Corners(item->rect), (std::array<int, 4>{cx - 12, cy - 12, cx + 12, cy + 12}));
    EXPECT_TRUE(Near(Pixel(cx, cy), BankPixel(item->imageSet, 0, 12, 12), 8)) << "the item is drawn at the pointer";
    Release(kx, ky);
    EXPECT_EQ(s->Orders()->Allowance(4), 1) << "a drop on the tile's transparent corner";
    EXPECT_TRUE(Gadget::IsHidden(item));
    EXPECT_EQ(Corners(item->rect), (std::array<int, 4>{2, 594, 26, 618}));

    Drag(bx, by, cx, cy);
    EXPECT_EQ(s->Orders()->Allowance(4), 0) << "a drop on the tile";
    EXPECT_TRUE(Gadget::IsHidden(item));
    EXPECT_EQ(Corners(item->rect), (std::array<int, 4>{2, 594, 26, 618}));
}
