// The battle screen's panels as the player sees them, drawn with the demo
// gadget bank: the HUD bar with the info panel of the selected team, the
// first roster rows and the inset map, from the last frame of 12 passes of
// the scripted village battle (battle_tool run --view, seed 7). The scene
// around the panels and every text box are blanked before the comparison
// (the recorder's tests check the texts); the rest matches the golden within
// 2 levels a channel. VARNOK_UPDATE_GOLDENS=1 writes the golden instead.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "../../tools/battle_tool/SessionRun.h"
#include "../../tools/battle_tool/ViewRun.h"
#include "../support/PixelImage.h"
#include "ToolGameScope.h"
#include "battle/units/BattleRecords.h"
#include "battle/view/BattleScreen.h"
#include "battle/view/HudLayout.h"
#include "state/CampaignRules.h"

namespace {

constexpr int kWidth = viewrun::kShotWidth, kHeight = viewrun::kShotHeight;
// Where the panels lie on the 1024 x 768 shot.
constexpr Rect kHudBar{kWidth - kHudBarWidth, kHeight - kHudBarHeight, kWidth, kHeight};
constexpr int kRosterRowsShown = 4;
constexpr Rect kRoster{0, 2, kRosterRowWidth, 2 + kRosterRowsShown * kRosterRowHeight};
constexpr Rect kInset{0, kHeight - kInsetFrameSize, kInsetFrameSize, kHeight};

Rect InBar(int l, int t, int r, int b) {
    return Rect{kHudBar.left + l, kHudBar.top + t, kHudBar.left + r, kHudBar.top + b};
}

// The text boxes inside the kept panels (their pictures around them stay).
std::vector<Rect> TextBoxes() {
    const int x = kHudInfoPanelX, y = kHudInfoPanelY;
    std::vector<Rect> boxes = {
        InBar(kHudClockRect.left, kHudClockRect.top, kHudClockRect.right, kHudClockRect.bottom),
        InBar(x + 38, y, x + 126, y + 12),             // the team's name in the morale box
        InBar(x + 1, y + 48, x + 168, y + 58),         // status and level texts
        InBar(x + 34, y + 66, x + 60, y + 99),         // "AT" and "AP"
        InBar(x + 59, y + 77, x + 162, y + 89),        // the range labels between the bars
        InBar(kHudEndButtonRect.left + 4, kHudEndButtonRect.top + 4, kHudEndButtonRect.right - 4,
              kHudEndButtonRect.bottom - 4),           // the end button's label
        InBar(kHudMessagePanelX, kHudMessagePanelY, kHudMessagePanelX + kMessageRowWidth,
              kHudMessagePanelY + 3 * kMessageRowHeight),  // the message rows
    };
    for (int row = 0; row < kRosterRowsShown; ++row) {
        const int top = kRoster.top + row * kRosterRowHeight;
        boxes.push_back(Rect{49, top + 3, 136, top + 14});                // name
        boxes.push_back(Rect{48, top + 14, kRosterRowWidth, top + 26});   // status
    }
    return boxes;
}

bool Inside(const Rect& r, int px, int py) { return px >= r.left && px < r.right && py >= r.top && py < r.bottom; }

// The shot with everything but the panels and their pictures made black.
PixelImage Masked(const PixelImage& shot) {
    PixelImage out = shot;
    const std::vector<Rect> texts = TextBoxes();
    for (int py = 0; py < out.height; ++py)
        for (int px = 0; px < out.width; ++px) {
            bool keep = Inside(kHudBar, px, py) || Inside(kRoster, px, py) || Inside(kInset, px, py);
            for (const Rect& t : texts) keep = keep && !Inside(t, px, py);
            if (!keep) out.pixels[static_cast<size_t>(py) * out.width + px] = 0xFF000000u;
        }
    return out;
}

}  // namespace

TEST(BattleScreenPanelsGolden, HudInfoPanelRosterRowsAndInsetMap) {
    ToolGameScope game;
    ASSERT_TRUE(game.Open("panels-golden"));
    const auto folder = std::filesystem::temp_directory_path() / ("varnok-panels-golden-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);

    const std::string golden = std::string(VARNOK_SOURCE_DIR) + "/tests/battle/sim/golden/";
    std::ifstream scriptFile(golden + "village.script");
    std::vector<sessionrun::ScriptEntry> entries;
    std::string why;
    ASSERT_TRUE(sessionrun::ParseScript(scriptFile, &entries, &why)) << why;
    ResetCampaignRules(&gCampaignRules);
    sessionrun::RunOptions o;
    o.scenario = "Data/Battles/Village Skirmish";
    o.seed = 7;
    o.script = golden + "village.script";
    o.timeLimit = 600;
    o.ticks = 12;
    o.hashEvery = 1;
    auto units = std::make_unique<BattleUnits>();
    BattleUnits* previous = SetCurrentBattleUnits(units.get());
    viewrun::ViewSession session;
    ASSERT_TRUE(session.Open(&why)) << why;
    viewrun::ViewOptions view;
    view.view = true;
    view.shot = (folder / "shot.png").string();
    bool written = true;
    std::vector<std::string> notes;
    viewrun::AttachView(&o, &session, view, [&](const std::string& line) { notes.push_back(line); }, &written, &why);
    // Before each frame: the local side's first team in play is the selected
    // team, so that the info panel describes it.
    auto drawFrame = o.afterPass;
    o.afterPass = [drawFrame](int32_t before) {
        BattleUnits& u = CurrentBattleUnits();
        const int side = u.battle.localSide;
        if (GetSelectedTeam() == nullptr && side >= 0 && side < 2)
            for (BattleTeam& t : u.sides[side].teams)
                if (t.status == kTeamInPlay && t.memberCount > 0) {
                    SelectTeam(&t);
                    break;
                }
        drawFrame(before);
    };
    std::string error;
    const int code = sessionrun::RunBattle(o, entries, [](const std::string&) {}, [&](const std::string& t) { error = t; });
    SetCurrentBattleUnits(previous);
    ASSERT_EQ(code, 0) << error;
    ASSERT_TRUE(written) << why;

    PixelImage shot;
    ASSERT_TRUE(ReadPngFile(view.shot, &shot, &why)) << why;
    ASSERT_EQ(shot.width, kWidth);
    ASSERT_EQ(shot.height, kHeight);
    // Hand-checked points: the HUD bar's close box, the inset frame's light
    // edge, the first roster row's picture beside its team picture.
    EXPECT_EQ(shot.At(kHudBar.left + 420, kHudBar.top + 100), 0xFF605A3Eu);
    EXPECT_EQ(shot.At(kInset.left, kInset.top), 0xFFE6E1C8u);
    EXPECT_EQ(shot.At(42, 20), 0xFF3E3E2Eu);
    const PixelImage masked = Masked(shot);
    const std::string path = std::string(VARNOK_SOURCE_DIR) + "/tests/battle/view/golden/battle-screen-panels.png";
    if (std::getenv("VARNOK_UPDATE_GOLDENS") != nullptr) {
        ASSERT_TRUE(WritePngFile(path, masked));
    } else {
        PixelImage want;
        ASSERT_TRUE(ReadPngFile(path, &want, &why)) << why;
        EXPECT_TRUE(ImagesMatch(masked, want, 2));
    }
    std::filesystem::remove_all(folder);
}
