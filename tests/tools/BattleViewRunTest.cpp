// battle_tool run --view: the scripted village battle (seed 7, time limit 600,
// until its result, a hash every pass) prints exactly the lines of the same
// run without the view, by day and by night, with the units drawn; the
// view's shot is a 1024 x 768 PNG and its draw log lists the background
// tiles before the roofs, and the soldiers in view.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "../../tools/battle_tool/SessionRun.h"
#include "../../tools/battle_tool/ViewRun.h"
#include "ToolGameScope.h"
#include "battle/units/BattleRecords.h"
#include "gfx/Surfaces.h"
#include "state/CampaignRules.h"

namespace {

struct ViewRunResult {
    std::vector<std::string> lines;
    std::vector<std::string> notes;  // the view's own lines
    int code = -1;
};

ViewRunResult RunVillage(bool night, const viewrun::ViewOptions* view, int ticks = 0) {
    const std::string golden = std::string(VARNOK_SOURCE_DIR) + "/tests/battle/sim/golden/";
    std::ifstream scriptFile(golden + "village.script");
    std::vector<sessionrun::ScriptEntry> entries;
    std::string why;
    EXPECT_TRUE(sessionrun::ParseScript(scriptFile, &entries, &why)) << why;
    ResetCampaignRules(&gCampaignRules);
    sessionrun::RunOptions o;
    o.scenario = "Data/Battles/Village Skirmish";
    o.seed = 7;
    o.script = golden + "village.script";
    o.timeLimit = 600;
    o.untilResult = ticks == 0;
    if (ticks > 0) o.ticks = ticks;
    o.hashEvery = 1;
    o.weather = night ? 6 : -1;
    ViewRunResult result;
    auto units = std::make_unique<BattleUnits>();
    BattleUnits* previous = SetCurrentBattleUnits(units.get());
    std::string error;
    viewrun::ViewSession session;
    bool written = true;
    if (view != nullptr) {
        EXPECT_TRUE(session.Open(&why)) << why;
        viewrun::AttachView(&o, &session, *view, [&](const std::string& line) { result.notes.push_back(line); },
                            &written, &why);
    }
    result.code = sessionrun::RunBattle(
        o, entries, [&](const std::string& line) { result.lines.push_back(line); },
        [&](const std::string& text) { error = text; });
    EXPECT_TRUE(written) << why;
    EXPECT_EQ(result.code, 0) << error;
    SetCurrentBattleUnits(previous);
    return result;
}

// Soldiers drawn in the last frame of the night run, the view over the
// script's squads and the houses: the local side's men in view (its other
// teams deployed round the village too) and what it may see of the other's.
constexpr size_t kSoldiersInLastFrame = 24;

void ExpectSameLines(const std::vector<std::string>& a, const std::vector<std::string>& b, const char* what) {
    for (size_t i = 0; i < std::min(a.size(), b.size()); ++i) ASSERT_EQ(a[i], b[i]) << what << ", line " << i + 1;
    ASSERT_EQ(a.size(), b.size()) << what;
}

TEST(BattleViewRunTest, TheViewChangesNoHashLineByDayOrByNight) {
    ToolGameScope game;
    ASSERT_TRUE(game.Open("view"));
    const auto folder = std::filesystem::temp_directory_path() / ("varnok-view-run-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    viewrun::ViewOptions view;
    view.view = true;
    // Over the script's two squads (tiles (5, 12) and (12, 12)) and the
    // houses north-east of them: the teams' middle lies in the open fields
    // of the village map's east.
    view.centreGiven = true;
    view.centreX = 544;
    view.centreY = 800;
    view.shot = (folder / "shot.png").string();
    view.drawLog = (folder / "frame.txt").string();

    for (const bool night : {false, true}) {
        const ViewRunResult plain = RunVillage(night, nullptr);
        const ViewRunResult viewed = RunVillage(night, &view);
        // 600 hash lines, the result, end, draws and final hash lines and the
        // conclusion's three.
        ASSERT_EQ(plain.lines.size(), 607u) << (night ? "night" : "day");
        ExpectSameLines(plain.lines, viewed.lines, night ? "night" : "day");
        ASSERT_FALSE(viewed.notes.empty());
        EXPECT_EQ(viewed.notes[0], "view frames 600 of map \"Village\" (picture 3840 x 3840)");
    }

    std::ifstream shot(view.shot, std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(shot)), std::istreambuf_iterator<char>());
    ASSERT_GE(bytes.size(), 24u);
    EXPECT_EQ(bytes[1], 'P');
    // IHDR: width and height, big-endian.
    EXPECT_EQ((bytes[16] << 24) | (bytes[17] << 16) | (bytes[18] << 8) | bytes[19], 1024);
    EXPECT_EQ((bytes[20] << 24) | (bytes[21] << 16) | (bytes[22] << 8) | bytes[23], 768);
    // The last frame's calls in the scene's order: the background tiles, then the roofs.
    std::ifstream log(view.drawLog);
    std::vector<std::string> calls;
    for (std::string line; std::getline(log, line);) calls.push_back(line);
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.front().rfind("frame \"background 0:", 0), 0u) << calls.front();
    size_t lastTile = 0, firstRoof = calls.size();
    for (size_t i = 0; i < calls.size(); ++i) {
        if (calls[i].rfind("frame \"background", 0) == 0) lastTile = i;
        if (calls[i].find("\"roof ") != std::string::npos && firstRoof == calls.size()) firstRoof = i;
    }
    EXPECT_LT(lastTile, firstRoof);
    EXPECT_LT(firstRoof, calls.size());
    // The units: the soldiers in view at the end of the night run, each an
    // atlas cell of the soldier set drawn with his uniform's remap.
    size_t soldiers = 0;
    for (const std::string& call : calls)
        if (call.rfind("cell \"atlas ", 0) == 0 && call.find(" sprite 0:") != std::string::npos) ++soldiers;
    EXPECT_EQ(soldiers, kSoldiersInLastFrame);
    std::filesystem::remove_all(folder);
}

// Textures a frame queues for release go when the next frame starts, as in
// the game's own frames: at the end of the run only the last frame's are
// waiting, not one for every frame of the run. (The save's first battle is
// now fought on the village. There a frame queues one texture for each
// vehicle in view whose picture pairs two sprite frames, merged into a
// texture of its own; on seed 1, with the tanks on the armour classes, the
// last frame has one such vehicle in view. On the Hollow Crossing map the
// bridge pictures gave back one a frame.) A texture queued before the run
// stands for one that a frame queued: the run's first frame frees it.
TEST(BattleViewRunTest, QueuedTexturesAreReleasedFrameByFrame) {
    ToolGameScope game;
    ASSERT_TRUE(game.Open("view-release"));
    ResetCampaignRules(&gCampaignRules);
    sessionrun::RunOptions o;
    o.save = "DemoSaves/Hollow Crossing Battle";
    o.seed = 1;
    o.ticks = 100;
    o.aiBoth = true;
    auto units = std::make_unique<BattleUnits>();
    BattleUnits* previous = SetCurrentBattleUnits(units.get());
    viewrun::ViewOptions view;
    view.view = true;
    viewrun::ViewSession session;
    std::string why, error;
    bool written = true;
    std::vector<std::string> notes;
    ReleaseDeferredTextures();
    ASSERT_TRUE(session.Open(&why)) << why;
    ASSERT_TRUE(QueueTextureRelease(CreateEmptyTexture(4, 4, 0, false)));
    ASSERT_EQ(DeferredTextureCount(), 1u);
    viewrun::AttachView(&o, &session, view, [&](const std::string& line) { notes.push_back(line); }, &written, &why);
    EXPECT_EQ(sessionrun::RunBattle(o, {}, [](const std::string&) {}, [&](const std::string& text) { error = text; }),
              0)
        << error;
    SetCurrentBattleUnits(previous);
    ASSERT_GE(notes.size(), 4u);
    // The saved battle is decided after ten passes.
    EXPECT_EQ(notes[0], "view frames 100 of map \"Village\" (picture 3840 x 3840)");
    EXPECT_EQ(notes[3], "view textures awaiting release 1 (the last frame's)");
    ReleaseDeferredTextures();
}

// --view-at's value: "X,Y" in decimal map pixels, nothing else.
TEST(BattleViewRunTest, ViewAtTakesTwoDecimalCoordinates) {
    struct Case {
        const char* text;
        bool ok;
        int32_t x, y;
    };
    const Case cases[] = {
        {"960,700", true, 960, 700}, {"0,0", true, 0, 0},        {"99999,1", true, 99999, 1},
        {"100000,1", false, 0, 0},   {"-5,10", false, 0, 0},     {"5", false, 0, 0},
        {"5,", false, 0, 0},         {",5", false, 0, 0},        {"5, 6", false, 0, 0},
        {"5,6,7", false, 0, 0},      {"", false, 0, 0},          {"0x10,4", false, 0, 0},
    };
    for (const Case& c : cases) {
        int32_t x = 0, y = 0;
        EXPECT_EQ(viewrun::ParseViewAt(c.text, &x, &y), c.ok) << c.text;
        EXPECT_EQ(x, c.x) << c.text;
        EXPECT_EQ(y, c.y) << c.text;
    }
}

// --view-at centres the 1024 x 768 view on the point, kept inside the
// 3840 x 3840 village map; without it the view lies over the teams' middle.
TEST(BattleViewRunTest, ViewAtCentresTheViewOnThePointInsideTheMap) {
    ToolGameScope game;
    ASSERT_TRUE(game.Open("view-at"));
    struct Case {
        bool given;
        int32_t x, y;
        const char* shown;
    };
    const Case cases[] = {
        {true, 960, 700, "view shows map pixels 448,316 .. 1472,1084"},
        {true, 100, 3800, "view shows map pixels 0,3072 .. 1024,3840"},
        {true, 3839, 0, "view shows map pixels 2816,0 .. 3840,768"},
    };
    for (const Case& c : cases) {
        viewrun::ViewOptions view;
        view.view = true;
        view.centreGiven = c.given;
        view.centreX = c.x;
        view.centreY = c.y;
        const ViewRunResult viewed = RunVillage(false, &view, 2);
        ASSERT_GE(viewed.notes.size(), 2u);
        EXPECT_EQ(viewed.notes[1], c.shown) << c.x << "," << c.y;
    }
}

// The frame of pass 12 over both squads: each side's first shot shows its
// flash and its tracer, a moving line of the side's colour (drawn at alpha
// 0xC0; the inset map draws its squares with opaque lines). The painted frame
// updates the scene once more after the UI step, so the tracers are one
// step on.
TEST(BattleViewRunTest, TheFirstShotsShowTheirFlashesAndTracers) {
    ToolGameScope game;
    ASSERT_TRUE(game.Open("view-tracers"));
    const auto folder = std::filesystem::temp_directory_path() / ("varnok-view-tracers-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    viewrun::ViewOptions view;
    view.view = true;
    view.centreGiven = true;
    view.centreX = 512;
    view.centreY = 800;
    view.drawLog = (folder / "frame.txt").string();
    RunVillage(false, &view, 12);
    std::ifstream log(view.drawLog);
    std::vector<std::string> lines, flashes;
    for (std::string call; std::getline(log, call);) {
        if (call.rfind("line ", 0) == 0 && call.find(" colour=c0") != std::string::npos)
            lines.push_back(call.substr(0, call.find(" width")));
        if (call.rfind("texture \"effect ", 0) == 0) flashes.push_back(call.substr(0, call.find(" src")));
    }
    EXPECT_EQ(lines, (std::vector<std::string>{"line \"\" from=732,406 to=686,405 colour=c0ffc800",
                                               "line \"\" from=432,314 to=476,323 colour=c0ff3000"}));
    EXPECT_EQ(flashes, (std::vector<std::string>{"texture \"effect 6:0\" at=808,392",
                                                 "texture \"effect 2:0\" at=328,280"}));
    std::filesystem::remove_all(folder);
}

}  // namespace
