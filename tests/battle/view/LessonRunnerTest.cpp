// The lesson runner on fixture scripts held in memory, with a recording world
// (popups, clock starts, orders, arrows, view centring) in place of the game.
#include "battle/view/lesson/LessonRunner.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "../BattleFixture.h"
#include "battle/ai/orders/CommandOrders.h"
#include "battle/ai/orders/OrderNodes.h"
#include "battle/map/ControlCells.h"
#include "battle/units/BattleRecords.h"
#include "battle/units/CommandTeams.h"
#include "battle/view/LessonHooks.h"
#include "battle/view/ScenePools.h"
#include "state/GameState.h"
#include "state/GameStateHolder.h"
#include "core/ResourceLibrary.h"
#include "ui/Popups.h"

namespace {

struct PopupSeen {
    int kind = 0;  // 3 lesson popup, 4 record popup
    Rect rect{};
    std::vector<std::string> lines;
    int textSize = 0;
    int captionSize = 0;
};

struct OrderSeen {
    int kind, command, side, team, x, y, marker, direction, modeA, modeB;
};

class RecordingWorld : public LessonWorld {
public:
    RecordingWorld() {
        for (int side = 0; side < 2; ++side)
            for (int i = 0; i < 4; ++i) {
                teams[side][i].side = static_cast<int8_t>(side);
                teams[side][i].id = static_cast<int16_t>(i);
                teams[side][i].tile = static_cast<int16_t>(100 + 10 * side + i);  // row 3, column 10 + ...
                teams[side][i].element = 5;
            }
    }
    Rect ViewInnerRect() override { return Rect{0, 0, 640, 480}; }
    bool IsOverviewOpen() override { return overviewOpen; }
    Rect OpenLessonPopup(const PopupRecord& record, Rect at) override {
        PopupSeen p;
        p.kind = 3;
        p.rect = Rect{at.left, at.top, at.left + 400, at.top + 180};
        for (int i = 0; i < record.count; ++i) p.lines.emplace_back(record.entries[i].text);
        p.textSize = record.textSize;
        popups.push_back(p);
        return p.rect;
    }
    void OpenTextPopup(const PopupRecord& record) override {
        PopupSeen p;
        p.kind = 4;
        for (int i = 0; i < record.count; ++i) p.lines.emplace_back(record.entries[i].text);
        p.textSize = record.textSize;
        p.captionSize = record.captionSize;
        popups.push_back(p);
    }
    void ClosePopup() override { ++closed; }
    void StartClock() override { ++clockStarts; }
    void EndAbandoned() override { ++ended; }
    void LogNotice(int id) override { notices.push_back(id); }
    int MapWidth() override { return 30; }
    int MapHeight() override { return 30; }
    BattleTeam* Team(int side, int index) override { return index < 4 ? &teams[side][index] : nullptr; }
    void TeamPoint(const BattleTeam& team, int* x, int* y) override {
        *x = (team.tile % 30) * 64 + (team.element % 4) * 16 + 8;
        *y = (team.tile / 30) * 64 + (team.element / 4) * 16 + 8;
    }
    void PlaceTeam(BattleTeam& team, int tile, int element, int facing) override {
        placed.push_back({team.side, team.id, tile, element, facing});
    }
    bool HasIndirectFire(const BattleTeam& team) override { return team.id == 2; }
    bool SubmitOrder(std::unique_ptr<OrderNode> n) override {
        orders.push_back({n->kind, n->commandType, n->side, n->teamId, n->targetX, n->targetY, n->markerPicture,
                          n->direction, n->modeA, n->modeB});
        return true;
    }
    void CentreOnPoint(int tile, int element) override { centred.push_back({tile, element}); }
    void CentreOnTeam(const BattleTeam& team) override { centred.push_back({-1 - team.side, team.id}); }
    void MakeBarrageAvailable() override { ++barrages; }
    void MakeAirStrikeAvailable() override { ++airStrikes; }
    void SetCellControl(int side, int column, int row) override { control.push_back({side, column, row}); }
    void ShowOverviewButton(bool shown) override { overviewButton.push_back(shown); }
    SpriteObject* TakeSpriteObject() override {
        for (int i = 0; i < kPool; ++i)
            if (!used[i]) {
                used[i] = true;
                pool[i].spriteSet = 0;
                pool[i].frame = 0;
                pool[i].depthClass = 0;
                return &pool[i];
            }
        return nullptr;
    }
    void ReleaseSpriteObject(SpriteObject* o) override {
        for (int i = 0; i < kPool; ++i)
            if (o == &pool[i]) used[i] = false;
        ++released;
    }
    void AddSpriteObjectOverlay(const SpriteObject& o) override { overlays.push_back({o.x, o.y, o.depthClass}); }
    int ArrowFrameCount() override { return 120; }  // pictures 0..7
    int CommandPeriod() override { return period; }

    static constexpr int kPool = 12;
    SpriteObject pool[kPool];
    bool used[kPool] = {};
    BattleTeam teams[2][4];
    bool overviewOpen = false;
    int period = 0;
    std::vector<PopupSeen> popups;
    std::vector<OrderSeen> orders;
    std::vector<std::vector<int>> placed, centred, control, overlays;
    std::vector<bool> overviewButton;
    std::vector<int> notices;
    int closed = 0, clockStarts = 0, ended = 0, barrages = 0, airStrikes = 0, released = 0;
};

std::vector<int> R(const Rect& r) { return {r.left, r.top, r.right, r.bottom}; }

// The reader skips the first line of every script.
constexpr const char* kTop = "# fixture\n";

std::string Step(const std::string& trigger, const std::string& instructions, const std::string& success = "",
                 const std::string& wrong = "") {
    return "[BEGIN LESSON]\n? t\n" + trigger + "? i\n" + instructions + "? s\n" + success + "? w\n" + wrong +
           "[END LESSON]\n";
}

OrderNode Order(int side, int team, int x, int y, int kind = 0) {
    OrderNode n;
    n.kind = kind;
    n.side = static_cast<uint8_t>(side);
    n.teamId = static_cast<int16_t>(team);
    n.targetX = x;
    n.targetY = y;
    return n;
}

class LessonRunnerTest : public ::testing::Test {
protected:
    void SetUp() override { InstallLessonRunner(&world); }
    void TearDown() override {
        lesson::CloseLessonScript();
        InstallLessonRunner(nullptr);
        InstallLessonOrderServices(nullptr);
        ResetLessonHooks();
    }
    void Open(const std::string& script) {
        lesson::OpenLessonScriptText(kTop + script);
        lesson::LessonFirstFrame();
    }
    int State() const { return lesson::LessonRun().state; }
    const PopupSeen& LastPopup() const { return world.popups.back(); }
    RecordingWorld world;
};

// The walk of one step: introduction, instructions, a wrong order, the
// right one, the order's end, praise, the closing text, the end.
TEST_F(LessonRunnerTest, StateWalkOfOneMoveStep) {
    Open("[INTRO]\n* 12 10\n* Caption\n* Intro text\n" +
         Step("* MOVE 0 1 11 17\n", "! ARROW 0 0 11 17\n! POPUP 0 10\n* Move the MG team.\n! POPUP 1 9\n* To the arrow.\n",
              "! POPUP 0 10\n* Well done.\n", "! POPUP 0 10\n* Not there.\n") +
         "[OUTTRO]\n* 14 11\n* The end\n* Closing.\n");
    ASSERT_EQ(State(), kLessonIntroShown);
    ASSERT_EQ(world.popups.size(), 1u);
    EXPECT_EQ(LastPopup().kind, 4);
    EXPECT_EQ(LastPopup().lines, (std::vector<std::string>{"Caption\n", "Intro text\n"}));
    EXPECT_EQ(LastPopup().textSize, 10);     // the intro's second number
    EXPECT_EQ(LastPopup().captionSize, 12);  // its first
    EXPECT_EQ(world.notices, std::vector<int>{30945});

    EXPECT_TRUE(lesson::LessonOnClick(500, 400));  // any click closes the introduction
    ASSERT_EQ(State(), kLessonInstructions);
    EXPECT_EQ(lesson::LessonRun().highlightCount, 1);
    EXPECT_EQ(LastPopup().kind, 3);
    EXPECT_EQ(R(LastPopup().rect), (std::vector<int>{1, 1, 401, 181}));
    EXPECT_EQ(LastPopup().lines, std::vector<std::string>{"Move the MG team.\n"});

    EXPECT_TRUE(lesson::LessonOnClick(500, 400));  // a map click while instructions show: consumed
    EXPECT_EQ(State(), kLessonInstructions);
    EXPECT_EQ(world.popups.size(), 2u);

    EXPECT_TRUE(lesson::LessonOnClick(10, 10));
    EXPECT_EQ(R(LastPopup().rect), (std::vector<int>{236, 1, 636, 181}));
    EXPECT_EQ(LastPopup().textSize, 9);
    EXPECT_TRUE(lesson::LessonOnClick(300, 100));
    ASSERT_EQ(State(), kLessonWaiting);
    EXPECT_EQ(world.clockStarts, 1);
    EXPECT_FALSE(lesson::LessonOnClick(500, 400));  // waiting: the click goes on

    // 41 pixels from the tile corner (704, 1088): the wrong-order list.
    EXPECT_FALSE(lesson::LessonCheckOrder(Order(0, 1, 704 + 20, 1088 + 21)));
    EXPECT_EQ(State(), kLessonWrongOrder);
    EXPECT_EQ(LastPopup().lines, std::vector<std::string>{"Not there.\n"});
    EXPECT_TRUE(lesson::LessonOnClick(10, 10));
    EXPECT_EQ(State(), kLessonWaiting);
    EXPECT_EQ(world.clockStarts, 2);

    EXPECT_TRUE(lesson::LessonCheckOrder(Order(0, 1, 704 - 20, 1088 + 20)));  // 40 pixels
    EXPECT_EQ(lesson::LessonRun().step->orderAccepted, 1);
    EXPECT_TRUE(lesson::LessonRun().orderGiven);
    EXPECT_EQ(State(), kLessonWaiting);  // done only when the order ends
    EXPECT_FALSE(lesson::LessonCheckOrder(Order(0, 1, 704, 1088)));  // a second order
    EXPECT_FALSE(lesson::LessonCheckOrder(Order(0, 0, 704, 1088)));  // also for another team
    EXPECT_EQ(State(), kLessonWaiting);

    lesson::CompleteLessonStepForTeam(Order(0, 0, 0, 0));  // another team's order ended
    EXPECT_EQ(State(), kLessonWaiting);
    lesson::CompleteLessonStepForTeam(Order(0, 1, 0, 0));
    EXPECT_EQ(State(), kLessonSuccess);
    EXPECT_EQ(lesson::LessonRun().highlightCount, 0);
    EXPECT_EQ(world.released, 1);
    EXPECT_EQ(LastPopup().lines, std::vector<std::string>{"Well done.\n"});

    EXPECT_TRUE(lesson::LessonOnClick(10, 10));
    ASSERT_EQ(State(), kLessonOutroShown);
    EXPECT_EQ(LastPopup().kind, 4);
    EXPECT_EQ(LastPopup().lines, (std::vector<std::string>{"The end\n", "Closing.\n"}));
    EXPECT_EQ(LastPopup().captionSize, 14);
    EXPECT_EQ(LastPopup().textSize, 11);
    EXPECT_EQ(world.ended, 0);
    EXPECT_TRUE(lesson::LessonOnClick(600, 470));
    EXPECT_EQ(world.ended, 1);
    EXPECT_EQ(State(), kLessonNoStep);
}

// LessonCheckOrder: which orders go through, from a step waiting for the
// MG team (side 0, team 1) at tile (11, 17), corner (704, 1088).
TEST_F(LessonRunnerTest, CheckOrderTable) {
    struct Case {
        const char* name;
        bool wrongList;     // the step has a wrong-order list
        bool acceptFirst;   // an order of the step was accepted before
        OrderNode node;
        bool accepted;
        int stateAfter;
    };
    const Case cases[] = {
        {"40 pixels", true, false, Order(0, 1, 744, 1088), true, kLessonWaiting},
        {"41 pixels", true, false, Order(0, 1, 745, 1088), false, kLessonWrongOrder},
        {"41 pixels split", true, false, Order(0, 1, 684, 1109), false, kLessonWrongOrder},
        {"another team far away", true, false, Order(0, 0, 0, 0), true, kLessonWaiting},
        {"the other side's team 1", true, false, Order(1, 1, 0, 0), true, kLessonWaiting},
        {"no wrong-order list", false, false, Order(0, 1, 0, 0), true, kLessonWaiting},
        {"a second order", true, true, Order(0, 1, 704, 1088), false, kLessonWaiting},
        {"a side's end request after acceptance", true, true, Order(0, 1, 0, 0, 12), true, kLessonWaiting},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Open(Step("* MOVE 0 1 11 17\n", "! CENTER 1 1\n", "! POPUP 0 10\n* Good.\n",
                  c.wrongList ? "! POPUP 0 10\n* No.\n" : ""));
        ASSERT_EQ(State(), kLessonWaiting);  // no popup in the instructions: waiting at once
        if (c.acceptFirst) {
            ASSERT_TRUE(lesson::LessonCheckOrder(Order(0, 1, 704, 1088)));
        }
        EXPECT_EQ(lesson::LessonCheckOrder(c.node), c.accepted);
        EXPECT_EQ(State(), c.stateAfter);
        lesson::CloseLessonScript();
    }
}

TEST_F(LessonRunnerTest, OrdersOutsideALessonOrWhileNotWaitingPass) {
    EXPECT_TRUE(lesson::LessonCheckOrder(Order(0, 1, 0, 0)));  // no lesson
    Open(Step("* MOVE 0 1 11 17\n", "! POPUP 0 10\n* Read me.\n", "", "! POPUP 0 10\n* No.\n"));
    ASSERT_EQ(State(), kLessonInstructions);
    EXPECT_TRUE(lesson::LessonCheckOrder(Order(0, 1, 0, 0)));  // the script's own orders while a list plays
    EXPECT_EQ(State(), kLessonInstructions);
    EXPECT_EQ(lesson::LessonRun().step->orderAccepted, 0);
}

// The support target: accepted below 31 pixels from the trigger's tile
// corner (5, 6) = (320, 384); outside state 6 refused without a list.
TEST_F(LessonRunnerTest, SupportTargetAt30And31Pixels) {
    const std::string script = Step("* AIR_STRIKE 5 6\n", "", "! POPUP 0 10\n* Good.\n", "! POPUP 1 10\n* Missed.\n");
    Open(script);
    ASSERT_EQ(State(), kLessonWaiting);
    EXPECT_TRUE(lesson::LessonCheckSupportTarget(320 + 10, 384 - 20));
    EXPECT_EQ(State(), kLessonWaiting);
    EXPECT_FALSE(lesson::LessonCheckSupportTarget(320 + 31, 384));
    EXPECT_EQ(State(), kLessonWrongOrder);
    EXPECT_EQ(LastPopup().lines, std::vector<std::string>{"Missed.\n"});
    const size_t shown = world.popups.size();
    EXPECT_FALSE(lesson::LessonCheckSupportTarget(320, 384));  // the list plays: refused, nothing more shown
    EXPECT_EQ(world.popups.size(), shown);
    lesson::CloseLessonScript();
    EXPECT_TRUE(lesson::LessonCheckSupportTarget(0, 0));  // no lesson
}

// LessonHoldsCommandTeam: the hold period set from the current order's
// creation period (10) when an order was given, then true once the command
// layer's period passes it.
TEST_F(LessonRunnerTest, HoldPeriodsPerTrigger) {
    struct Case {
        const char* trigger;
        uint32_t flagsA;
        int hold;  // -1: never held
    };
    const Case cases[] = {
        {"FIRE", 0, 11},          {"FIRE", 0x800000, 14}, {"FR_MV_MARKER", 0, 11}, {"FR_MV_MARKER", 0x800000, 14},
        {"SMOKE", 0, 13},         {"SMOKE", 0x800000, 13}, {"DEFEND", 0, 10},      {"HIDE", 0x800000, 10},
        {"MOVE", 0x800000, -1},   {"MOVE_FAST", 0, -1},    {"SNEAK", 0, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.trigger) + " " + std::to_string(c.flagsA));
        Open(Step(std::string("* ") + c.trigger + " 0 1 11 17\n", ""));
        ASSERT_EQ(State(), kLessonWaiting);
        ASSERT_TRUE(lesson::LessonCheckOrder(Order(0, 1, 704, 1088)));
        CommandTeam team;
        team.battleTeam = &world.teams[0][1];
        team.flagsA = c.flagsA;
        auto order = std::make_unique<CommandOrderRecord>();
        order->createdPeriod = 10;
        order->duration = 3000;
        CommandOrderRecord* raw = order.get();
        team.currentOrder = std::move(order);
        CommandTeam other;
        other.battleTeam = &world.teams[0][0];

        world.period = 10;
        EXPECT_FALSE(lesson::LessonHoldsCommandTeam(team));  // takes the order given
        EXPECT_EQ(lesson::LessonRun().holdPeriod, c.hold);
        world.period = c.hold < 0 ? 100 : c.hold;
        EXPECT_FALSE(lesson::LessonHoldsCommandTeam(team));
        world.period = c.hold < 0 ? 101 : c.hold + 1;
        EXPECT_FALSE(lesson::LessonHoldsCommandTeam(other));
        EXPECT_EQ(lesson::LessonHoldsCommandTeam(team), c.hold >= 0);
        EXPECT_EQ(raw->duration, c.hold >= 0 ? 0 : 3000);
        lesson::CloseLessonScript();
    }
}

TEST_F(LessonRunnerTest, NoHoldWithoutACurrentOrder) {
    Open(Step("* DEFEND 0 1\n", ""));
    ASSERT_TRUE(lesson::LessonCheckOrder(Order(0, 1, 0, 0)));
    CommandTeam team;
    team.battleTeam = &world.teams[0][1];
    world.period = 5;
    EXPECT_FALSE(lesson::LessonHoldsCommandTeam(team));
    EXPECT_EQ(lesson::LessonRun().holdPeriod, 5);  // the command layer's period stands in
    world.period = 6;
    EXPECT_FALSE(lesson::LessonHoldsCommandTeam(team));
}

// The order menu: only the trigger's row, for the expected team, while the
// step waits and no order was accepted.
TEST_F(LessonRunnerTest, OrderMenuFilterPerTrigger) {
    struct Case {
        const char* trigger;
        uint8_t rows;
    };
    const Case cases[] = {
        {"MOVE_FAST", 0x02}, {"MOVE", 0x01},         {"SNEAK", 0x04},       {"FIRE", 0x08},       {"SMOKE", 0x10},
        {"DEFEND", 0x20},    {"HIDE", 0x40},         {"FR_MV_MARKER", 0x00}, {"SELECT_TEAM", 0x00}, {"SPACE_BAR", 0x00},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.trigger);
        Open(Step(std::string("* ") + c.trigger + " 0 1 11 17\n", ""));
        ASSERT_EQ(State(), kLessonWaiting);
        EXPECT_EQ(lesson::LessonFilterOrderMenu(&world.teams[0][1], 0xFF), c.rows);
        EXPECT_EQ(lesson::LessonFilterOrderMenu(&world.teams[0][1], 0x80), 0);  // a row the menu had off stays off
        EXPECT_EQ(lesson::LessonFilterOrderMenu(&world.teams[0][0], 0xFF), 0);
        EXPECT_EQ(lesson::IsLessonMarkerStep(), std::string(c.trigger) == "FR_MV_MARKER");
        lesson::CloseLessonScript();
    }
    Open(Step("* MOVE 0 1 11 17\n", ""));
    ASSERT_TRUE(lesson::LessonCheckOrder(Order(0, 1, 704, 1088)));
    EXPECT_EQ(lesson::LessonFilterOrderMenu(&world.teams[0][1], 0xFF), 0);  // accepted: all off
    lesson::CloseLessonScript();
    Open(Step("* MOVE 0 1 11 17\n", "! POPUP 0 10\n* Wait.\n"));
    EXPECT_EQ(lesson::LessonFilterOrderMenu(&world.teams[0][1], 0xFF), 0);  // not waiting
    lesson::CloseLessonScript();
    EXPECT_EQ(lesson::LessonFilterOrderMenu(&world.teams[0][1], 0xA5), 0xA5);  // no lesson
}

TEST_F(LessonRunnerTest, SelectScrollAndSpaceBar) {
    Open(Step("* SELECT_TEAM 0 2\n", "") + Step("* SCROLL_MAP\n", "") + Step("* SPACE_BAR\n", "") +
         Step("* MOVE 0 0 1 1\n", ""));
    ASSERT_EQ(State(), kLessonWaiting);
    EXPECT_FALSE(lesson::LessonCheckSelectOrScroll(kLessonEventScroll, nullptr));
    EXPECT_FALSE(lesson::LessonCheckSelectOrScroll(kLessonEventSelectTeam, &world.teams[1][2]));
    EXPECT_FALSE(lesson::LessonCheckSelectOrScroll(kLessonEventSelectTeam, &world.teams[0][1]));
    EXPECT_TRUE(lesson::LessonCheckSelectOrScroll(kLessonEventSelectTeam, &world.teams[0][2]));
    // No success popup: the next step at once, itself waiting at once.
    ASSERT_EQ(State(), kLessonWaiting);
    for (int i = 1; i < 40; ++i) ASSERT_FALSE(lesson::LessonCheckSelectOrScroll(kLessonEventScroll, nullptr)) << i;
    EXPECT_TRUE(lesson::LessonCheckSelectOrScroll(kLessonEventScroll, nullptr));  // the 40th is refused
    ASSERT_EQ(State(), kLessonWaiting);
    EXPECT_TRUE(lesson::LessonOnKey('a'));  // a lesson takes every key
    EXPECT_EQ(lesson::LessonRun().step->trigger, kLessonTriggerSpaceBar);
    EXPECT_TRUE(lesson::LessonOnKey(' '));
    EXPECT_EQ(lesson::LessonRun().step->trigger, kLessonTriggerMove);
    lesson::CloseLessonScript();
    EXPECT_FALSE(lesson::LessonOnKey(' '));
}

// A list without a POPUP plays to its end and the lesson goes on at once;
// so does a POPUP while the overview map is open.
TEST_F(LessonRunnerTest, ListsWithoutAPopupGoOn) {
    Open(Step("* SPACE_BAR\n", "", "! CENTER 3 4\n") + Step("* SPACE_BAR\n", "! POPUP 0 10\n* Second.\n", "! POPUP 0 10\n* Hidden.\n") +
         Step("* SPACE_BAR\n", "! CENTER_TEAM 1 3\n"));
    ASSERT_EQ(State(), kLessonWaiting);
    EXPECT_TRUE(lesson::LessonOnKey(' '));
    EXPECT_EQ(world.centred, (std::vector<std::vector<int>>{{4 * 30 + 3, 5}}));
    ASSERT_EQ(State(), kLessonInstructions);
    EXPECT_EQ(LastPopup().lines, std::vector<std::string>{"Second.\n"});
    EXPECT_TRUE(lesson::LessonOnClick(5, 5));
    ASSERT_EQ(State(), kLessonWaiting);
    world.overviewOpen = true;
    const size_t shown = world.popups.size();
    EXPECT_TRUE(lesson::LessonOnKey(' '));
    EXPECT_EQ(world.popups.size(), shown);
    EXPECT_EQ(State(), kLessonWaiting);  // the third step waits
    EXPECT_EQ(world.centred.back(), (std::vector<int>{-2, 3}));
    // A replay of instructions without a POPUP shows nothing and waits again.
    const int starts = world.clockStarts;
    EXPECT_TRUE(lesson::ReplayLessonInstructions());
    EXPECT_EQ(State(), kLessonWaiting);
    EXPECT_EQ(world.clockStarts, starts + 1);
    EXPECT_EQ(world.centred.size(), 2u);
    EXPECT_TRUE(lesson::LessonOnKey(' '));  // no steps and no closing text: the end
    EXPECT_EQ(world.ended, 1);
}

TEST_F(LessonRunnerTest, ScriptWithoutStepsEndsAtOnce) {
    Open("");
    EXPECT_EQ(world.ended, 1);
    EXPECT_EQ(State(), kLessonNoStep);
    EXPECT_EQ(world.notices, std::vector<int>{30945});
}

// A lesson whose script cannot be opened (here: no lesson index) has no
// steps: the first frame ends it, abandoned.
TEST_F(LessonRunnerTest, ScriptThatCannotBeOpenedEndsAtOnce) {
    lesson::SetCurrentLessonIndex(-1);
    lesson::OpenLessonScript();
    EXPECT_TRUE(lesson::LessonRun().running);
    EXPECT_TRUE(world.placed.empty());
    lesson::LessonFirstFrame();
    EXPECT_EQ(world.ended, 1);
    EXPECT_TRUE(world.popups.empty());
}

// Arrows stay until a step is completed (its success list starts on a clean
// table) or the closing text opens: the next step's instructions, and a step
// without a trigger, keep what the lists before them placed.
TEST_F(LessonRunnerTest, ArrowsStayIntoTheNextStep) {
    Open(Step("", "! ARROW_HIGH 0 3 13 15\n! POPUP 0 10\n* Look there.\n") +
         Step("* SPACE_BAR\n", "! POPUP 0 10\n* Press space.\n", "! ARROW 1 1 4 5\n! POPUP 0 10\n* Good.\n") +
         Step("* SPACE_BAR\n", "! POPUP 0 10\n* Once more.\n") + "[OUTTRO]\n* 12 10\n* End\n");
    const LessonRunState& r = lesson::LessonRun();
    ASSERT_EQ(State(), kLessonInstructions);
    EXPECT_EQ(r.highlightCount, 1);
    EXPECT_TRUE(lesson::LessonOnClick(5, 5));  // no trigger: the next step
    ASSERT_EQ(State(), kLessonInstructions);
    EXPECT_EQ(LastPopup().lines, std::vector<std::string>{"Press space.\n"});
    EXPECT_EQ(r.highlightCount, 1);
    EXPECT_EQ(r.slots[0], 0);
    EXPECT_TRUE(lesson::LessonOnClick(5, 5));
    ASSERT_EQ(State(), kLessonWaiting);
    EXPECT_TRUE(lesson::LessonOnKey(' '));  // done: the table cleared, then the success list
    ASSERT_EQ(State(), kLessonSuccess);
    EXPECT_EQ(r.highlightCount, 1);
    EXPECT_EQ(r.slots[0], -1);
    EXPECT_EQ(r.slots[1], 0);
    EXPECT_EQ(world.released, 1);
    EXPECT_TRUE(lesson::LessonOnClick(5, 5));  // the next step
    ASSERT_EQ(State(), kLessonInstructions);
    EXPECT_EQ(LastPopup().lines, std::vector<std::string>{"Once more.\n"});
    EXPECT_EQ(r.highlightCount, 1);
    EXPECT_EQ(r.slots[1], 0);
    EXPECT_TRUE(lesson::LessonOnClick(5, 5));
    EXPECT_TRUE(lesson::LessonOnKey(' '));
    EXPECT_EQ(world.released, 2);
    EXPECT_EQ(State(), kLessonOutroShown);
}

TEST_F(LessonRunnerTest, ReplayShowsOnlyTheInstructionPopups) {
    Open(Step("* SPACE_BAR\n", "! ARROW 2 1 3 3\n! POPUP 0 10\n* A\n! CENTER 1 1\n! POPUP 1 10\n* B\n"));
    EXPECT_FALSE(lesson::ReplayLessonInstructions());  // not waiting
    lesson::LessonOnClick(5, 5);
    lesson::LessonOnClick(300, 5);
    ASSERT_EQ(State(), kLessonWaiting);
    ASSERT_EQ(world.centred.size(), 1u);
    ASSERT_EQ(lesson::LessonRun().highlightCount, 1);
    const int taken = static_cast<int>(world.released);

    EXPECT_TRUE(lesson::ReplayLessonInstructions());
    EXPECT_EQ(State(), kLessonReplay);
    EXPECT_EQ(LastPopup().lines, std::vector<std::string>{"A\n"});
    EXPECT_TRUE(lesson::LessonOnClick(5, 5));
    EXPECT_EQ(LastPopup().lines, std::vector<std::string>{"B\n"});
    EXPECT_TRUE(lesson::LessonOnClick(300, 5));
    EXPECT_EQ(State(), kLessonWaiting);
    EXPECT_EQ(world.clockStarts, 2);
    EXPECT_EQ(world.centred.size(), 1u);  // the other actions are not played again
    EXPECT_EQ(lesson::LessonRun().highlightCount, 1);
    EXPECT_EQ(world.released, taken);
}

// The four popup corners of the view's inner rectangle (0, 0, 640, 480),
// each 400 x 180; a corner outside 0..3 opens at corner 0.
TEST_F(LessonRunnerTest, PopupCorners) {
    Open(Step("* SPACE_BAR\n", "! POPUP 0 10\n* a\n! POPUP 1 10\n* b\n! POPUP 2 10\n* c\n! POPUP 3 10\n* d\n"
                                "! POPUP -1 10\n* e\n"));
    std::vector<std::vector<int>> rects;
    for (int i = 0; i < 5; ++i) {
        ASSERT_EQ(State(), kLessonInstructions);
        rects.push_back(R(LastPopup().rect));
        const Rect at = lesson::LessonRun().popupRect;
        EXPECT_TRUE(lesson::LessonOnClick(at.right - 1, at.bottom - 1));
    }
    EXPECT_EQ(State(), kLessonWaiting);
    EXPECT_EQ(rects, (std::vector<std::vector<int>>{
                         {1, 1, 401, 181}, {236, 1, 636, 181}, {236, 296, 636, 476}, {1, 296, 401, 476}, {1, 1, 401, 181}}));
}

// Numbers of a script checked before use: a failing action is skipped.
TEST_F(LessonRunnerTest, ActionNumbersAreChecked) {
    Open(Step("* SPACE_BAR\n",
              "! ARROW 20 0 1 1\n! ARROW -1 0 1 1\n! ARROW 0 8 1 1\n! ARROW 0 -1 1 1\n! ARROW 0 2147483647 1 1\n! ARROW 0 0 30 1\n"
              "! ARROW 0 0 1 -1\n! ARROW_TEAM 0 0 2 0\n! ARROW_TEAM 0 0 0 4\n! CENTER 30 0\n! CENTER_TEAM 0 9\n"
              "! CENTER_TEAM -1 0\n! TEAM_FIRE 2 0 1 1\n! TEAM_HIDE 0 7 1 1\n! CHANGE_VL_CONTROL 2 1 1\n"
              "! CHANGE_VL_CONTROL 0 1 30\n! POPUP 7 10\n* Corner seven.\n"));
    EXPECT_EQ(lesson::LessonRun().highlightCount, 0);
    EXPECT_TRUE(world.centred.empty());
    EXPECT_TRUE(world.orders.empty());
    EXPECT_TRUE(world.control.empty());
    EXPECT_EQ(R(LastPopup().rect), (std::vector<int>{1, 1, 401, 181}));  // corner 0
}

TEST_F(LessonRunnerTest, ArrowsAndTheHighlightTable) {
    std::string actions;
    for (int slot = 0; slot < 12; ++slot) actions += "! ARROW " + std::to_string(slot) + " 1 2 3\n";
    actions += "! ARROW_HIGH 19 7 4 5\n! REMOVE_ARROW 0\n! ARROW_HIGH 19 7 4 5\n! ARROW_TEAM 5 0 1 2\n";
    Open(Step("* SPACE_BAR\n", actions));
    const LessonRunState& r = lesson::LessonRun();
    // Ten objects at most: slots 10, 11 and the first slot-19 arrow find the
    // table full; after slot 0 is released slot 19 gets its arrow; a second
    // arrow into slot 5 first releases the old one and points at team 2 of
    // side 1 (tile 112: column 22, row 3, element 5).
    EXPECT_EQ(r.highlightCount, 10);
    EXPECT_EQ(r.slotEnd, 20);
    EXPECT_EQ(r.slots[0], -1);
    EXPECT_EQ(r.slots[10], -1);
    EXPECT_EQ(r.slots[11], -1);
    ASSERT_GE(r.slots[19], 0);
    const SpriteObject* high = r.highlights[r.slots[19]];
    EXPECT_EQ(high->x, 256);
    EXPECT_EQ(high->y, 320);
    EXPECT_EQ(high->depthClass, 150);
    EXPECT_EQ(high->frame, 119);
    EXPECT_EQ(high->spriteSet, 3);
    const SpriteObject* team = r.highlights[r.slots[5]];
    EXPECT_EQ(team->x, 22 * 64 + 16 + 8);
    EXPECT_EQ(team->y, 3 * 64 + 16 + 8);
    EXPECT_EQ(team->depthClass, 0);
    lesson::AddLessonHighlights();
    EXPECT_EQ(world.overlays.size(), 10u);
    lesson::ClearLessonHighlights();
    EXPECT_EQ(r.highlightCount, 0);
    for (bool u : world.used) EXPECT_FALSE(u);
}

TEST_F(LessonRunnerTest, TeamOrdersAndSupportActions) {
    Open(Step("* SPACE_BAR\n",
              "! TEAM_FIRE 0 2 5 6\n! TEAM_FIRE 0 1 5 6\n! TEAM_MFAST 0 3 7 8\n! TEAM_SMOKE 0 2 1 2\n"
              "! TEAM_HIDE 0 0 3 4\n! BARRAGE_ACTIVE\n! AIR_STRIKE_ACTIVE\n! CHANGE_VL_CONTROL 1 12 13\n"
              "! ZOOM_ACTIVE\n! ZOOM_INACTIVE\n"));
    ASSERT_EQ(world.orders.size(), 5u);
    const int kinds[5] = {3, 3, 1, 4, 6}, commands[5] = {14, 14, 2, 15, 13}, markers[5] = {87, 88, 84, 90, 89};
    const int teams[5] = {2, 1, 3, 2, 0}, xs[5] = {320, 320, 448, 64, 192}, ys[5] = {384, 384, 512, 128, 256};
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(world.orders[i].kind, kinds[i]);
        EXPECT_EQ(world.orders[i].command, commands[i]);
        EXPECT_EQ(world.orders[i].marker, markers[i]);
        EXPECT_EQ(world.orders[i].team, teams[i]);
        EXPECT_EQ(world.orders[i].side, 0);
        EXPECT_EQ(world.orders[i].x, xs[i]);
        EXPECT_EQ(world.orders[i].y, ys[i]);
    }
    EXPECT_EQ(world.orders[4].direction, 3);  // TEAM_HIDE's third number: the facing too
    EXPECT_EQ(world.orders[2].modeA, 3);      // TEAM_MFAST: movement modes 3 and 0
    EXPECT_EQ(world.orders[2].modeB, 0);
    EXPECT_EQ(world.barrages, 1);
    EXPECT_EQ(world.airStrikes, 1);
    EXPECT_EQ(world.control, (std::vector<std::vector<int>>{{1, 12, 13}}));
    EXPECT_EQ(world.overviewButton, (std::vector<bool>{true, false}));
}

TEST_F(LessonRunnerTest, DeployLinesAreChecked) {
    lesson::OpenLessonScriptText(std::string(kTop) +
                                 "[DEPLOY]\n* 0 1 548 5 2\n* 2 0 1 5 0\n* 0 4 1 5 0\n* 0 0 900 5 0\n* 0 0 1 16 0\n"
                                 "* 0 0 1 5 8\n* 1 3 899 15 7\n");
    EXPECT_EQ(world.placed, (std::vector<std::vector<int>>{{0, 1, 548, 5, 2}, {1, 3, 899, 15, 7}}));
}

// The tick's completion 50 tenths after a support request: only a waiting
// step (or one whose instructions are replayed) is done.
TEST_F(LessonRunnerTest, CompleteLessonStepOnlyForAWaitingStep) {
    Open(Step("* BARRAGE 5 6\n", "! POPUP 0 10\n* Call it.\n", "! POPUP 0 10\n* Hit.\n"));
    lesson::CompleteLessonStep();
    EXPECT_EQ(State(), kLessonInstructions);
    lesson::LessonOnClick(5, 5);
    ASSERT_EQ(State(), kLessonWaiting);
    ASSERT_TRUE(lesson::ReplayLessonInstructions());
    const int closed = world.closed;
    lesson::CompleteLessonStep();
    EXPECT_EQ(world.closed, closed + 1);
    EXPECT_EQ(State(), kLessonSuccess);
    EXPECT_EQ(LastPopup().lines, std::vector<std::string>{"Hit.\n"});
}

// The order's end (or the tick's completion) that comes while the
// wrong-order list of a missed support point shows still completes the step:
// its popup is closed first, as during a replay.
TEST_F(LessonRunnerTest, CompletionDuringTheWrongOrderList) {
    Open(Step("* MOVE 0 1 11 17\n", "", "! POPUP 0 10\n* Arrived.\n", "! POPUP 1 10\n* Not there.\n"));
    ASSERT_EQ(State(), kLessonWaiting);
    ASSERT_TRUE(lesson::LessonCheckOrder(Order(0, 1, 704, 1088)));
    EXPECT_FALSE(lesson::LessonCheckSupportTarget(0, 0));  // 64 pixels from (0, 64)
    ASSERT_EQ(State(), kLessonWrongOrder);
    const int closed = world.closed;
    lesson::CompleteLessonStepForTeam(Order(0, 1, 0, 0));
    EXPECT_EQ(world.closed, closed + 1);
    EXPECT_EQ(State(), kLessonSuccess);
    EXPECT_EQ(LastPopup().lines, std::vector<std::string>{"Arrived.\n"});
    EXPECT_TRUE(lesson::LessonOnClick(5, 5));  // no further step: the end
    EXPECT_EQ(world.ended, 1);
}

// The controls reach the runner through the installed hooks.
TEST_F(LessonRunnerTest, HooksReachTheRunner) {
    Open(Step("* HIDE 0 1\n", "! POPUP 0 10\n* Hide.\n"));
    EXPECT_TRUE(LessonOnClick(900, 900));
    EXPECT_TRUE(LessonOnKey('x'));
    EXPECT_EQ(LessonFilterOrderMenu(&world.teams[0][1], 0xFF), 0);
    EXPECT_FALSE(LessonCheckSupportTarget(0, 0));
    EXPECT_TRUE(LessonOnClick(5, 5));
    EXPECT_EQ(LessonFilterOrderMenu(&world.teams[0][1], 0xFF), 0x40);
}

// The game's world on a fixture battle (12 x 12 tiles, 4 x 4 control cells).
class LessonRunnerGameWorldTest : public ::testing::Test {
protected:
    void SetUp() override { InstallLessonRunner(nullptr); }
    void TearDown() override {
        lesson::CloseLessonScript();
        InstallLessonOrderServices(nullptr);
        ResetLessonHooks();
    }
    battletest::BattleFixture f;
};

// A deploy line's facing is the one the team and its men keep (the placing
// itself turns a team toward the enemy).
TEST_F(LessonRunnerGameWorldTest, DeployLinesKeepTheirFacing) {
    f.AddTeam(0, battletest::kTRifleSquad);
    f.AddTeam(0, battletest::kTMGTeam);
    f.Build();
    ASSERT_EQ(f.Place(0, 0, 5 * 12 + 5), 1);
    ASSERT_EQ(f.Place(0, 1, 5 * 12 + 8), 1);
    lesson::OpenLessonScriptText(std::string(kTop) + "[DEPLOY]\n* 0 0 98 5 3\n* 0 1 100 6 6\n");
    EXPECT_EQ(f.Team(0, 0).destTile, 98);
    EXPECT_EQ(f.Team(0, 0).facing, 3);
    EXPECT_EQ(f.Member(0, 0, 0).facing, 3);
    EXPECT_EQ(f.Team(0, 1).destTile, 100);
    EXPECT_EQ(f.Team(0, 1).facing, 6);
    EXPECT_EQ(f.Member(0, 1, 0).facing, 6);
}

// CHANGE_VL_CONTROL gives the cell of tile (4, 5) to side 1 alone and scores
// the victory locations again, storing their holders and points.
TEST_F(LessonRunnerGameWorldTest, ChangeVlControlStoresTheHolders) {
    GameState* gs = GameStateHolder::Current();
    ASSERT_NE(gs, nullptr);
    std::string error;
    if (!IsResourceLibraryLoaded()) {  // the notice the first frame logs
        ASSERT_TRUE(LoadResourceFile(std::string(VARNOK_GAME_DIR) + "/" + kResourceFileName, &error)) << error;
    }
    int32_t values[kMapZones];
    std::copy(std::begin(MapZoneValueTable[0]), std::end(MapZoneValueTable[0]), values);
    for (int z = 0; z < kMapZones; ++z) MapZoneValueTable[0][z] = 0;
    MapZoneValueTable[0][0] = 100;
    gs->battle.mapIndex = 0;
    gs->battleStatus = 1;
    gs->campaign.zoneOwner[0].emplace();
    gs->campaign.zoneOwner[0]->fill(255);
    gs->battle.zones[0].column = 1;
    gs->battle.zones[0].row = 1;
    ControlCellAtCell(1, 1)->sideFlag[0] = 1;

    lesson::OpenLessonScriptText(std::string(kTop) + Step("* SPACE_BAR\n", "! CHANGE_VL_CONTROL 1 4 5\n"));
    lesson::LessonFirstFrame();
    std::copy(std::begin(values), std::end(values), MapZoneValueTable[0]);
    EXPECT_EQ(ControlCellAtCell(1, 1)->sideFlag[0], 0);
    EXPECT_EQ(ControlCellAtCell(1, 1)->sideFlag[1], 1);
    EXPECT_EQ((*gs->campaign.zoneOwner[0])[0], 1);
    EXPECT_EQ(gs->campaign.statsA[1].currentPoints, 10);
    EXPECT_EQ(gs->campaign.statsA[0].currentPoints, 0);
}

}  // namespace
