#pragma once
// The contact grid: per side, per team, one entry for every enemy team.
#include <cstdint>

struct ContactGrid {};
