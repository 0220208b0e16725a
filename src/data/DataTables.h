#pragma once
// The game's type tables: terrain elements (elements.txt), weapons
// (weapons.txt), vehicles (vehicles.txt), soldier types (soldiers.txt) and
// the team types of each side (alsteams.txt side 0, axsteams.txt side 1).
// They are read once at start-up (LoadGameDataTables), validated, and then
// read by row number everywhere; a row outside its table is a fatal data
// error (the accessors check every lookup).
//
// Field names follow the columns of the files (docs/formats.md describes
// every column). Where the battle rules call a column by another name, the
// comment gives that name.
#include <cstdint>
#include <string>
#include <vector>

inline constexpr int kAmmoKinds = 5;     // 0 ball/AP, 1 HE, 2 second AP, 3 smoke, 4 flame/special
inline constexpr int kRangeBands = 4;
inline constexpr int kTeamMemberSlots = 10;
inline constexpr int kVehicleVariants = 4;
inline constexpr int kSoldierWeaponSlots = 5;
inline constexpr int kMaxTeamSoldiers = 16;

// --- Elements ---------------------------------------------------------------

inline constexpr int kElementFlagCount = 18;
inline constexpr int kWreckElement = 16;
inline constexpr int kDestroyedBridgeElement = 222;
inline constexpr int kBridgeStepElement = 309;

struct ElementTypeRecord {
    char name[25];
    uint8_t heightClass;
    int16_t protectionA[4];      // first protection by stance 0..3 (512 scale)
    int16_t protectionB[4];      // second protection by stance
    int16_t sightObstruction[4]; // by height class 0..3 (512 scale)
    int16_t lastProtection;
    int32_t kind;                // 0..3
    int32_t damageClass;
    int32_t footStepCost[3];     // prone, crouching, standing; 0 impossible
    int32_t mobilityStepCost[5]; // by the vehicles' mobility column; 0 impassable
    int32_t valueC;              // density values summed per tile
    int32_t valueD;
    uint8_t flags[3];            // flags 0..17, bit n of the 24-bit little-endian word
    int32_t valueE;              // obstacle value (16-bit value, upper half 0)
    int32_t damageForm;          // readers use the low byte
    uint8_t floorLevel;
    int16_t rubbleElement;       // -1 none
    int16_t crushElement;        // -1 none
    int16_t nextElement;         // -1 none
    int32_t treeType;            // -1 none, else 0..162
    // The blast rules' values, optional last columns 53..56 (defaults when absent).
    int16_t hardness;            // column 53: what a blast must beat to destroy it (x 4); 0: by damage form
    int16_t blastResistance;     // column 54: 0 explosive, 1 weak cover, 2 plain (default), more shelters
    int16_t blastScreen;         // column 55: screens its occupants from kind-2 blasts at 5 or more
    uint8_t blastProof;          // column 56: 1 = never destroyed by a kind whose blast value is below 2
};

inline bool ElementHasFlag(const ElementTypeRecord& e, int flag) {
    return flag >= 0 && flag < kElementFlagCount && (e.flags[flag >> 3] >> (flag & 7)) & 1;
}

// Element flags the loader, the fortification code and the movement rules name.
// The movement rules' "first flag byte" is flags 0..7 and their "second" flags
// 8..15 (0x08 building, 0x10 sunken ground, 0x20 crushable, 0x80 bridge; second
// 0x04 no climbing cost, 0x08 hazard).
enum ElementFlag : int {
    kElementFlagBuilding = 3,
    kElementFlagSunken = 4,      // sunken ground (ditch, sunken road, crater): shelters from vehicles
    kElementFlagCrushable = 5,
    kElementFlagBridge = 7,
    kElementFlagNoClimbCost = 10,  // vehicles climb onto it without a height cost
    kElementFlagHazard = 11,     // mines and the like; also the map's hinder flag
    kElementFlagFoxhole = 12,
    kElementFlagPit = 13,
    kElementFlagFoxholeSecond = 15,
    kElementFlagPitSecond = 16,
};

// The element values the movement rules name.
inline bool ElementIsBuilding(const ElementTypeRecord& e) { return ElementHasFlag(e, kElementFlagBuilding); }
inline bool ElementIsSunkenGround(const ElementTypeRecord& e) { return ElementHasFlag(e, kElementFlagSunken); }
inline bool ElementIsCrushable(const ElementTypeRecord& e) { return ElementHasFlag(e, kElementFlagCrushable); }
inline bool ElementIsBridge(const ElementTypeRecord& e) { return ElementHasFlag(e, kElementFlagBridge); }
inline bool ElementHasNoClimbCost(const ElementTypeRecord& e) { return ElementHasFlag(e, kElementFlagNoClimbCost); }
inline bool ElementIsHazard(const ElementTypeRecord& e) { return ElementHasFlag(e, kElementFlagHazard); }
// Bog value: value D (column 27); breakdown value: value C (column 26). Both
// averaged over a vehicle's three elements by the drive step; 0 = none.
inline int32_t ElementBogValue(const ElementTypeRecord& e) { return e.valueD; }
inline int32_t ElementBreakdownValue(const ElementTypeRecord& e) { return e.valueC; }
// The blast rules' values. An element of blast resistance 0 is explosive: a
// blast sets it off a little later (its rubble and next elements must not be).
// Hardness from above is the damage class (column 17).
inline constexpr int16_t kDefaultBlastResistance = 2;
inline bool ElementIsExplosive(const ElementTypeRecord& e) { return e.blastResistance == 0; }
inline int16_t ElementHardnessValue(const ElementTypeRecord& e) { return e.hardness; }
inline int32_t ElementHardnessFromAbove(const ElementTypeRecord& e) { return e.damageClass; }
inline int16_t ElementBlastResistance(const ElementTypeRecord& e) { return e.blastResistance; }
inline int16_t ElementBlastScreen(const ElementTypeRecord& e) { return e.blastScreen; }
inline bool ElementIsBlastProof(const ElementTypeRecord& e) { return e.blastProof == 1; }

// --- Weapons ----------------------------------------------------------------

// Fixed weapon rows.
enum : int {
    kWeaponMelee = 0,
    kWeaponGrenade = 1,
    kWeaponSecondaryExplosion = 2,
    kWeaponMortarSupport = 3,
    kWeaponArtillerySupport = 4,
};

// Weapon classes (the WEAP_TYPE_ keywords of the animation rules).
enum WeaponClass : int {
    WEAP_TYPE_QV = 0,
    WEAP_TYPE_RIFLE = 1,
    WEAP_TYPE_SEMIAUTO = 2,
    WEAP_TYPE_SUBMG = 3,
    WEAP_TYPE_ANTI_TANK = 4,
    WEAP_TYPE_FLAME_THROWER = 5,
    WEAP_TYPE_DEMO_CHARGE = 6,
    WEAP_TYPE_MG = 7,
    WEAP_TYPE_MORTAR = 8,
    WEAP_TYPE_GUN = 9,
    WEAP_TYPE_GRENADE = 10,
    WEAP_TYPE_PISTOL = 11,
    WEAP_TYPE_CREW_SERVED = 12,  // no keyword; tested by crew assignment
    WEAP_TYPE_LT_MG = 13,
};

struct WeaponTypeRecord {
    char name[48];
    int16_t accuracyValue;
    int16_t icon;
    int32_t animationKind;         // 0..3
    int32_t weaponClass;           // WeaponClass
    int32_t fireMode;              // the rules' "mode value": 1 = rating x 0.7
    int32_t modeBits;              // the rules' "effect flags": 0x01 anti-personnel fire, 0x02 anti-tank only, 0x04 area fire
    int32_t burstTime;             // T1, the rules' "load time" (tenths of a second)
    int32_t reloadTime;            // T2
    int32_t aimTime;               // T3, the rules' "fire time"
    int32_t setUpTime;             // the AI's position penalty ("value F")
    int16_t roundsPerLoad;         // L, at least 1
    int16_t roundsPerBurst;        // D, the rules' "rounds per shot", at least 1
    int16_t weaponWeight;
    int16_t weightPerRound;
    int16_t malfunctionRecovery;
    int16_t malfunctionIncrease;   // the rules' "wear per shot"
    int16_t reliability;           // the rules' "rating scale" (512 scale)
    uint8_t flagByte;              // columns 19..25 as bits 0..6
    int32_t blastValue[kAmmoKinds];   // -1 none
    int16_t blastRadius[kAmmoKinds];  // R, half-elements
    int16_t minRange[kAmmoKinds];
    int32_t ammoClass[kAmmoKinds];    // -1: the weapon cannot fire the kind; 1 indirect / HE
    int16_t baseAccuracy[kAmmoKinds]; // A
    int16_t bandLimit[kRangeBands][kAmmoKinds];  // U[b]
    int16_t valueI;
    int16_t bandValue[kRangeBands][kAmmoKinds];  // V[b]
    int16_t areaEffect[kRangeBands][kAmmoKinds]; // E[r], by quarter of the radius
    int32_t soundId;
    int32_t indicatorSlot;
    int16_t rating[kAmmoKinds];    // derived: RateWeaponType
};

inline bool WeaponHasKind(const WeaponTypeRecord& w, int kind) {
    return kind >= 0 && kind < kAmmoKinds && w.ammoClass[kind] != -1;
}

// The values the battle rules name by meaning (docs/formats.md, weapons.txt).
// Wear added to an instance by each shot: the malfunction increase (column 17).
inline int16_t WeaponWearPerShot(const WeaponTypeRecord& w) { return w.malfunctionIncrease; }
// Reliability on the 512 scale (column 18), the difficulty base of clearing a jam.
inline int16_t WeaponReliability(const WeaponTypeRecord& w) { return w.reliability; }
// Cooling per status pass: the malfunction recovery (column 16).
inline int16_t WeaponCooling(const WeaponTypeRecord& w) { return w.malfunctionRecovery; }
// The carried load one stock unit weighs: the weight per round (column 15);
// a soldier's stock counts loads, so this is the weight per load.
inline int16_t WeaponWeightPerLoad(const WeaponTypeRecord& w) { return w.weightPerRound; }
// A weapon with a set-up time (column 11) above 0 must be set up again after
// its carrier moves.
inline bool WeaponNeedsSetUp(const WeaponTypeRecord& w) { return w.setUpTime > 0; }
// Close-aim range of a kind: the upper limit of its first range band
// (columns 51..55); 0 for a kind outside 0..4.
inline int16_t WeaponCloseAimRange(const WeaponTypeRecord& w, int kind) {
    return kind >= 0 && kind < kAmmoKinds ? w.bandLimit[0][kind] : 0;
}
// Flag bit 4 (column 23): loads of kinds 1 and 2 hold a single round.
inline bool WeaponHasSingleRoundLoads(const WeaponTypeRecord& w) { return (w.flagByte & 0x10) != 0; }
// Whether a FIRE with the weapon leaves when it starts (direct fire): not a
// mortar, grenade, flame thrower or demolition charge, and flag bit 2 clear.
inline bool WeaponFiresAtActionStart(const WeaponTypeRecord& w) {
    return w.weaponClass != WEAP_TYPE_MORTAR && w.weaponClass != WEAP_TYPE_GRENADE &&
           w.weaponClass != WEAP_TYPE_FLAME_THROWER && w.weaponClass != WEAP_TYPE_DEMO_CHARGE && (w.flagByte & 0x04) == 0;
}

// --- Vehicles ---------------------------------------------------------------

struct VehicleMount {
    int16_t gun[3];                      // weapon type per gun place, -1 none
    int16_t ammo[3][kAmmoKinds];         // rounds carried per gun and kind
    uint8_t gunFlag[3];                  // 1: gun worked from outside / lowered rating
    uint8_t arcMask[3];                  // facing directions covered (0 a fixed gun)
    int16_t armour[5][3];                // by turning step 0..4 and armour kind 0..2
    int16_t topArmour[3];
    int16_t valueS[3];
    int16_t crewProtection[5];           // the rules' "opening values" by turning step
    int16_t valueT;
    int32_t valueU;
    int32_t valueV;                      // the rules' "exposure level"
    int32_t traverseMode;                // 1 fixed to the hull, 2 laid by the crew (the rules' "exposure kind")
};

struct VehicleTypeRecord {
    char name[32];
    int32_t vehicleClass;                // 1 armoured, 4 gun, 5 soft-skinned, 6 air support
    uint8_t nation;
    int16_t valueL;
    char picture[3][16];
    VehicleMount mount[2];               // 0 hull, 1 turret
    int32_t hitShare[2];                 // out of 128
    uint8_t mountCount;                  // 0..2
    int16_t speed;                       // 0 immobile
    int16_t towingValue;                 // the rules' "silhouette value"
    uint8_t mobilityColumn;              // 0..4
    int16_t valueM;                      // centred on 10; the rules' "reliability byte"
    int32_t size;
    int16_t valueN;                      // the rules' "size value" of the vehicle value
    int16_t crew;
    int16_t valueO;
    int8_t bestMount;                    // -1 none
    int8_t bestGun;                      // -1 none
    uint8_t stabiliser;
    uint8_t valueP;                      // the rules' "crew bonus byte"
    int16_t valueQ;                      // low byte: the rules' "main-gun byte"
    int32_t valueR;                      // 0..5: the ground pressure
    int16_t passengers;
    int16_t pointValue;                  // derived: ComputeVehicleValue
};

// The vehicle values the movement rules name. Mobility: the speed column
// (119; 0 immobile), also the speed gained per drive step; top speed: value L
// (column 4); mobility class: the mobility column (121, 0..4); ground
// pressure: value R (column 132, 0..5, the bogging divisor 6 - R).
// The battle controls ask "can it move" of three values: the first speed
// value (the hot keys, a hold on a team) is the top speed, the second speed
// value (the order menu without a selection, the selection's menu rows) and
// the movement value (a hold in battle) are the mobility. Every demo type
// answers alike in both columns.
inline int VehicleMobility(const VehicleTypeRecord& v) { return v.speed; }
inline int VehicleTopSpeed(const VehicleTypeRecord& v) { return v.valueL; }
inline int VehicleMobilityClass(const VehicleTypeRecord& v) { return v.mobilityColumn; }
inline int VehicleGroundPressure(const VehicleTypeRecord& v) { return v.valueR; }
// The armour balance's values: a type's armour value is value N (column 124,
// the armour term of the vehicle value), its armour modifier value O
// (column 126); the balance sums COM_ModifyTrait(value, modifier).
inline int16_t VehicleArmourValue(const VehicleTypeRecord& v) { return v.valueN; }
inline int16_t VehicleArmourModifier(const VehicleTypeRecord& v) { return v.valueO; }
// The target-size rating a shot at the vehicle meets: value M (column 122,
// centred on 10), which shifts the shot's accuracy by z x 10 - 100 and its
// cover by 50 - z x 5 (not the footprint size of column 123).
inline int VehicleTargetSize(const VehicleTypeRecord& v) { return v.valueM; }
// The hit rules' values (docs/formats.md, vehicles.txt). Toughness: mount
// 0's first value S (column 50), refused below 0 at load.
inline int16_t VehicleToughness(const VehicleTypeRecord& v) { return v.mount[0].valueS[0]; }
// Value Q (column 131) above its low byte: 0x100 the halving flag (a hit of
// kind 2 may lose half its effect on a side facet), 0x200 hits may
// immobilise the vehicle.
inline bool VehicleHalvesKind2Hits(const VehicleTypeRecord& v) { return (v.valueQ & 0x100) != 0; }
inline bool VehicleCanBeImmobilised(const VehicleTypeRecord& v) { return (v.valueQ & 0x200) != 0; }
// A mount's roof: its value U (columns 59 and 113), non-zero for a closed mount.
inline int32_t VehicleMountRoof(const VehicleTypeRecord& v, int mount) {
    return mount >= 0 && mount < 2 ? v.mount[mount].valueU : 0;
}
// The armour a hit meets by mount, facet and height class 0..2: facets 0..4
// the turning steps, 5 (from above) the top armour, 6 (no direction) the
// weakest turning step; 0 outside the tables.
inline int VehicleFacetArmour(const VehicleTypeRecord& v, int mount, int facet, int heightClass) {
    if (mount < 0 || mount > 1 || heightClass < 0 || heightClass > 2) return 0;
    const VehicleMount& m = v.mount[mount];
    if (facet >= 0 && facet <= 4) return m.armour[facet][heightClass];
    if (facet == 5) return m.topArmour[heightClass];
    if (facet != 6) return 0;
    int weakest = m.armour[0][heightClass];
    for (int step = 1; step < 5; ++step) weakest = weakest < m.armour[step][heightClass] ? weakest : m.armour[step][heightClass];
    return weakest;
}
// The crew armour of a seat on a mount by facet: the opening values of
// turning steps 0..4; facets 5 and 6 the lowest of them; 0 outside the tables.
inline int VehicleCrewArmour(const VehicleTypeRecord& v, int mount, int facet) {
    if (mount < 0 || mount > 1) return 0;
    const VehicleMount& m = v.mount[mount];
    if (facet >= 0 && facet <= 4) return m.crewProtection[facet];
    if (facet != 5 && facet != 6) return 0;
    int lowest = m.crewProtection[0];
    for (int step = 1; step < 5; ++step) lowest = lowest < m.crewProtection[step] ? lowest : m.crewProtection[step];
    return lowest;
}

// True when the type names a main gun: a mount below the mount count and a gun place 0..2.
inline bool VehicleHasMainGun(const VehicleTypeRecord& v) {
    return v.bestMount >= 0 && v.bestMount < 2 && v.bestMount < v.mountCount && v.bestGun >= 0 && v.bestGun <= 2;
}

// What the vehicle crew reads of a type (docs/formats.md, vehicles.txt). Mount
// indices outside 0..1 and gun places outside 0..2 read as nothing.
// A mount's kind: its traverse mode (block column 54); 2 is laid by the crew.
inline int VehicleMountKind(const VehicleTypeRecord& v, int mount) {
    return mount >= 0 && mount < 2 ? v.mount[mount].traverseMode : 0;
}
// The turret mode: mount 1's traverse mode (1 keeps the hull's facing, 2 free).
inline int VehicleTurretMode(const VehicleTypeRecord& v) { return v.mount[1].traverseMode; }
// A closed mount: value T (block column 51) non-zero; a mount whose value T
// is 0 is aimed like a gun worked from outside.
inline bool VehicleMountClosed(const VehicleTypeRecord& v, int mount) {
    return mount >= 0 && mount < 2 && v.mount[mount].valueT != 0;
}
// The time a mount takes for a full turning action: its second value S
// (block column 44; value U, block column 52, is the mount's roof).
inline int VehicleMountTraverseTime(const VehicleTypeRecord& v, int mount) {
    return mount >= 0 && mount < 2 ? v.mount[mount].valueS[1] : 0;
}
// A gun's traverse mask (block columns 22-24): bit d the direction d turns
// from the mount's facing; 0 a fixed gun, 1 ahead only.
inline int VehicleGunTraverseMask(const VehicleTypeRecord& v, int mount, int gun) {
    return mount >= 0 && mount < 2 && gun >= 0 && gun < 3 ? v.mount[mount].arcMask[gun] : 0;
}
// A gun worked from outside: its gun flag (block columns 19-21) is 1.
inline bool VehicleGunWorkedFromOutside(const VehicleTypeRecord& v, int mount, int gun) {
    return mount >= 0 && mount < 2 && gun >= 0 && gun < 3 && v.mount[mount].gunFlag[gun] == 1;
}
// The weapon row of a mount's gun place; -1 (none) and 0 (the hand-to-hand
// row, never a vehicle gun) both mean no gun.
inline bool VehicleHasGunAt(const VehicleTypeRecord& v, int mount, int gun) {
    return mount >= 0 && mount < 2 && gun >= 0 && gun < 3 && v.mount[mount].gun[gun] > 0;
}

inline constexpr int kAirSupportVehicleClass = 6;

// --- Soldier and team types ---------------------------------------------------

struct SoldierTypeRecord {
    int16_t id;
    char name[32];
    int16_t baseValueA;
    int16_t baseValueB;
    int32_t factorA;
    int32_t factorB;
    int16_t baseLoad;
    int16_t weapon[kSoldierWeaponSlots];            // -1 empty
    int16_t ammo[kSoldierWeaponSlots][kAmmoKinds];
    int16_t cost;                                   // derived: ComputeSoldierTypeCost (the rules' "point value")
    int16_t ammoValue;                              // derived: ComputeSoldierTypeAmmoValue (the rules' "reference ammunition value")
};

struct TeamTypeRecord {
    char shortName[28];
    char secondName[28];
    char longName[64];
    int16_t valueW;
    uint8_t nation;                      // also the voice byte
    int32_t teamClass;                   // 0..40
    int16_t value;                       // derived: GetTeamTypeValue (the command team's strength)
    uint8_t moraleLevel;                 // 0..5 ("value X")
    int8_t experienceLevel;              // 0..5; x 25 a protection bonus
    int32_t style;                       // 0..3
    int16_t icon;                        // 0..511
    uint8_t buildingFlag;                // the "protection flag" column
    int32_t category;                    // derived: GetTeamTypeCategory
    uint8_t commandClass;                // the "kind code" column: CommandTeam class 0..20
    int16_t memberSoldierType[kTeamMemberSlots];  // -1 empty
    int16_t memberRole[kTeamMemberSlots];         // 0..8, -1 empty
    int16_t memberCount;                 // 1..16
    int16_t variant[kVehicleVariants];   // vehicle types, -1 none
    int32_t variantWeight[kVehicleVariants];
    uint8_t vehicleFlag;                 // also the rules' "flag column" of the team value
    uint8_t clearingFlag;                // column 43 (optional, 0 when absent): 1 = clears hazard elements
    int16_t threatWeight;                // column 44 (optional, kDefaultThreatWeight when absent)
    int16_t concealment;                 // column 45 (optional, 0 when absent): cover on concealing ground
    uint8_t concealmentFlag;             // column 46 (optional, 0 when absent): 1 = the concealment counts
    uint8_t fixedGunFlag;                // column 47 (optional, 0 when absent): 1 = the vehicle's gun is fixed
                                         // in the hull (an assault gun), not in a turret
    int16_t referenceFirepower;          // derived: ComputeTeamTypeReferenceFirepower (1..15000)
    int16_t mainSoldierType;             // derived: GetTeamTypeMainSoldierType
};

// The team clears hazard elements (engineers).
inline bool TeamTypeClearsHazards(const TeamTypeRecord& t) { return t.clearingFlag == 1; }
// How much a team of the type threatens a vehicle (a vehicle team tracks the
// greatest; above 1 and above 20 are the rules' marks).
inline constexpr int16_t kDefaultThreatWeight = 10;
inline int16_t TeamTypeThreatWeight(const TeamTypeRecord& t) { return t.threatWeight; }
// The cover a team of the type finds on concealing ground (element flag 9)
// against enemies that have sighted it, when its concealment flag is set.
inline bool TeamTypeConceals(const TeamTypeRecord& t) { return t.concealmentFlag != 0; }
inline int16_t TeamTypeConcealment(const TeamTypeRecord& t) { return t.concealment; }

// --- The tables -----------------------------------------------------------------

struct TypeTables {
    std::vector<ElementTypeRecord> elements;
    std::vector<WeaponTypeRecord> weapons;
    std::vector<VehicleTypeRecord> vehicles;
    std::vector<SoldierTypeRecord> soldiers;
    std::vector<TeamTypeRecord> teams[2];
};

// The program's tables. Filled by the loaders; tests may fill them directly.
TypeTables& GameTypeTables();
// Empties every table and resets the fortification rows (tests, shutdown).
void ClearTypeTables();

// Row counts (the tables never exceed 32767 rows).
int ElementTypeCount();
int WeaponTypeCount();
int VehicleTypeCount();
int SoldierTypeCount();
int TeamTypeCount(int side);  // 0 for a side other than 0 and 1

// Bounds-checked lookups: a row outside the table is a fatal data error
// naming the table and the row.
const ElementTypeRecord& ElementTypeAt(int row);
const WeaponTypeRecord& WeaponTypeAt(int row);
const VehicleTypeRecord& VehicleTypeAt(int row);
const SoldierTypeRecord& SoldierTypeAt(int row);
const TeamTypeRecord& TeamTypeAt(int side, int row);

// Fortification element rows found by the element loader (-1 when no row carries the flag).
int16_t FoxholeElementRow();
int16_t PitElementRow();
int16_t FoxholeSecondElementRow();
int16_t PitSecondElementRow();

// Battle tuning tables filled by the soldier and team loaders (fixed values).
int16_t ActionWeight(int actionCode);      // codes 1..22; 0 for others
int16_t CommandRangeByRank(int rank);      // ranks 0..8; 0 for others
int16_t ActionReadiness(int actionCode);   // codes 0..21; 0 for others
uint8_t DirectionArcMask(int arc);         // 0..4 for arcs of 1, 3, 5, 7, 8 directions

// --- Row parsers (one text line each; 1 when the row is valid, else -1) --------

int ParseElementRow(ElementTypeRecord* record, const char* line);
int ParseWeaponRow(WeaponTypeRecord* record, const char* line);
int ParseVehicleRow(VehicleTypeRecord* record, const char* line);
int ParseSoldierTypeRow(SoldierTypeRecord* record, const char* line);
int ParseTeamTypeRow(TeamTypeRecord* record, const char* line);

// --- Loaders (1 when all went well, -1 after the fatal data error ran) ----------

int LoadElementTable();
int LoadWeaponTable();
int LoadVehicleTable();
int LoadSoldierTypeTable();
int LoadTeamTypeTables();

// The same loaders on an explicit path (tests and tools).
int LoadElementTableFrom(const std::string& path);
int LoadWeaponTableFrom(const std::string& path);
int LoadVehicleTableFrom(const std::string& path);
int LoadSoldierTypeTableFrom(const std::string& path);
int LoadTeamTypeTableFrom(int side, const std::string& path);

// Fills the battle tuning tables (done by the soldier and team loaders).
void FillSoldierTuningTables();
void FillTeamTuningTables();

// The soldier type's ammunition value: the reference that a soldier's rounds
// are measured against.
int16_t ComputeSoldierTypeAmmoValue(int row);

// --- Cross-table validation ------------------------------------------------------

int ValidateElementTypes();
int ValidateWeaponTypes();
void ValidateDataTables();
void ValidateVehicleTypes();
void ValidateSoldierTypes();
void ValidateTeamTypes();
