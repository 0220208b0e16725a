#pragma once
// A battle of command teams for the fire allocation, fire marks and spotting
// tests: a 30 x 30 tile map (10 x 10 macro cells, fresh cell records: every
// exposure 0 and no cell seeing another), the team state codes (a non-zero
// code: the enemy sees the team) from a set of serials, and the teams' fire
// effects from the real TeamFireEffect.
//
// A command team starts without a battle team. Its fire is then the map's
// exposure estimate (at most 20; 20 on this open map within 75 elements).
// The probe (`fire`) gives a team a battle team of the world's (a rifle
// squad of its side, five soldiers with rifles and grenades, experience 1024
// so that its fire reaches every effect across the map) and sets the
// real state that gives a wanted effect, each of them one of the values a
// fire effect can take (0, 7, 13, 20, 26, 33, 39, 45, 52, 58, 64, 71, 77, 84,
// 90, 97, 103, 110, 116, 122, 127):
//  - on a team: the target's protection toward the shooter (protection A of
//    that direction, B out of reach, so the squad's doubled firepower is
//    scaled by (512 - A) / 512); a team armed as a target has protection 512
//    (effect 0) toward every direction nobody set;
//  - on a place or a marker: the shooter's soldiers' experience (the sum of
//    their best firepower at that range; 0 fires with effect 0).
// Each setting checks the effect it made with TeamFireEffect.
#include <set>
#include <vector>

#include "../BattleFixture.h"
#include "battle/ai/tick/CommandLayerServices.h"
#include "battle/units/CommandTeams.h"

namespace firetest {

class SeenSimServices : public UnitSimServices {
public:
    std::set<int> seen;  // serials whose state code is 1
    int GetTeamStateCode(const CommandTeam& team) override { return seen.count(team.serial) != 0 ? 1 : 0; }
};

struct FireWorld;

// The shooter's fire effect from `from` on the target at `at` becomes
// `value`: both have battle teams, the target's a foot team; its protection
// B is put out of reach of every attack value and its protection A toward
// the shooter raised until the squad's doubled firepower, scaled by
// (512 - A) / 512, gives the value.
void SetFireEffectByProtection(CommandTeam* shooter, const MapPosition& from, CommandTeam* target,
                               const MapPosition& at, int value);

class FireProbe {
public:
    explicit FireProbe(FireWorld& world) : w_(world) {}
    // Gives the team a battle team (once); the battle team.
    BattleTeam& Arm(CommandTeam* t);
    // The shooter's effect on the target team, where both stand (or from
    // `from` on the target at `at`), becomes `value`. A second shooter in the
    // same direction from the target must want the same value.
    void Set(CommandTeam* shooter, CommandTeam* target, int value);
    void SetAt(CommandTeam* shooter, const MapPosition& from, CommandTeam* target, const MapPosition& at, int value);
    // The shooter's effect on a place of the class (no team there, or a
    // marker) at `at` becomes `value`.
    void SetOnPlace(CommandTeam* shooter, int targetClass, const MapPosition& at, int value);
    // The team's soldiers have no experience: its fire has effect 0 on
    // every team and place.
    void Silence(CommandTeam* t);

private:
    FireWorld& w_;
    std::vector<BattleTeam*> free_[2];
};

struct FireWorld {
    battletest::BattleFixture f{30, 30};
    CommandLayerOrderServices orders;
    SeenSimServices sim;
    FireProbe fire{*this};

    FireWorld();
    ~FireWorld();
    // A team at the centre of cell (column, row): real (no battle team) or a
    // marker, controller 0, reporting 0, not movable (no sight test in the
    // fire allocation).
    CommandTeam* Team(int side, int commandClass, int column, int row, bool real = true);
    static MapPosition Cell(int column, int row, int sub = -1);
    // The two cells see each other in all four sets.
    static void SeeBoth(const MapPosition& a, const MapPosition& b);
};

// The fire effect values, in order.
inline constexpr int kFireEffectValues[21] = {0,  7,  13, 20, 26, 33, 39,  45,  52,  58, 64,
                                              71, 77, 84, 90, 97, 103, 110, 116, 122, 127};

}  // namespace firetest
