// The demo data the battle controls draw from: the order menu's pictures in
// the battle gadget bank, the order icons and aiming marks of sprite set 3,
// the controls' strings and formats, the hot-key texts, and the demo vehicle
// types' answer to "can it move".
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "core/ResourceLibrary.h"
#include "data/DataTables.h"
#include "data/Nations.h"
#include "gfx/SpriteSet.h"
#include "platform/msgbox.h"
#include "ui/GadgetBank.h"

namespace {
std::vector<uint8_t> ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}
}  // namespace

// Set 37 places the pop-up list and the code adds 24 pixels to its height;
// the list then holds eight rows of set 90 and a 2-pixel rim.
TEST(ControlsDemoData, OrderMenuPicturesFitEightRows) {
    const std::vector<uint8_t> bytes = ReadFile(std::string(VARNOK_GAME_DIR) + "/Graphics/GameGadg.gdg");
    GadgetBankView view;
    ASSERT_TRUE(OpenGadgetBankView(bytes.data(), bytes.size(), &view) && IsGadgetBankWhole(view));
    GadgetFrameInfo place, row;
    ASSERT_TRUE(GadgetBankFrame(view, 37, 0, &place));
    ASSERT_TRUE(GadgetBankFrame(view, 90, 0, &row));
    EXPECT_EQ(place.width, 128u);
    EXPECT_EQ(place.height, 122u);
    EXPECT_EQ(row.width, 128u);
    EXPECT_EQ(row.height, 18u);
    EXPECT_EQ(place.height + 24, 8 * row.height + 2);
}

// The menu's icons (order markers 83..86 and 90), the fire target mark 204
// and the aiming marks 215 (barrages) and 216 (air strike).
TEST(ControlsDemoData, TerrainSetHoldsTheOrderIconsAndAimingMarks) {
    auto bank = std::make_unique<SpriteBank>();
    ASSERT_TRUE(LoadSpriteSetPath(std::string(VARNOK_GAME_DIR) + "/Graphics/Terrain", bank.get(), 3));
    const SpriteSetSlot& set = bank->slots[3];
    const struct {
        int frame, width, height;
    } frames[] = {{83, 13, 13}, {84, 13, 13}, {85, 13, 13}, {86, 13, 13}, {90, 13, 13},
                  {204, 11, 11}, {215, 25, 25}, {216, 31, 31}};
    for (const auto& f : frames) {
        ASSERT_LT(f.frame, int(set.frameCount)) << f.frame;
        EXPECT_EQ(int(set.headers[f.frame].width), f.width) << f.frame;
        EXPECT_EQ(int(set.headers[f.frame].height), f.height) << f.frame;
    }
}

// The soldier pictures carry a one-pixel outline that shows only in the
// outline colour the drawing gives (a selected team's men in colour 189, the
// team under the pointer, the outline setting): drawn without one, those
// pixels are left alone. Without it a selected team showed no mark at all.
TEST(ControlsDemoData, SoldierPicturesCarryTheOutlineOfASelectedTeam) {
    auto bank = std::make_unique<SpriteBank>();
    ASSERT_TRUE(LoadSpriteSetPath(std::string(VARNOK_GAME_DIR) + "/Graphics/Soldier", bank.get(), 0));
    const SpriteSetSlot& set = bank->slots[0];
    ASSERT_GT(int(set.frameCount), 8);
    for (int frame = 0; frame < 8; ++frame) {  // standing, the eight directions
        const int w = set.headers[frame].width, h = set.headers[frame].height;
        std::vector<uint32_t> outlined(size_t(w) * h, 0), plain(size_t(w) * h, 0);
        BlitRleFrameClipped(w, h, 0, 0, set.FrameBytes(frame), set.frameDataSize[frame], outlined.data(), 4 * w, w, h,
                            0xF800, nullptr, 0);
        BlitRleFrameClipped(w, h, 0, 0, set.FrameBytes(frame), set.frameDataSize[frame], plain.data(), 4 * w, w, h,
                            kNoFill, nullptr, 0);
        int ring = 0, touched = 0;
        uint32_t ringColour = 0;
        for (size_t i = 0; i < plain.size(); ++i) {
            if (outlined[i] != plain[i]) {
                if (ring++ == 0) ringColour = outlined[i];
                EXPECT_EQ(outlined[i], ringColour) << frame << ", pixel " << i;  // one colour, the outline's
            }
            if (plain[i] != 0) ++touched;
        }
        EXPECT_GT(touched, 0) << frame;
        // The ring goes round the whole figure: at least as many pixels as its height twice.
        EXPECT_GE(ring, 2 * h - 4) << frame;
    }
}

// The lessons' arrows: pictures 116..123 (arrow pictures 4..11) have the tip
// at the point they are put at, a tile's top-left corner; 124..127 (12..15)
// are the same arrows with the tip 32 pixels right and down, at the tile's
// middle, where lesson 5's flag stands (West Road: cell (0, 4), the middle of
// tile (1, 13), map point (96, 864)).
TEST(ControlsDemoData, LessonArrowsPointAtTheCornerOrTheMiddleOfTheirTile) {
    auto bank = std::make_unique<SpriteBank>();
    ASSERT_TRUE(LoadSpriteSetPath(std::string(VARNOK_GAME_DIR) + "/Graphics/Terrain", bank.get(), 3));
    const SpriteSetSlot& set = bank->slots[3];
    ASSERT_GT(int(set.frameCount), 127);
    for (int frame = 124; frame <= 127; ++frame) {
        const SpriteFrameHeader& corner = set.headers[frame - 8];
        const SpriteFrameHeader& middle = set.headers[frame];
        EXPECT_EQ(middle.width, corner.width) << frame;
        EXPECT_EQ(middle.height, corner.height) << frame;
        EXPECT_EQ(middle.hotX, corner.hotX - 32) << frame;
        EXPECT_EQ(middle.hotY, corner.hotY - 32) << frame;
    }
}

TEST(ControlsDemoData, StringsOfTheOrderMenuTheReadoutAndTheHotKeys) {
    std::string error;
    ASSERT_TRUE(LoadResourceFile(std::string(VARNOK_GAME_DIR) + "/" + kResourceFileName, &error)) << error;
    // Each row names its order and the order's hot key (the pair's capital).
    const char* const labels[8] = {"Move (M)", "Move fast (F)", "Sneak (N)", "Fire (T)",
                                   "Smoke (K)", "Defend (E)", "Hide (B)", "Halt (R)"};
    for (int row = 0; row < 8; ++row) {
        EXPECT_STREQ(GetStringRef(900 + row), labels[row]) << row;
        const std::string keys = GetStringRef(30723 + row);
        const size_t last = keys.rfind(';');
        ASSERT_NE(last, std::string::npos) << row;
        EXPECT_NE(std::string(GetStringRef(900 + row)).find(std::string("(") + keys[last + 1] + ")"), std::string::npos)
            << row;
    }
    for (int id : {909, 19074, 19589, 19590, 19591, 19592, 28758}) EXPECT_TRUE(HasStringRef(id)) << id;
    EXPECT_EQ(FormatStringRef(19593, {"Open Ground", 6.5, GetStringRef(19590)}), "Open Ground, height 6.5 m: Some cover");
    EXPECT_EQ(FormatStringRef(31377, {120}), "120 m");
    // The first part names the order and is skipped; the keys stay.
    EXPECT_STREQ(GetStringRef(30729), "Hide;b;B");
    EXPECT_STREQ(GetStringRef(30730), "Halt;r;R");
    UnloadResourceLibrary();
}

// The help folder's key list names every key of the accelerator table (with
// Ctrl where the table asks for it) and every order hot key.
TEST(ControlsDemoData, TheHelpFolderListsEveryBattleKey) {
    std::string error;
    ASSERT_TRUE(LoadResourceFile(std::string(VARNOK_GAME_DIR) + "/" + kResourceFileName, &error)) << error;
    std::ifstream file(std::string(VARNOK_GAME_DIR) + "/Data/HELP/BattleKeys.txt");
    ASSERT_TRUE(file.good());
    const std::string help((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    const std::vector<AcceleratorEntry>* table = GetAcceleratorTable(247);
    ASSERT_NE(table, nullptr);
    ASSERT_FALSE(table->empty());
    for (const AcceleratorEntry& a : *table) {
        const std::string key = (a.modifiers == 0x1000 ? "Ctrl + " : "") + a.key;
        EXPECT_NE(help.find("  " + key + " "), std::string::npos) << key;
    }
    for (int order = 0; order < 8; ++order) {
        const std::string keys = GetStringRef(30723 + order);
        const std::string capital(1, keys[keys.rfind(';') + 1]);
        EXPECT_NE(help.find("  " + capital + "  "), std::string::npos) << keys;
    }
    UnloadResourceLibrary();
}

// The notices of an end request: who asks, and who agrees and how (state 1:
// side 1 asks and side 0's answer is missing; state 2 the other way round);
// a withdrawn request says what was withdrawn.
TEST(ControlsDemoData, EndRequestNoticesSayWhoAgreesAndHow) {
    std::string error;
    ASSERT_TRUE(LoadResourceFile(std::string(VARNOK_GAME_DIR) + "/" + kResourceFileName, &error)) << error;
    const struct {
        int name, text;
        const char* shown;
    } notices[] = {
        {19405, 19408, "Axis commander asks to end the battle. The Allied commander agrees by pressing End Battle."},
        {19406, 19409, "Allied commander asks to end the battle. The Axis commander agrees by pressing End Battle."},
        {19410, 19412, "Axis forces withdraw their request to end the battle."},
    };
    for (const auto& n : notices)
        EXPECT_EQ(std::string(GetStringRef(n.name)) + " " + GetStringRef(n.text), n.shown) << n.text;
    UnloadResourceLibrary();
}

// The hot keys and a hold read the first speed value (the top speed), the
// order menu and a hold in battle the mobility: every demo type answers alike.
TEST(ControlsDemoData, EveryVehicleTypeAnswersCanItMoveAlike) {
    SetMessageBoxAnswerProvider([](const MessageBoxRequest&) { return kIdOk; });
    const int savedNations = gNations.count;
    gNations.count = 2;
    ClearTypeTables();
    const std::string dir = std::string(VARNOK_SOURCE_DIR) + "/data/game/Data/Base/";
    ASSERT_EQ(LoadWeaponTableFrom(dir + "weapons.txt"), 1);
    ASSERT_EQ(LoadVehicleTableFrom(dir + "vehicles.txt"), 1);
    ASSERT_EQ(VehicleTypeCount(), 16);
    for (int row = 0; row < VehicleTypeCount(); ++row) {
        const VehicleTypeRecord& v = VehicleTypeAt(row);
        EXPECT_EQ(VehicleTopSpeed(v) > 0, VehicleMobility(v) > 0) << v.name;
    }
    ClearTypeTables();
    gNations.count = savedNations;
    SetMessageBoxAnswerProvider({});
}
