// The bridge pictures of Graphics/BRIDGES.AZP on the battle view: the state
// pictures (a fallen or a repaired bridge) after the ground layers, the
// girders in the overlay. A missing archive or picture, or a bad one, draws
// nothing.
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "core/Archive.h"
#include "core/FileLayer.h"
#include "gfx/Direct3D.h"
#include "gfx/Drawing.h"
#include "gfx/Surfaces.h"
#include "battle/view/ViewState.h"
#include "strategic/StrategicLinks.h"

namespace {
constexpr int kMaxBridgePictureSide = 4096;
constexpr size_t kTgaHeaderSize = 18;

uint16_t TgaLe16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

// The one archive every bridge reads (opened on first use).
std::unique_ptr<ZFile> gBridgeArchive;
bool gBridgeArchiveTried = false;

ZFile* BridgeArchive() {
    if (gBridgeArchive || gBridgeArchiveTried) return gBridgeArchive.get();
    gBridgeArchiveTried = true;
    std::string path;
    const DirectoryRef* graphics = GetGameFolderRef(kGameFolderGraphics);
    if (!graphics || !ResolveFilePath(&path, graphics, "BRIDGES.AZP")) return nullptr;
    auto archive = std::make_unique<ZFile>(path);
    if (archive->IsOpen()) gBridgeArchive = std::move(archive);
    return gBridgeArchive.get();
}
}  // namespace

// Per picture slot the state picture and the girder: the texture, the
// variant it shows, and whether loading it failed (not tried again).
struct BridgeTextures {
    struct Loaded {
        D3DTexture* texture = nullptr;
        int variant = -1;
        bool failed = false;
    };
    Loaded state[kBridgePictureSlots];
    Loaded girder[kBridgePictureSlots];

    // A node's end closes the shared archive too, so the next game opens it
    // again (a failed open is not remembered across games).
    ~BridgeTextures();
    void Release(bool girders) {
        for (int i = 0; i < kBridgePictureSlots; ++i) {
            ReleaseOne(state[i]);
            if (girders) ReleaseOne(girder[i]);
        }
    }
    static void ReleaseOne(Loaded& l) {
        if (l.texture) QueueTextureRelease(l.texture);
        l = Loaded{};
    }
};

bool DecodeBridgePicture(const uint8_t* data, size_t size, BridgePicturePixels* out) {
    if (!data || size < kTgaHeaderSize) return false;
    const int idLength = data[0], colourMapType = data[1];
    const int width = TgaLe16(data + 12), height = TgaLe16(data + 14), depth = data[16];
    const bool topLeft = (data[17] & 0x20) != 0;
    if (idLength != 0 || colourMapType != 0 || data[2] != 2) return false;  // uncompressed true colour only
    if (width < 1 || width > kMaxBridgePictureSide || height < 1 || height > kMaxBridgePictureSide) return false;
    if (depth != 16 && depth != 32) return false;
    const int bpp = depth / 8;
    const size_t row = static_cast<size_t>(width) * bpp;
    const size_t bytes = row * static_cast<size_t>(height);
    if (size - kTgaHeaderSize < bytes) return false;
    out->width = width;
    out->height = height;
    out->bytesPerPixel = bpp;
    out->pixels.resize(bytes);
    const uint8_t* src = data + kTgaHeaderSize;
    for (int y = 0; y < height; ++y) {
        const int from = topLeft ? y : height - 1 - y;
        std::memcpy(out->pixels.data() + row * y, src + row * from, row);
    }
    return true;
}

void BridgeReleaseGraphics(BridgeTextures* textures) {
    if (textures) textures->Release(true);
    gBridgeArchive.reset();
    gBridgeArchiveTried = false;
}

BridgeTextures::~BridgeTextures() { BridgeReleaseGraphics(this); }

void BridgeReleaseStatePictures(BridgeTextures* textures) {
    if (textures) textures->Release(false);
}

namespace {
// Loads the slot's picture of the variant on first use; its size replaces the placement's.
D3DTexture* LoadPicture(BridgeTextures::Loaded& loaded, const char* stem, int picture, int variant,
                        int16_t* placement) {
    if (loaded.variant != variant) BridgeTextures::ReleaseOne(loaded);
    if (loaded.texture || loaded.failed) return loaded.texture;
    loaded.variant = variant;
    loaded.failed = true;
    ZFile* archive = BridgeArchive();
    if (!archive || picture < 0) return nullptr;
    char name[32];
    std::snprintf(name, sizeof name, "%s%02d_00%d.tga", stem, picture, variant);
    std::vector<uint8_t> bytes;
    BridgePicturePixels pixels;
    if (!archive->ReadMember(name, &bytes) || !DecodeBridgePicture(bytes.data(), bytes.size(), &pixels))
        return nullptr;
    const int format = pixels.bytesPerPixel == 4 ? kFmtA8R8G8B8 : kFmtX1R5G5B5;
    loaded.texture = CreateTextureFromPixels(pixels.width, pixels.height, format, pixels.pixels.data(), true, 0);
    if (!loaded.texture) return nullptr;
    loaded.failed = false;
    placement[2] = static_cast<int16_t>(pixels.width);
    placement[3] = static_cast<int16_t>(pixels.height);
    return loaded.texture;
}

bool RectsMeet(const Rect& a, const Rect& b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// kind 0 the state pictures (placements 0, 1), 1 the girders (placements 2, 3).
bool DrawPictures(StrategicBridge& b, std::shared_ptr<BridgeTextures>& textures, int kind, int variant) {
    if (!textures) textures = std::make_shared<BridgeTextures>();
    const Rect& view = GetViewState().viewMap;
    ViewPoint origin;
    MapToScreen(view.left, view.top, &origin);
    bool drawn = false;
    for (int i = 0; i < kBridgePictureSlots; ++i) {
        BridgePicture& slot = b.pictures[i];
        int16_t* place = slot.placement[kind * 2 + variant];
        if (slot.picture < 0 || place[0] == -1) continue;
        BridgeTextures::Loaded& loaded = kind == 0 ? textures->state[i] : textures->girder[i];
        D3DTexture* texture = LoadPicture(loaded, kind == 0 ? "BRIDGE" : "GIRDER", slot.picture, variant, place);
        if (!texture) continue;
        const Rect r{place[0], place[1], place[0] + place[2], place[1] + place[3]};
        if (!RectsMeet(r, view)) continue;
        DrawTextureTransformed(nullptr, texture, r.left - view.left + origin.x, r.top - view.top + origin.y, nullptr,
                               nullptr, 1.0f, 1.0f, 0.0f, 0xFFFFFFFF, true);
        drawn = true;
    }
    return drawn;
}
}  // namespace

bool BridgeDrawStatePictures(StrategicBridge& b, std::shared_ptr<BridgeTextures>& textures) {
    const uint16_t f = static_cast<uint16_t>(b.flags);
    int variant = -1;
    if (!(f & kBridgeStanding)) variant = 0;
    else if (f & kBridgeRepaired) variant = 1;
    return variant >= 0 && DrawPictures(b, textures, 0, variant);
}

bool BridgeDrawGirders(StrategicBridge& b, std::shared_ptr<BridgeTextures>& textures) {
    const uint16_t f = static_cast<uint16_t>(b.flags);
    const int variant = (f & kBridgeStanding) && !(f & kBridgeRepaired) ? 1 : 0;
    return DrawPictures(b, textures, 1, variant);
}
