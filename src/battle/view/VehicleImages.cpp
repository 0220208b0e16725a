/*
 * Loads vehicle hull and turret pictures from the tank archive, chooses the tilt frame that suits
 * the ground and draws the picture turned and scaled. Images are cached by vehicle type and kind
 * in one list that owns them and their textures, while parts hold plain pointers into it and own
 * only a shadow. An angle update compares the frame with the ground heights and moves it one grid
 * cell at a time, with a hold before each step. Drawing then uses whatever frame, angle, scale and
 * turret offset the part holds. The drawing layer reaches all this through the service table
 * filled at the end.
 */
#include "battle/view/VehicleImages.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "battle/view/BattleView.h"
#include "battle/view/ViewState.h"
#include "core/Archive.h"
#include "data/DataTables.h"
#include "gfx/BattleViewServices.h"
#include "gfx/DrawRecorder.h"
#include "gfx/Drawing.h"
#include "gfx/GraphicsPort.h"
#include "gfx/Surfaces.h"
#include "gfx/Transform2D.h"

namespace {

// Images are kept for the whole run; the list owns them.
std::vector<std::unique_ptr<VehiclePartImage>>& ImageList() {
    // The list holds pointers, so an image keeps its address when the vector grows and parts can
    // go on pointing at it.
    static std::vector<std::unique_ptr<VehiclePartImage>> list;
    return list;
}

// Frame -> (column, row) of the tilt grid.
constexpr TiltCell kFrameCells[kVehiclePartFrames] = {
    {2, 2}, {2, 1}, {2, 0}, {1, 1}, {0, 0}, {1, 2}, {0, 2}, {1, 3}, {0, 4},
    {2, 3}, {2, 4}, {3, 3}, {4, 4}, {3, 2}, {4, 2}, {3, 1}, {4, 0},
};

// The next cell from each inner cell toward a target in direction 0..7.
// (3, 1) toward direction 7 leads to (2, 1): the cell itself would never
// reach (2, 0) or (0, 0).
struct InnerSteps {
    TiltCell cell;
    // Indexed by the result of TiltDirection. Entries of the outer table fill index 0 only.
    TiltCell next[8];
};
// Example: from (2, 2) toward (4, 0) the direction is 1, which gives (3, 1); from there direction
// 1 again gives (4, 0).
constexpr InnerSteps kInnerSteps[] = {
    {{2, 2}, {{2, 1}, {3, 1}, {3, 2}, {3, 3}, {2, 3}, {1, 3}, {1, 2}, {1, 1}}},
    {{1, 1}, {{0, 0}, {2, 1}, {2, 1}, {2, 2}, {1, 2}, {1, 2}, {0, 0}, {0, 0}}},
    {{1, 2}, {{1, 1}, {1, 1}, {2, 2}, {1, 3}, {1, 3}, {1, 3}, {0, 2}, {1, 1}}},
    {{1, 3}, {{1, 2}, {2, 2}, {2, 3}, {2, 3}, {0, 4}, {0, 4}, {1, 2}, {1, 2}}},
    {{2, 1}, {{2, 0}, {3, 1}, {3, 1}, {3, 1}, {2, 2}, {1, 1}, {1, 1}, {1, 1}}},
    {{2, 3}, {{2, 2}, {3, 3}, {3, 3}, {3, 3}, {2, 4}, {1, 3}, {1, 3}, {1, 3}}},
    {{3, 1}, {{4, 0}, {4, 0}, {4, 0}, {4, 2}, {3, 3}, {3, 3}, {2, 2}, {2, 1}}},
    {{3, 2}, {{3, 1}, {3, 1}, {4, 2}, {3, 3}, {3, 3}, {3, 3}, {2, 2}, {3, 1}}},
    {{3, 3}, {{3, 2}, {3, 2}, {4, 4}, {4, 4}, {4, 4}, {2, 3}, {2, 3}, {2, 2}}},
};
// The outer cells lead one cell inward whatever the direction.
constexpr InnerSteps kOuterSteps[] = {
    {{0, 0}, {{1, 1}}}, {{4, 0}, {{3, 1}}}, {{0, 4}, {{1, 3}}}, {{4, 4}, {{3, 3}}},
    {{2, 0}, {{2, 1}}}, {{0, 2}, {{1, 2}}}, {{4, 2}, {{3, 2}}}, {{2, 4}, {{2, 3}}},
};

bool SameCell(TiltCell a, TiltCell b) { return a.column == b.column && a.row == b.row; }

// A name that fills all 16 bytes has no terminator, so the length is bounded by the field size.
std::string PictureName(const char (&field)[16]) { return std::string(field, strnlen(field, sizeof field)); }

// Only hull or turret decides the name, so the winter kind of a part reads the same member as its
// ordinary kind.
std::string MemberNameOf(int vehicleType, int kind) {
    const VehicleTypeRecord& v = VehicleTypeAt(vehicleType);
    return IsTurretPartKind(kind) ? PictureName(v.picture[1]) + "_norm_turr_but.tex"
                                  : PictureName(v.picture[0]) + "_norm_hull_but.tex";
}

// Reads a member without the fatal open: false when missing or short.
bool ReadPartMember(ZFile* archive, const char* name, std::vector<uint8_t>* out) {
    return archive != nullptr && archive->Contains(name) && archive->ReadMember(name, out);
}

void WarnDamagedMember(const char* name) {
    std::fprintf(stderr, "Vehicle picture '%s' cannot be read; the vehicle is drawn without it.\n",
                 name != nullptr ? name : "");
}

// Joins the slopes of two neighbouring halves: the gentler one when both run the same way, else 0.
// Thus (3, 5) gives 3, (-4, -2) gives -2 and (3, -1) gives 0, so a ridge or a dip counts as level.
int Combine(int a, int b) {
    if (a == 0 || b == 0 || (a < 0) != (b < 0)) return 0;
    return std::abs(a) < std::abs(b) ? a : b;
}

// The frame's hot spot (a turret: its mount point) and the point drawn on.
void PlacePoint(float x, float y, int space, float* outX, float* outY) {
    // Space 0 takes map coordinates and subtracts the view's corner, space 1 takes screen
    // coordinates as they are, and any other value ignores x and y and uses the middle of the
    // screen port.
    if (space == 0) {
        const Rect& view = GetViewState().viewMap;
        *outX = x - static_cast<float>(view.left);
        *outY = y - static_cast<float>(view.top);
    } else if (space == 1) {
        *outX = x;
        *outY = y;
    } else {
        const GraphicsPort* screen = GetScreenPort();
        const Rect port = screen != nullptr ? screen->portRect : Rect{};
        *outX = static_cast<float>(RectWidth(port) / 2);
        *outY = static_cast<float>(RectHeight(port) / 2);
    }
}

void LabelFrames(VehiclePartImage* image) {
    for (int f = 0; f < kVehiclePartFrames; ++f)
        if (image->textures[f] != nullptr)
            SetTextureLabel(image->textures[f], "vehicle " + std::to_string(image->vehicleType) + ":" +
                                                    std::to_string(image->kind) + ":" + std::to_string(f));
}

}  // namespace

bool IsVehiclePartKind(int kind) {
    return kind == kVehiclePartHull || kind == kVehiclePartTurret || kind == kVehiclePartWinterHull ||
           kind == kVehiclePartWinterTurret;
}

bool IsTurretPartKind(int kind) { return kind == kVehiclePartTurret || kind == kVehiclePartWinterTurret; }

// --- tilt ----------------------------------------------------------------------------

TiltCell TiltCellOfFrame(int frame) {
    // A frame out of range is treated as frame 0, the middle cell (2, 2).
    if (frame < 0 || frame >= kVehiclePartFrames) return kFrameCells[0];
    return kFrameCells[frame];
}

// The inverse of TiltCellOfFrame. Not every cell of the 5 by 5 grid has a frame: (1, 0), for
// instance, gives -1.
int TiltFrameOfCell(TiltCell cell) {
    for (int f = 0; f < kVehiclePartFrames; ++f)
        if (SameCell(kFrameCells[f], cell)) return f;
    return -1;
}

// Directions run clockwise from 0 for a smaller row: 2 is a larger column, 4 a larger row, 6 a
// smaller column, and odd numbers are the diagonals. Only the signs count, not the distances.
// Equal cells would give 4, so the caller handles them first.
int TiltDirection(TiltCell from, TiltCell to) {
    const int dc = to.column - from.column, dr = to.row - from.row;
    if (dc == 0) return dr < 0 ? 0 : 4;
    if (dc < 0) return dr == 0 ? 6 : dr < 0 ? 7 : 5;
    return dr == 0 ? 2 : dr < 0 ? 1 : 3;
}

// Gives one step, not the whole path. From frame 4 at (0, 0) to frame 12 at (4, 4), repeated calls
// give 3, 0, 11 and 12, passing through the level frame.
int NextTiltFrame(int current, int target) {
    const TiltCell from = TiltCellOfFrame(current), to = TiltCellOfFrame(target);
    if (SameCell(from, to)) return TiltFrameOfCell(from);
    // Outer cells must be looked up before the direction is used, because their entries hold no
    // step beyond index 0.
    for (const InnerSteps& s : kOuterSteps)
        if (SameCell(s.cell, from)) return TiltFrameOfCell(s.next[0]);
    const int direction = TiltDirection(from, to);
    for (const InnerSteps& s : kInnerSteps)
        if (SameCell(s.cell, from)) return TiltFrameOfCell(s.next[direction]);
    // The two tables together hold each cell that has a frame, so this is only a fallback to
    // level.
    return 0;
}

// The patch is three rows of three heights. Column slopes choose the tilt along the grid's rows
// and row slopes the tilt along its columns. For three rows of 3, 2, 1 the column sums are 9, 6
// and 3, both column slopes are 3 and the row slopes are 0, so the result is frame 2.
int TiltFrameOfPatch(const uint8_t patch[9]) {
    int h[9];
    for (int i = 0; i < 9; ++i) h[i] = patch[i];
    // Four equal corners count as level whatever the heights between them.
    if (h[0] == h[2] && h[0] == h[6] && h[0] == h[8]) return 0;
    int L = h[0] + h[3] + h[6], M = h[1] + h[4] + h[7], R = h[2] + h[5] + h[8];
    int c1 = L - M, c2 = M - R;
    // When the two column slopes differ by 9 or more, one outer column is overwritten with the
    // middle one. That makes c1 or c2 zero, so X below becomes 0 and only the row slopes can still
    // tilt the vehicle. Example: c1 = 12 and c2 = 0 flattens the left column, and c1 becomes 0.
    if (std::abs(c1 - c2) >= 9) {
        const bool left = (c1 < 0 && c1 < c2) || (c1 >= 0 && c1 > c2);
        const int column = left ? 0 : 2;
        for (int r = 0; r < 3; ++r) h[3 * r + column] = h[3 * r + 1];
        L = h[0] + h[3] + h[6];
        M = h[1] + h[4] + h[7];
        R = h[2] + h[5] + h[8];
        c1 = L - M;
        c2 = M - R;
    }
    int T = h[0] + h[1] + h[2];
    const int N = h[3] + h[4] + h[5];
    int B = h[6] + h[7] + h[8];
    bool filled = false;
    // A corner lower than both its edge neighbours is raised to their average. The four tests read
    // edge cells that none of them changes, so their order does not matter.
    if (h[0] < h[1] && h[0] < h[3]) h[0] = (h[1] + h[3]) / 2, filled = true;
    if (h[6] < h[3] && h[6] < h[7]) h[6] = (h[3] + h[7]) / 2, filled = true;
    if (h[8] < h[7] && h[8] < h[5]) h[8] = (h[7] + h[5]) / 2, filled = true;
    if (h[2] < h[5] && h[2] < h[1]) h[2] = (h[1] + h[5]) / 2, filled = true;
    // Only corners changed, so the middle row's sum N still holds. The column slopes c1 and c2
    // keep their values from before the fill.
    if (filled) {
        T = h[0] + h[1] + h[2];
        B = h[6] + h[7] + h[8];
    }
    const int r1 = T - N, r2 = N - B;
    const int X = Combine(c1, c2), Y = Combine(r1, r2);
    // Diagonal tilts are graded by the mean of both slopes, rounded down: X = 2 and Y = 1 give A =
    // 1, hence the slight frame 3, while X = 3 and Y = 2 give A = 2 and the steep frame 4.
    const int A = (std::abs(X) + std::abs(Y)) / 2;
    if (X == 0 && Y == 0) return 0;
    // Along a single axis a slope of 1 picks the slight frame and anything larger the steep one.
    if (Y == 0) return X > 0 ? (std::abs(X) > 1 ? 2 : 1) : (std::abs(X) > 1 ? 10 : 9);
    if (X == 0) return Y > 0 ? (std::abs(Y) > 1 ? 6 : 5) : (std::abs(Y) > 1 ? 14 : 13);
    if (Y > 0) return X > 0 ? (A >= 2 ? 4 : 3) : (A >= 2 ? 8 : 7);
    return X > 0 ? (A >= 2 ? 16 : 15) : (A >= 2 ? 12 : 11);
}

// --- VehiclePart ------------------------------------------------------------------------

void VehiclePart::SetAngle(float radians, const uint8_t* patch) {
    // The angle takes effect at once; only the tilt frame is delayed.
    angle = radians;
    // During a hold new patches are ignored and the step already chosen stands. The call that ends
    // the hold shows that frame and goes on to its own patch, so the next hold can begin in the
    // same call.
    if (hold.active) {
        if (--hold.updatesLeft > 0) return;
        frame = hold.nextFrame;
        hold = TiltHold{};
    }
    // Without a patch the part only turns, though a hold already running still counts down above.
    if (patch == nullptr) return;
    const int target = TiltFrameOfPatch(patch);
    if (target == frame) return;
    hold.active = true;
    hold.nextFrame = static_cast<int8_t>(NextTiltFrame(frame, target));
    hold.updatesLeft = kTiltHoldUpdates;
}

// The box is a square on the longer side, relative to the hot spot, and takes no account of angle
// or scale. For a picture of 40 by 61 with hot spot (20, 30), s is 60, left is -20 - 10 = -30 and
// top is -30, so the box runs from -30 to 30 both ways.
Rect VehiclePartBounds(const VehiclePart& part) {
    const VehiclePartImage* image = part.image;
    if (image == nullptr || part.frame < 0 || part.frame >= kVehiclePartFrames) return Rect{};
    const int w = image->sizes[part.frame].x, h = image->sizes[part.frame].y;
    if (w <= 0 || h <= 0) return Rect{};
    const int s = (w > h ? w : h) - 1;
    const int left = -image->hotSpots[part.frame].x - (s - w) / 2;
    const int top = -image->hotSpots[part.frame].y;
    return Rect{left, top, left + s, top + s};
}

Rect VehiclePart::ComputeBounds() {
    bounds = VehiclePartBounds(*this);
    return bounds;
}

void VehiclePart::GetTurretOffset(int32_t* outX, int32_t* outY) const {
    *outX = 0;
    *outY = 0;
    // The outputs are already zero here, so a part without a usable image answers no offset.
    if (image == nullptr || frame < 0 || frame >= kVehiclePartFrames) return;
    const float dx = static_cast<float>(image->mountPoints[frame].x - image->hotSpots[frame].x);
    const float dy = static_cast<float>(image->mountPoints[frame].y - image->hotSpots[frame].y);
    if (dx == 0 && dy == 0) return;
    // Turns the vector from hot spot to mount point by the part's angle, so the turret follows its
    // mount as the hull turns. A vector of (10, 0) at a quarter turn becomes (0, 10).
    const float c = std::cos(angle), s = std::sin(angle);
    *outX = static_cast<int32_t>(dx * c - dy * s + 0.5f);
    *outY = static_cast<int32_t>(dx * s + dy * c + 0.5f);
}

void VehiclePart::Draw(float x, float y, int alphaMode, int space) {
    if (image == nullptr || frame < 0 || frame >= kVehiclePartFrames) return;
    const int w = image->sizes[frame].x, h = image->sizes[frame].y;
    const float hx = static_cast<float>(image->hotSpots[frame].x), hy = static_cast<float>(image->hotSpots[frame].y);
    // 1. The corners relative to the hot spot.
    const float cx[4] = {0, static_cast<float>(w - 1), static_cast<float>(w - 1), 0};
    const float cy[4] = {0, 0, static_cast<float>(h - 1), static_cast<float>(h - 1)};
    for (int i = 0; i < 4; ++i) {
        // With the hot spot as origin, scaling and turning leave it in place, and the final move
        // puts it exactly on the target point.
        corners[i].x = cx[i] - hx;
        corners[i].y = cy[i] - hy;
    }
    // 2. A turret sits at its offset from the hull's point.
    if (turret) {
        x += static_cast<float>(turretOffsetX);
        y += static_cast<float>(turretOffsetY);
    }
    // 3. Scale, turn, move to the point on the screen.
    float tx = 0, ty = 0;
    PlacePoint(x, y, space, &tx, &ty);
    Transform2D m;
    Transform2DScale(m, &m, scaleX, scaleY);
    Transform2DRotate(m, &m, angle);
    Transform2DTranslate(m, &m, tx, ty);
    for (SpriteVertex& v : corners) {
        const Vec2f p = Transform2DApply(m, Vec2f{v.x, v.y});
        v.transformedX = p.x;
        v.transformedY = p.y;
        v.screenX = static_cast<int32_t>(std::lround(p.x));
        v.screenY = static_cast<int32_t>(std::lround(p.y));
    }
    D3DTexture* texture = image->textures[frame];
    // The corners are already updated here, so a frame without a texture still leaves current
    // positions in them.
    if (texture == nullptr) return;
    // 4. The hot spot falls on the point; a turret's mount point falls on the
    // point plus its offset once more.
    Vec2f centre{hx, hy};
    float px = tx, py = ty;
    if (turret) {
        centre = Vec2f{static_cast<float>(image->mountPoints[frame].x), static_cast<float>(image->mountPoints[frame].y)};
        px += static_cast<float>(turretOffsetX);
        py += static_cast<float>(turretOffsetY);
    }
    const int left = static_cast<int>(px - centre.x), top = static_cast<int>(py - centre.y);
    GraphicsPort* screen = GetScreenPort();
    GlueSurface* target = screen != nullptr ? &screen->surface : nullptr;
    // 5. A turret's shadow first, then the picture.
    if (turret && shadowTexture != nullptr)
        DrawTextureTransformed(target, shadowTexture, left + shadowOffset, top + shadowOffset, nullptr, &centre, scaleX,
                               scaleY, angle, kTurretShadowColour, true);
    // Only mode 1 is drawn half transparent; any other mode is opaque.
    DrawTextureTransformed(target, texture, left, top, nullptr, &centre, scaleX, scaleY, angle,
                           alphaMode == 1 ? kHalfTransparentWhite : kOpaqueWhite, true);
}

void VehiclePart::ReleaseTexture() {
    // The shadow is the part's own texture; frame textures belong to the shared image and must
    // stay. The leading :: is needed because this method hides the global function of the same
    // name.
    if (shadowTexture != nullptr) ::ReleaseTexture(shadowTexture);
    shadowTexture = nullptr;
}

// --- images ------------------------------------------------------------------------------

void ReleaseVehiclePartImage(VehiclePartImage* image) {
    if (image == nullptr) return;
    // Pointers are cleared after release, so a second call does nothing and the loader can fill
    // the slots again.
    for (D3DTexture*& t : image->textures) {
        if (t != nullptr) ::ReleaseTexture(t);
        t = nullptr;
    }
}

bool LoadVehiclePartImage(const uint8_t* data, size_t size, const char* memberName, VehiclePartImage* image) {
    // Old textures go first, since the slots are overwritten below.
    ReleaseVehiclePartImage(image);
    TexMemberHeader header;
    int format = 0;
    if (!ParseTexFrames(data, size, &header, &format)) {
        for (int f = 0; f < kVehiclePartFrames; ++f) {
            // Zero sizes make the bounds empty, and with no textures Draw stops early, so a
            // damaged picture can stay in use as an invisible one.
            image->hotSpots[f] = image->mountPoints[f] = image->sizes[f] = TexFramePoint{};
            image->offsets[f] = 0;
        }
        image->format = 0;
        WarnDamagedMember(memberName);
        return false;
    }
    image->format = format;
    for (int f = 0; f < kVehiclePartFrames; ++f) {
        image->hotSpots[f] = header.hotSpots[f];
        image->mountPoints[f] = header.mountPoints[f];
        image->sizes[f] = header.sizes[f];
        image->offsets[f] = header.offsets[f];
        size_t offset = 0, bytes = 0;
        // A frame whose pixels cannot be located keeps its sizes and points but has no texture;
        // the load still counts as successful.
        if (TexFramePixels(header, size, format, f, &offset, &bytes))
            image->textures[f] =
                CreateTextureFromPixels(header.sizes[f].x, header.sizes[f].y, format, data + offset, false, 0);
    }
    LabelFrames(image);
    return true;
}

// Null comes back only for a bad type or kind. A picture that fails to load is still added to the
// list without textures, so the archive is not read and the warning not printed again on every
// request.
VehiclePartImage* GetVehiclePartImage(int vehicleType, int kind) {
    if (!IsVehiclePartKind(kind) || vehicleType < 0 || vehicleType >= VehicleTypeCount()) return nullptr;
    auto& list = ImageList();
    for (const auto& image : list)
        if (image->vehicleType == vehicleType && image->kind == kind) return image.get();
    auto image = std::make_unique<VehiclePartImage>();
    image->vehicleType = vehicleType;
    image->kind = kind;
    const std::string name = MemberNameOf(vehicleType, kind);
    std::vector<uint8_t> bytes;
    const char* used = name.c_str();
    if (!ReadPartMember(gArchiveTanks, used, &bytes)) {
        bytes.clear();
        used = kMissingVehiclePartMember;
        if (!ReadPartMember(gArchiveTanks, used, &bytes)) {
            bytes.clear();
            // With the substitute picture unreadable too, the warning should name the vehicle's
            // own member.
            used = name.c_str();
        }
    }
    LoadVehiclePartImage(bytes.data(), bytes.size(), used, image.get());
    list.push_back(std::move(image));
    // The local pointer is empty after the move, so the result must come from the list.
    return list.back().get();
}

// The caller owns the part and ends it with DeleteVehiclePart; the image stays the list's and may
// be null.
VehiclePart* NewVehiclePart(VehiclePartImage* image, int kind) {
    auto* part = new VehiclePart;
    part->image = image;
    part->turret = IsTurretPartKind(kind);
    part->colourKey = IsDisplay555() ? 0x7FFF : 0xFFFF;
    if (part->turret && image != nullptr && image->textures[0] != nullptr) {
        // The shadow is cut from frame 0 alone, so its outline stays the same at every tilt.
        part->shadowTexture = MakeSilhouetteTexture(image->textures[0]);
        if (part->shadowTexture != nullptr)
            SetTextureLabel(part->shadowTexture, "vehicle shadow " + std::to_string(image->vehicleType) + ":" +
                                                     std::to_string(image->kind));
    }
    part->ComputeBounds();
    return part;
}

void DeleteVehiclePart(VehiclePart* part) {
    if (part == nullptr) return;
    part->ReleaseTexture();
    delete part;
}

RotatedSprite* NewVehiclePartSprite(int vehicleType, int kind) {
    VehiclePartImage* image = GetVehiclePartImage(vehicleType, kind);
    if (image == nullptr) return nullptr;
    // The drawing layer frees the sprite's part through the view's services:
    // a part made before they are installed would outlive its sprite.
    if (!HasVehiclePartServices()) InstallBattleViewServices();
    RotatedSprite* sprite = NewRotatedSprite(-1, 0);
    sprite->vehiclePart = NewVehiclePart(image, kind);
    return sprite;
}

VehiclePart* VehiclePartOf(RotatedSprite* sprite) { return sprite != nullptr ? sprite->vehiclePart : nullptr; }

void FreeVehiclePartImageList() {
    // Pointers to images held by parts are dead after this, so those parts must not be drawn or
    // measured any more.
    for (auto& image : ImageList()) ReleaseVehiclePartImage(image.get());
    ImageList().clear();
}

// Images left from before are released, not dropped with their textures.
void InitVehiclePartImageList() { FreeVehiclePartImageList(); }

int VehiclePartImageCount() { return static_cast<int>(ImageList().size()); }

void AddVehiclePartImageServices(BattleViewServices* services) {
    services->initVehiclePartImages = InitVehiclePartImageList;
    services->freeVehiclePartImages = FreeVehiclePartImageList;
    services->drawVehiclePart = [](VehiclePart* part, float x, float y, int mode, int space) {
        if (part != nullptr) part->Draw(x, y, mode, space);
    };
    services->releaseVehiclePartTexture = [](VehiclePart* part) {
        if (part != nullptr) part->ReleaseTexture();
    };
    // Computes the box afresh and leaves the part's stored bounds alone. A null part gives the
    // default rectangle.
    services->vehiclePartBounds = [](const VehiclePart* part, int32_t out[4]) {
        const Rect r = part != nullptr ? VehiclePartBounds(*part) : Rect{};
        out[0] = r.left;
        out[1] = r.top;
        out[2] = r.right;
        out[3] = r.bottom;
    };
    services->freeVehiclePart = DeleteVehiclePart;
}
