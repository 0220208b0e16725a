/*
 * Checks the table that gives vehicle pictures their sprite set slots, and the shadow loader that
 * fills those slots. A vehicle type and two flags select a hull, turret or limber name; a new name
 * is appended, and its slot is 10 plus its position in the table. The find call adds missing
 * names, while the lookup and the is-named query leave the table as it is. The vehicle types and
 * the names are state shared between tests, so types must be set up before any name is requested.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "../../tools/writers/BattleSpriteArt.h"
#include "core/Archive.h"
#include "data/DataTables.h"
#include "gfx/ResourceArchive.h"
#include "gfx/SpriteSet.h"
#include "gfx/VehicleSpriteSetNames.h"

namespace {

// Entry 0 is the hull picture and entry 1 the turret picture. snprintf cuts a name that is too
// long for its array and still terminates it.
void SetPictures(VehicleTypeRecord* v, const char* hull, const char* turret) {
    std::snprintf(v->picture[0], sizeof v->picture[0], "%s", hull);
    std::snprintf(v->picture[1], sizeof v->picture[1], "%s", turret);
}

// Both tables outlive a single test, so they are emptied before and after each one. Without that,
// names left by an earlier test would shift the slots expected here.
class VehicleSpriteSetNamesTest : public ::testing::Test {
protected:
    void SetUp() override {
        ClearTypeTables();
        ClearVehicleSpriteSetNames();
    }
    void TearDown() override {
        ClearVehicleSpriteSetNames();
        ClearTypeTables();
    }
    // Types 0..n-1, type i with hull "h<i>" and turret "t<i>".
    static void MakeTypes(int n) {
        auto& types = GameTypeTables().vehicles;
        // Replaces the whole table with value-initialized records, so nothing from an earlier call
        // survives and references to old records become invalid.
        types.assign(static_cast<size_t>(n), VehicleTypeRecord{});
        for (int i = 0; i < n; ++i) {
            const std::string hull = "h" + std::to_string(i), turret = "t" + std::to_string(i);
            SetPictures(&types[static_cast<size_t>(i)], hull.c_str(), turret.c_str());
        }
    }
};

// False from the find call does not mean failure here: it says the name was not yet in the table,
// and the slot is valid. True means the name was already known.
TEST_F(VehicleSpriteSetNamesTest, NamesAreAddedInOrderFromSetTenAndFoundAgain) {
    MakeTypes(2);
    int slot = -1;
    // hull, turret, limber of type 0, then type 1's hull.
    EXPECT_FALSE(FindVehicleSpriteSet(0, &slot, false, false));
    EXPECT_EQ(slot, 10);
    EXPECT_FALSE(FindVehicleSpriteSet(0, &slot, true, false));
    EXPECT_EQ(slot, 11);
    // The limber has no picture of its own: its name is the hull picture plus "_limb", whereas the
    // turret name starts from the turret picture.
    EXPECT_FALSE(FindVehicleSpriteSet(0, &slot, false, true));
    EXPECT_EQ(slot, 12);
    EXPECT_FALSE(FindVehicleSpriteSet(1, &slot, false, false));
    EXPECT_EQ(slot, 13);
    EXPECT_STREQ(VehicleSpriteSetName(0), "h0");
    EXPECT_STREQ(VehicleSpriteSetName(1), "t0_turr");
    EXPECT_STREQ(VehicleSpriteSetName(2), "h0_limb");
    EXPECT_EQ(VehicleSpriteSetNameCount(), 4);

    EXPECT_TRUE(FindVehicleSpriteSet(0, &slot, true, false));
    EXPECT_EQ(slot, 11);
    EXPECT_EQ(VehicleSpriteSetNameCount(), 4);
    EXPECT_EQ(LookupVehicleSpriteSet(0, false, true), 12);
    EXPECT_EQ(LookupVehicleSpriteSet(1, false, false), 13);
}

// The table is keyed by the built name, not by the type number, so type 1 finds the entry that
// type 0 added.
TEST_F(VehicleSpriteSetNamesTest, TypesSharingAPictureShareOneSet) {
    MakeTypes(2);
    SetPictures(&GameTypeTables().vehicles[1], "h0", "t0");
    int a = -1, b = -1;
    EXPECT_FALSE(FindVehicleSpriteSet(0, &a, false, false));
    EXPECT_TRUE(FindVehicleSpriteSet(1, &b, false, false));
    EXPECT_EQ(a, b);
}

TEST_F(VehicleSpriteSetNamesTest, LookupAnswersTenWhenAbsentAndAddsNothing) {
    MakeTypes(3);
    // An answer of 10 is ambiguous, because it is also the slot of the first name added.
    // IsVehicleSpriteSetNamed tells the two apart.
    EXPECT_EQ(LookupVehicleSpriteSet(2, false, false), 10);
    EXPECT_EQ(LookupVehicleSpriteSet(-1, false, false), 10);
    EXPECT_EQ(LookupVehicleSpriteSet(3, true, false), 10);
    EXPECT_EQ(VehicleSpriteSetNameCount(), 0);
}

TEST_F(VehicleSpriteSetNamesTest, TypeOutsideTheTableGetsNoSlot) {
    MakeTypes(1);
    // Starting from 77 shows that the call itself writes -1 rather than leaving the slot
    // untouched.
    int slot = 77;
    EXPECT_FALSE(FindVehicleSpriteSet(1, &slot, false, false));
    EXPECT_EQ(slot, -1);
    slot = 77;
    EXPECT_FALSE(FindVehicleSpriteSet(-1, &slot, true, false));
    EXPECT_EQ(slot, -1);
    EXPECT_EQ(VehicleSpriteSetNameCount(), 0);
}

// Slots 10 to 254 hold 245 names.
TEST_F(VehicleSpriteSetNamesTest, The246thNameIsRefusedAndKnownNamesStillAnswer) {
    MakeTypes(246);
    int slot = -1;
    for (int i = 0; i < 245; ++i) {
        ASSERT_FALSE(FindVehicleSpriteSet(i, &slot, false, false));
        ASSERT_EQ(slot, 10 + i);
    }
    EXPECT_EQ(slot, 254);
    EXPECT_EQ(VehicleSpriteSetNameCount(), 245);
    slot = 0;
    // Type 245 exists, so this refusal comes from the full table. The result is false just as for
    // a newly added name; only the slot of -1 tells them apart.
    EXPECT_FALSE(FindVehicleSpriteSet(245, &slot, false, false));
    EXPECT_EQ(slot, -1);
    EXPECT_EQ(VehicleSpriteSetNameCount(), 245);
    EXPECT_EQ(LookupVehicleSpriteSet(245, false, false), 10);
    EXPECT_FALSE(IsVehicleSpriteSetNamed(245, false, false));
    EXPECT_TRUE(IsVehicleSpriteSetNamed(0, false, false));
    EXPECT_FALSE(IsVehicleSpriteSetNamed(0, true, false));
    // A name already in the full table is still found.
    EXPECT_TRUE(FindVehicleSpriteSet(244, &slot, false, false));
    EXPECT_EQ(slot, 254);
    // Index 245 is one past the last name and gives an empty string, not a null pointer.
    EXPECT_STREQ(VehicleSpriteSetName(245), "");
}

TEST_F(VehicleSpriteSetNamesTest, LongestPictureNamesFitWithTheirSuffix) {
    MakeTypes(1);
    SetPictures(&GameTypeTables().vehicles[0], "ABCDEFGHIJKLMNO", "PQRSTUVWXYZabcd");  // 15 characters each
    int slot = -1;
    // The turret is requested first and so takes slot 10: slots follow the order of requests, not
    // the kind of picture. Its name has 15 + 5 = 20 characters, plus the terminator.
    FindVehicleSpriteSet(0, &slot, true, false);
    EXPECT_EQ(slot, 10);
    EXPECT_STREQ(VehicleSpriteSetName(0), "PQRSTUVWXYZabcd_turr");
    FindVehicleSpriteSet(0, &slot, false, true);
    EXPECT_STREQ(VehicleSpriteSetName(1), "ABCDEFGHIJKLMNO_limb");
}

TEST_F(VehicleSpriteSetNamesTest, ResetAndClearEmptyTheTable) {
    MakeTypes(2);
    int slot = -1;
    FindVehicleSpriteSet(0, &slot, false, false);
    FindVehicleSpriteSet(1, &slot, false, false);
    ResetVehicleSpriteSetNames();
    EXPECT_EQ(VehicleSpriteSetNameCount(), 0);
    EXPECT_STREQ(VehicleSpriteSetName(0), "");
    EXPECT_EQ(LookupVehicleSpriteSet(1, false, false), 10);
    // The next battle numbers its names from set 10 again.
    EXPECT_FALSE(FindVehicleSpriteSet(1, &slot, false, false));
    EXPECT_EQ(slot, 10);
    ClearVehicleSpriteSetNames();
    EXPECT_EQ(VehicleSpriteSetNameCount(), 0);
    EXPECT_STREQ(VehicleSpriteSetName(0), "");
}

// The shadow loader asks the table for each set's slot and reads a new name's
// member into it; a name already known is not read again.
TEST_F(VehicleSpriteSetNamesTest, TheShadowLoaderLoadsEachNewNameIntoItsSlot) {
    MakeTypes(3);
    SetPictures(&GameTypeTables().vehicles[1], "h0", "t1");   // shares type 0's hull
    SetPictures(&GameTypeTables().vehicles[2], "h2", "NONE");  // no turret
    const auto dir = std::filesystem::temp_directory_path() / ("shadow-names-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    using battle_sprite_art::ShadowSet;
    // Archive members carry "_norm" between the picture name and the part suffix, so the table
    // name "t0_turr" is read from "t0_norm_turr_sh.spr".
    const auto archive = drawing_formats::WriteArchive({{"h0_norm_sh.spr", ShadowSet(40, 20)},
                                                        {"t0_norm_turr_sh.spr", ShadowSet(30, 15)},
                                                        {"h0_norm_limb_sh.spr", ShadowSet(16, 10)},
                                                        {"t1_norm_turr_sh.spr", ShadowSet(20, 10)},
                                                        {"h2_norm_sh.spr", ShadowSet(24, 12)}});
    {
        // The inner scope closes the stream, which flushes the data to disk before the archive is
        // opened for reading.
        std::ofstream out(dir / "Shadows.azp", std::ios::binary);
        out.write(reinterpret_cast<const char*>(archive.data()), static_cast<std::streamsize>(archive.size()));
    }
    ZFile* previous = gArchiveShadows;
    gArchiveShadows = new ZFile((dir / "Shadows.azp").string());
    ASSERT_TRUE(gArchiveShadows->IsOpen());
    SpriteBank& bank = GetSpriteBank();
    // Only this call passes true as its second argument, and only type 0 gets a limber name.
    LoadVehicleShadowSprites(0, true, &bank, false);
    // Type 1 adds just its turret, in slot 13, since its hull "h0" is already known; that leaves
    // slot 14 for "h2".
    LoadVehicleShadowSprites(1, false, &bank, false);
    LoadVehicleShadowSprites(2, false, &bank, false);
    // h0, t0_turr, h0_limb, t1_turr, h2: slots 10..14; no "NONE_turr".
    EXPECT_EQ(VehicleSpriteSetNameCount(), 5);
    EXPECT_STREQ(VehicleSpriteSetName(3), "t1_turr");
    EXPECT_EQ(LookupVehicleSpriteSet(1, false, false), 10);
    EXPECT_EQ(LookupVehicleSpriteSet(1, true, false), 13);
    EXPECT_EQ(LookupVehicleSpriteSet(2, false, false), 14);
    for (int slot = 10; slot <= 14; ++slot) {
        EXPECT_TRUE(bank.slots[slot].Loaded()) << slot;
        EXPECT_EQ(bank.slots[slot].frameCount, 64) << slot;
    }
    EXPECT_FALSE(bank.slots[15].Loaded());
    // The bank is not owned by this test, so the slots it filled are released here before the
    // archive pointer is restored.
    for (int slot = 10; slot <= 14; ++slot) FreeSpriteBankSlot(&bank, slot);
    delete gArchiveShadows;
    gArchiveShadows = previous;
    std::filesystem::remove_all(dir);
}

}  // namespace
