#pragma once
// The services of the battle units, simulation and AI that the map code calls.
#include "battle/ai/UnitClassRules.h"
#include "battle/sim/AngleUtils.h"
#include "battle/sim/GameRandom.h"
#include "battle/sim/RulesArithmetic.h"
#include "battle/units/UnitClasses.h"
