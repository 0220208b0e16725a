#pragma once
// The rules of the soldier screen without its gadgets: which battle group,
// side and team it shows (chosen by the screen it was entered from), the
// teams of the group's three formation groups, and one card per soldier of
// the chosen team with every value the card draws. Right after a battle
// the cards show what the battle changed: each soldier's battle record (the
// after-battle table of SoldierRules.h) against his roster entry. The screen
// (SoldierScreen.h) draws this model; tests drive it undrawn.
#include <cstdint>
#include <string>
#include <vector>

class GameState;
class BGROUP_data_class;
struct RosterSoldierData;

inline constexpr int kSoldierScreenMode = 15;
inline constexpr int kSoldierAttributes = 5;
inline constexpr int kSoldierAwards = 6;
inline constexpr int kSoldierDeeds = 4;
inline constexpr int kSoldierCounters = 2;
// The award sets 155 + nation end below the status set 163: nations 0..7.
inline constexpr int kSoldierNations = 8;
inline constexpr int kSoldierUniforms = 4;
inline constexpr int kSoldierTeamGroups = 3;

// One soldier's card. Values that would pick a picture or a text are
// bounded here: -1 means "draw nothing".
struct SoldierCard {
    int16_t soldier = -1;         // roster soldier index
    std::string name;
    int nation = -1;              // the team type's, 0..7
    int uniform = -1;             // the team type's style, 0..3
    int face = -1;                // the portrait's frame (not yet checked against the set)
    int status = -1;              // -1 or 0..4, the status picture's frame
    int levels[kSoldierAttributes] = {-1, -1, -1, -1, -1};  // A5, A1, A3, A2, A4
    int32_t differences[kSoldierAttributes + 1] = {};      // record - roster; the sixth stays 0
    int awards[kSoldierAwards] = {};       // the count shown (after a battle: record - roster)
    int awardTotals[kSoldierAwards] = {};  // the shown record's own count
    int deeds[kSoldierDeeds] = {};         // D1, D4 + D5, D3, D2 (after a battle: record - roster)
    int counters[kSoldierCounters] = {};   // C1, C2 (likewise)
    int roleString = 0;                    // string id of the role text
    int weaponType = -1;                   // the weapon served, -1 none
};

struct SoldierTeamIcon {
    int team = -1;      // roster team index
    int teamType = -1;  // row of the side's team-type table
    int slot = -1;      // battle-group slot 0..20
};

// What the screens the soldier screen is entered from have chosen. The
// screen reads it from the battle-group and strategic screens; tests set it.
struct SoldierSources {
    int localSide = 0;
    // The battle-group screen: its shown side, both sides' main BGs and each
    // side's last selected team (-1 none).
    int groupShownSide = -1;
    int groupMainBG[2] = {-1, -1};
    int groupLastTeam[2] = {-1, -1};
    // The strategic screen: its selected BG and the roster team chosen by a
    // press on the BG's roster cell.
    int strategicBG = -1;
    int strategicTeam = -1;
};

class SoldierModel {
public:
    GameState* gs = nullptr;
    uint8_t shownSide = 255;  // 255 until chosen
    int32_t bgIndex = -1;
    int16_t selectedTeam = -1;
    bool afterBattle = false;
    bool otherSideShown = true;  // gadget 1

    std::string rootName, slotNames[2];
    std::vector<SoldierTeamIcon> teams[kSoldierTeamGroups];
    std::vector<SoldierCard> cards;

    // Entry: the after-battle view off, no side, then a load by the previous
    // screen mode; the other-side button hidden in network games.
    void Enter(GameState* state, bool networkGame, int previousMode, const SoldierSources& sources);
    // Chooses group, side and team by the previous screen mode (11 after a
    // battle, 17 the strategic screen, 18 the battle-group screen; any other
    // keeps the last load's), then the captions, teams and cards.
    void Load(int previousMode, const SoldierSources& sources);
    // The other-side button: the shown side flips between 0 and 1 and the
    // screen loads again.
    void FlipSide(int previousMode, const SoldierSources& sources);
    // A press on a team icon.
    void SelectTeam(int team);

    // The shown group (null when the index names none).
    const BGROUP_data_class* Group() const;
    // The group's side, 0 or 1 (-1 without a group or with another side byte).
    int GroupSide() const;
    void FillTeams();
    void FillCards();
};

// The five rated attributes in card order: A5, A1, A3, A2, A4.
void SoldierCardAttributes(const RosterSoldierData& d, int out[kSoldierAttributes]);
