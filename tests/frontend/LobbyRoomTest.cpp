// The lobby screen's rules without drawing: panel states, challenge buttons,
// list positions, the game room's texts and the balance bar's parts.
#include "frontend/LobbyRoom.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

namespace {

// Gathers the enabled ids into a set, so that comparing it with the expected set catches a gadget
// enabled by mistake as well as one left disabled.
std::set<int> EnabledIds(const LobbyPanelGadgets& g) {
    std::set<int> out;
    for (int id = 0; id < kLobbyLayoutCount; ++id)
        if (g.Enabled(id)) out.insert(id);
    return out;
}

// Each slot gets a different short marker, so an expectation shows which slot was picked. In
// screen, items 0 to 4 are the timer texts, 5 is the direct link and 6 the routed one.
LobbyRoomStrings Strings() {
    LobbyRoomStrings s;
    s.endOnMorale = "morale";
    s.timerLabel = "timer:";
    s.suddenDeath = "sd";
    s.suddenDeathWarning = "sdw";
    s.strength = {"S0", "S1", "S2", "S3", "S4"};
    s.screen = {"t0", "t1", "t2", "t3", "t4", "direct", "routed"};
    return s;
}

}  // namespace

TEST(LobbyRoom, PanelStatesEnableTheirGadgets) {
    const std::set<int> lobby = {0, 7, 8, 9, 28, 29, 31, 32, 33, 34, 35, 36};
    const struct {
        const char* name;
        // In order: the panel, whether this player hosts, whether the set-up has arrived, the
        // other player's screen mode, and the two ready flags. The lobby row has both ready flags
        // set, yet id 1 must stay disabled there, because the flags count in the room panel alone.
        LobbyPanelInputs in;
        std::set<int> enabled;
    } cases[] = {
        {"none", {kPanelNone, false, false, 6, {1, 1}}, {0}},
        {"lobby", {kPanelLobby, true, true, 6, {1, 1}}, lobby},
        {"waiting", {kPanelWaiting, true, false, 6, {0, 0}}, {0}},
        {"host, peer in the lobby, nobody ready", {kPanelRoom, true, false, 6, {0, 0}}, {0, 2, 3, 4, 9}},
        {"host, peer on the set-up screen, one ready", {kPanelRoom, true, false, 8, {1, 0}}, {0, 2, 3, 4, 9}},
        {"host, both ready", {kPanelRoom, true, false, 6, {1, 1}}, {0, 1, 2, 3, 4, 9}},
        {"host, peer in a battle, both ready", {kPanelRoom, true, false, 10, {1, 1}}, {0, 1, 2, 3, 9}},
        {"joiner without the set-up", {kPanelRoom, false, false, 6, {1, 1}}, {0, 2, 9}},
        {"joiner with the set-up, host choosing", {kPanelRoom, false, true, 8, {0, 0}}, {0, 2, 4, 9}},
        {"joiner with the set-up, host in the main menu", {kPanelRoom, false, true, 5, {0, 0}}, {0, 2, 9}},
    };
    for (const auto& c : cases) {
        // In the room panel id 1 needs a host and both ready flags. Id 4 also depends on the other
        // player's screen: a host has it for modes 6 and 8 but not 10, a joiner with the set-up
        // has it for 8 but not 5.
        const LobbyPanelGadgets g = LobbyPanelGadgetsFor(c.in);
        EXPECT_EQ(EnabledIds(g), c.enabled) << c.name;
        EXPECT_EQ(g.linkKindHidden, c.in.state == kPanelLobby) << c.name;
        EXPECT_EQ(g.readyOff, c.in.state == kPanelRoom) << c.name;
    }
}

TEST(LobbyRoom, ShadeRectanglesByPanel) {
    // The design rectangle starts at 100, 50 instead of the origin, so a shade that ignored this
    // offset would fail.
    const Rect design{100, 50, 1124, 818};
    const Rect scroll{773, 140, 789, 428};
    const Rect choose{800, 512, 951, 558};
    const struct {
        int state;
        Rect shade;
    } cases[] = {{kPanelNone, {0, 0, 0, 0}},
                 {kPanelLobby, {790, 50, 1124, 818}},
                 {kPanelWaiting, {100, 50, 1124, 818}},
                 {kPanelRoom, {100, 50, 799, 818}}};
    for (const auto& c : cases) {
        // The shade stops one pixel short of what must stay visible. In the lobby it starts at
        // scroll.right + 1 = 790, and in a room it ends at choose.left - 1 = 799. Top and bottom
        // come from the design rectangle in each shaded case.
        const Rect r = LobbyShadeRect(c.state, design, scroll, choose);
        EXPECT_EQ(r.left, c.shade.left) << c.state;
        EXPECT_EQ(r.top, c.shade.top) << c.state;
        EXPECT_EQ(r.right, c.shade.right) << c.state;
        EXPECT_EQ(r.bottom, c.shade.bottom) << c.state;
    }
}

TEST(LobbyRoom, ChallengeButtons) {
    const struct {
        const char* name;
        int state;
        bool selected;
        int32_t id;
        bool on;
    } cases[] = {
        {"another user", kPanelLobby, true, 7, true},
        {"no row", kPanelLobby, false, 7, false},
        {"the own row", kPanelLobby, true, 3, false},
        {"an id below 1", kPanelLobby, true, 0, false},
        {"a negative id", kPanelLobby, true, -2, false},
        {"waiting", kPanelWaiting, true, 7, false},
        {"in a room", kPanelRoom, true, 7, false},
    };
    // The last argument, 3, is the player's own id. The buttons need the lobby panel, a selected
    // row and an id of at least 1 that differs from it.
    for (const auto& c : cases) EXPECT_EQ(ChallengeButtonsEnabled(c.state, c.selected, c.id, 3), c.on) << c.name;
}

TEST(LobbyRoom, ListPositions) {
    // Showing a row (9 visible rows).
    const struct {
        int top, row;
        LobbyListPosition want;
    } shown[] = {{5, 2, {2, 2}}, {5, 5, {5, 5}}, {5, 13, {13, 5}}, {5, 14, {14, 6}}, {0, 30, {30, 22}}};
    for (const auto& c : shown) {
        LobbyListPosition p{0, c.top};
        // The list scrolls no further than needed. From top 5 the 9 rows shown are 5 to 13, so row
        // 13 leaves the top alone and row 14 moves it to 14 - 8 = 6. A row above the top becomes
        // the new top.
        ShowListRow(&p, c.row, 9);
        EXPECT_EQ(p.selected, c.want.selected) << c.row;
        EXPECT_EQ(p.top, c.want.top) << "row " << c.row << " is the last one shown";
    }
    // After a rebuild of `count` rows (23 visible).
    const struct {
        LobbyListPosition before;
        int count;
        LobbyListPosition after;
    } rebuilt[] = {
        {{5, 0}, 3, {2, 0}},     // the selection within the rows
        {{0, 10}, 30, {0, 7}},   // the last page full
        {{4, 10}, 0, {0, 0}},    // an empty list
        {{-3, -2}, 5, {0, 0}},   // never below 0
        {{40, 20}, 50, {40, 20}},
    };
    for (const auto& c : rebuilt) {
        LobbyListPosition p = c.before;
        // The selection is held to count - 1 and the top to count - 23, both at least 0. With 30
        // rows a top of 10 becomes 7; with 50 rows the limit is 27, so 20 stays.
        ClampListPosition(&p, c.count, 23);
        EXPECT_EQ(p.selected, c.after.selected) << c.count;
        EXPECT_EQ(p.top, c.after.top) << c.count;
    }
    EXPECT_EQ(ListScrollRange(30, 23), 7);
    EXPECT_EQ(ListScrollRange(3, 23), 0);
}

TEST(LobbyRoom, RoomTextsFollowTheLocalSideAndTheMirrorFlag) {
    GameRoomRecord room;
    std::strcpy(room.fileName, "Village Skirmish");
    std::strcpy(room.playerName[0], "Ann");
    std::strcpy(room.playerName[1], "Bob");
    // The record is indexed by side, not by column, and the two sides differ in every value, so a
    // column that mixes them shows up.
    room.strength[0] = 1;
    room.strength[1] = 4;
    room.handicap[0] = 100;
    room.handicap[1] = 35;
    room.endOnMorale = 1;
    room.timerValue = 27000;
    room.endKind = 2;
    const struct {
        bool mirror;
        int local;
        const char* left;  // name, strength and handicap of the left column
        const char* leftStrength;
        const char* leftHandicap;
        const char* right;
        int flags[2];
        int header;
    } cases[] = {
        {false, 0, "Ann", "S1", "100%", "Bob", {0, 1}, 0},
        {false, 1, "Ann", "S1", "100%", "Bob", {0, 1}, 1},
        {true, 0, "Bob", "S4", "35%", "Ann", {1, 0}, 0},
        {true, 1, "Bob", "S4", "35%", "Ann", {1, 0}, 1},
    };
    for (const auto& c : cases) {
        // The mirror flag swaps name, strength, handicap and flag between the columns. The local
        // side leaves the columns alone and changes just the header frame.
        const LobbyRoomTexts t = BuildLobbyRoomTexts(room, c.local, c.mirror, true, true, Strings());
        const std::string at = std::string(c.mirror ? "mirror " : "") + std::to_string(c.local);
        EXPECT_EQ(t.text[kLobbyNameLeft], c.left) << at;
        EXPECT_EQ(t.text[kLobbyNameRight], c.right) << at;
        EXPECT_EQ(t.text[kLobbyStrengthLeft], c.leftStrength) << at;
        EXPECT_EQ(t.text[kLobbyHandicapLeft], c.leftHandicap) << at;
        EXPECT_EQ(t.flagFrame[0], c.flags[0]) << at;
        EXPECT_EQ(t.flagFrame[1], c.flags[1]) << at;
        EXPECT_EQ(t.headerFrame, c.header) << at;
    }
    // The two flags after the mirror flag choose the direct link text and show the room; false for
    // the first gives "routed".
    const LobbyRoomTexts t = BuildLobbyRoomTexts(room, 0, false, false, true, Strings());
    EXPECT_EQ(t.text[kLobbyFileName], "Village Skirmish");
    EXPECT_EQ(t.text[kLobbyEndMorale], "morale");
    EXPECT_EQ(t.text[kLobbyTimerLabel], "timer:");
    EXPECT_EQ(t.text[kLobbyTimerValue], "t3");
    EXPECT_EQ(t.text[kLobbyEndKind], "sdw");
    EXPECT_EQ(t.text[kLobbyLinkKind], "routed");
    for (int id = 10; id <= 27; ++id) {
        // The two flags carry frames instead of texts and were checked through flagFrame above.
        if (id != kLobbyFlagLeft && id != kLobbyFlagRight) EXPECT_TRUE(t.shown[static_cast<size_t>(id)]) << id;
    }

    // Hidden: negative and out-of-range values, no timer, end kinds 0 and 3;
    // and the whole room when it is not shown.
    room.strength[0] = -1;
    // There are five strength names, 0 to 4, so 5 is the first value past the end.
    room.strength[1] = 5;
    // Only side 0 loses its handicap. Side 1 keeps 35, and its text must still show below, which
    // proves that fields are hidden one by one.
    room.handicap[0] = -1;
    room.timerValue = 0;
    room.endOnMorale = 0;
    for (int kind : {0, 3}) {
        room.endKind = kind;
        const LobbyRoomTexts h = BuildLobbyRoomTexts(room, 0, false, true, true, Strings());
        for (int id : {kLobbyStrengthLeft, kLobbyStrengthRight, kLobbyHandicapLeft, kLobbyEndMorale, kLobbyTimerLabel,
                       kLobbyTimerValue, kLobbyEndKind})
            EXPECT_FALSE(h.shown[static_cast<size_t>(id)]) << id;
        EXPECT_TRUE(h.shown[kLobbyHandicapRight]);
        EXPECT_EQ(h.text[kLobbyLinkKind], "direct");
    }
    // With the room not shown, even the values that are still valid, such as the handicap of 35,
    // must be hidden.
    const LobbyRoomTexts off = BuildLobbyRoomTexts(room, 0, false, true, false, Strings());
    for (int id : {10, 11, 14, 16, 17, 19, 20, 22, 23, 24, 25, 26, 27}) EXPECT_FALSE(off.shown[static_cast<size_t>(id)]) << id;
}

TEST(LobbyRoom, TimerTextsAndBalanceBarParts) {
    const struct {
        int32_t value;
        int item;
    } timers[] = {{9000, 0}, {12000, 1}, {18000, 2}, {27000, 3}, {36000, 4}, {36001, 0}, {-12000, 0}};
    // Only exact values match: 36001 gives item 0, not the nearby 4. Item 0 thus stands both for
    // 9000 and for an unknown value.
    for (const auto& c : timers) EXPECT_EQ(TimerTextItem(c.value), c.item) << c.value;

    const struct {
        int level;
        // The split is 203 * level / 20, rounded down: level 1 gives 10.15, so 10, and level 19
        // gives 192.85, so 192. Levels outside 0 to 20 are held to the ends.
        int split;
    } bars[] = {{0, 0}, {1, 10}, {10, 101}, {19, 192}, {20, 203}, {-5, 0}, {25, 203}, {-2147483647 - 1, 0}};
    for (const auto& c : bars) {
        Rect left{}, right{};
        // The lowest int must be clamped before it is multiplied by the width, since the product
        // would overflow.
        BalanceBarParts(203, 21, c.level, &left, &right);
        EXPECT_EQ(left.right, c.split) << c.level;
        // Both parts share the split, so the bar has neither a gap nor an overlap, even when one
        // part is empty at level 0 or 20.
        EXPECT_EQ(right.left, c.split) << c.level;
        EXPECT_EQ(left.left, 0);
        EXPECT_EQ(right.right, 203);
        EXPECT_EQ(right.bottom, 21);
    }
}
