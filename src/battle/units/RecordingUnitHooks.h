#pragma once
// Hooks that record every call of the unit rules into the layers around them,
// one line per call, and otherwise behave like the least behaviours. Tests
// and tools install them to check, for example, that only a host sends or
// which voice cues a casualty plays. The network role is chosen here.
#include <string>
#include <vector>

#include "battle/units/UnitHooks.h"

class RecordingUnitHooks : public UnitViewHooks,
                           public UnitNetworkHooks,
                           public UnitSoundHooks,
                           public BattleEvents,
                           public UnitSimServices,
                           public UnitOrderServices,
                           public UnitAIServices {
public:
    bool host = false;
    bool joiner = false;
    // Record the view's refresh calls too (they are many; off by default).
    bool recordRefreshes = false;
    std::vector<std::string> log;

    // Installs this object for every interface; the destructor restores the defaults.
    void Install();
    ~RecordingUnitHooks() override;

    // The lines that start with a prefix.
    std::vector<std::string> Lines(const std::string& prefix) const;
    int Count(const std::string& prefix) const;

    // --- view
    int UpdateTeamAfterMove(BattleTeam& team, int tile, int element) override;
    void RefreshVehicleSprite(const BattleTeam& t) override;
    void RefreshTeamSoldierSprites(const BattleTeam& t) override;
    void RebuildLimberedVehicleSprite(const BattleTeam& t, bool limbered) override;
    void AddFortificationDrawEntry(int kind, int variant, int tile, int element, int direction) override;
    // --- network
    bool IsNetworkHost() override { return host; }
    bool IsNetworkJoiner() override { return joiner; }
    void NetSendTeamGraphicsRefresh(int side, int teamA, int teamB, int boarded) override;
    void NetSendVehicleIfLinked(const BattleTeam& t) override;
    // --- sound and texts
    void PlayUnitSoundAt(int sound, int side, int nation, int x, int y) override;
    // --- notifications
    void NetSyncWeapon(const WeaponInstance& w) override;
    void NetSyncTeam(const BattleTeam& t) override;
    void NetSyncSoldier(const BattleSoldier& s) override;
    void NetQueueTeamChange(const BattleTeam& t) override;
    void NetQueueTeamUpdate(const BattleTeam& t) override;
    void NetSyncTeamFull(const BattleTeam& t) override;
    void NetSyncTeamAndVehicle(const BattleTeam& t) override;
    void NetSyncVehicle(const BattleVehicle& v) override;
    void NetSyncVictoryLocation(int a, int b, int c) override;
    void NetSendTick(int32_t clock) override;
    void NetReportEndTime(int32_t endTime) override;
    void LogVehicleDamage(const BattleVehicle& v, int damage) override;
    void NotifyVehicleState(const BattleVehicle& v, int mount, int effect, int hitKind) override;
    void NotifyFireEffect(int fire, int x, int y) override;
    void ShowMapDamage(const MapDamageSlot& copy, int impactKind, bool marksOnly) override;
    void NotifySoldierActionChanged(const BattleSoldier& s, int32_t clock, int slot) override;
    void ShowSoldierCasualty(const BattleSoldier& s, int previousHealth, int32_t clock, int notice) override;
    void RedrawTileMarker(int tile) override;
    void PlaySoundAtTileElement(int tile, int element) override;
    void PlaySoundAtElement(int sound, int tile, int element) override;
    void NotifySectorMark(int cell, int value) override;
    void YieldBattleFrame() override;
    void RadioMessage(const BattleTeam& t, const BattleText& text, int kind, int cue) override;
    void BattleLogMessage(const BattleTeam& t, const BattleText& text, int kind) override;
    void PlayVoiceSample(const BattleTeam& t, int cue, int sample) override;
    // Record the frame yields too (many during long work; off by default).
    bool recordYields = false;
    // --- simulation
    void AddFireThreatToCell(int tile, int side, int amount) override;
    void MoveHitchedGun(BattleTeam& carrier, BattleTeam& gun) override;
    // --- orders
    void EndTeamCurrentOrder(BattleTeam& t, int reason) override;
    void RouteTeamToTile(BattleTeam& t, int tile) override;
    void ReleaseTeamCommand(BattleTeam& t) override;
    void UpdateCommandTeamPosition(BattleTeam& t) override;
    void SetTeamMoveRate(BattleTeam& team, int rate) override;
    // --- AI
    void RetreatToOwnEdge(BattleSoldier& s) override;
    void SetTeamAIOrder(BattleTeam& t, int kind, int tile, int element) override;
    void ReportTeamContact(BattleTeam& shooter, BattleTeam* target, int tile, bool flag) override;
    int NoteTeamReport(CommandTeam& team) override;

private:
    void Add(std::string line);
    bool installed_ = false;
};

// "#id", the arguments and, when the resource file holds the id, the
// formatted text of a text, for the log ("#28770 Bauer \"Bauer is dead! ...\"").
std::string TextName(const BattleText& text);

// "side/index" of a team, soldier or vehicle.
std::string UnitName(const BattleTeam& t);
std::string UnitName(const BattleSoldier& s);
std::string UnitName(const BattleVehicle& v);
