#pragma once
// The battle's light sources (fires, flares, night lights).

// Clears and frees the list when it exists (shutdown).
void FreeLightSourceList();
