// The scenario editor as a player uses it: from the main menu, BGs dragged
// onto map tiles at the start turn and a later one, map states stepped, a
// refused third BG, saved into "User Scenarios", loaded back through the file
// dialog, left, and the scenario listed and started from the set-up screen.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../../frontend/FrontEndFixture.h"
#include "state/BattleGroupTables.h"
#include "state/CampaignCalendar.h"
#include "state/CampaignRules.h"
#include "state/StratMapSections.h"
#include "strategic/screens/EditorScreen.h"
#include "ui/EditorDialogs.h"
#include "ui/GadgetSet.h"

namespace {
namespace fs = std::filesystem;
using EditorScreenRun = FrontEndTest;

Gadget* CurrentGadget(int id) { return GetGadget(GetCurrentScreen()->Gadgets(), id); }
int CentreX(const Rect& r) { return (r.left + r.right) / 2; }
int CentreY(const Rect& r) { return (r.top + r.bottom) / 2; }
std::vector<int> Edges(const Rect& r) { return {r.left, r.top, r.right, r.bottom}; }

TEST_F(EditorScreenRun, PlaceSaveLoadLeaveAndStartTheScenario) {
    UseGamePalette();
    SetScreenMode(kScreenModeMainMenu);
    Frame();
    ClickGadget(CurrentGadget(2));
    ASSERT_EQ(GetScreenMode(), kEditorMode);
    auto* ed = static_cast<EditorScreen*>(GetCurrentScreen());
    EditorModel& m = ed->Model();
    EXPECT_EQ(GameStateHolder::Current(), nullptr) << "the editor works without a game";
    Frame();
    auto drag = [&](int bg, int map) {
        const Rect icon = ed->IconRect(bg), tile = ed->TileRect(map);
        Press(CentreX(icon), CentreY(icon));
        EXPECT_EQ(ed->DraggedBG(), bg);
        Release(CentreX(tile), CentreY(tile));
        EXPECT_EQ(ed->DraggedBG(), -1);
    };
    // Side 0's first two groups on map 0, side 1's first on map 1, at the start turn.
    drag(0, 0);
    drag(2, 0);
    drag(1, 1);
    EXPECT_EQ(m.Record().mapOwner[0], 0) << "the first BG at the start turn makes the map its side's";
    EXPECT_EQ(m.Record().mapOwner[1], 1);
    EXPECT_EQ(std::vector<int>(m.Cell(0, 0).bg, m.Cell(0, 0).bg + 4), (std::vector<int>{0, 2, -1, -1}));
    // A third BG of side 0 there is refused and goes home.
    boxes.clear();
    drag(4, 0);
    EXPECT_EQ(boxes, std::vector<std::string>{GetStringRef(31413)});
    EXPECT_FALSE(m.BG(4).placed);
    // Home markers: map 0 stepped from 1 to 4 (side 0's, marked 0), map 1 from 2 to 8 (side 1's, marked 1).
    const Rect tile0 = ed->TileRect(0), tile1 = ed->TileRect(1);
    for (int i = 0; i < 3; ++i) Click(tile0.left + 4, tile0.top + 4);
    for (int i = 0; i < 6; ++i) Click(tile1.left + 4, tile1.top + 4);
    EXPECT_EQ(m.MapState(0), 4);
    EXPECT_EQ(m.MapState(1), 8);
    // The next turn: side 1's second group arrives on map 0; map states no longer change.
    const Rect turn1 = ed->TurnRect(1);
    ASSERT_GT(turn1.right, turn1.left);
    Click(CentreX(turn1), CentreY(turn1));
    EXPECT_EQ(m.CurrentTurn(), 1);
    EXPECT_FALSE(ed->IconShown(0)) << "placed at another turn";
    drag(3, 0);
    Click(tile0.left + 4, tile0.top + 4);
    EXPECT_EQ(m.MapState(0), 4);
    EXPECT_EQ(m.ArrivalRecord(1, 3).turn, 1);
    // The golden at turn 1: the tiles in their owners' colours with the home
    // markers, side 1's second group on map 0, the time line with its crosses;
    // the caption, the buttons' texts and the day numbers masked.
    MoveTo(0, 0);
    std::vector<Rect> masks = TextGadgetRects(ed->Gadgets(), kEdCaption, kEdSideCaption1);
    for (int day = 0; day < EditorModel::DayCount(); ++day) {
        const Rect d = ed->DayRect(day);
        masks.push_back(Rect{d.left + 2, d.top + 2, d.left + 18, d.top + 14});
    }
    EXPECT_TRUE(MatchesGoldenPng(MaskedScreenShot(masks), ScreenGolden("editor-placed.png")));
    // The day numbers stand in the time line's light colour (189) on the
    // buttons' olive face (0x786E46), where a darker one could not be read:
    // their strokes inside the button's bevel are light.
    const int firstDay = EditorModel::DayOfTurn(m.Record().startTurn), lastDay = EditorModel::DayOfTurn(m.Record().lastTurn);
    ASSERT_GE(lastDay - firstDay, 1);
    for (int day = firstDay; day <= lastDay; ++day) {
        // The current day's outline has that colour too; days outside the span are shaded.
        if (day == m.CurrentDay()) continue;
        const Rect d = ed->DayRect(day);
        int light = 0;
        for (int y = d.top + 2; y < d.top + 14; ++y)
            for (int x = d.left + 2; x < d.left + 18; ++x) {
                const uint32_t p = Pixel(x, y);
                light += ((p >> 16) & 0xFF) >= 0xC0 && ((p >> 8) & 0xFF) >= 0xC0;
            }
        EXPECT_GE(light, 5) << "day " << day + 1;
    }
    // The information panel: the last dragged group's name and its pool's formations.
    ClickGadget(CurrentGadget(kEdInfo));
    ASSERT_TRUE(ed->InfoShown());
    EXPECT_EQ(ed->InfoFormations(), (std::vector<std::string>{"2. Kompanie", "Unterstuetzung"}))
        << "Kampfgruppe Dorn's pool, Kampfgruppe Dorf";
    Frame();
    Click(5, 5);
    EXPECT_FALSE(ed->InfoShown()) << "the next press only hides the panel";

    // Save as "Editor Op" into the user scenarios.
    prompts.clear();
    auto loadRows = std::make_shared<std::vector<std::string>>();
    SetDialogDriver([this, loadRows](int templateId, ModalDialog& d) {
        prompts.push_back(templateId);
        if (templateId == 10026) {
            d.Type(1007, "Editor Op");
            d.Type(1004, "Made in the editor");
            d.Click(kDlgOk);
        } else if (templateId == 10050) {
            int row = -1;
            for (int i = 0; i < d.ComboCount(1201); ++i) {
                loadRows->push_back(d.ComboItem(1201, i));
                if (loadRows->back().rfind("Editor Op - ", 0) == 0) row = i;
            }
            d.Choose(1201, row);
            d.Click(kDlgOk);
        } else {
            d.Click(kDlgCancel);
        }
    });
    boxes.clear();
    ClickGadget(CurrentGadget(kEdSave));
    EXPECT_EQ(prompts, std::vector<int>{10026});
    EXPECT_TRUE(boxes.empty());
    const std::string saved = UserScenarios() + "Editor Op";
    ASSERT_TRUE(fs::exists(saved));
    ScenarioData sd;
    ASSERT_EQ(ReadScenarioFile(saved.c_str(), &sd), 1);
    EXPECT_EQ(sd.header.kind, 3);
    EXPECT_STREQ(sd.header.description, "Made in the editor");
    EXPECT_EQ(sd.arrivals[0].size(), 2u);
    EXPECT_EQ(sd.arrivals[1].size(), 2u);

    // Back to an empty editor, then the file loaded through the folder buttons and the file dialog.
    m.Reset();
    ed->Arrange();
    ClickGadget(CurrentGadget(kEdFolderUser));
    EXPECT_EQ(prompts.size(), 1u) << "the folder buttons wait for Load";
    ClickGadget(CurrentGadget(kEdLoad));
    ClickGadget(CurrentGadget(kEdFolderUser));
    EXPECT_EQ(prompts, (std::vector<int>{10026, 10050}));
    EXPECT_EQ(*loadRows, std::vector<std::string>{"Editor Op - Made in the editor"}) << "the typed description";
    EXPECT_EQ(m.PlacedCount(0), 2);
    EXPECT_EQ(m.PlacedCount(1), 2);
    EXPECT_EQ(m.MapState(1), 8);
    EXPECT_TRUE(ed->IconShown(0));
    EXPECT_FALSE(ed->IconShown(3)) << "it arrives at turn 1";
    Frame();

    // Leave (the question answered OK); the set-up lists the new scenario and starts it.
    ClickGadget(CurrentGadget(kEdExit));
    ASSERT_EQ(GetScreenMode(), kScreenModeMainMenu);
    ClickGadget(CurrentGadget(0));
    ASSERT_EQ(GetScreenMode(), kScreenModeGameSetup);
    auto* setup = static_cast<CommandScreen*>(GetScreenObject(kScreenModeGameSetup));
    ClickGadget(setup->Get(kCmdFirstTab + 3));
    std::vector<std::string> names;
    for (int i = 0; i < SetupShownList()->Count(); ++i) names.push_back(SetupShownList()->GetFileName(i));
    ASSERT_EQ(names, std::vector<std::string>{"Editor Op"});
    AnswerNames({"Editor Game"});
    ClickGadget(setup->Get(kCmdStart));
    EXPECT_EQ(GetScreenMode(), kScreenModeStrategic);
    ASSERT_NE(GameStateHolder::Current(), nullptr);
    EXPECT_STREQ(GameStateHolder::Current()->scenario.header.name, "Editor Op");
}

// The load dialog's line: the file, then the description typed when it was
// saved; a header without one (empty or the default) shows the file alone.
TEST(EditorFileRows, LineIsTheFileAndItsDescription) {
    const struct {
        const char* description;
        const char* line;
    } kCases[] = {
        {"River Crossing with the east map held", "Three Maps - River Crossing with the east map held"},
        {"", "Three Maps"},
        {"Default Description", "Three Maps"},
        {"Three Maps", "Three Maps - Three Maps"},
    };
    for (const auto& c : kCases) {
        EditorFileRow row;
        row.file = "Three Maps";
        row.description = c.description;
        EXPECT_EQ(EditorFileRowText(row), c.line) << c.description;
    }
}

// The settings dialog offers a side's naval box only when the side has naval
// maps in the editor's section of StratMap.txt, whatever the battle-group
// tables hold; the game's own dialog hooks are back once it is closed.
TEST_F(EditorScreenRun, SettingsOfferTheNavalBoxBySideNavalMaps) {
    EditorDialogHooks game;
    game.battleGroupCount = [] { return 16; };
    game.staticBattleGroupCount = [] { return 2; };
    SetEditorDialogHooks(game);
    SetScreenMode(kEditorMode);
    auto* ed = static_cast<EditorScreen*>(GetCurrentScreen());
    struct Case {
        std::vector<std::string> side0, side1;
        bool box0, box1;
    };
    const Case cases[] = {
        {{"0"}, {}, true, false},          // the data kit: side 0 has map 0, side 1 none
        {{"-1"}, {"2"}, false, true},      // an empty entry is no naval map
        {{"-1"}, {"-1"}, false, false},
        {{"0", "1"}, {"1"}, true, true},
    };
    for (const Case& c : cases) {
        gStratMapLayout.navalMaps[0] = c.side0;
        gStratMapLayout.navalMaps[1] = c.side1;
        int seen = 0;
        bool box0 = false, box1 = false;
        SetDialogDriver([&](int templateId, ModalDialog& d) {
            if (templateId != 111) {
                d.Click(kDlgCancel);
                return;
            }
            ++seen;
            box0 = d.IsEnabled(1122);
            box1 = d.IsEnabled(1125);
            d.Click(kDlgCancel);
        });
        ed->OpenSettings();
        EXPECT_EQ(seen, 1);
        EXPECT_EQ(box0, c.box0) << c.side0.size() << " naval lines of side 0";
        EXPECT_EQ(box1, c.box1) << c.side1.size() << " naval lines of side 1";
        ASSERT_NE(GetEditorDialogHooks().battleGroupCount, nullptr);
        EXPECT_EQ(GetEditorDialogHooks().battleGroupCount(), 16);
        EXPECT_EQ(GetEditorDialogHooks().staticBattleGroupCount(), 2);
    }
    SetDialogDriver(nullptr);
    SetEditorDialogHooks(EditorDialogHooks{});
}

// The largest calendar the data allows (25 days of six turns and a night
// turn: seven turn buttons) on a 1024-wide screen: every day, every turn
// button of the chosen day and both markers stay on the screen, clear of
// each other, and answer presses (also under the caption); the days keep
// their own places where the row leaves room for them.
TEST_F(EditorScreenRun, TheLongestCalendarsTimeLineStaysOnTheScreen) {
    gCampaignRules.days = kCampaignMaxDays;
    gCampaignRules.turnsPerDay = kCampaignMaxTurnsPerDay;
    for (int d = 0; d < kCampaignMaxDays; ++d) gCampaignRules.nightTurn[d] = 1;
    ResetCampaignTurnCount();
    ASSERT_EQ(CampaignTurnCount(), kEditorTurns);
    SetScreenMode(kEditorMode);
    auto* ed = static_cast<EditorScreen*>(GetCurrentScreen());
    ASSERT_EQ(ed->Get(kEdMapPicture)->rect.left, 0);
    ASSERT_EQ(ed->Get(kEdMapPicture)->rect.right, 1024);
    EditorModel& m = ed->Model();
    ASSERT_EQ(EditorModel::DayCount(), 25);

    auto lefts = [&] {
        std::vector<int> x;
        for (int d = 0; d < 25; ++d) x.push_back(ed->DayRect(d).left);
        return x;
    };
    // Day 0 chosen: the later days move right by the row (7 x 13 + 4 = 95);
    // the last ones fit up to the edge less half the end marker (1009).
    ASSERT_TRUE(m.ChooseDay(0));
    EXPECT_EQ(lefts(), (std::vector<int>{32,  156, 185, 214, 243, 273, 303, 331, 360, 389, 619, 645, 671,
                                         697, 723, 749, 775, 801, 827, 853, 879, 905, 931, 957, 983}));
    EXPECT_EQ(Edges(ed->TurnRect(0)), (std::vector<int>{60, 33, 73, 46}));
    EXPECT_EQ(Edges(ed->TurnRect(6)), (std::vector<int>{138, 33, 151, 46}));
    EXPECT_EQ(Edges(ed->MarkerRect(false)), (std::vector<int>{45, 49, 75, 85}));
    EXPECT_EQ(Edges(ed->MarkerRect(true)), (std::vector<int>{994, 49, 1024, 85}));
    // The last day chosen: its turn row ends at 1007 and the days from 10
    // close up leftwards; days 0..9 keep their places.
    ASSERT_TRUE(m.ChooseDay(24));
    EXPECT_EQ(lefts(), (std::vector<int>{32,  61,  90,  119, 148, 178, 208, 236, 265, 294, 524, 550, 576,
                                         602, 628, 654, 680, 706, 732, 758, 784, 810, 836, 862, 888}));
    EXPECT_EQ(Edges(ed->TurnRect(kEditorTurns - 7)), (std::vector<int>{916, 33, 929, 46}));
    EXPECT_EQ(Edges(ed->TurnRect(kEditorTurns - 1)), (std::vector<int>{994, 33, 1007, 46}));
    EXPECT_EQ(Edges(ed->MarkerRect(false)), (std::vector<int>{17, 49, 47, 85}));
    EXPECT_EQ(Edges(ed->MarkerRect(true)), (std::vector<int>{992, 49, 1022, 85}));

    // Whichever day is chosen, everything stays on the screen and answers.
    for (int chosen = 0; chosen < 25; ++chosen) {
        ASSERT_TRUE(m.ChooseDay(chosen));
        std::vector<Rect> all;
        for (int d = 0; d < 25; ++d) all.push_back(ed->DayRect(d));
        for (int t = EditorModel::FirstTurnOfDay(chosen); t <= EditorModel::LastTurnOfDay(chosen); ++t)
            all.push_back(ed->TurnRect(t));
        for (size_t i = 0; i < all.size(); ++i) {
            const Rect& r = all[i];
            EXPECT_TRUE(r.left >= 0 && r.right <= 1024) << "day " << chosen << " button " << i;
            for (size_t j = 0; j < i; ++j)
                EXPECT_FALSE(r.left < all[j].right && r.right > all[j].left) << chosen << ": " << i << ", " << j;
        }
        for (int d = 0; d < 25; ++d) {
            const Rect r = ed->DayRect(d);
            EXPECT_EQ(ed->DayAt(CentreX(r), CentreY(r)), d) << "day " << chosen;
        }
        for (int t = EditorModel::FirstTurnOfDay(chosen); t <= EditorModel::LastTurnOfDay(chosen); ++t) {
            const Rect r = ed->TurnRect(t);
            EXPECT_EQ(ed->TurnAt(CentreX(r), CentreY(r)), t) << "day " << chosen;
        }
        for (bool end : {false, true}) {
            const Rect r = ed->MarkerRect(end);
            EXPECT_TRUE(r.left >= 0 && r.right <= 1024) << "day " << chosen << (end ? " end" : " start");
        }
    }
    // Presses: the last day's button, then day 11, which lies under the caption.
    ASSERT_TRUE(m.ChooseDay(0));
    const Rect last = ed->DayRect(24);
    Click(CentreX(last), CentreY(last));
    EXPECT_EQ(m.CurrentDay(), 24);
    const Rect day11 = ed->DayRect(11);
    ASSERT_TRUE(RectContains(ed->Get(kEdCaption)->rect, CentreX(day11), CentreY(day11)));
    Click(CentreX(day11), CentreY(day11));
    EXPECT_EQ(m.CurrentDay(), 11);
}

// A BG's icon is the frame its bgroups.txt row names in numberC, not the
// row's index.
TEST_F(EditorScreenRun, BGIconsAreTheFramesTheirRowsName) {
    ASSERT_GE(gBGTable.Count(), 6);
    gBGTable.entries[0].numberC = 5;
    gBGTable.entries[1].numberC = 0;
    SetScreenMode(kEditorMode);
    auto* ed = static_cast<EditorScreen*>(GetCurrentScreen());
    Frame();
    const struct {
        int bg, frame, other;
    } cases[] = {{0, 5, 0}, {1, 0, 1}};
    for (const auto& c : cases) {
        // A pixel where the two frames differ.
        int px = -1, py = -1;
        for (int y = 0; y < 22 && px < 0; ++y)
            for (int x = 0; x < 36 && px < 0; ++x) {
                const uint32_t a = BankPixel(kEditorIconSet, c.frame, x, y), b = BankPixel(kEditorIconSet, c.other, x, y);
                if ((a >> 24) == 255 && (b >> 24) == 255 && !Near(a, b, 40)) px = x, py = y;
            }
        ASSERT_GE(px, 0) << "frames " << c.frame << " and " << c.other << " look alike";
        const Rect icon = ed->IconRect(c.bg);
        ASSERT_TRUE(ed->IconShown(c.bg));
        EXPECT_TRUE(Near(Pixel(icon.left + px, icon.top + py), BankPixel(kEditorIconSet, c.frame, px, py)))
            << "BG " << c.bg;
    }
}

}  // namespace
