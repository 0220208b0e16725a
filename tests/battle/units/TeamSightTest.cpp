// Team line of sight against a scripted trace: which traces run, which one is
// kept, when the search stops, and what it answers.
#include <gtest/gtest.h>

#include <vector>

#include "../BattleFixture.h"
#include "battle/units/TeamRules.h"
#include "battle/units/TeamSight.h"

using namespace battletest;

namespace {
struct Scripted {
    bool reached;
    int blocking;
    int endOffset;  // tiles short of the target when not reached
};
std::vector<Scripted> gScript;
std::vector<SightTraceRequest> gCalls;

void FakeTrace(const SightTraceRequest& q, SightTraceResult* r) {
    const Scripted s = gScript[std::min(gCalls.size(), gScript.size() - 1)];
    gCalls.push_back(q);
    r->blocking = s.blocking;
    if (s.reached) {
        r->endTile = q.targetTile;
        r->endElement = q.targetElement;
        r->blockTile = r->blockElement = -1;
    } else {
        r->endTile = q.targetTile - s.endOffset;
        r->endElement = q.targetElement;
        r->blockTile = q.targetTile - s.endOffset + 1;
        r->blockElement = 0;
    }
}

struct SightBattle {
    BattleFixture f{20, 20};
    SightBattle(int viewerType = kTRifleSquad) {
        f.AddTeam(0, viewerType);
        f.AddTeam(1, kTMGTeam);
        f.Build();
        f.Place(0, 0, 2 * 20 + 2);
        f.Place(1, 0, 2 * 20 + 15);
        gCalls.clear();
        SetSightTrace(FakeTrace);
    }
    ~SightBattle() { SetSightTrace(nullptr); }
};
}  // namespace

TEST(TeamSightTest, TheFirstClearTraceEndsTheSearch) {
    SightBattle b;
    gScript = {{true, 120, 0}};
    TeamSightResult out;
    EXPECT_TRUE(TeamLineOfSight(b.f.Team(0, 0), &b.f.Team(1, 0), nullptr, true, false, -1, -1, &out));
    EXPECT_EQ(gCalls.size(), 1u);
    EXPECT_EQ(out.blocking, 120);
    EXPECT_EQ(out.sightTile, gCalls[0].targetTile);
}

TEST(TeamSightTest, AReachedTargetAbove300StillCountsButTheSearchGoesOn) {
    SightBattle b;
    gScript = {{true, 350, 0}};
    TeamSightResult out;
    EXPECT_TRUE(TeamLineOfSight(b.f.Team(0, 0), &b.f.Team(1, 0), nullptr, true, false, -1, -1, &out));
    EXPECT_EQ(gCalls.size(), 5u * 3u);  // every viewer to every target member
    EXPECT_EQ(out.blocking, 350);
    // Without a clear trace the sight point is the first blocked point (here none).
    EXPECT_EQ(out.sightTile, -1);
}

TEST(TeamSightTest, TheTraceThatGotFarthestIsKept) {
    SightBattle b;
    gScript = {{false, 460, 5}, {false, 470, 1}, {false, 480, 3}};
    TeamSightResult out;
    EXPECT_FALSE(TeamLineOfSight(b.f.Team(0, 0), nullptr, nullptr, false, false, 2 * 20 + 15, 5, &out));
    EXPECT_EQ(gCalls.size(), 1u);  // a team (not per member) to a tile: one trace
    gCalls.clear();
    EXPECT_FALSE(TeamLineOfSight(b.f.Team(0, 0), &b.f.Team(1, 0), nullptr, true, false, -1, -1, &out));
    EXPECT_EQ(out.blocking, 470);  // the second trace ended one tile short: the farthest
    EXPECT_EQ(out.endTile, gCalls[1].targetTile - 1);
    EXPECT_EQ(out.sightTile, gCalls[1].targetTile);  // its first blocked point
}

TEST(TeamSightTest, GunnerOnlyTracesEveryMemberWithoutAGunner) {
    for (bool gunner : {true, false}) {
        SightBattle b(kTMGTeam);
        gScript = {{false, 500, 2}};
        BattleTeam& viewer = b.f.Team(0, 0);
        if (!gunner) viewer.gunner = -1;
        TeamLineOfSight(viewer, &b.f.Team(1, 0), nullptr, true, true, -1, -1, nullptr);
        EXPECT_EQ(gCalls.size(), gunner ? 3u : 9u) << gunner;
    }
}

TEST(TeamSightTest, NothingToLookAt) {
    SightBattle b;
    gScript = {{true, 0, 0}};
    TeamSightResult out;
    EXPECT_FALSE(TeamLineOfSight(b.f.Team(0, 0), nullptr, nullptr, true, false, -1, -1, &out));
    EXPECT_TRUE(gCalls.empty());
    EXPECT_EQ(out.sightTile, -1);
    EXPECT_EQ(out.sightElement, -1);
    EXPECT_EQ(out.endTile, -1);
    EXPECT_EQ(out.endElement, -1);
}

TEST(TeamSightTest, WithNothingTracedThePositionsStayAsAsked) {
    // A viewer with no able member traces nothing: the four positions keep
    // the tile and element asked, -1 when only the target team was given.
    struct Case {
        int tile, element, expectedTile, expectedElement;
    };
    const Case cases[] = {{-1, -1, -1, -1}, {2 * 20 + 15, 5, 55, 5}};
    for (const Case& c : cases) {
        SightBattle b;
        gScript = {{true, 0, 0}};
        for (int k = 0; k < 5; ++k) b.f.Member(0, 0, k).health = kHealthIncapacitated;
        TeamSightResult out;
        EXPECT_FALSE(TeamLineOfSight(b.f.Team(0, 0), &b.f.Team(1, 0), nullptr, true, false, c.tile, c.element, &out));
        EXPECT_TRUE(gCalls.empty());
        EXPECT_EQ(out.sightTile, c.expectedTile) << c.tile;
        EXPECT_EQ(out.sightElement, c.expectedElement) << c.tile;
        EXPECT_EQ(out.endTile, c.expectedTile) << c.tile;
        EXPECT_EQ(out.endElement, c.expectedElement) << c.tile;
    }
}

TEST(TeamSightTest, ARequestTracedAlreadyIsNotTracedAgain) {
    // Two viewers on one element (as the cache build's probes stand) looking
    // at a hidden three-man team on two elements: 2 distinct requests, not 6.
    SightBattle b;
    BattleTeam& viewer = b.f.Team(0, 0);
    const BattleSoldier& first = b.f.Member(0, 0, 0);
    for (int k = 1; k < kRosterFilledSlots; ++k)
        if (BattleSoldier* s = MemberAt(viewer, k)) {
            s->tile = first.tile;
            s->element = first.element;
            s->posture = first.posture;
        }
    BattleTeam& target = b.f.Team(1, 0);
    for (int k = 0; k < 3; ++k) {
        BattleSoldier& s = b.f.Member(1, 0, k);
        s.tile = target.tile;
        s.element = static_cast<uint8_t>(k == 0 ? 5 : 6);
        s.posture = 2;
    }
    gScript = {{false, 480, 2}};
    TeamSightResult out;
    EXPECT_FALSE(TeamLineOfSight(viewer, &target, nullptr, true, false, -1, -1, &out));
    EXPECT_EQ(gCalls.size(), 2u);
}

TEST(TeamSightTest, ARememberedRequestKeepsItsResultAsASecondTraceWould) {
    // Members 0 and 2 share an element, member 1 stands apart. Each trace
    // reaches the target unclear: the last reaching trace is the one kept, so
    // member 2's repeat of member 0's request must bring back its 400.
    SightBattle b;
    BattleTeam& viewer = b.f.Team(0, 0);
    BattleSoldier* m0 = MemberAt(viewer, 0);
    BattleSoldier* m1 = MemberAt(viewer, 1);
    BattleSoldier* m2 = MemberAt(viewer, 2);
    ASSERT_TRUE(m0 && m1 && m2);
    m1->tile = m0->tile;
    m1->element = static_cast<uint8_t>(m0->element == 5 ? 6 : 5);
    m2->tile = m0->tile;
    m2->element = m0->element;
    m2->posture = m0->posture;
    for (int k = 3; k < kRosterFilledSlots; ++k)
        if (BattleSoldier* s = MemberAt(viewer, k)) {
            s->tile = m0->tile;
            s->element = m0->element;
            s->posture = m0->posture;
        }
    BattleTeam& target = b.f.Team(1, 0);
    const BattleSoldier& aim = b.f.Member(1, 0, 0);
    gScript = {{true, 400, 0}, {true, 350, 0}};
    TeamSightResult out;
    EXPECT_TRUE(TeamLineOfSight(viewer, &target, &aim, true, false, -1, -1, &out));
    EXPECT_EQ(gCalls.size(), 2u);
    EXPECT_EQ(out.blocking, 400);
}
