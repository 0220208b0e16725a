// The lesson script reader: fixture scripts (in memory and as files in a
// folder of this process) and the five demo scripts of the data kit.
#include "battle/view/lesson/LessonScript.h"
#include "state/BattleGroupTables.h"
#include "state/SaveGame.h"
#include "state/UnitStructure.h"
#include "gfx/Drawing.h"
#include "gfx/GraphicsPort.h"
#include "platform/font.h"

#include <gtest/gtest.h>

#include "../../gfx/DrawingFixture.h"
#include <unistd.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

// A step record is large (the texts are fixed arrays): keep it off the stack.
std::unique_ptr<LessonStep> NewStep() { return std::make_unique<LessonStep>(); }
std::unique_ptr<LessonPopupText> NewPopup() { return std::make_unique<LessonPopupText>(); }

std::vector<int> Codes(const LessonAction* list, int count) {
    std::vector<int> out;
    for (int i = 0; i < count; ++i) out.push_back(list[i].code);
    return out;
}

std::array<int, 4> Args(const int* a) { return {a[0], a[1], a[2], a[3]}; }

// The first line of every fixture is skipped by the reader.
constexpr const char* kTop = "first line\n";

// One step with the given trigger lines and instruction lines, all headings written.
std::string Step(const std::string& trigger, const std::string& instructions) {
    return "[BEGIN LESSON]\n?t\n" + trigger + "?i\n" + instructions + "?s\n?w\n[END LESSON]\n";
}

TEST(LessonScript, TriggerKeywordsAndNumbers) {
    struct Case {
        const char* line;
        int code;
        std::array<int, 4> args;
    };
    const Case cases[] = {
        {"* MOVE_FAST 0 1 12 18", 1, {0, 1, 12, 18}},  // not MOVE
        {"* MOVE 1 2 3 4", 2, {1, 2, 3, 4}},
        {"* SNEAK 0 0 8 16", 3, {0, 0, 8, 16}},
        {"* FIRE 0 1 13 19", 4, {0, 1, 13, 19}},
        {"* FR_MV_MARKER 0 3 12 19", 5, {0, 3, 12, 19}},
        {"* SMOKE 0 2 12 17", 6, {0, 2, 12, 17}},
        {"* DEFEND 0 0", 7, {0, 0, 0, 0}},  // missing numbers read 0
        {"* HIDE 0 1", 8, {0, 1, 0, 0}},
        {"* SELECT_TEAM 1 5", 9, {1, 5, 0, 0}},
        {"* SCROLL_MAP", 10, {0, 0, 0, 0}},
        {"* SPACE_BAR", 11, {0, 0, 0, 0}},
        {"* BARRAGE 15 9", 12, {15, 9, 0, 0}},
        {"* AIR_STRIKE 20 12", 13, {20, 12, 0, 0}},
        {"* WAIT 1 2 3 4", 0, {1, 2, 3, 4}},        // unknown keyword: no trigger
        {"*\tXMOVE_FASTX\t-7\r\n", 1, {-7, 0, 0, 0}},  // found inside the token
        {"* MOVE 12x y 3 99999999999", 2, {12, 0, 3, 2147483647}},
        {"* move 1 2 3 4", 0, {1, 2, 3, 4}},  // keywords are upper case
    };
    for (const Case& c : cases) {
        LessonScript script;
        script.OpenText(std::string(kTop) + Step(std::string(c.line) + "\n", ""));
        auto step = NewStep();
        ASSERT_TRUE(script.ReadLessonStep(step.get())) << c.line;
        EXPECT_EQ(step->trigger, c.code) << c.line;
        EXPECT_EQ(Args(step->triggerArgs), c.args) << c.line;
    }
}

TEST(LessonScript, TheLastTriggerLineCounts) {
    LessonScript script;
    script.OpenText(std::string(kTop) + Step("* MOVE 0 0 1 1\n# comment\n* HIDE 0 2\n", ""));
    auto step = NewStep();
    ASSERT_TRUE(script.ReadLessonStep(step.get()));
    EXPECT_EQ(step->trigger, 8);
    EXPECT_EQ(Args(step->triggerArgs), (std::array<int, 4>{0, 2, 0, 0}));
}

TEST(LessonScript, ActionKeywords) {
    struct Case {
        const char* line;
        int code;
        std::array<int, 4> args;
    };
    const Case cases[] = {
        {"! ARROW_TEAM 3 1 0 2", 2, {3, 1, 0, 2}},  // the three before ARROW
        {"! REMOVE_ARROW 4", 6, {4, 0, 0, 0}},
        {"! ARROW_HIGH 1 2 12 19", 16, {1, 2, 12, 19}},
        {"! ARROW 0 1 11 17", 1, {0, 1, 11, 17}},
        {"! POPUP 1 10", 3, {1, 10, 0, 0}},
        {"! CENTER_TEAM 0 3", 5, {0, 3, 0, 0}},  // before CENTER
        {"! CENTER 13 15", 4, {13, 15, 0, 0}},
        {"! TEAM_FIRE 0 0 13 19", 7, {0, 0, 13, 19}},
        {"! TEAM_MFAST 0 3 10 17", 8, {0, 3, 10, 17}},
        {"! TEAM_SMOKE 0 2 14 18", 9, {0, 2, 14, 18}},
        {"! TEAM_HIDE 0 2 6 20", 10, {0, 2, 6, 20}},
        {"! BARRAGE_ACTIVE", 11, {0, 0, 0, 0}},
        {"! AIR_STRIKE_ACTIVE", 12, {0, 0, 0, 0}},
        {"! CHANGE_VL_CONTROL 1 13 15", 13, {1, 13, 15, 0}},
        {"! ZOOM_ACTIVE", 14, {0, 0, 0, 0}},
        {"! ZOOM_INACTIVE", 15, {0, 0, 0, 0}},
        {"! JUMP 1 2 3 4", 0, {1, 2, 3, 4}},
        {"!CENTER 5 6 7 8 9", 4, {5, 6, 7, 8}},  // a fifth number is ignored
    };
    for (const Case& c : cases) {
        LessonScript script;
        script.OpenText(std::string(kTop) + Step("* SPACE_BAR\n", std::string(c.line) + "\n"));
        auto step = NewStep();
        ASSERT_TRUE(script.ReadLessonStep(step.get())) << c.line;
        ASSERT_EQ(step->instructionCount, 1) << c.line;
        EXPECT_EQ(step->instructions[0].code, c.code) << c.line;
        EXPECT_EQ(Args(step->instructions[0].args), c.args) << c.line;
        EXPECT_EQ(step->instructions[0].lineCount, 0) << c.line;
    }
}

TEST(LessonScript, PartsListsAndHeadings) {
    const std::string text = std::string(kTop) +
                             "[BEGIN LESSON]\n"
                             "? trigger\n"
                             "* MOVE 0 0 11 17\n"
                             "? instructions\n"
                             "! CENTER 11 17\n"
                             "# a comment between two lines of a part\n"
                             "! POPUP 0 10\n"
                             "* Move the squad.\n"
                             "# another\n"
                             "* Click the arrow.\n"
                             "! ARROW 1 0 11 17\n"
                             "* a text line after an action that is not a popup is passed over\n"
                             "? success\n"
                             "! POPUP 1 10\n"
                             "*   Well done.\r\n"
                             "? wrong\n"
                             "! POPUP 1 10\n"
                             "*\n"
                             "[END LESSON]\n";
    LessonScript script;
    script.OpenText(text);
    auto step = NewStep();
    ASSERT_TRUE(script.ReadLessonStep(step.get()));
    EXPECT_EQ(step->trigger, 2);
    EXPECT_EQ(Codes(step->instructions, step->instructionCount), (std::vector<int>{4, 3, 1}));
    EXPECT_EQ(Codes(step->success, step->successCount), (std::vector<int>{3}));
    EXPECT_EQ(Codes(step->wrongOrder, step->wrongOrderCount), (std::vector<int>{3}));
    const LessonAction& popup = step->instructions[1];
    ASSERT_EQ(popup.lineCount, 2);
    EXPECT_STREQ(popup.lines[0], "Move the squad.\n");
    EXPECT_STREQ(popup.lines[1], "Click the arrow.\n");
    ASSERT_EQ(step->success[0].lineCount, 1);
    EXPECT_STREQ(step->success[0].lines[0], "Well done.\n");  // CR LF read as a line feed
    ASSERT_EQ(step->wrongOrder[0].lineCount, 1);
    EXPECT_STREQ(step->wrongOrder[0].lines[0], "\n");
    EXPECT_EQ(step->orderAccepted, 0);
    EXPECT_EQ(step->instructionPos, 0);
    EXPECT_FALSE(script.ReadLessonStep(step.get()));
    EXPECT_TRUE(script.AtEnd());
}

TEST(LessonScript, MissingHeadingLosesTheFirstLine) {
    // The instruction part begins at once with an action: the trigger part
    // ends there, and the instruction part skips that line as its heading.
    LessonScript script;
    script.OpenText(std::string(kTop) +
                    "[BEGIN LESSON]\n?t\n* SPACE_BAR\n! CENTER 1 1\n! CENTER 2 2\n?s\n! POPUP 0 10\n* ok\n?w\n"
                    "[END LESSON]\n");
    auto step = NewStep();
    ASSERT_TRUE(script.ReadLessonStep(step.get()));
    EXPECT_EQ(step->trigger, 11);
    ASSERT_EQ(step->instructionCount, 1);
    EXPECT_EQ(Args(step->instructions[0].args), (std::array<int, 4>{2, 2, 0, 0}));
    EXPECT_EQ(step->successCount, 1);
}

TEST(LessonScript, CapacitiesKeepTheFirstOnesAndTheStreamInStep) {
    std::string instructions, success, popup = "! POPUP 0 10\n";
    for (int i = 0; i < 12; ++i) popup += "* line " + std::to_string(i) + "\n";
    for (int i = 0; i < 31; ++i) instructions += "! CENTER " + std::to_string(i) + " 0\n";
    instructions += popup;  // the 32nd action, beyond the list: its lines go too
    for (int i = 0; i < 11; ++i) success += i == 0 ? popup : "! REMOVE_ARROW " + std::to_string(i) + "\n";
    const std::string text = std::string(kTop) + "[BEGIN LESSON]\n?t\n* SPACE_BAR\n?i\n" + instructions + "?s\n" +
                             success + "?w\n[END LESSON]\n" + Step("* HIDE 0 1\n", "! ZOOM_ACTIVE\n");
    LessonScript script;
    script.OpenText(text);
    auto step = NewStep();
    ASSERT_TRUE(script.ReadLessonStep(step.get()));
    ASSERT_EQ(step->instructionCount, 30);
    EXPECT_EQ(step->instructions[29].args[0], 29);
    EXPECT_EQ(step->instructions[29].code, 4);
    ASSERT_EQ(step->successCount, 10);
    EXPECT_EQ(step->success[9].args[0], 9);
    const LessonAction& p = step->success[0];
    ASSERT_EQ(p.lineCount, 10);
    EXPECT_STREQ(p.lines[0], "line 0\n");
    EXPECT_STREQ(p.lines[9], "line 9\n");
    // The next step is read whole: nothing of the skipped lines leaks into it.
    ASSERT_TRUE(script.ReadLessonStep(step.get()));
    EXPECT_EQ(step->trigger, 8);
    EXPECT_EQ(Codes(step->instructions, step->instructionCount), (std::vector<int>{14}));
    EXPECT_EQ(step->successCount, 0);
}

TEST(LessonScript, MarkersWhereverTheyStandAndLineLimits) {
    const std::string x99(99, 'x'), x98(98, 'x'), x118(118, 'y'), x1023(1023, 'z');
    struct Case {
        const char* name;
        std::string instructions;
        std::vector<int> codes;
    };
    const Case cases[] = {
        {"a '!' inside a line without a marker", "some words ! CENTER 3 4\n", {4}},
        {"a '!' after an action line's limit", "! CENTER 1 1" + std::string(108, ' ') + "! ZOOM_ACTIVE\n", {4, 14}},
        {"a '!' inside an action line's limit", "! CENTER 1 1" + std::string(107, ' ') + "! ZOOM_ACTIVE\n", {4}},
        {"a '!' after a comment's 99 characters", "#" + x99 + "! CENTER 7 8\n", {4}},
        {"a '!' as a comment's 99th character", "#" + x98 + "! CENTER 7 8\n", {}},
        {"a '!' after a text line's 1023 characters", "! POPUP 0 10\n*" + x1023 + "! ZOOM_INACTIVE\n", {3, 15}},
        {"a text line of 1023 characters", "! POPUP 0 10\n*" + std::string(1022, 'z') + "!\n", {3}},
    };
    for (const Case& c : cases) {
        LessonScript script;
        script.OpenText(std::string(kTop) + Step("* SPACE_BAR\n", c.instructions));
        auto step = NewStep();
        ASSERT_TRUE(script.ReadLessonStep(step.get())) << c.name;
        EXPECT_EQ(Codes(step->instructions, step->instructionCount), c.codes) << c.name;
    }
    // The text line keeps its first 1023 characters.
    LessonScript script;
    script.OpenText(std::string(kTop) + Step("* SPACE_BAR\n", "! POPUP 0 10\n*" + x1023 + "tail\n"));
    auto step = NewStep();
    ASSERT_TRUE(script.ReadLessonStep(step.get()));
    ASSERT_EQ(step->instructions[0].lineCount, 1);
    EXPECT_EQ(std::string(step->instructions[0].lines[0]), x1023);
}

TEST(LessonScript, SectionHeaders) {
    struct Case {
        const char* header;
        int pending;
    };
    const Case cases[] = {
        {"[INTRO]", 1},
        {"[OUTTRO]", 2},
        {"[BEGIN LESSON]", 3},
        {"[END LESSON]", 4},
        {"[DEPLOY]", kLessonSectionNone},  // opens the deploy lines
        {"[OUTTRO and INTRO]", 1},         // the first name of the order wins
        {"[END LESSON / BEGIN LESSON]", 3},
        {"[DEPLOY, then OUTTRO]", 2},
        {"[OUTRO]", 0},
        {"[Intro]", 0},
        {"* INTRO", 0},  // not a header line
    };
    for (const Case& c : cases) {
        LessonScript script;
        script.OpenText(std::string(kTop) + "# comment\n" + c.header + "\n");
        EXPECT_EQ(script.PendingSection(), c.pending) << c.header;
    }
}

TEST(LessonScript, DeployIntroStepsAndOutro) {
    const std::string text = std::string(kTop) +
                             "# comments before the deploy section\n"
                             "[DEPLOY]\n"
                             "* 0 1 548 5 2\n"
                             "# comment\n"
                             "* 1 7\n"
                             "[INTRO]\n"
                             "* 12 10\n"
                             "* Caption\n"
                             "* Body one\n" +
                             Step("* SPACE_BAR\n", "") + Step("* HIDE 0 1\n", "") +
                             "[OUTTRO]\n* 70000 -40000\n* The end\n";
    LessonScript script;
    script.OpenText(text);
    LessonDeployLine line;
    ASSERT_TRUE(script.ReadLessonDeploy(&line));
    EXPECT_EQ((std::array<int, 5>{line.side, line.team, line.tile, line.element, line.facing}),
              (std::array<int, 5>{0, 1, 548, 5, 2}));
    ASSERT_TRUE(script.ReadLessonDeploy(&line));
    EXPECT_EQ((std::array<int, 5>{line.side, line.team, line.tile, line.element, line.facing}),
              (std::array<int, 5>{1, 7, 0, 0, 0}));
    EXPECT_FALSE(script.ReadLessonDeploy(&line));

    auto popup = NewPopup();
    EXPECT_FALSE(script.ReadLessonPopup(popup.get(), 1));  // the intro comes first
    ASSERT_TRUE(script.ReadLessonPopup(popup.get(), 0));
    EXPECT_EQ(popup->firstParam, 10);  // the second number
    EXPECT_EQ(popup->secondParam, 12);
    ASSERT_EQ(popup->lineCount, 2);
    EXPECT_STREQ(popup->lines[0], "Caption\n");
    EXPECT_STREQ(popup->lines[1], "Body one\n");

    auto step = NewStep();
    ASSERT_TRUE(script.ReadLessonStep(step.get()));
    EXPECT_EQ(step->trigger, 11);
    ASSERT_TRUE(script.ReadLessonStep(step.get()));
    EXPECT_EQ(step->trigger, 8);
    EXPECT_EQ(script.PendingSection(), 2);  // read in advance
    EXPECT_FALSE(script.ReadLessonStep(step.get()));
    EXPECT_EQ(script.PendingSection(), 2);  // kept for the closing text
    ASSERT_TRUE(script.ReadLessonPopup(popup.get(), 1));
    EXPECT_EQ(popup->firstParam, 25536);  // -40000 in 16 bits
    EXPECT_EQ(popup->secondParam, 4464);  // 70000 in 16 bits
    ASSERT_EQ(popup->lineCount, 1);
    EXPECT_STREQ(popup->lines[0], "The end\n");
    EXPECT_TRUE(script.AtEnd());
    EXPECT_FALSE(script.ReadLessonPopup(popup.get(), 1));
}

TEST(LessonScript, DeployLinesTheRunnerLeftAreSkipped) {
    LessonScript script;
    script.OpenText(std::string(kTop) + "[DEPLOY]\n* 0 0 1 1 1\n* 0 1 2 2 2\n" + Step("* SCROLL_MAP\n", ""));
    auto step = NewStep();
    ASSERT_TRUE(script.ReadLessonStep(step.get()));
    EXPECT_EQ(step->trigger, 10);
}

TEST(LessonScript, DeploySectionNotFirstDeploysNothing) {
    LessonScript script;
    script.OpenText(std::string(kTop) + "[INTRO]\n* 12 10\n* Caption\n[DEPLOY]\n* 0 0 548 5 0\n" +
                    Step("* SPACE_BAR\n", ""));
    LessonDeployLine line;
    EXPECT_FALSE(script.ReadLessonDeploy(&line));
    auto popup = NewPopup();
    ASSERT_TRUE(script.ReadLessonPopup(popup.get(), 0));
    EXPECT_FALSE(script.ReadLessonDeploy(&line));
    auto step = NewStep();
    EXPECT_FALSE(script.ReadLessonStep(step.get()));  // the deploy section is no step
    EXPECT_EQ(script.PendingSection(), 5);
    // A walk over the damaged script still reaches the end.
    ASSERT_TRUE(script.SkipLessonSection());
    ASSERT_TRUE(script.ReadLessonStep(step.get()));
    EXPECT_EQ(step->trigger, 11);
    EXPECT_TRUE(script.AtEnd());
}

TEST(LessonScript, IntroLimits) {
    std::string text = std::string(kTop) + "[INTRO]\n* 1\n";
    for (int i = 0; i < 32; ++i) text += "* line " + std::to_string(i) + "\n";
    text += "*" + std::string(119, 'q') + "! ZOOM_ACTIVE\n";
    LessonScript script;
    script.OpenText(text);
    auto popup = NewPopup();
    ASSERT_TRUE(script.ReadLessonPopup(popup.get(), 0));
    EXPECT_EQ(popup->secondParam, 1);
    EXPECT_EQ(popup->firstParam, 0);  // missing
    ASSERT_EQ(popup->lineCount, 30);
    EXPECT_STREQ(popup->lines[29], "line 29\n");
    // The over-long last line's tail began an action line: the section ended there.
    EXPECT_EQ(script.PendingSection(), kLessonSectionNone);
    auto step = NewStep();
    EXPECT_FALSE(script.ReadLessonStep(step.get()));
    EXPECT_EQ(script.PendingSection(), 0);
}

// The first line is skipped to its line feed, however long it is: nothing in
// it is read as a marker.
TEST(LessonScript, TheFirstLineIsSkippedWhole) {
    const std::string firstLines[] = {
        "[DEPLOY] on the first line is no header",
        std::string(130, 't') + " * ! [INTRO] ? #",
        "",
    };
    for (const std::string& first : firstLines) {
        LessonScript script;
        script.OpenText(first + "\n[DEPLOY]\n* 0 1 548 5 2\n");
        LessonDeployLine line;
        ASSERT_TRUE(script.ReadLessonDeploy(&line)) << first;
        EXPECT_EQ(line.tile, 548) << first;
        EXPECT_FALSE(script.ReadLessonDeploy(&line)) << first;
        EXPECT_TRUE(script.AtEnd()) << first;
    }
}

TEST(LessonScript, ScriptThatCannotBeOpened) {
    const auto dir = std::filesystem::temp_directory_path() / ("varnok-lesson-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string missing = (dir / "boot9.txt").string();
    LessonScript script;
    EXPECT_FALSE(script.OpenPath(missing));
    EXPECT_FALSE(script.IsOpen());
    EXPECT_TRUE(script.AtEnd());
    LessonDeployLine line;
    EXPECT_FALSE(script.ReadLessonDeploy(&line));
    auto popup = NewPopup();
    EXPECT_FALSE(script.ReadLessonPopup(popup.get(), 0));
    auto step = NewStep();
    EXPECT_FALSE(script.ReadLessonStep(step.get()));
    EXPECT_FALSE(script.ReadLessonPopup(popup.get(), 1));
    EXPECT_FALSE(script.Open(5));
    EXPECT_FALSE(script.Open(-1));

    // The same fixture as a file reads as it does in memory.
    const std::string path = (dir / "boot0.txt").string();
    std::ofstream(path, std::ios::binary) << kTop << "[DEPLOY]\r\n* 0 2 606 5 6\r\n" << Step("* MOVE 0 2 1 2\n", "");
    ASSERT_TRUE(script.OpenPath(path));
    ASSERT_TRUE(script.ReadLessonDeploy(&line));
    EXPECT_EQ(line.tile, 606);
    EXPECT_EQ(line.facing, 6);
    ASSERT_TRUE(script.ReadLessonStep(step.get()));
    EXPECT_EQ(step->trigger, 2);
    EXPECT_TRUE(script.AtEnd());
    script.Close();
    std::filesystem::remove_all(dir);
}

// --- The demo scripts --------------------------------------------------------

struct StepWant {
    int trigger;
    std::array<int, 4> args;
    std::vector<int> instructions, success, wrongOrder;
};

using Deploy = std::vector<std::array<int, 5>>;

// Side 0's teams stand south-west of the village; side 1's wait in the
// south-east fields beyond the woods east of the stream (tiles of the
// 60-wide map) but for the targets of the third and fourth lessons.
const Deploy kSide0 = {{0, 0, 1088, 5, 0}, {0, 1, 1086, 5, 0}, {0, 2, 1206, 5, 0}, {0, 3, 1210, 5, 0}};
const Deploy kFarOff = {{1, 0, 3170, 5, 4}, {1, 1, 3172, 5, 4}, {1, 2, 3290, 5, 4}, {1, 3, 3292, 5, 4}};

Deploy Joined(const Deploy& a, const Deploy& b) {
    Deploy out = a;
    out.insert(out.end(), b.begin(), b.end());
    return out;
}

struct ScriptWant {
    const char* file;
    Deploy deploy;
    const char* introCaption;
    std::vector<StepWant> steps;
    const char* outroCaption;
};

// Codes: actions 1 ARROW, 2 ARROW_TEAM, 3 POPUP, 4 CENTER, 5 CENTER_TEAM,
// 6 REMOVE_ARROW, 7 TEAM_FIRE, 8 TEAM_MFAST, 9 TEAM_SMOKE, 10 TEAM_HIDE,
// 11 BARRAGE_ACTIVE, 12 AIR_STRIKE_ACTIVE, 13 CHANGE_VL_CONTROL,
// 14 ZOOM_ACTIVE, 15 ZOOM_INACTIVE, 16 ARROW_HIGH.
const ScriptWant kDemo[] = {
    // The first lesson's squad and MG team start at the low wall, its mortar
    // team and tank south of the woods, told to hide there.
    {"boot0.txt",
     Joined({{0, 0, 968, 5, 0}, {0, 1, 966, 5, 0}, {0, 2, 1622, 5, 0}, {0, 3, 1684, 5, 0}}, kFarOff),
     "Lesson 1: Moving your men\n",
     {
         {9, {0, 0, 0, 0}, {10, 10, 5, 2, 3, 6, 2, 3, 6, 2, 3}, {3}, {}},
         {10, {0, 0, 0, 0}, {3}, {5, 3}, {}},
         {11, {0, 0, 0, 0}, {3}, {3}, {}},
         {2, {0, 0, 11, 17}, {4, 1, 3}, {3}, {3}},
         {1, {0, 0, 12, 15}, {1, 3}, {3}, {3}},
     },
     "Lesson 1 complete\n"},
    // The second lesson's squad starts in the north edge of the woods and
    // sneaks to the wall, where the MG team starts (under the trees its men
    // and arrow are hidden); its tank is told to hide first.
    {"boot1.txt",
     Joined({{0, 0, 1268, 5, 0}, {0, 1, 964, 5, 0}, {0, 2, 1206, 5, 0}, {0, 3, 1210, 5, 0}}, kFarOff),
     "Lesson 2: Taking cover\n",
     {
         {3, {0, 0, 8, 17}, {10, 4, 16, 3}, {3}, {3}},
         {8, {0, 1, 0, 0}, {5, 2, 3}, {3}, {}},
         {7, {0, 0, 0, 0}, {5, 2, 3}, {3}, {}},
         {5, {0, 3, 12, 19}, {10, 3, 5, 8, 16, 3}, {3}, {3}},
     },
     "Lesson 2 complete\n"},
    {"boot2.txt",
     // The player's teams wait in the woods, the squad and the MG team at its
     // east edge (the tank at tile (8, 22))
     // and the target lies at (16, 19); the first step tells the tank and the
     // target to hide where they stand.
     Joined({{0, 0, 1389, 5, 0}, {0, 1, 1390, 5, 0}, {0, 2, 1387, 5, 0}, {0, 3, 1328, 5, 0}},
            {{1, 0, 1156, 5, 6}, {1, 1, 3170, 5, 4}, {1, 2, 3172, 5, 4}, {1, 3, 3290, 5, 4}}),
     "Lesson 3: Fire and smoke\n",
     {
         {4, {0, 1, 16, 19}, {10, 10, 4, 16, 3, 4, 3}, {3}, {3}},
         {6, {0, 2, 12, 18}, {7, 4, 16, 3, 4, 3}, {3}, {3}},
     },
     "Lesson 3 complete\n"},
    // The fourth lesson's teams watch from deep in the woods, out of the
    // fight; both enemy teams and the tank are told to hide, the mortar team
    // lays smoke inside the woods, where it sees from where it stands.
    {"boot3.txt",
     Joined({{0, 0, 1388, 5, 0}, {0, 1, 1386, 5, 0}, {0, 2, 1387, 5, 0}, {0, 3, 1328, 5, 0}},
            {{1, 0, 555, 5, 4}, {1, 1, 737, 5, 4}, {1, 2, 3170, 5, 4}, {1, 3, 3172, 5, 4}}),
     "Lesson 4: Support\n",
     {
         {12, {15, 9, 0, 0}, {10, 10, 10, 9, 4, 11, 16, 3}, {3}, {3}},
         {13, {17, 12, 0, 0}, {12, 4, 16, 3}, {3}, {3}},
     },
     "Lesson 4 complete\n"},
    {"boot4.txt",
     Joined(kSide0, kFarOff),
     "Lesson 5: Victory locations\n",
     {
         {0, {0, 0, 0, 0}, {4, 16, 13, 3}, {}, {}},
         {2, {0, 0, 3, 13}, {14, 3, 6, 16, 3}, {15, 13, 3}, {3}},
     },
     "Boot camp complete\n"},
};

TEST(LessonScript, DemoScriptsReadAsWritten) {
    bool triggers[14] = {}, actions[17] = {};
    for (const ScriptWant& want : kDemo) {
        SCOPED_TRACE(want.file);
        LessonScript script;
        ASSERT_TRUE(script.OpenPath(std::string(VARNOK_SOURCE_DIR) + "/data/game/Data/Bootcamp/" + want.file));
        Deploy deploy;
        LessonDeployLine line;
        while (script.ReadLessonDeploy(&line)) deploy.push_back({line.side, line.team, line.tile, line.element, line.facing});
        EXPECT_EQ(deploy, want.deploy);
        auto popup = NewPopup();
        ASSERT_TRUE(script.ReadLessonPopup(popup.get(), 0));
        EXPECT_STREQ(popup->lines[0], want.introCaption);
        EXPECT_EQ(popup->firstParam, 10);
        EXPECT_EQ(popup->secondParam, 12);
        auto step = NewStep();
        for (const StepWant& s : want.steps) {
            ASSERT_TRUE(script.ReadLessonStep(step.get()));
            EXPECT_EQ(step->trigger, s.trigger);
            EXPECT_EQ(Args(step->triggerArgs), s.args);
            EXPECT_EQ(Codes(step->instructions, step->instructionCount), s.instructions);
            EXPECT_EQ(Codes(step->success, step->successCount), s.success);
            EXPECT_EQ(Codes(step->wrongOrder, step->wrongOrderCount), s.wrongOrder);
            triggers[step->trigger] = true;
            const LessonAction* lists[] = {step->instructions, step->success, step->wrongOrder};
            const int counts[] = {step->instructionCount, step->successCount, step->wrongOrderCount};
            for (int l = 0; l < 3; ++l)
                for (int i = 0; i < counts[l]; ++i) {
                    const LessonAction& a = lists[l][i];
                    actions[a.code] = true;
                    if (a.code != kLessonActionPopup) continue;
                    // Top corners only, text size 10, one to ten lines.
                    EXPECT_TRUE(a.args[0] == 0 || a.args[0] == 1);
                    EXPECT_EQ(a.args[1], 10);
                    EXPECT_GE(a.lineCount, 1);
                }
        }
        EXPECT_FALSE(script.ReadLessonStep(step.get()));
        ASSERT_TRUE(script.ReadLessonPopup(popup.get(), 1));
        EXPECT_STREQ(popup->lines[0], want.outroCaption);
        EXPECT_TRUE(script.AtEnd());
    }
    // Every trigger but "none" and every action appear in the demo lessons.
    for (int t = 1; t <= 13; ++t) EXPECT_TRUE(triggers[t]) << "trigger " << t;
    for (int a = 1; a <= 16; ++a) EXPECT_TRUE(actions[a]) << "action " << a;
}

// The demo scripts as written, line by line: every line fits its limit with
// its marker and line feed (comments 99, popup text 1023, the others 119), so
// the reader takes each whole; every line begins with a marker; a popup has
// at most ten text lines and no other action has any; an introduction or
// closing text has its number line and at most 30 text lines. Then every
// action reads with the numbers and text lines written for it, in file order.
TEST(LessonScript, DemoScriptsKeepInsideTheLimitsAndReadBackWhole) {
    struct RawAction {
        std::array<int, 4> args{};
        std::vector<std::string> lines;
    };
    for (const ScriptWant& want : kDemo) {
        SCOPED_TRACE(want.file);
        const std::string path = std::string(VARNOK_SOURCE_DIR) + "/data/game/Data/Bootcamp/" + want.file;
        std::ifstream in(path, std::ios::binary);
        ASSERT_TRUE(in.good());
        std::vector<RawAction> written;
        enum { kOther, kPopupText, kOtherActionText, kIntroText } context = kOther;
        int introLines = -1;  // '*' lines of the open introduction or closing text
        std::string line;
        for (int n = 1; std::getline(in, line); ++n) {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            if (n == 1 || line.empty()) continue;
            const char marker = line[0];
            ASSERT_NE(std::string("#[*!?").find(marker), std::string::npos) << "line " << n;
            const size_t limit = marker == '#' ? 99 : (marker == '*' && context == kPopupText ? 1023 : 119);
            EXPECT_LE(line.size(), limit) << "line " << n;  // the marker off, the line feed on
            if (marker == '#') continue;
            if (marker != '*' && introLines >= 0) {
                EXPECT_LE(introLines, 31) << "section ending at line " << n;
                introLines = -1;
            }
            if (marker == '[') {
                const bool text = line.find("INTRO") != std::string::npos || line.find("OUTTRO") != std::string::npos;
                introLines = text ? 0 : -1;
                context = text ? kIntroText : kOther;
            } else if (marker == '!') {
                std::istringstream tokens(line.substr(1));
                std::string keyword;
                tokens >> keyword;
                RawAction a;
                for (int& v : a.args)
                    if (!(tokens >> v)) break;
                written.push_back(a);
                context = keyword == "POPUP" ? kPopupText : kOtherActionText;
            } else if (marker == '*') {
                if (context == kIntroText) ++introLines;
                EXPECT_NE(context, kOtherActionText) << "a text line after an action that is no popup, line " << n;
                const size_t text = std::min(line.find_first_not_of(" \t", 1), line.size());
                if (context == kPopupText) written.back().lines.push_back(line.substr(text) + "\n");
            } else {
                context = kOther;
            }
        }
        if (introLines >= 0) EXPECT_LE(introLines, 31) << "the last section";
        for (const RawAction& a : written) EXPECT_LE(a.lines.size(), 10u);

        LessonScript script;
        ASSERT_TRUE(script.OpenPath(path));
        ASSERT_TRUE(script.ReadLessonPopup(NewPopup().get(), 0));
        auto step = NewStep();
        std::vector<const LessonAction*> read;
        std::vector<std::unique_ptr<LessonStep>> steps;
        while (script.ReadLessonStep(step.get())) {
            const LessonAction* lists[] = {step->instructions, step->success, step->wrongOrder};
            const int counts[] = {step->instructionCount, step->successCount, step->wrongOrderCount};
            for (int l = 0; l < 3; ++l)
                for (int i = 0; i < counts[l]; ++i) read.push_back(&lists[l][i]);
            steps.push_back(std::move(step));
            step = NewStep();
        }
        ASSERT_EQ(read.size(), written.size());
        for (size_t i = 0; i < read.size(); ++i) {
            SCOPED_TRACE("action " + std::to_string(i));
            EXPECT_EQ(Args(read[i]->args), written[i].args);
            ASSERT_EQ(read[i]->lineCount, static_cast<int>(written[i].lines.size()));
            for (size_t l = 0; l < written[i].lines.size(); ++l) EXPECT_EQ(read[i]->lines[l], written[i].lines[l]);
        }
    }
}

// Every box a demo lesson opens while it runs (400 x 180, the text in size
// 10 bold, wrapped in the box less 8 pixels each side from 36 pixels below
// its top) holds its text above the bar at its foot (the bottom 20 pixels):
// a longer text ran over the foot's "Click this box to continue".
class LessonBoxes : public DrawingTest {};

TEST_F(LessonBoxes, EveryDemoStepTextEndsAboveTheBoxFoot) {
    InitDefaultFont();
    ChooseGameFont();
    constexpr int kTextWidth = 400 - 16, kTextRoom = 180 - 36 - 20;
    int boxes = 0;
    for (int lesson = 0; lesson < 5; ++lesson) {
        const std::string path =
            std::string(VARNOK_SOURCE_DIR) + "/data/game/Data/Bootcamp/boot" + std::to_string(lesson) + ".txt";
        LessonScript script;
        ASSERT_TRUE(script.OpenPath(path)) << path;
        LessonDeployLine deploy;
        while (script.ReadLessonDeploy(&deploy)) {
        }
        const auto intro = NewPopup();
        script.ReadLessonPopup(intro.get(), 0);
        auto step = NewStep();
        int index = 0;
        while (script.ReadLessonStep(step.get())) {
            const LessonAction* lists[3] = {step->instructions, step->success, step->wrongOrder};
            const int counts[3] = {step->instructionCount, step->successCount, step->wrongOrderCount};
            for (int l = 0; l < 3; ++l)
                for (int i = 0; i < counts[l]; ++i) {
                    const LessonAction& a = lists[l][i];
                    if (a.code != kLessonActionPopup) continue;
                    std::string text;
                    for (int k = 0; k < a.lineCount; ++k) text += a.lines[k];
                    Rect r{0, 0, kTextWidth, 1000};
                    ASSERT_TRUE(MeasureFontText(&r, text.c_str(), -1, 10, true, kDtWordBreak));
                    EXPECT_LE(r.bottom, kTextRoom) << "lesson " << lesson + 1 << ", step " << index + 1 << ": " << text;
                    ++boxes;
                }
            ++index;
            step = NewStep();
        }
    }
    EXPECT_GT(boxes, 30);
}

// A step that asks for a click on the arrow's point (a move, fire or smoke
// target, or where a marker goes) and centres the view first shows the
// point and the team to order on the 1024 x 768 screen, clear of the roster
// (top left 150 x 106), the overview map (bottom left 176 x 176) and the info
// panel (bottom right 430 x 184), and 40 pixels inside the screen's edge,
// where the pointer scrolls the view. The view is centred on the tile's
// middle (tiles of 64 map pixels; a team stands on its deploy tile until a
// step moves it); the arrow points at the tile's corner. The third lesson
// once centred on the MG team with the target 640 pixels to its right, off
// the screen.
TEST(LessonScript, ACentredStepShowsTheTeamAndTheArrowsPoint) {
    struct Hit {
        int x, y;
    };
    const auto onScreen = [](Hit p) {
        const bool inside = p.x >= 40 && p.x < 1024 - 40 && p.y >= 40 && p.y < 768 - 40;
        const bool roster = p.x < 150 && p.y < 106;
        const bool overview = p.x < 176 && p.y >= 768 - 176;
        const bool info = p.x >= 1024 - 430 && p.y >= 768 - 184;
        return inside && !roster && !overview && !info;
    };
    int checked = 0;
    for (const ScriptWant& want : kDemo) {
        LessonScript script;
        ASSERT_TRUE(script.OpenPath(std::string(VARNOK_SOURCE_DIR) + "/data/game/Data/Bootcamp/" + want.file));
        std::map<int, int> tileOf;  // side 0 team -> deploy tile
        LessonDeployLine line;
        while (script.ReadLessonDeploy(&line))
            if (line.side == 0) tileOf[line.team] = line.tile;
        auto popup = NewPopup();
        script.ReadLessonPopup(popup.get(), 0);
        std::map<int, bool> moved;
        auto step = NewStep();
        for (int index = 1; script.ReadLessonStep(step.get()); ++index, step = NewStep()) {
            const int trigger = step->trigger, team = step->triggerArgs[1];
            const bool pointed = trigger == kLessonTriggerMoveFast || trigger == kLessonTriggerMove ||
                                 trigger == kLessonTriggerSneak || trigger == kLessonTriggerFire ||
                                 trigger == kLessonTriggerFrMvMarker || trigger == kLessonTriggerSmoke;
            int cx = -1, cy = -1;
            for (int i = 0; i < step->instructionCount; ++i) {
                const LessonAction& a = step->instructions[i];
                if (a.code == kLessonActionCenter) {
                    cx = a.args[0] * 64 + 32;
                    cy = a.args[1] * 64 + 32;
                } else if (a.code == kLessonActionCenterTeam && a.args[0] == 0 && !moved[a.args[1]] &&
                           tileOf.count(a.args[1]) != 0) {
                    cx = tileOf[a.args[1]] % 60 * 64 + 32;
                    cy = tileOf[a.args[1]] / 60 * 64 + 32;
                } else if (a.code == kLessonActionCenterTeam) {
                    cx = cy = -1;  // a team that has moved: not followed here
                } else if (a.code == kLessonActionTeamMoveFast && a.args[0] == 0) {
                    moved[a.args[1]] = true;
                }
            }
            if (pointed && cx >= 0) {
                const Hit arrow{step->triggerArgs[2] * 64 - cx + 512, step->triggerArgs[3] * 64 - cy + 384};
                EXPECT_TRUE(onScreen(arrow)) << want.file << " step " << index << ": the arrow's point at "
                                             << arrow.x << ", " << arrow.y;
                if (!moved[team] && tileOf.count(team) != 0) {
                    const Hit man{tileOf[team] % 60 * 64 + 32 - cx + 512, tileOf[team] / 60 * 64 + 32 - cy + 384};
                    EXPECT_TRUE(onScreen(man)) << want.file << " step " << index << ": team " << team << " at "
                                               << man.x << ", " << man.y;
                }
                ++checked;
            }
            if (trigger == kLessonTriggerMoveFast || trigger == kLessonTriggerMove || trigger == kLessonTriggerSneak)
                moved[team] = true;
        }
    }
    EXPECT_EQ(checked, 5) << "the centred steps that point at a place";
}

// The boot-camp list shows the scenario files of the folder: no script may read as one.
TEST(LessonScript, DemoScriptsAreNoScenarioFiles) {
    for (const ScriptWant& want : kDemo) {
        const std::string path = std::string(VARNOK_SOURCE_DIR) + "/data/game/Data/Bootcamp/" + want.file;
        ScenarioData sd;
        EXPECT_EQ(ReadScenarioFile(path.c_str(), &sd), 0) << want.file;
    }
}

// The kit's boot-camp folder: exactly the five missions read as scenario
// files (the list the set-up screen shows), each a single battle on map 0 with
// lesson row 0 for side 0 and row 1 for side 1; the lesson tables read back.
TEST(LessonScript, KitBootCampFolder) {
    const std::filesystem::path dir = std::filesystem::path(VARNOK_GAME_DIR) / "Data" / "Bootcamp";
    std::map<std::string, int> support;  // file -> side 0's support flags
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        const auto sd = std::make_unique<ScenarioData>();
        if (ReadScenarioFile(entry.path().string().c_str(), sd.get()) != 1) continue;
        const std::string file = entry.path().filename().string();
        EXPECT_STREQ(sd->header.name, file.c_str());
        EXPECT_EQ(sd->header.kind, 1) << file;
        ASSERT_EQ(sd->arrivals[0].size(), 1u) << file;
        ASSERT_EQ(sd->arrivals[1].size(), 1u) << file;
        EXPECT_EQ(sd->arrivals[0][0].bgIndex, 0) << file;
        EXPECT_EQ(sd->arrivals[1][0].bgIndex, 1) << file;
        EXPECT_EQ(sd->arrivals[0][0].map, 0) << file;
        EXPECT_EQ(sd->supportFlags[1], 0) << file;
        support[file] = sd->supportFlags[0];
    }
    EXPECT_EQ(support, (std::map<std::string, int>{
                           {"Lesson 1", 0}, {"Lesson 2", 0}, {"Lesson 3", 0}, {"Lesson 4", 3}, {"Lesson 5", 0}}));

    FILE* f = std::fopen((dir / "bootBGs.txt").string().c_str(), "rb");
    ASSERT_NE(f, nullptr);
    BGTable groups;
    EXPECT_EQ(groups.Read(f), 1);
    std::fclose(f);
    ASSERT_EQ(groups.Count(), 2);
    for (int side = 0; side < 2; ++side) {
        EXPECT_EQ(groups.Entry(side)->side, side);
        EXPECT_EQ(groups.Entry(side)->forcePool, side);
    }

    f = std::fopen((dir / "bootUnitStructure.txt").string().c_str(), "rb");
    ASSERT_NE(f, nullptr);
    UnitStructureTable structures;
    EXPECT_TRUE(structures.Read(f));
    std::fclose(f);
    ASSERT_EQ(structures.Count(), 4);
    EXPECT_EQ(structures.At(0)->children, (std::vector<int16_t>{1}));
    EXPECT_EQ(structures.At(1)->teamTypes, (std::vector<int16_t>{0, 1, 2, 7}));
    EXPECT_EQ(structures.At(1)->headTeamType, -1);
    EXPECT_EQ(structures.At(2)->children, (std::vector<int16_t>{3}));
    EXPECT_EQ(structures.At(3)->teamTypes, (std::vector<int16_t>{0, 0, 1, 0}));
    EXPECT_EQ(structures.At(3)->side, 1);
}

}  // namespace
