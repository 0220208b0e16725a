#include "ui/ModalDialog.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "DialogFixture.h"
#include "core/FileLayer.h"
#include "gfx/DrawRecorder.h"
#include "gfx/FramePace.h"
#include "gfx/Surfaces.h"
#include "platform/window.h"
#include "ui/EditorDialogs.h"
#include "ui/LobbyDialogs.h"
#include "ui/MessageBoxes.h"
#include "ui/NamePrompts.h"
#include "ui/Notices.h"
#include "sound/SoundThread.h"
#include "ui/ScreenManager.h"

namespace {
// A driver that runs `step` once per loop round with the round's number.
DialogDriver Script(std::function<void(int round, int templateId, ModalDialog& d)> step) {
    auto round = std::make_shared<int>(0);
    return [round, step](int templateId, ModalDialog& d) { step((*round)++, templateId, d); };
}

// Frames of the dialog stack drawn while `recorder` was installed: each frame
// draws the bottom dialog's title strip (set 948 of the screens bank) once at
// the dialog's corner.
int StackFrames(const DrawRecorder& recorder, const Rect& bottom) {
    const std::string at = " at=" + std::to_string(bottom.left) + "," + std::to_string(bottom.top) + " ";
    int frames = 0;
    for (const DrawCallRecord& r : recorder.Records()) {
        if (r.kind == "frame" && r.label.ends_with(" 948:0") && r.line.find(at) != std::string::npos) ++frames;
    }
    return frames;
}

// Answers every platform box with OK and keeps its text.
struct BoxRecorder {
    std::vector<std::string> texts;
    BoxRecorder() {
        SetMessageBoxAnswerProvider([this](const MessageBoxRequest& r) {
            texts.push_back(r.text);
            return kIdOk;
        });
    }
    ~BoxRecorder() { SetMessageBoxAnswerProvider(nullptr); }
};
}  // namespace

TEST_F(DialogTest, MessageBoxesEndWithTheIdOfTheirButtonByClickOrKey) {
    struct Case {
        unsigned style;
        int templateId;
        int button;       // clicked; 0: a key instead
        uint32_t key;     // VK_RETURN or VK_ESCAPE
        int result;
    } cases[] = {
        {kMbOk, 10029, 1, 0, 1},           {kMbOk, 10029, 0, VK_RETURN, 1},
        {kMbOkCancel, 10030, 2, 0, 2},     {kMbOkCancel, 10030, 0, VK_ESCAPE, 2},
        {kMbOkCancel, 10030, 0, VK_RETURN, 1},
        {kMbYesNo, 10031, 6, 0, 6},        {kMbYesNo, 10031, 7, 0, 7},
        {kMbYesNo, 10031, 0, VK_RETURN, 6}, {kMbYesNo, 10031, 0, VK_ESCAPE, 7},
    };
    for (const Case& c : cases) {
        int seen = 0;
        std::string text, title;
        SetDialogDriver([&](int templateId, ModalDialog& d) {
            seen = templateId;
            text = d.GetText(1016);
            title = d.Title();
            EXPECT_TRUE(IsModalDialogOpen());
            if (c.button != 0) d.Click(c.button);
            else d.Key(c.key);
        });
        EXPECT_EQ(GameMessageBox("Text of the box", "Caption", c.style), c.result) << c.templateId;
        EXPECT_EQ(seen, c.templateId);
        EXPECT_EQ(text, "Text of the box");
        EXPECT_EQ(title, "Caption");
        EXPECT_FALSE(IsModalDialogOpen());
    }
    // An answer provider still answers first: no dialog runs.
    BoxRecorder boxes;
    SetDialogDriver([](int, ModalDialog&) { ADD_FAILURE() << "no dialog expected"; });
    EXPECT_EQ(GameMessageBox("Told", "Caption", kMbYesNo), kIdOk);
    ASSERT_EQ(boxes.texts.size(), 1u);
}

TEST_F(DialogTest, HeadlessWithoutADriverBoxesTakeThePlatformAnswerAndDialogsCancel) {
    SetDialogDriver(nullptr);
    setenv("VARNOK_ANSWER", "yes", 1);
    EXPECT_TRUE(AskQuit());
    unsetenv("VARNOK_ANSWER");
    EXPECT_FALSE(AskQuit());
    EXPECT_EQ(RunModalDialog(116, nullptr), kDlgCancel);
}

TEST_F(DialogTest, QuestionsUseTheirStringsAndTheEndBattleQuestionSetsAndClearsThePause) {
    static std::vector<std::pair<int, int>> pauses;
    pauses.clear();
    SetDialogPauseHook([](int code, int leaving) { pauses.push_back({code, leaving}); });
    std::string text, title;
    int answer = kDlgYes;
    SetDialogDriver([&](int, ModalDialog& d) {
        text = d.GetText(1016);
        title = d.Title();
        d.Click(answer);
    });
    EXPECT_TRUE(ConfirmEndBattle());
    EXPECT_EQ(text, GetStringRef(30000));
    EXPECT_EQ(title, GetStringRef(30001));
    answer = kDlgNo;
    EXPECT_FALSE(ConfirmPeerRequest(5));
    EXPECT_EQ(text, "Your opponent asks for a cease-fire in 5 minutes. Do you agree?");
    const std::vector<std::pair<int, int>> expected = {{8, 0}, {0xF7, 1}, {8, 0}, {0xF7, 0}};
    EXPECT_EQ(pauses, expected);
    SetDialogPauseHook(nullptr);

    EXPECT_FALSE(ConfirmFileAction(true));
    EXPECT_EQ(text, GetStringRef(30009));
    EXPECT_EQ(title, GetStringRef(30008));
    answer = kDlgYes;
    EXPECT_TRUE(ConfirmEscapeAction());
    EXPECT_EQ(title, GetStringRef(30005));
    EXPECT_TRUE(AskQuit());
    EXPECT_EQ(text, GetStringRef(30389));

    // A reason above 48 shows nothing; others the two strings.
    BoxRecorder boxes;
    ReportOperationFailed(49, 0);
    EXPECT_TRUE(boxes.texts.empty());
    ReportOperationFailed(6, 0);
    ASSERT_EQ(boxes.texts.size(), 1u);
    EXPECT_EQ(boxes.texts[0], "Logging in failed. The password is wrong.");
}

TEST_F(DialogTest, AssertionDialogIsTemplate10000WithItsCopyButton) {
    static int copies = 0;
    copies = 0;
    std::string message, location;
    SetDialogDriver(Script([&](int round, int templateId, ModalDialog& d) {
        EXPECT_EQ(templateId, 10000);
        message = d.GetText(10007);
        location = d.GetText(10005);
        if (round < 2) d.Click(10003);  // copy twice; the dialog stays
        else d.Click(10008);
    }));
    EXPECT_EQ(RunAssertionDialog("The check failed", "Layout.cpp line 7 VER: 1.0.0.0", [] { ++copies; }), 3);
    EXPECT_EQ(copies, 2);
    EXPECT_EQ(message, "The check failed");
    EXPECT_EQ(location, "Layout.cpp line 7 VER: 1.0.0.0");
    // ShowAssertion runs it once installed: the message whole.
    SetAssertionDialogHook(RunAssertionDialog);
    const int copiesBefore = AssertionReportCopies();
    SetDialogDriver(Script([&](int round, int, ModalDialog& d) {
        message = d.GetText(10007);
        location = d.GetText(10005);
        d.Click(round == 0 ? 10003 : 10002);
    }));
    EXPECT_EQ(ShowAssertion(std::string(200, 'm'), "src/ui/Layout.cpp", 77), 2);
    EXPECT_EQ(message, std::string(200, 'm'));
    EXPECT_EQ(location, "Layout.cpp line 77 VER: 1.0.0.0");
    EXPECT_EQ(AssertionReportCopies(), copiesBefore + 1);
    EXPECT_FALSE(IsMessageBoxShowing());
    SetAssertionDialogHook(nullptr);
    for (auto [button, result] : std::vector<std::pair<int, int>>{{10001, 1}, {10002, 2}}) {
        SetDialogDriver([button = button](int, ModalDialog& d) { d.Click(button); });
        EXPECT_EQ(RunAssertionDialog("m", "l", nullptr), result);
    }
}

TEST_F(DialogTest, ValidateNameTrimsOrGivesTheRefusingString) {
    const NameRules rules = NameRulesFromStrings();
    struct Case {
        std::string name;
        int refused;
        std::string result;  // the trimmed name, or what 30593 names
    } cases[] = {
        {"  Word  ", 0, "Word"},
        {"My save 2", 0, "My save 2"},
        {"", 30595, ""},
        {"   ", 30595, ""},
        {"...", 30595, ""},
        {". .", 30595, ""},
        {"a/b", 30593, "/"},
        {"a\\b", 30593, "\\"},
        {"what?", 30593, "?"},
        {"x|y", 30593, "|"},
        {"quote\"", 30593, "\""},
        {std::string("bell\x07", 5), 30593, "0x07"},
        {std::string("nul\0x", 5), 30593, "0x00"},
        {"del\x7F", 30593, "0x7F"},
        {"a..b", 30593, ".."},
        {"odd\x81", 30593, "0x81"},
        {"\x9D", 30593, "0x9D"},
        {"Caf\xE9", 0, "Caf\xE9"},
        {"con", 30600, ""},
        {"  NuL ", 30600, ""},
        {"savegame.tmp", 30600, ""},
        {"CONSOLE", 0, "CONSOLE"},
        {std::string(255, 'a'), 0, std::string(255, 'a')},
        {std::string(256, 'a'), 30596, ""},
        {std::string(128, '\xE9'), 30596, ""},  // 256 bytes in UTF-8
    };
    for (const Case& c : cases) {
        std::string name = c.name, shown;
        EXPECT_EQ(CheckName(&name, rules, 0, &shown), c.refused) << c.name;
        if (c.refused == 0) {
            EXPECT_EQ(name, c.result);
        }
        if (c.refused == 30593) {
            EXPECT_EQ(shown, c.result) << c.name;
        }
    }
    // The caller's extension counts against the length.
    std::string name(252, 'b'), shown;
    EXPECT_EQ(CheckName(&name, rules, 4, &shown), 30596);

    // ValidateName shows the refusal: 30593 with the character, caption 30594.
    BoxRecorder boxes;
    std::string bad = "a:b";
    EXPECT_FALSE(ValidateName(&bad));
    ASSERT_EQ(boxes.texts.size(), 1u);
    EXPECT_EQ(boxes.texts[0], "A name may not contain the character :. Please choose another name.");
}

TEST_F(DialogTest, AcceptedNamesStayInsideTheirFolder) {
    std::string out;
    EXPECT_TRUE(JoinNameInFolder("/tmp/saves", "Game 1", &out));
    EXPECT_EQ(out, "/tmp/saves/Game 1");
    EXPECT_TRUE(JoinNameInFolder("/tmp/saves/", "x", &out));
    EXPECT_EQ(out, "/tmp/saves/x");
    for (const char* bad : {"", ".", "..", "a/b", "a\\b"}) EXPECT_FALSE(JoinNameInFolder("/tmp/saves", bad, &out)) << bad;
}

TEST_F(DialogTest, NamePromptsTakeAValidatedNameWithinTheirLimits) {
    BoxRecorder boxes;
    // The prompt starts as one blank; a refused name keeps the dialog open.
    std::vector<std::string> seen;
    SetDialogDriver(Script([&](int round, int templateId, ModalDialog& d) {
        EXPECT_EQ(templateId, 105);
        if (round == 0) {
            seen.push_back(d.GetText(1030));
            EXPECT_EQ(d.EditLimit(1030), 194);  // a reserve of 60
            d.Type(1030, "a*b");
            d.Click(kDlgOk);
        } else {
            d.Type(1030, "  Second try ");
            d.Key(VK_RETURN);
        }
    }));
    std::string name;
    EXPECT_TRUE(AskForName(&name, 60));
    EXPECT_EQ(name, "Second try");
    EXPECT_EQ(seen, std::vector<std::string>{" "});
    EXPECT_EQ(boxes.texts.size(), 1u);

    // The second prompt: prefilled, 27 characters at most; each refused
    // character plays sound 76.
    static std::vector<int32_t> sounds;
    sounds.clear();
    SetSoundEffectObserverForTests([](int32_t id) { sounds.push_back(id); });
    SetDialogDriver([&](int templateId, ModalDialog& d) {
        EXPECT_EQ(templateId, 10038);
        EXPECT_EQ(d.GetText(1091), "Alpha");
        d.Type(1091, std::string(29, 'z'));
        EXPECT_EQ(d.GetText(1091), std::string(27, 'z'));
        d.Click(kDlgOk);
    });
    name = "Alpha";
    EXPECT_TRUE(AskForName2(&name));
    EXPECT_EQ(name, std::string(27, 'z'));
    EXPECT_EQ(sounds, (std::vector<int32_t>{76, 76}));
    SetSoundEffectObserverForTests(nullptr);

    // The name entry: title 30227, cancel gives 0 and keeps the outputs.
    SetDialogDriver([&](int templateId, ModalDialog& d) {
        EXPECT_EQ(templateId, 251);
        EXPECT_EQ(d.Title(), GetStringRef(30227));
        d.Click(kDlgCancel);
    });
    std::string out = "kept", extra = "kept";
    EXPECT_EQ(ShowNameEntryDialog(&out, &extra, "Start", true), 0);
    EXPECT_EQ(out, "kept");
    SetDialogDriver([&](int, ModalDialog& d) {
        EXPECT_EQ(d.GetText(1031), "Start");
        d.Type(1031, "Evening save");
        d.Click(kDlgOk);
    });
    EXPECT_EQ(ShowNameEntryDialog(&out, &extra, "Start", false), 1);
    EXPECT_EQ(out, "Evening save");
    EXPECT_EQ(extra, "");
}

TEST_F(DialogTest, SavingAScenarioAsksBeforeReplacingAndAsksAgainAfterNo) {
    // The game folders with the documents in the test's folder.
    char* cwd = ::getcwd(nullptr, 0);
    const std::string savedCwd = cwd;
    std::free(cwd);
    ::setenv("VARNOK_DOCUMENTS_DIR", folder_.c_str(), 1);
    ASSERT_EQ(::chdir(VARNOK_GAME_DIR), 0);
    InitDirectorySlots();
    InitGameFolders();
    std::string scenarios;
    ASSERT_TRUE(GetDirectoryRefPath(&scenarios, GetGameFolderRef(kGameFolderUserScenarios)));
    std::filesystem::create_directories(scenarios);
    { std::ofstream(scenarios + "/Ridge", std::ios::binary) << "x"; }

    // Each round of the save dialog and each question, as the player saw them.
    std::vector<std::string> steps;
    int saves = 0;
    SetDialogDriver([&](int templateId, ModalDialog& d) {
        if (templateId == 10031) {
            steps.push_back("ask " + d.Title() + ": " + d.GetText(1016));
            d.Click(steps.size() < 3 ? kDlgNo : kDlgYes);
            return;
        }
        ASSERT_EQ(templateId, 10026);
        steps.push_back("save " + d.GetText(1007) + " / " + d.GetText(1004));
        d.Type(1007, "  Ridge ");
        d.Type(1004, ++saves == 1 ? "Hill 112" : "Hill 112 again");
        d.Click(kDlgOk);
    });
    SaveScenarioRecord rec;
    std::strcpy(rec.fileName, "Start");
    std::strcpy(rec.description, "Old text");
    EXPECT_TRUE(ShowSaveScenarioDialog(&rec));
    const std::string ask = std::string("ask ") + GetStringRef(30008) + ": " + GetStringRef(30010);
    EXPECT_EQ(steps, (std::vector<std::string>{"save Start / Old text", ask, "save Ridge / Hill 112", ask}));
    EXPECT_STREQ(rec.fileName, "Ridge");
    EXPECT_STREQ(rec.description, "Hill 112 again");

    // A name that is not there yet is taken without a question; Cancel keeps the record.
    steps.clear();
    SetDialogDriver([&](int templateId, ModalDialog& d) {
        steps.push_back(std::to_string(templateId));
        if (steps.size() == 1) {
            d.Type(1007, "Valley");
            d.Click(kDlgOk);
        } else {
            d.Click(kDlgCancel);
        }
    });
    EXPECT_TRUE(ShowSaveScenarioDialog(&rec));
    EXPECT_STREQ(rec.fileName, "Valley");
    EXPECT_FALSE(ShowSaveScenarioDialog(&rec));
    EXPECT_EQ(steps, (std::vector<std::string>{"10026", "10026"}));
    EXPECT_STREQ(rec.fileName, "Valley");
    EXPECT_FALSE(ShowSaveScenarioDialog(nullptr));

    FreeGameFolders();
    FreeDirectoryPaths();
    EXPECT_EQ(::chdir(savedCwd.c_str()), 0);
    ::unsetenv("VARNOK_DOCUMENTS_DIR");
}

TEST_F(DialogTest, VictoryLocationsClearTheSameLocationElsewhereAndMapTheSelectionsOnOk) {
    EditorDialogHooks hooks;
    hooks.loadMapLocations = [](int map, std::vector<std::string>* names) {
        if (map != 3) return false;
        *names = {"Church", "Bridge", "Mill", "Crossroads"};
        return true;
    };
    hooks.battleGroupName = [](int entry) { return "Group " + std::to_string(entry); };
    SetEditorDialogHooks(hooks);
    VictoryLocationsRecord rec;
    rec.map = 3;
    rec.side = 0;
    rec.rows[0][0] = {0, 255, 0};
    rec.rows[0][1] = {-1, 255, 0};
    rec.rows[1][0] = {4, 1, 30};  // location 1 (Bridge), value 30
    rec.rows[1][1] = {5, 254, 0};
    SetDialogDriver([&](int templateId, ModalDialog& d) {
        EXPECT_EQ(templateId, 10039);
        // Placed 32 pixels inside the bottom-right corner.
        EXPECT_EQ(d.Frame().right, 1024 - 32);
        EXPECT_EQ(d.Frame().bottom, 768 - 32);
        EXPECT_EQ(d.GetText(1128), "Group 0");
        EXPECT_EQ(d.GetText(1129), "None");
        EXPECT_FALSE(d.IsEnabled(1133));
        EXPECT_FALSE(d.IsEnabled(1137));
        EXPECT_EQ(d.ComboCount(1132), 1);
        EXPECT_FALSE(d.IsEnabled(1132));  // the record's side
        EXPECT_EQ(d.ComboItem(1134, 0), GetStringRef(31422));
        EXPECT_EQ(d.ComboItem(1134, 3), "Mill");
        EXPECT_EQ(d.GetSelection(1134), 2);
        EXPECT_EQ(d.GetText(1138), "30");
        EXPECT_EQ(d.GetSelection(1135), 0);
        // Location 3 on one row clears it on the other.
        d.Choose(1134, 4);
        d.Choose(1135, 4);
        EXPECT_EQ(d.GetSelection(1134), 0);
        d.Type(1139, "12");
        d.Type(1138, "x1");
        d.Click(kDlgOk);
    });
    EXPECT_TRUE(ShowVictoryLocationsDialog(&rec));
    EXPECT_EQ(rec.rows[0][0].location, 255);  // selection 0 on the record's side
    EXPECT_EQ(rec.rows[0][1].location, 255);
    EXPECT_EQ(rec.rows[1][0].location, 254);  // selection 0 on the other side
    EXPECT_EQ(rec.rows[1][1].location, 3);
    EXPECT_EQ(rec.rows[1][0].value, 0);  // not a number
    EXPECT_EQ(rec.rows[1][1].value, 12);

    // No map data: the dialog ends at once with false.
    rec.map = 4;
    SetDialogDriver([](int, ModalDialog&) { ADD_FAILURE() << "the dialog should have ended"; });
    EXPECT_FALSE(ShowVictoryLocationsDialog(&rec));
    EXPECT_FALSE(ShowVictoryLocationsDialog(nullptr));
    SetEditorDialogHooks(EditorDialogHooks{});
}

TEST_F(DialogTest, EditorSettingsKeepTheTextsUnlessTheTextsDialogWasConfirmed) {
    EditorSettingsRecord rec;
    rec.flags = 0x81;  // bit 0 and a bit the dialog does not show
    rec.flags2 = 0x02;
    rec.choiceA = 2;
    rec.choiceB = 3;
    rec.choiceC = 1;
    rec.c3Allowed = 1;
    rec.checkValue = 1;
    rec.checkShown = 0;
    std::strcpy(rec.text1, "First text");
    std::strcpy(rec.text2, "Second text");
    SetDialogDriver([](int, ModalDialog& d) {
        EXPECT_EQ(d.GetState(1120), 1);
        EXPECT_EQ(d.GetState(1111), 1);  // choice A 2
        EXPECT_EQ(d.GetState(1113), 1);  // choice B 3
        EXPECT_FALSE(d.IsEnabled(1122));  // no battle groups
        EXPECT_FALSE(d.IsShown(1126));
        d.Click(1121);
        d.Click(1112);  // choice A 1
        d.Click(kDlgOk);
    });
    EXPECT_TRUE(ShowEditorSettingsDialog(&rec));
    EXPECT_EQ(rec.flags, 0x83);
    EXPECT_EQ(rec.choiceA, 1);
    EXPECT_EQ(rec.choiceB, 3);
    EXPECT_STREQ(rec.text1, "First text");
    EXPECT_STREQ(rec.text2, "Second text");

    // Choice C's fourth button clears and locks 1120 and 1123; the texts
    // dialog opens on top of the settings.
    std::vector<int> stack;
    SetDialogDriver(Script([&](int round, int templateId, ModalDialog& d) {
        stack.push_back(templateId);
        if (templateId == 104) {
            EXPECT_EQ(GetOpenDialogTemplate(), 104);
            EXPECT_EQ(d.GetText(1026), "First text");
            d.Type(1026, "Edited");
            d.Click(kDlgOk);
            return;
        }
        if (round == 0) {
            d.Click(1119);
            EXPECT_EQ(d.GetState(1120), 0);
            EXPECT_FALSE(d.IsEnabled(1120));
            EXPECT_FALSE(d.IsEnabled(1123));
            d.Click(1127);
            return;
        }
        d.Click(kDlgOk);
    }));
    EXPECT_TRUE(ShowEditorSettingsDialog(&rec));
    EXPECT_EQ(stack, (std::vector<int>{111, 104, 111}));
    EXPECT_EQ(rec.choiceC, 3);
    EXPECT_EQ(rec.flags & 1, 0);
    EXPECT_STREQ(rec.text1, "Edited");
    EXPECT_STREQ(rec.text2, "Second text");
}

// The editor's texts dialog opens with the focus in the first briefing and
// its whole text selected, as a dialog's first edit is: typing replaces the
// default "Allied briefing.". Tab selects the next edit's text, Backspace
// clears a selection, Ctrl+A selects again, a click into an edit or a caret
// key only places the caret (typing then appends). The selection is drawn as
// a band of the static colour behind the text. The dialog's bottom-right
// corner lies 32 pixels inside the screen's: 540 x 430 at (452, 306).
TEST_F(DialogTest, EditorTextsOpenWithTheFirstBriefingSelectedAndTypingReplacesIt) {
    ASSERT_TRUE(LoadGadgetBankFile((std::string(VARNOK_GAME_DIR) + "/Graphics/ScrnGadg.gdg").c_str(), 0));
    std::string text1 = "Allied briefing.", text2 = "Axis briefing.";
    Rect frame;
    int band = -1, plain = -1;
    SetDialogDriver(Script([&](int round, int, ModalDialog& d) {
        const Rect edit = d.ControlRect(1026);
        if (round == 0) return;  // the first frame is drawn after this round
        if (round == 1) {
            frame = d.Frame();
            EXPECT_EQ(d.FocusId(), 1026);
            band = CountNear(Rect{edit.left + 4, edit.top + 2, edit.left + 60, edit.top + 14}, kDlgStaticColour, 6);
            for (char ch : std::string("Hold the bridge.")) d.Char(static_cast<uint32_t>(ch));
            EXPECT_EQ(d.GetText(1026), "Hold the bridge.");
            return;
        }
        {
            d.Key(VK_TAB);
            EXPECT_EQ(d.FocusId(), 1027);
            d.Char(8);  // Backspace on the selection: the edit is empty
            EXPECT_EQ(d.GetText(1027), "");
            d.Type(1027, "Axis");
            d.Char('!');
            EXPECT_EQ(d.GetText(1027), "Axis!");
            d.Key('A', false, true);
            d.Char('X');
            EXPECT_EQ(d.GetText(1027), "X");
            d.Key('A', false, true);
            d.Key(VK_END);
            d.Char('Y');
            EXPECT_EQ(d.GetText(1027), "XY");
            const Rect first = d.ControlRect(1026);
            d.Key(VK_TAB, true);  // back to the first edit: selected again
            d.MouseDown(first.left + 10, first.top + 10);  // a click places the caret
            d.Char(' ');
            d.Char('2');
            EXPECT_EQ(d.GetText(1026), "Hold the bridge. 2");
            d.Click(kDlgOk);
        }
    }));
    EXPECT_TRUE(RunEditorTextsDialog(&text1, &text2));
    EXPECT_EQ(text1, "Hold the bridge. 2");
    EXPECT_EQ(text2, "XY");
    EXPECT_EQ(frame.left, 1024 - 32 - 540);
    EXPECT_EQ(frame.top, 768 - 32 - 430);
    EXPECT_EQ(frame.right, 992);
    EXPECT_EQ(frame.bottom, 736);
    EXPECT_GT(band, 300) << "the selected text's band";
    // Opened again and clicked into before its first frame: no band.
    SetDialogDriver(Script([&](int round, int, ModalDialog& d) {
        const Rect edit = d.ControlRect(1026);
        if (round == 0) {
            d.MouseDown(edit.left + 10, edit.top + 10);
            return;
        }
        plain = CountNear(Rect{edit.left + 4, edit.top + 2, edit.left + 60, edit.top + 14}, kDlgStaticColour, 6);
        d.Click(kDlgCancel);
    }));
    EXPECT_FALSE(RunEditorTextsDialog(&text1, &text2));
    EXPECT_LT(plain, 20) << "no band after a click into the edit";
}

// The editor's dialogs sit 32 pixels inside the game frame's bottom-right
// corner: on a screen larger than 1024 x 768 that frame is centred on it.
TEST_F(DialogTest, TheParentFrameIsTheGameFrameCentredOnTheScreen) {
    const struct {
        int w, h;
        Rect frame;
    } cases[] = {
        {1024, 768, {0, 0, 1024, 768}},
        {1280, 1024, {128, 128, 1152, 896}},
        {1920, 1080, {448, 156, 1472, 924}},
        {800, 600, {0, 0, 800, 600}},
    };
    for (const auto& c : cases) {
        const Rect r = DialogParentFrame(c.w, c.h);
        EXPECT_EQ(r.left, c.frame.left) << c.w;
        EXPECT_EQ(r.top, c.frame.top) << c.w;
        EXPECT_EQ(r.right, c.frame.right) << c.w;
        EXPECT_EQ(r.bottom, c.frame.bottom) << c.w;
    }
}

TEST_F(DialogTest, AccountDialogsCheckThePasswordsAndSwitchToANewAccount) {
    BoxRecorder boxes;
    AccountRecord rec;
    rec.mode = 1;
    SetDialogDriver(Script([&](int round, int templateId, ModalDialog& d) {
        EXPECT_EQ(templateId, 114);
        EXPECT_FALSE(d.IsShown(1144));
        EXPECT_FALSE(d.IsShown(1166));
        d.Type(1145, "player");
        d.Type(1146, "secret1");
        d.Type(1148, round == 0 ? "secret2" : "secret1");
        d.Type(1147, "me@example.org");
        d.Click(kDlgOk);
    }));
    EXPECT_TRUE(ShowAccountDialog(&rec));
    ASSERT_EQ(boxes.texts.size(), 1u);
    EXPECT_EQ(boxes.texts[0], GetStringRef(3200));
    EXPECT_STREQ(rec.user, "player");
    EXPECT_STREQ(rec.password, "secret1");
    EXPECT_STREQ(rec.third, "me@example.org");
    ClearAccountRecord(&rec);
    EXPECT_EQ(rec.password[0], '\0');

    // Log-in: the focus is on the password when a name is there; 1149 turns
    // to the new-account dialog.
    std::strcpy(rec.user, "known");
    rec.mode = 2;
    std::vector<int> shown;
    SetDialogDriver([&](int templateId, ModalDialog& d) {
        shown.push_back(templateId);
        if (templateId == 10042) {
            EXPECT_EQ(d.FocusId(), 1146);
            EXPECT_EQ(d.Control(1146)->style & kDlgStylePassword, kDlgStylePassword);
            d.Click(1149);
            return;
        }
        d.Click(kDlgCancel);
    });
    EXPECT_FALSE(ShowAccountDialog(&rec));
    EXPECT_EQ(shown, (std::vector<int>{10042, 114}));
    EXPECT_EQ(rec.mode, 1);

    // However the dialog ends, its password edits keep nothing; other edits keep their text.
    rec.mode = 2;
    std::strcpy(rec.password, "kept");
    int ends = 0;
    SetDialogDriver([&](int, ModalDialog& d) {
        d.Type(1146, "hunter22");
        EXPECT_EQ(d.GetText(1146), "hunter22");
        if (ends++ == 0) d.Click(kDlgCancel);
        else d.End(0);  // closed from outside
        EXPECT_EQ(d.GetText(1146), "");
        EXPECT_EQ(d.GetText(1145), "known");
    });
    EXPECT_FALSE(ShowAccountDialog(&rec));
    EXPECT_FALSE(ShowAccountDialog(&rec));
    EXPECT_EQ(ends, 2);
    EXPECT_STREQ(rec.password, "kept");  // cancelled: the record is untouched
}

TEST_F(DialogTest, MessageComposerNeedsASubjectAndABody) {
    // Each refusal plays the refusal sound 76.
    static std::vector<int32_t> sounds;
    sounds.clear();
    SetSoundEffectObserverForTests([](int32_t id) { sounds.push_back(id); });
    MessageComposerRecord rec;
    SetDialogDriver(Script([&](int round, int, ModalDialog& d) {
        EXPECT_EQ(d.Title(), GetStringRef(2147));
        if (round == 0) {
            d.Type(1149, "Body text");
            d.Click(kDlgOk);
            EXPECT_FALSE(d.HasEnded());
            EXPECT_EQ(d.FocusId(), 1150);
            return;
        }
        d.Type(1150, std::string(70, 's'));
        d.Click(kDlgOk);
    }));
    EXPECT_TRUE(ShowMessageComposer(&rec));
    EXPECT_EQ(std::string(rec.subject), std::string(59, 's'));
    EXPECT_STREQ(rec.body, "Body text");
    EXPECT_EQ(sounds, std::vector<int32_t>{76});

    rec.mode = 1;
    SetDialogDriver([&](int, ModalDialog& d) {
        EXPECT_EQ(d.Title(), GetStringRef(2148));
        EXPECT_FALSE(d.IsEnabled(1150));
        EXPECT_EQ(d.GetText(1150), std::string(59, 's'));
        d.Type(1149, "");
        d.Click(kDlgOk);
        EXPECT_EQ(d.FocusId(), 1149);
        d.Click(kDlgCancel);
    });
    EXPECT_FALSE(ShowMessageComposer(&rec));
    EXPECT_EQ(sounds, (std::vector<int32_t>{76, 76}));
    SetSoundEffectObserverForTests(nullptr);
}

TEST_F(DialogTest, NoticesCycleTheTipsAndStoreTheirDoNotShowAgainBoxes) {
    SetSetting(kSetLobbyHelpTip, 0);
    SetSetting(kSetLobbyHelp, 1);
    std::vector<int> tips;
    bool tick = false;
    SetDialogDriver([&](int templateId, ModalDialog& d) {
        EXPECT_EQ(templateId, 10043);
        EXPECT_EQ(d.GetState(1026), 0);
        const int pairs[3][2] = {{1170, 1171}, {1168, 1169}, {1164, 1165}};
        for (int t = 0; t < 3; ++t) {
            if (d.IsShown(pairs[t][0]) && d.IsShown(pairs[t][1])) tips.push_back(t);
        }
        if (tick) d.Click(1026);
        d.Click(kDlgOk);
    });
    std::vector<int> stored;
    for (int i = 0; i < 4; ++i) {
        ShowLobbyHelpTip();
        stored.push_back(GetSettingInt(kSetLobbyHelpTip));
    }
    EXPECT_EQ(tips, (std::vector<int>{0, 1, 2, 0}));
    EXPECT_EQ(stored, (std::vector<int>{1, 2, 3, 1}));
    EXPECT_TRUE(GetSettingBool(kSetLobbyHelp));
    tick = true;
    ShowLobbyHelpTip();
    EXPECT_FALSE(GetSettingBool(kSetLobbyHelp));

    SetSetting(kSetConnectPort, 2300);
    SetSetting(kSetLobbyConnectionWarn, 1);
    SetDialogDriver([&](int templateId, ModalDialog& d) {
        EXPECT_EQ(templateId, 10044);
        EXPECT_EQ(d.GetText(1170), "2300");
        d.Click(1026);
        d.Click(kDlgOk);
    });
    ShowConnectionWarning();
    EXPECT_FALSE(GetSettingBool(kSetLobbyConnectionWarn));

    SetSetting(kSetShowDSAlert, 1);
    SetSetting(kSetPlaySounds, 1);
    SetSetting(kSetPlayMusic, 1);
    SetSetting(kSetPlayVideos, 1);
    int notices = 0;
    SetDialogDriver([&](int templateId, ModalDialog& d) {
        ++notices;
        EXPECT_EQ(templateId, 274);
        EXPECT_TRUE(UsesPlainLook(templateId));
        d.Click(1038);
        d.Click(kDlgOk);
    });
    ShowSoundOffNotice(false);
    EXPECT_EQ(notices, 1);
    EXPECT_FALSE(GetSettingBool(kSetShowDSAlert));
    EXPECT_FALSE(GetSettingBool(kSetPlaySounds));
    EXPECT_FALSE(GetSettingBool(kSetPlayMusic));
    EXPECT_FALSE(GetSettingBool(kSetPlayVideos));
    ShowSoundOffNotice(false);  // not shown again
    EXPECT_EQ(notices, 1);
}

TEST_F(DialogTest, ACloseRequestEndsTheDialogAndStaysQueued) {
    PlatformResetInputState();
    SetDialogDriver(Script([&](int round, int, ModalDialog&) {
        if (round == 0) PlatformPostMessage(WM_QUIT, 0, 0);
    }));
    EXPECT_EQ(RunModalDialog(10031, nullptr), 0);
    PlatformMessage m;
    ASSERT_TRUE(PlatformPeekMessage(&m));
    EXPECT_EQ(m.message, static_cast<uint32_t>(WM_QUIT));
    PlatformResetInputState();
}

// The window's Close while a box is up is the box's own close, whether the
// window manager sends it or Alt+F4 reaches the game as a key: the topmost
// dialog hears it (its procedure's close step) and ends with 0 (a Yes/No
// question so answers neither), and no Close is left queued to ask the
// game's quit question after it. Alt with another key, and F4 alone, are
// the dialog's keys.
TEST_F(DialogTest, TheWindowsCloseClosesTheBoxOnTop) {
    struct Case {
        const char* name;
        uint32_t message, wParam;
        bool closes;
    };
    const Case cases[] = {
        {"the window manager's close", WM_SYSCOMMAND, SC_CLOSE, true},
        {"the close with the system's low bits", WM_SYSCOMMAND, SC_CLOSE | 0x2, true},
        {"Alt+F4", WM_SYSKEYDOWN, VK_F1 + 3, true},
        {"Alt+F5", WM_SYSKEYDOWN, VK_F1 + 4, false},
        {"F4 alone", WM_KEYDOWN, VK_F1 + 3, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PlatformResetInputState();
        int rounds = 0;
        SetDialogDriver(Script([&](int round, int, ModalDialog& d) {
            rounds = round + 1;
            if (round == 0) PlatformPostMessage(c.message, c.wParam, 0);
            if (round == 3) d.Click(kDlgYes);
        }));
        int closes = 0;
        const int result = RunModalDialog(10031, [&](ModalDialog& d, const DialogMessage& m) {
            if (m.kind == DialogMessageKind::kClose) ++closes;
            if (m.kind == DialogMessageKind::kCommand) d.End(m.id);
        });
        EXPECT_EQ(result, c.closes ? 0 : kDlgYes);
        EXPECT_EQ(closes, c.closes ? 1 : 0);
        EXPECT_EQ(rounds, c.closes ? 1 : 4);
        PlatformMessage m;
        EXPECT_FALSE(PlatformPeekMessage(&m)) << m.message;
    }
    PlatformResetInputState();
}

TEST_F(DialogTest, KeysAndTheMouseWorkTheControls) {
    PlatformResetInputState();
    // Keys move the focus, tick a box and choose a combo item; the mouse
    // presses a button on its release inside it.
    SetDialogDriver(Script([&](int round, int, ModalDialog& d) {
        if (round == 0) {
            EXPECT_EQ(d.FocusId(), kDlgOk);  // the notice puts the focus on OK
            d.Key(VK_TAB);
            EXPECT_EQ(d.FocusId(), 1026);  // round to the first control that takes it
            d.Key(VK_TAB, true);
            EXPECT_EQ(d.FocusId(), kDlgOk);
            d.Key(VK_TAB);
            d.Key(VK_SPACE);
            EXPECT_EQ(d.GetState(1026), 1);
            const Rect ok = d.ControlRect(kDlgOk);
            d.MouseDown(ok.left + 5, ok.top + 5);
            EXPECT_EQ(d.PressedId(), kDlgOk);
            d.MouseUp(ok.right + 5, ok.top + 5);  // released outside: nothing
            EXPECT_FALSE(d.HasEnded());
            d.MouseDown(ok.left + 5, ok.top + 5);
            d.MouseUp(ok.left + 6, ok.top + 6);
        }
    }));
    SetSetting(kSetLobbyConnectionWarn, 1);
    ShowConnectionWarning();
    EXPECT_FALSE(GetSettingBool(kSetLobbyConnectionWarn));
}

// A dialog is drawn when what it shows has changed, and not while nobody
// touches it. Each round moves the clock 10 ms, more than the 6 ms pace
// between two frames; each step acts once, then leaves the box alone for
// nine rounds, and the frames drawn so far are counted before the next.
TEST_F(DialogTest, ABoxIsDrawnWhenWhatItShowsChangesAndNotWhileItWaits) {
    ASSERT_TRUE(LoadGadgetBankFile((std::string(VARNOK_GAME_DIR) + "/Graphics/ScrnGadg.gdg").c_str(), 0));
    PlatformResetInputState();
    struct Step {
        const char* what;
        std::function<void(ModalDialog&)> act;
        int frames;  // drawn in all by the step's end
    };
    const std::vector<Step> steps = {
        {"opened, then nothing", nullptr, 1},
        {"Right on the focused button changes nothing", [](ModalDialog& d) { d.Key(VK_RIGHT); }, 1},
        {"a click beside every control",
         [](ModalDialog& d) {
             d.MouseDown(d.Frame().left + 4, d.Frame().top + 30);
             d.MouseUp(d.Frame().left + 4, d.Frame().top + 30);
         },
         1},
        {"Tab moves the focus to No", [](ModalDialog& d) { d.Key(VK_TAB); }, 2},
        {"a press on Yes shows it pressed",
         [](ModalDialog& d) { d.MouseDown(d.ControlRect(kDlgYes).left + 5, d.ControlRect(kDlgYes).top + 5); }, 3},
        {"released outside it: no longer pressed", [](ModalDialog& d) { d.MouseUp(d.Frame().left + 4, d.Frame().top + 30); },
         4},
        {"the window uncovered", [](ModalDialog&) { PlatformPostMessage(WM_PAINT, 0, 0); }, 5},
        {"its own text set again", [](ModalDialog& d) { d.SetText(1016, d.GetText(1016)); }, 5},
        {"a new text", [](ModalDialog& d) { d.SetText(1016, "Another text"); }, 6},
    };
    DrawRecorder recorder;
    InstallDrawRecorder(&recorder);
    std::vector<int> frames;
    SetDialogDriver(Script([&](int round, int, ModalDialog& d) {
        now_ += 10;
        if (round % 10 != 0) return;
        const size_t step = static_cast<size_t>(round / 10);
        if (step > 0) frames.push_back(StackFrames(recorder, d.Frame()));
        if (step == steps.size()) {
            d.Click(kDlgNo);
        } else if (steps[step].act) {
            steps[step].act(d);
        }
    }));
    EXPECT_EQ(YesNoBox("Caption", "Text"), kDlgNo);
    InstallDrawRecorder(nullptr);
    ASSERT_EQ(frames.size(), steps.size());
    for (size_t i = 0; i < steps.size(); ++i) EXPECT_EQ(frames[i], steps[i].frames) << steps[i].what;
    PlatformResetInputState();
}

// A dialog opened on top of another draws the stack when it opens and when it
// changes; once it is closed the one below is drawn again without it.
TEST_F(DialogTest, TheDialogBelowIsDrawnAgainWhenTheOneOnTopCloses) {
    ASSERT_TRUE(LoadGadgetBankFile((std::string(VARNOK_GAME_DIR) + "/Graphics/ScrnGadg.gdg").c_str(), 0));
    EditorSettingsRecord rec;
    DrawRecorder recorder;
    InstallDrawRecorder(&recorder);
    Rect settings;
    int settingsRounds = 0, textsRounds = 0;
    std::vector<int> frames;
    SetDialogDriver([&](int templateId, ModalDialog& d) {
        now_ += 10;
        if (templateId == 104) {
            ++textsRounds;
            if (textsRounds == 10) {
                frames.push_back(StackFrames(recorder, settings));  // opened over the settings
                d.Char('x');  // replaces the selected briefing
            } else if (textsRounds == 20) {
                frames.push_back(StackFrames(recorder, settings));
                d.Click(kDlgCancel);
            }
            return;
        }
        ++settingsRounds;
        if (settingsRounds == 1) settings = d.Frame();
        if (settingsRounds == 10) {
            frames.push_back(StackFrames(recorder, settings));
            d.Click(1127);  // the texts dialog, run until it ends
        } else if (settingsRounds == 20) {
            frames.push_back(StackFrames(recorder, settings));  // drawn again without it
            d.Click(1121);
        } else if (settingsRounds == 30) {
            frames.push_back(StackFrames(recorder, settings));
            d.Click(kDlgCancel);
        }
    });
    EXPECT_FALSE(ShowEditorSettingsDialog(&rec));
    InstallDrawRecorder(nullptr);
    EXPECT_EQ(frames, (std::vector<int>{1, 2, 3, 4, 5}));
}

TEST_F(DialogTest, YesNoBoxIsDrawnInTheGameLookOverTheSavedFrame) {
    ASSERT_TRUE(LoadGadgetBankFile((std::string(VARNOK_GAME_DIR) + "/Graphics/ScrnGadg.gdg").c_str(), 0));
    // The last game frame: green.
    RenderSetTarget(nullptr);
    RenderClear(0xFF00A000u);
    SetScreenShade(false);
    std::vector<uint32_t> probes;
    int backdropShade = 0, staticText = 0, titleText = 0;
    SetDialogDriver(Script([&](int round, int, ModalDialog& d) {
        if (round == 0) return;  // the first frame is drawn after this round
        const Rect f = d.Frame();
        EXPECT_EQ(f.left, 302);  // 420 x 170 centred on 1024 x 768
        EXPECT_EQ(f.top, 299);
        probes = {
            Pixel(f.left + 30, f.top + 11),   // title strip (set 948 frame 0)
            Pixel(f.left + 30, f.bottom - 6), // bottom strip (set 949)
            Pixel(f.left + 10, f.top + 34),   // background
            Pixel(430, 445),                  // Yes: focused, frame 3 of set 7
            Pixel(540, 445),                  // No: frame 0
            Pixel(10, 10),                    // the saved frame
        };
        const Rect text{f.left + 20, f.top + 36, f.right - 20, f.top + 118};
        staticText = CountNear(text, kDlgStaticColour, 6);
        titleText = CountNear(Rect{f.left + 100, f.top, f.right - 100, f.top + kDialogTitleHeight}, kDlgTitleColour, 6);
        backdropShade = CountNear(Rect{0, 0, 20, 20}, 0xFF005000u, 2);
        d.Click(kDlgNo);
    }));
    EXPECT_FALSE(AskQuit());
    ASSERT_EQ(probes.size(), 6u);
    EXPECT_TRUE(Near(probes[0], 0xFF5A5032u));  // 90, 80, 50
    EXPECT_TRUE(Near(probes[1], 0xFF5A5032u));
    EXPECT_TRUE(Near(probes[2], kDlgBackColour, 0));
    EXPECT_TRUE(Near(probes[3], 0xFFAA9650u));  // 170, 150, 80: focused
    EXPECT_TRUE(Near(probes[4], 0xFF786E46u));  // 120, 110, 70: normal
    EXPECT_TRUE(Near(probes[5], 0xFF00A000u, 0));
    EXPECT_GT(staticText, 20) << "the text is drawn in the static colour";
    EXPECT_GT(titleText, 10) << "the caption is drawn in the title colour";
    EXPECT_EQ(backdropShade, 0);

    // With the shade on, the saved frame is drawn once more at half light.
    RenderClear(0xFF00A000u);
    SetScreenShade(true);
    SetDialogDriver(Script([&](int round, int, ModalDialog& d) {
        if (round == 0) return;
        probes = {Pixel(10, 10)};
        d.Click(kDlgYes);
    }));
    EXPECT_TRUE(AskQuit());
    EXPECT_TRUE(Near(probes[0], 0xFF005000u, 1));
    SetScreenShade(false);
}

TEST_F(DialogTest, WithoutAGadgetBankTheLookIsPlain) {
    UnloadGadgetBank();
    std::vector<uint32_t> probes;
    SetDialogDriver(Script([&](int round, int, ModalDialog& d) {
        if (round == 0) return;
        const Rect f = d.Frame();
        const Rect yes = d.ControlRect(kDlgYes);
        probes = {Pixel(f.left, f.top + 40), Pixel(f.left + 30, f.top + kDialogTitleHeight - 1),
                  Pixel(yes.left, yes.top + 10), Pixel(yes.left + 5, yes.top + 5)};
        d.Click(kDlgYes);
    }));
    EXPECT_TRUE(YesNoBox("Caption", "Text") == kDlgYes);
    ASSERT_EQ(probes.size(), 4u);
    EXPECT_TRUE(Near(probes[0], kDlgStaticColour, 0));  // the frame's line
    EXPECT_TRUE(Near(probes[1], kDlgStaticColour, 0));  // under the title
    EXPECT_TRUE(Near(probes[2], kDlgFocusColour, 0));   // the focused button's outline
    EXPECT_TRUE(Near(probes[3], kDlgBackColour, 0));
}

// A question opened over a still screen (a challenge from the network while
// the player touches nothing) puts its own frames on the window. Once it is
// answered, the screen's next frame goes back on the window, though it is
// drawn exactly as the one before the question.
TEST_F(DialogTest, TheStillScreenIsShownAgainOnceADialogOverItEnds) {
    SetFramePainter([] {
        Rect all{0, 0, kWidth, kHeight};
        FillSurfaceRect(GetBackBufferWrapper(), &all, 0xFF40C0E0u);
    });
    SetFrameComparison(true);
    for (int i = 0; i < 2; ++i) {
        now_ += 10;
        RenderFrame();
    }
    ASSERT_EQ(LastFrameComparison(), FrameComparison::kSame);
    ASSERT_TRUE(Near(PresentedPixel(window_, 512, 384), 0x40C0E0, 0));
    uint32_t asked = 0;
    SetDialogDriver(Script([&](int round, int, ModalDialog& d) {
        if (round == 0) return;
        asked = PresentedPixel(window_, 512, 384);
        d.Click(kIdNo);
    }));
    EXPECT_EQ(GameMessageBox("Bob wants to join a game you host. Do you accept?", "Caption", kMbYesNo), kIdNo);
    EXPECT_FALSE(Near(asked, 0x40C0E0, 40)) << "the question was on the window";
    now_ += 10;
    RenderFrame();
    EXPECT_EQ(LastFrameComparison(), FrameComparison::kSame);
    EXPECT_TRUE(Near(PresentedPixel(window_, 512, 384), 0x40C0E0, 0));
    SetFrameComparison(false);
    SetFramePainter(nullptr);
}
