/*
 * Builds, updates, draws and moves the battle's HUD bar with its support, overview and end
 * buttons, the clock and the unit info panel. DrawHud is the main path: it matches the buttons to
 * the overview map and to the support that has arrived, has PickInfoTeam choose a team and
 * snapshot its values, then draws from that snapshot. The info panel's shared state is gInfoTeam
 * and gSnapshot, which must name the same team before anything is drawn. Button releases arrive at
 * the callbacks set in BuildHudButtons, which runs again when deployment ends because the end
 * button depends on the battle phase.
 */
#include "battle/view/Hud.h"
// Before the units' hooks, whose ViewHooks() would hide the struct's name.
#include "battle/view/ViewHooks.h"

#include <algorithm>
#include <cstring>

#include "battle/ai/orders/OrderNodes.h"
#include "battle/map/MapServiceHooks.h"
#include "battle/sim/BattleState.h"
#include "battle/units/BattleRecords.h"
#include "battle/units/SoldierRules.h"
#include "battle/units/TeamEngagement.h"
#include "battle/view/BattleScreen.h"
#include "battle/view/BridgePanel.h"
#include "battle/view/HudLayout.h"
#include "battle/view/MessageLog.h"
#include "battle/view/OverviewPanel.h"
#include "battle/view/Picking.h"
#include "battle/view/Roster.h"
#include "battle/view/SoldierMonitor.h"
#include "battle/view/Visibility.h"
#include "battle/view/controls/TargetModes.h"
#include "state/BattleFields.h"
#include "state/GameStateHolder.h"
#include "core/InputState.h"
#include "core/ResourceLibrary.h"
#include "core/Settings.h"
#include "data/DataTables.h"
#include "gfx/ColourTable.h"
#include "gfx/Drawing.h"
#include "gfx/GraphicsPort.h"
#include "platform/font.h"
#include "rules/RulesArithmetic.h"
#include "sound/SoundThread.h"
#include "ui/Gadget.h"
#include "ui/GadgetBank.h"
#include "battle/view/ViewState.h"
#include "ui/GadgetSet.h"
#include "ui/PointerMode.h"
#include "ui/StatusBanner.h"

namespace {

// A status code's text is this number plus the code, so codes 0..62 use strings 500..562.
constexpr int kStatusTextFirst = 500;
constexpr int kStatusCodeLast = 62;
constexpr int kStatusSupportTimer = 62;     // its text shows the time left (minutes, seconds)
constexpr int kTextLevelFirst = 2035;       // + level 0..5
constexpr int kTextRangeFirst = 450;        // + range band 0..5
constexpr int kRangeColumns = 6;
// Firepower values are clamped to this, and one step is one pixel of bar height in DrawInfoBars.
constexpr int kBandMax = 10;
// The first half holds the team's members, the second half the riders who are away.
constexpr int kInfoFigureSlots = 2 * kMemberSlots;
// Differs from the -1 of SoldierFigureIcon: an empty slot takes no room in the row, while a
// soldier without a picture still takes his place.
constexpr int kNoFigure = -2;               // an empty member or rider slot
constexpr int kHudTextColour = 1;
constexpr int kInfoNameBoxSet = kMoraleBandFirstSet;  // its frame 0 gives the name box
constexpr int kSoldierFigureGoneSet = 84;             // surrendered or led off


// What the info panel shows; a new snapshot equal to the last one means
// nothing on the panel changed.
struct InfoSnapshot {
    const BattleTeam* team = nullptr;
    int32_t teamStatus = 0;
    int16_t teamType = -1;
    int16_t morale = 0;
    int16_t rating = 0;
    int16_t leader = -1;
    int16_t leaderFace = -1;
    int16_t leaderRank = -1;
    int statusCode = -1;
    int statusSeconds = 0;
    int8_t antiArmour[kRangeColumns] = {};
    int8_t antiPersonnel[kRangeColumns] = {};
    bool barsShown = false;
    bool smoke = false;
    bool grenades = false;
    int16_t figures[kInfoFigureSlots] = {};
    const BattleSoldier* monitored = nullptr;  // the soldier the monitor marks

    // The defaulted comparison covers every field, so a value added to the panel is watched for
    // changes as soon as it is added here and filled in UpdateInfoPanel.
    bool operator==(const InfoSnapshot&) const = default;
};

// Borrowed from the battle's records and never freed here; ResetInfoPanel drops it together with
// the snapshot.
const BattleTeam* gInfoTeam = nullptr;
InfoSnapshot gSnapshot;

// --- the battle's values ---

const UnitsBattleState& Battle() { return CurrentBattleUnits().battle; }
int LocalSide() { return Battle().localSide; }
bool BattleRuns() { return Battle().battlePhase; }
bool IsLessonGame() { return CurrentBattleState().gameKind == 4; }

// The local side's availability flag of a support button (air, mortar, artillery).
bool SupportArrived(int button) {
    GameState* gs = GameStateHolder::Current();
    const int side = LocalSide();
    // The side picks the flag to read, so without a game state or with a side other than 0 and 1
    // the support counts as not arrived.
    if (gs == nullptr || (side != 0 && side != 1)) return false;
    BattleSupportState& s = gs->battle.support;
    switch (button) {
        case kHudAirButton: return battlefields::AirArrived(s, side) != 0;
        case kHudMortarButton: return battlefields::MortarArrived(s, side) != 0;
        case kHudArtilleryButton: return battlefields::ArtilleryArrived(s, side) != 0;
        default: return false;
    }
}

const TeamTypeRecord* TeamTypeOf(const BattleTeam& team) {
    // The type number is checked against its own side's table before it is used as an index;
    // callers have to cope with null.
    if (team.data.teamType < 0 || team.data.teamType >= TeamTypeCount(team.side)) return nullptr;
    return &TeamTypeAt(team.side, team.data.teamType);
}


GadgetSet* HudGadgets() {
    BattlePanel* hud = GetBattlePanel(kPanelHud);
    return hud != nullptr ? hud->gadgets : nullptr;
}

// --- drawing helpers ---

// `count` characters of the text (the whole text with -1); nothing for an
// empty one. Texts are drawn from where they lie, without a copy per frame.
void Text(const Rect& box, const char* text, int count, int colour, int size, bool bold, unsigned format) {
    // A count of -1 means the text runs to its terminator, so only then is the first character
    // looked at; a given count may belong to a field with no terminator.
    if (text == nullptr || count == 0 || (count < 0 && text[0] == '\0')) return;
    DrawFontText(box, GetPaletteColor(static_cast<uint8_t>(colour), 255), text, count, size, bold, nullptr, false,
                 format | kDtSingleLine | kDtNoPrefix | kDtInkBox);
}
void Text(const Rect& box, const char* text, int colour, int size, bool bold, unsigned format) {
    Text(box, text, -1, colour, size, bold, format);
}
// A fixed-size name field, cut at its terminator or its size.
void NameText(const Rect& box, const char* field, size_t size, int colour, int textSize, bool bold, unsigned format) {
    // strnlen stops at the field's size, so a name that fills the field completely is not read
    // past its end.
    Text(box, field, static_cast<int>(strnlen(field, size)), colour, textSize, bold, format);
}

Rect BoxAt(int x, int y, int width, int height) { return Rect{x, y, x + width, y + height}; }

int Clamp(int v, int lo, int hi) { return std::min(std::max(v, lo), hi); }

// The morale band's picture (-1 none) and text colour.
int MoralePicture(int band) {
    // Bands outside 0..4 are clamped to the nearest entry. Band 0 has no picture, and
    // DrawInfoPanel then leaves the name box without a background.
    static constexpr int kPictures[5] = {-1, 18, 17, 16, 15};
    return kPictures[Clamp(band, 0, 4)];
}
int MoraleTextColour(int band) { return (band >= 1 && band <= 3) ? 255 : kHudTextColour; }

// The seconds left of the support-weapon soldier's current action: on a
// joining machine the host's copy; -1 without such a soldier.
int SupportSecondsLeft(const BattleTeam& team) {
    if (team.gunner == -1) return -1;
    if (ViewIsNetworkJoiner()) return std::max<int32_t>(team.actionTimeLeft, 0);
    const BattleSoldier* s = FindSoldier(team.side, team.gunner);
    if (s == nullptr) return -1;
    const ActionSlot& a = s->slots[kWeaponActionSlot];
    // Adding 5 before dividing rounds tenths to the nearest second: duration 100 with 34 elapsed
    // leaves 66 and gives 7, while 37 elapsed leaves 63 and gives 6. An action past its duration
    // gives 0, not a negative time.
    return std::max((a.duration - a.elapsed + 5) / 10, 0);
}

bool TeamHasGrenades(const BattleTeam& team) {
    // A joining machine reads the value kept in the team record instead of working it out from the
    // weapons.
    if (ViewIsNetworkJoiner()) return team.shownGrenade != 0;
    int range = 0;
    return GetTeamWeaponRange(team, 8, &range, 0);
}

// The range columns are left out for a vehicle team that is out of play or gone.
bool InfoBarsShown(const BattleTeam& team) {
    // A team without a vehicle keeps its columns whatever its status; only a vehicle team has to
    // be in play and not gone.
    return TeamVehicleIndex(team) == -1 || (team.status == kTeamInPlay && !IsTeamGone(team));
}

void MakeButton(GadgetSet* set, int index, uint32_t type, int imageSet, const Rect& place, int left, int top,
                GadgetReleaseCallback release) {
    // The place is relative to the bar's corner. If the image's first frame has a size, that size
    // replaces the table's, so the clickable area matches the picture; otherwise the table's
    // rectangle stands.
    Rect r{left + place.left, top + place.top, left + place.right, top + place.bottom};
    const Rect frame = GetGadgetFrameRect(imageSet, nullptr, 0);
    if (frame.right > 0 && frame.bottom > 0) r = Rect{r.left, r.top, r.left + frame.right, r.top + frame.bottom};
    Gadget* g = NewGadget(type, r, imageSet, nullptr);
    // The link field carries the release callback as a plain pointer, so whatever reads it must
    // cast it back to the same function type.
    SetGadgetLink(g, reinterpret_cast<void*>(release));
    GadgetSet::Put(g, set, index);
}

bool CursorOn(const Gadget* g) {
    int x = 0, y = 0;
    GetCursorClientPos(&x, &y);
    return g != nullptr && RectContains(g->rect, x, y);
}

// The support buttons' common test: a release on the button, the cursor
// still on it and the overview map closed.
bool SupportPressCounts(Gadget* g, int inside) { return inside != 0 && CursorOn(g) && !IsFullOverviewOpen(); }

}  // namespace

// --- the buttons ---------------------------------------------------------------------------

void BuildHudButtons() {
    BattlePanel* hud = GetBattlePanel(kPanelHud);
    // The panel's state is cleared first, even when there is no HUD panel to build, so no team
    // pointer from before the rebuild stays behind.
    ResetInfoPanel();
    if (hud == nullptr) return;
    // The port is taken from the old set before that set is deleted on the next line; the screen
    // port serves only when there is no old set.
    GraphicsPort* port = hud->gadgets != nullptr ? hud->gadgets->renderContext : GetScreenPort();
    DeleteGadgetSet(hud->gadgets);
    hud->gadgets = NewGadgetSet(port, kHudButtonCount);
    GadgetSet* set = hud->gadgets;
    const int left = hud->outer.left, top = hud->outer.top;
    const bool battle = BattleRuns();

    MakeButton(set, kHudAirButton, kGadgetPlainPush, IsNightWeather() ? kHudNightAirButtonSet : kHudAirButtonSet,
               kHudAirButtonRect, left, top, AirSupportButton);
    MakeButton(set, kHudMortarButton, kGadgetPlainPush, kHudMortarButtonSet, kHudMortarButtonRect, left, top,
               MortarButton);
    MakeButton(set, kHudArtilleryButton, kGadgetPlainPush, kHudArtilleryButtonSet, kHudArtilleryButtonRect, left,
               top, ArtilleryButton);
    // Support buttons start disabled; DrawHud enables each one once its support has arrived for
    // the local side.
    for (int i = kHudAirButton; i <= kHudArtilleryButton; ++i) SetGadgetEnabled(GetGadget(set, i), false);

    MakeButton(set, kHudOverviewButton, kGadgetOption, kHudOverviewButtonSet, kHudOverviewButtonRect, left, top,
               ToggleOverviewMap);
    Gadget* overview = GetGadget(set, kHudOverviewButton);
    // In a lesson the overview button is disabled and its on state left alone. Otherwise on means
    // the overview map is closed, the same sense that SetOverviewMapOpen and ShowPanelToggle use.
    if (IsLessonGame()) SetGadgetEnabled(overview, false);
    else SetGadgetOn(overview, !IsFullOverviewOpen());

    // One slot serves two roles: during deployment it is a push button that starts the battle,
    // afterwards a check button that ends it. The type, callback and label must change together.
    MakeButton(set, kHudEndButton, battle ? kGadgetCheck : kGadgetPlainPush, kHudEndButtonSet, kHudEndButtonRect,
               left, top, battle ? EndBattleButton : StartBattleFromDeployment);
    Gadget* end = GetGadget(set, kHudEndButton);
    SetGadgetLabel(end, GetStringRef(battle ? kTextEndBattle : kTextDeploymentDone));
    if (battle) SetGadgetOn(end, true);
}

Gadget* GetHudButton(int index) { return GetGadget(HudGadgets(), index); }

bool DrawHud(bool draw, bool force) {
    BattlePanel* hud = GetBattlePanel(kPanelHud);
    if (hud == nullptr || !IsBattlePanelShown(kPanelHud)) return false;
    bool changed = false;
    const bool overview = IsFullOverviewOpen();
    for (int i = kHudAirButton; i <= kHudArtilleryButton; ++i) {
        Gadget* g = GetHudButton(i);
        // A button needs a change only when its hidden state differs from the overview state:
        // hidden with the map open, or visible with it closed, is already right.
        if (g == nullptr || Gadget::IsHidden(g) == overview) continue;
        if (overview) HideGadget(g, false);
        else ShowGadget(g, false);
        changed = true;
    }
    // Runs even without drawing, and before it, because DrawInfoPanel reads the team and snapshot
    // that this call sets.
    if (PickInfoTeam(force)) changed = true;
    // With the overview map open the support buttons are hidden, so their enabled state is left
    // alone; it catches up on the first call after the map closes.
    if (!overview) {
        for (int i = kHudAirButton; i <= kHudArtilleryButton; ++i) {
            Gadget* g = GetHudButton(i);
            const bool enabled = SupportArrived(i);
            if (g == nullptr || Gadget::IsEnabled(g) == enabled) continue;
            SetGadgetEnabled(g, enabled);
            changed = true;
        }
    }
    if (draw) {
        const int left = hud->outer.left, top = hud->outer.top;
        // The bar's picture goes down first, since the clock, the bridge panel and the info panel
        // are all drawn on top of it.
        DrawHudBar();
        const Rect clock{left + kHudClockRect.left, top + kHudClockRect.top, left + kHudClockRect.right,
                         top + kHudClockRect.bottom};
        const std::string time = FormatTenthsAsClock(Battle().clock);  // eight characters: no allocation
        Text(clock, time.c_str(), kHudTextColour, 10, true, kDtCenter | kDtVCenter);
        if (BridgePanel* bridge = TheBridgePanel()) bridge->Draw(nullptr);
        DrawInfoPanel(left + kHudInfoPanelX, top + kHudInfoPanelY);
    }
    // The result tells the caller whether anything changed, apart from the clock, whose ticking is
    // not counted.
    return force || changed;
}

void DrawHudBar() {
    BattlePanel* hud = GetBattlePanel(kPanelHud);
    if (hud == nullptr) return;
    DrawGadgetImage(nullptr, kHudBarSet, hud->outer.left, hud->outer.top, 0, true);
    // The message panel lies within the bar, so its text and gadgets follow the bar's picture; the
    // HUD's own buttons come last and stay on top.
    if (BattlePanel* log = GetBattlePanel(kPanelMessages)) {
        DrawBattleMessageLog(log->outer);
        DrawGadgetSet(log->gadgets);
    }
    DrawGadgetSet(hud->gadgets);
}

bool HudBarHit(int x, int y, uint16_t modifiers) {
    GadgetSet* set = HudGadgets();
    if (set == nullptr) return false;
    // Slots are searched from the last to the first, so where two buttons overlap the higher slot
    // takes the press. The rectangle is tested before the button's shape, so the shape test runs
    // only for points inside it.
    for (int i = static_cast<int>(set->slots.size()) - 1; i >= 0; --i) {
        Gadget* g = set->slots[i];
        if (g == nullptr || Gadget::IsHidden(g) || !RectContains(g->rect, x, y) || !GadgetShapeContains(x, y, g, 255))
            continue;
        // A disabled button refuses with 'L' and still takes the press.
        DispatchGadgetMouse(g, x, y, modifiers);
        return true;
    }
    return false;
}

void DragHudBar(int dx, int dy) {
    BattlePanel* hud = GetBattlePanel(kPanelHud);
    if (hud == nullptr || (dx == 0 && dy == 0)) return;
    Rect moved = hud->outer;
    moved.left += dx;
    moved.right += dx;
    moved.top += dy;
    moved.bottom += dy;
    Rect fitted{};
    if (!FitRectInside(GetViewState().viewScreen, moved, &fitted)) return;
    // The bar moves by what the fit allowed, not by what was asked. With its left edge at 30, a
    // drag of -50 asks for -20; a fit that puts it at 0 gives a move of -30.
    const int mx = fitted.left - hud->outer.left, my = fitted.top - hud->outer.top;
    if (mx == 0 && my == 0) return;
    // The message panel lies inside the bar and goes with it.
    BattlePanel* log = GetBattlePanel(kPanelMessages);
    for (BattlePanel* panel : {hud, log}) {
        if (panel == nullptr) continue;
        // All of a panel's rectangles and its gadgets have to shift by the same amount, or hit
        // tests and drawing would drift apart.
        for (Rect* r : {&panel->outer, &panel->picture, &panel->closeBox, &panel->inner}) {
            r->left += mx;
            r->right += mx;
            r->top += my;
            r->bottom += my;
        }
        if (panel->gadgets != nullptr) MoveGadgetSet(panel->gadgets, mx, my);
    }
}

void EnableHudEndButton(bool enabled) { SetGadgetEnabled(GetHudButton(kHudEndButton), enabled); }

void ShowPanelToggle() {
    Gadget* g = GetHudButton(kHudOverviewButton);
    ShowGadget(g, true);
    // The map may have been opened or closed while the button was hidden, so its on state is set
    // afresh.
    SetGadgetOn(g, !IsFullOverviewOpen());
}

// The button is the only way back from the overview map: hiding it while the
// map is open first closes the map, as a press on the button would.
void HidePanelToggle() {
    if (IsFullOverviewOpen()) SetOverviewMapOpen(false);
    HideGadget(GetHudButton(kHudOverviewButton), true);
}

// --- release callbacks ---------------------------------------------------------------------

void AirSupportButton(Gadget* gadget, int inside) {
    if (SupportPressCounts(gadget, inside)) StartSupportTargetMode(18);
}
void MortarButton(Gadget* gadget, int inside) {
    if (SupportPressCounts(gadget, inside)) StartSupportTargetMode(19);
}
void ArtilleryButton(Gadget* gadget, int inside) {
    if (SupportPressCounts(gadget, inside)) StartSupportTargetMode(20);
}

void ToggleOverviewMap(Gadget*, int inside) {
    if (inside) SetOverviewMapOpen(!IsFullOverviewOpen());
}

void SetOverviewMapOpen(bool open) {
    // The state changes first because the button at the end of this method reads it back through
    // IsFullOverviewOpen.
    SetFullOverviewOpen(open);
    for (int i = kHudAirButton; i <= kHudArtilleryButton; ++i) {
        if (open) HideGadget(GetHudButton(i), false);
        else ShowGadget(GetHudButton(i), false);
    }
    // The roster is always hidden under the overview map; on closing it returns only if the
    // player's setting has it expanded.
    ShowBattlePanel(kPanelRoster, open ? false : GetSetting(kSetExpanded) != 0);
    SetGadgetOn(GetHudButton(kHudOverviewButton), !IsFullOverviewOpen());
}

void EndBattleButton(Gadget*, int inside) {
    if (!inside) return;
    // A lesson cannot be ended with this button: the press only plays a sound, and no end order is
    // submitted.
    if (IsLessonGame()) PlaySoundEffect('L');
    else SubmitEndBattleOrder();
}

void StartBattleFromDeployment(Gadget*, int inside) {
    if (!inside) return;
    StopAllSounds();
    // The phase is set before the bar is rebuilt, since BuildHudButtons reads it to choose between
    // the deployment button and the end-battle button.
    SetBattlePhase(1);
    // The pressed button is deleted with the bar's old set here; nothing
    // below (nor the hold that called us) touches it again.
    BuildHudButtons();
    ShowStatusBanner(GetStringRef(kTextBattleBegins));
    HideStatusBanner();
    // In a network game the start is handed to the network hook; only a local game posts the
    // battle sound and resumes the clock from here.
    if (Battle().networkGame) {
        ViewNet().BeginBattle();
    } else {
        PostSoundThreadMessage(kSoundMsgBattleBegins);
        ResumeBattleClock();
    }
}

void StartSupportTargetMode(int mode) {
    // A mode that matches none of the three targets does nothing.
    if (mode == kPointerAirTarget) BeginAirStrikeTarget();
    else if (mode == kPointerMortarTarget) BeginMortarTarget();
    else if (mode == kPointerArtilleryTarget) BeginArtilleryTarget();
}

// --- the unit info panel -------------------------------------------------------------------

const BattleTeam* GetInfoTeam() { return gInfoTeam; }

const BattleTeam* ChooseInfoTeam(const BattleTeam* pointed, const BattleTeam* selected) {
    // The pointed team wins over the selected one, but must pass both tests; failing either falls
    // back to the selection. The selected team only has to be visible to the player.
    if (pointed != nullptr && IsTeamInfoShown(pointed) && IsTeamShownToPlayer(pointed)) return pointed;
    if (selected != nullptr && IsTeamShownToPlayer(selected)) return selected;
    return nullptr;
}

bool PickInfoTeam(bool force) {
    const BattleTeam* pointed = nullptr;
    // With the overview map open the team is looked up among that map's markers at the cursor;
    // otherwise the view's own pointed team is used.
    if (IsFullOverviewOpen()) {
        if (const OverviewPanel* overview = TheOverviewPanel()) {
            int x = 0, y = 0;
            GetCursorClientPos(&x, &y);
            pointed = overview->FindTeamMarkerAt(x, y);
        }
    } else {
        pointed = GetPointedTeam();
    }
    const BattleTeam* team = ChooseInfoTeam(pointed, GetSelectedTeam());
    bool changed = false;
    if (team != nullptr) {
        changed = UpdateInfoPanel(*team);
    } else {
        // Losing the team counts as a change only once, on the call where the panel still had one.
        changed = gInfoTeam != nullptr;
        // Clearing the snapshot's team makes the next UpdateInfoPanel report a change even for the
        // same team with the same values, so the panel is shown again.
        gSnapshot.team = nullptr;
        gSnapshot.statusCode = -1;
    }
    gInfoTeam = team;
    return force || changed;
}

bool UpdateInfoPanel(const BattleTeam& team) {
    InfoSnapshot s;
    s.team = &team;
    s.teamStatus = team.status;
    s.teamType = team.data.teamType;
    s.morale = team.teamMorale;
    s.rating = team.averageExperience;
    if (const BattleSoldier* leader = team.leader != -1 ? FindSoldier(team.side, team.leader) : nullptr) {
        s.leader = leader->id;
        s.leaderFace = leader->data.teamSlot;
        s.leaderRank = static_cast<int8_t>(leader->data.rank);
    }
    // A team out of play keeps status code -1, and the seconds are filled only for the support
    // timer. A countdown therefore counts as a change once per shown second and not on every call.
    if (team.status == kTeamInPlay) {
        s.statusCode = RosterStatusCode(team);
        if (s.statusCode == kStatusSupportTimer) s.statusSeconds = SupportSecondsLeft(team);
    }
    s.barsShown = InfoBarsShown(team);
    for (int i = 0; i < kRangeColumns; ++i) {
        // Clamping to 0..10 comes before the cast, so larger firepower values cannot wrap round in
        // the eight-bit field.
        s.antiArmour[i] = static_cast<int8_t>(Clamp(team.firepowerByArmour[i], 0, kBandMax));
        s.antiPersonnel[i] = static_cast<int8_t>(Clamp(team.firepowerBySoldiers[i], 0, kBandMax));
    }
    s.smoke = CanTeamFireSmoke(team, -1);
    s.grenades = TeamHasGrenades(team);
    for (int k = 0; k < kInfoFigureSlots; ++k) {
        // Index k below kMemberSlots reads a member, the rest read the riders from their own index
        // 0: k equal to kMemberSlots is the first rider.
        const int id = k < kMemberSlots ? team.data.members[k] : team.ridersAway[k - kMemberSlots];
        const BattleSoldier* soldier = id != -1 ? FindSoldier(team.side, id) : nullptr;
        // An id of -1 and an id that finds nobody both become empty slots. Surrendered soldiers
        // and prisoners get their own picture before health or state is considered.
        if (soldier == nullptr) s.figures[k] = kNoFigure;
        else if (soldier->kind == kKindSurrendered || soldier->kind == kKindPrisoner) s.figures[k] = kSoldierFigureGoneSet;
        else s.figures[k] = static_cast<int16_t>(SoldierFigureIcon(*soldier));
    }
    s.monitored = GetPointedSoldier();
    // The comparison has to come before the new snapshot overwrites the old one.
    const bool changed = !(s == gSnapshot);
    gSnapshot = s;
    return changed;
}

void DrawInfoPanel(int x, int y) {
    // Draws only when the snapshot was taken of the team now shown; after a reset or a lost team
    // the panel stays empty.
    if (gInfoTeam == nullptr || gSnapshot.team != gInfoTeam) return;
    const BattleTeam& team = *gInfoTeam;
    const TeamTypeRecord* type = TeamTypeOf(team);
    // 1. The team type's picture.
    if (type != nullptr) DrawGadgetImage(nullptr, kTeamTypePictureSet, x, y, type->icon, true);
    // 2, 3. The morale picture and the name in the name box.
    const int band = MoraleBand(gSnapshot.morale);
    const Rect frame = GetGadgetFrameRect(kInfoNameBoxSet, nullptr, 0);
    // The name box takes its size from the picture's frame, not from a constant, so the text is
    // centred on the picture behind it.
    const Rect nameBox = BoxAt(x + 38, y, frame.right, frame.bottom);
    if (MoralePicture(band) != -1) DrawGadgetImage(nullptr, MoralePicture(band), nameBox.left, nameBox.top, 0, true);
    // The player's own team shows its own name; a team of the other side shows only the short name
    // of its type, and none when its type record is missing.
    if (team.side == LocalSide())
        NameText(nameBox, team.data.name, sizeof team.data.name, MoraleTextColour(band), 9, true, kDtLeft | kDtVCenter);
    else if (type != nullptr)
        NameText(nameBox, type->shortName, sizeof type->shortName, MoraleTextColour(band), 9, true,
                 kDtLeft | kDtVCenter);
    // 4. The leader's portrait.
    if (gSnapshot.leader != -1) {
        // The snapshot keeps only the leader's id, so the soldier is looked up again and the
        // portrait is left out if he is no longer found.
        if (const BattleSoldier* leader = FindSoldier(team.side, gSnapshot.leader))
            DrawGadgetImage(nullptr, SoldierPortraitFrame(*leader), x + 129, y - 2, gSnapshot.leaderFace, true);
    }
    // 5. The members.
    DrawInfoMemberIcons(x + 10, y + 32);
    // 6. The status and the level.
    if (gSnapshot.teamStatus == kTeamInPlay) {
        const int code = gSnapshot.statusCode;
        const Rect box = BoxAt(x + 1, y + 48, 90, 10);
        // Only the support weapon's timer is formatted; the other texts are
        // drawn where the resource file keeps them.
        if (code == kStatusSupportTimer)
            Text(box, StatusTextOf(code, &team).c_str(), StatusColourOf(code), 8, true, kDtLeft | kDtVCenter);
        else if (code >= 0 && code <= kStatusCodeLast)
            Text(box, GetStringRef(kStatusTextFirst + code), StatusColourOf(code), 8, true, kDtLeft | kDtVCenter);
        const int level = TraitValueToLevel(gSnapshot.rating);
        // A level outside 0..5 has no string, so nothing is drawn for it.
        if (level >= 0 && level <= 5)
            Text(BoxAt(x + 90, y + 48, 78, 10), GetStringRef(kTextLevelFirst + level), kHudTextColour, 8, false,
                 kDtLeft | kDtVCenter);
    }
    // 7, 8. Smoke and grenades.
    DrawGadgetImage(nullptr, gSnapshot.smoke ? kSmokeReadySet : kSmokeNoneSet, x + 16, y + 68, 0, true);
    if (gSnapshot.grenades)
        DrawGadgetImage(nullptr, team.side == 1 ? kGrenadeSide1Set : kGrenadeSide0Set, x + 14, y + 85, 0, true);
    // 9. The row labels.
    Text(BoxAt(x + 34, y + 66, 26, 14), "AT", kHudTextColour, 10, true, kDtCenter | kDtVCenter);
    Text(BoxAt(x + 34, y + 85, 26, 14), "AP", kHudTextColour, 10, true, kDtCenter | kDtVCenter);
    // 10. The firepower columns.
    DrawInfoBars(x + 60, y + 66);
}

void DrawInfoBars(int x, int y) {
    if (gInfoTeam == nullptr || !gSnapshot.barsShown) return;
    for (int i = 0; i < kRangeColumns; ++i) {
        // Columns are 17 pixels apart and bars 12 wide, leaving 5 between them: column 3 begins at
        // x + 51.
        const int column = x + 17 * i;
        const int antiArmour = gSnapshot.antiArmour[i];
        const int antiPersonnel = gSnapshot.antiPersonnel[i];
        // The two bars grow away from the figures between them. An anti-armour value of 7 fills y
        // + 5 up to y + 12, and an anti-personnel value of 7 fills y + 21 down to y + 28. Zero
        // draws no bar.
        if (antiArmour > 0)
            FillRectPaletteColor(Rect{column, y + 12 - antiArmour, column + 12, y + 12},
                                 static_cast<uint8_t>(StatusLevelColourIndex(antiArmour, nullptr)));
        if (antiPersonnel > 0)
            FillRectPaletteColor(Rect{column, y + 21, column + 12, y + 21 + antiPersonnel},
                                 static_cast<uint8_t>(StatusLevelColourIndex(antiPersonnel, nullptr)));
        // The label's letters begin two rows below its box's top (y + 11),
        // as a face's line leaves room above its figures: the figures stand
        // in the gap between the anti-armour bar's base (y + 12) and the
        // anti-personnel bar (y + 21) with a clear row on either side.
        Text(Rect{column - 1, y + 13, column + 14, y + 23}, GetStringRef(kTextRangeFirst + i), kHudTextColour, 7,
             false, kDtCenter);
    }
}

void DrawInfoMemberIcons(int x, int y) {
    if (gInfoTeam == nullptr) return;
    // One width serves the whole row: the first figure set's frame plus two pixels, whichever
    // picture a soldier shows.
    const int step = GetGadgetFrameRect(kSoldierFigureFirstSet, nullptr, 0).right + 2;
    int at = x;
    for (int16_t figure : gSnapshot.figures) {
        if (figure == kNoFigure) continue;
        // A figure of -1 draws nothing but still moves on, so the soldiers after it keep their
        // positions.
        if (figure >= 0) DrawGadgetImage(nullptr, figure, at, y, 0, true);
        at += step;
    }
}

void ResetInfoPanel() {
    gInfoTeam = nullptr;
    gSnapshot = InfoSnapshot{};
}

// --- codes ---------------------------------------------------------------------------------

int SoldierFigureIcon(const BattleSoldier& soldier) {
    static constexpr int kByHealth[4] = {80, 85, 81, 83};  // fit, wounded, incapacitated, killed
    // A joining machine uses the state stored in the soldier's record; elsewhere it is worked out
    // from the soldier.
    const int state = ViewIsNetworkJoiner() ? soldier.shownState : GetSoldierDisplayState(soldier);
    const int health = soldier.health;
    // States 0 to 3 pick the picture directly and ignore health: state 2 gives 81 even for a fit
    // soldier.
    if (state >= 0 && state <= 3) return kByHealth[state];
    // This check must stay ahead of the lookups below, which index the table with health - 1.
    if (health < kHealthFit || health > kHealthKilled) return -1;
    // These states show the soldier by health alone: state 12 with health 2 reads entry 1, picture
    // 85.
    if (state == 4 || state == 5 || (state >= 11 && state <= 16)) return kByHealth[health - 1];
    // States 6 to 10 have a picture of their own, 82, but only up to wounded; a worse condition
    // shows through as its health picture.
    if (state >= 6 && state <= 10) return health <= kHealthWounded ? 82 : kByHealth[health - 1];
    return -1;
}

std::string StatusTextOf(int code, const BattleTeam* team) {
    if (code < 0 || code > kStatusCodeLast) return {};
    if (code == kStatusSupportTimer) {
        // The text is a format: without a support-weapon soldier it shows 0:00.
        const int seconds = team != nullptr ? std::max(SupportSecondsLeft(*team), 0) : 0;
        // The seconds are split for the format: 125 becomes 2 minutes and 5 seconds.
        return FormatStringRef(kStatusTextFirst + code, {seconds / 60, seconds % 60});
    }
    return GetStringRef(kStatusTextFirst + code);
}

int StatusColourOf(int code) {
    // Any code not listed, including -1 and codes past the last text, takes the default colour.
    switch (code) {
        case 0: case 1: case 2: case 3: case 13: case 27: case 38: case 39: case 44: case 45: case 46: case 47:
        case 48: case 50: case 52: case 53: case 54: case 58: case 59:
            return 24;
        case 8: case 9: case 10: case 14: case 17: case 19: case 20: case 21: case 22: case 23: case 24: case 25:
        case 26: case 29: case 30: case 40: case 57:
            return 56;
        case 41: case 42:
            return 1;
        default:
            return 93;
    }
}

int MoraleBand(int value) {
    // The bands are 0 up to 161, 1 for 162..228, 2 for 229..282, 3 for 283..349 and 4 from 350.
    // Only the upper limit of band 2 is inclusive, so 282 is still band 2 while 350 is already
    // band 4.
    if (value < 162) return 0;
    if (value < 229) return 1;
    if (value <= 282) return 2;
    if (value < 350) return 3;
    return 4;
}
