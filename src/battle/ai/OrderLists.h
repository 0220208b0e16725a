#pragma once
// The four order-node lists of the command layer (submitted, active and two more).

// Allocates the lists (game initialisation); a second call keeps the first.
void CreateOrderLists();
// Clears and frees them (shutdown); tolerates lists never made.
void FreeOrderLists();
bool OrderListsExist();
