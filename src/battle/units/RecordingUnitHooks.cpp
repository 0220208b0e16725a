/*
 * Turns calls on the unit hooks into text lines that can be searched by prefix. Install puts one
 * object behind all seven interfaces; after that each override formats its arguments and hands the
 * line to Add, which appends it to the log. Lines and Count then pick out calls by the words a
 * line starts with, so those words act as the log's keys. Most overrides only record, while
 * UpdateTeamAfterMove, SetTeamMoveRate and NoteTeamReport also run the base behaviour. The object
 * has to stay alive while installed, because the hook set holds plain pointers to it.
 */
#include "battle/units/RecordingUnitHooks.h"

#include <mutex>

#include "battle/map/MapDamage.h"
#include "battle/units/BattleRecords.h"
#include "battle/units/CommandTeams.h"

namespace {
// One mutex for all recorders, held only while a finished line is appended.
std::mutex gLogMutex;
// Widening to long makes small integer types print as numbers rather than characters, and bools as
// 0 or 1.
std::string Num(long v) { return std::to_string(v); }
}  // namespace

// Id 7 with the arguments Bauer and 3 gives "#7 Bauer 3", followed by the formatted text in quotes
// if there is any.
std::string TextName(const BattleText& text) {
    std::string out = "#" + Num(text.id);
    for (const BattleTextArg& a : text.args) out += " " + (a.isText ? a.text : Num(static_cast<long>(a.number)));
    // The text itself when the resource file holds it.
    const std::string formatted = FormatBattleText(text);
    if (!formatted.empty()) out += " \"" + formatted + "\"";
    return out;
}

// Teams and soldiers are named by their id, vehicles by their index, so team 4 of side 1 reads
// "1/4".
std::string UnitName(const BattleTeam& t) { return Num(t.side) + "/" + Num(t.id); }
std::string UnitName(const BattleSoldier& s) { return Num(s.side) + "/" + Num(s.id); }
std::string UnitName(const BattleVehicle& v) { return Num(v.side) + "/" + Num(v.index); }

void RecordingUnitHooks::Install() {
    // The same object seven times, each converted to a different base class.
    InstallUnitHooks(UnitHookSet{this, this, this, this, this, this, this});
    installed_ = true;
}

RecordingUnitHooks::~RecordingUnitHooks() {
    // A recorder that was never installed must not reset hooks that something else has set.
    if (installed_) ResetUnitHooks();
}

void RecordingUnitHooks::Add(std::string line) {
    std::lock_guard<std::mutex> lock(gLogMutex);
    log.push_back(std::move(line));
}

// Returns copies in the order of recording. An empty prefix matches every line, and a line shorter
// than the prefix never matches. "net.team" also finds "net.team-change" and "net.team-full"; end
// the prefix with a space to get the plain call alone.
std::vector<std::string> RecordingUnitHooks::Lines(const std::string& prefix) const {
    std::vector<std::string> out;
    for (const std::string& l : log)
        if (l.compare(0, prefix.size(), prefix) == 0) out.push_back(l);
    return out;
}

// Counts by the same prefix rule, so "sound" includes "sound.tile" and "sound.element".
int RecordingUnitHooks::Count(const std::string& prefix) const { return static_cast<int>(Lines(prefix).size()); }

// Records first and then returns the base result, so the caller goes on as it would without a
// recorder.
int RecordingUnitHooks::UpdateTeamAfterMove(BattleTeam& team, int tile, int element) {
    Add("view.move " + UnitName(team) + " " + Num(tile) + "." + Num(element));
    return UnitViewHooks::UpdateTeamAfterMove(team, tile, element);
}
void RecordingUnitHooks::RefreshVehicleSprite(const BattleTeam& t) {
    // With recordRefreshes off the call leaves no trace, so a missing line does not prove that no
    // refresh was asked for.
    if (recordRefreshes) Add("view.vehicle " + UnitName(t));
}
void RecordingUnitHooks::RefreshTeamSoldierSprites(const BattleTeam& t) {
    if (recordRefreshes) Add("view.soldiers " + UnitName(t));
}
void RecordingUnitHooks::RebuildLimberedVehicleSprite(const BattleTeam& t, bool limbered) {
    Add("view.limbered " + UnitName(t) + " " + Num(limbered));
}
// A fortification adds this line when it is made already revealed or when it is first discovered;
// later checks of a revealed one add none.
void RecordingUnitHooks::AddFortificationDrawEntry(int kind, int variant, int tile, int element, int direction) {
    Add("view.fortification kind " + Num(kind) + " variant " + Num(variant) + " at " + Num(tile) + "." + Num(element) +
        " dir " + Num(direction));
}
void RecordingUnitHooks::NetSendTeamGraphicsRefresh(int side, int a, int b, int boarded) {
    Add("net.graphics " + Num(side) + " " + Num(a) + " " + Num(b) + " " + Num(boarded));
}
void RecordingUnitHooks::NetSendVehicleIfLinked(const BattleTeam& t) { Add("net.vehicle-if-linked " + UnitName(t)); }
void RecordingUnitHooks::PlayUnitSoundAt(int sound, int side, int nation, int x, int y) {
    Add("sound " + Num(sound) + " side " + Num(side) + " nation " + Num(nation) + " at " + Num(x) + "," + Num(y));
}
// The network lines are written whatever host and joiner say. A test of who sends therefore checks
// the decision made by the caller, not a filter here.
void RecordingUnitHooks::NetSyncWeapon(const WeaponInstance& w) { Add("net.weapon " + Num(w.id)); }
void RecordingUnitHooks::NetSyncTeam(const BattleTeam& t) { Add("net.team " + UnitName(t)); }
void RecordingUnitHooks::NetSyncSoldier(const BattleSoldier& s) { Add("net.soldier " + UnitName(s)); }
void RecordingUnitHooks::NetQueueTeamChange(const BattleTeam& t) { Add("net.team-change " + UnitName(t)); }
void RecordingUnitHooks::NetQueueTeamUpdate(const BattleTeam& t) { Add("net.team-update " + UnitName(t)); }
void RecordingUnitHooks::NetSyncTeamFull(const BattleTeam& t) { Add("net.team-full " + UnitName(t)); }
void RecordingUnitHooks::NetSyncTeamAndVehicle(const BattleTeam& t) { Add("net.team-vehicle " + UnitName(t)); }
// The hit kind is left out, so two calls that differ only in it give equal lines.
void RecordingUnitHooks::NotifyVehicleState(const BattleVehicle& v, int mount, int effect, int /*hitKind*/) {
    Add("vehicle-state " + UnitName(v) + " mount " + Num(mount) + " effect " + Num(effect));
}
void RecordingUnitHooks::NotifySoldierActionChanged(const BattleSoldier& s, int32_t clock, int slot) {
    // The slot is printed as passed, but only its lowest bit selects the entry: slot 3 prints
    // "slot 3" with the code of entry 1.
    Add("action " + UnitName(s) + " slot " + Num(slot) + " code " + Num(s.slots[slot & 1].code) + " clock " + Num(clock));
}
// The new health is read from the soldier, so the line shows the change only if the caller has
// already stored it.
void RecordingUnitHooks::ShowSoldierCasualty(const BattleSoldier& s, int previousHealth, int32_t clock, int notice) {
    Add("casualty " + UnitName(s) + " health " + Num(previousHealth) + "->" + Num(s.health) + " clock " + Num(clock) +
        " notice " + Num(notice));
}
void RecordingUnitHooks::NetSyncVehicle(const BattleVehicle& v) { Add("net.vehicle " + UnitName(v)); }
void RecordingUnitHooks::NetSyncVictoryLocation(int a, int b, int c) {
    Add("net.victory-location " + Num(a) + " " + Num(b) + " " + Num(c));
}
void RecordingUnitHooks::NetSendTick(int32_t clock) { Add("net.tick " + Num(clock)); }
void RecordingUnitHooks::NetReportEndTime(int32_t endTime) { Add("net.end-time " + Num(endTime)); }
void RecordingUnitHooks::LogVehicleDamage(const BattleVehicle& v, int damage) {
    Add("vehicle-damage " + UnitName(v) + " " + Num(damage));
}
void RecordingUnitHooks::NotifyFireEffect(int fire, int x, int y) {
    Add("fire-effect " + Num(fire) + " at " + Num(x) + "," + Num(y));
}
void RecordingUnitHooks::ShowMapDamage(const MapDamageSlot& copy, int impactKind, bool marksOnly) {
    Add("map-damage " + Num(copy.tile) + "." + Num(copy.element) + " type " + Num(copy.ImpactType()) + " mark " +
        Num(copy.MarkKind()) + " due " + Num(copy.DueTime()) + " impact " + Num(impactKind) +
        (marksOnly ? " marks-only" : ""));
}
void RecordingUnitHooks::RedrawTileMarker(int tile) { Add("view.tile-marker " + Num(tile)); }
void RecordingUnitHooks::PlaySoundAtTileElement(int tile, int element) {
    Add("sound.tile " + Num(tile) + "." + Num(element));
}
void RecordingUnitHooks::PlaySoundAtElement(int sound, int tile, int element) {
    Add("sound.element " + Num(sound) + " at " + Num(tile) + "." + Num(element));
}
void RecordingUnitHooks::NotifySectorMark(int cell, int value) {
    Add("sector-mark " + Num(cell) + " " + Num(value));
}
void RecordingUnitHooks::YieldBattleFrame() {
    // Off by default, as with the refreshes, so that long work does not bury the other lines.
    if (recordYields) Add("yield");
}
void RecordingUnitHooks::RadioMessage(const BattleTeam& t, const BattleText& text, int kind, int cue) {
    // The text goes last because it can contain spaces; the fields before it keep their places.
    // The kind argument appears under the word "channel".
    Add("radio " + UnitName(t) + " channel " + Num(kind) + " cue " + Num(cue) + " " + TextName(text));
}
// The team is not written, so these lines cannot be told apart by team.
void RecordingUnitHooks::BattleLogMessage(const BattleTeam&, const BattleText& text, int kind) {
    Add("log kind " + Num(kind) + " " + TextName(text));
}
void RecordingUnitHooks::PlayVoiceSample(const BattleTeam& t, int cue, int sample) {
    // The cue stands before the team, so the prefix "voice 5 " finds cue 5 for every team.
    Add("voice " + Num(cue) + " " + UnitName(t) + " sample " + Num(sample));
}
void RecordingUnitHooks::AddFireThreatToCell(int tile, int side, int amount) {
    Add("fire-threat tile " + Num(tile) + " side " + Num(side) + " " + Num(amount));
}
// Only records, carrier first; the gun stays where it is.
void RecordingUnitHooks::MoveHitchedGun(BattleTeam& carrier, BattleTeam& gun) {
    Add("hitch " + UnitName(carrier) + " " + UnitName(gun));
}
// The order itself is not ended here. Like the route, release and position calls below, this
// leaves the team unchanged, so a test sees the request but not its effect.
void RecordingUnitHooks::EndTeamCurrentOrder(BattleTeam& t, int reason) {
    Add("order.end " + UnitName(t) + " reason " + Num(reason));
}
void RecordingUnitHooks::RouteTeamToTile(BattleTeam& t, int tile) { Add("order.route " + UnitName(t) + " " + Num(tile)); }
void RecordingUnitHooks::ReleaseTeamCommand(BattleTeam& t) { Add("order.release " + UnitName(t)); }
void RecordingUnitHooks::UpdateCommandTeamPosition(BattleTeam& t) {
    // The place is the team's own position at the time of the call, not an argument.
    Add("order.position " + UnitName(t) + " " + Num(t.tile) + "." + Num(t.element));
}
void RecordingUnitHooks::SetTeamMoveRate(BattleTeam& team, int rate) {
    Add("order.move-rate " + UnitName(team) + " " + Num(rate));
    // Passed on to the base class, unlike the other order calls.
    UnitOrderServices::SetTeamMoveRate(team, rate);
}
// The soldier gets no new order; only the request is kept.
void RecordingUnitHooks::RetreatToOwnEdge(BattleSoldier& s) { Add("ai.retreat " + UnitName(s)); }
void RecordingUnitHooks::SetTeamAIOrder(BattleTeam& t, int kind, int tile, int element) {
    Add("ai.order " + UnitName(t) + " kind " + Num(kind) + " at " + Num(tile) + "." + Num(element));
}
int RecordingUnitHooks::NoteTeamReport(CommandTeam& team) {
    // A command team without a battle team is written with id -1, for example "ai.report 1/-1".
    Add("ai.report " + Num(GetCommandTeamSide(&team)) + "/" +
        Num(team.battleTeam != nullptr ? team.battleTeam->id : -1));
    // The caller uses the returned value, so the base class supplies it.
    return UnitAIServices::NoteTeamReport(team);
}
void RecordingUnitHooks::ReportTeamContact(BattleTeam& shooter, BattleTeam* target, int tile, bool flag) {
    // A contact without a target team is written as "-", for example "ai.contact 0/3 -> - tile 120
    // flag 1".
    Add("ai.contact " + UnitName(shooter) + " -> " + (target != nullptr ? UnitName(*target) : std::string("-")) + " tile " +
        Num(tile) + " flag " + Num(flag));
}
