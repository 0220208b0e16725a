/*
 * Darkens the view in weather 6 and 7, then draws the glows, so that they lie over the darkness.
 * The lights themselves are drawn in any weather.
 */
#include "battle/view/LightDrawing.h"

#include "battle/map/LightSourceList.h"
#include "gfx/Drawing.h"
#include "gfx/GraphicsPort.h"
#include "ui/GadgetBank.h"

bool DrawLightSource(const LightSource& light, int time, int viewLeft, int viewTop) {
    if (time < light.startTime || light.remaining == 0 || light.size == 0) return false;
    RenderTexture* texture = nullptr;
    if (light.type == 1 || light.type == 3) texture = GetGadgetFrameTexture(97, 0);
    else if (light.type == 2) texture = GetGadgetFrameTexture(96, 0);
    // Types other than 1, 2 and 3 have no texture, so they take the alpha of 32 as well.
    const uint8_t alpha = texture != nullptr ? 0 : 32;
    return DrawRadialSpot(light.x - viewLeft, light.y - viewTop, light.size, light.type, texture, alpha);
}

bool DrawLightSources(const LightSourceList& list, int weatherCode, int viewLeft, int viewTop, GraphicsPort* port) {
    if (weatherCode == 6 || weatherCode == 7) {
        RenderTexture* dark = GetGadgetFrameTexture(95, 0);
        const Rect rect = port != nullptr ? port->portRect : Rect{};
        DrawTextureScaled256(port != nullptr ? &port->surface : nullptr, &rect, dark, dark != nullptr ? 0 : 96);
    }
    bool drew = false;
    for (int i = 0; i < list.count; ++i) {
        const LightSource* light = list.items[static_cast<size_t>(i)].get();
        // The list's last update is the clock for each start time. The result only records a
        // success; the loop still goes on to the remaining lights.
        if (light != nullptr && DrawLightSource(*light, list.lastUpdate, viewLeft, viewTop)) drew = true;
    }
    return drew;
}
