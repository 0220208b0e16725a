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

TEST(ControlsDemoData, StringsOfTheOrderMenuTheReadoutAndTheHotKeys) {
    std::string error;
    ASSERT_TRUE(LoadResourceFile(std::string(VARNOK_GAME_DIR) + "/" + kResourceFileName, &error)) << error;
    const char* const labels[8] = {"Move", "Move fast", "Sneak", "Fire", "Smoke", "Defend", "Hide", "Halt"};
    for (int row = 0; row < 8; ++row) EXPECT_STREQ(GetStringRef(900 + row), labels[row]) << row;
    for (int id : {909, 19074, 19589, 19590, 19591, 19592, 28758}) EXPECT_TRUE(HasStringRef(id)) << id;
    EXPECT_EQ(FormatStringRef(19593, {"Open Ground", 6.5, GetStringRef(19590)}), "Open Ground, height 6.5 m: Some cover");
    EXPECT_EQ(FormatStringRef(31377, {120}), "120 m");
    // The first part names the order and is skipped; the keys stay.
    EXPECT_STREQ(GetStringRef(30729), "Hide;b;B");
    EXPECT_STREQ(GetStringRef(30730), "Halt;r;R");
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
