/*
 * Passes the drawing layer's questions and vehicle part work on to a table of function pointers.
 * Each call tests its own pointer and falls back to zero, false or nothing, so drawing code can
 * run before a battle view is installed.
 */
#include "gfx/BattleViewServices.h"

// pending: battle/view (battle view state read by the drawing layer). Until
// the battle view installs its routines: not zoomed, origin and panel size 0,
// no vehicle part images.
namespace {
BattleViewServices gView;
}  // namespace

// Replaces the whole table: a field left null returns to its fallback even if it was set before.
void SetBattleViewServices(const BattleViewServices& services) { gView = services; }
const BattleViewServices& BattleViewServicesInForce() { return gView; }

bool HasVehiclePartServices() { return gView.freeVehiclePart != nullptr; }

bool IsBattleViewZoomed() { return gView.isZoomed != nullptr && gView.isZoomed(); }

// Both pointers must be valid, since the fallback writes through them untested.
void GetBattleViewOrigin(int32_t* x, int32_t* y) {
    if (gView.getOrigin != nullptr) return gView.getOrigin(x, y);
    *x = 0;
    *y = 0;
}

void GetBattleViewPanelSize(int32_t* width, int32_t* height) {
    if (gView.getPanelSize != nullptr) return gView.getPanelSize(width, height);
    *width = 0;
    *height = 0;
}

void InitVehiclePartImages() {
    if (gView.initVehiclePartImages != nullptr) gView.initVehiclePartImages();
}

void FreeVehiclePartImages() {
    if (gView.freeVehiclePartImages != nullptr) gView.freeVehiclePartImages();
}

void VehiclePartImageOps::Draw(VehiclePart* part, float x, float y, int mode, int space) {
    if (gView.drawVehiclePart != nullptr) gView.drawVehiclePart(part, x, y, mode, space);
}

void VehiclePartImageOps::ReleaseTexture(VehiclePart* part) {
    if (gView.releaseVehiclePartTexture != nullptr) gView.releaseVehiclePartTexture(part);
}

void VehiclePartImageOps::Bounds(const VehiclePart* part, int32_t out[4]) {
    if (gView.vehiclePartBounds != nullptr) return gView.vehiclePartBounds(part, out);
    out[0] = out[1] = out[2] = out[3] = 0;
}

// Without the routine the part stays allocated, so ask HasVehiclePartServices first when it must
// really go.
void VehiclePartImageOps::Free(VehiclePart* part) {
    if (gView.freeVehiclePart != nullptr) gView.freeVehiclePart(part);
}
