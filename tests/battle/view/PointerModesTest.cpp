// The battle's pointer modes on the demo single battle, driven through the
// scripted-input driver: what a held press becomes (the right hold's panel
// drags and terrain readout, the left hold's team action and band), the
// deployment drags and team placement, and the order menu's ends.
#include "../../support/ScriptedBattle.h"

#include "../map/MapTestSupport.h"

#include <algorithm>

#include "battle/map/BattleMap.h"
#include "battle/view/InsetMap.h"
#include "battle/view/MessageLog.h"
#include "battle/view/OverviewPanel.h"
#include "battle/view/Picking.h"
#include "battle/view/ScenePools.h"
#include "battle/view/VehicleImages.h"
#include "gfx/RotatedSprite.h"
#include "battle/view/ViewState.h"
#include "battle/view/controls/OrderEntry.h"
#include "battle/view/controls/PointerModes.h"
#include "core/ResourceLibrary.h"
#include "core/Settings.h"
#include "gfx/DrawRecorder.h"
#include "gfx/SpriteSet.h"
#include "ui/CompoundGadgets.h"
#include "ui/PointerMode.h"

namespace {

TEST(BattlePointerValues, ProtectionBandsHeightAndScrollFactor) {
    const struct {
        int rating;
        int text;
    } bands[] = {{0, 19589}, {113, 19589}, {114, 19590}, {197, 19590}, {198, 19591}, {282, 19591}, {283, 19592},
                 {512, 19592}};
    for (const auto& b : bands) EXPECT_EQ(TerrainProtectionTextId(b.rating), b.text) << b.rating;
    const struct {
        int floor, height;
        double metres;
    } heights[] = {{0, 0, 0.0}, {0, 5, 2.5}, {1, 0, 6.0}, {2, 5, 14.5}, {3, 255, 145.5}};
    for (const auto& h : heights) EXPECT_EQ(TerrainReadoutHeight(h.floor, h.height), h.metres);
    const struct {
        int setting, factor;
    } factors[] = {{0, 1}, {1, 2}, {2, 4}};
    for (const auto& f : factors) EXPECT_EQ(GrabScrollFactor(f.setting), f.factor);
}

// One element with protections 7 or 8 (first) and 16 (second) at stance value
// 1 on open ground: every direction gives the element's own values. Sums:
// full for the approach direction and its two neighbours, a quarter
// (truncated) for the other five; CombineRatings512(second, first).
TEST(BattlePointerValues, TerrainRatingSumsTheApproachInFullAndTheRestAsQuarters) {
    maptest::MapTestSupport support(3, 3);
    constexpr int kCover = 100;
    MapElementType& cover = support.map.elements[kCover];
    cover.kind = 1;
    cover.secondProtection[1] = 16;
    support.SetElement(4, 5, kCover);
    const struct {
        int first;
        int approach;
        int rating;
        int text;
    } cases[] = {
        // 3 x 8 + 5 x 2 = 34, 3 x 16 + 5 x 4 = 68: 68 x 34 / 512 = 4, x 51.
        {8, 2, 204, 19591},
        {8, 0, 204, 19591},
        // 3 x 7 + 5 x 1 = 26 (7 / 4 truncated): 68 x 26 / 512 = 3, x 51.
        {7, 5, 153, 19590},
        // No approach: 8 x 2 = 16, 8 x 4 = 32: 32 x 16 / 512 = 1, x 51.
        {8, 255, 51, 19589},
    };
    for (const auto& c : cases) {
        cover.firstProtection[1] = static_cast<int16_t>(c.first);
        const int rating = TerrainProtectionRating(4, 5, 0, c.approach);
        EXPECT_EQ(rating, c.rating) << c.first << " " << c.approach;
        EXPECT_EQ(TerrainProtectionTextId(rating), c.text);
    }
}

class PointerModesDemoTest : public ScriptedDemoBattle {
protected:
    static BattleTeam* Own(int index) { return scripted::TeamOf({0, index}); }
    // A screen point on one of the team's sprites and on no order marker, with
    // the view centred on the team.
    ViewPoint PointOnTeam(BattleTeam* team) {
        CentreViewOnTeam(team);
        input->RunFor(20);
        int mx = 0, my = 0;
        TileElementToPoint(team->tile, team->element, &mx, &my);
        ViewPoint centre{};
        MapToScreen(mx, my, &centre);
        for (int r = 0; r <= 24; r += 2)
            for (int dy = -r; dy <= r; dy += 2)
                for (int dx = -r; dx <= r; dx += 2) {
                    SpriteObject* sprite = nullptr;
                    if (PickSpriteAt(centre.x + dx, centre.y + dy, &sprite) && TeamOfSprite(sprite) == team &&
                        FindOrderMarkerAt(centre.x + dx, centre.y + dy) == nullptr)
                        return ViewPoint{centre.x + dx, centre.y + dy};
                }
        ADD_FAILURE() << "no sprite of the team near its point";
        return centre;
    }
    void Play(const std::string& timeline) { ASSERT_TRUE(input->Play(timeline)); }
    // The screen point of the team's own tile and element (its sprites may
    // reach into the next tile).
    static ViewPoint TeamScreenPoint(const BattleTeam* team) {
        int mx = 0, my = 0;
        TileElementToPoint(team->tile, team->element, &mx, &my);
        ViewPoint p{};
        MapToScreen(mx, my, &p);
        return p;
    }
};

TEST_F(PointerModesDemoTest, ARightHoldOnTheViewShowsTheTerrainReadoutAfter150Ms) {
    StartDemoBattle();
    if (HasFatalFailure()) return;
    const int x = 400, y = 300;
    Play("at 0 move 400 300\nat 0 down R\n");
    input->RunFor(140);
    EXPECT_EQ(GetPointerMode(), kPointerPendingPress);
    input->RunFor(20);
    EXPECT_EQ(GetPointerMode(), kPointerTerrainReadout);
    EXPECT_FALSE(LastTerrainReadout().empty());
    EXPECT_EQ(LastTerrainReadout(), TerrainReadoutText(x, y));
    // The readout follows the pointer; the release of the right button ends it.
    Play("at 0 move 470 330\n");
    input->RunFor(20);
    EXPECT_EQ(LastTerrainReadout(), TerrainReadoutText(470, 330));
    Play("at 0 up L\n");
    input->RunFor(20);
    EXPECT_EQ(GetPointerMode(), kPointerTerrainReadout) << "not the pressing button";
    Play("at 0 up R\n");
    input->RunFor(20);
    EXPECT_EQ(GetPointerMode(), 0);
}

TEST_F(PointerModesDemoTest, ARightHoldOnTheHudBarDragsIt) {
    StartDemoBattle();
    if (HasFatalFailure()) return;
    const BattlePanel* hud = GetBattlePanel(kPanelHud);
    ASSERT_NE(hud, nullptr);
    const Rect before = hud->outer;
    // The message panel lies inside the bar (1 pixel in, 111 down) and moves with it.
    const BattlePanel* log = GetBattlePanel(kPanelMessages);
    ASSERT_NE(log, nullptr);
    ASSERT_EQ(log->outer.left, before.left + 1);
    ASSERT_EQ(log->outer.top, before.top + 111);
    // A point of the bar that no button covers: its top-left corner area.
    const int x = before.left + 3, y = before.top + 3;
    Play("at 0 move " + std::to_string(x) + " " + std::to_string(y) + "\nat 0 down R\n");
    input->RunFor(160);
    ASSERT_EQ(GetPointerMode(), kPointerHudDrag);
    Play("at 0 move " + std::to_string(x - 30) + " " + std::to_string(y - 20) + "\n");
    input->RunFor(20);
    EXPECT_EQ(hud->outer.left, before.left - 30);
    EXPECT_EQ(hud->outer.top, before.top - 20);
    EXPECT_EQ(log->outer.left, before.left - 30 + 1);
    EXPECT_EQ(log->outer.top, before.top - 20 + 111);
    Play("at 0 up R\n");
    input->RunFor(20);
    EXPECT_EQ(GetPointerMode(), 0);
}

TEST_F(PointerModesDemoTest, ARightHoldPicksTheInsetMapTheRosterOrTheHudBar) {
    StartDemoBattle();
    if (HasFatalFailure()) return;
    InsetMapPanel* inset = TheInsetMap();
    ASSERT_NE(inset, nullptr);
    const BattlePanel* roster = GetBattlePanel(kPanelRoster);
    const BattlePanel* hud = GetBattlePanel(kPanelHud);
    ASSERT_NE(roster, nullptr);
    ASSERT_NE(hud, nullptr);
    inset->SetVisible(true);
    const struct {
        const char* what;
        Rect area;
        int mode;
    } cases[] = {
        {"inset map", inset->PanelRect(), kPointerInsetDrag},
        {"roster", roster->outer, kPointerRosterDrag},
        {"HUD bar", hud->outer, kPointerHudDrag},
    };
    for (const auto& c : cases) {
        if (c.mode == kPointerRosterDrag && (roster->visible == 0 || !GetSettingBool(kSetExpanded))) {
            ADD_FAILURE() << "the roster is not shown";
            continue;
        }
        const int x = c.area.left + 3, y = c.area.top + 3;
        Play("at 0 move " + std::to_string(x) + " " + std::to_string(y) + "\nat 0 down R\n");
        input->RunFor(160);
        EXPECT_EQ(GetPointerMode(), c.mode) << c.what;
        Play("at 0 up R\n");
        input->RunFor(20);
        EXPECT_EQ(GetPointerMode(), 0) << c.what;
    }
}

TEST_F(PointerModesDemoTest, ALeftHoldOnGroundIsAClickAt249MsAndABandAt250) {
    StartDemoBattle();
    if (HasFatalFailure()) return;
    EndDeployment();
    if (HasFatalFailure()) return;
    const struct {
        uint32_t held;
        int mode;
    } cases[] = {{240, kPointerPendingPress}, {250, kPointerBand}};
    for (const auto& c : cases) {
        Play("at 0 move 420 200\nat 0 down L\n");
        input->RunFor(c.held);
        EXPECT_EQ(GetPointerMode(), c.mode) << c.held;
        Play("at 0 up L\n");
        input->RunFor(20);
        EXPECT_EQ(GetPointerMode(), 0) << c.held;
    }
}

TEST_F(PointerModesDemoTest, EscapeClosesARightButtonMenuAndALeftButtonMenuIgnoresIt) {
    StartDemoBattle();
    if (HasFatalFailure()) return;
    EndDeployment();
    if (HasFatalFailure()) return;
    // Team 4 (the MG team), which deploys inside the side's area; teams 0 and
    // 1 stand by the map's west edge, where the view cannot centre them and
    // the roster covers them.
    BattleTeam* team = Own(4);
    ASSERT_NE(team, nullptr);
    ASSERT_STREQ(team->displayName, "MG Team");
    const ViewPoint p = PointOnTeam(team);
    const size_t before = scripted::SubmittedOrders().size();
    // A right press on the team opens its menu; Escape closes it with no order.
    Play("at 0 move " + std::to_string(p.x) + " " + std::to_string(p.y) + "\nat 0 down R\nat 30 up R\n");
    input->RunFor(60);
    ASSERT_EQ(GetPointerMode(), kPointerOrderMenu);
    EXPECT_EQ(GetPointerState().menuRightButton, 1);
    Play("at 0 key esc\n");
    input->RunFor(30);
    EXPECT_EQ(GetPointerMode(), 0);
    EXPECT_EQ(scripted::SubmittedOrders().size(), before);
    // A menu opened by a held left button ends on the release only. The
    // left press on the team pends (a click or, held, a band); the menu takes
    // its place as a held press's handler opens one: the pending press
    // cleared, then the menu begun with the left button down.
    const ViewPoint q = PointOnTeam(team);
    Play("at 0 move " + std::to_string(q.x) + " " + std::to_string(q.y) + "\nat 0 down L\n");
    input->RunFor(10);
    ASSERT_EQ(GetPointerMode(), kPointerPendingPress);
    ClearPointerMode();
    SetTeamPressLeft(true);
    BeginOrderMenu(team, q.x, q.y, 0, nullptr);
    SetTeamPressLeft(false);
    ASSERT_EQ(GetPointerMode(), kPointerOrderMenu);
    EXPECT_EQ(GetPointerState().menuRightButton, 0);
    Play("at 0 key esc\n");
    input->RunFor(30);
    EXPECT_EQ(GetPointerMode(), kPointerOrderMenu);
    Play("at 0 up L\n");
    input->RunFor(30);
    EXPECT_EQ(GetPointerMode(), 0);
}

TEST_F(PointerModesDemoTest, TeamPlacementRefusals) {
    StartDemoBattle();
    if (HasFatalFailure()) return;
    BattleTeam* team = Own(0);
    ASSERT_NE(team, nullptr);
    int mx = 0, my = 0;
    TileElementToPoint(team->tile, team->element, &mx, &my);
    // Not movable: refused with its name and 28758 in the log.
    team->notMovable = 1;
    const size_t lines = scripted::LogLines().size();
    EXPECT_FALSE(TryPlaceTeam(team, mx + 16, my));
    team->notMovable = 0;
    const std::vector<std::string> log = scripted::LogLines();
    ASSERT_EQ(log.size(), lines + 1);
    EXPECT_NE(log.front().find(GetStringRef(28758)), std::string::npos) << log.front();
    // Off the map and a macro cell the side does not hold: silent refusals.
    EXPECT_FALSE(TryPlaceTeam(team, -5, my));
    const Rect& map = GetViewState().mapRect;
    const int otherX = team->side == 0 ? map.right - 40 : 40;
    EXPECT_FALSE(TryPlaceTeam(team, otherX, map.bottom / 2));
    EXPECT_EQ(scripted::LogLines().size(), lines + 1);
}

TEST_F(PointerModesDemoTest, ADeploymentDragPlacesTheTeamAndAForcedEndStillDrops) {
    StartDemoBattle();
    if (HasFatalFailure()) return;
    // The first own team whose press becomes a pending press on it.
    BattleTeam* team = nullptr;
    ViewPoint p{};
    for (int i = 0; i < 8 && team == nullptr; ++i) {
        BattleTeam* candidate = Own(i);
        if (candidate == nullptr || candidate->tile < 0) continue;
        p = PointOnTeam(candidate);
        Play("at 0 move " + std::to_string(p.x) + " " + std::to_string(p.y) + "\nat 0 down L\n");
        input->RunFor(20);
        if (GetPointerMode() == kPointerPendingPress && GetPointerState().pending.team == candidate) team = candidate;
        else {
            Play("at 0 up L\n");
            input->RunFor(300);
        }
    }
    ASSERT_NE(team, nullptr);
    const int oldTile = team->tile;
    // Held 250 ms: the drag starts ('I').
    sounds->sounds.clear();
    input->RunFor(240);
    ASSERT_EQ(GetPointerMode(), kPointerDeploymentDrag);
    EXPECT_NE(sounds->Text().find('I'), std::string::npos) << sounds->Text();
    // Two tiles down from the team's own point, inside the side's area (the
    // team stands by the area's east border; a squad dropped one tile away
    // spreads over that tile and its own, and its team tile stays): placed
    // with 'K'. Resting there more than 300 ms shows the preview with the
    // occupy flag and order value 11.
    const ViewPoint c = TeamScreenPoint(team);
    Play("at 0 move " + std::to_string(c.x) + " " + std::to_string(c.y + 128) + "\n");
    input->RunFor(20);
    EXPECT_EQ(GetMovePreview().orderValue, 0) << "not resting yet";
    input->RunFor(320);
    EXPECT_TRUE(GetMovePreview().occupy);
    EXPECT_EQ(GetMovePreview().orderValue, 11);
    Play("at 0 up L\n");
    input->RunFor(30);
    EXPECT_EQ(GetPointerMode(), 0);
    EXPECT_NE(sounds->Text().find('K'), std::string::npos) << sounds->Text();
    EXPECT_NE(team->tile, oldTile);
    // A drop in the other side's half is refused with 'L'; the team stays.
    {
        const int placedTile = team->tile;
        const ViewPoint r = PointOnTeam(team);
        Play("at 0 move " + std::to_string(r.x) + " " + std::to_string(r.y) + "\nat 0 down L\n");
        input->RunFor(260);
        ASSERT_EQ(GetPointerMode(), kPointerDeploymentDrag);
        const BattleMap& map = CurrentBattleMap();
        const int column = team->side == 0 ? map.width - 2 : 1;
        CentreViewOnPoint((map.height / 2) * map.width + column, 5);
        const Rect& view = GetViewState().viewScreen;
        sounds->sounds.clear();
        Play("at 0 move " + std::to_string((view.left + view.right) / 2) + " " +
             std::to_string((view.top + view.bottom) / 2) + "\n");
        input->RunFor(20);
        Play("at 0 up L\n");
        input->RunFor(30);
        EXPECT_EQ(GetPointerMode(), 0);
        EXPECT_EQ(sounds->Text(), "L");
        EXPECT_EQ(team->tile, placedTile);
    }
    // Escape cancels the drag and still drops the team where the pointer is.
    {
        const int before = team->tile;
        const ViewPoint e = PointOnTeam(team);
        Play("at 0 move " + std::to_string(e.x) + " " + std::to_string(e.y) + "\nat 0 down L\n");
        input->RunFor(260);
        ASSERT_EQ(GetPointerMode(), kPointerDeploymentDrag);
        Play("at 0 move " + std::to_string(e.x) + " " + std::to_string(e.y + 128) + "\n");
        input->RunFor(20);
        sounds->sounds.clear();
        Play("at 0 key esc\n");
        input->RunFor(20);
        EXPECT_EQ(GetPointerMode(), 0);
        EXPECT_EQ(sounds->Text(), "K");
        EXPECT_NE(team->tile, before);
        Play("at 0 up L\n");
        input->RunFor(20);
    }
    // The forced end during a drag still drops the team where the drag was.
    const int movedTile = team->tile;
    const ViewPoint q = PointOnTeam(team);
    Play("at 0 move " + std::to_string(q.x) + " " + std::to_string(q.y) + "\nat 0 down L\n");
    input->RunFor(260);
    ASSERT_EQ(GetPointerMode(), kPointerDeploymentDrag);
    const ViewPoint qc = TeamScreenPoint(team);
    Play("at 0 move " + std::to_string(qc.x) + " " + std::to_string(qc.y - 128) + "\n");
    input->RunFor(20);
    EndPointerMode();
    EXPECT_EQ(GetPointerMode(), 0);
    EXPECT_NE(team->tile, movedTile);
    Play("at 0 up L\n");
    input->RunFor(20);
}
}  // namespace

namespace {
TEST_F(PointerModesDemoTest, OnTheOpenOverviewAHeldTeamMarkerIsDraggedAndPlaced) {
    StartDemoBattle();
    if (HasFatalFailure()) return;
    ToggleOverviewMap(nullptr, 1);
    input->RunFor(20);
    OverviewPanel* overview = TheOverviewPanel();
    ASSERT_NE(overview, nullptr);
    ASSERT_TRUE(IsFullOverviewOpen());
    BattleTeam* team = nullptr;
    ViewPoint p{};
    for (int i = 0; i < 8 && team == nullptr; ++i) {
        BattleTeam* candidate = Own(i);
        if (candidate == nullptr || candidate->tile < 0) continue;
        p = overview->TeamPanelPoint(*candidate);
        Play("at 0 move " + std::to_string(p.x) + " " + std::to_string(p.y) + "\nat 0 down L\n");
        input->RunFor(20);
        if (GetPointerMode() == kPointerPendingPress && GetPointerState().pending.team == candidate) {
            team = candidate;
        } else {
            Play("at 0 up L\n");
            input->RunFor(300);
        }
    }
    ASSERT_NE(team, nullptr);
    const int oldTile = team->tile;
    sounds->sounds.clear();
    input->RunFor(240);
    ASSERT_EQ(GetPointerMode(), kPointerOverviewDeployment);
    EXPECT_EQ(sounds->Text(), "I");
    // Two tiles west on the panel: the team first taken (side 0 deploys
    // round its entry zone since side 1 enters at Mill Road) stands at the east
    // edge of its side's ground, where a drop two tiles east is refused.
    const int step = static_cast<int>(2 * 64 * overview->Scale()) + 1;
    Play("at 0 move " + std::to_string(p.x - step) + " " + std::to_string(p.y) + "\n");
    input->RunFor(20);
    Play("at 0 up L\n");
    input->RunFor(30);
    EXPECT_EQ(GetPointerMode(), 0);
    EXPECT_EQ(sounds->Text(), "IK");
    EXPECT_NE(team->tile, oldTile);
}
}  // namespace

namespace {
// The dragged soldier is drawn like the scene draws a sprite: its frame's
// rectangle placed at the pointer (the frame's anchor on the pointer, not the
// picture's top-left corner).
TEST_F(PointerModesDemoTest, TheDraggedSoldierIsDrawnWithItsFrameAnchorAtThePointer) {
    StartDemoBattle();
    if (HasFatalFailure()) return;
    BattleTeam* team = nullptr;
    ViewPoint p{};
    for (int i = 0; i < 12 && team == nullptr; ++i) {
        BattleTeam* candidate = Own(i);
        if (candidate == nullptr || candidate->tile < 0 || TeamVehicle(*candidate) != nullptr) continue;
        p = PointOnTeam(candidate);
        Play("at 0 move " + std::to_string(p.x) + " " + std::to_string(p.y) + "\nat 0 down L\n");
        input->RunFor(20);
        if (GetPointerMode() == kPointerPendingPress && GetPointerState().pending.team == candidate &&
            GetPointerState().pending.sprite != nullptr) {
            team = candidate;
        } else {
            Play("at 0 up L\n");
            input->RunFor(300);
        }
    }
    ASSERT_NE(team, nullptr) << "no infantry team to drag";
    const SpriteObject* sprite = GetPointerState().pending.sprite;
    input->RunFor(240);
    ASSERT_EQ(GetPointerMode(), kPointerDeploymentDrag);
    const int px = p.x + 10, py = p.y + 6;
    Play("at 0 move " + std::to_string(px) + " " + std::to_string(py) + "\n");
    input->RunFor(20);
    DrawRecorder recorder;
    InstallDrawRecorder(&recorder);
    input->RunFor(10);
    InstallDrawRecorder(nullptr);
    const SpriteSetSlot& slot = GetSpriteBank().slots[sprite->spriteSet];
    ASSERT_LT(static_cast<size_t>(sprite->frame), slot.rects.size());
    const Rect& r = slot.rects[sprite->frame];
    ASSERT_TRUE(r.left != 0 || r.top != 0) << "a frame whose anchor is its corner tells nothing";
    const std::string at = " at=" + std::to_string(px + r.left) + "," + std::to_string(py + r.top) + " ";
    const std::string corner = " at=" + std::to_string(px) + "," + std::to_string(py) + " ";
    bool anchored = false, cornered = false;
    for (const DrawCallRecord& c : recorder.Records()) {
        if (c.kind != "frame") continue;
        const std::string line = c.line + " ";
        if (line.find(at) != std::string::npos) anchored = true;
        if (line.find(corner) != std::string::npos) cornered = true;
    }
    EXPECT_TRUE(anchored) << recorder.Text();
    EXPECT_FALSE(cornered);
    Play("at 0 up L\n");
    input->RunFor(30);
}
}  // namespace

namespace {
// A drag that leaves the view on its left keeps its drop point inside the
// view (the clip rectangle), so the team lands at the map's left edge
// instead of being refused at a point off the map.
TEST_F(PointerModesDemoTest, ADropLeftOfTheViewIsKeptInsideIt) {
    StartDemoBattle();
    if (HasFatalFailure()) return;
    BattleTeam* team = nullptr;
    for (int i = 0; i < 12 && team == nullptr; ++i) {
        BattleTeam* candidate = Own(i);
        if (candidate == nullptr || candidate->tile < 0 || candidate->side != 0) continue;
        const ViewPoint p = PointOnTeam(candidate);
        Play("at 0 move " + std::to_string(p.x) + " " + std::to_string(p.y) + "\nat 0 down L\n");
        input->RunFor(20);
        if (GetPointerMode() == kPointerPendingPress && GetPointerState().pending.team == candidate) {
            team = candidate;
        } else {
            Play("at 0 up L\n");
            input->RunFor(300);
        }
    }
    ASSERT_NE(team, nullptr);
    input->RunFor(240);
    ASSERT_EQ(GetPointerMode(), kPointerDeploymentDrag);
    const BattleMap& map = CurrentBattleMap();
    const int row = team->tile / map.width;
    CentreViewOnPoint(row * map.width, 5);
    ASSERT_EQ(GetViewState().viewMap.left, 0);
    const Rect& view = GetViewState().viewScreen;
    const int y = (view.top + view.bottom) / 2;
    sounds->sounds.clear();
    Play("at 0 move -40 " + std::to_string(y) + "\n");
    input->RunFor(20);
    Play("at 0 up L\n");
    input->RunFor(30);
    EXPECT_EQ(GetPointerMode(), 0);
    // Accepted: dropped inside the view, not off the map (the old drop at
    // map x -40 was refused with 'L').
    EXPECT_EQ(sounds->Text(), "K");
}
}  // namespace

namespace {
// The battle's end button is a check button held through mode 2: a click
// toggles its on bit before its callback, which submits the side's end
// request (node kind 12) each time; the request itself toggles, and so does
// the button (on, off, on again).
TEST_F(PointerModesDemoTest, TheEndButtonTogglesAndSubmitsTheEndRequestOnEachClick) {
    StartDemoBattle();
    if (HasFatalFailure()) return;
    EndDeployment();
    if (HasFatalFailure()) return;
    input->RunFor(40);
    Gadget* end = GetHudButton(kHudEndButton);
    ASSERT_NE(end, nullptr);
    ASSERT_EQ(end->type, static_cast<uint32_t>(kGadgetCheck));
    ASSERT_EQ(end->state & kGadgetOn, uint32_t(kGadgetOn));
    const struct {
        uint32_t on;
    } clicks[] = {{0}, {kGadgetOn}};
    for (const auto& c : clicks) {
        submits->nodes.clear();
        ClickOn(end);
        input->RunFor(40);
        EXPECT_EQ(GetPointerMode(), 0);
        EXPECT_EQ(end->state & kGadgetOn, c.on);
        ASSERT_EQ(submits->nodes.size(), 1u);
        EXPECT_EQ(submits->nodes[0].kind, 12);
        EXPECT_EQ(submits->nodes[0].side, 0);
    }
}
}  // namespace

namespace {
// The dragged vehicle's hull is drawn around the pointer on a scrolled view
// (its pictures take the pointer's map point).
TEST_F(PointerModesDemoTest, TheDraggedVehicleIsDrawnAtThePointerOnAScrolledView) {
    // The roster folded away (the Expanded setting off): the side's vehicles
    // start by the map's west edge (the half-track at (88, 280), the Sherman
    // in the corner at (88, 88)), which the roster would cover.
    const int expanded = GetSetting(kSetExpanded);
    SetSetting(kSetExpanded, 0);
    struct Restore {
        int value;
        ~Restore() { SetSetting(kSetExpanded, value); }
    } restore{expanded};
    StartDemoBattle();
    if (HasFatalFailure()) return;
    BattleTeam* team = nullptr;
    ViewPoint p{};
    for (int i = 0; i < 12 && team == nullptr; ++i) {
        BattleTeam* candidate = Own(i);
        if (candidate == nullptr || candidate->tile < 0 || TeamVehicle(*candidate) == nullptr) continue;
        p = PointOnTeam(candidate);
        Play("at 0 move " + std::to_string(p.x) + " " + std::to_string(p.y) + "\nat 0 down L\n");
        input->RunFor(20);
        const SpriteObject* s = GetPointerState().pending.sprite;
        if (GetPointerMode() == kPointerPendingPress && GetPointerState().pending.team == candidate && s != nullptr &&
            s->vehicle != nullptr && s->hullPicture != nullptr && s->hullPicture->vehiclePart != nullptr) {
            team = candidate;
        } else {
            Play("at 0 up L\n");
            input->RunFor(300);
        }
    }
    ASSERT_NE(team, nullptr) << "no vehicle team to drag";
    const SpriteObject* sprite = GetPointerState().pending.sprite;
    input->RunFor(240);
    ASSERT_EQ(GetPointerMode(), kPointerDeploymentDrag);
    // The view scrolled to the map's middle: far from the map origin.
    const BattleMap& map = CurrentBattleMap();
    CentreViewOnPoint((map.height / 2) * map.width + map.width / 2, 5);
    const Rect& view = GetViewState().viewMap;
    EXPECT_GT(view.left, 300);
    const Rect& screen = GetViewState().viewScreen;
    const int px = (screen.left + screen.right) / 2 + 40, py = (screen.top + screen.bottom) / 2;
    Play("at 0 move " + std::to_string(px) + " " + std::to_string(py) + "\n");
    input->RunFor(20);
    const VehiclePart* hull = sprite->hullPicture->vehiclePart;
    int left = hull->corners[0].screenX, right = left, top = hull->corners[0].screenY, bottom = top;
    for (const SpriteVertex& v : hull->corners) {
        left = std::min(left, v.screenX);
        right = std::max(right, v.screenX);
        top = std::min(top, v.screenY);
        bottom = std::max(bottom, v.screenY);
    }
    EXPECT_TRUE(px >= left && px <= right && py >= top && py <= bottom)
        << left << "," << top << " " << right << "," << bottom << " pointer " << px << "," << py;
    Play("at 0 up L\n");
    input->RunFor(30);
}
}  // namespace

namespace {
// A right-button menu is chosen with a left press on a row: the row under
// the press is stored, 'K' plays and the row's order starts (Move: its target
// mode); a left press outside the list ends it with no row.
TEST_F(PointerModesDemoTest, ARightButtonMenuIsChosenByALeftPressOnARow) {
    StartDemoBattle();
    if (HasFatalFailure()) return;
    EndDeployment();
    if (HasFatalFailure()) return;
    BattleTeam* team = Own(0);
    ASSERT_NE(team, nullptr);
    // The roster hidden: the panels take a press before the view does.
    ShowBattlePanel(kPanelRoster, false);
    const ViewPoint p = PointOnTeam(team);
    Play("at 0 move " + std::to_string(p.x) + " " + std::to_string(p.y) + "\nat 0 down R\nat 30 up R\n");
    input->RunFor(60);
    ASSERT_EQ(GetPointerMode(), kPointerOrderMenu);
    Rect open{};
    GetOpenListRect(&open);
    ASSERT_GT(open.bottom, open.top);
    Gadget* list = OrderMenuList();
    ASSERT_NE(list, nullptr);
    const int rowHeight = ListRowHeight(static_cast<ListData*>(list->typeData));
    ASSERT_GT(rowHeight, 0);
    const int x = open.left + 20, y = open.top + rowHeight / 2;  // row 0: Move
    sounds->sounds.clear();
    Play("at 0 move " + std::to_string(x) + " " + std::to_string(y) + "\nat 0 down L\nat 30 up L\n");
    input->RunFor(60);
    EXPECT_EQ(GetOrderMenuChoice(), 0);
    EXPECT_NE(sounds->Text().find('K'), std::string::npos) << sounds->Text();
    EXPECT_EQ(GetPointerMode(), kPointerOrderTarget);
    EndPointerMode();
    input->RunFor(20);
    // Again, and a left press beside the list: no row, no order.
    const size_t before = scripted::SubmittedOrders().size();
    Play("at 0 move " + std::to_string(p.x) + " " + std::to_string(p.y) + "\nat 0 down R\nat 30 up R\n");
    input->RunFor(60);
    ASSERT_EQ(GetPointerMode(), kPointerOrderMenu);
    GetOpenListRect(&open);
    const int bx = open.left > 40 ? open.left - 30 : open.right + 30;
    Play("at 0 move " + std::to_string(bx) + " " + std::to_string(open.top + 2) + "\nat 0 down L\nat 30 up L\n");
    input->RunFor(60);
    EXPECT_EQ(GetOrderMenuChoice(), -1);
    EXPECT_EQ(GetPointerMode(), 0);
    EXPECT_EQ(scripted::SubmittedOrders().size(), before);
}
}  // namespace
