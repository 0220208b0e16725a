#pragma once
// The one check of a roster's cross-references, run by tests after every
// operation and by the saved-block reader before it trusts a block.
#include <string>

class Roster;

// True when: no entry is null; record k of each vector carries index k; the
// roster holds at most 128 vehicles; every member value of every team is -1 or
// a soldier index, and no soldier is listed twice (in one team or in two);
// every team's vehicle is 255 or a vehicle index used by no other team; every
// formationId is -1 or has a team number (non-zero low byte). On a failure
// *why (when given) names the first broken rule.
bool CheckRosterInvariants(const Roster& roster, std::string* why);
