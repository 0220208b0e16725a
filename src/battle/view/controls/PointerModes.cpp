#include "battle/view/controls/PointerModes.h"

namespace {
std::string gReadout;
}  // namespace

void InstallBattlePointerModes() {}

void BeginTerrainReadout() {}
bool TrackTerrainReadout() { return false; }
std::string TerrainReadoutText(int, int) { return {}; }
int TerrainProtectionTextId(int rating) {
    if (rating < 114) return 19589;
    if (rating < 198) return 19590;
    if (rating < 283) return 19591;
    return 19592;
}
double TerrainReadoutHeight(int floorLevel, int heightByte) { return (floorLevel * 12 + heightByte) * 0.5; }
const std::string& LastTerrainReadout() { return gReadout; }

void BeginDeploymentDrag(BattleTeam*, SpriteObject*, int, int, PointerCallback) {}
bool TrackDeploymentDrag() { return true; }
void EndDeploymentDrag() {}
void BeginOverviewDeployment(BattleTeam*, int, int, PointerCallback) {}
bool TrackOverviewDeployment() { return true; }
void EndOverviewDeployment() {}
bool TryPlaceTeam(BattleTeam*, int, int) { return false; }

void BeginOrderMenu(BattleTeam*, int, int, uint8_t, PointerCallback) {}
bool TrackOrderMenu() { return true; }
void EndOrderMenu() {}
