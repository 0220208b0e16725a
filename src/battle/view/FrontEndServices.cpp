/*
 * Small services for the front end: it resolves a campaign map number to its minimap picture,
 * makes off-screen ports and draws a port, or plain black, at a level's alpha.
 */
#include "battle/view/FrontEndServices.h"

#include "battle/view/MapPictures.h"
#include "state/CampaignRules.h"

#include "gfx/Drawing.h"
#include "gfx/GraphicsPort.h"
#include "platform/render.h"


bool LoadMinimapFitted(GraphicsPort* port, int map, Rect* rect, int* outX, int* outY, float* outScale) {
    const char* name = CampaignMapName(map);
    float scaleX = 0, scaleY = 0;
    if (name == nullptr || !LoadMinimapFitted(port, name, rect, &scaleX, &scaleY)) return false;
    if (outX != nullptr) *outX = rect->left;
    if (outY != nullptr) *outY = rect->top;
    // Both axes share one scale, so the horizontal one stands for both.
    if (outScale != nullptr) *outScale = scaleX;
    return true;
}

GraphicsPort* NewPortOfDepth(const Rect& rect, int bitsPerPixel) {
    GraphicsPort* port = nullptr;
    // A nonzero result means failure.
    if (NewOffscreenPort(&port, rect, bitsPerPixel) != 0) return nullptr;
    return port;
}

int PortShadeAlpha(int level) {
    switch (level) {
        case 0: return 128;
        case 1: return 192;
        case 2: return 224;
        default: return 255;
    }
}

void DrawPortShaded(GraphicsPort* port, const Rect& rect, int level) {
    const int alpha = PortShadeAlpha(level);
    if (port != nullptr && port->surface.texture != nullptr) {
        Rect r = rect;
        DrawTextureScaled256(nullptr, &r, port->surface.texture, static_cast<uint8_t>(alpha));
        return;
    }
    // The alpha goes into the top byte over zero colour bits: level 0 gives 128, so the fill
    // colour is 0x80000000.
    RenderFillRect(rect.left, rect.top, rect.right, rect.bottom, static_cast<uint32_t>(alpha) << 24, true);
}

uint32_t ReturnKeyUnchanged(uint32_t key) { return key; }
