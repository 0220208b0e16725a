#include "campaign/state/CampaignData.h"

#include "data/DataTables.h"
#include "campaign/state/BattleGroupTables.h"
#include "campaign/state/CampaignFiles.h"
#include "campaign/state/ForcePoolTable.h"
#include "campaign/state/Recruits.h"
#include "campaign/state/UnitStructure.h"

int32_t SupplyAmmoLevels[4] = {0, 0, 0, 0};

namespace {
bool gLoaded = false;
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
    gLoaded = false;
}
