#pragma once
// What the drawing layer reads of the battle view: the zoom flag, the scroll
// origin, the panel size and the vehicle part images. (The vehicle shadow
// sets' names are the drawing layer's own: gfx/VehicleSpriteSetNames.h.)
//
// The battle view installs its routines with SetBattleViewServices when it
// lands; until then each does the least (BattleViewServices.cpp).
#include <cstdint>

bool IsBattleViewZoomed();
// Map x and y of the view's top-left corner.
void GetBattleViewOrigin(int32_t* x, int32_t* y);
// Width and height of the battle view's panel record.
void GetBattleViewPanelSize(int32_t* width, int32_t* height);

void InitVehiclePartImages();
void FreeVehiclePartImages();

struct VehiclePart;
namespace VehiclePartImageOps {
void Draw(VehiclePart* part, float x, float y, int mode, int space);
void ReleaseTexture(VehiclePart* part);
void Bounds(const VehiclePart* part, int32_t out[4]);
void Free(VehiclePart* part);
}  // namespace VehiclePartImageOps

// The battle view's routines behind the operations above, one field each; a
// null field means the least behaviour.
struct BattleViewServices {
    bool (*isZoomed)() = nullptr;
    void (*getOrigin)(int32_t* x, int32_t* y) = nullptr;
    void (*getPanelSize)(int32_t* width, int32_t* height) = nullptr;
    void (*initVehiclePartImages)() = nullptr;
    void (*freeVehiclePartImages)() = nullptr;
    void (*drawVehiclePart)(VehiclePart* part, float x, float y, int mode, int space) = nullptr;
    void (*releaseVehiclePartTexture)(VehiclePart* part) = nullptr;
    void (*vehiclePartBounds)(const VehiclePart* part, int32_t out[4]) = nullptr;
    void (*freeVehiclePart)(VehiclePart* part) = nullptr;
};
void SetBattleViewServices(const BattleViewServices& services);
const BattleViewServices& BattleViewServicesInForce();
// Whether the routines that free a vehicle part are installed (a rotated
// sprite that carries a part can then be freed whole).
bool HasVehiclePartServices();
