/*
 * Decides what the local player is shown of the battle's units, and adds the name label of the
 * team under the pointer. A null unit is refused first, then the local side's own rights and
 * options are asked, and the sighting value decides what is left. The thresholds rise: in battle a
 * sighting of 1 shows a team that is still present, 3 adds its label and 4 its info panel. The
 * hooks installed at the end let the view and the vehicle marks reach the same tests, so they must
 * be installed before drawing goes through them.
 */
#include "battle/view/Visibility.h"

#include <string>

#include "battle/units/BattleRecords.h"
#include "battle/units/TeamRules.h"
#include "battle/view/BattleScreen.h"
#include "battle/view/OverlayCompositor.h"
#include "battle/view/Picking.h"
#include "battle/view/Roofs.h"
#include "battle/view/ScenePools.h"
#include "battle/view/SoldierSprites.h"
#include "battle/view/VehicleMarks.h"
#include "battle/view/ViewHooks.h"
#include "core/ResourceLibrary.h"
#include "core/Settings.h"
#include "data/DataTables.h"
#include "gfx/Drawing.h"

namespace {

constexpr int kFirstFallAnimation = 84;
constexpr int kLastFallAnimation = 95;

// The pointed-team label.
constexpr int kLabelMeasureSize = 12;
constexpr int kLabelHeight = 12;
constexpr int kLabelTextSize = 10;
constexpr int kLabelAbove = 20;       // the box's bottom above the centre
constexpr int kLabelBelow = 10;       // or below it, near the view's top edge
constexpr int kLabelTopRoom = 14;
constexpr int kBlinkColour = 3;
constexpr int kSteadyColour = 212;
constexpr int kNotMovableString = 19603;
constexpr int kNotMovableColour = 24;
constexpr int kNotMovableDrop = 12;
constexpr int kRiderIndent = 12;
constexpr int kRiderStep = 10;
constexpr int kRiderTextSize = 8;
constexpr int kNameBytes = 28;

// Counts calls of PointedTeamLabel, including those that add no label, so the blink does not
// restart when the pointer moves to another team.
int gLabelCounter = 0;

const UnitsBattleState& Battle() { return CurrentBattleUnits().battle; }

bool IsLocal(int side) { return side == Battle().localSide; }

// A soldier without a sprite, or whose sprite has no body animation, counts as not falling. Both
// limits are inside the range: 84 and 95 pass, 96 does not.
bool FallAnimationPlays(const BattleSoldier& soldier) {
    const SpriteObject* sprite = GetSoldierSprite(soldier.id, soldier.side);
    if (sprite == nullptr || sprite->body.first == nullptr) return false;
    const int id = sprite->body.first->animationId;
    return id >= kFirstFallAnimation && id <= kLastFallAnimation;
}

bool ShownForMarks(const BattleTeam& team) { return IsTeamShownToPlayer(&team); }

const BattleTeam* PointedForHooks() { return GetPointedTeam(); }

void RoofCoverForHooks() { UpdateUnitRoofCover(true); }

}  // namespace

bool LocalSideSeesEnemy() { return SeesEnemyUnitsLocal(); }

bool LocalSideFullInfo() {
    const int local = Battle().localSide;
    // The side is tested first because it is the index into fullInfo; with a local side other than
    // 0 or 1 the option reads as off.
    return IsPlayableSide(local) && Battle().fullInfo[local];
}

bool IsPlayableSide(int side) { return side == 0 || side == 1; }

// A team is gone when it has members and every one of them has left the map
// (kinds 7 and 8).
bool IsTeamGone(const BattleTeam& team) {
    bool any = false;
    for (int slot = 0; slot < kMemberSlots; ++slot) {
        const BattleSoldier* s = MemberAt(team, slot);
        // Empty slots and members of no kind are passed over, so a team with nobody in it leaves
        // any false and is not reported as gone.
        if (s == nullptr || s->kind == kKindNone) continue;
        if (s->kind != kKindGone && s->kind != kKindPrisoner) return false;
        any = true;
    }
    return any;
}

bool IsTeamShownToPlayer(const BattleTeam* team) {
    if (team == nullptr || team->status == kTeamEliminated) return false;
    // A team whose members have all left still counts while it has a vehicle. IsTeamLabelShown
    // makes no such exception, so that team can be drawn without a label.
    if (TeamVehicleIndex(*team) == -1 && IsTeamGone(*team)) return false;
    if (IsLocal(team->side) || team->status == kTeamSurrendered || LocalSideSeesEnemy()) return true;
    return SightingValue(team->spotted) > 0;
}

bool IsSoldierShownToPlayer(const BattleSoldier* soldier) {
    if (soldier == nullptr || soldier->kind == kKindGone || soldier->kind == kKindPrisoner) return false;
    if (soldier->health < kHealthIncapacitated) {
        if (!IsLocal(soldier->side)) return LocalSideSeesEnemy() || SightingValue(soldier->spotted) > 0;
        // An own soldier who surrendered disappears once lastTargetTeam holds a team; with -1
        // there he is still shown.
        return !(soldier->kind == kKindSurrendered && soldier->lastTargetTeam != -1);
    }
    // Casualties of both sides end here, and neither the side nor the sighting value is asked.
    return FallAnimationPlays(*soldier) && GetSettingBool(kSetDrawKIA);
}

bool IsTeamLabelShown(const BattleTeam* team) {
    if (team == nullptr || IsTeamGone(*team)) return false;
    if (IsLocal(team->side) || LocalSideSeesEnemy()) return true;
    if (!Battle().battlePhase) return false;
    return SightingValue(team->spotted) >= 3;
}

bool IsTeamInfoShown(const BattleTeam* team) {
    if (team == nullptr) return false;
    if (IsLocal(team->side) || LocalSideFullInfo()) return true;
    return Battle().battlePhase && SightingValue(team->spotted) >= 4;
}

// --- the pointed-team label --------------------------------------------------------------

namespace {

// A name field cut to its length (names from rosters and saves may fill it).
std::string NameOf(const char* field, size_t size) {
    // The length limit is tested before the character is read, so a field filled to its last byte
    // without a terminating NUL is not overrun.
    size_t n = 0;
    while (n < size && field[n] != '\0') ++n;
    return std::string(field, n);
}

// The name the other side sees: the team's generic name, else its team
// type's first name.
std::string GenericNameOf(const BattleTeam& team) {
    std::string name = NameOf(team.genericName, sizeof team.genericName);
    // The team type is range-checked because it indexes the side's type table; with an empty
    // generic name and a type outside the table the result stays empty.
    if (name.empty() && team.data.teamType >= 0 && team.data.teamType < TeamTypeCount(team.side))
        name = NameOf(TeamTypeAt(team.side, team.data.teamType).shortName, kNameBytes);
    return name;
}

int LabelWidth(const std::string& text) {
    Rect r{0, 0, 0, 0};
    if (text.empty() || !MeasureFontText(&r, text.c_str(), -1, kLabelMeasureSize, true, 0)) return 0;
    return RectWidth(r);
}

}  // namespace

void PointedTeamLabel() {
    ++gLabelCounter;
    const BattleTeam* team = GetPointedTeam();
    if (team == nullptr || !IsTeamLabelShown(team)) return;
    const bool own = IsLocal(team->side);
    const std::string text = own ? NameOf(team->displayName, kNameBytes) : GenericNameOf(*team);
    const int w = LabelWidth(text);
    ViewPoint centre;
    // Without a centre there is no place to anchor the box, so the label is skipped for this call,
    // though the counter has already advanced.
    if (!GetTeamCentre(team, &centre)) return;
    const Rect& view = GetViewState().viewMap;
    Rect box;
    box.left = centre.x - w / 2;
    box.right = box.left + w;
    // With the view's top at 100, a centre at y 200 puts the bottom at 180 and the top at 168. A
    // centre at 110 fails the test (100 is not below 96), so the bottom goes to 120 instead.
    box.bottom = view.top < centre.y - kLabelTopRoom ? centre.y - kLabelAbove : centre.y + kLabelBelow;
    box.top = box.bottom - kLabelHeight;
    Rect placed;
    if (!FitRectInside(view, box, &placed)) return;
    // Counter values 1 to 15 give the steady colour, 16 to 31 the blinking one, and 32 starts over
    // with the steady one.
    const int colour = gLabelCounter % 32 > 15 ? kBlinkColour : kSteadyColour;
    AddTextItem(0, placed.left, placed.bottom, text.c_str(), kLabelTextSize, colour);
    if (!Battle().battlePhase) {
        if (!own) return;
        if (team->notMovable != 0)
            AddTextItem(0, placed.left, placed.bottom + kNotMovableDrop, GetStringRef(kNotMovableString),
                        kLabelTextSize, kNotMovableColour);
    }
    if (!own) return;
    // The teams riding along, each named once in member order.
    int listed[kMemberSlots];
    int count = 0;
    for (int slot = 0; slot < kMemberSlots; ++slot) {
        const BattleSoldier* s = MemberAt(*team, slot);
        if (s == nullptr || s->homeTeam < 0) continue;
        bool seen = false;
        for (int i = 0; i < count && !seen; ++i) seen = listed[i] == s->homeTeam;
        if (seen) continue;
        // A slot adds at most one entry, so the array cannot overflow. The count advances before
        // the team is looked up, so a home team that is not found leaves its line blank: the
        // second distinct team stands 20 below the label either way.
        listed[count++] = s->homeTeam;
        const BattleTeam* home = FindTeam(team->side, s->homeTeam);
        if (home == nullptr) continue;
        AddTextItem(0, placed.left + kRiderIndent, placed.bottom + kRiderStep * count,
                    NameOf(home->displayName, kNameBytes).c_str(), kRiderTextSize, colour);
    }
}

void SetPointedLabelCounter(int counter) { gLabelCounter = counter; }

// --- hooks -------------------------------------------------------------------------------

void InstallVisibilityAndPickingHooks() {
    // The struct keyword selects the type even where a function of the same name is in scope.
    struct ViewHooks view;
    view.teamUnderPointer = PointedForHooks;
    view.roofCoverPass = RoofCoverForHooks;
    InstallViewHooks(view);
    VehicleMarkHooks marks;
    marks.isTeamShownToPlayer = ShownForMarks;
    InstallVehicleMarkHooks(marks);
}
