/*
 * Fills the game's data tables in one fixed sequence and empties them again at shutdown. The outer
 * load sets the ammo levels, runs the file steps, then the cross-table checks and the strategic
 * map. One flag, raised only after the last step succeeds, makes later calls return at once; after
 * a failure the next call starts over from the first step.
 */
#include "app/LoadGameData.h"

#include "data/DataTables.h"
#include "battle/map/Fires.h"
#include "battle/map/MapDamage.h"
#include "battle/map/MapGeometry.h"
#include "state/BattleGroupTables.h"
#include "state/CampaignData.h"
#include "state/CampaignFiles.h"
#include "state/ForcePoolTable.h"
#include "state/Recruits.h"
#include "state/UnitStructure.h"

namespace {
bool gLoaded = false;

// The battle map's tables, sized before the element types are read.
void PrepareMapTables() {
    InitGeometryTables();
    ResizeMapDamageTable(512);
    ResizeFireTable(500);
    // The count must match the size given to ResizeFireTable, so that each slot starts cleared.
    for (int slot = 0; slot < 500; ++slot) ClearFireSlot(slot);
}
}  // namespace

int LoadGameDataTables() {
    if (!ReadCampaignFile()) return -1;
    int r = ReadNationsFile();
    if (r != 1) return -1;
    PrepareMapTables();
    // From here a failing step's own code is returned, while the two campaign files above give -1;
    // LoadGameData turns any result but 1 into -1.
    if ((r = LoadElementTable()) != 1) return r;
    if ((r = LoadWeaponTable()) != 1) return r;
    if ((r = LoadVehicleTable()) != 1) return r;
    if ((r = LoadSoldierTypeTable()) != 1) return r;
    if ((r = LoadTeamTypeTables()) != 1) return r;
    if ((r = LoadUnitStructureFile()) != 1) return r;
    if ((r = LoadForcePoolFile()) != 1) return r;
    if ((r = LoadBattleGroupFiles()) != 1) return r;
    ValidateDataTables();
    return 1;
}

int LoadGameData() {
    if (gLoaded) return 1;
    SupplyAmmoLevels[0] = 39;
    SupplyAmmoLevels[1] = 77;
    SupplyAmmoLevels[2] = 103;
    SupplyAmmoLevels[3] = 128;
    if (LoadGameDataTables() != 1) return -1;
    // The tables refer to one another by number; later code indexes with these
    // numbers unchecked, so they are checked once here.
    if (!ValidateBattleGroupTables()) return -1;
    CheckForcePoolTemplates(gForcePoolTable);
    if (!ReadStratMapFile()) return -1;
    gLoaded = true;
    return 1;
}

void FreeBattleTables() {
    gBGTable.Clear();
    gStaticBGTable.Clear();
    gForcePoolTable.Clear();
    FreeUnitStructureTable();
    FreeNameFiles();
    ClearTypeTables();
    // Without this reset the next LoadGameData would return 1 over emptied tables.
    gLoaded = false;
}
