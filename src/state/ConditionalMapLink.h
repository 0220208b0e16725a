#pragma once
// A conditional map connection of Campaign.txt.
#include <cstdint>
#include <cstdio>

struct ConditionalMapLink {
    int16_t entryIndex = 0;
    int16_t type = 0;    // 1 or 2; 0 unused
    int16_t state = 0;
    uint8_t mapA = 255;
    uint8_t mapB = 255;
};

// Type and state 0, both maps 255; the entry index is kept.
void ConditionalMapLinkReset(ConditionalMapLink* link);
// Stores the index, then reads one line "type, map A, map B". False when a
// field is missing, the type is not 1 or 2 or a map is outside 0..63; at end
// of file the link is left as it was and the entry counts as read.
bool ConditionalMapLinkRead(ConditionalMapLink* link, int entryIndex, FILE* file);
void ConditionalMapLinkCopyFrom(ConditionalMapLink* destination, const ConditionalMapLink& source);
