// The battle view's loading steps: the view centred within the map's edges,
// and the steps and events left out without a drawing device.
#include "battle/view/BattleViewSteps.h"

#include <gtest/gtest.h>

#include "../../gfx/DrawingFixture.h"
#include "battle/map/MapDamage.h"
#include "battle/units/BattleRecords.h"
#include "battle/view/BattleView.h"
#include "battle/view/Decorations.h"
#include "battle/view/MessageLog.h"
#include "battle/view/ViewState.h"

namespace {

TEST(BattleViewSteps, CentredWithinTheMapsEdges) {
    struct Case {
        int32_t mapW, mapH, x, y, left, top;
    } cases[] = {
        {1000, 500, 500, 250, 372, 186},  // middle: (500 - 128, 250 - 64)
        {1000, 500, 100, 40, 0, 0},       // near the top-left corner
        {1000, 500, 900, 450, 744, 372},  // near the bottom-right corner: W - 256, H - 128
        {200, 100, 150, 90, 0, 0},        // a map smaller than the screen
    };
    for (const Case& c : cases) {
        ResetViewState();
        SetViewMapSize(c.mapW, c.mapH);
        GetViewState().screen = Rect{0, 0, 256, 128};
        CentreViewOn(c.x, c.y);
        EXPECT_EQ(GetViewState().viewMap.left, c.left) << c.x;
        EXPECT_EQ(GetViewState().viewMap.top, c.top) << c.y;
    }
    ResetViewState();
}

TEST(BattleViewSteps, NothingWithoutADrawingDevice) {
    ResetDecorations();
    BattleViewEvents events;
    events.ShowMapDamage(MapDamageSlot{}, 8, false);
    EXPECT_EQ(QueuedMapDamageCount(), 0);
    ResetViewState();
    SetViewMapSize(640, 320);
    BattleViewSteps steps;
    steps.LoadMapPicture();
    steps.FreeBattleView();  // nothing was made: the view state stays
    EXPECT_EQ(GetViewState().mapWidth, 640);
    ResetViewState();
}

class BattleViewStepsDrawn : public DrawingTest {};

TEST_F(BattleViewStepsDrawn, ReleasedDamageIsQueuedForTheSceneUpdate) {
    ResetDecorations();
    BattleViewEvents events;
    events.ShowMapDamage(MapDamageSlot{}, 8, false);
    events.ShowMapDamage(MapDamageSlot{}, -1, true);
    EXPECT_EQ(QueuedMapDamageCount(), 2);
    ResetDecorations();
}

// A local team's line that the units send without a radio message (the
// commander's announcement, an order's outcome) is logged under its name.
TEST_F(BattleViewStepsDrawn, ATeamsLogLineIsLoggedUnderItsName) {
    FreeMessageLog();
    ResetLogSequence();
    CreateBattleMessageLog(Rect{0, 0, 300, 72});
    BattleTeam team;
    team.side = 0;
    team.id = 3;
    std::snprintf(team.displayName, sizeof team.displayName, "%s", "First Squad");
    BattleText text;
    text.id = 32007;
    BattleViewEvents events;
    events.BattleLogMessage(team, text, 2);
    ASSERT_EQ(GetLogMessageCount(), 1);
    const LogMessage* m = BattleMessageLog()->At(0);
    EXPECT_EQ(m->firstText, "First Squad");
    EXPECT_EQ(m->secondText, FormatBattleText(text));
    EXPECT_EQ(m->side, 0);
    EXPECT_EQ(m->teamId, 3);
    EXPECT_EQ(m->secondColour, 56);
    FreeMessageLog();
    ResetLogSequence();
}

}  // namespace
