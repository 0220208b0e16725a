// The type tables: the row formats, the table frame's messages, the demo
// tables, and the cross-table validation.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "data/DataTables.h"
#include "battle/ai/routing/PathCosts.h"
#include "data/UnitClasses.h"
#include "core/Errors.h"
#include "core/ResourceLibrary.h"
#include "data/PointValues.h"
#include "data/WeaponQueries.h"
#include "data/Nations.h"
#include "platform/msgbox.h"
#include "platform/process.h"

namespace fs = std::filesystem;

namespace {
const std::string kDemoDir = std::string(VARNOK_SOURCE_DIR) + "/data/game/Data/Base/";

// The data rows of a demo table (comments and the count line left out).
std::vector<std::string> DemoRows(const std::string& name) {
    std::ifstream in(kDemoDir + name);
    std::vector<std::string> rows;
    std::string line;
    bool first = true;
    while (std::getline(in, line)) {
        if (first) {
            first = false;
            continue;
        }
        if (!line.empty() && line[0] == '#') continue;
        rows.push_back(line);
    }
    return rows;
}

std::vector<std::string> Split(const std::string& row) {
    std::vector<std::string> cols;
    std::stringstream s(row);
    std::string c;
    while (std::getline(s, c, '\t')) cols.push_back(c);
    return cols;
}

std::string Join(const std::vector<std::string>& cols) {
    std::string out;
    for (size_t i = 0; i < cols.size(); ++i) out += (i ? "\t" : "") + cols[i];
    return out;
}

// Column n (1-based, as docs/formats.md counts) replaced.
std::string WithColumn(const std::string& row, size_t column, const std::string& value) {
    std::vector<std::string> cols = Split(row);
    cols.at(column - 1) = value;
    return Join(cols);
}

struct DataTablesFixture : ::testing::Test {
    std::vector<std::string> boxes;
    fs::path dir;
    int savedNations = 0;

    void SetUp() override {
        std::string error;
        ASSERT_TRUE(LoadResourceFile(std::string(VARNOK_GAME_DIR) + "/" + kResourceFileName, &error)) << error;
        SetMessageBoxAnswerProvider([this](const MessageBoxRequest& r) {
            boxes.push_back(r.text);
            return kIdOk;  // findings: go on with the next check
        });
        ClearTypeTables();
        savedNations = gNations.count;
        gNations.count = 2;
        dir = fs::temp_directory_path() / ("varnok-data-" + std::to_string(::getpid()));
        fs::create_directories(dir);
    }
    void TearDown() override {
        SetMessageBoxAnswerProvider({});
        ResetErrorStateForTests();
        ClearTypeTables();
        gNations.count = savedNations;
        UnloadResourceLibrary();
        fs::remove_all(dir);
    }

    std::string Write(const std::string& name, const std::string& text) {
        std::string path = (dir / name).string();
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }

    // Runs a loader that must end the program; returns the message shown.
    template <typename Fn>
    std::string FatalMessage(Fn fn) {
        boxes.clear();
        int code = 0;
        try {
            fn();
        } catch (const ProcessExitRequest& e) {
            code = e.code;
        }
        ResetErrorStateForTests();
        EXPECT_NE(code, 0) << "the program was not ended";
        return boxes.empty() ? std::string() : boxes.back();
    }

    void LoadDemo() {
        ASSERT_EQ(LoadElementTableFrom(kDemoDir + "elements.txt"), 1);
        ASSERT_EQ(LoadWeaponTableFrom(kDemoDir + "weapons.txt"), 1);
        ASSERT_EQ(LoadVehicleTableFrom(kDemoDir + "vehicles.txt"), 1);
        ASSERT_EQ(LoadSoldierTypeTableFrom(kDemoDir + "soldiers.txt"), 1);
        FillTeamTuningTables();
        ASSERT_EQ(LoadTeamTypeTableFrom(0, kDemoDir + "alsteams.txt"), 1);
        ASSERT_EQ(LoadTeamTypeTableFrom(1, kDemoDir + "axsteams.txt"), 1);
    }

    // Findings of a validator, in order.
    template <typename Fn>
    std::vector<std::string> Findings(Fn fn) {
        boxes.clear();
        fn();
        std::vector<std::string> out;
        for (const std::string& b : boxes) out.push_back(b.substr(0, b.find("\n\n")));
        return out;
    }
};
}  // namespace

TEST_F(DataTablesFixture, DemoTablesLoadAndValidateClean) {
    LoadDemo();
    EXPECT_GE(ElementTypeCount(), 358);
    EXPECT_STREQ(ElementTypeAt(16).name, "Wreck");
    EXPECT_STREQ(ElementTypeAt(222).name, "Destroyed Bridge");
    EXPECT_EQ(FoxholeElementRow(), 205);
    EXPECT_EQ(PitElementRow(), 206);
    EXPECT_EQ(FoxholeSecondElementRow(), 207);
    EXPECT_EQ(PitSecondElementRow(), 208);
    bool airSupport[2] = {false, false};
    for (int v = 0; v < VehicleTypeCount(); ++v) {
        const VehicleTypeRecord& t = VehicleTypeAt(v);
        if (t.vehicleClass == kAirSupportVehicleClass) airSupport[t.nation] = true;
        if (t.vehicleClass == 1) {
            EXPECT_GT(t.pointValue, 50) << t.name;
        }
    }
    EXPECT_TRUE(airSupport[0] && airSupport[1]);
    for (int w = 0; w < WeaponTypeCount(); ++w) {
        for (int k = 0; k < kAmmoKinds; ++k) {
            EXPECT_GE(WeaponTypeAt(w).rating[k], 0) << WeaponTypeAt(w).name << " kind " << k;
            if (!WeaponHasKind(WeaponTypeAt(w), k)) {
                EXPECT_EQ(WeaponTypeAt(w).rating[k], 0);
            }
        }
    }
    for (int side = 0; side < 2; ++side) {
        for (int t = 0; t < TeamTypeCount(side); ++t) {
            const TeamTypeRecord& r = TeamTypeAt(side, t);
            EXPECT_GT(r.value, 0) << r.shortName;
            EXPECT_GE(r.referenceFirepower, 1);
            EXPECT_LE(r.referenceFirepower, 15000);
            EXPECT_GE(r.category, 0);
        }
    }
    EXPECT_EQ(TeamTypeAt(0, 0).category, 0);   // rifle squad: infantry
    EXPECT_EQ(TeamTypeAt(0, 5).category, 3);   // AT gun: class 14 with a gun
    EXPECT_EQ(TeamTypeAt(0, 7).category, 2);   // tank
    EXPECT_EQ(TeamTypeAt(0, 0).mainSoldierType, 0);  // riflemen
    // Machine-gun teams are of class 11 (they dig a machine-gun pit, are seen
    // through their gunner and their assistant serves the gun). No team type
    // is of class 3: that is the class of a crew that lost its vehicle, which
    // takes no unforced order (placed at the start it keeps the blank order
    // and walks to tile 0) and fires only at enemies within 50. The gun's two
    // crewmen (role 2, the roles' candidates) come first, the gunner holding
    // the machine gun in slot 0 and his assistant no slot-0 weapon (only a
    // soldier without one serves the gunner).
    for (int side = 0; side < 2; ++side) {
        const TeamTypeRecord& mg = TeamTypeAt(side, 1);
        EXPECT_EQ(mg.teamClass, 11) << mg.shortName;
        EXPECT_EQ(mg.memberRole[0], 2);
        EXPECT_EQ(mg.memberRole[1], 2);
        EXPECT_EQ(WeaponTypeAt(SoldierTypeAt(mg.memberSoldierType[0]).weapon[0]).weaponClass, WEAP_TYPE_MG);
        EXPECT_EQ(SoldierTypeAt(mg.memberSoldierType[1]).weapon[0], -1);
        for (int t = 0; t < TeamTypeCount(side); ++t) EXPECT_NE(TeamTypeAt(side, t).teamClass, 3) << side << " " << t;
    }
    EXPECT_TRUE(Findings([] { ValidateDataTables(); }).empty());
    EXPECT_EQ(CommandRangeByRank(8), 50);
    EXPECT_EQ(DirectionArcMask(1), 0x83);
}

// A vehicle team's command class chooses the path search's cost column
// (mobility 1..5 give columns 4..0) while its vehicle drives on its vehicle
// type's mobility column; the two must name the same column, or the search
// refuses ground the vehicle drives over or sends it onto ground it cannot
// enter. The tanks and the assault gun are on the armour classes 11..13
// (mobility 1, column 4), so the battle AI's armour rules see them.
TEST_F(DataTablesFixture, DemoVehicleTeamsSearchPathsOnTheColumnTheirVehiclesDrive) {
    LoadDemo();
    const struct {
        int side;
        const char* team;
        int commandClass;
        int column;  // of every variant, and of the path search
    } rows[] = {
        {0, "57mm AT Gun", 15, 0}, {0, "Stuart", 11, 4},    {0, "Sherman", 12, 4},   {0, "Half-track", 9, 2},
        {0, "Greyhound", 8, 1},    {0, "Truck", 8, 1},      {1, "PaK 40", 15, 0},    {1, "PzKpfw IV", 12, 4},
        {1, "Panther", 13, 4},     {1, "StuG III", 12, 4},  {1, "SdKfz 251", 9, 2},  {1, "SdKfz 251/9", 9, 2},
        {1, "Opel Blitz", 8, 1},
    };
    int checked = 0;
    for (int side = 0; side < 2; ++side) {
        for (int t = 0; t < TeamTypeCount(side); ++t) {
            const TeamTypeRecord& r = TeamTypeAt(side, t);
            if (r.variant[0] == -1) continue;
            const auto* row = std::find_if(std::begin(rows), std::end(rows), [&](const auto& x) {
                return x.side == side && std::string(r.shortName) == x.team;
            });
            ASSERT_NE(row, std::end(rows)) << r.shortName;
            ++checked;
            EXPECT_EQ(r.commandClass, row->commandClass) << r.shortName;
            EXPECT_EQ(PathCostColumn(GetMobilityClass(r.commandClass)), row->column) << r.shortName;
            for (const int v : r.variant)
                if (v != -1) EXPECT_EQ(VehicleTypeAt(v).mobilityColumn, row->column) << VehicleTypeAt(v).name;
        }
    }
    EXPECT_EQ(checked, static_cast<int>(std::size(rows)));
}

// Of the kit's armour only the assault gun carries its gun in the hull; the
// turreted tanks (and every team without a vehicle) leave the flag clear.
TEST_F(DataTablesFixture, DemoFixedGunFlagMarksTheAssaultGunAlone) {
    LoadDemo();
    for (int side = 0; side < 2; ++side)
        for (int t = 0; t < TeamTypeCount(side); ++t) {
            const TeamTypeRecord& r = TeamTypeAt(side, t);
            EXPECT_EQ(r.fixedGunFlag, side == 1 && std::string(r.shortName) == "StuG III" ? 1 : 0) << r.shortName;
        }
}

// Open ground is plain (form 1): a shell bursting on it leaves a crater and
// smoke or fire takes on it. Roads and tracks, gravel, sand and water keep
// form 2 (nothing burns; a burst throws up dust or a splash and leaves no
// crater). The terrain variants follow their base rows.
// A weapon without effect bit 0x02 never takes a vehicle team as its target,
// so every demo gun with an armour-piercing kind must carry it beside 0x01.
TEST_F(DataTablesFixture, DemoGunsWithArmourPiercingRoundsTargetVehicles) {
    LoadDemo();
    std::vector<std::string> guns;
    for (int i = 0; i < WeaponTypeCount(); ++i) {
        const WeaponTypeRecord& w = WeaponTypeAt(i);
        if (w.weaponClass != WEAP_TYPE_GUN || w.ammoClass[0] != 0) continue;
        guns.push_back(std::string(w.name) + " " + std::to_string(w.modeBits));
    }
    EXPECT_EQ(guns, (std::vector<std::string>{"37mm M6 3", "75mm M3 3", "76mm M1A1 3", "57mm M1 AT Gun 3",
                                              "7.5cm KwK 40 L/48 3", "7.5cm KwK 42 L/70 3", "7.5cm PaK 40 3"}));
}

TEST_F(DataTablesFixture, DemoOpenGroundIsPlainRoadsAndWaterDoNotBurn) {
    LoadDemo();
    const struct {
        int row;
        const char* name;
        int form;
    } rows[] = {
        {0, "Open Ground", 1},  {1, "Grass", 1},         {6, "Wheat Field", 1},  {7, "Rough Ground", 1},
        {36, "Ground", 1},      {100, "Grass 1", 1},     {101, "Wheat Field 2", 1}, {103, "Rough Ground 4", 1},
        {2, "Paved Road", 2},   {3, "Dirt Road", 2},     {4, "Shallow Water", 2}, {5, "Deep Water", 2},
        {14, "Brush", 2},       {31, "Gravel", 2},       {32, "Sand", 2},        {34, "Cobbles", 2},
        {35, "Field Track", 2}, {104, "Dirt Road 5", 2},
    };
    for (const auto& r : rows) {
        EXPECT_STREQ(ElementTypeAt(r.row).name, r.name);
        EXPECT_EQ(ElementTypeAt(r.row).damageForm & 0xFF, r.form) << r.name;
    }
}

TEST_F(DataTablesFixture, RowFormats) {
    std::string element = DemoRows("elements.txt").at(10);  // Hedge: crushable
    ElementTypeRecord e;
    ASSERT_EQ(ParseElementRow(&e, element.c_str()), 1);
    EXPECT_TRUE(ElementHasFlag(e, kElementFlagCrushable));
    // A flag column holding 2 stores 0, holding 3 stores 1 (column 28 is flag 0).
    ASSERT_EQ(ParseElementRow(&e, WithColumn(element, 28, "2").c_str()), 1);
    EXPECT_FALSE(ElementHasFlag(e, 0));
    ASSERT_EQ(ParseElementRow(&e, WithColumn(element, 28, "3").c_str()), 1);
    EXPECT_TRUE(ElementHasFlag(e, 0));
    ASSERT_EQ(ParseElementRow(&e, (element + "\t77\t88").c_str()), 1);  // surplus columns ignored
    // CR LF line ends, and spaces in place of tabs between numbers.
    std::string spaced = element;
    for (size_t i = spaced.find('\t', spaced.find('\t') + 1); i != std::string::npos; i = spaced.find('\t', i + 1))
        spaced[i] = ' ';
    ASSERT_EQ(ParseElementRow(&e, (spaced + "\r\n").c_str()), 1);
    EXPECT_EQ(e.crushElement, 203);

    std::string weapon = DemoRows("weapons.txt").at(5);
    WeaponTypeRecord w;
    std::string name48(48, 'N');
    ASSERT_EQ(ParseWeaponRow(&w, WithColumn(weapon, 1, name48).c_str()), 1);
    EXPECT_EQ(std::string(w.name), std::string(47, 'N'));
    EXPECT_EQ(ParseWeaponRow(&w, WithColumn(weapon, 1, name48 + "N").c_str()), -1);
    EXPECT_EQ(ParseWeaponRow(&w, WithColumn(weapon, 1, "").c_str()), -1);

    std::string vehicle = DemoRows("vehicles.txt").at(1);
    VehicleTypeRecord v;
    ASSERT_EQ(ParseVehicleRow(&v, WithColumn(vehicle, 5, std::string(16, 'p')).c_str()), 1);
    EXPECT_EQ(std::string(v.picture[0]), std::string(15, 'p'));
    EXPECT_EQ(v.mountCount, 2);
    EXPECT_EQ(v.mount[1].armour[0][0], 76);
    std::vector<std::string> cols = Split(vehicle);
    ASSERT_EQ(cols.size(), 133u);
    cols.pop_back();
    EXPECT_EQ(ParseVehicleRow(&v, Join(cols).c_str()), -1);             // 132 values
    EXPECT_EQ(ParseVehicleRow(&v, (vehicle + "\t4").c_str()), -1);      // 134 values

    std::string soldier = DemoRows("soldiers.txt").at(0);
    SoldierTypeRecord s;
    ASSERT_EQ(ParseSoldierTypeRow(&s, soldier.c_str()), 1);
    EXPECT_EQ(ParseSoldierTypeRow(&s, (soldier + "\t1").c_str()), -1);  // 38 values

    std::string teamRow = DemoRows("alsteams.txt").at(0);
    TeamTypeRecord t;
    ASSERT_EQ(ParseTeamTypeRow(&t, teamRow.c_str()), 1);
    EXPECT_EQ(t.memberCount, 10);
    EXPECT_EQ(t.variant[0], -1);
    // The fixed-gun flag is the last, optional column (47): a row that stops
    // before it reads 0.
    ASSERT_EQ(ParseTeamTypeRow(&t, WithColumn(teamRow, 47, "1").c_str()), 1);
    EXPECT_EQ(t.fixedGunFlag, 1);
    std::vector<std::string> teamCols = Split(teamRow);
    ASSERT_EQ(teamCols.size(), 47u);
    teamCols.pop_back();
    ASSERT_EQ(ParseTeamTypeRow(&t, Join(teamCols).c_str()), 1);
    EXPECT_EQ(t.fixedGunFlag, 0);
    EXPECT_EQ(t.concealmentFlag, 1);
    EXPECT_EQ(ParseTeamTypeRow(&t, (teamRow + "\t1").c_str()), -1);  // 48 values
}

TEST_F(DataTablesFixture, BrokenTablesEndTheProgramWithTheirMessage) {
    const std::string element = DemoRows("elements.txt").at(0);
    const std::string weapon = DemoRows("weapons.txt").at(5);
    const std::string vehicle = DemoRows("vehicles.txt").at(1);
    const std::string soldier = DemoRows("soldiers.txt").at(0);
    std::vector<std::string> elementCols = Split(element);
    elementCols.resize(51);  // the 52nd column is the last one a row needs (53..56 are optional)
    struct Case {
        const char* what;
        int table;  // 0 elements, 1 weapons, 2 vehicles, 3 soldiers, 4 side-0 teams
        std::string text;
        int badRow;  // -1: the count is bad
    };
    const Case cases[] = {
        {"count 0", 0, "0\n" + element + "\n", -1},
        {"count not a number", 1, "many\n" + weapon + "\n", -1},
        {"count that wraps 16 bits", 1, "65537\n" + weapon + "\n", -1},
        {"count 40000", 1, "40000\n" + weapon + "\n", -1},
        {"empty file", 3, "", -1},
        {"fewer lines than the count", 1, "3\n" + weapon + "\n" + weapon + "\n", 2},
        {"51 element values", 0, "2\n" + element + "\n" + Join(elementCols) + "\n", 1},
        {"over-long line", 0, "2\n" + element + "\n" + element + std::string(2100, ' ') + "\n" + element + "\n", 1},
        {"value beyond 32 bits", 1, "1\n" + WithColumn(weapon, 5, "99999999999") + "\n", 0},
        {"16-bit field out of range", 0, "1\n" + WithColumn(element, 3, "40000") + "\n", 0},
        {"rounds per burst 0", 1, "1\n" + WithColumn(weapon, 13, "0") + "\n", 0},
        {"rounds per load -1", 1, "1\n" + WithColumn(weapon, 12, "-1") + "\n", 0},
        {"mobility column 5", 2, "1\n" + WithColumn(vehicle, 121, "5") + "\n", 0},
        {"value R of 6", 2, "1\n" + WithColumn(vehicle, 132, "6") + "\n", 0},
        {"toughness -1 (mount 0's first value S)", 2, "1\n" + WithColumn(vehicle, 50, "-1") + "\n", 0},
        {"a letter in a number", 3, "1\n" + WithColumn(soldier, 8, "x") + "\n", 0},
    };
    for (const Case& c : cases) {
        ClearTypeTables();
        static const char* const names[] = {"elements.txt", "weapons.txt", "vehicles.txt", "soldiers.txt", "alsteams.txt"};
        std::string path = Write(names[c.table], c.text);
        std::string expected = c.badRow < 0 ? "Invalid number of entries in file " + path + "."
                                            : "Invalid item in row " + std::to_string(c.badRow) + " in file " + path + ".";
        std::string got = FatalMessage([&] {
            switch (c.table) {
                case 0: LoadElementTableFrom(path); break;
                case 1: LoadWeaponTableFrom(path); break;
                case 2: LoadVehicleTableFrom(path); break;
                case 3: LoadSoldierTypeTableFrom(path); break;
                default: LoadTeamTypeTableFrom(0, path); break;
            }
        });
        EXPECT_EQ(got, expected) << c.what;
    }
}

TEST_F(DataTablesFixture, LookupOutsideATableIsFatal) {
    LoadDemo();
    EXPECT_EQ(FatalMessage([] { WeaponTypeAt(WeaponTypeCount()); }),
              "Data error: row " + std::to_string(WeaponTypeCount()) + " of the weapon type table does not exist.");
    EXPECT_EQ(FatalMessage([] { TeamTypeAt(1, -1); }), "Data error: row -1 of the side 1 team type table does not exist.");
    EXPECT_EQ(FatalMessage([] { ElementTypeAt(4000); }), "Data error: row 4000 of the element type table does not exist.");
}

TEST_F(DataTablesFixture, ElementAndWeaponValidation) {
    LoadDemo();
    TypeTables& tables = GameTypeTables();
    tables.elements.resize(200);
    // Rows that now refer past the end are reported after the fixed rows.
    std::vector<std::string> shortTable = Findings([] { EXPECT_EQ(ValidateElementTypes(), -1); });
    ASSERT_FALSE(shortTable.empty());
    EXPECT_EQ(shortTable[0], "Element 222 does not appear to be 'Destroyed Bridge'.");
    ASSERT_GE(shortTable.size(), 2u);
    EXPECT_EQ(shortTable[1], "Element table has 200 rows; the path costs read rows 36 and 309.");
    LoadDemo();
    tables.elements[3].crushElement = -2;
    tables.elements[4].flags[0] |= 1 << kElementFlagCrushable;
    tables.elements[5].rubbleElement = static_cast<int16_t>(ElementTypeCount());
    tables.elements[6].treeType = 163;
    tables.elements[7].nextElement = -5;
    std::vector<std::string> expected = {
        "Element 3, crush index is out of range.", "Element 4 is crushable but crush index is -1.",
        "Element 5, rubble index is out of range.", "Element 6, tree type is out of range.",
        "Element 7, next index is out of range."};
    EXPECT_EQ(Findings([] { EXPECT_EQ(ValidateElementTypes(), -1); }), expected);
    LoadDemo();
    tables.elements[9].mobilityStepCost[2] = -1;
    tables.elements[11].footStepCost[0] = -3;
    EXPECT_EQ(Findings([] { EXPECT_EQ(ValidateElementTypes(), -1); }),
              (std::vector<std::string>{"Element 9 has a negative step cost.", "Element 11 has a negative step cost."}));
    LoadDemo();

    std::snprintf(tables.weapons[1].name, sizeof tables.weapons[1].name, "GRENADE");
    EXPECT_EQ(ValidateWeaponTypes(), 1);  // names compare without case
    std::snprintf(tables.weapons[3].name, sizeof tables.weapons[3].name, "Mortar");
    EXPECT_EQ(FatalMessage([] { ValidateWeaponTypes(); }), "Weapon 3 does not appear to be 'Mortar Support'.");
    tables.weapons.resize(2);
    EXPECT_EQ(FatalMessage([] { ValidateWeaponTypes(); }), "Weapon 2 does not appear to be 'Secondary Explosion'.");
}

// Chains of explosions end only because explosive elements turn into elements
// that are not: the element table's load ends the program otherwise, and so
// does a secondary explosion that could not destroy what it sets off.
TEST_F(DataTablesFixture, ExplosiveElementsAndTheSecondaryExplosionAreChecked) {
    LoadDemo();
    TypeTables& tables = GameTypeTables();
    const int drums = 360, burst = 361, dump = 362;
    ASSERT_EQ(std::string(tables.elements[drums].name), "Fuel Drums");
    EXPECT_TRUE(ElementIsExplosive(tables.elements[drums]));
    EXPECT_TRUE(ElementIsExplosive(tables.elements[dump]));
    EXPECT_FALSE(ElementIsExplosive(tables.elements[0]));  // absent columns read as blast resistance 2
    EXPECT_EQ(ValidateElementTypes(), 1);

    tables.elements[burst].blastResistance = 0;  // its rubble (and next element) explodes too
    EXPECT_EQ(FatalMessage([] { ValidateElementTypes(); }),
              "Element 360 is explosive: its rubble element must exist and must not be explosive.");
    LoadDemo();
    tables.elements[drums].rubbleElement = -1;
    EXPECT_EQ(FatalMessage([] { ValidateElementTypes(); }),
              "Element 360 is explosive: its rubble element must exist and must not be explosive.");
    LoadDemo();
    tables.elements[drums].nextElement = static_cast<int16_t>(dump);
    EXPECT_EQ(FatalMessage([] { ValidateElementTypes(); }), "Element 360 is explosive: its next element must not be explosive.");
    LoadDemo();
    tables.elements[12].blastResistance = 0;
    tables.elements[12].rubbleElement = 200;
    EXPECT_EQ(FatalMessage([] { ValidateElementTypes(); }),
              "Element 12 is the generic rubble of a damage form and must not be explosive.");

    LoadDemo();
    EXPECT_EQ(ValidateWeaponTypes(), 1);
    tables.weapons[kWeaponSecondaryExplosion].bandValue[0][1] = 1;
    EXPECT_EQ(FatalMessage([] { ValidateWeaponTypes(); }),
              "Weapon 2 ('Secondary Explosion') needs a kind-1 value above 1 at range 0.");
}

TEST_F(DataTablesFixture, VehicleSoldierAndTeamValidation) {
    LoadDemo();
    TypeTables& tables = GameTypeTables();
    const int badWeapon = WeaponTypeCount();
    VehicleTypeRecord& halfTrack = tables.vehicles[3];  // one mount
    halfTrack.mount[1].gun[0] = static_cast<int16_t>(badWeapon);
    halfTrack.mount[0].ammo[0][1] = 5;  // HE for a machine gun
    halfTrack.passengers = 15;
    tables.vehicles[0].mountCount = 3;
    tables.vehicles[1].bestGun = 3;
    tables.vehicles[2].nation = 5;
    std::vector<std::string> vehicleFindings = {
        "Vehicle 0, 'num mounts' is out of range.",
        "Vehicle 1, 'best gun' is out of range.",
        "Vehicle 2, invalid nation index.",
        "Vehicle 3, has ammo it can not fire, mount 0, gun 0, ammo 1.",
        "Vehicle 3, invalid weapon index, mount 1, gun 0.",
        "Vehicle 3, crew 2 + passengers 15 > team max. 16.",
    };
    EXPECT_EQ(Findings([] { ValidateVehicleTypes(); }), vehicleFindings);

    tables.soldiers[0].weapon[2] = -2;
    tables.soldiers[1].ammo[0][4] = 3;  // flame rounds for a submachine gun
    EXPECT_EQ(Findings([] { ValidateSoldierTypes(); }),
              (std::vector<std::string>{"Soldier 0, invalid weapon index, gun 2.",
                                        "Soldier 1, has ammo he can not fire, gun 0, ammo 4."}));

    TeamTypeRecord& mg = tables.teams[0][1];  // four soldiers
    mg.memberCount = 3;                        // slot 3 keeps its soldier and role
    TeamTypeRecord& squad = tables.teams[0][0];
    squad.memberCount = 12;                    // ten valid slots: no finding
    TeamTypeRecord& axis = tables.teams[1][2];
    axis.nation = 2;
    axis.icon = 512;
    axis.style = 4;
    axis.teamClass = 41;
    axis.variant[2] = static_cast<int16_t>(VehicleTypeCount());
    axis.memberRole[1] = 9;
    std::vector<std::string> teamFindings = {
        "Team 1, side 0 - invalid soldier class for soldier 3.",
        "Team 1, side 0 - invalid soldier type for soldier 3.",
        "Team 2, side 1 - invalid nation index.",
        "Team 2, side 1 - invalid icon index.",
        "Team 2, side 1 - invalid style index.",
        "Team 2, side 1 - invalid team type.",
        "Team 2, side 1 - invalid soldier type for soldier 1.",
        "Team 2, side 1 - invalid vehicle class for possible vehicle 2.",
    };
    EXPECT_EQ(Findings([] { ValidateTeamTypes(); }), teamFindings);
}

TEST_F(DataTablesFixture, AFindingAnsweredWithCancelEndsTheProgram) {
    LoadDemo();
    GameTypeTables().vehicles[0].mountCount = 3;
    SetMessageBoxAnswerProvider([this](const MessageBoxRequest& r) {
        boxes.push_back(r.text);
        return kIdCancel;
    });
    std::string shown = FatalMessage([] { ValidateDataTables(); });
    EXPECT_EQ(shown.substr(0, shown.find("\n\n")), "Vehicle 0, 'num mounts' is out of range.");
}

TEST_F(DataTablesFixture, DerivedValuesFromWorkedExamples) {
    LoadDemo();
    TypeTables& tables = GameTypeTables();
    // A class-0 team of soldiers worth 100 without a vehicle is worth 14.
    EXPECT_EQ(ComputeTeamValue(0, 0, 100, 0), 14);
    // A soldier worth 40 in a command-class 8 team, role 4, level 3.
    tables.soldiers[0].cost = 40;
    tables.teams[0][6].commandClass = 8;
    EXPECT_EQ(ComputeSoldierValue(0, 6, 0, 4, 283, 283), 78);
    EXPECT_EQ(GetTeamTypeCategory(0, -1), -1);
    EXPECT_EQ(GetTeamTypeCategory(2, 0), -1);
    // A gun without rounds rates 0; with rounds at least 10.
    tables.vehicles[0].mount[1].ammo[0][0] = 0;
    tables.vehicles[0].mount[1].ammo[0][1] = 0;
    EXPECT_EQ(RateGunAgainstArmour(0, 1, 0), 0);
    tables.vehicles[0].mount[1].ammo[0][0] = 1;
    EXPECT_GE(RateGunAgainstArmour(0, 1, 0), 10);
    // The reference firepower never reaches 0 or passes 15000.
    tables.soldiers[0].ammoValue = -2;
    tables.teams[0][0].memberSoldierType[1] = -1;
    tables.teams[0][0].memberSoldierType[0] = 0;
    EXPECT_EQ(ComputeTeamTypeReferenceFirepower(0, 0), 15000);
    tables.vehicles[1].mount[1].ammo[0][0] = 30000;
    EXPECT_EQ(ComputeTeamTypeReferenceFirepower(0, 7), 15000);
}

// The dump tool rates every row of the demo tables (built with the sanitizers
// in the test build): every intermediate is finite and nothing is reported.
TEST(DataTablesTool, RatesTheDemoTablesCleanly) {
    std::string command = std::string(VARNOK_TOOLS_DIR) + "/datatables_dump " + VARNOK_GAME_DIR + "/Data/Base 2 > /dev/null";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
}

// Soldier type cost: (base + best band effect) x 2, at least 10, with
// base = second value x factor / 128 + first value x factor / 128, each
// truncated toward zero. Weapon 0 is made plain: rating 37 for kind 0 and a
// fire rate of 60 (one round a load and a burst, no times), so the band
// effect of r rounds is 37 x sqrt(r / 300) (truncated), 37 from 300 rounds on.
TEST_F(DataTablesFixture, SoldierTypeCostFromItsValuesAndBestWeapon) {
    LoadDemo();
    TypeTables& tables = GameTypeTables();
    WeaponTypeRecord& w = tables.weapons[0];
    w.roundsPerLoad = w.roundsPerBurst = 1;
    w.burstTime = w.reloadTime = w.aimTime = 0;
    w.rating[0] = 37;
    ASSERT_EQ(GetWeaponFireRate(w), 60);
    struct Case {
        const char* what;
        int16_t firstValue;
        int32_t firstFactor;
        int16_t secondValue;
        int32_t secondFactor;
        int slot;       // of weapon 0, kind 0; -1 none
        int16_t rounds;
        int16_t cost;
    } cases[] = {
        {"no weapon: (25 + 100) x 2", 50, 64, 100, 128, -1, 0, 250},
        {"at least 10", 1, 127, 3, 100, -1, 0, 10},
        {"-300 / 128 is -2, not -3", 100, 128, -300, 1, 0, 1200, 270},
        {"75 rounds: half the rating", 50, 64, 100, 128, 0, 75, 286},
        {"slot 3 counts", 50, 64, 100, 128, 3, 300, 324},
        {"slot 4 does not", 50, 64, 100, 128, 4, 1200, 250},
        {"no rounds, no effect", 50, 64, 100, 128, 0, 0, 250},
        {"kept in 16 bits", 30000, 128, 30000, 128, -1, 0, 32767},
        {"a huge factor", 1, 1, 30000, 1000000, -1, 0, 32767},
        {"negative", 1, 1, -30000, 128, -1, 0, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SoldierTypeRecord& s = tables.soldiers[0];
        s.baseValueA = c.firstValue;
        s.factorA = c.firstFactor;
        s.baseValueB = c.secondValue;
        s.factorB = c.secondFactor;
        for (int slot = 0; slot < kSoldierWeaponSlots; ++slot) {
            s.weapon[slot] = -1;
            for (int k = 0; k < kAmmoKinds; ++k) s.ammo[slot][k] = 0;
        }
        if (c.slot >= 0) {
            s.weapon[c.slot] = 0;
            s.ammo[c.slot][0] = c.rounds;
        }
        EXPECT_EQ(ComputeSoldierTypeCost(0), c.cost);
    }
    EXPECT_EQ(ComputeSoldierTypeCost(-1), 10);
}

// Ammunition value: 1 plus, for weapon slots 0..3 and every kind but 3,
// rounds x rounds per load / rounds per burst; slot 0 x 20, slot 2 / 3, slot
// 3 x 3, a mortar x 2; summed in 16 bits.
TEST_F(DataTablesFixture, SoldierTypeAmmunitionValue) {
    LoadDemo();
    TypeTables& tables = GameTypeTables();
    WeaponTypeRecord& rifle = tables.weapons[0];
    rifle.weaponClass = WEAP_TYPE_RIFLE;
    rifle.roundsPerLoad = 30;
    rifle.roundsPerBurst = 4;
    WeaponTypeRecord& mortar = tables.weapons[1];
    mortar.weaponClass = WEAP_TYPE_MORTAR;
    mortar.roundsPerLoad = mortar.roundsPerBurst = 1;
    struct Case {
        const char* what;
        int slot, weapon, kind;
        int16_t rounds;
        int16_t value;
    } cases[] = {
        {"slot 0: 10 x 30 / 4 = 75, x 20", 0, 0, 0, 10, 1501},
        {"smoke does not count", 0, 0, 3, 50, 1},
        {"slot 1: 4 x 30 / 4", 1, 0, 4, 4, 31},
        {"slot 2: 7 x 30 / 4 = 52, / 3", 2, 0, 1, 7, 18},
        {"slot 2: 1 x 30 / 4 = 7, / 3", 2, 0, 0, 1, 3},
        {"slot 3, a mortar: 5 x 3 x 2", 3, 1, 0, 5, 31},
        {"slot 4 does not count", 4, 0, 0, 100, 1},
        {"wraps in 16 bits: 1 + 45000", 0, 0, 0, 300, -20535},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SoldierTypeRecord& s = tables.soldiers[0];
        for (int slot = 0; slot < kSoldierWeaponSlots; ++slot) {
            s.weapon[slot] = -1;
            for (int k = 0; k < kAmmoKinds; ++k) s.ammo[slot][k] = 0;
        }
        s.weapon[c.slot] = static_cast<int16_t>(c.weapon);
        s.ammo[c.slot][c.kind] = c.rounds;
        EXPECT_EQ(ComputeSoldierTypeAmmoValue(0), c.value);
    }
}
