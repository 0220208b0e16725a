#pragma once
// The services of the battle units, simulation and AI that the map code calls.
#include "data/UnitClassRules.h"
#include "rules/AngleUtils.h"
#include "rules/GameRandom.h"
#include "rules/RulesArithmetic.h"
#include "data/UnitClasses.h"
