/*
 * Works out what the soldier screen shows, without drawing anything. Load turns the previous
 * screen's mode and the given choices into a battle-group index, a side and a team, then rebuilds
 * the captions, the team lists and the cards from that group. Group and GroupSide look the group
 * up afresh on each call, so gs and bgIndex must be set before FillTeams or FillCards runs. After
 * a battle a card sets the soldier's battle record against his roster entry; otherwise the roster
 * entry supplies his values.
 */
#include "strategic/screens/SoldierModel.h"

#include <cstring>

#include "battle/units/RosterValues.h"
#include "battle/units/SoldierRules.h"
#include "state/BattleGroups.h"
#include "state/GameState.h"
#include "state/UnitStructure.h"
#include "strategic/screens/SoldierCards.h"
#include "data/DataTables.h"

namespace {
// The previous screen modes that choose what the screen shows.
constexpr int kFromDebrief = 11;
constexpr int kFromStrategic = 17;
constexpr int kFromBattleGroups = 18;
constexpr int kSlotsPerGroup = 7;
constexpr int kGroupSlots = kSoldierTeamGroups * kSlotsPerGroup;

// The name array may be filled to its last byte with no terminator, so the length is bounded by
// the array's size. A null node gives an empty caption.
std::string NameOf(const FormationNode* n) {
    return n != nullptr ? std::string(n->name, strnlen(n->name, sizeof n->name)) : std::string();
}

// The six award counts: the five decorations, then the wounds.
void Awards(const RosterSoldierData& d, int out[kSoldierAwards]) {
    for (int j = 0; j < 5; ++j) out[j] = d.awards[j];
    out[5] = d.wounds;
}

// The deeds in card order: D1, D4 + D5, D3, D2; then the counters C1, C2.
void Deeds(const RosterSoldierData& d, int out[kSoldierDeeds]) {
    const uint8_t* c = d.battleCounters;
    out[0] = c[0];
    // Two battle counters share this one deed: 3 and 2 give 5, which the card shows halved as
    // "2.5".
    out[1] = c[3] + c[4];
    out[2] = c[2];
    out[3] = c[1];
}
void Counters(const RosterSoldierData& d, int out[kSoldierCounters]) {
    out[0] = d.battleCounters[5];
    out[1] = d.battleCounters[6];
}
}  // namespace

void SoldierCardAttributes(const RosterSoldierData& d, int out[kSoldierAttributes]) {
    out[0] = d.morale;          // A5
    out[1] = d.combinedRating;  // A1
    out[2] = d.attributeB;      // A3
    out[3] = d.attributeA;      // A2
    out[4] = d.experience;      // A4
}

const BGROUP_data_class* SoldierModel::Group() const {
    return gs != nullptr ? gs->campaign.battleGroups.At(bgIndex) : nullptr;
}

// The side is used as an index into two-sided tables, so a side byte above 1 counts as no side,
// and FillCards then makes no cards.
int SoldierModel::GroupSide() const {
    const BGROUP_data_class* g = Group();
    return g != nullptr && g->side <= 1 ? g->side : -1;
}

// The side goes back to 255 before Load, because Load picks a side from the sources only while
// none is chosen. The group index and team are not reset here: a previous mode that Load doesn't
// know keeps them.
void SoldierModel::Enter(GameState* state, bool networkGame, int previousMode, const SoldierSources& sources) {
    gs = state;
    otherSideShown = !networkGame;
    afterBattle = false;
    shownSide = 255;
    Load(previousMode, sources);
}

void SoldierModel::Load(int previousMode, const SoldierSources& s) {
    const auto side01 = [](int side) { return side == 0 || side == 1; };
    switch (previousMode) {
        case kFromDebrief:
            // FlipSide sets the side before it loads again, so the test for 255 keeps the flipped
            // side from being overwritten by the local one.
            if (shownSide == 255) shownSide = static_cast<uint8_t>(s.localSide == 1 ? 1 : 0);
            bgIndex = shownSide <= 1 ? s.groupMainBG[shownSide] : -1;
            afterBattle = true;
            selectedTeam = 0;
            break;
        case kFromStrategic: {
            bgIndex = s.strategicBG;
            const int side = GroupSide();
            // Here the group decides the side, the reverse of the other two cases; a group without
            // a usable side leaves shownSide as it was.
            if (side >= 0) shownSide = static_cast<uint8_t>(side);
            selectedTeam = static_cast<int16_t>(s.strategicTeam);
            otherSideShown = false;
            break;
        }
        case kFromBattleGroups:
            if (shownSide == 255 && side01(s.groupShownSide)) shownSide = static_cast<uint8_t>(s.groupShownSide);
            bgIndex = shownSide <= 1 ? s.groupMainBG[shownSide] : -1;
            selectedTeam = static_cast<int16_t>(shownSide <= 1 ? s.groupLastTeam[shownSide] : -1);
            otherSideShown = false;
            break;
        default:
            break;
    }
    // -1 means that no team was chosen on the screen before; the first roster team stands in. The
    // debriefing case has already set 0.
    if (previousMode != kFromDebrief && selectedTeam < 0) selectedTeam = 0;
    const BGROUP_data_class* g = Group();
    rootName = NameOf(g != nullptr ? g->GetForceRoot() : nullptr);
    slotNames[0] = NameOf(g != nullptr ? g->GetSlotFormation(0) : nullptr);
    slotNames[1] = NameOf(g != nullptr ? g->GetSlotFormation(1) : nullptr);
    FillTeams();
    FillCards();
}

void SoldierModel::FlipSide(int previousMode, const SoldierSources& sources) {
    shownSide = shownSide == 0 ? 1 : 0;
    Load(previousMode, sources);
}

void SoldierModel::SelectTeam(int team) {
    selectedTeam = static_cast<int16_t>(team);
    FillCards();
}

void SoldierModel::FillTeams() {
    for (auto& list : teams) list.clear();
    const BGROUP_data_class* g = Group();
    if (g == nullptr) return;
    for (int slot = 0; slot < kGroupSlots; ++slot) {
        const int team = g->FindTeamBySlot(slot);
        if (team < 0) continue;
        // Seven slots make one formation group: slots 0 to 6 go to list 0, and slot 13 goes to
        // list 1 (13 / 7). Slots without a team are skipped, so a list's position is not the slot
        // number.
        teams[slot / kSlotsPerGroup].push_back({team, g->roster.TeamTypeId(team), slot});
    }
}

// The cards are cleared first, so a missing group, team or side leaves an empty list and not the
// previous team's soldiers.
void SoldierModel::FillCards() {
    cards.clear();
    const BGROUP_data_class* g = Group();
    const int side = GroupSide();
    const RosterTeamData* team = g != nullptr ? g->roster.TeamEntry(selectedTeam) : nullptr;
    if (team == nullptr || side < 0) return;
    int nation = -1, uniform = -1;
    // The type is checked against the side's table before it is read. A type, nation or style out
    // of range leaves -1, and the drawing code skips the pictures that depend on it.
    if (team->teamType >= 0 && team->teamType < TeamTypeCount(side)) {
        const TeamTypeRecord& type = TeamTypeAt(side, team->teamType);
        if (type.nation < kSoldierNations) nation = type.nation;
        if (type.style >= 0 && type.style < kSoldierUniforms) uniform = type.style;
    }
    for (int16_t member : team->members) {
        const RosterSoldierData* roster = g->roster.SoldierEntry(member);
        // The first member without a roster entry ends the team; later members are not looked at.
        if (roster == nullptr) break;
        // After a battle the card shows the battle's record; a soldier past
        // the record table's end has none and shows his roster entry unchanged.
        uint8_t flag = 0;
        const RosterSoldierData* record = afterBattle ? SideSoldierRecord(side, member, &flag) : nullptr;
        const bool compared = record != nullptr;
        const RosterSoldierData& shown = compared ? *record : *roster;
        SoldierCard card;
        card.soldier = member;
        card.name.assign(shown.name, strnlen(shown.name, sizeof shown.name));
        card.nation = nation;
        card.uniform = uniform;
        card.face = roster->teamSlot;
        card.status = SoldierStatusCode(shown.health, afterBattle, flag);
        int now[kSoldierAttributes], before[kSoldierAttributes];
        SoldierCardAttributes(shown, now);
        SoldierCardAttributes(*roster, before);
        for (int k = 0; k < kSoldierAttributes; ++k) {
            card.levels[k] = SoldierAttributeLevel(now[k]);
            // Levels are shown but raw values are compared, so a rise from 120 to 150 sets an up
            // arrow though both are level 1.
            card.differences[k] = compared ? now[k] - before[k] : 0;
        }
        int awardsNow[kSoldierAwards], awardsBefore[kSoldierAwards];
        Awards(shown, awardsNow);
        Awards(*roster, awardsBefore);
        for (int j = 0; j < kSoldierAwards; ++j) {
            card.awardTotals[j] = awardsNow[j];
            // After a battle only the gain counts: 3 now against 2 before gives 1. A soldier
            // without a battle record gets 0, since his value is subtracted from itself. Outside
            // that view the full count is shown. Deeds and counters follow the same rule.
            card.awards[j] = afterBattle ? awardsNow[j] - (compared ? awardsBefore[j] : awardsNow[j]) : awardsNow[j];
        }
        int deedsNow[kSoldierDeeds], deedsBefore[kSoldierDeeds];
        Deeds(shown, deedsNow);
        Deeds(*roster, deedsBefore);
        for (int j = 0; j < kSoldierDeeds; ++j)
            card.deeds[j] = afterBattle ? deedsNow[j] - (compared ? deedsBefore[j] : deedsNow[j]) : deedsNow[j];
        int countersNow[kSoldierCounters], countersBefore[kSoldierCounters];
        Counters(shown, countersNow);
        Counters(*roster, countersBefore);
        for (int j = 0; j < kSoldierCounters; ++j)
            card.counters[j] =
                afterBattle ? countersNow[j] - (compared ? countersBefore[j] : countersNow[j]) : countersNow[j];
        card.roleString = SoldierRoleString(shown.roleCode, side);
        card.weaponType = GetRosterSoldierWeaponType(side, g->roster, selectedTeam, member);
        cards.push_back(std::move(card));
    }
}
