#pragma once
// What the front end asks of the battle view: the battle's text log, the map
// preview and three small drawing helpers. (A lesson starts through
// frontend/LessonStart.h.)
#include <cstdint>

#include "core/Rect.h"

struct GraphicsPort;

// Puts a line into the battle's text log (MessageLog.h): the next of its 13
// slots in rotation takes the text, the colour and the frame time. A text of
// 128 bytes or more, or a line while no battle's text log is made, is dropped.
void AddTextLogLine(const char* text, int paletteColour);
// Loads campaign map `map`'s minimap picture into the port, fitted into
// `rect` with one scale that keeps its aspect (the rectangle shrunk and
// centred to match; its corner to outX, outY). False when the map has no name
// or its picture cannot be loaded (battle/view/MapPictures.h).
bool LoadMinimapFitted(GraphicsPort* port, int map, Rect* rect, int* outX, int* outY, float* outScale);

// A graphics port over a new off-screen surface of the rectangle's size; null on failure.
GraphicsPort* NewPortOfDepth(const Rect& rect, int bitsPerPixel);
// The alpha of a shading level: 128, 192, 224 or 255 for levels 0 to 3 (255 above).
int PortShadeAlpha(int level);
// Draws the port's surface stretched over the rectangle at the level's
// alpha; a port without a surface (or none) lays black at that alpha.
void DrawPortShaded(GraphicsPort* port, const Rect& rect, int level);
// The chat input's key filter: the key as it came.
uint32_t ReturnKeyUnchanged(uint32_t key);
