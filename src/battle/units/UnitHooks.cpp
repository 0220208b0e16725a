/*
 * Holds the battle unit hooks in force as one set of seven interface pointers, along with those
 * default behaviours that need real logic. The set starts on static default objects.
 * InstallUnitHooks swaps in the pointers it is given, ResetUnitHooks goes back to the defaults,
 * and the accessor functions dereference whatever is set at the moment of the call. Defaults reach
 * other hooks through those accessors or through virtual calls, so a layer that overrides one
 * small method is also reached from the larger default ones.
 */
#include "battle/units/UnitHooks.h"

#include "battle/map/BattleMap.h"
#include "battle/map/MapGeometry.h"
#include "battle/map/TileQueries.h"
#include "battle/units/BattleRecords.h"
#include "battle/units/CommandTeams.h"
#include "battle/units/TeamEngagement.h"
#include "battle/units/TeamPlacement.h"
#include "battle/units/TeamRules.h"
#include "battle/units/VehicleGround.h"
#include "core/ResourceLibrary.h"

// --- least behaviours with logic ----------------------------------------------------

int UnitViewHooks::UpdateTeamAfterMove(BattleTeam& team, int tile, int element) {
    // The team is lifted off before it is placed, so its own members do not count as occupants
    // while a new place is sought.
    RemoveTeamFromMap(team);
    const int result = PlaceTeamAt(&team, tile, element, false);
    // Both refreshes are virtual and run whatever the placement result was, so a view can override
    // just these two and keep this sequence.
    RefreshVehicleSprite(team);
    RefreshTeamSoldierSprites(team);
    return result;
}

bool UnitViewHooks::VehicleSpriteTile(const BattleVehicle& vehicle, int* tile, int* element) {
    // A tile has elements 0 to 15. The outputs are written only after this check, so on false the
    // caller's values are unchanged.
    if (!IsTileOnMap(vehicle.tile) || vehicle.element > 15) return false;
    *tile = vehicle.tile;
    *element = vehicle.element;
    return true;
}

std::string UnitSoundHooks::Text(int stringId, std::initializer_list<FormatArg> args) {
    // An id with no string ends here as an empty text, before the arguments reach the formatter.
    if (!HasStringRef(stringId)) return std::string();
    return FormatStringRef(stringId, args);
}

// Converts the arguments into a fixed array, then picks the call by count, because the length of
// an initializer list is fixed in the source. A text with the arguments "A" and 3 has n = 2 and
// passes a[0] and a[1].
std::string FormatBattleText(const BattleText& text) {
    const size_t n = text.args.size();
    // This keeps the writes to a[] in bounds and means that the default case below is exactly four
    // arguments.
    if (n > static_cast<size_t>(kMaxBattleTextArgs)) return std::string();
    FormatArg a[kMaxBattleTextArgs] = {0, 0, 0, 0};
    for (size_t i = 0; i < n; ++i) {
        const BattleTextArg& x = text.args[i];
        a[i] = x.isText ? FormatArg(x.text) : FormatArg(static_cast<long long>(x.number));
    }
    UnitSoundHooks& s = SoundHooks();
    switch (n) {
        case 0: return s.Text(text.id, {});
        case 1: return s.Text(text.id, {a[0]});
        case 2: return s.Text(text.id, {a[0], a[1]});
        case 3: return s.Text(text.id, {a[0], a[1], a[2]});
        default: return s.Text(text.id, {a[0], a[1], a[2], a[3]});
    }
}

void UnitOrderServices::SetTeamMoveRate(BattleTeam& team, int rate) { SetCommandTeamMoveRate(team.commandTeam, rate); }

void UnitSimServices::NotifyVehicleHit(const BattleVehicle& vehicle, int mount, int effect) {
    Events().NotifyVehicleState(vehicle, mount, effect, -1);
}

std::unique_ptr<PathPlannerRecord> UnitOrderServices::MakePathPlanner() { return std::make_unique<PathPlannerRecord>(); }

void UnitOrderServices::ClearCommandOrderChain(CommandTeam& team, int code) {
    // The chain is detached first, so a ReleaseCommandOrderRoute override already sees the team
    // with no queued orders.
    std::unique_ptr<CommandOrder> order = std::move(team.queuedOrder);
    while (order) {
        ReleaseCommandOrderRoute(*order, code);
        // The move takes next out of the old order before that order is freed. For a chain A, B, C
        // this reports and frees A, then B, then C, without nested destructor calls.
        order = std::move(order->next);
    }
}

bool UnitOrderServices::CanCommandTeamFireSmoke(const CommandTeam& team) {
    // The order of the tests matters: the battle team is dereferenced only once it is known to
    // exist.
    return team.real != 0 && team.battleTeam != nullptr && CanTeamFireSmoke(*team.battleTeam, -1);
}

int UnitAIServices::ChooseSoldierPosture(const BattleSoldier& s) { return s.posture; }

void UnitAIServices::StartPostureChange(BattleSoldier& s, int posture) {
    // The range is checked before the narrowing cast; otherwise 256 would become posture 0. Other
    // values leave the posture as it was.
    if (posture >= 0 && posture <= 2) s.posture = static_cast<uint8_t>(posture);
}

void UnitAIServices::StartRestAction(BattleSoldier& s, int slot) {
    if (slot < 0 || slot > 1) return;
    ActionSlot& a = s.slots[slot];
    a.code = SOL_ACT_REST;
    a.duration = 0;
    a.elapsed = 0;
    // Counts a start even if the slot was already resting, so a repeated REST still shows as a
    // change. The slot's target, facing and argument keep their old values.
    ++a.changeCount;
}

int UnitAIServices::NearestEnemyCellDirection(int, int, int side) { return SideEntryDirection(side); }

namespace {
// Whether a soldier may stand on the element: some posture can be taken on
// it and nobody stands there (the soldier being placed is off the map).
bool SoldierMayStand(int tile, int element) {
    const MapElementType& type = TileElementType(tile, element);
    // A cost of 0 marks a posture that cannot be taken here, so costs of 0, 0 and 5 still let the
    // soldier in.
    if (type.footCost[0] == 0 && type.footCost[1] == 0 && type.footCost[2] == 0) return false;
    return GetOccupancyExceptSelf(tile, element, -1, -1, false) == 0;
}
}  // namespace

// Takes the first place that fits and returns 1; candidates are not scored against each other.
// With both a soldier and a vehicle given, the soldier's test decides.
int UnitAIServices::ChooseBestPosition(BattleTeam& team, BattleSoldier* soldier, BattleVehicle* vehicle, int* tile,
                                       int* element, int) {
    (void)team;
    if (!IsTileOnMap(*tile) || (soldier == nullptr && vehicle == nullptr)) return 0;
    const int centre = *tile;
    const int asked = ElementOrCentre(*element);
    const int width = CurrentBattleMap().width, height = CurrentBattleMap().height;
    // Worked out once, so a vehicle is tried with its present heading at each candidate place.
    const int octant = vehicle != nullptr ? HullOctant(*vehicle) : 0;
    auto fits = [&](int t, int e) {
        if (soldier != nullptr) return SoldierMayStand(t, e);
        return CanVehicleStandAt(*vehicle, t, e, octant, nullptr, nullptr);
    };
    auto take = [&](int t, int e) {
        *tile = t;
        *element = e;
        return 1;
    };
    if (fits(centre, asked)) return take(centre, asked);
    for (int e = 0; e < 16; ++e)
        if (e != asked && fits(centre, e)) return take(centre, e);
    // Tile numbers run row by row. With width 40, tile 85 is column 5, row 2; a step of (-1, 1)
    // gives (4, 3), which is tile 124.
    const int cx = centre % width, cy = centre / width;
    for (int r = 1; r <= 5; ++r) {
        const SquareRing& ring = SquareRings[r];
        for (int i = 0; i < ring.count; ++i) {
            const int x = cx + ring.steps[i].dx, y = cy + ring.steps[i].dy;
            // Column and row are tested before they are joined into a tile number. With width 40,
            // column -1 of row 3 would become 119, a valid tile at the far end of row 2.
            if (x < 0 || y < 0 || x >= width || y >= height) continue;
            const int t = y * width + x;
            for (int e = 0; e < 16; ++e)
                if (fits(t, e)) return take(t, e);
        }
    }
    return 0;
}

// --- the hooks in force ----------------------------------------------------------------

namespace {
UnitViewHooks gDefaultView;
UnitNetworkHooks gDefaultNet;
UnitSoundHooks gDefaultSound;
BattleEvents gDefaultEvents;
UnitSimServices gDefaultSim;
UnitOrderServices gDefaultOrders;
UnitAIServices gDefaultAI;

// No member is ever null: the set starts full, installing skips null pointers and resetting
// refills it. The accessors below rely on this and do not check.
UnitHookSet gHooks{&gDefaultView, &gDefaultNet, &gDefaultSound, &gDefaultEvents, &gDefaultSim, &gDefaultOrders, &gDefaultAI};
}  // namespace

// Successive calls add up: installing a view and later a sound leaves both in force.
void InstallUnitHooks(const UnitHookSet& h) {
    if (h.view) gHooks.view = h.view;
    if (h.network) gHooks.network = h.network;
    if (h.sound) gHooks.sound = h.sound;
    if (h.events) gHooks.events = h.events;
    if (h.sim) gHooks.sim = h.sim;
    if (h.orders) gHooks.orders = h.orders;
    if (h.ai) gHooks.ai = h.ai;
}

// The set holds plain pointers, so this must run before an installed object is destroyed if the
// accessors may still be used.
void ResetUnitHooks() {
    gHooks = UnitHookSet{&gDefaultView, &gDefaultNet, &gDefaultSound, &gDefaultEvents, &gDefaultSim, &gDefaultOrders, &gDefaultAI};
}

// A reference kept from an accessor goes on naming the old object after another one is installed,
// so fetch it anew for each use.
UnitViewHooks& ViewHooks() { return *gHooks.view; }
UnitNetworkHooks& NetHooks() { return *gHooks.network; }
UnitSoundHooks& SoundHooks() { return *gHooks.sound; }
BattleEvents& Events() { return *gHooks.events; }
UnitSimServices& SimServices() { return *gHooks.sim; }
UnitOrderServices& OrderServices() { return *gHooks.orders; }
UnitAIServices& AIServices() { return *gHooks.ai; }
