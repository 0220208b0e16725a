/*
 * Turns shots and reports into changes of the command teams' marks and orders. ReportTeamContact
 * sends a shot to ReactToFireAtTeam or ReactToFireAtPosition, which stamp contact periods, count
 * the engagement and cancel or finish orders; the first contact then runs RefreshTeamOrders.
 * Re-pacing depends on the stamp: RepaceMovingTeam writes it and ChooseMovePace compares it with
 * the current period. The command layer's firstContact flag and commandPeriod are the state these
 * steps share. A team pointer taken before a spotting refresh must be looked up again by serial
 * id.
 */
#include "battle/ai/team/ContactReactions.h"

#include <algorithm>
#include <vector>

#include "battle/ai/orders/BattleAIRecords.h"
#include "battle/ai/team/CellFireMarks.h"
#include "battle/ai/team/Spotting.h"
#include "battle/ai/orders/CommandOrders.h"
#include "battle/ai/orders/CommanderHooks.h"
#include "battle/ai/orders/OrderConstructors.h"
#include "battle/ai/orders/OrderSupervision.h"
#include "battle/map/CellAnalysis.h"
#include "battle/map/MapGeometry.h"
#include "battle/map/MapPosition.h"
#include "battle/map/MapServiceHooks.h"
#include "battle/sim/ContactGrid.h"
#include "battle/units/BattleRecords.h"
#include "battle/units/CommandQueries.h"
#include "battle/units/CommandTeams.h"
#include "data/UnitClassRules.h"

namespace {

constexpr uint32_t kCellFireMarksKept = 0xF0000000u;  // the first word's top four bits
constexpr uint32_t kCellBurningBit = 1u << 4;          // of the fifth word (aiFlagsC)
constexpr int kEngageTeamCountLimit = 50;

int16_t Now() { return CommandLayer().commandPeriod; }

// A team with real set but no battleTeam is neither real nor a marker to these two tests, so Sees
// answers false for it unless the other team is a marker.
bool IsReal(const CommandTeam* t) { return t != nullptr && t->real != 0 && t->battleTeam != nullptr; }
bool IsMarker(const CommandTeam* t) { return t != nullptr && t->real == 0; }
bool IsComputers(const CommandTeam* t) { return t->controller == 0; }
int OtherSide(int side) { return side == 0 ? 1 : 0; }

// The teams of a list by serial id: the walk looks each one up again, so a
// list rebuilt meanwhile (teams freed or made) is never followed.
std::vector<int16_t> SerialsOf(const std::vector<CommandTeam*>& list) {
    std::vector<int16_t> out;
    out.reserve(list.size());
    for (const CommandTeam* t : list) out.push_back(t->serial);
    return out;
}
// Any side but 1 reads as side 0. This is the live list, so walks that may cancel or finish orders
// copy it through SerialsOf first.
const std::vector<CommandTeam*>& SideRealList(int side) { return CommandTeamsOf().sideReal[side == 1 ? 1 : 0]; }

CommandOrderRecord* Head(const CommandTeam* t) { return AsRecord(t->queuedOrder.get()); }
CommandOrderRecord* Current(const CommandTeam* t) { return AsRecord(t->currentOrder.get()); }
int HeadType(const CommandTeam* t) { return t->queuedOrder ? t->queuedOrder->type : -1; }
int CurrentType(const CommandTeam* t) { return t->currentOrder ? t->currentOrder->type : -1; }

// The contact entry of b in a's row (both real teams), null otherwise.
const ContactGridEntry* EntryFor(const CommandTeam* a, const CommandTeam* b) {
    if (!IsReal(a) || !IsReal(b)) return nullptr;
    return GetContactEntry(a->battleTeam->side, a->battleTeam->id, b->battleTeam->id);
}
bool CellsSee(const CommandTeam* a, const CommandTeam* b) {
    return CellsVisible(a->position, b->position, static_cast<int>(a->sightKind), static_cast<int>(b->sightKind));
}
// a sees b: between real teams the line-of-sight byte of b's entry in a's
// row (`spottedToo`: the in-sight and spotted bytes instead); with a marker
// team on either side the cells' visibility.
bool Sees(const CommandTeam* a, const CommandTeam* b, bool spottedToo) {
    if (IsReal(a) && IsReal(b)) {
        const ContactGridEntry* e = EntryFor(a, b);
        if (e == nullptr) return false;
        return spottedToo ? (e->inSight != 0 && e->spotted != 0) : e->lineOfSight != 0;
    }
    if (IsMarker(a) || IsMarker(b)) return CellsSee(a, b);
    return false;
}

bool PlacedByPlayerBoth(const CommandTeam* t) {
    return (t->flagsA & (kCmdPlaced | kCmdPlacedByPlayer)) == (kCmdPlaced | kCmdPlacedByPlayer);
}

// Raises the cell's cover byte toward d to at least `value`.
void RaiseDirectionCover(const MapPosition& position, int d, int value) {
    // Capped at 255 because the cover is a byte. It is never lowered here: a distance of 12 leaves
    // a stored 20 alone but replaces a 5.
    value = std::min(value, 255);
    if (GetCellDirectionCover(position, d) < value) SetCellDirectionCover(position, d, value);
}

// The re-pace of a team moving near the fire: its contact period stamped,
// then either its hiding move cancelled (a computer team whose current order
// arrives to hide, kind 13: code 4) or the pace chosen from its current
// move's modes (3 and 3 without a move) and compared with its chain head's.
struct Repace {
    bool cancelled = false;
    bool paceDiffers = false;
};
Repace RepaceMovingTeam(CommandTeam* t) {
    Repace r;
    const CommandOrderRecord* cur = Current(t);
    int modeA = 3, modeB = 3;
    if (cur != nullptr && cur->type == 2) {
        modeA = cur->modeA;
        modeB = cur->modeB;
    }
    // Stamped before ChooseMovePace, which takes a stamp equal to the current period as fresh
    // contact and picks the pace for it.
    t->lastContactPeriod = Now();
    const int arrival = cur != nullptr ? cur->arrivalKind : 0;
    if (arrival == 13 && IsComputers(t)) {
        CancelCommandTeamOrder(t, 4);
        r.cancelled = true;
        return r;
    }
    ChooseMovePace(t, arrival, &modeA, &modeB);
    const CommandOrderRecord* head = Head(t);
    r.paceDiffers = head != nullptr && (head->modeA != modeA || head->modeB != modeB);
    return r;
}

}  // namespace

// --- the contact-made flag ------------------------------------------------------------------

bool HasContactBeenMade() { return CommandLayer().firstContact; }
void ClearContactMade() { CommandLayer().firstContact = false; }

// --- engagement counts ---------------------------------------------------------------------

int OrderEngagementCount(unsigned flags) { return static_cast<int>((flags & kOrderEngageMask) >> kOrderEngageShift); }

unsigned RaiseEngageTeamCount(unsigned flags) {
    const int n = OrderEngagementCount(flags);
    // A count of 3 sits in the flags as 3 << 13 = 24576 and comes back as 32768; at the limit the
    // flags are returned untouched.
    if (n >= kEngageTeamCountLimit) return flags;
    return (flags & ~static_cast<unsigned>(kOrderEngageMask)) | (static_cast<unsigned>(n + 1) << kOrderEngageShift);
}

unsigned RaiseEngagePositionCount(unsigned flags) {
    // Extract, add, mask, insert: 255 becomes 0 and nothing carries into bit 21.
    const unsigned n = static_cast<unsigned>(OrderEngagementCount(flags) + 1) & 0xFFu;
    return (flags & ~static_cast<unsigned>(kOrderEngageMask)) | (n << kOrderEngageShift);
}

// --- the reactions ---------------------------------------------------------------------------

void ReactToFireAtTeam(CommandTeam* a, CommandTeam* b, bool mainWeapon) {
    if (a == nullptr || b == nullptr) return;
    // Kept because the spotting refresh in step 5 may free either team, after which a and b could
    // not be read even for their ids.
    const int16_t aSerial = a->serial, bSerial = b->serial;
    // 1.
    b->lastContactPeriod = Now();
    for (CommandTeam* t : SideRealList(b->side))
        if (t->real != 0 && SameCell(t->position, b->position)) t->lastContactPeriod = Now();
    // 2. Directional marks: the target's cell toward the shooter, the
    // shooter's cell toward the target (only for a direction 0..7).
    const int c = b->position.DirectionTo(a->position);
    if (c >= 0 && c <= 7) {
        // The distance in cells serves as the cover value. For c = 2 the target's cell is raised
        // toward 2 and the shooter's toward (2 + 4) % 8 = 6.
        const int d = CellStepDistance(a->position, b->position);
        RaiseDirectionCover(b->position, c, d);
        const int opposite = (c + 4) % 8;
        RaiseDirectionCover(a->position, opposite, d);
        // 3 is the highest two-bit code; UpdateCellThreatDirections lowers it again while enemies
        // see the cell. Only the shooter's cell gets it, in the set of the shooter's own side.
        SetCellDirectionCode(a->side != 0, a->position, opposite, 3);
    }
    // 3.
    if (CommandOrderRecord* head = Head(a); mainWeapon && head != nullptr && head->type == 6)
        head->orderFlags = RaiseEngageTeamCount(head->orderFlags);
    // 4.
    if (!PlacedByPlayerBoth(a) && Sees(a, b, false) && IsComputers(b)) {
        // The 13 here is an order type, not the arrival kind 13 of a hiding move. Other current
        // orders run on.
        const int cur = CurrentType(b);
        if (cur == 8 || cur == 13 || cur == 2) CancelCommandTeamOrder(b, 4);
    }
    // 5.
    if (!(b->flagsA & kCmdPlaced) && Sees(a, b, true)) {
        UpdateSpottedTeams();
        // The marks are not rebuilt here. The flag leaves that to the command tick, so several
        // shots before it need only one rebuild.
        SetCellThreatRefreshFlag(true);
    }
    // The spotting refresh may make or free marker teams: both are looked up again.
    a = FindCommandTeamById(aSerial);
    b = FindCommandTeamById(bSerial);
    if (a == nullptr || b == nullptr) return;
    // 6.
    if (HeadType(b) == 1) {
        // The list holds b as well, so the target is re-paced along with its neighbours.
        for (int16_t serial : SerialsOf(SideRealList(b->side))) {
            CommandTeam* t = FindCommandTeamById(serial);
            if (t == nullptr || t->real == 0 || HeadType(t) != 1) continue;
            if (t->position.CellDistance(b->position) > 1) continue;
            const Repace r = RepaceMovingTeam(t);
            if (r.cancelled || !IsComputers(b)) continue;
            // When the target is a computer team, a mover keeps its chain only if its position
            // gives no cover and the new pace still matches its chain head's.
            if (PositionGivesCover(t) || r.paceDiffers) FinishAndClearOrderChain(t, 4);
        }
    }
    // 7.
    if (HeadType(b) == 5) FinishAndClearOrderChain(b, 4);
    if (HeadType(a) == 5) FinishAndClearOrderChain(a, 7);
    // 8. A light vehicle under heavy fire gives up an engagement it cannot win.
    if (IsMobilityOneClass(b->commandClass) && IsHeavyClass(a->commandClass) && IsComputerManaged(b) &&
        HeadType(b) == 6) {
        const CommandTeam* target = GetCommandOrderTarget(b->queuedOrder.get());
        if (target == nullptr || !IsHeavyClass(target->commandClass)) FinishAndClearOrderChain(b, 4);
    }
}

void ReactToFireAtPosition(CommandTeam* a, int targetTile, bool mainWeapon) {
    if (a == nullptr || (a->side != 0 && a->side != 1)) return;
    MapPosition p;
    p.SetTile(targetTile, 5, nullptr);
    const int enemy = OtherSide(a->side);
    // 1.
    if (!PlacedByPlayerBoth(a)) {
        for (CommandTeam* s : SideRealList(enemy)) {
            if (s->real == 0) continue;
            // This reads the shooter's own contact row: one enemy both in sight and spotted there
            // is enough to mark the shooter as spotted.
            if (Sees(a, s, true)) {
                MarkTeamSpotted(a);
                break;
            }
        }
    }
    // Tested only now, so a shot at a tile that gives no valid position can still get the shooter
    // spotted.
    if (!p.IsValid()) return;
    // 2.
    const int aiSide = CurrentBattleAI().aiSide;
    for (int16_t serial : SerialsOf(SideRealList(enemy))) {
        CommandTeam* t = FindCommandTeamById(serial);
        if (t == nullptr || t->real == 0 || HeadType(t) != 1) continue;
        if (t->position.CellDistance(p) > 1) continue;
        const Repace r = RepaceMovingTeam(t);
        // Here the team's side is compared with the battle AI's, whereas ReactToFireAtTeam asks
        // who controls the target.
        if (r.cancelled || t->side != aiSide) continue;
        if (PositionGivesCover(t) || r.paceDiffers) FinishAndClearOrderChain(t, 4);
    }
    // 3.
    CommandOrderRecord* head = Head(a);
    if (head == nullptr || head->type != 7) return;
    if (mainWeapon) head->orderFlags = RaiseEngagePositionCount(head->orderFlags);
    for (CommandTeam* t : SideRealList(enemy))
        if (t->real != 0 && SameCell(t->position, p)) t->lastContactPeriod = Now();
    // Read after the raise above: a main weapon shot that finds the count at 2 makes it 3 and ends
    // the order at once.
    if ((head->orderFlags & kOrderStartDeployedTarget) && OrderEngagementCount(head->orderFlags) >= 3) {
        const int16_t serial = a->serial;
        FreeTeamsNotAt(p);
        // FreeTeamsNotAt may free teams, so the shooter is found again by serial before its chain
        // is touched.
        if (CommandTeam* still = FindCommandTeamById(serial)) FinishAndClearOrderChain(still, 0);
    }
}

void RefreshTeamOrders() {
    // Raised before anything else, so a WakeAIOnContact reached during the refresh would not start
    // it a second time.
    CommandLayer().firstContact = true;
    UpdateSpottedTeams();
    for (int16_t serial : SerialsOf(CommandTeamsOf().real)) {
        CommandTeam* t = FindCommandTeamById(serial);
        if (t == nullptr || t->real == 0) continue;
        if (HeadType(t) == 5) FinishAndClearOrderChain(t, 8);
        if (const CommandOrder* cur = t->currentOrder.get(); cur != nullptr && cur->type == 8 &&
                                                            !SameCell(cur->goal, t->position))
            CancelCommandTeamOrder(t, 8);
    }
    CommanderFlagGroupsForReplan();
}

// --- entries ----------------------------------------------------------------------------------

void ReportTeamContact(BattleTeam& shooter, BattleTeam* target, int targetTile, bool mainWeapon) {
    CommandTeam* a = shooter.commandTeam;
    if (target != nullptr) {
        if (a != nullptr && target->commandTeam != nullptr) ReactToFireAtTeam(a, target->commandTeam, mainWeapon);
    } else if (a != nullptr) {
        ReactToFireAtPosition(a, targetTile, mainWeapon);
    }
    // Comes after the reactions, so those of the first shot run before RefreshTeamOrders raises
    // the flag. It is also reached when the shooter or target has no command team.
    if (!HasContactBeenMade()) RefreshTeamOrders();
}

void WakeAIOnContact(int side) {
    const int aiSide = CurrentBattleAI().aiSide;
    if ((side == 0 || side == 1) && side == aiSide && !HasContactBeenMade()) RefreshTeamOrders();
}

int NoteTeamReport(CommandTeam& team) {
    // The enemy orders are looked through once: kCmdReportNoted keeps later calls out of this
    // block. The smoke flag below is still refreshed on each call.
    if (team.reporting != 0 && !IsVehicleClass(team.commandClass) && team.battleTeam != nullptr &&
        !(team.flagsC & (kCmdStatic | kCmdReportNoted))) {
        team.flagsC |= kCmdReportNoted;
        if (team.side == 0 || team.side == 1) {
            for (int16_t serial : SerialsOf(SideRealList(OtherSide(team.side)))) {
                CommandTeam* e = FindCommandTeamById(serial);
                if (e == nullptr || e->real == 0) continue;
                const CommandOrderRecord* head = Head(e);
                if (head == nullptr || (head->type != 6 && head->type != 7)) continue;
                if (!SameCell(head->aimPoint, team.position)) continue;
                const int cur = CurrentType(e);
                // An enemy with no current order, or one of type 8 or 11, gives up its chain; one
                // busy with another order keeps it.
                if (cur == -1 || cur == 8 || cur == 11) FinishAndClearOrderChain(e, 2);
            }
        }
    }
    const bool smoke = CanCommandTeamFireSmoke(&team);
    if (smoke) team.flagsA |= kCmdCanFireSmoke;
    else team.flagsA &= ~static_cast<uint32_t>(kCmdCanFireSmoke);
    return smoke ? 1 : 0;
}

void SetCellBurningFlag(int tile, bool burning) {
    MapPosition p;
    p.SetTile(tile, 5, nullptr);
    if (!p.IsValid()) return;
    CellAnalysis* a = CellAnalysisOf(p);
    if (a == nullptr) return;  // a tile of a partial last column or row has no cell
    // The marks are cleared on start and stop alike. While the bit is set UpdateCellFireMarks
    // keeps them at 0; once it is cleared they stay 0 until the next rebuild.
    a->aiFlagsA &= kCellFireMarksKept;
    if (burning) a->aiFlagsC |= kCellBurningBit;
    else a->aiFlagsC &= ~kCellBurningBit;
}

bool IsCellBurning(int tile) {
    MapPosition p;
    p.SetTile(tile, 5, nullptr);
    if (!p.IsValid()) return false;
    const CellAnalysis* a = CellAnalysisOf(p);
    return a != nullptr && (a->aiFlagsC & kCellBurningBit) != 0;
}

// --- pace and cover ---------------------------------------------------------------------------

void ChooseMovePace(CommandTeam* team, int arrivalKind, int* modeA, int* modeB) {
    // A mode of 3 counts as not chosen yet. A modeB already chosen is kept throughout, while step
    // 4 sets modeA whatever was given.
    if (team == nullptr || modeA == nullptr || modeB == nullptr) return;
    const bool mobile = team->mobilityClass > 0;  // a vehicle or gun
    // 1.
    if (mobile && *modeA == 3 && *modeB == 3) {
        *modeA = 0;
        *modeB = 0;
        return;
    }
    // 2.
    if (arrivalKind == 13) {
        if (*modeA == 3) *modeA = 2;
        if (*modeB == 3) *modeB = 2;
        return;
    }
    const bool made = HasContactBeenMade();
    // 3. By command class.
    if (team->controller == 0 && *modeB == 3) {
        const bool fresh = team->lastContactPeriod == Now();
        const int c = team->commandClass;
        if (c == 0) *modeB = fresh ? 0 : 2;
        else if (c == 1 || c == 3 || c == 4 || c == 5) *modeB = fresh || made ? 0 : 2;
        else if (c == 6 || c == 7) *modeB = fresh ? 0 : made ? 1 : 2;
        else *modeB = fresh || made ? 0 : 1;  // 2 and 8 or more
    }
    // 4.
    if (mobile) *modeA = 0;
    else *modeA = *modeB == 2 ? 2 : made ? 1 : 0;
}

bool PositionGivesCover(const CommandTeam* team) {
    // Teams left out here answer false whatever their cover, so for them the callers go by the
    // pace alone.
    if (team == nullptr || team->mobilityClass != 0 || team->commandClass == 7 || team->controller != 0) return false;
    return GetPositionCover(team->commandClass, team->position, -1) >= 64;
}

// --- hook entries ---------------------------------------------------------------------------

void InstallContactReactionMapHooks(bool install) {
    MapServiceHooks h;
    if (install) {
        h.ai.setCellBurningFlag = [](int column, int row, bool burning) {
            // CellSubTileIndex is asked only about a cell that exists. It gives the tile that
            // SetCellBurningFlag expects, which then finds the cell's record again.
            if (CellAnalysisAt(column, row) == nullptr) return;
            SetCellBurningFlag(CellSubTileIndex(column, row, -1), burning);
        };
        h.ai.refreshTeamOrders = [] { RefreshTeamOrders(); };
    } else {
        h.ai.setCellBurningFlag = [](int, int, bool) {};
        h.ai.refreshTeamOrders = [] {};
    }
    InstallMapServiceHooks(h);
}
