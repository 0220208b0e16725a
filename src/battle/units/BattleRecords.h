#pragma once
// The battle's records of the forces that fight: soldiers, weapon instances,
// teams and vehicles per side, the loose-weapon store and the command teams.
// One BattleUnits record is current at a time (the battle's), like the battle
// map; tests and tools make their own current with SetCurrentBattleUnits.
//
// Records are plain structs. They embed the roster blocks, so the copy at
// build and at write-back is an assignment. Records refer to each other by
// side and index (-1 none), never by owning pointers; the only pointers are
// the links between a battle team and its command team.
//
// In-memory widths are free: indices of soldiers, teams, vehicles and weapon
// instances are 16-bit signed everywhere (a side may hold 128 roster vehicles
// and the air-support vehicle). Tiles are 16-bit signed, -1 off the map.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "state/RosterRecords.h"

// --- sizes --------------------------------------------------------------------------

inline constexpr int kSides = 2;
inline constexpr int kWeaponSlots = 5;          // 0..2 the type's weapons, 3 grenades, 4 hand to hand
inline constexpr int kCarriedWeaponSlots = 4;   // slots the rules walk for carried weapons
inline constexpr int kKinds = 5;                // ammunition kinds; 3 is smoke
inline constexpr int kSmokeKind = 3;
inline constexpr int kMemberSlots = 16;
inline constexpr int kRosterFilledSlots = 10;   // member slots filled from a roster
inline constexpr int kWaypoints = 128;
inline constexpr int kLooseWeaponSlots = 20;
inline constexpr int kNoLooseSlot = 255;
inline constexpr int kLooseStoreFull = 20;      // recorded by a drop that found the store full
inline constexpr int kSeats = 7;
inline constexpr int kNoSeat = 7;
inline constexpr int kMounts = 2;
inline constexpr int kGunPlaces = 3;
inline constexpr int kDirections = 10;          // octants 0..7, 8 from above, 9 none
inline constexpr int kRosterTeamsInBattle = 21; // roster team slots 0..20 become battle teams
inline constexpr int kFixedWeaponInstances = 5; // instances 0..4: weapon rows 0..4
inline constexpr int kGrenadeInstance = 1;      // slot 3 of every soldier
inline constexpr int kMeleeInstance = 0;        // slot 4 of every soldier

// Seats of a vehicle.
enum VehicleSeat : int {
    kSeatCommander = 0,
    kSeatDriver = 1,
    kSeatGunner = 2,
    kSeatLoader = 3,
    kSeatHullGunner = 4,
    kSeatCrewA = 5,
    kSeatCrewB = 6,
};

// Vehicle damage bits.
enum VehicleDamageBit : uint8_t {
    kDamageGunDamaged = 1,
    kDamageGunDestroyed = 2,
    kDamageImmobilised = 4,
    kDamageAbandoned = 8,
    kDamageKnockedOut = 16,
    kDamageBurning = 32,
};

// Weapon instance state bits.
enum WeaponStateBit : uint32_t {
    kWeaponJammed = 1,
    kWeaponBadlyJammed = 2,
    kWeaponDestroyed = 4,
    kWeaponChambered = 8,
    kWeaponSetUp = 16,
};

// Soldier health states.
enum SoldierHealth : uint8_t {
    kHealthFit = 1,
    kHealthWounded = 2,
    kHealthIncapacitated = 3,
    kHealthKilled = 4,
};

// Soldier kinds beyond the roster kinds 0..5.
enum SoldierKind : int16_t {
    kKindNone = -1,
    kKindCrewman = 2,          // ammunition bearer or crewman
    kKindSpecial = 4,
    kKindSurrendered = 6,
    kKindGone = 7,             // gone from the map
    kKindPrisoner = 8,         // prisoner led off
};

// Team status codes.
enum TeamStatus : int32_t {
    kTeamUnused = -1,
    kTeamInPlay = 0,
    kTeamDetached = 1,
    kTeamSurrendered = 2,
    kTeamAbandonedVehicle = 3,
    kTeamEliminated = 4,
    kTeamDestroyed = 5,
};

// Action codes of the two action slots.
enum SoldierAction : int32_t {
    SOL_ACT_NONE = 0,
    SOL_ACT_REST = 1,
    SOL_ACT_COWER = 2,
    SOL_ACT_TURN = 3,
    SOL_ACT_PRONE = 4,
    SOL_ACT_CROUCH = 5,
    SOL_ACT_STAND = 6,
    SOL_ACT_LOADER = 7,
    SOL_ACT_SPOTTER = 8,
    SOL_ACT_AMMO = 9,
    SOL_ACT_SETTING_UP = 10,
    SOL_ACT_AIM = 11,
    SOL_ACT_FIRE = 12,
    SOL_ACT_SURRENDER = 13,
    SOL_ACT_LOAD = 14,
    SOL_ACT_RELOAD = 15,
    SOL_ACT_REPAIR = 16,
    SOL_ACT_DRIVE = 17,
    kActVehicleTurn = 18,
    SOL_ACT_MOVE_SLOW = 19,
    SOL_ACT_MOVE_AVG = 20,
    SOL_ACT_MOVE_FAST = 21,
    kActAimPrepare = 22,
};

inline constexpr int kBodySlot = 0;
inline constexpr int kWeaponActionSlot = 1;

// --- soldiers -----------------------------------------------------------------------

// One timed action slot (body or weapon).
struct ActionSlot {
    int32_t code = SOL_ACT_REST;
    int32_t elapsed = 0;
    int32_t duration = 0;
    int16_t targetTile = -1;
    uint8_t targetElement = 255;
    uint8_t facing = 0;
    int16_t changeCount = 0;
    int32_t argument = 0;      // a walk's argument (moves toward a crew spot)
};

inline constexpr int kLaneTiles = 127;          // tiles of a line of fire kept for a machine gun's sweep

// What the soldier fires at and with what.
struct WeaponState {
    uint8_t selectedSlot = 255;
    uint8_t selectedKind = 255;
    int32_t fireMode = -1;          // 0 direct, 1 indirect
    int16_t targetSoldier = -1;
    int16_t targetVehicle = -1;
    int16_t targetTeam = -1;
    int8_t targetSide = -1;
    int16_t targetTile = -1;
    uint8_t targetElement = 255;
    int16_t rangedTile = -1;
    uint8_t rangingStep = 0;
    int16_t lineObstruction = 0;
    int16_t targetDistance = 0;     // half-element units with height
    uint8_t targetDirection = 255;  // from the target to the shooter
    int32_t halfStepState = -1;
    int16_t targetProtection[2] = {0, 0};
    int16_t rangingCounter = 0;
    uint8_t unobserved = 0;         // 1: the last trace to the target was not clear
    int16_t hitChance = 0;
    int16_t hitChanceKept = 0;      // kept by the firing cycle
    int16_t valueAtRange = 0;
    int16_t valueAtRangeKept = 0;   // kept by the firing cycle
    int16_t stateTailKept = 0;      // kept by the firing cycle
    // The shot (fire resolution).
    uint8_t areaFire = 0;           // set: the soldier fires at the area, every round scatters
    int16_t laneTiles[kLaneTiles];  // tiles the line of fire passes (weapon AI), ended by -1
    int16_t shotAccuracy = 0;       // the accuracy and cover the hit grade was rolled with
    int16_t shotCover = 0;
    int16_t shotArmour = 0;         // the target's armour toward the shooter
    int16_t shotEffect = 0;         // the weapon's effect at the range

    WeaponState() {
        for (int16_t& t : laneTiles) t = -1;
    }
};

// Resets a weapon state; the target side is the side opposing `side`.
void ResetWeaponState(WeaponState* state, int side);

struct BattleSoldier {
    int16_t id = 0;
    int8_t side = 0;
    uint8_t statusPassByte = 0;      // read by the status pass
    int16_t kind = kKindNone;        // roster kind 0..5, or SoldierKind
    int16_t team = -1;
    int8_t teamSlot = 0;
    RosterSoldierData data{};        // the roster soldier, copied whole
    uint8_t battleCounters[7] = {};
    int16_t stock[kWeaponSlots][kKinds] = {};  // rounds per weapon slot and kind
    int16_t weapons[kWeaponSlots] = {-1, -1, -1, -1, -1};
    int16_t ammoLevel = 0;
    int16_t typeValueA = 0;          // the soldier type's modifier and chance pairs
    int16_t typeValueB = 0;
    int32_t typeChanceA = 0;
    int32_t typeChanceB = 0;
    uint8_t health = kHealthKilled;
    uint8_t suppression = 1;
    uint8_t moraleState = 4;
    uint32_t moraleEvents = 0;
    int16_t fatigue = 0;
    int16_t exertion = 0;
    int16_t protectionA[kDirections] = {};
    int16_t protectionB[kDirections] = {};
    uint8_t posture = 0;             // 0 prone, 1 crouching, 2 standing
    uint8_t postureKept = 0;         // kept by the movement rules
    int16_t tile = -1;
    uint8_t element = 255;
    uint8_t facing = 0;
    int16_t keptStepTile = -1;
    uint8_t keptStepElement = 255;
    uint8_t keptStepDirection = 0;
    uint8_t threatMask[2] = {0, 0};
    int16_t threatKept = 0;          // kept by the position choice
    int16_t morale = 0;
    int16_t baseMorale = 0;
    int16_t alarm = 0;
    ActionSlot slots[2];             // body, weapon
    int16_t waypointIndex = 0;
    int16_t stepTargetTile = -1;
    uint8_t stepTargetElement = 255;
    uint8_t noProgress = 0;
    int16_t spotChoice = 0;
    int16_t lastTile = -1;
    uint8_t lastElement = 255;
    int16_t beforeTile = -1;
    uint8_t beforeElement = 255;
    uint8_t failedSteps = 0;
    int16_t stepDistance = 9999;
    int16_t relocationLength = 9999;
    WeaponState weaponState;
    int16_t lastTargetTeam = 0;      // also the captor of a surrendered soldier
    int16_t lastTargetTile = 0;
    int32_t moveState = 5;
    int32_t statusCode = 14;
    int32_t statusKept = 0;          // kept by the firing cycle
    uint8_t spotted = 0;
    int16_t readiness = 0;           // the exposure the soldier's actions draw (0..511)
    int16_t nearestEnemy = 200;
    int16_t baseLoad = 0;
    int16_t load[2] = {0, 0};        // working value and result
    uint8_t bounding = 0;
    uint8_t closeEngagement = 0;     // also the assault flag of the actions (1: assaults a vehicle)
    int16_t assaultSoldier = 0;
    int16_t assaultVehicle = 0;
    uint8_t teamAIMark = 0;
    uint8_t stockFlag = 0;           // joiner: the selected slot counts as stocked
    uint8_t alternative = 0;
    int16_t homeTeam = -1;           // the rider's own team; -1 when not riding
    uint8_t progressFlag = 0;        // movement-progress flag
    int16_t aimValue = 0;            // 0..511, raised by AIM
    int8_t shotCounter = 0;          // consecutive shots at the same target, 0..4
    int16_t lastTargetSoldier = -1;  // the target soldier of the last shot
    int16_t shock = 0;               // 0..511, raised by hits and near misses; read by the morale check
    int32_t mostStrenuous = SOL_ACT_REST;  // the most tiring action since the last status pass
    uint8_t stunned = 0;             // stunned by a blast that did not wound (suppression state 5 with it)
    int8_t locationsTaken = 0;       // victory locations taken by the soldier's team while it stood in it
    // Kept by the status pass (morale, suppression and alert).
    int16_t shockEffect = 0;         // 0..511, what shock takes off morale
    int16_t fatigueEffect = 0;       // 0..511, what fatigue takes off morale (halved)
    int16_t moraleLoss = 0;          // 0..511, decays by 5 a pass
    int16_t moraleBeforeLeadership = 0;
    uint8_t stateTimers = 0;         // low nibble the suppression timer, high nibble the morale timer
    // Display only: what a host copies to a joining machine for its panels.
    // The simulation never reads them and the state hash leaves them out;
    // every reader clamps them before they pick a text, picture or colour.
    int16_t shownStatus = -1;        // status code (text 500 + code), -1 none
    int16_t shownState = -1;         // display state (text 390 + state), -1 none
    int16_t shownAmmoCode = -1;      // selected ammunition kind as shown, -1 none
    int16_t shownRounds = 0;         // rounds left of the selected weapon and kind
};

// --- weapons ------------------------------------------------------------------------

struct WeaponInstance {
    int16_t id = 0;
    int16_t weaponType = -1;         // -1 a free entry
    int16_t holder = -1;             // soldier id
    int8_t holderSide = -1;          // side of the holder
    int16_t tile = -1;               // where it lies; -1 carried or mounted
    int16_t crewLink = -1;           // team whose crew serves it
    uint8_t looseSlot = kNoLooseSlot;
    int16_t vehicle = -1;            // vehicle index when mounted
    int8_t vehicleSide = -1;
    uint8_t mount = 255;
    uint8_t gun = 255;
    uint32_t state = 0;
    uint8_t loadedKind = 255;
    uint8_t loadKind = 255;
    int16_t roundsLeft = 0;
    int16_t wear = 0;
    uint8_t ammoOut = 0;
};

struct LooseWeaponSlot {
    uint8_t inUse = 0;
    int16_t rounds[kKinds] = {};
};

// --- teams --------------------------------------------------------------------------

// An order block of a team.
struct TeamOrder {
    int32_t kind = 11;
    int16_t tile = 0;
    uint8_t element = 0;
    int16_t targetTeam = -1;
    int8_t targetSide = 0;
    uint32_t serial = 0;
    uint8_t flag = 0;                // the current order's facing argument
};

struct Waypoint {
    int16_t tile = -1;
    uint8_t element = 255;
    uint8_t facing = 0;
};

class CommandTeam;
class CommandOrder;

// Team flag bits named by the unit rules.
enum TeamFlagBit : uint32_t {
    kTeamFiredOnByGun = 0x3,
    kTeamSurprised = 0xC,
    kTeamFiredOnByVehicle = 0x1800,
    kTeamFiredOnByVehicleClear = 0x2000,
    kTeamSurprisedTarget = 0x30000,
    kTeamExposed = 0xC0000,
    kTeamSurrenderBits = 0x7C0000,
    kTeamCasualtyBits = 0xF00000,
    kTeamLostVehicleBits = 0xF700000,
    kTeamReplan = 0x800000,
};
// The four-bit suppression level inside the team flags.
inline constexpr int kTeamSuppressionShift = 24;
inline constexpr uint32_t kTeamSuppressionMask = 0xFu << kTeamSuppressionShift;

struct BattleTeam {
    int16_t id = 0;
    int8_t side = 0;
    RosterTeamData data{};           // the roster team, copied whole
    int32_t teamClass = -1;
    char displayName[32] = {};
    int32_t status = kTeamUnused;
    int16_t firepower = 0;
    int16_t memberCount = 0;
    int16_t commandInForce = 0;
    int16_t commandMark = 0;
    uint8_t commandingRank = 255;
    int16_t ownCommand = 0;
    int16_t leader = -1;
    int16_t gunner = -1;
    int16_t loader = -1;
    int16_t fourthRole = -1;         // ammunition bearer
    int16_t thirdRole = -1;          // spotter
    int32_t facingState = 0;
    uint8_t facing = 0;
    uint8_t preferredFacing = 255;
    int16_t tile = -1;
    uint8_t element = 255;
    int16_t destTile = -1;
    uint8_t destElement = 255;
    int16_t protectionA[kDirections] = {};
    int16_t protectionB[kDirections] = {};
    uint8_t alert = 0;
    uint8_t threatened = 0;
    uint8_t alertKept = 0;           // copy kept by the team AI
    int32_t contactState = 0;
    uint8_t threatenedDirections = 0;
    int16_t threatPressure = 0;
    uint8_t spottedDirections = 0;
    uint8_t inSightDirections = 0;
    int16_t averageExperience = 0;
    int16_t averageMorale = 0;
    int16_t averageFatigue = 0;
    uint8_t postureClass = 0;
    int16_t teamMorale = 0;
    uint32_t flags = 0;
    uint32_t detachFlags = 0;
    int16_t moralePenalty = 0;
    uint8_t suppressed = 0;          // also the flight byte of a lost-vehicle record
    CommandOrder* boundOrder = nullptr;
    uint8_t orderSubPosition = 0;
    uint8_t forcedOrder = 0;
    TeamOrder currentOrder;
    int16_t waypointCount = 0;
    int16_t waypointIndex = 0;
    Waypoint waypoints[kWaypoints];
    TeamOrder aiOrder;
    TeamOrder orderedCommand;
    TeamOrder orderedCommandCopy;
    int32_t stepClock = 0;
    int16_t stepCounter = 0;
    CommandTeam* commandTeam = nullptr;
    uint8_t spotted = 0;
    int16_t originTeam = -1;
    int16_t lostVehicle = -1;
    int16_t ridersAway[kMemberSlots];
    int16_t bounding = 0;
    int16_t firepowerBySoldiers[6] = {};
    int16_t firepowerByArmour[6] = {};
    uint8_t staticPosition = 0;
    uint8_t canFireCopy = 0;
    uint8_t lostVehicleFlag = 0;
    int16_t rangedTiles[3] = {-1, -1, -1};
    int32_t actionTimeLeft = 0;
    // Where an enemy team was last seen (StampTeamPosition) and when (battle
    // clock, -1 none). Only the view reads them; it never writes them (a mark
    // that faded or whose team was seen again is forgotten in the view's own
    // table), so a battle hashes the same with and without a window.
    int16_t lastSeenTile = -1;
    uint8_t lastSeenElement = 255;
    int32_t lastSeenTime = -1;
    uint8_t carried = 0;             // rides in another team's vehicle
    int16_t exposure = 0;            // 0..511, the attention the members' actions draw
    int16_t stress = 0;              // the stress the morale reaction weighs (alert and stress rules)
    int8_t reacting = 0;             // the team acts on its own morale reaction (its reaction level is in the flags)
    uint8_t hazardMessage = 0;       // set by the first hazard a member sets off; cleared off hazard ground
    int32_t underFireClock = 0;      // battle clock when the team was last fired on
    uint8_t engaged = 0;             // the team is engaged (cleared with its threatened directions)
    // Display only (panels, labels and overview markers). The simulation never
    // reads them and the state hash leaves them out. On a joining machine the
    // host's copies fill the shown values; every reader clamps them first. The
    // support action's time left is actionTimeLeft above.
    char genericName[28] = {};       // the name the other side sees
    int16_t markerTiles[3] = {-1, -1, -1};  // fixed marker tiles of classes 12, 38 and 39, -1 none
    uint8_t notMovable = 0;          // 1: may not be moved during deployment
    uint8_t alternatePicture = 0;    // 1: the order status code is raised by 1
    int16_t shownStatus = -1;        // team status code (text 500 + code), -1 none
    uint8_t shownGrenade = 0;        // the grenade flag
    int16_t shownOrderCommand = -1;  // current order's command type, -1 none
    int16_t shownOrderMove = -1;     // its movement value
    uint8_t shownOrderFlag = 0;      // its state (automatic) flag

    BattleTeam() {
        for (int16_t& r : ridersAway) r = -1;
    }
};

// --- vehicles -----------------------------------------------------------------------

struct VehicleMountState {
    int16_t weapons[kGunPlaces] = {-1, -1, -1};
    int16_t rounds[kGunPlaces][kKinds] = {};
    int16_t facing = 0;              // 0..127
    int16_t desiredFacing = 0;
    int16_t aimTarget = -1;
};

struct BattleVehicle {
    int16_t index = 0;
    int8_t side = 0;
    RosterVehicleData data{};        // type, gun damage, immobile (hullDamage) and stuck (stateDamage)
    int16_t ownerTeam = -1;
    VehicleMountState mount[kMounts];
    int16_t seats[kSeats] = {-1, -1, -1, -1, -1, -1, -1};
    uint8_t exposed[kSeats] = {};
    int32_t groundState = 0;         // 0 free, 1 bogging, 2 bogged, 3 immobilised, 4 lost
    uint8_t damage = 0;
    int16_t protectionA[kDirections] = {};
    int16_t protectionB[kDirections] = {};
    int32_t movementState = 2;       // 1 reversing, 2 stopped, 3..5 forward
    int16_t speed = 0;
    int16_t tile = -1;
    uint8_t element = 255;
    uint8_t subX = 8, subY = 8;
    int16_t previousTile = -1;
    uint8_t previousElement = 255;
    uint8_t previousSubX = 8, previousSubY = 8;
    int16_t nextTile = -1;
    uint8_t nextElement = 255;
    uint8_t nextSubX = 8, nextSubY = 8;
    int16_t plannedFacing = -1;
    int32_t stepCost = 0;            // kept by the crew AI
    uint32_t plannedSerial = 0;
    int16_t stuckCounter = 0;
    uint8_t blocked = 0;
    int16_t driveTile = -1;
    uint8_t driveElement = 255;
    int16_t placementResult = 0;
    int16_t lastTile = -1;
    uint8_t lastElement = 255;
    int8_t heights[9] = {};          // front, middle, rear rows by left, centre, right
    int16_t giveUp = 0;
    int16_t aimFacing = -1;
    uint8_t aimState = 0;
    int16_t threatFacing = -1;
    int16_t threatValue = 0;
    uint8_t smokeFired = 0;
    uint8_t threatTargets = 0;
    uint8_t threatMask[2] = {0, 0};
    uint8_t alternative = 0;
    int16_t carriedTeam = -1;
    int8_t facingChanged = 0;        // cleared when the threat facing changes
    // The vehicle-crew AI's hold: a positive counter together with the flag
    // hides the vehicle's picture and marks on the view. Kept by the crew AI.
    int16_t crewHoldCounter = 0;
    uint8_t crewHoldFlag = 0;
};

// --- the battle tables --------------------------------------------------------------

struct SideUnits {
    std::vector<BattleSoldier> soldiers;
    std::vector<BattleVehicle> vehicles;
    std::vector<BattleTeam> teams;   // one slot per vehicle and per soldier
    int16_t teamsInUse = 0;
    int16_t airSupportVehicle = -1;
    int16_t moraleBaseline = 1;
};

// Values of the battle that the unit rules read and that the session keeps
// current. Tests and tools set them directly.
struct UnitsBattleState {
    int32_t clock = 0;               // battle clock, tenths of a second
    bool setupPhase = true;          // from battle load to the first battle tick
    bool battlePhase = false;        // the set-up record's battle-phase flag: deployment over
    uint8_t localSide = 0;
    bool networkGame = false;
    bool computerSide[kSides] = {false, false};  // the side is commanded by the computer
    bool seeEnemy[kSides] = {false, false};      // the side's see-enemy option
    bool fullInfo[kSides] = {false, false};      // the side's full-info option (read by the view only)
    bool revealAll = false;
    uint8_t firstSide = 255;         // the side that deploys first and may dig in
    int32_t lastFacingOrder = 0;     // battle clock of the last facing order
};

class CommandTeamLists;

struct BattleUnits {
    SideUnits sides[kSides];
    std::vector<WeaponInstance> weapons;
    LooseWeaponSlot loose[kLooseWeaponSlots];
    UnitsBattleState battle;
    std::unique_ptr<CommandTeamLists> commandTeams;

    BattleUnits();
    ~BattleUnits();
    BattleUnits(const BattleUnits&) = delete;
    BattleUnits& operator=(const BattleUnits&) = delete;
};

// The current battle's units (always exists; empty between battles).
BattleUnits& CurrentBattleUnits();
// Makes `units` current for the calling thread and returns the previous one
// (null: the process's own record). Tests and tools set their own; the
// line-of-sight build's workers set their probe battles.
BattleUnits* SetCurrentBattleUnits(BattleUnits* units);

// Counts (0 for a side other than 0 and 1).
int SoldierCount(int side);
int VehicleCount(int side);
int TeamSlotCount(int side);
int TeamsInUse(int side);
int WeaponInstanceCount();

// Bounds-checked lookups: a bad side or index is a fatal data error naming
// the table. Callers pass only valid indices; indices from outside go
// through the checked forms below first.
BattleSoldier& SoldierAt(int side, int index);
BattleVehicle& VehicleAt(int side, int index);
BattleTeam& TeamAt(int side, int index);
WeaponInstance& WeaponInstanceAt(int index);

// The forms that answer none (null) for a wrong side or index.
BattleSoldier* FindSoldier(int side, int index);
BattleVehicle* FindVehicle(int side, int index);
BattleTeam* FindTeam(int side, int index);
WeaponInstance* FindWeaponInstance(int index);

// The lookup for requests from the network peer: the team when the side is
// 0 or 1, the index lies within the side's teams in use and the team is in
// play (status 0 or 1, team type set); none otherwise.
BattleTeam* FindTeamInPlayForRequest(int side, int index);

// The team's vehicle index, -1 none (the roster byte 255 reads as none).
inline int TeamVehicleIndex(const BattleTeam& t) { return t.data.vehicle == kNoVehicle ? -1 : t.data.vehicle; }
// The team's vehicle record, null without one (or for an index outside the side's vehicles).
BattleVehicle* TeamVehicle(const BattleTeam& t);
// The soldier of a team member slot, null when the slot is empty or bad.
BattleSoldier* MemberAt(const BattleTeam& t, int slot);
// The team of a soldier, null when it has none.
BattleTeam* SoldierTeam(const BattleSoldier& s);
// The vehicle's owner team, null without one.
BattleTeam* VehicleOwner(const BattleVehicle& v);

// The other side (0 gives 1, 1 gives 0).
inline int OpposingSide(int side) { return side == 0 ? 1 : 0; }
