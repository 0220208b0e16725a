/*
 * Maps a port to its own surface, or to null, which a kPortNoSurface port also gets.
 */
#include "ui/UiDraw.h"

#include "gfx/GraphicsPort.h"

GlueSurface* UiDrawTarget(GraphicsPort* port) {
    if (port == nullptr || port->kind == kPortBackBuffer || port->kind == kPortNoSurface) return nullptr;
    return &port->surface;
}
