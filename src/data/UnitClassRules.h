#pragma once
// Unit class tests of the orders and battle AI.

// Whether a team class is a vehicle class (8..13 or 18..20).
bool IsVehicleClass(int teamClass);
