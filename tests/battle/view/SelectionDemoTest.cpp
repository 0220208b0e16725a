// The selection on the demo battle, through the game: the rest of the
// selection following a deployment drop, and a band dragged with the left
// button held.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "../../support/ScriptedBattle.h"
#include "battle/map/BattleMap.h"
#include "battle/view/OverviewPanel.h"
#include "battle/view/Picking.h"
#include "battle/view/Selection.h"
#include "battle/view/ViewState.h"
#include "battle/view/controls/PointerModes.h"
#include "ui/PointerMode.h"

namespace {

class SelectionDemoTest : public ScriptedDemoBattle {
protected:
    static BattleTeam* Own(int index) { return scripted::TeamOf({0, index}); }
    static ViewPoint PointOf(const BattleTeam& team) {
        ViewPoint p;
        TileElementToPoint(team.tile, team.element, &p.x, &p.y);
        return p;
    }
    void Play(const std::string& timeline) { ASSERT_TRUE(input->Play(timeline)); }
    static std::vector<int> Ids(const SelectionList& list) {
        std::vector<int> ids;
        for (int i = 0; i < list.count; ++i) ids.push_back(list.teams[i]->id);
        return ids;
    }
};

}  // namespace

// The leader (team 2) is dropped one element higher (a drop one element
// lower leaves it where it stands on its present deployment tile); where its
// placement puts it is the placement's business. The other selected team (team 4, at
// (664, 648) on tile 610 once put there) is asked to move by the leader's displacement and
// lands on the tile of that point.
TEST_F(SelectionDemoTest, TheRestOfTheSelectionFollowsTheLeadersDrop) {
    StartDemoBattle();
    if (HasFatalFailure()) return;
    BattleTeam* leader = Own(2);
    BattleTeam* other = Own(4);
    ASSERT_NE(leader, nullptr);
    ASSERT_NE(other, nullptr);
    ASSERT_EQ(other->tile, 436);
    // Team 4 deploys on tile 436, side 0's teams away from side 1's entry at
    // Mill Road; wherever it deploys, the leader's displacement could carry
    // it into a house wall, so it is first put in the open on the hill west
    // of the houses, on tile (10, 10).
    ASSERT_TRUE(TryPlaceTeam(other, 10 * 64 + 24, 10 * 64 + 24));
    ASSERT_EQ(other->tile, 610);
    SelectionList both;
    both.teams[both.count++] = leader;
    both.teams[both.count++] = other;
    GetSelectionGroups().SetSelection(both);
    const int oldTile = leader->tile, oldElement = leader->element;
    const ViewPoint from = PointOf(*leader);
    const ViewPoint otherFrom = PointOf(*other);
    ASSERT_EQ(otherFrom.x, 664);
    ASSERT_EQ(otherFrom.y, 648);
    ASSERT_TRUE(TryPlaceTeam(leader, from.x, from.y - 16));
    const ViewPoint to = PointOf(*leader);
    ASSERT_FALSE(to.x == from.x && to.y == from.y);
    GetSelectionGroups().PlaceWithLeader(leader, oldTile, oldElement);
    const int x = otherFrom.x + to.x - from.x, y = otherFrom.y + to.y - from.y;
    EXPECT_EQ(other->tile, (y / 64) * 60 + x / 64) << x << "," << y;  // the demo map is 60 tiles wide
    EXPECT_NE(other->tile, 610);
    // The leader alone moves nobody.
    const int placed = other->tile;
    GetSelectionGroups().SetSelection(both);
    GetSelectionGroups().ClearSelection();
    GetSelectionGroups().PlaceWithLeader(leader, oldTile, oldElement);
    EXPECT_EQ(other->tile, placed);
}

TEST_F(SelectionDemoTest, ABandDraggedWithTheLeftButtonSelects) {
    StartDemoBattle();
    if (HasFatalFailure()) return;
    EndDeployment();
    if (HasFatalFailure()) return;
    BattleTeam* team = Own(2);
    ASSERT_NE(team, nullptr);
    CentreViewOnTeam(team);
    input->RunFor(20);
    ViewPoint p;
    const ViewPoint m = PointOf(*team);
    MapToScreen(m.x, m.y, &p);
    // Team 2 starts on the map's top row: the band is pressed below it and
    // dragged up past it, to the view's top at most.
    Play("at 0 move " + std::to_string(p.x + 70) + " " + std::to_string(p.y + 70) + "\nat 0 down L\n");
    input->RunFor(260);
    EXPECT_EQ(GetPointerMode(), kPointerBand);
    const int bandTop = std::max(p.y - 70, GetViewState().viewScreen.top + 2);
    Play("at 0 move " + std::to_string(p.x - 70) + " " + std::to_string(bandTop) + "\n");
    input->RunFor(30);
    Play("at 0 up L\n");
    input->RunFor(30);
    EXPECT_EQ(GetPointerMode(), kPointerNone);
    // Team 2 stands in the band (and may have company); the band became the
    // selection and group 0, and one of its teams the selected team.
    const std::vector<scripted::TeamRef> selection = scripted::CurrentSelection();
    EXPECT_NE(std::find(selection.begin(), selection.end(), scripted::TeamRef{0, 2}), selection.end());
    EXPECT_EQ(scripted::GroupTeams(0), selection);
    ASSERT_NE(GetSelectedTeam(), nullptr);
    EXPECT_EQ(scripted::RefOf(GetSelectedTeam()), selection.back());
}

// With the full overview open the band lies on the overview panel: the
// cursor is kept inside the panel and the teams are tested at their markers.
TEST_F(SelectionDemoTest, ABandOnTheOpenOverviewTakesTheTeamsByTheirMarkers) {
    StartDemoBattle();
    if (HasFatalFailure()) return;
    OverviewPanel* overview = TheOverviewPanel();
    ASSERT_NE(overview, nullptr);
    SetFullOverviewOpen(true);
    ASSERT_TRUE(IsFullOverviewOpen());
    const ViewPoint marker = overview->TeamPanelPoint(*Own(2));
    BandSelection band(marker.x - 3, marker.y - 3);
    band.UpdateAt(marker.x + 3, marker.y + 3);
    EXPECT_EQ(Ids(band.List()), std::vector<int>{2});
    // Far outside: the end corner is the panel's bottom-right corner.
    band.UpdateAt(100000, 100000);
    const Rect panel = OverviewPanelRect();
    int32_t x = 0, y = 0;
    overview->PanelToMap(panel.right, panel.bottom, &x, &y);
    EXPECT_EQ(band.Right(), x);
    EXPECT_EQ(band.Bottom(), y);
    SetFullOverviewOpen(false);
}
