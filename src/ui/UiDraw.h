#pragma once
// Where the interface draws: the drawing layer's target for a port.
struct GraphicsPort;
struct GlueSurface;

// The back buffer (null target) for a null port or a port over the back
// buffer; else the port's own surface.
GlueSurface* UiDrawTarget(GraphicsPort* port);
