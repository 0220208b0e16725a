#pragma once
// Drawing the night lights: the darkness overlay over the view, then each
// light's glow, placed by the view's origin (map pixels at its top-left).
class LightSourceList;
class LightSource;
struct GraphicsPort;

// At night (weather 6 or 7) the darkness overlay (frame 0 of image set 95,
// or the opaque black fill at alpha 96 without it), then every light. True
// when a light drew.
bool DrawLightSources(const LightSourceList& list, int weatherCode, int viewLeft, int viewTop, GraphicsPort* port);
// One light's glow: nothing (false) before its start, or with no updates
// left or size 0.
bool DrawLightSource(const LightSource& light, int time, int viewLeft, int viewTop);
