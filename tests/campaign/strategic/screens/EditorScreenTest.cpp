// The scenario editor as a player uses it: from the main menu, BGs dragged
// onto map tiles at the start turn and a later one, map states stepped, a
// refused third BG, saved into "User Scenarios", loaded back through the file
// dialog, left, and the scenario listed and started from the set-up screen.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../../../frontend/FrontEndFixture.h"
#include "campaign/strategic/screens/EditorScreen.h"
#include "ui/GadgetSet.h"

namespace {
namespace fs = std::filesystem;
using EditorScreenRun = FrontEndTest;

Gadget* CurrentGadget(int id) { return GetGadget(GetCurrentScreen()->Gadgets(), id); }
int CentreX(const Rect& r) { return (r.left + r.right) / 2; }
int CentreY(const Rect& r) { return (r.top + r.bottom) / 2; }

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
        masks.push_back(Rect{d.left + 1, d.top + 1, d.left + 14, d.top + 12});
    }
    EXPECT_TRUE(MatchesGoldenPng(MaskedScreenShot(masks), ScreenGolden("editor-placed.png")));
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
    SetDialogDriver([this](int templateId, ModalDialog& d) {
        prompts.push_back(templateId);
        if (templateId == 10026) {
            d.Type(1007, "Editor Op");
            d.Type(1004, "Made in the editor");
            d.Click(kDlgOk);
        } else if (templateId == 10050) {
            int row = -1;
            for (int i = 0; i < d.ComboCount(1201); ++i)
                if (d.ComboItem(1201, i).rfind("Editor Op - ", 0) == 0) row = i;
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

}  // namespace
