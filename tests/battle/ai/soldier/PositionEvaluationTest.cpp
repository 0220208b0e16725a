// Position evaluation: the element chosen behind a wall, elements no posture
// may take, sight traces only with a preference, the current spot's weight,
// crowding, the safer tile with and without an exit, and the fall-back at the
// map's edge.
#include <gtest/gtest.h>

#include "../../BattleFixture.h"
#include "../../sim/DrawSeeds.h"
#include "battle/ai/soldier/PositionEvaluation.h"
#include "battle/ai/soldier/TacticalQueries.h"
#include "battle/map/BattleMap.h"
#include "battle/map/LineOfSight.h"
#include "battle/map/MapGeometry.h"
#include "battle/sim/ContactGrid.h"
#include "battle/units/BattleRecords.h"
#include "battle/units/TeamPlacement.h"
#include "battle/units/TeamRules.h"
#include "battle/map/TileQueries.h"
#include "../../map/MapTestSupport.h"
#include "rules/GameRandom.h"

namespace {

using battletest::BattleFixture;

constexpr int W = 12;
int Tile(int x, int y) { return y * W + x; }

struct PositionWorld {
    BattleFixture f{W, W};
    PositionWorld(bool build = true) {
        if (!build) return;
        f.AddTeam(0, battletest::kTRifleSquad);  // 5 men
        f.AddTeam(1, battletest::kTRifleSquad);
        f.Build();
        f.Place(0, 0, Tile(6, 6));
        f.Place(1, 0, Tile(10, 6));
        ResetContactGrid();
    }
    BattleTeam& Squad() { return f.Team(0, 0); }
    BattleSoldier& Rifleman() { return f.Member(0, 0, 1); }
    // Moves a soldier to a place (off the occupancy marks).
    void Stand(BattleSoldier& s, int tile, int element) {
        if (IsTileOnMap(s.tile) && s.element < 16) RemoveElementOccupant(s.tile, s.element, 1);
        s.tile = static_cast<int16_t>(tile);
        s.element = static_cast<uint8_t>(element);
        AddElementOccupant(tile, element, 1, s.side);
    }
    // Takes every member but the given one off the map.
    void Clear(const BattleSoldier& keep) {
        for (int k = 0; k < kMemberSlots; ++k) {
            BattleSoldier* s = MemberAt(Squad(), k);
            if (s == nullptr || s == &keep || !IsTileOnMap(s->tile) || s->element > 15) continue;
            RemoveElementOccupant(s->tile, s->element, 1);
            s->tile = -1;
            s->element = 255;
            s->stepTargetTile = -1;
        }
    }
};

PositionRequest Request(BattleTeam& team, BattleSoldier& s, int centre, int element) {
    PositionRequest q;
    q.team = &team;
    q.soldier = &s;
    q.centreTile = centre;
    q.centreElement = element;
    q.crowdWeight = 256;
    return q;
}

TEST(PositionEvaluationTest, Crowding) {
    PositionWorld w(false);
    const int t = Tile(3, 3);
    // Element 5's neighbours 0, 1 and 6 occupied: 256 x 3 x 16 / 512.
    for (int e : {0, 1, 6, 15}) AddElementOccupant(t, e, 1, 0);
    EXPECT_EQ(ElementCrowding(t, 5, 256, -1), 24);
    // One fewer on the current tile.
    EXPECT_EQ(ElementCrowding(t, 5, 256, t), 16);
    // Element 0's neighbours 1, 4 and 5: only 1 occupied.
    EXPECT_EQ(ElementCrowding(t, 0, 256, -1), 8);
    EXPECT_EQ(ElementCrowding(t, 5, 0, -1), 0);
    EXPECT_EQ(ElementCrowding(-1, 5, 256, -1), 0);
}

TEST(PositionEvaluationTest, BehindAWall) {
    PositionWorld w;
    // A wall along the east edge of tile (6, 6): element column x = 28 of
    // tile (7, 6), rows 24..27. The team is threatened from the east.
    for (int y = 24; y <= 27; ++y) w.f.map.SetAt(28, y, maptest::kWall);
    MapElementType& wall = w.f.map.map.elements[maptest::kWall];
    for (int i = 0; i < 4; ++i) {
        wall.firstProtection[i] = 300;
        wall.secondProtection[i] = 200;
    }
    w.f.map.Derive();
    BattleSoldier& s = w.Rifleman();
    w.Clear(s);
    w.Squad().threatenedDirections = 1 << 2;
    w.Squad().facing = 2;
    s.threatMask[0] = s.threatMask[1] = 1 << 2;
    w.f.units.battle.setupPhase = true;  // no draws, no current spot
    int tile = s.tile, element = s.element;
    int value = 0;
    const uint64_t draws = battletest::DrawsOf(
        [&] { value = ChooseBestPosition(Request(w.Squad(), s, Tile(6, 6), 5), &tile, &element); });
    EXPECT_EQ(draws, 0u);
    // Elements 7 and 11 lie against the wall's middle (its protection reaches
    // three elements and is best at the first), both 4 from the centre
    // element: the earlier, 7, is kept. Its place value (890, pinned from
    // the fixture's protection rules) + 256 - 4.
    EXPECT_EQ(tile, Tile(6, 6));
    EXPECT_EQ(element, 7);
    EXPECT_EQ(value, 890 + 256 - 4);
}

TEST(PositionEvaluationTest, NoPostureNoPlace) {
    PositionWorld w;
    BattleSoldier& s = w.Rifleman();
    w.Clear(s);
    // Around (3, 3) every element allows no prone posture (the posture asked
    // outside buildings), so every element is worth 0; only the centre element
    // (distance 0) still gains 256 - 0 outside set-up.
    for (int y = 2; y <= 4; ++y)
        for (int x = 2; x <= 4; ++x) w.f.map.FillTile(Tile(x, y), maptest::kNoProne);
    w.f.map.Derive();
    w.f.units.battle.setupPhase = false;
    w.Squad().facing = 255;  // no spacing bonus
    int tile = s.tile, element = s.element;
    const uint64_t draws = battletest::DrawsOf(
        [&] { EXPECT_EQ(ChooseBestPosition(Request(w.Squad(), s, Tile(3, 3), 5), &tile, &element), 256); });
    EXPECT_EQ(draws, 0u);  // no element worth more than 0 draws its share
    EXPECT_EQ(tile, Tile(3, 3));
    EXPECT_EQ(element, 5);
    // The centre element allows no posture at all (water): never a candidate,
    // so nothing is chosen and the place stays.
    w.f.map.SetElement(Tile(3, 3), 5, maptest::kWater);
    w.f.map.Derive();
    tile = 7;
    element = 9;
    EXPECT_EQ(ChooseBestPosition(Request(w.Squad(), s, Tile(3, 3), 5), &tile, &element), 0);
    EXPECT_EQ(tile, 7);
    EXPECT_EQ(element, 9);
}

TEST(PositionEvaluationTest, SightTracedOnlyWithAPreference) {
    PositionWorld w;
    BattleSoldier& s = w.Rifleman();
    w.Clear(s);
    w.f.units.battle.setupPhase = false;
    PositionRequest q = Request(w.Squad(), s, Tile(6, 6), 5);
    q.enemy = &w.f.Team(1, 0);
    q.close = true;  // spread 3 around element 5
    int tile = s.tile, element = s.element;
    uint64_t before = SightTraceCount();
    ChooseBestPosition(q, &tile, &element);
    EXPECT_EQ(SightTraceCount() - before, 0u);
    // With the cover preference one trace per element within 3 of the centre.
    int within = 0;
    for (int y = 5; y <= 7; ++y)
        for (int x = 5; x <= 7; ++x)
            for (int e = 0; e < 16; ++e)
                if (GetElementDistance(Tile(6, 6), 5, Tile(x, y), e, true) <= 3) ++within;
    q.coverPref = true;
    tile = s.tile;
    element = s.element;
    before = SightTraceCount();
    ChooseBestPosition(q, &tile, &element);
    EXPECT_EQ(SightTraceCount() - before, static_cast<uint64_t>(within));
}

TEST(PositionEvaluationTest, CurrentSpot) {
    PositionWorld w;
    BattleSoldier& s = w.Rifleman();
    w.Clear(s);
    w.f.units.battle.setupPhase = false;
    // A protecting neighbour to the east of the soldier's element.
    const int t = s.tile, e = 5;
    w.Stand(s, t, e);
    w.f.map.SetElement(t, 6, maptest::kWall);
    MapElementType& wall = w.f.map.map.elements[maptest::kWall];
    for (int i = 0; i < 4; ++i) {
        wall.firstProtection[i] = 300;
        wall.secondProtection[i] = 200;
    }
    w.f.map.Derive();
    const int mask = 1 << 2;
    // The same place valued as another spot (move distance 0) and as the current spot.
    const int other = EvaluatePosition(&s, nullptr, -1, -1, t, e, mask, 0, 0, false, false, false, false, 2, false);
    ASSERT_GT(other, 1);
    EXPECT_EQ(EvaluatePosition(&s, nullptr, t, e, t, e, mask, 0, 0, false, false, false, false, 2, false),
              other * 3 / 2);
    // Kept: half with the enemy in sight, else unchanged.
    EXPECT_EQ(EvaluatePosition(&s, nullptr, t, e, t, e, mask, 0, 0, false, false, true, true, 2, false), other / 2);
    EXPECT_EQ(EvaluatePosition(&s, nullptr, t, e, t, e, mask, 0, 0, false, false, false, true, 2, false), other);
    // The preferences: cover and sight double; fire without sight doubles.
    EXPECT_EQ(EvaluatePosition(&s, nullptr, -1, -1, t, e, mask, 0, 0, true, false, true, false, 2, false), 2 * other);
    EXPECT_EQ(EvaluatePosition(&s, nullptr, -1, -1, t, e, mask, 0, 0, false, true, false, false, 2, false),
              2 * other);
    EXPECT_EQ(EvaluatePosition(&s, nullptr, -1, -1, t, e, mask, 0, 0, false, true, true, false, 2, false), other);
    // An element the posture may not take, and an occupied one, are worth 0.
    w.f.map.SetElement(t, e, maptest::kNoProne);
    EXPECT_EQ(EvaluatePosition(&s, nullptr, -1, -1, t, e, mask, 0, 0, false, false, false, false, 0, false), 0);
    const int n = 9;
    AddElementOccupant(t, n, 1, 0);
    EXPECT_EQ(EvaluatePosition(&s, nullptr, -1, -1, t, n, mask, 0, 0, false, false, false, false, 2, false), 0);
}

TEST(PositionEvaluationTest, RandomShareDrawsOncePerScoredElement) {
    PositionWorld w;
    BattleSoldier& s = w.Rifleman();
    w.Clear(s);
    w.f.units.battle.setupPhase = false;
    PositionRequest q = Request(w.Squad(), s, Tile(6, 6), 5);
    q.close = true;
    int within = 0;
    for (int y = 5; y <= 7; ++y)
        for (int x = 5; x <= 7; ++x)
            for (int e = 0; e < 16; ++e)
                if (GetElementDistance(Tile(6, 6), 5, Tile(x, y), e, true) <= 3) ++within;
    int tile = s.tile, element = s.element;
    const uint64_t draws = battletest::DrawsOf([&] { ChooseBestPosition(q, &tile, &element); });
    // The soldier's own element is valued too (nobody else stands on it).
    EXPECT_EQ(draws, static_cast<uint64_t>(within));
}

TEST(PositionEvaluationTest, SaferTile) {
    PositionWorld w;
    BattleTeam& t = w.Squad();
    // No enemy in reach: the tile itself is the reference, so the farthest
    // tile toward side 0's entry edge (west: 5, 6, 7) within rings 1..5 wins:
    // the corners (1, 1) and (1, 11) of ring 5, the first in ring order.
    const int start = Tile(6, 6);
    const int safer = FindSaferTile(t, start, 0, 6);
    EXPECT_EQ(safer, Tile(1, 1));
    const int pinned = safer;
    // Below range 2 the tile itself.
    EXPECT_EQ(FindSaferTile(t, start, 0, 1), start);
    // Directions to avoid are never taken.
    const int avoided = FindSaferTile(t, start, 1 << DirectionBetween(start, 5, pinned, 5), 6);
    EXPECT_EQ(avoided, Tile(1, 11));
    // A range beyond the ring table is held at 6.
    EXPECT_EQ(FindSaferTile(t, start, 0, 40), pinned);

    // A fleeing team may leave the map in side 0's rectangle (columns 0..2,
    // rows 3..4): the nearest exit tiles are worth 2000 and 4 x distance.
    w.f.SetDeployRectangle(0, 0, 2, 3, 4);
    for (int k = 0; k < kMemberSlots; ++k)
        if (BattleSoldier* s = MemberAt(t, k)) s->moraleState = 1;
    const int exit = FindSaferTile(t, start, 0, 6);
    EXPECT_TRUE(CanTeamExitAt(t, exit));
    EXPECT_EQ(TileX(exit), 1);
    EXPECT_EQ(TileY(exit), 3);
}

TEST(PositionEvaluationTest, FallBack) {
    PositionWorld w;
    BattleTeam& t = w.Squad();
    // Side 0 falls back west. In cell column 0 there is no cell beyond: its own tile.
    RemoveTeamFromMap(t);
    PlaceTeamAt(&t, Tile(1, 6), 5, false);
    EXPECT_EQ(FindFallBackTile(t), Tile(1, 6));
    // From cell (2, 2) the safer tile around the centre of cell (1, 2), tile (4, 7).
    RemoveTeamFromMap(t);
    PlaceTeamAt(&t, Tile(7, 7), 5, false);
    EXPECT_EQ(FindFallBackTile(t), FindSaferTile(t, Tile(4, 7), t.spottedDirections, 6));
    EXPECT_NE(FindFallBackTile(t), Tile(7, 7));
}

}  // namespace
