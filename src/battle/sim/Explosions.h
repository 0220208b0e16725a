#pragma once
// Rounds that land on the map: blasts, smoke and delayed explosions.
#include <cstdint>

struct BattleSoldier;

// Fires a round of the weapon instance at a tile element: true when the round
// was handled here (a blast or a smoke cloud). Mode 1 moves the point one
// element on in the direction of fire first (not for mortars). `shooter` may
// be null; `resultCounter` may be null. Pending: no round is handled yet.
bool FireRoundAtTile(int weaponInstance, int range, int kind, int direction, int tile, int element, int mode,
                     BattleSoldier* shooter, int* resultCounter, int32_t time, int extra);
