// Order nodes: the target clamping, submitting (deployment replacement, side
// kinds, the peer's checks), carrying out, pruning, the order events and
// outcome messages, controllers at load, icon codes and order names.
#include <gtest/gtest.h>

#include "../OrderWorld.h"
#include "battle/units/BattleRecords.h"

using namespace ordertest;

namespace {
// The caller owns the returned node until it is moved into a submit or append call. Attaching the
// team gives the node a raw pointer, so the team must outlive it.
std::unique_ptr<OrderNode> TeamNode(BattleTeam& team, int kind, int commandType) {
    auto n = NewOrderNode();
    n->kind = kind;
    AttachOrderNodeTeam(n.get(), &team);
    SetOrderNodeCommand(n.get(), commandType);
    return n;
}

// Builds the move used throughout these tests: kind 0, command type 2, mode B 1. The target is in
// map pixels, and SetOrderNodeTarget works out the cell, sub-position and element from it.
std::unique_ptr<OrderNode> MoveNode(BattleTeam& team, int x, int y) {
    auto n = TeamNode(team, 0, 2);
    SetOrderNodeModeB(n.get(), 1);
    SetOrderNodeTarget(n.get(), x, y);
    return n;
}

// A null list gives -1 rather than 0, so a missing list cannot pass for an empty one.
int Count(OrderNodeList* l) { return l != nullptr ? l->count : -1; }

// The links agree with the count, forwards and backwards.
void ExpectListSound(const OrderNodeList* l) {
    // Each back link is compared with the node just visited, so prev ends as the final node
    // reached. For an empty list it stays null, which means last must be null and the count 0.
    int n = 0;
    const OrderNode* prev = nullptr;
    for (const OrderNode* p = l->first; p != nullptr; p = p->next) {
        EXPECT_EQ(p->prev, prev);
        prev = p;
        ++n;
    }
    EXPECT_EQ(l->last, prev);
    EXPECT_EQ(n, l->count);
}
}  // namespace

TEST(OrderNodesTest, TargetClamping) {
    // A tile is 64 pixels and a cell 3 tiles, or 192 pixels. For x = 191, y = 192 the tile is (2,
    // 3), so the cell is (0, 1) and the tile is that cell's north-east one, sub-position 1.
    // Sub-position 255 stands for the centre tile.
    OrderWorld w;  // 12 x 12 tiles: 768 pixels, 4 x 4 cells
    struct Case {
        int x, y, column, row, sub, element;
    };
    // The element in these rows is the quarter of the tile that x falls in: 100 mod 64 = 36 and 36
    // / 16 gives 2, while 191 mod 64 = 63 gives 3. In each row y lies in the first quarter of its
    // tile or is negative, so the table does not show what y adds.
    const Case cases[] = {
        {100, 70, 0, 0, 255, 2},     // tile (1, 1): the centre of the cell
        {191, 192, 0, 1, 1, 3},      // tile (2, 3)
        {1000, 900, 3, 3, 3, 2},     // beyond both edges: the last cell and tile; element from x mod 64
        {-5, -300, 0, 0, 7, 0},      // negative: 0
        {767, 0, 3, 0, 1, 3},
    };
    for (const Case& c : cases) {
        OrderNode n;
        SetOrderNodeTarget(&n, c.x, c.y);
        // The pixel target is stored as given, even for 1000 or -5. Clamping applies to the
        // derived cell, sub-position and element, so code that reads targetX must still expect
        // values off the map.
        EXPECT_EQ(n.targetX, c.x);
        EXPECT_EQ(n.cellColumn, c.column) << c.x << "," << c.y;
        EXPECT_EQ(n.cellRow, c.row) << c.x << "," << c.y;
        EXPECT_EQ(n.cellSub, c.sub) << c.x << "," << c.y;
        EXPECT_EQ(n.element, c.element) << c.x << "," << c.y;
    }
    EXPECT_EQ(SetOrderNodeTarget(nullptr, 1, 1), nullptr);
}

TEST(OrderNodesTest, DeploymentKeepsOnlyTheNewestNodeOfATeam) {
    OrderWorld w;
    BattleTeam& squad = w.f.Team(0, 0);
    // With battlePhase false the battle is still in deployment, where a second node for the same
    // team takes the place of the first instead of queueing behind it.
    w.f.units.battle.battlePhase = false;
    EXPECT_TRUE(SubmitOrderNode(MoveNode(squad, 100, 100)));
    EXPECT_TRUE(SubmitOrderNode(TeamNode(squad, 5, 11)));
    ASSERT_EQ(Count(SubmittedOrderList()), 1);
    EXPECT_EQ(FirstSubmittedOrderNode()->kind, 5);
    EXPECT_EQ(SubmittedOrderKindOfTeam(&squad), 5);
    DropSubmittedOrderNode(&squad);  // kind 5 stays
    EXPECT_EQ(Count(SubmittedOrderList()), 1);
    // Once the battle runs, nodes of one team may wait together: the kind 5 node from deployment
    // plus this move make 2.
    w.f.units.battle.battlePhase = true;
    EXPECT_TRUE(SubmitOrderNode(MoveNode(squad, 100, 100)));
    EXPECT_EQ(Count(SubmittedOrderList()), 2);
    ExpectListSound(SubmittedOrderList());
}

TEST(OrderNodesTest, SideKindsNeedNoTeamAndTeamNodesNeedATeamInPlay) {
    OrderWorld w;
    auto end = NewOrderNode();
    // Kind 12 is accepted with just a side, whereas the kind 0 node below is refused because it
    // has no team.
    end->kind = 12;
    end->side = 0;
    EXPECT_TRUE(SubmitOrderNode(std::move(end)));
    auto orphan = NewOrderNode();
    orphan->kind = 0;
    EXPECT_FALSE(SubmitOrderNode(std::move(orphan)));
    // Status 3 takes the team out of play, so its node is refused at submission and the list keeps
    // just the side node.
    w.f.Team(0, 1).status = 3;
    EXPECT_FALSE(SubmitOrderNode(TeamNode(w.f.Team(0, 1), 5, 11)));
    EXPECT_EQ(Count(SubmittedOrderList()), 1);
}

TEST(OrderNodesTest, DetachedTeamNodeMakesNoOrder) {
    OrderWorld w;
    w.f.units.battle.battlePhase = true;
    // Status 1 differs from status 3 above: submission still accepts the node, and it is dropped
    // when carried out. Both lists end empty and the team gets no order.
    w.f.Team(0, 0).status = 1;
    EXPECT_TRUE(SubmitOrderNode(MoveNode(w.f.Team(0, 0), 300, 300)));
    ExecuteSubmittedOrderNodes();
    EXPECT_EQ(Count(SubmittedOrderList()), 0);
    EXPECT_EQ(Count(GetActiveOrderList()), 0);
    EXPECT_EQ(w.rifle->currentOrder, nullptr);
}

TEST(OrderNodesTest, MoveNodeBecomesTheTeamsCurrentOrder) {
    OrderWorld w;
    w.f.units.battle.battlePhase = true;
    // The goal cell follows from the pixels: 300 / 192 gives column 1 and 500 / 192 gives row 2.
    ASSERT_TRUE(SubmitOrderNode(MoveNode(w.f.Team(0, 0), 300, 500)));
    ExecuteSubmittedOrderNodes();
    ASSERT_NE(w.rifle->currentOrder, nullptr);
    const CommandOrderRecord* o = AsRecord(w.rifle->currentOrder.get());
    EXPECT_EQ(o->type, 2);
    EXPECT_EQ(o->autoFlag(), 0);
    EXPECT_EQ(o->goal.cellColumn, 1);
    EXPECT_EQ(o->goal.cellRow, 2);
    EXPECT_EQ(o->routeKind, 3);
    EXPECT_EQ(w.rifle->controller, 1);
    EXPECT_EQ(Count(GetActiveOrderList()), 1);
    EXPECT_EQ(w.nodes.effects, std::vector<char>{'M'});
    // The active node must be findable from the command order, since order events arrive with the
    // order and not with the node.
    EXPECT_EQ(FindOrderNodeOfCommandOrder(GetActiveOrderList(), o), FirstActiveOrderNode());
    // A new order replaces it: the old node hears code 2 and goes.
    ASSERT_TRUE(SubmitOrderNode(TeamNode(w.f.Team(0, 0), 5, 11)));
    ExecuteSubmittedOrderNodes();
    EXPECT_EQ(w.rifle->currentOrder->type, 11);
    EXPECT_EQ(Count(GetActiveOrderList()), 1);
    EXPECT_EQ(FirstActiveOrderNode()->kind, 5);
    EXPECT_TRUE(w.nodes.messages.empty());  // a player's code 2 is not shown
}

TEST(OrderNodesTest, PruningRemovesEachNodeOnceAndAtMostAHundredPerCall) {
    OrderWorld w;
    BattleTeam& squad = w.f.Team(0, 0);
    auto n = MoveNode(squad, 100, 100);
    // This node has two reasons to be pruned, its own team's status 3 and its target team's status
    // 4. It must still be removed and reported once.
    AttachOrderNodeTargetTeam(n.get(), &w.f.Team(1, 0));
    // Appending directly skips the checks of SubmitOrderNode, which would refuse nodes of a team
    // with status 3.
    AppendOrderNode(GetActiveOrderList(), std::move(n));
    AppendOrderNode(GetActiveOrderList(), MoveNode(w.f.Team(0, 1), 100, 100));
    squad.status = 3;
    w.f.Team(1, 0).status = 4;
    PruneOrderNodes();
    EXPECT_EQ(Count(GetActiveOrderList()), 1);
    EXPECT_EQ(w.nodes.nodeEvents, std::vector<int>{0});
    // A riding team's node goes too.
    w.f.Team(0, 1).carried = 1;
    // One active node and 149 submitted ones are now due. The limit of 100 covers both lists
    // together: the first call removes the active node and 99 submitted ones, leaving 149 - 99 =
    // 50 for the next call.
    for (int i = 0; i < 149; ++i) AppendOrderNode(SubmittedOrderList(), MoveNode(squad, 10, 10));
    PruneOrderNodes();
    EXPECT_EQ(Count(GetActiveOrderList()), 0);
    EXPECT_EQ(Count(SubmittedOrderList()), 50);
    PruneOrderNodes();
    EXPECT_EQ(Count(SubmittedOrderList()), 0);
    ExpectListSound(SubmittedOrderList());
    // One event for each removed node: 1 from the first prune, then 1 + 149 from the later two
    // calls.
    EXPECT_EQ(w.nodes.nodeEvents.size(), 151u);
}

TEST(OrderNodesTest, WaypointAndHoldEventsKeepTheNode) {
    OrderWorld w;
    w.f.units.battle.battlePhase = true;
    auto n = MoveNode(w.f.Team(0, 0), 600, 600);
    n->waypointCount = 3;
    n->waypoints[0] = {64, 64};
    n->waypoints[1] = {128, 128};
    n->waypoints[2] = {192, 192};
    ASSERT_TRUE(SubmitOrderNode(std::move(n)));
    ExecuteSubmittedOrderNodes();
    const CommandOrder* order = w.rifle->currentOrder.get();
    ASSERT_NE(order, nullptr);
    // Code 25 drops the first waypoint and shifts the rest down, so x values 64, 128, 192 become
    // 128, 192. Code 31 further down leaves the waypoints alone.
    ApplyOrderNodeEvent(*order, 25);
    OrderNode* node = FirstActiveOrderNode();
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->waypointCount, 2);
    EXPECT_EQ(node->waypoints[0].x, 128);
    EXPECT_EQ(node->waypoints[1].x, 192);
    ApplyOrderNodeEvent(*order, 31);
    EXPECT_EQ(FirstActiveOrderNode(), node);
    EXPECT_EQ(node->waypointCount, 2);
    EXPECT_EQ(w.nodes.nodeEvents, (std::vector<int>{1, 2}));
    // An ending code reports and frees it: code 0 of a move, the order's name as argument.
    ApplyOrderNodeEvent(*order, 0);
    EXPECT_EQ(FirstActiveOrderNode(), nullptr);
    ASSERT_EQ(w.nodes.messages.size(), 1u);
    EXPECT_EQ(w.nodes.messages[0].stringId, 256);
    EXPECT_EQ(w.nodes.messages[0].style, 3);
    EXPECT_NE(w.nodes.messages[0].name, "-");
}

TEST(OrderNodesTest, EditedWaypointOfTheTargetedNode) {
    struct Targeting : RecordingNodeServices {
        OrderNode* targeted = nullptr;
        OrderNode* GetTargetedOrder() override { return targeted; }
    };
    OrderWorld w;
    Targeting services;
    InstallOrderNodeServices(&services);
    // Both nodes share side 0 and team id 4 but stand in no list. The second is reached through
    // GetTargetedOrder alone, so its changes show that popping a waypoint also updates the
    // targeted node.
    OrderNode node, other;
    node.side = other.side = 0;
    node.teamId = other.teamId = 4;
    node.editingWaypoint = 1;
    node.editedWaypoint = 0;
    node.waypointCount = 2;
    node.waypoints[0] = {1, 1};
    node.waypoints[1] = {2, 2};
    other.waypointCount = 1;
    other.editedWaypoint = 0;
    other.waypoints[0] = {9, 9};
    // This entry lies beyond the count of 1. It is filled so that the shift is visible: after the
    // pop the first waypoint's x reads 8 instead of 9.
    other.waypoints[1] = {8, 8};
    services.targeted = &other;
    PopOrderNodeWaypoint(&node);
    EXPECT_EQ(node.waypointCount, 1);
    EXPECT_EQ(node.editedWaypoint, 0);
    EXPECT_EQ(node.waypoints[0].x, 2);
    EXPECT_EQ(other.waypointCount, 0);
    EXPECT_EQ(other.editedWaypoint, 1);  // below 0 becomes 1
    EXPECT_EQ(other.waypoints[0].x, 8);
    // The local services object is destroyed before w, so w's own services go back in first.
    // Otherwise the installed pointer would dangle while w is torn down.
    InstallOrderNodeServices(&w.nodes);
}

TEST(OrderNodesTest, OutcomeTexts) {
    OrderWorld w;
    struct Case {
        int code, id, style;
        bool name;
    };
    const Case cases[] = {
        {0, 256, 3, true},     {6, 262, 3, true},    {7, 30995, 3, true},  {8, 264, 3, false},
        {11, 267, 3, false},   {12, 30996, 0, false}, {18, 30998, 1, false}, {20, 30997, 2, false},
        {21, 19404, 3, false}, {27, 31002, 1, false}, {29, 31002, 1, false}, {28, 31003, 1, false},
        {30, 31004, 1, false}, {13, -1, 3, false},    {31, -1, 3, false},
    };
    for (const Case& c : cases) {
        // Starting from -1 makes a style that was not written show up as a mismatch. For codes
        // without a text (id -1) neither output is checked, so the style in those rows has no
        // effect.
        int style = -1;
        bool name = false;
        EXPECT_EQ(OrderOutcomeText(c.code, &w.f.Team(0, 0), &style, &name), c.id) << c.code;
        if (c.id >= 0) {
            EXPECT_EQ(style, c.style) << c.code;
            EXPECT_EQ(name, c.name) << c.code;
        }
    }
    // Each of these calls has one argument that must suppress the message: code 13 has no text,
    // and 99, 5 and order type 16 are out of range. Order types run from 0 to 15.
    ShowOrderOutcomeMessage(0, 0, 2, 13, 1);
    ShowOrderOutcomeMessage(99, 0, 2, 0, 1);
    ShowOrderOutcomeMessage(0, 5, 2, 0, 1);
    ShowOrderOutcomeMessage(0, 0, 16, 0, 1);
    EXPECT_TRUE(w.nodes.messages.empty());
    struct SoundCase {
        int type, code, sound;
    };
    // The sound depends on type and code together: code 0 gives 37 for type 1 but 43 for type 6,
    // and -1, no sound, for type 11.
    const SoundCase sounds[] = {{1, 0, 37}, {2, 10, 53}, {2, 21, 70}, {4, 0, 37}, {6, 0, 43},
                                {6, 24, 59}, {14, 20, 43}, {6, 3, -1}, {11, 0, -1}};
    for (const SoundCase& s : sounds)
        EXPECT_EQ(OrderOutcomeSound(s.type, s.code, &w.f.Team(0, 0)), s.sound) << s.type << "/" << s.code;
}

TEST(OrderNodesTest, ControllersAtLoad) {
    struct Case {
        int localSide;
        bool network;
        int controller0, reporting0, controller1, reporting1;
        bool computer0, computer1;
    };
    // Controller 2 is a player's side and 0 the computer's. With local side 0 and no network, side
    // 0 gets 2 and reports while side 1 becomes a computer side. In a network game both sides get
    // 2 and neither is a computer side.
    const Case cases[] = {
        {0, false, 2, 1, 0, 0, false, true},
        {1, false, 0, 0, 2, 1, true, false},
        {0, true, 2, 1, 2, 1, false, false},
    };
    for (const Case& c : cases) {
        OrderWorld w;
        w.f.units.battle.localSide = static_cast<uint8_t>(c.localSide);
        w.f.units.battle.networkGame = c.network;
        MapPosition p = w.enemy->position;
        CommandTeam* marker = CreateCommandTeam("m", 1, &p, nullptr, 0, 1, 0);
        // 7 is none of the values assigned at load, so finding it afterwards proves that the
        // marker was skipped.
        marker->controller = 7;
        AssignTeamControllers();
        EXPECT_EQ(w.rifle->controller, c.controller0);
        EXPECT_EQ(static_cast<int>(w.rifle->reporting), c.reporting0);
        EXPECT_EQ(w.enemy->controller, c.controller1);
        EXPECT_EQ(static_cast<int>(w.enemy->reporting), c.reporting1);
        EXPECT_EQ(w.f.units.battle.computerSide[0], c.computer0);
        EXPECT_EQ(w.f.units.battle.computerSide[1], c.computer1);
        EXPECT_EQ(marker->controller, 7);  // marker teams keep their values
    }
}

TEST(OrderNodesTest, PeerNodesAreChecked) {
    OrderWorld w;
    w.f.units.battle.battlePhase = true;
    BattleTeam& peerTeam = w.f.Team(1, 0);
    // Makes a fresh node that would be accepted, so each refusal below comes from the single thing
    // its entry spoils. Its target (100, 100) lies in a centre tile, which shows that sub-position
    // 255 is legal although 8 is not.
    auto valid = [&] {
        auto n = TeamNode(peerTeam, 5, 11);
        SetOrderNodeTarget(n.get(), 100, 100);
        n->team = &w.f.Team(0, 0);  // a pointer from the wire is never used
        return n;
    };
    struct Bad {
        const char* what;
        void (*spoil)(OrderNode&);
    };
    // Several entries sit just past a limit: pixel 768 on a 768-pixel map, element 16 after 0 to
    // 15, cell column 4 after 0 to 3. Command type 2 is wrong here because the node is of kind 5.
    const Bad bads[] = {
        {"kind", [](OrderNode& n) { n.kind = 9; }},
        {"side", [](OrderNode& n) { n.side = 0; }},
        {"team", [](OrderNode& n) { n.teamId = 77; }},
        {"target team", [](OrderNode& n) { n.targetTeamId = 50, n.targetSide = 0; }},
        {"command type", [](OrderNode& n) { n.commandType = 2; }},
        {"waypoint count", [](OrderNode& n) { n.waypointCount = 21; }},
        {"waypoint off the map", [](OrderNode& n) { n.waypointCount = 1, n.waypoints[0] = {768, 10}; }},
        {"target off the map", [](OrderNode& n) { n.targetX = -1; }},
        {"element", [](OrderNode& n) { n.element = 16; }},
        {"sub-position", [](OrderNode& n) { n.cellSub = 8; }},
        {"mode A", [](OrderNode& n) { n.modeA = 4; }},
        {"mode B", [](OrderNode& n) { n.modeB = -1; }},
        {"route kind", [](OrderNode& n) { n.routeKind = -1; }},
        {"cell", [](OrderNode& n) { n.cellColumn = 4; }},
    };
    for (const Bad& b : bads) {
        auto n = valid();
        b.spoil(*n);
        // The second argument is the side the peer plays. A node must carry that side, including
        // kinds without a team, as the two kind 13 nodes below show.
        EXPECT_FALSE(SubmitPeerOrderNode(std::move(n), 1)) << b.what;
    }
    EXPECT_EQ(Count(SubmittedOrderList()), 0);
    auto flee = NewOrderNode();
    flee->kind = 13;
    flee->side = 0;  // the host's side
    EXPECT_FALSE(SubmitPeerOrderNode(std::move(flee), 1));
    auto ok = valid();
    ok->direction = 200;  // the command layer chooses
    EXPECT_TRUE(SubmitPeerOrderNode(std::move(ok), 1));
    ASSERT_EQ(Count(SubmittedOrderList()), 1);
    // The pointer set in valid() named a team of side 0. It has been replaced by the team that the
    // node's side and team id identify.
    EXPECT_EQ(FirstSubmittedOrderNode()->team, &peerTeam);
    auto own = NewOrderNode();
    own->kind = 13;
    own->side = 1;
    EXPECT_TRUE(SubmitPeerOrderNode(std::move(own), 1));
}

TEST(OrderNodesTest, IconCodesAndNames) {
    OrderWorld w;
    struct Case {
        int type, modeB, variant, icon;
    };
    // Mode B changes the icon for type 2, where modes 0, 2 and 1 give 1, 2 and 0. For type 7 the
    // variant decides: 1 gives 4 and 0 gives 3.
    const Case cases[] = {{2, 0, 0, 1}, {2, 2, 0, 2}, {2, 1, 0, 0}, {3, 3, 0, 7}, {4, 3, 0, 7}, {6, 3, 0, 3},
                          {14, 3, 0, 3}, {7, 3, 1, 4}, {7, 3, 0, 3}, {11, 3, 0, 5}, {13, 3, 0, 6}, {1, 3, 0, -1}};
    for (const Case& c : cases) {
        auto o = NewCommandOrder(w.rifle, c.type);
        o->modeB = c.modeB;
        o->variant = static_cast<uint8_t>(c.variant);
        EXPECT_EQ(CommandOrderIconCode(o.get()), c.icon) << c.type;
    }
    EXPECT_EQ(CommandOrderIconCode(nullptr), -1);
    // A plan answers for the queued step.
    SetChainHead(w.rifle, NewCommandOrder(w.rifle, 13));
    auto plan = NewCommandOrder(w.rifle, 8);
    EXPECT_EQ(CommandOrderIconCode(plan.get()), 6);
    const int names[16] = {30846, 131, 30841, 30847, 30848, 133, 134, 135,
                           30842, 30846, 30846, 30843, 139, 30844, 140, 30845};
    for (int type = 0; type < 16; ++type) EXPECT_EQ(OrderNameStringId(type), names[type]) << type;
    // Types outside 0 to 15 fall back to the name of type 0 instead of reading past the table.
    EXPECT_EQ(OrderNameStringId(-1), 30846);
    EXPECT_EQ(OrderNameStringId(99), 30846);
}

// A lesson hears of every node that ends, except a node replaced by a newer
// order (code 2) and the codes that keep the node (25, 31) or end it without
// the lesson (27, 28, 32); outside a lesson it hears nothing. Its check comes
// before a node is taken.
TEST(OrderNodesTest, ALessonHearsTheEndsOfOrdersAndChecksEachNode) {
    struct Lesson : LessonOrderServices {
        bool inLesson = true;
        bool accept = true;
        std::vector<int> checked, ended;
        bool InBootCampLesson() override { return inLesson; }
        bool LessonCheckOrder(const OrderNode& n) override {
            checked.push_back(n.kind);
            return accept;
        }
        void CompleteLessonStepForTeam(const OrderNode& n) override { ended.push_back(n.teamId); }
    };
    struct Case {
        bool inLesson;
        int code;
        bool heard;
    };
    const Case cases[] = {
        {true, 0, true},   {true, 5, true},   {true, 10, true},  {true, 2, false},  {true, 25, false},
        {true, 27, false}, {true, 28, false}, {true, 31, false}, {true, 32, false}, {false, 0, false},
    };
    for (const Case& c : cases) {
        OrderWorld w;
        Lesson lesson;
        lesson.inLesson = c.inLesson;
        // The lesson must be installed before the first submit, because the check runs during
        // submission.
        InstallLessonOrderServices(&lesson);
        w.f.units.battle.battlePhase = true;
        ASSERT_TRUE(SubmitOrderNode(MoveNode(w.f.Team(0, 0), 300, 500)));
        ExecuteSubmittedOrderNodes();
        ASSERT_NE(w.rifle->currentOrder, nullptr);
        // The team id is read now because an ending code frees the node during the event.
        const int team = FirstActiveOrderNode()->teamId;
        ApplyOrderNodeEvent(*w.rifle->currentOrder, c.code);
        EXPECT_EQ(lesson.ended, c.heard ? std::vector<int>{team} : std::vector<int>{}) << c.inLesson << " " << c.code;
        EXPECT_EQ(lesson.checked, c.inLesson ? std::vector<int>{0} : std::vector<int>{}) << c.inLesson << " " << c.code;
        // A refused node is not taken.
        lesson.accept = false;
        // Outside a lesson the check is not asked, so accept = false has no effect and the node is
        // taken. The earlier node has already left the submitted list, which is why the count is
        // then exactly 1.
        EXPECT_EQ(SubmitOrderNode(MoveNode(w.f.Team(0, 0), 300, 500)), !c.inLesson);
        EXPECT_EQ(Count(SubmittedOrderList()), c.inLesson ? 0 : 1);
        // The lesson is local to this round, so it is uninstalled before it goes out of scope.
        InstallLessonOrderServices(nullptr);
    }
}
