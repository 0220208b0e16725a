/*
 * Converts the loaded element table into the compact types that the map code indexes by element
 * id, and looks up vehicle sizes. The copy is made at map load, so a later change to the table is
 * not seen until the next load.
 */
#include "battle/map/MapElements.h"

#include <algorithm>

#include "data/DataTables.h"

void LoadMapElementTypes(BattleMap& map) {
    const std::vector<ElementTypeRecord>& table = GameTypeTables().elements;
    // Cleared first, so that a row's position stays its element id and a second load does not
    // append the table again.
    map.elements.clear();
    map.elements.reserve(table.size());
    for (const ElementTypeRecord& r : table) {
        MapElementType t;
        t.heightClass = r.heightClass;
        t.floorLevel = r.floorLevel;
        std::copy(r.protectionA, r.protectionA + 4, t.firstProtection);
        std::copy(r.protectionB, r.protectionB + 4, t.secondProtection);
        std::copy(r.sightObstruction, r.sightObstruction + 4, t.sightObstruction);
        t.lastProtection = r.lastProtection;
        t.kind = r.kind;
        t.damageClass = r.damageClass;
        std::copy(r.footStepCost, r.footStepCost + 3, t.footCost);
        std::copy(r.mobilityStepCost, r.mobilityStepCost + 5, t.classCost);
        // Packs 18 flag bits, lowest byte first, with just the low two bits of the third byte:
        // bytes 0x01, 0x02, 0x07 give 0x30201.
        t.valueC = r.valueC;
        t.valueD = r.valueD;
        t.flags = static_cast<uint32_t>(r.flags[0]) | (static_cast<uint32_t>(r.flags[1]) << 8) |
                  (static_cast<uint32_t>(r.flags[2] & 3) << 16);
        t.valueE = r.valueE;
        t.treeType = r.treeType;
        t.damageForm = static_cast<uint8_t>(r.damageForm);
        t.rubbleElement = r.rubbleElement;
        t.crushElement = r.crushElement;
        t.nextElement = r.nextElement;
        t.hardness = r.hardness;
        t.blastResistance = r.blastResistance;
        t.blastScreen = r.blastScreen;
        t.blastProof = r.blastProof;
        map.elements.push_back(t);
    }
}

int VehicleTypeSizeOf(int vehicleType) {
    if (vehicleType < 0 || vehicleType >= VehicleTypeCount()) return -1;
    return VehicleTypeAt(vehicleType).size;
}
