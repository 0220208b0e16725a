#pragma once
// The rule side of the battle's notices that the unit rules send: what a
// notice changes in the battle records, the drop rules of the team radio, the
// voice-cue table, and the visibility of teams and soldiers to a side. Each
// function does its own state change first and then hands the notice to the
// installed sink (BattleEvents, UnitHooks.h), so the battle's state never
// depends on the sink. The simulation's own notices are in
// battle/sim/Notifications.h, which includes this header.
#include <cstdint>

#include "battle/units/UnitHooks.h"

struct BattleSoldier;
struct BattleTeam;
struct BattleVehicle;

// --- team radio and voice cues --------------------------------------------------------

// A team's radio message: dropped for a team of status 1 (a detached single
// soldier) and during deployment (the battle-phase flag clear); otherwise
// the sink's RadioMessage with the text, the kind (-1..4) and the voice cue.
void TeamRadioMessage(const BattleTeam& team, const BattleText& text, int kind, int cue);

// The sample of the nation's voice bank that a cue plays; -1 for a cue that
// plays nothing (45, and any number outside 0..51).
int VoiceCueSample(int cue);
// Plays the cue's sample for the team (the sink's PlayVoiceSample); nothing
// for a cue without a sample.
void PlayVoiceCue(int cue, const BattleTeam& team);

// --- notices that change the records ---------------------------------------------------

// A soldier's casualty notice. Unless the soldier's team is a crew-inside
// vehicle team (class 1, 2 or 22..38 with its vehicle): for a previous
// health below 3 the team's command team notes a report (the AI's
// NoteTeamReport), then the sink shows the casualty.
void NotifySoldierCasualty(const BattleSoldier& soldier, int previousHealth, int32_t clock, int notice);

// The vehicle's owning team's command team takes the direction nearest to
// the hull facing; then the sink sends the vehicle.
void SyncVehicleToCommandTeam(const BattleVehicle& vehicle);

// The damage flag logged for the vehicle when the damage value is above its
// present damage bits.
void LogVehicleDamageIfWorse(const BattleVehicle& vehicle, int damage);

// Class 12 or 39 (the teams that announce a class change).
bool IsTeamClass12Or39(int teamClass);
// A team of class 12 or 39 first sends itself radio 28457 (kind 2, no cue);
// the class is set; its command team gets class 17 for a new class 0 or 40,
// else 1; the team's soldier pictures are refreshed.
void ChangeTeamClass(BattleTeam& team, int teamClass);

// --- visibility -----------------------------------------------------------------------

// Whether a side may see a team: false without a team or for a side other
// than 0 and 1. The side's own team unless surrendered (2) or eliminated (4);
// an enemy team when the side's see-enemy option holds after deployment or
// reveal-all is set, else when it is spotted (level 1 or more) or has
// surrendered.
bool IsTeamVisibleToSide(const BattleTeam* team, int side);
// Whether a side may see a soldier: its own soldiers of a kind below 6; an
// enemy soldier under the same options, else when spotted.
bool IsSoldierVisibleToSide(const BattleSoldier* soldier, int side);
