#pragma once
// Shots: what a performed FIRE does.
struct BattleSoldier;

// Resolves one performed FIRE of the soldier's action slot with the rounds
// fired; called only by PerformAction. Pending: the shots are not resolved
// yet, so a FIRE does only its own ammunition arithmetic.
void ResolveFireAction(BattleSoldier& soldier, int slot, int rounds);
