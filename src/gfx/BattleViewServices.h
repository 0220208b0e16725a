#pragma once
// What the drawing layer reads of the battle view: the zoom flag, the scroll
// origin, the panel size, the vehicle sprite-set names and vehicle part images.
//
// The battle view installs its routines with SetBattleViewServices when it
// lands; until then each does the least (BattleViewServices.cpp).
#include <cstdint>

bool IsBattleViewZoomed();
// Map x and y of the view's top-left corner.
void GetBattleViewOrigin(int32_t* x, int32_t* y);
// Width and height of the battle view's panel record.
void GetBattleViewPanelSize(int32_t* width, int32_t* height);

// Finds or adds the sprite-set name of a vehicle type's hull (or turret, or
// limber) set: true with its bank slot when already known; false with the new
// slot when just added (the caller loads it); false without a slot (-1) for a
// type outside the table or a full name table.
bool FindVehicleSpriteSet(int vehicleType, int* outSlot, bool turret, bool limber);
void ClearVehicleSpriteSetNames();
void ResetVehicleSpriteSetNames();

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
    bool (*findVehicleSpriteSet)(int vehicleType, int* outSlot, bool turret, bool limber) = nullptr;
    void (*clearVehicleSpriteSetNames)() = nullptr;
    void (*resetVehicleSpriteSetNames)() = nullptr;
    void (*initVehiclePartImages)() = nullptr;
    void (*freeVehiclePartImages)() = nullptr;
    void (*drawVehiclePart)(VehiclePart* part, float x, float y, int mode, int space) = nullptr;
    void (*releaseVehiclePartTexture)(VehiclePart* part) = nullptr;
    void (*vehiclePartBounds)(const VehiclePart* part, int32_t out[4]) = nullptr;
    void (*freeVehiclePart)(VehiclePart* part) = nullptr;
};
void SetBattleViewServices(const BattleViewServices& services);
