/*
 * Keeps the wrecks laid at battle set-up and turns them into ground decorations. AddSetupWrecks
 * passes the set-up's records to WreckList::Add, which checks them and prepares picture, shadow
 * and position, so DrawWrecks merely hands over finished values. DrawWrecks therefore has to run
 * after the list is filled and before Clear frees the pictures.
 */
#include "battle/view/Wrecks.h"

#include <string>

#include "battle/map/BattleMap.h"
#include "battle/map/MapGeometry.h"
#include "battle/sim/BattleSetup.h"
#include "battle/view/Decorations.h"
#include "battle/view/ScenePools.h"
#include "data/DataTables.h"
#include "gfx/VehicleSpriteSetNames.h"
#include "gfx/RotatedSprite.h"
#include "gfx/SpriteSet.h"

namespace {
WreckList gWrecks;
}  // namespace

WreckList& TheWreckList() { return gWrecks; }

int LoadHullShadowSet(int vehicleType) { return LoadVehicleHullShadowSet(vehicleType, &GetSpriteBank(), false); }

WreckList::~WreckList() { Clear(); }

bool WreckList::Add(int vehicleType, int tile, int element, int direction) {
    // The checks come before the picture is made, so a refused wreck leaves nothing to free.
    if (vehicleType < 0 || vehicleType >= VehicleTypeCount() || !IsTileOnMap(tile)) return false;
    if (element < 0 || element > 15 || direction < 0 || direction > 7) return false;
    if (Count() >= kWreckListLimit) return false;
    WreckNode node;
    node.vehicleType = vehicleType;
    TileElementToPoint(tile, element, &node.x, &node.y);
    node.angle = DirectionToRadians(direction);
    node.picture = NewRotatedSprite(kWreckPictureBase + vehicleType, kWreckPictureKind);
    node.picture->angle = node.angle;
    node.shadowSet = LoadHullShadowSet(vehicleType);
    // Recorded even when no set was found, so it can go back to -1.
    lastShadowSet_ = node.shadowSet;
    // 64 shadow directions: direction d is entry d x 16 / 2.
    node.shadowFrame = node.shadowSet >= 0 ? GetSequenceFrame(node.shadowSet, 0, direction * 16 / 2, 0) : -1;
    nodes_.push_back(node);
    return true;
}

void WreckList::Clear() {
    // Nodes hold plain pointers and do not free them on destruction, so the pictures must go
    // before the vector is emptied.
    for (WreckNode& n : nodes_) FreeRotatedSprite(n.picture);
    nodes_.clear();
    lastShadowSet_ = -1;
}

void AddSetupWrecks(const BattleSetupState& setup) {
    const int n = setup.wreckCount;
    // The second bound keeps a count larger than the array from reading past its end.
    for (int i = 0; i < n && i < static_cast<int>(std::size(setup.wrecks)); ++i) {
        const BattleWreck& w = setup.wrecks[i];
        gWrecks.Add(w.vehicleType, w.tile, w.element, w.direction);
    }
}

void DrawWrecks() {
    for (int i = 0; i < gWrecks.Count(); ++i) {
        const WreckNode& w = gWrecks.At(i);
        if (w.shadowSet >= 0 && w.shadowFrame >= 0) AddDrawEntry(w.shadowSet, w.shadowFrame, kWreckShadowDepth, w.x, w.y);
        if (w.picture != nullptr) AddDrawEntry(w.shadowSet, kDrawFrameRotated, kWreckPictureDepth, w.x, w.y, w.picture);
    }
}
