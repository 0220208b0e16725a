// The target modes: the order target's square around the team, waypoints
// (the 21st refused, the Shift release), the drag target, the facing drag
// (at once and toward a click, turning the team during deployment on each
// machine), and the support targets (the early release, the right release,
// the air strike on a host and on a joining machine, the night's supply
// drop, the barrages and their availability).
#include "battle/view/ViewHooks.h"

#include "battle/view/controls/TargetModes.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../BattleFixture.h"
#include "../sim/DrawSeeds.h"
#include "battle/ai/orders/OrderNodes.h"
#include "battle/map/BattleMap.h"
#include "battle/map/MapServiceHooks.h"
#include "battle/sim/BattleState.h"
#include "battle/sim/OffMapSupport.h"
#include "battle/units/BattleRecords.h"
#include "battle/view/EffectManager.h"
#include "battle/view/LessonHooks.h"
#include "battle/view/ViewState.h"
#include "state/GameState.h"
#include "state/GameStateHolder.h"
#include "core/InputState.h"
#include "core/SystemInfo.h"
#include "rules/GameRandom.h"
#include "sound/SoundThread.h"
#include "ui/PointerMode.h"

using namespace battletest;

namespace {

// Each sound effect adds its id as one character, so "L" means exactly one sound with the id 'L'
// and an empty string means silence.
std::string gSounds;
// One entry for each call of the result callback: comparing the whole vector catches a missing or
// a repeated call as well as a wrong value.
std::vector<int> gResults;
// The role hooks read these two flags at the time of the call, so a test can change the machine's
// role between cases without installing the hooks again.
bool gHost = false;
bool gJoiner = false;

void RecordResult(uint8_t success) { gResults.push_back(success); }

// Writes each network call down as one line of text, the name and then its numbers split by
// spaces, so that a test compares a whole call at once: side 0 asking for a mortar at (230, 120)
// gives "RequestMortarBarrage 0 230 120".
struct NetLog : ViewNetHooks {
    std::vector<std::string> lines;
    void Add(const std::string& name, std::initializer_list<int> values) {
        std::string s = name;
        for (int v : values) s += " " + std::to_string(v);
        lines.push_back(s);
    }
    void RequestTeamFacing(int side, int team, int direction) override {
        Add("RequestTeamFacing", {side, team, direction});
    }
    void SendTeamPlacement(int side, int team, int tile, int element) override {
        Add("SendTeamPlacement", {side, team, tile, element});
    }
    void SendAirStrike(int side, int32_t x, int32_t y, int heading) override {
        Add("SendAirStrike", {side, x, y, heading});
    }
    void RequestAirStrike(int side, int32_t x, int32_t y, int heading) override {
        Add("RequestAirStrike", {side, x, y, heading});
    }
    void RequestMortarBarrage(int side, int32_t x, int32_t y) override { Add("RequestMortarBarrage", {side, x, y}); }
    void RequestArtilleryBarrage(int side, int32_t x, int32_t y) override {
        Add("RequestArtilleryBarrage", {side, x, y});
    }
};

// The view shows the map from (100, 50) at the screen's origin; the clip
// rectangle is then {1, 1, 639, 479}.
constexpr int kViewLeft = 100, kViewTop = 50;
// Side 0's squad is placed on tile 65 (column 5, row 5 of 12); the
// placement stands it on element 1: map (344, 328), on the screen (244, 278).
constexpr int kTeamTile = 65;
constexpr int kCentreX = 244, kCentreY = 278;

// A battle with a placed rifle squad on the local side 0, and the pointer modes wired to recorders
// for sounds, results and network calls. There are two clocks: `clock` feeds the view, while
// f->units.battle.clock belongs to the simulation. They do not follow each other, so a test that
// depends on both sets both.
struct TargetModesTest : ::testing::Test {
    std::unique_ptr<BattleFixture> f;
    int32_t clock = 0;
    NetLog net;

    void SetUp() override { Make(12); }
    // Takes the map's side in tiles so that a derived fixture can ask for a larger map. The
    // squad's tile number stays 65 whatever the size, so kCentreX and kCentreY hold for the
    // 12-tile map alone: on 20 columns tile 65 is column 5, row 3.
    void Make(int tiles) {
        f = std::make_unique<BattleFixture>(tiles, tiles);
        f->AddTeam(0, kTRifleSquad);
        f->AddTeam(1, kTMGTeam);
        f->Build();
        ASSERT_EQ(f->Place(0, 0, kTeamTile, 5), 1);
        f->units.battle.localSide = 0;
        f->units.battle.battlePhase = true;
        // The resets come before the hooks, clocks and handlers are installed further down; the
        // other way round they would undo that wiring.
        ResetViewState();
        ResetViewHooks();
        gHost = gJoiner = false;
        MapServiceHooks roles;
        roles.net.isNetworkHost = [] { return gHost; };
        roles.net.isNetworkJoiner = [] { return gJoiner; };
        InstallMapServiceHooks(roles);
        SetViewMapSize(tiles * 64, tiles * 64);
        PlaceView(Rect{0, 0, 640, 480}, kViewLeft, kViewTop);
        ViewClocks clocks;
        clocks.battleClock = [this] { return clock; };
        SetViewClocks(clocks);
        CreateOrderLists();
        ReleasePointerCapture();
        ResetPointerModeHandlers();
        InstallTargetModes();
        InstallViewNetHooks(&net);
        gSounds.clear();
        gResults.clear();
        SetSoundEffectObserverForTests([](int32_t id) { gSounds += static_cast<char>(id); });
    }
    // The view's clock hook captures this fixture and the network hook points at its member, so
    // both are detached here before the fixture goes away. The battle is freed last, after the
    // pointer capture and the order lists that can refer to its teams.
    void TearDown() override {
        SetSoundEffectObserverForTests(nullptr);
        InstallViewNetHooks(nullptr);
        ReleasePointerCapture();
        ResetPointerModeHandlers();
        FreeOrderLists();
        SetViewClocks(ViewClocks{});
        ResetViewHooks();
        ResetViewState();
        ResetLessonHooks();
        f.reset();
    }
    BattleTeam& Own() { return f->Team(0, 0); }
    BattleSupportState& Support() { return GameStateHolder::Current()->battle.support; }

    // The caller owns the order while the pointer mode is given a bare pointer, so a test must
    // keep the order alive until the mode has ended or the capture is released.
    std::unique_ptr<OrderNode> Order(int kind) {
        std::unique_ptr<OrderNode> n = NewOrderNode();
        n->kind = kind;
        n->team = &Own();
        n->teamClass = Own().teamClass;
        return n;
    }
};

// Writes the press point straight into the pointer state and finishes the target by hand, which
// tests the final check apart from the click handling.
TEST_F(TargetModesTest, ATargetInsideTheTeamsSquareOrACancelledOneFailsWithL) {
    struct Case {
        int dx, dy;
        bool cancelled, classChanged;
        uint8_t success;
        const char* sounds;
    };
    // The refused square runs from -5 to 4 around the team's centre on both axes, so 4 and -5 fail
    // while 5 and -6 pass. The last two cases lie 40 pixels away, well outside it, so their
    // failure comes from the flag alone; a changed class fails without the sound.
    const Case cases[] = {
        {4, 4, false, false, 0, "L"},   {-5, -5, false, false, 0, "L"}, {-5, 4, false, false, 0, "L"},
        {5, 0, false, false, 1, ""},    {0, 5, false, false, 1, ""},    {-6, 0, false, false, 1, ""},
        {0, -6, false, false, 1, ""},   {40, 0, true, false, 0, "L"},   {40, 0, false, true, 0, ""},
    };
    for (const Case& c : cases) {
        std::unique_ptr<OrderNode> order = Order(0);
        // The order keeps the class the team had when it was made; one that no longer agrees with
        // the team makes the target fail.
        if (c.classChanged) order->teamClass = Own().teamClass + 1;
        gSounds.clear();
        gResults.clear();
        BeginOrderTarget(order.get(), &Own(), kTargetMove, 0, RecordResult);
        ASSERT_EQ(GetPointerMode(), kPointerOrderTarget);
        GetPointerState().pressX = kCentreX + c.dx;
        GetPointerState().pressY = kCentreY + c.dy;
        GetPointerState().cancelled = c.cancelled ? 1 : 0;
        FinishOrderTarget();
        EXPECT_EQ(GetPointerMode(), kPointerNone);
        ASSERT_EQ(gResults.size(), 1u);
        EXPECT_EQ(gResults[0], c.success) << c.dx << " " << c.dy;
        EXPECT_EQ(gSounds, c.sounds) << c.dx << " " << c.dy;
        if (c.success != 0) {
            // Targets are in map pixels: the centre's screen x of 244 plus the view's left edge
            // 100 gives 344, and 278 plus 50 gives 328.
            EXPECT_EQ(GetOrderTargetX(), 344 + c.dx);
            EXPECT_EQ(GetOrderTargetY(), 328 + c.dy);
        }
    }
}

TEST_F(TargetModesTest, ARightPressEndsTheTargetAsForcedWithL) {
    std::unique_ptr<OrderNode> order = Order(0);
    BeginOrderTarget(order.get(), &Own(), kTargetMove, 0, RecordResult);
    // The point is far from the team, so the failure comes from the right button and not from the
    // square around the team.
    EXPECT_TRUE(OnPointerModeClick(400, 300, kModRightButton));
    EXPECT_EQ(GetPointerMode(), kPointerNone);
    EXPECT_EQ(gResults, std::vector<int>{0});
    EXPECT_EQ(gSounds, "L");
}

TEST_F(TargetModesTest, TheTwentyFirstWaypointIsRefusedWithLAndAWaypointKeepsAboveTheClipBottom) {
    std::unique_ptr<OrderNode> order = Order(0);
    BeginOrderTarget(order.get(), &Own(), kTargetMove, 0, RecordResult);
    // The first at the view's bottom row: y kept 3 above the clip's bottom (479).
    EXPECT_TRUE(OnPointerModeClick(50, 478, kModShift));
    // Nineteen more points fill the list to 20. The last, i = 19, is at screen (200, 100), which
    // is map (300, 150), the value checked for waypoints[19] below.
    for (int i = 1; i < 20; ++i) EXPECT_TRUE(AddOrderWaypoint(10 + 10 * i, 100)) << i;
    EXPECT_EQ(gSounds, "");
    // The refusal leaves the list at 20 and the mode open, so the player can still choose a
    // target.
    EXPECT_FALSE(AddOrderWaypoint(300, 300));
    EXPECT_EQ(gSounds, "L");
    ASSERT_EQ(order->waypointCount, 20);
    EXPECT_EQ(order->waypoints[0].x, 150);
    EXPECT_EQ(order->waypoints[0].y, 526);
    EXPECT_EQ(order->waypoints[19].x, 300);
    EXPECT_EQ(order->waypoints[19].y, 150);
    EXPECT_EQ(GetPointerMode(), kPointerOrderTarget);
    // The target is still open, so the capture is released before the local order is destroyed.
    ReleasePointerCapture();
}

// The same Shift press that adds a waypoint to a move order marks this one as finished instead.
// The click just sets the flag; the result callback runs from FinishOrderTarget, which the test
// calls itself.
TEST_F(TargetModesTest, AFireOrderTakesNoWaypointAShiftPressIsItsTarget) {
    std::unique_ptr<OrderNode> order = Order(3);
    BeginOrderTarget(order.get(), &Own(), kTargetDirectFire, 0, RecordResult);
    EXPECT_TRUE(OnPointerModeClick(400, 300, kModShift));
    EXPECT_EQ(order->waypointCount, 0);
    EXPECT_EQ(GetPointerState().finished, 1);
    FinishOrderTarget();
    EXPECT_EQ(gResults, std::vector<int>{1});
    EXPECT_EQ(GetOrderTargetX(), 500);
    EXPECT_EQ(GetOrderTargetY(), 350);
}

TEST_F(TargetModesTest, ReleasingShiftAfterTwoShiftPressesTargetsTheSecondPoint) {
    std::unique_ptr<OrderNode> order = Order(0);
    BeginOrderTarget(order.get(), &Own(), kTargetMove, 0, RecordResult);
    // Without a waypoint the release does nothing.
    EndWaypointEntry(0x10);
    EXPECT_EQ(GetPointerMode(), kPointerOrderTarget);
    EXPECT_TRUE(OnPointerModeClick(400, 300, kModShift));
    EXPECT_TRUE(OnPointerModeClick(420, 200, kModShift));
    // With waypoints entered, letting go of Shift completes the order at the last one: screen
    // (420, 200) is map (520, 250). That point also stays in the list, so the count is still 2.
    EndWaypointEntry(0x10);
    EXPECT_EQ(GetPointerMode(), kPointerNone);
    EXPECT_EQ(gResults, std::vector<int>{1});
    EXPECT_EQ(GetOrderTargetX(), 520);
    EXPECT_EQ(GetOrderTargetY(), 250);
    EXPECT_EQ(order->waypointCount, 2);
}

TEST_F(TargetModesTest, ADragTargetFinishesWhenNoButtonIsHeld) {
    // No button is held in the test: the drag target finishes on its first frame.
    std::unique_ptr<OrderNode> order = Order(0);
    // The fourth argument, 1 here and 0 for the second order, makes this a drag target.
    // TrackOrderTarget returns true when the target is over, so the plain one, which waits for a
    // click, returns false.
    BeginOrderTarget(order.get(), &Own(), kTargetMove, 1, RecordResult);
    EXPECT_TRUE(TrackOrderTarget());
    ReleasePointerCapture();
    std::unique_ptr<OrderNode> plain = Order(0);
    BeginOrderTarget(plain.get(), &Own(), kTargetMove, 0, RecordResult);
    EXPECT_FALSE(TrackOrderTarget());
    EXPECT_EQ(GetPointerMode(), kPointerOrderTarget);
    ReleasePointerCapture();
}

TEST_F(TargetModesTest, TheTargetIsCancelledWhenTheTeamIsOut) {
    std::unique_ptr<OrderNode> order = Order(0);
    BeginOrderTarget(order.get(), &Own(), kTargetMove, 0, RecordResult);
    // The status changes while the target is open. Tracking then reports the end and sets the
    // cancelled flag, and a cancelled target fails in FinishOrderTarget with the sound "L".
    Own().status = 2;
    EXPECT_TRUE(TrackOrderTarget());
    EXPECT_EQ(GetPointerState().cancelled, 1);
    ReleasePointerCapture();
}

TEST_F(TargetModesTest, TheCursorFollowsTheOrder) {
    struct Case {
        int kind, targetKind;
        bool enemy;
        int cursor;
    };
    // For order kind 3 the cursor also depends on the target kind and on whether an enemy is under
    // the pointer: target kind 5 gives 4 over an enemy and 5 elsewhere. The kinds 5 and 7 have no
    // cursor of their own and give 0.
    const Case cases[] = {{0, 2, false, 1}, {1, 3, false, 2}, {2, 4, false, 3}, {3, 1, true, 6},
                          {3, 5, true, 4},  {3, 5, false, 5}, {4, 5, false, 7}, {5, 0, false, 0},
                          {7, 0, false, 0}};
    for (const Case& c : cases) {
        OrderNode n;
        n.kind = c.kind;
        EXPECT_EQ(OrderTargetCursorFor(&n, c.targetKind, c.enemy), c.cursor) << c.kind << " " << c.targetKind;
    }
    EXPECT_EQ(OrderTargetCursorFor(nullptr, kTargetDirectFire, true), 0);  // the sight probe
}

// --- facings ---------------------------------------------------------------------------------

TEST_F(TargetModesTest, AFacingGivenAtOnceKeepsThePresentFacingWithTheTeamsCentreAsTarget) {
    // A facing other than 0 shows that the direction was really taken from the team and not left
    // at a zero default.
    Own().facing = 3;
    std::unique_ptr<OrderNode> order = Order(5);
    BeginFacingDrag(&Own(), order.get(), 0);
    EXPECT_EQ(GetPointerMode(), kPointerFacingDrag);
    EndFacingDrag(1, nullptr);
    EXPECT_EQ(GetPointerMode(), kPointerNone);
    EXPECT_EQ(GetPointerState().facing, nullptr);
    EXPECT_EQ(order->direction, 3);
    EXPECT_EQ(order->targetX, 344);
    EXPECT_EQ(order->targetY, 328);
    EXPECT_EQ(Own().facing, 3);
    EXPECT_TRUE(net.lines.empty());  // in battle nothing is sent
}

TEST_F(TargetModesTest, AFacingMarkerFollowsUntilTheClickThatSetsTheDirection) {
    struct Case {
        int dx, dy, direction;
    };
    // Directions count clockwise in eighths from 0 at the top of the screen. Screen y grows
    // downward, so a click 40 below the centre gives 4 and one 40 to the right gives 2.
    const Case cases[] = {{40, 0, 2},  {0, -40, 0},  {0, 40, 4},  {-40, 0, 6},
                          {30, -30, 1}, {30, 30, 3}, {-30, 30, 5}, {-30, -30, 7}};
    for (const Case& c : cases) {
        std::unique_ptr<OrderNode> order = Order(5);
        BeginFacingDrag(&Own(), order.get(), 1);
        // Two tracked frames must leave the drag open; the click is what ends it.
        TrackPointerMode();
        TrackPointerMode();
        EXPECT_EQ(GetPointerMode(), kPointerFacingDrag);
        EXPECT_TRUE(OnPointerModeClick(kCentreX + c.dx, kCentreY + c.dy, 0));
        EXPECT_EQ(GetPointerMode(), kPointerNone);
        EXPECT_EQ(order->direction, c.direction) << c.dx << " " << c.dy;
    }
}

TEST_F(TargetModesTest, DuringDeploymentAFacingTurnsTheTeamAndEachMachineTellsItsPeer) {
    f->units.battle.battlePhase = false;
    struct Case {
        bool host, joiner;
        const char* sent;
    };
    // A host sends the placement, here side 0, team 0, tile 65, element 1. A joining machine asks
    // for the facing itself, here direction 4. A machine with neither role sends nothing, yet the
    // team turns locally in all three cases.
    const Case cases[] = {{false, false, ""},
                          {true, false, "SendTeamPlacement 0 0 65 1"},
                          {false, true, "RequestTeamFacing 0 0 4"}};
    for (const Case& c : cases) {
        gHost = c.host;
        gJoiner = c.joiner;
        net.lines.clear();
        // Turned back to 0 for each case, otherwise the facing of 4 left by the case before would
        // hide a turn that did not happen.
        Own().facing = 0;
        std::unique_ptr<OrderNode> order = Order(6);
        BeginFacingDrag(&Own(), order.get(), 1);
        OnPointerModeClick(kCentreX, kCentreY + 40, 0);
        EXPECT_EQ(Own().facing, 4);
        EXPECT_EQ(order->direction, 4);
        // Compares the last line sent, or an empty string when there was none, since back() must
        // not be called on an empty vector.
        const std::string sent = net.lines.empty() ? "" : net.lines.back();
        EXPECT_EQ(sent, c.sent);
    }
}

// The men of a team turned during deployment face as the team does.
TEST_F(TargetModesTest, DuringDeploymentTheTeamsMenTurnWithIt) {
    f->units.battle.battlePhase = false;
    const struct {
        int dy, direction;
    } cases[] = {{40, 4}, {-40, 0}};
    // The first case leaves the team facing 4, so the second, which expects 0, has to turn every
    // man again.
    for (const auto& c : cases) {
        std::unique_ptr<OrderNode> order = Order(6);
        BeginFacingDrag(&Own(), order.get(), 1);
        OnPointerModeClick(kCentreX, kCentreY + c.dy, 0);
        ASSERT_EQ(Own().facing, c.direction);
        int members = 0;
        for (int k = 0; k < kMemberSlots; ++k) {
            const BattleSoldier* s = MemberAt(Own(), k);
            // A team can have empty member slots, which give null and are skipped.
            if (s == nullptr) continue;
            ++members;
            EXPECT_EQ(s->facing, c.direction) << "member " << k;
        }
        // The count keeps the test from passing when the loop found no men to check.
        EXPECT_EQ(members, 5);
    }
}

TEST_F(TargetModesTest, EscapeDropsTheFacingDrag) {
    std::unique_ptr<OrderNode> order = Order(5);
    // 255 lies outside the directions 0 to 7, so finding it again at the end proves that the
    // dropped drag wrote nothing to the order.
    order->direction = 255;
    BeginFacingDrag(&Own(), order.get(), 1);
    OnPointerModeKey(27);
    EXPECT_EQ(GetPointerMode(), kPointerNone);
    EXPECT_EQ(GetPointerState().facing, nullptr);
    EXPECT_EQ(order->direction, 255);
}

// --- support targets -------------------------------------------------------------------------

TEST_F(TargetModesTest, ASupportReleaseActsOnlyAfterMoreThanTenClockUnits) {
    Support().f[0] = 1;
    clock = 100;
    BeginMortarTarget();
    ASSERT_EQ(GetPointerMode(), kPointerMortarTarget);
    EXPECT_EQ(GetPointerState().supportStart, 100);
    // Exactly 10 units after the start at 100 is still too early: the release is ignored, the mode
    // stays open and no target is set.
    clock = 110;
    OnPointerModeRelease(130, 70, 0);
    EXPECT_EQ(GetPointerMode(), kPointerMortarTarget);
    EXPECT_EQ(Support().h[0], -1);
    clock = 111;
    // The view's clock decides whether the release counts, and the simulation's clock gives the
    // time of the barrage, 111 + 150 = 261. Both are set so that the expected value is plain.
    f->units.battle.clock = 111;
    OnPointerModeRelease(130, 70, 0);  // map (230, 120): tile 1 x 12 + 3
    EXPECT_EQ(GetPointerMode(), kPointerNone);
    EXPECT_EQ(Support().h[0], 15);
    EXPECT_EQ(Support().i[0], 111 + 150);
    // Ordering the barrage spends its availability flag.
    EXPECT_EQ(Support().f[0], 0);
}

// Each barrage shows effect 39 at its point, 500 units long, from the
// release's clock; a refused request (a target already set) shows it too.
TEST_F(TargetModesTest, EachBarrageShowsItsTargetEffect) {
    // The manager lives on the stack, so it has to be taken out of the view again before this
    // function returns.
    EffectManager fx(EffectData{}, nullptr);
    SetBattleEffects(&fx);
    Support().f[0] = Support().j[0] = 1;
    // With this target set, the artillery request changes nothing in l, which is still 3 at the
    // end, but the release shows its effect and spends j all the same.
    Support().l[0] = 3;  // an artillery target already set
    clock = 40;
    BeginMortarTarget();
    clock = 51;
    OnPointerModeRelease(130, 70, 0);  // map (230, 120)
    BeginArtilleryTarget();
    clock = 62;
    OnPointerModeRelease(140, 80, 0);  // map (240, 130)
    std::vector<LiveEffect> spawned;
    for (int list = 0; list < kEffectListCount; ++list)
        for (const LiveEffect& e : fx.List(list)) spawned.push_back(e);
    // Detached before the first ASSERT, which can leave the function early; the effects were
    // copied out above, so the checks no longer need the manager.
    SetBattleEffects(nullptr);
    ASSERT_EQ(spawned.size(), 2u);
    EXPECT_EQ(spawned[0].kind, 39);
    EXPECT_EQ(spawned[0].x, 230);
    EXPECT_EQ(spawned[0].y, 120);
    EXPECT_EQ(spawned[0].startTime, 51);
    EXPECT_EQ(spawned[0].endTime, 551);
    EXPECT_EQ(spawned[1].kind, 39);
    EXPECT_EQ(spawned[1].x, 240);
    EXPECT_EQ(spawned[1].y, 130);
    EXPECT_EQ(spawned[1].startTime, 62);
    EXPECT_EQ(spawned[1].endTime, 562);
    EXPECT_EQ(Support().l[0], 3);
    EXPECT_EQ(Support().j[0], 0);
}

TEST_F(TargetModesTest, ARightReleaseCancelsASupportTarget) {
    Support().j[0] = 1;
    BeginArtilleryTarget();
    // Well past the ten-unit wait, so the kept flag and the unset target come from the right
    // button and not from an early release.
    clock = 50;
    OnPointerModeRelease(130, 70, kModRightButton);
    EXPECT_EQ(GetPointerMode(), kPointerNone);
    EXPECT_EQ(Support().l[0], -1);
    EXPECT_EQ(Support().j[0], 1);
}

TEST_F(TargetModesTest, ASupportTargetHidesTheCursorAndAForcedEndShowsItAgain) {
    // Starts from a known show count, so that each hide by a mode and each show at its end can be
    // checked as a pair.
    ResetCursorShowCount();
    for (void (*begin)() : {BeginAirStrikeTarget, BeginMortarTarget, BeginArtilleryTarget}) {
        begin();
        EXPECT_NE(GetPointerMode(), kPointerNone);
        EXPECT_FALSE(IsCursorShown());
        EndPointerMode();
        EXPECT_EQ(GetPointerMode(), kPointerNone);
        EXPECT_TRUE(IsCursorShown());
    }
    // A right release shows it too.
    BeginMortarTarget();
    EXPECT_FALSE(IsCursorShown());
    // The clock has not moved since the mode began: a right release cancels at once, without the
    // wait that a left release needs.
    OnPointerModeRelease(10, 10, kModRightButton);
    EXPECT_TRUE(IsCursorShown());
}

TEST_F(TargetModesTest, ABarrageOnAJoiningMachineIsAskedOfTheHostAndSpendsTheFlag) {
    gJoiner = true;
    Support().f[0] = Support().j[0] = 1;
    BeginMortarTarget();
    // The first mode starts at 0 and is released at 11; the second starts at 11 and is released at
    // 22. Each has waited 11 units, one more than the limit.
    clock = 11;
    OnPointerModeRelease(130, 70, 0);
    BeginArtilleryTarget();
    clock = 22;
    OnPointerModeRelease(140, 80, 0);
    EXPECT_EQ(net.lines, (std::vector<std::string>{"RequestMortarBarrage 0 230 120", "RequestArtilleryBarrage 0 240 130"}));
    EXPECT_EQ(Support().f[0], 0);
    EXPECT_EQ(Support().j[0], 0);
    // The joining machine spends its flags at once but sets no target of its own; the points go
    // out in the two requests.
    EXPECT_EQ(Support().h[0], -1);
    EXPECT_EQ(Support().l[0], -1);
}

TEST_F(TargetModesTest, ALessonRefusesAMortarPointButNotAnArtilleryOne) {
    CurrentBattleState().gameKind = 4;
    LessonHooks lesson;
    // This check refuses every point. The mortar asks it and so keeps its flag and stays without a
    // target, while the artillery barrage goes ahead on tile 15.
    lesson.checkSupportTarget = [](int32_t, int32_t) { return false; };
    InstallLessonHooks(lesson);
    Support().f[0] = Support().j[0] = 1;
    BeginMortarTarget();
    clock = 11;
    OnPointerModeRelease(130, 70, 0);
    EXPECT_EQ(GetPointerMode(), kPointerNone);
    EXPECT_EQ(Support().f[0], 1);
    EXPECT_EQ(Support().h[0], -1);
    BeginArtilleryTarget();
    clock = 22;
    OnPointerModeRelease(130, 70, 0);
    EXPECT_EQ(Support().j[0], 0);
    EXPECT_EQ(Support().l[0], 15);
    // The game kind belongs to the shared battle state and the fixture's TearDown does not name
    // it, so the test puts it back itself.
    CurrentBattleState().gameKind = 0;
}

struct AirTargetTest : TargetModesTest {
    // Replaces the base SetUp instead of calling it, so the battle is built once, at the larger
    // size.
    void SetUp() override { Make(20); }  // 1280 pixels: a heading-0 run starts on the map
};

TEST_F(AirTargetTest, TheAirStrikeOnAHostAndOnAJoiningMachine) {
    struct Case {
        bool host, joiner;
        const char* sent;
    };
    const Case cases[] = {{false, false, nullptr},
                          {true, false, "SendAirStrike 0 640 450 0"},
                          {false, true, "RequestAirStrike 0 640 450 0"}};
    for (const Case& c : cases) {
        gHost = c.host;
        gJoiner = c.joiner;
        net.lines.clear();
        BattleSupportState& s = Support();
        // An accepted strike spends the flag and sets the due time, so each case arms the support
        // again and clears what the last one left.
        s.a[0] = 1;
        s.c[0] = -1;
        CurrentBattleState().support.strikeDue[0] = 0;
        clock = 2000;
        f->units.battle.clock = 2000;
        // Picks a seed whose first draw is a multiple of 128, which makes the run's heading 0;
        // without it the sent line and the due time would vary with the generator's state.
        SetRandomSeed(SeedWhere([] { return GameRandom() % 128 == 0; }));
        BeginAirStrikeTarget();
        // Just the view's clock moves on. The simulation's clock stays at 2000, which is why the
        // strike is due at 2000 + 38 = 2038.
        clock = 2011;
        OnPointerModeRelease(540, 400, 0);  // map (640, 450)
        EXPECT_EQ(GetPointerMode(), kPointerNone);
        EXPECT_EQ(s.a[0], 0);
        EXPECT_EQ(s.d[0], 0);
        // Heading 0: the run starts 448 south (898); 72-pixel steps leave the
        // map widened by 96 (1376) at k = 7: 30 + 8 units after the request.
        EXPECT_EQ(CurrentBattleState().support.strikeDue[0], 2038);
        // All three roles schedule the strike locally; they differ in the message: none, the
        // host's send or the joiner's request.
        if (c.sent == nullptr) EXPECT_TRUE(net.lines.empty());
        else EXPECT_EQ(net.lines, std::vector<std::string>{c.sent});
    }
}

TEST_F(AirTargetTest, ARefusedStrikeJustEndsTheMode) {
    // As a host this machine would announce an accepted strike, so the empty log shows that the
    // strike was refused.
    gHost = true;
    Support().a[0] = 0;  // not arrived
    BeginAirStrikeTarget();
    clock = 11;
    OnPointerModeRelease(540, 400, 0);
    EXPECT_EQ(GetPointerMode(), kPointerNone);
    EXPECT_TRUE(net.lines.empty());
    EXPECT_EQ(Support().c[0], -1);
}

TEST_F(AirTargetTest, ALessonRefusesAnAirPointAndNothingIsSpent) {
    gHost = true;
    CurrentBattleState().gameKind = 4;
    LessonHooks lesson;
    // Accepts one single map point, so the release one pixel to its right is refused. The mode
    // still ends and the cursor returns, but the flag, the target and the due time stay as they
    // were.
    lesson.checkSupportTarget = [](int32_t x, int32_t y) { return x == 640 && y == 450; };
    InstallLessonHooks(lesson);
    Support().a[0] = 1;
    Support().c[0] = -1;
    CurrentBattleState().support.strikeDue[0] = 0;
    clock = 2000;
    f->units.battle.clock = 2000;
    BeginAirStrikeTarget();
    clock = 2011;
    OnPointerModeRelease(541, 400, 0);  // map (641, 450): refused
    EXPECT_EQ(GetPointerMode(), kPointerNone);
    EXPECT_TRUE(IsCursorShown());
    EXPECT_TRUE(net.lines.empty());
    EXPECT_EQ(Support().a[0], 1);
    EXPECT_EQ(Support().c[0], -1);
    EXPECT_EQ(CurrentBattleState().support.strikeDue[0], 0);
    CurrentBattleState().gameKind = 0;
}

TEST_F(AirTargetTest, TheNightAirButtonOrdersASupplyDropWithHeadingZero) {
    gHost = true;
    // With this weather code the same button orders a supply drop. No random seed is fixed here,
    // because the drop's heading is 0 without a draw.
    f->map.map.weatherCode = 6;
    Support().a[0] = 1;
    BeginAirStrikeTarget();
    clock = 11;
    OnPointerModeRelease(540, 400, 0);
    EXPECT_EQ(GetPointerMode(), kPointerNone);
    EXPECT_EQ(net.lines, std::vector<std::string>{"SendAirStrike 0 640 450 0"});
    // The drop's target is a tile: 450 / 64 gives row 7 and 640 / 64 gives column 10, so 7 x 20 +
    // 10 = 150 on the 20-column map.
    EXPECT_EQ(Support().c[0], 7 * 20 + 10);
    EXPECT_EQ(Support().a[0], 0);
    // The drop spends the same flag as a strike but schedules no strike, so the due time stays 0.
    EXPECT_EQ(CurrentBattleState().support.strikeDue[0], 0);
}

}  // namespace
