#pragma once
// Vehicle part images: the hull and turret pictures of every vehicle type,
// read once per (vehicle type, kind) from the 17-frame ".tex" members of
// Tanks.azp and kept for the whole run, and the drawing state of one hull or
// turret on the map (`VehiclePart`), which a rotated sprite of the drawing
// layer carries and hands its drawing, bounds and release to (the
// VehiclePartImageOps services, installed at start).
//
// The 17 frames are the tilts of the vehicle on a 5 x 5 grid of (column, row)
// cells, frame 0 (level) in the middle. A part follows the ground's tilt one
// grid cell at a time: each step is held for 8 updates before the next one.
#include <cstdint>

#include "core/Rect.h"
#include "gfx/Direct3D.h"
#include "gfx/RotatedSprite.h"
#include "gfx/TexturePicture.h"

struct BattleViewServices;

inline constexpr int kVehiclePartFrames = kTexFrameCount;
inline constexpr int kTiltHoldUpdates = 8;
inline constexpr int kTurretShadowOffset = 5;
inline constexpr uint32_t kTurretShadowColour = 0xC0FFFFFFu;
inline constexpr uint32_t kHalfTransparentWhite = 0x80FFFFFFu;
inline constexpr uint32_t kOpaqueWhite = 0xFFFFFFFFu;

// Part kinds: 1 hull, 3 turret, 6 and 8 their winter variants (the same
// members, cached apart).
enum VehiclePartKind : int32_t {
    kVehiclePartHull = 1,
    kVehiclePartTurret = 3,
    kVehiclePartWinterHull = 6,
    kVehiclePartWinterTurret = 8,
};
bool IsVehiclePartKind(int kind);
bool IsTurretPartKind(int kind);

// The member every missing part falls back to.
inline constexpr const char* kMissingVehiclePartMember = "MissingTexPic.tex";

// One vehicle type's hull or turret: 17 frames. A member that could not be
// read leaves an image without textures (and with zero sizes), which is kept
// like any other and draws nothing.
struct VehiclePartImage {
    TexFramePoint hotSpots[kVehiclePartFrames];
    TexFramePoint mountPoints[kVehiclePartFrames];
    TexFramePoint sizes[kVehiclePartFrames];  // x width, y height
    uint32_t offsets[kVehiclePartFrames] = {};
    D3DTexture* textures[kVehiclePartFrames] = {};
    int32_t vehicleType = -1;
    int32_t kind = 0;
    int32_t format = 0;  // decided from frame 0 (kFmtA8R8G8B8 or kFmtX1R5G5B5)

    bool HasTextures() const { return textures[0] != nullptr; }
};

// A tilt hold: the next frame, applied when the updates left reach 0.
struct TiltHold {
    bool active = false;
    int8_t nextFrame = 0;
    int8_t updatesLeft = 0;
};

// One hull or turret of a vehicle on the map, owned by a rotated sprite.
struct VehiclePart {
    int32_t row = 0;    // always 0: one row of 17 frames
    int32_t frame = 0;  // current frame 0..16
    TiltHold hold;
    float angle = 0;  // radians
    float scaleX = 1.0f;
    float scaleY = 1.0f;
    SpriteVertex corners[4];  // relative to the hot spot, and transformed by the last Draw
    Rect bounds;              // ComputeBounds' square, relative to the sprite's point
    VehiclePartImage* image = nullptr;
    uint16_t colourKey = 0xFFFF;  // 0x7FFF on a 5-5-5 display
    bool turret = false;
    int32_t turretOffsetX = 0;  // where the turret's mount point lies from the hull's hot spot
    int32_t turretOffsetY = 0;
    int32_t shadowOffset = kTurretShadowOffset;
    D3DTexture* shadowTexture = nullptr;  // turret parts: frame 0's silhouette

    // Sets the angle and follows the tilt of the 3 x 3 height patch (row by
    // row); a null patch leaves the tilt alone.
    void SetAngle(float radians, const uint8_t* patch);
    // The bounding square of the current frame (also kept in `bounds`): side
    // s = the larger of width and height minus 1, left = -(hot spot x) -
    // (s - width) / 2, top = -(hot spot y), relative to the sprite's point.
    Rect ComputeBounds();
    // The current frame's mount point seen from its hot spot, turned by the
    // angle, each coordinate + 0.5 and truncated; (0, 0) when they coincide.
    void GetTurretOffset(int32_t* outX, int32_t* outY) const;
    // Draws at the point: coordinate kind 0 map, 1 screen, 2 the screen
    // port's centre; alpha mode 1 half transparent.
    void Draw(float x, float y, int alphaMode, int space);
    // Releases the shadow texture.
    void ReleaseTexture();
};

// ComputeBounds' square without keeping it.
Rect VehiclePartBounds(const VehiclePart& part);

// --- the image list ----------------------------------------------------------------

// The cached image of (vehicle type, kind), loaded from Tanks.azp on first
// use; null for a kind other than 1, 3, 6, 8 or a type outside the vehicle table.
VehiclePartImage* GetVehiclePartImage(int vehicleType, int kind);
// A rotated sprite carrying a new part of that image (angle 0, frame 0,
// scale 1); null when GetVehiclePartImage gives none. Freed by
// FreeRotatedSprite.
RotatedSprite* NewVehiclePartSprite(int vehicleType, int kind);
// The part a rotated sprite carries, or null.
VehiclePart* VehiclePartOf(RotatedSprite* sprite);
VehiclePart* NewVehiclePart(VehiclePartImage* image, int kind);
void DeleteVehiclePart(VehiclePart* part);

// Fills an image from a member's bytes (header, format decision, the 17
// textures); a damaged member leaves the image without textures and false.
bool LoadVehiclePartImage(const uint8_t* data, size_t size, const char* memberName, VehiclePartImage* image);
void ReleaseVehiclePartImage(VehiclePartImage* image);

// The list: emptied at start-up, freed (with every texture) at teardown and shutdown.
void InitVehiclePartImageList();
void FreeVehiclePartImageList();
int VehiclePartImageCount();

// Routes the drawing layer's VehiclePartImageOps and Init/FreeVehiclePartImages
// to the operations above.
void AddVehiclePartImageServices(BattleViewServices* services);

// --- tilt ----------------------------------------------------------------------------

struct TiltCell {
    int8_t column = 2;
    int8_t row = 2;
};
// The grid cell of a frame 0..16; frame 0 is (2, 2).
TiltCell TiltCellOfFrame(int frame);
// The frame of a used cell, or -1.
int TiltFrameOfCell(TiltCell cell);
// The direction 0..7 from one cell to another (0 a smaller row, 2 a larger
// column, clockwise; the same cell counts as 4).
int TiltDirection(TiltCell from, TiltCell to);
// The frame of the next cell on the way from `current` to `target`.
int NextTiltFrame(int current, int target);
// The tilt frame that the 3 x 3 height patch (h0..h8, row by row) calls for.
int TiltFrameOfPatch(const uint8_t patch[9]);
