// The demo kit holds every vehicle picture the sprites can ask for: for each
// vehicle type of the demo table, each picture kind MakeVehiclePictures can
// load (day and winter), the member TexturePictureMember names lies in the
// archive it names and reads as a picture; the armoured path's 17-frame
// members lie in Tanks.azp.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/Archive.h"
#include "data/DataTables.h"
#include "gfx/TexturePicture.h"

namespace {

const std::string kGame = VARNOK_GAME_DIR;

// The pictures of the gun and crewed-weapon path: (picture id offset, kind).
// Kinds 8, 10 and 12 are the winter variants of 1, 3 and 5; a limbered gun
// (kind 16) has no winter variant.
struct PictureAsk {
    int idBase;
    int kind;
};
constexpr PictureAsk kGunPathAsks[] = {
    {0, 1}, {0, 3}, {500, 5},     // whole picture; towed gun: the gun and its limber
    {0, 8}, {0, 10}, {500, 12},   // the same in snow
};
constexpr PictureAsk kLimberedAsk = {900, 16};

class VehiclePictureMembers : public ::testing::Test {
protected:
    void SetUp() override {
        saved_ = GameTypeTables();
        ClearTypeTables();
        const std::string dir = kGame + "/Data/Base/";
        ASSERT_EQ(LoadElementTableFrom(dir + "elements.txt"), 1);
        ASSERT_EQ(LoadWeaponTableFrom(dir + "weapons.txt"), 1);
        ASSERT_EQ(LoadVehicleTableFrom(dir + "vehicles.txt"), 1);
        // Index 0 FT, 1 Guns, 2 Tanks, 3 Wrecks: TexturePictureMember's archive numbers.
        for (const char* name : {"LocalFX/FT.azp", "Graphics/Guns.azp", "Graphics/Tanks.azp", "Graphics/Wrecks.azp"}) {
            archives_.push_back(std::make_unique<ZFile>(kGame + "/" + name));
            ASSERT_TRUE(archives_.back()->IsOpen()) << name;
        }
    }
    void TearDown() override { GameTypeTables() = saved_; }

    // The picture's member: present in its archive and a readable one-frame picture.
    void ExpectPicture(int id, int kind, TexPictureInfo* info = nullptr, std::vector<uint8_t>* member = nullptr) {
        std::string name;
        int archive = -1;
        ASSERT_TRUE(TexturePictureMember(id, kind, &name, &archive)) << id << " kind " << kind;
        ASSERT_GE(archive, 0);
        ASSERT_LT(archive, 4);
        std::vector<uint8_t> bytes;
        ASSERT_TRUE(archives_[static_cast<size_t>(archive)]->ReadMember(name.c_str(), &bytes))
            << "'" << name << "' (picture " << id << ", kind " << kind << ") missing from archive " << archive;
        TexPictureInfo read;
        EXPECT_TRUE(ParseTexMember(bytes.data(), bytes.size(), &read)) << name;
        if (info != nullptr) *info = read;
        if (member != nullptr) *member = bytes;
    }

    TypeTables saved_;
    std::vector<std::unique_ptr<ZFile>> archives_;
};

TEST_F(VehiclePictureMembers, EveryPictureTheSpritesCanAskForIsInTheKit) {
    ASSERT_EQ(VehicleTypeCount(), 16);
    int limbers = 0;
    for (int t = 0; t < VehicleTypeCount(); ++t) {
        const VehicleTypeRecord& v = VehicleTypeAt(t);
        if (v.vehicleClass == 6) continue;  // aircraft: drawn by the air strikes, never as a vehicle sprite
        SCOPED_TRACE(v.name);
        // Armoured path: hull kinds 1 and 6, turret kinds 3 and 8 read the same two members.
        const std::string hull = std::string(v.picture[0]) + "_norm_hull_but.tex";
        const std::string turret = std::string(v.picture[1]) + "_norm_turr_but.tex";
        EXPECT_TRUE(archives_[2]->Contains(hull.c_str())) << hull;
        if (std::string(v.picture[1]) != "NONE") {
            EXPECT_TRUE(archives_[2]->Contains(turret.c_str())) << turret;
        }
        // Any team that is not a vehicle team draws the type through the texture pictures.
        for (const PictureAsk& ask : kGunPathAsks) ExpectPicture(ask.idBase + t, ask.kind);
        // Only a towed gun is hitched (carried) and so drawn limbered.
        if (v.vehicleClass == 4 && v.towingValue > 0) {
            ExpectPicture(kLimberedAsk.idBase + t, kLimberedAsk.kind);
            ++limbers;
        }
    }
    EXPECT_EQ(limbers, 2);  // the 57mm and the PaK 40
}

TEST_F(VehiclePictureMembers, TheTowedGunsPicturesStandFrontUpAboutTheirPivots) {
    int pak = -1;
    for (int t = 0; t < VehicleTypeCount(); ++t)
        if (std::string(VehicleTypeAt(t).name) == "7.5cm PaK 40") pak = t;
    ASSERT_EQ(pak, 10);
    struct Case {
        int id, kind;
        int width, height, hotX, hotY;
    };
    // Drawn front up like the vehicle part pictures: the gun "pak40_t_norm_turr.tex"
    // 9 x 18 turning about its pivot (4, 13) near the bottom, the barrel up; the
    // carriage "pak40_norm_hull.tex" and the whole picture 12 x 24, the limber
    // "pak40_norm_limb.tex" 10 x 16, each about its centre. Winter reads the same members.
    const Case cases[] = {
        {pak, 3, 9, 18, 4, 13},  {500 + pak, 5, 12, 24, 6, 12},  {900 + pak, 16, 10, 16, 5, 8},
        {pak, 10, 9, 18, 4, 13}, {500 + pak, 12, 12, 24, 6, 12}, {pak, 1, 12, 24, 6, 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.id << " kind " << c.kind);
        TexPictureInfo info;
        ExpectPicture(c.id, c.kind, &info);
        EXPECT_EQ(info.width, c.width);
        EXPECT_EQ(info.height, c.height);
        EXPECT_EQ(info.hotspotX, c.hotX);
        EXPECT_EQ(info.hotspotY, c.hotY);
    }
    // The barrel (columns 2..5) reaches the gun picture's top row; its corners are clear.
    TexPictureInfo gun;
    std::vector<uint8_t> bytes;
    ExpectPicture(pak, 3, &gun, &bytes);
    ASSERT_EQ(gun.format, kFmtA8R8G8B8);
    auto alpha = [&](int x, int y) { return bytes[gun.pixelOffset + 4 * static_cast<size_t>(y * gun.width + x) + 3]; };
    EXPECT_EQ(alpha(0, 0), 0);
    EXPECT_EQ(alpha(1, 0), 0);
    EXPECT_EQ(alpha(2, 0), 255);
    EXPECT_EQ(alpha(5, 0), 255);
    EXPECT_EQ(alpha(6, 0), 0);
    EXPECT_EQ(alpha(8, 0), 0);
}

}  // namespace
