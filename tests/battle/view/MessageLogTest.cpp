// The battle's message log (limit, sequence numbers, scroll limits, rows and
// row clicks, the guard for a log without a row picture), the text log (its
// 128-byte limit, rotation and expiry), the chat line (its 90-byte limit,
// Enter, '~', Backspace and keys that do not print) and the text helpers
// (word breaks, fitting a text to a width with the ellipsis).
#include "battle/view/MessageLog.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "../../gfx/DrawingFixture.h"
#include "battle/map/BattleMap.h"
#include "battle/map/MapServiceHooks.h"
#include "battle/units/BattleRecords.h"
#include "battle/view/BattleScreen.h"
#include "battle/view/BattleView.h"
#include "battle/view/FrontEndServices.h"
#include "battle/view/ViewHooks.h"
#include "battle/view/ViewState.h"
#include "core/InputState.h"
#include "core/ResourceLibrary.h"
#include "gfx/DrawRecorder.h"
#include "gfx/GraphicsPort.h"
#include "sound/SoundThread.h"
#include "ui/Gadget.h"
#include "ui/GadgetBank.h"
#include "ui/GadgetSet.h"
#include "ui/PointerMode.h"
#include "ui/ScreenManager.h"

namespace {

// Filled by the observer that SetUp installs, in the order the sounds are played. Tests compare
// the whole vector, so an extra or missing sound fails as surely as a wrong id.
std::vector<int32_t> gLogSounds;

// Walks from At(0), the newest message, so a log in order gives falling numbers: after messages 1,
// 2, 3 the result is {3, 2, 1}.
std::vector<int> Sequences(const MessageLog& log) {
    std::vector<int> out;
    for (int i = 0; i < log.Count(); ++i) out.push_back(log.At(i)->sequence);
    return out;
}

// The battle log, its sequence counter and the pointer mode outlive a single test, so both SetUp
// and TearDown reset them. Without that, expected sequence numbers would depend on which tests ran
// before.
class MessageLogTest : public ::testing::Test {
protected:
    void SetUp() override {
        FreeMessageLog();
        // The counter is reset apart from the log because it does not belong to it: a message
        // takes a number even while no log exists.
        ResetLogSequence();
        ClearPointerMode();
        gLogSounds.clear();
        SetSoundEffectObserverForTests([](int32_t id) { gLogSounds.push_back(id); });
    }
    void TearDown() override {
        // The observer would otherwise stay installed and go on filling gLogSounds during tests
        // that do not use this fixture.
        SetSoundEffectObserverForTests(nullptr);
        FreeMessageLog();
        ResetLogSequence();
        ClearPointerMode();
    }
};

}  // namespace

TEST_F(MessageLogTest, TheTenthMessagePushesOutTheFirst) {
    CreateBattleMessageLog(Rect{0, 0, 300, 72});
    for (int i = 1; i <= 10; ++i) AddLogMessage(nullptr, ("m" + std::to_string(i)).c_str(), "", -1, 0);
    const MessageLog& log = *BattleMessageLog();
    // Ten messages into a log of nine: number 1 falls off the old end and index 8, the last, holds
    // "m2". The numbers are not dealt out again after the drop.
    EXPECT_EQ(Sequences(log), (std::vector<int>{10, 9, 8, 7, 6, 5, 4, 3, 2}));
    EXPECT_EQ(log.At(8)->firstText, "m2");
    EXPECT_EQ(GetLogMessageCount(), 9);
}

TEST_F(MessageLogTest, AMessageWithoutALogOnlyTakesASequenceNumber) {
    // No log exists yet, so the text is lost and none is created, but the counter still moves to
    // 1. The next message therefore gets 2.
    AddNoticeLogMessage("lost", "");
    EXPECT_EQ(BattleMessageLog(), nullptr);
    CreateBattleMessageLog(Rect{0, 0, 300, 72});
    AddNoticeLogMessage("kept", "");
    EXPECT_EQ(Sequences(*BattleMessageLog()), (std::vector<int>{2}));
}

TEST_F(MessageLogTest, ColoursTextsAndTeamsOfTheThreeForms) {
    CreateBattleMessageLog(Rect{0, 0, 300, 72});
    // The second colour by style; a style outside 0..4 takes colour 93.
    const struct {
        // Styles 0 to 4 each have their own second colour. -1 and 5 lie just outside that range on
        // either side and share the fallback 93; the first colour stays 249 throughout.
        int style, colour;
    } styles[] = {{0, 24}, {1, 40}, {2, 56}, {3, 88}, {4, 249}, {-1, 93}, {5, 93}};
    for (const auto& s : styles) {
        AddLogMessage(nullptr, "a", "b", 0, s.style);
        EXPECT_EQ(BattleMessageLog()->At(0)->secondColour, s.colour) << s.style;
        EXPECT_EQ(BattleMessageLog()->At(0)->firstColour, 249) << s.style;
    }
    // 100 characters, longer than a message keeps: the text is cut to 79 rather than refused. The
    // same string tests the second text further down.
    const std::string longText(100, 'x');
    AddNoticeLogMessage(longText.c_str(), "note");
    const LogMessage* m = BattleMessageLog()->At(0);
    EXPECT_EQ(m->firstText, std::string(79, 'x'));
    EXPECT_EQ(m->secondText, "note");
    // A notice has the second colour of style 3, and side and team -1 mark it as belonging to
    // nobody.
    EXPECT_EQ(m->secondColour, 88);
    EXPECT_EQ(m->side, -1);
    EXPECT_EQ(m->teamId, -1);

    BattleTeam team;
    team.side = 1;
    team.id = 7;
    std::snprintf(team.displayName, sizeof team.displayName, "%s", "Second Squad");
    AddTeamLogMessage(team, "moving", 2);
    // At(0) is fetched again after the add because the new message has taken index 0.
    m = BattleMessageLog()->At(0);
    EXPECT_EQ(m->firstText, "Second Squad");
    EXPECT_EQ(m->secondText, "moving");
    EXPECT_EQ(m->side, 1);
    EXPECT_EQ(m->teamId, 7);
    EXPECT_EQ(m->secondColour, 56);
    // Seven messages from the style loop, one notice and this one make nine.
    EXPECT_EQ(m->sequence, 9);

    // The strategic screen's form: colours 248 and 249, no number.
    MessageLog strategic(0, 0, 300, 72, -1, 64);
    // The arguments are side, unit id and the two texts. This form leaves the sequence at 0, and
    // the second text is cut to 79 characters as well.
    strategic.AddMessage(0, 12, "Unit", longText.c_str());
    EXPECT_EQ(strategic.At(0)->firstColour, 248);
    EXPECT_EQ(strategic.At(0)->secondColour, 249);
    EXPECT_EQ(strategic.At(0)->sequence, 0);
    EXPECT_EQ(strategic.At(0)->teamId, 12);
    EXPECT_EQ(strategic.At(0)->secondText.size(), 79u);
}

TEST_F(MessageLogTest, RadioMessagesOfOwnAndSurrenderedTeams) {
    std::string error;
    // The library is loaded only if an earlier test has not done so already. A failed load ends
    // the test here with the loader's error text.
    if (!IsResourceLibraryLoaded())
        ASSERT_TRUE(LoadResourceFile(std::string(VARNOK_GAME_DIR) + "/" + kResourceFileName, &error)) << error;
    // Makes side 1 the player's own, so the table's side 0 rows are the enemy's.
    CurrentBattleUnits().battle.localSide = 1;
    CreateBattleMessageLog(Rect{0, 0, 300, 72});
    // (side, status, logged second text; none when empty)
    const struct {
        // An own team is logged unchanged whatever its status. A team of the other side is heard
        // only with status 2, and then with the prefix; with status 0 it adds nothing.
        int side, status;
        const char* logged;
    } cases[] = {{1, 0, "Under fire"}, {1, 2, "Under fire"}, {0, 0, ""}, {0, 2, "(Surrendered) Under fire"}};
    for (const auto& c : cases) {
        BattleTeam team;
        team.side = static_cast<int8_t>(c.side);
        team.status = c.status;
        team.id = 4;
        std::snprintf(team.displayName, sizeof team.displayName, "%s", "Gun Team");
        // At most three of the four cases add a message, so the log never reaches its limit of
        // nine. An unchanged count therefore really means that nothing was added.
        const int before = BattleMessageLog()->Count();
        LogTeamRadioMessage(team, "Under fire", 3);
        if (c.logged[0] == '\0') {
            EXPECT_EQ(BattleMessageLog()->Count(), before) << c.side << " " << c.status;
            continue;
        }
        const LogMessage* m = BattleMessageLog()->At(0);
        EXPECT_EQ(m->firstText, "Gun Team");
        EXPECT_EQ(m->secondText, c.logged) << c.side << " " << c.status;
        EXPECT_EQ(m->secondColour, 88);
    }
    CurrentBattleUnits().battle.localSide = 0;
}

TEST_F(MessageLogTest, ScrollLimits) {
    CreateBattleMessageLog(Rect{0, 0, 300, 72});
    for (int i = 0; i < 6; ++i) AddNoticeLogMessage("n", "");
    // (up, ctrl, offset after): with 6 messages the offset stops at 2.
    const struct {
        // The highest offset is the message count less four, here 6 - 4 = 2. Ctrl moves by three
        // and is held at both ends: up from 0 stops at 2, down from 2 stops at 0.
        bool up, ctrl;
        int offset;
    } steps[] = {{true, false, 1}, {true, false, 2}, {true, false, 2}, {false, false, 1}, {false, false, 0},
                 {false, false, 0}, {true, true, 2}, {false, true, 0}, {true, false, 1}, {false, true, 0}};
    for (const auto& s : steps) {
        if (s.up) ScrollLogUp(s.ctrl);
        else ScrollLogDown(s.ctrl);
        EXPECT_EQ(GetLogScroll(), s.offset);
    }
    // Moves the offset off 0, so that the reset by the next message can be seen.
    ScrollLogUp(false);
    ASSERT_EQ(GetLogScroll(), 1);
    // Reading the flag clears it, so one change is reported once; the second call finds nothing
    // new.
    EXPECT_TRUE(TakeMessageLogChanged());
    EXPECT_FALSE(TakeMessageLogChanged());
    AddNoticeLogMessage("new", "");  // every new message shows the newest again
    EXPECT_EQ(GetLogScroll(), 0);
    EXPECT_TRUE(TakeMessageLogChanged());

    FreeMessageLog();
    CreateBattleMessageLog(Rect{0, 0, 300, 72});
    // Exactly four messages make the highest offset 4 - 4 = 0, so neither form of scrolling up may
    // move the log.
    for (int i = 0; i < 4; ++i) AddNoticeLogMessage("n", "");
    ScrollLogUp(true);
    ScrollLogUp(false);
    EXPECT_EQ(GetLogScroll(), 0);
}

TEST_F(MessageLogTest, RowClicksByRow) {
    CurrentBattleUnits().battle.localSide = 0;
    // The numbers are left, top, width and height, not two corners: the log covers x 10 to 209 and
    // y 100 to 171, which is what the click table probes.
    MessageLog log(10, 100, 200, 72, -1, 9);
    // No gadget bank is loaded here, so the row size that the row picture would supply is set by
    // hand. Without it the row height is 0 and no click is taken.
    log.rowRect = Rect{0, 0, 200, 24};
    for (int id : {3, 4, 5}) {
        LogMessage m;
        m.side = 0;
        m.teamId = id;
        log.Append(m);
    }
    // The messages were appended with no rectangle of their own; Append gives them the log's row
    // size.
    EXPECT_EQ(RectHeight(log.At(0)->rowRect), 24);
    // Rows of 24 from the bottom (172): row 0 is 148..171 and shows the newest.
    const struct {
        // The left and top edges belong to the log, the right and bottom edges do not: 209 is
        // taken and 210 is not, 100 is taken and 172 is not. 147 is the lowest line of row 1 and
        // 100 the highest of row 2.
        int x, y;
        bool taken;
    } clicks[] = {{10, 171, true}, {10, 148, true}, {209, 147, true}, {10, 100, true},
                  {9, 150, false}, {210, 150, false}, {10, 99, false}, {10, 172, false}};
    for (const auto& c : clicks) EXPECT_EQ(log.ClickRow(c.x, c.y, 0), c.taken) << c.x << "," << c.y;
    // One 'I' for each of the four clicks that were taken; the four misses are silent.
    EXPECT_EQ(gLogSounds, std::vector<int32_t>(4, 'I'));
    // Past the last message nothing is selected.
    gLogSounds.clear();
    // With offset 1, row k shows message k + 1. y 100 is row 2 and would need message 3, but the
    // log holds 0 to 2. y 124 is row 1 and shows message 2, the oldest.
    EXPECT_FALSE(log.ClickRow(10, 100, 1));
    EXPECT_TRUE(log.ClickRow(10, 124, 1));
    // Messages of the other side or without a team say nothing.
    LogMessage other;
    // After both appends the notice is in row 0 and this message in row 1. Clicks on them are
    // still taken, so the single 'I' expected below comes from the earlier click at y 124.
    other.side = 1;
    other.teamId = 2;
    log.Append(other);
    LogMessage notice;
    log.Append(notice);
    EXPECT_TRUE(log.ClickRow(10, 171, 0));
    EXPECT_TRUE(log.ClickRow(10, 147, 0));
    EXPECT_EQ(gLogSounds, (std::vector<int32_t>{'I'}));
    // Nothing while a push button holds the pointer.
    SetPointerMode(1);
    EXPECT_FALSE(log.ClickRow(10, 171, 0));
}

TEST_F(MessageLogTest, OnTheBattleScreenARowSelectsItsTeam) {
    BattleMap map;
    // The map and units are locals of this test, so the earlier pointers are kept and put back at
    // the end; otherwise the globals would point at dead objects.
    BattleMap* previousMap = SetCurrentBattleMap(&map);
    InitEmptyMap(map, 30, 30);
    BattleUnits units;
    BattleUnits* previousUnits = SetCurrentBattleUnits(&units);
    SideUnits& own = units.sides[0];
    own.teams.resize(4);
    own.teamsInUse = 3;  // slot 3 is beyond the teams in use
    for (int t = 0; t < 4; ++t) {
        BattleTeam& team = own.teams[static_cast<size_t>(t)];
        team.id = static_cast<int16_t>(t);
        team.side = 0;
        team.teamClass = 0;
        team.status = t == 1 ? 2 : 0;  // team 1 is not usable
        team.data.teamType = 1;
        // Row 5 of a map 30 tiles wide, at columns 5, 7, 9 and 11, so no two teams share a tile.
        team.tile = static_cast<int16_t>(5 * 30 + 5 + 2 * t);
        team.element = 5;
    }
    units.battle.localSide = 0;
    // The screen mode decides what a row click does: here it selects a team, outside the battle
    // screen it goes to the strategic hook instead.
    SetScreenMode(kScreenModeBattle);
    gLogSounds.clear();
    // 96 pixels give four rows of 24. y 90 is row 0 (team 2), y 60 row 1 (team 1) and y 30 row 2
    // (team 3).
    MessageLog log(0, 0, 200, 96, -1, 9);
    log.rowRect = Rect{0, 0, 200, 24};
    for (int id : {3, 1, 2}) {  // rows 0..2 from the bottom: teams 2, 1, 3
        LogMessage m;
        m.side = 0;
        m.teamId = id;
        log.Append(m);
    }
    // (row's y, the selected team's id afterwards; -1 none). A plain click
    // takes an own team that is not usable too: it becomes the selected team.
    const struct {
        // Team 3 is beyond the teams in use, so a click on its row selects nobody and leaves an
        // existing selection alone: the second y 30 still finds team 2 selected.
        int y, selected;
    } rows[] = {{30, -1}, {60, 1}, {90, 2}, {30, 2}, {60, 1}};
    for (const auto& r : rows) {
        EXPECT_TRUE(log.ClickRow(10, r.y, 0));
        const BattleTeam* selected = GetSelectedTeam();
        EXPECT_EQ(selected != nullptr ? selected->id : -1, r.selected) << r.y;
    }
    // Five clicks, five sounds: the two on team 3's row play theirs too, although they select
    // nothing.
    EXPECT_EQ(gLogSounds, std::vector<int32_t>(5, 'I'));
    // Drops the selection while the local units still exist, before the previous ones are put
    // back.
    DeselectTeam();
    ResetScreenManagerForTests();
    SetCurrentBattleUnits(previousUnits);
    SetCurrentBattleMap(previousMap);
}

namespace {
// The unit ids passed to the strategicSelectUnit hook, in call order.
std::vector<int> gStrategicUnits;
}

TEST_F(MessageLogTest, OutsideTheBattleScreenTheStrategicScreenSelectsTheUnit) {
    // Leaves battle mode, should an earlier test have set it. The assertion below guards the
    // premise, since in battle mode the hook would not be the path under test.
    ResetScreenManagerForTests();
    ASSERT_NE(GetScreenMode(), kScreenModeBattle);
    CurrentBattleUnits().battle.localSide = 1;
    gStrategicUnits.clear();
    struct ViewHooks hooks;
    hooks.strategicSelectUnit = [](int unitId) { gStrategicUnits.push_back(unitId); };
    InstallViewHooks(hooks);
    MessageLog log(0, 0, 200, 72, -1, 64);
    log.rowRect = Rect{0, 0, 200, 24};
    // Rows from the bottom: (side 1, unit 40), (side 0, unit 5), (side 1, no unit).
    log.AddMessage(1, -1, "a", "");
    log.AddMessage(0, 5, "b", "");
    log.AddMessage(1, 40, "c", "");
    // y 60, 40 and 10 fall in rows 0, 1 and 2. All three clicks are taken, but only unit 40 has
    // both the local side and a valid id, so the hook and the sound come once.
    for (int y : {60, 40, 10}) EXPECT_TRUE(log.ClickRow(10, y, 0)) << y;
    EXPECT_EQ(gStrategicUnits, (std::vector<int>{40}));
    EXPECT_EQ(gLogSounds, (std::vector<int32_t>{'I'}));
    ResetViewHooks();
    CurrentBattleUnits().battle.localSide = 0;
}

TEST_F(MessageLogTest, WithoutARowPictureNoRowsAreDrawnOrClicked) {
    MessageLog log(0, 0, 200, 72, -1, 9);
    // Checks the premise first: with a row picture loaded the rows would have a height and the
    // rest of the test would prove nothing.
    ASSERT_EQ(log.RowHeight(), 0);
    LogMessage m;
    m.side = 0;
    m.teamId = 1;
    m.firstText = "x";
    // The message has an own team and a text, so an empty recording and a refused click can only
    // come from the missing row height.
    log.Append(m);
    DrawRecorder recorder;
    InstallDrawRecorder(&recorder);
    log.Draw(0);  // returns: no row of height 0 is laid
    InstallDrawRecorder(nullptr);
    EXPECT_TRUE(recorder.Records().empty());
    EXPECT_FALSE(log.ClickRow(10, 10, 0));
}

TEST_F(MessageLogTest, PanelPressesWithModifiersAreTakenButSelectNothing) {
    CurrentBattleUnits().battle.localSide = 0;
    const Rect panel{0, 0, 200, 72};
    CreateBattleMessageLog(panel);
    BattleMessageLog()->rowRect = Rect{0, 0, 200, 24};
    LogMessage m;
    m.side = 0;
    m.teamId = 1;
    BattleMessageLog()->Append(m);
    // x 200 is the panel's right edge, which is already outside, so the press is left for others
    // to handle.
    EXPECT_FALSE(OnMessageLogPanelClick(nullptr, panel, 200, 60, 0));
    // Returns true so that the press goes no further, but the row click is skipped: no sound. The
    // same point without modifiers then selects and plays 'I'.
    EXPECT_TRUE(OnMessageLogPanelClick(nullptr, panel, 10, 60, 0x200));
    EXPECT_TRUE(gLogSounds.empty());
    EXPECT_TRUE(OnMessageLogPanelClick(nullptr, panel, 10, 60, 0));
    EXPECT_EQ(gLogSounds, (std::vector<int32_t>{'I'}));
}

TEST_F(MessageLogTest, ScrollButtonsOfTheDemoBank) {
    // Supplies the row picture, so here the row height of 24 comes from the bank and not from a
    // rectangle set by hand.
    ASSERT_TRUE(LoadGadgetBankFile((std::string(VARNOK_GAME_DIR) + "/Graphics/GameGadg.gdg").c_str(), 1));
    const Rect panel{1, 111, 395, 183};  // three rows of 394 x 24
    CreateBattleMessageLog(panel);
    EXPECT_EQ(BattleMessageLog()->RowHeight(), 24);
    GadgetSet* set = NewGadgetSet(nullptr, 0);
    CreateMessageLogButtons(set, panel);
    ASSERT_EQ(set->slots.size(), 2u);
    // Right of the panel: up from its top-right corner, down ending at its bottom-right corner.
    const struct {
        // Both buttons are 16 by 16 and start at the panel's right edge, 395. The lower one begins
        // at 183 - 16 = 167 so that it ends level with the panel.
        int left, top, right, bottom, imageSet;
    } rects[] = {{395, 111, 411, 127, 28}, {395, 167, 411, 183, 27}};
    for (int i = 0; i < 2; ++i) {
        const Gadget* g = set->slots[static_cast<size_t>(i)];
        EXPECT_EQ(g->rect.left, rects[i].left);
        EXPECT_EQ(g->rect.top, rects[i].top);
        EXPECT_EQ(g->rect.right, rects[i].right);
        EXPECT_EQ(g->rect.bottom, rects[i].bottom);
        EXPECT_EQ(g->imageSet, rects[i].imageSet);
        EXPECT_EQ(g->type, static_cast<uint32_t>(kGadgetPlainPush));
    }
    for (int i = 0; i < 6; ++i) AddNoticeLogMessage("n", "");
    // (x, y of the press, its modifiers, x, y of the release, offset after)
    const struct {
        // The offset carries over from row to row: 0 goes up by three and is held at 2, down to 1,
        // stays 1, then down by three and is held at 0. The last release is at another point but
        // still on the button, so it counts.
        int x, y;
        uint16_t modifiers;
        int releaseX, releaseY, offset;
    } presses[] = {{400, 115, 0x1000, 400, 115, 2},   // up with Ctrl: by 3, held at 6 - 4
                   {400, 172, 0, 400, 172, 1},        // down
                   {400, 172, 0, 300, 150, 1},        // released off the button: nothing
                   {400, 172, 0x1000, 402, 170, 0}};  // down with Ctrl: not below 0
    for (const auto& p : presses) {
        // The press only takes hold of the button and sets pointer mode 1. The scrolling happens
        // at the release, which is why letting go elsewhere changes nothing.
        EXPECT_TRUE(OnMessageLogPanelClick(set, panel, p.x, p.y, p.modifiers));
        EXPECT_EQ(GetPointerMode(), 1);
        EXPECT_TRUE(EndGadgetHold(p.releaseX, p.releaseY));
        EXPECT_EQ(GetLogScroll(), p.offset) << p.x << "," << p.y;
    }
    DeleteGadgetSet(set);
    UnloadGadgetBank();
}

// --- drawing -----------------------------------------------------------------------------

class MessageLogDrawing : public DrawingTest {
protected:
    void SetUp() override {
        // The base fixture goes first here and last in TearDown, so the screen port is made and
        // disposed of while the base set-up stands.
        DrawingTest::SetUp();
        screen_ = CreateScreenPort(Rect{0, 0, kWidth, kHeight});
        ASSERT_NE(screen_, nullptr);
        SetCurrentPort(screen_);
        ResetViewState();
    }
    void TearDown() override {
        // Record removes its recorder itself; this covers a test that ended early.
        InstallDrawRecorder(nullptr);
        FreeTextLog();
        ResetViewState();
        DisposePort(screen_);
        DrawingTest::TearDown();
    }
    // Returns what the callback drew, one line of text per drawing call in call order. The
    // recorder is a local, so it must be uninstalled before the function returns.
    std::vector<std::string> Record(const std::function<void()>& draw) {
        DrawRecorder recorder;
        InstallDrawRecorder(&recorder);
        draw();
        InstallDrawRecorder(nullptr);
        return recorder.Lines();
    }
    GraphicsPort* screen_ = nullptr;
};

TEST_F(MessageLogDrawing, AMessageRowsTextsAndNumber) {
    LogMessage m;
    // Only the size matters, as Draw gets the position. From (10, 50) the first text starts 2
    // pixels in at x 12 and the second 12 pixels lower at 62; the number's box ends at the row's
    // right edge, 10 + 120 = 130.
    m.rowRect = Rect{0, 0, 120, 24};
    m.sequence = 12;
    m.firstColour = 249;
    m.secondColour = 24;
    m.firstText = "First";
    m.secondText = "Second";
    // Colours 249, 24 and 248 of the game palette; the shadow is the gadget text drawer's.
    EXPECT_EQ(Record([&] { m.Draw(10, 50); }),
              (std::vector<std::string>{
                  "text \"\" rect=13,51,133,63 colour=40000000 size=9 bold=1 format=40000824 text=\"First\"",
                  "text \"\" rect=12,50,132,62 colour=ffa1b390 size=9 bold=1 format=40000824 text=\"First\"",
                  "text \"\" rect=13,63,133,75 colour=40000000 size=8 bold=0 format=40000824 text=\"Second\"",
                  "text \"\" rect=12,62,132,74 colour=ffb83725 size=8 bold=0 format=40000824 text=\"Second\"",
                  "text \"\" rect=116,50,130,60 colour=ffaa944b size=6 bold=0 format=00000006 text=\"(12)\""}));
}

TEST_F(MessageLogDrawing, ThreeRowsFromTheBottomWithTwoMessages) {
    ASSERT_TRUE(LoadGadgetBankFile((std::string(VARNOK_GAME_DIR) + "/Graphics/GameGadg.gdg").c_str(), 1));
    // Made at the origin on purpose: the drawing call below passes another rectangle, and the rows
    // must follow that one.
    CreateBattleMessageLog(Rect{0, 0, 394, 72});
    // The numbers (1) and (2) expected below need the sequence counter to be at 0 when the test
    // starts.
    AddNoticeLogMessage("older", "");
    AddNoticeLogMessage("newer", "");
    // Moved to the panel's rectangle; rows at 92 - 24 (k + 1), the newest at
    // the bottom, the top row's picture alone. Empty second texts draw nothing.
    EXPECT_EQ(Record([] { DrawBattleMessageLog(Rect{1, 20, 395, 92}); }),
              (std::vector<std::string>{
                  "frame \"set 12:0\" at=1,68 colour=ffffffff blend=1",
                  "text \"\" rect=4,69,398,81 colour=40000000 size=9 bold=1 format=40000824 text=\"newer\"",
                  "text \"\" rect=3,68,397,80 colour=ffa1b390 size=9 bold=1 format=40000824 text=\"newer\"",
                  "text \"\" rect=381,68,395,78 colour=ffaa944b size=6 bold=0 format=00000006 text=\"(2)\"",
                  "frame \"set 12:0\" at=1,44 colour=ffffffff blend=1",
                  "text \"\" rect=4,45,398,57 colour=40000000 size=9 bold=1 format=40000824 text=\"older\"",
                  "text \"\" rect=3,44,397,56 colour=ffa1b390 size=9 bold=1 format=40000824 text=\"older\"",
                  "text \"\" rect=381,44,395,54 colour=ffaa944b size=6 bold=0 format=00000006 text=\"(1)\"",
                  "frame \"set 12:0\" at=1,20 colour=ffffffff blend=1"}));
    // The log keeps the rectangle it was last drawn in; its top was 0 before.
    EXPECT_EQ(BattleMessageLog()->rect.top, 20);
    FreeMessageLog();
    UnloadGadgetBank();
}

TEST_F(MessageLogDrawing, RowsFromTheScrollOffset) {
    // Four rows of 24 fit; six messages numbered 1..6, the newest first.
    MessageLog log(0, 0, 100, 96, -1, 9);
    log.rowRect = Rect{0, 0, 100, 24};
    for (int n = 1; n <= 6; ++n) {
        // Both texts stay empty, so the number is the only thing a row draws and the recording
        // shows directly which message is in which row.
        LogMessage m;
        m.sequence = n;
        log.Append(m);
    }
    // Offset 2 (the up button's stop): messages 3..6 from the bottom, numbers 4, 3, 2, 1.
    EXPECT_EQ(Record([&] { log.Draw(2); }),
              (std::vector<std::string>{
                  "text \"\" rect=86,72,100,82 colour=ffaa944b size=6 bold=0 format=00000006 text=\"(4)\"",
                  "text \"\" rect=86,48,100,58 colour=ffaa944b size=6 bold=0 format=00000006 text=\"(3)\"",
                  "text \"\" rect=86,24,100,34 colour=ffaa944b size=6 bold=0 format=00000006 text=\"(2)\"",
                  "text \"\" rect=86,0,100,10 colour=ffaa944b size=6 bold=0 format=00000006 text=\"(1)\""}));
    // Past the oldest the rows stay empty (no row picture); a hidden log draws nothing.
    EXPECT_EQ(Record([&] { log.Draw(5); }),
              (std::vector<std::string>{
                  "text \"\" rect=86,72,100,82 colour=ffaa944b size=6 bold=0 format=00000006 text=\"(1)\""}));
    log.shown = false;
    EXPECT_TRUE(Record([&] { log.Draw(0); }).empty());
}

TEST_F(MessageLogDrawing, TextLogLinesLimitsRotationAndExpiry) {
    uint32_t now = 5000;
    ViewClocks clocks;
    // A clock under the test's control. The lambda refers to the local now, so the default clocks
    // are put back before the test ends.
    clocks.frameMs = [&now] { return now; };
    SetViewClocks(clocks);
    BeginViewFrame();
    // Set before InitTextLog, since the slots are placed from it: left 0 + 200 and bottom 700 -
    // 200.
    GetViewState().viewScreen = Rect{0, 0, 1024, 700};
    InitTextLog();
    // Slot i at (left + 200, bottom - 200 + 14 i).
    ASSERT_NE(TextLogSlot(0), nullptr);
    EXPECT_EQ(TextLogSlot(0)->x, 200);
    EXPECT_EQ(TextLogSlot(0)->y, 500);
    // 500 + 14 * 12 = 668. Slots run from 0 to 12, thirteen in all, so slot 13 gives null.
    EXPECT_EQ(TextLogSlot(12)->y, 668);
    EXPECT_EQ(TextLogSlot(13), nullptr);

    // A line that is too long is dropped whole, not cut like a log message; 127 bytes is the
    // longest that gets in.
    AddTextLogLine(std::string(128, 'b').c_str(), 56);  // 128 bytes: dropped
    EXPECT_EQ(TextLogShownCount(), 0);
    AddTextLogLine(std::string(127, 'a').c_str(), 56);
    EXPECT_EQ(TextLogShownCount(), 1);
    EXPECT_EQ(TextLogSlot(0)->text, std::string(127, 'a'));
    EXPECT_EQ(TextLogSlot(0)->colour, 56);
    for (int i = 2; i <= 14; ++i) {
        now = 5000 + static_cast<uint32_t>(i) * 100;
        // Lines are stamped with the frame's time, so a new value of now counts only once a frame
        // has begun. Line i is written at 5000 + 100 i.
        BeginViewFrame();
        AddTextLogLine(("line " + std::to_string(i)).c_str(), 40);
    }
    // The 14th line sits where the first was.
    EXPECT_EQ(TextLogSlot(0)->text, "line 14");
    EXPECT_EQ(TextLogSlot(0)->y, 500);
    EXPECT_EQ(TextLogSlot(1)->text, "line 2");
    EXPECT_EQ(TextLogShownCount(), 13);

    // Line 2 was written at 5200, line 14 at 6400: a line goes once more
    // than 10,000 ms have passed.
    ExpireTextLog(15200);
    EXPECT_EQ(TextLogShownCount(), 13);
    ExpireTextLog(15201);
    EXPECT_EQ(TextLogShownCount(), 12);
    EXPECT_FALSE(TextLogSlot(1)->shown);
    EXPECT_EQ(TextLogSlot(1)->text, "");
    ExpireTextLog(16401);
    EXPECT_EQ(TextLogShownCount(), 0);
    SetViewClocks(ViewClocks{});
}

TEST_F(MessageLogDrawing, TextLogLinesAreOutlined) {
    GetViewState().viewScreen = Rect{-200, 0, 56, 300};  // slot 0 at (0, 100)
    InitTextLog();
    AddTextLogLine("hi", 40);
    // Two black copies, shifted by one pixel up-left and down-right, come before the coloured
    // text. The order matters, because the last one drawn lies on top.
    EXPECT_EQ(Record([] { DrawTextLog(); }),
              (std::vector<std::string>{
                  "text \"\" rect=-1,99,256,128 colour=ff000000 size=10 bold=1 format=00000000 text=\"hi\"",
                  "text \"\" rect=1,101,256,128 colour=ff000000 size=10 bold=1 format=00000000 text=\"hi\"",
                  "text \"\" rect=0,100,256,128 colour=ffc56818 size=10 bold=1 format=00000000 text=\"hi\""}));
}

// --- the chat line -----------------------------------------------------------------------

namespace {
// Stands in for the network and keeps what would be sent. It is installed by address, so it must
// be uninstalled before it goes out of scope.
class RecordingChat : public ViewNetHooks {
public:
    void SendChatLine(const char* text, int colour) override {
        lines.emplace_back(text);
        colours.push_back(colour);
    }
    std::vector<std::string> lines;
    std::vector<int> colours;
};

void Keys(const std::string& keys) {
    // The cast keeps bytes from 0x80 up in the range 0 to 255. Where char is signed, 0xE9 would
    // otherwise widen to a huge key code.
    for (char c : keys) ChatLineKeyCode(static_cast<uint8_t>(c));
}
}  // namespace

TEST(ChatLine, LimitsEnterTildeAndBackspace) {
    RecordingChat chat;
    InstallViewNetHooks(&chat);
    ResetMapServiceHooks();  // neither role: colour 56
    FreeTextLog();
    InitTextLog();
    ASSERT_FALSE(IsChatInputOpen());
    ChatLineKeyCode('a');  // closed: nothing
    OpenChatLine(true);
    // Starts from an empty line, so the 90 'x' expected below also show that the 'a' typed while
    // closed was not stored.
    Keys(std::string(95, 'x'));
    EXPECT_EQ(ChatLineText(), std::string(90, 'x'));  // the 91st is refused
    // Deleting one byte makes room for exactly one more, so the full line is not stuck.
    ChatLineKeyCode(8);
    ChatLineKeyCode('y');
    EXPECT_EQ(ChatLineText(), std::string(89, 'x') + "y");
    ChatLineKeyCode('~');  // closes, keeps the text
    EXPECT_FALSE(IsChatInputOpen());
    EXPECT_EQ(ChatLineText().size(), 90u);
    OpenChatLine(true);
    // More Backspaces than the line has bytes: the surplus ones meet an empty line and must do
    // nothing.
    for (int i = 0; i < 100; ++i) ChatLineKeyCode(8);
    EXPECT_EQ(ChatLineText(), "");
    ChatLineKeyCode(13);  // Enter on an empty line only closes it
    EXPECT_FALSE(IsChatInputOpen());
    EXPECT_TRUE(chat.lines.empty());

    // Only printable single-byte characters enter.
    OpenChatLine(true);
    // 0x1041 has 'A' in its low byte, so the whole code must be tested before it is cut to a byte.
    // 0x81 is refused although it fits in one byte, while 0xE9 below is accepted.
    for (uint32_t key : {9u, 27u, 127u, 0x81u, 0x100u, 0x1041u, 0xFFFFFFFFu}) ChatLineKeyCode(key);
    EXPECT_EQ(ChatLineText(), "");
    InputEvent down;
    // A key-down event adds no text, only a character event does; that is why 'Q' is missing from
    // the result.
    down.kind = kInputKeyDown;
    down.key = 'Q';
    ChatLineKey(&down);
    InputEvent ch;
    ch.kind = kInputChar;
    ch.key = 0xE9;
    ChatLineKey(&ch);
    Keys("Go!");
    EXPECT_EQ(ChatLineText(), "\xE9Go!");
    // Enter on a line with text sends it, closes the input and empties the line, whereas '~'
    // closes it and keeps the text.
    ChatLineKeyCode(13);
    EXPECT_FALSE(IsChatInputOpen());
    EXPECT_EQ(ChatLineText(), "");

    MapServiceHooks joiner;
    // As the joining player the line goes out in colour 40 instead of 56.
    joiner.net.isNetworkJoiner = [] { return true; };
    InstallMapServiceHooks(joiner);
    OpenChatLine(true);
    Keys("hello");
    ChatLineKeyCode(13);
    ResetMapServiceHooks();
    EXPECT_EQ(chat.lines, (std::vector<std::string>{"\xE9Go!", "hello"}));
    EXPECT_EQ(chat.colours, (std::vector<int>{56, 40}));
    InstallViewNetHooks(nullptr);
    FreeTextLog();
    EXPECT_FALSE(IsChatInputOpen());
}

TEST_F(MessageLogDrawing, ChatLineBoxTextAndCaret) {
    // The view's bottom is 128, so the box, 14 pixels high, begins at 114.
    GetViewState().viewScreen = Rect{-200, 0, 56, 128};
    InitTextLog();
    OpenChatLine(true);
    const std::vector<std::string> first = Record([] { DrawChatLine(); });
    ASSERT_EQ(first.size(), 1u);  // counter 0: box only (no text yet, no caret)
    EXPECT_EQ(first[0], "fill \"\" rect=0,114,600,128 colour=ff000000 target=back");
    // The second call has counter 1 and adds the caret, with the line still empty.
    const std::vector<std::string> second = Record([] { DrawChatLine(); });
    ASSERT_EQ(second.size(), 2u);
    EXPECT_EQ(second[1], "fill \"\" rect=5,115,11,128 colour=ffa1b390 target=back");
    // Thirteen more calls after the two recorded ones make fifteen, a full turn of the counter;
    // the next call again draws the box alone.
    for (int frame = 2; frame < 15; ++frame) DrawChatLine();
    EXPECT_EQ(Record([] { DrawChatLine(); }).size(), 1u);  // counter back at 0
}

// --- text helpers ------------------------------------------------------------------------

TEST(TextHelpers, NextWordBreak) {
    const struct {
        // The result is the position just after the next break, or the end if there is none. A
        // space, CR and LF each count alone: in "a\r\nb" the search from 0 stops at 2 and from 2
        // at 3. A null text gives the end.
        const char* text;
        int position, end, expected;
    } cases[] = {{"one two", 0, 7, 4}, {"one two", 3, 7, 4}, {"one two", 4, 7, 7}, {"a\r\nb", 0, 4, 2},
                 {"a\r\nb", 2, 4, 3},  {"ab", 0, 2, 2},     {nullptr, 0, 5, 5}};
    for (const auto& c : cases)
        EXPECT_EQ(NextWordBreak(c.text, c.position, c.end), c.expected) << (c.text ? c.text : "null") << c.position;
}

TEST(TextHelpers, FitTextToWidthByteByByte) {
    // Ten pixels a byte.
    const TextMeasure measure = [](const std::string& t) { return static_cast<int>(t.size()) * 10; };
    const struct {
        // The ellipsis counts towards the width: at 59, "ab..." takes 50 and "abc..." would take
        // 60. If even the ellipsis is too wide it stays, as at 20; without one the text may shrink
        // to nothing.
        const char* text;
        int width;
        bool ellipsis;
        const char* expected;
    } cases[] = {{"abcdef", 60, true, "abcdef"}, {"abcdef", 59, true, "ab..."}, {"abcdef", 59, false, "abcde"},
                 {"abcdef", 40, true, "a..."},   {"abcdef", 39, true, "..."},   {"abcdef", 20, true, "..."},
                 {"abcdef", 5, false, ""},       {"", -1, true, "..."}};
    for (const auto& c : cases) {
        // A copy, because the function changes the string in place.
        std::string text = c.text;
        FitTextToWidthWith(&text, c.width, c.ellipsis, "...", measure);
        EXPECT_EQ(text, c.expected) << c.text << " " << c.width;
    }
    // Texts are cut to 255 bytes and the ellipsis to 19 first.
    std::string text(300, 'z');
    // 300 bytes are first cut to 255, which measure exactly 2550 and so fit; no ellipsis is added
    // for that cut.
    FitTextToWidthWith(&text, 2550, true, "...", measure);
    EXPECT_EQ(text.size(), 255u);
    // At width 0 all of the text goes, and the ellipsis of 25 dots, cut to 19, is left although it
    // measures 190.
    FitTextToWidthWith(&text, 0, true, std::string(25, '.'), measure);
    EXPECT_EQ(text, std::string(19, '.'));
}
