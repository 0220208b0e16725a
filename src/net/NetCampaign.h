#pragma once
// The campaign data the host sends after every network battle, once the
// joiner asks for it (joiner control 10): HM_NOOP as its start, the strategic
// data (HM_STRATEGIC_DATA), the owner of each zone of the battle in use
// (HM_ZONE_OWNER), both sides' soldier records (HM_SIDE_SOLDIER_RECORD), the
// joiner side's battle-group roster entry by entry (HM_ROSTER_SOLDIER,
// HM_ROSTER_VEHICLE, HM_ROSTER_TEAM) and the end marker
// (HM_CAMPAIGN_DATA_DONE). The joiner writes each into its own game state.
//
// Every value from the wire is bounded before it is stored: the battle's map
// index, sides, entry indices (soldiers 0..209, vehicles and teams 0..20),
// names terminated. A roster that the campaign data leaves failing its
// invariants is reported and put back as it was before the data came.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "net/GameMessages.h"

class GameState;
class NetControl;
class NetPump;
class NetRecords;
class Roster;
struct RosterSoldier;
struct RosterTeam;
struct RosterVehicle;

inline constexpr size_t kStrategicDataSize = 1808;
inline constexpr size_t kRosterSoldierSize = 84;
inline constexpr size_t kRosterVehicleSize = 24;
inline constexpr size_t kRosterTeamSize = 100;
// The entry limits of the roster messages.
inline constexpr int kMaxRosterSoldierEntries = 210;
inline constexpr int kMaxRosterGroupEntries = 21;

// HM_STRATEGIC_DATA from the game state, and its joiner handler: false (and
// nothing written) when the battle's map index is not below `mapCount`.
void WriteStrategicDataMessage(const GameState& gs, uint8_t (&message)[kStrategicDataSize]);
bool ApplyStrategicDataMessage(const uint8_t* message, size_t length, GameState* gs, int mapCount);

// The host's roster messages (type: the HM_ form, or the JM_ form with its
// battle-group index), and the joiner's: the entry is written over the
// roster's entry of that index, or appended when it is the next one; any
// other entry, a side other than the roster's, is ignored (false).
void WriteRosterSoldierMessage(uint32_t type, int32_t group, int entry, const RosterSoldier& soldier,
                               uint8_t (&message)[kRosterSoldierSize]);
void WriteRosterVehicleMessage(uint32_t type, int32_t group, int entry, const RosterVehicle& vehicle,
                               uint8_t (&message)[kRosterVehicleSize]);
void WriteRosterTeamMessage(uint32_t type, int32_t group, int entry, const RosterTeam& team,
                            uint8_t (&message)[kRosterTeamSize]);
bool ApplyRosterSoldierMessage(const uint8_t* message, size_t length, Roster& roster);
bool ApplyRosterVehicleMessage(const uint8_t* message, size_t length, Roster& roster);
bool ApplyRosterTeamMessage(const uint8_t* message, size_t length, Roster& roster);

// The number of messages the joiner counts for the campaign data of a game
// state (its progress box's total): 1 + the zones in use + the soldiers of
// both sides' battle-group rosters + the soldiers, vehicles and teams of the
// local side's roster.
int CampaignDataTotal(const GameState& gs, int localSide);

class NetCampaignData {
public:
    NetCampaignData(NetControl& control, NetRecords& records);
    NetCampaignData(const NetCampaignData&) = delete;
    NetCampaignData& operator=(const NetCampaignData&) = delete;

    // The joiner's handlers of HM_STRATEGIC_DATA and the roster messages.
    void InstallHandlers(NetPump& pump);

    // Host, after a network battle: waits (by the waits' rules) for the
    // joiner's control 10, then sends the data. False when the wait ended
    // without the request (Escape, the peer gone, the link down) or there is
    // no game state.
    bool NetSendCampaignData();
    // Joiner: asks for the data (control 10) and applies what comes until the
    // end marker. False when the wait ended without it. The rosters are
    // checked when it ends.
    bool NetReceiveCampaignData();

    // What the last receive counted and refused (tests, tools).
    int LastTotal() const { return lastTotal_; }
    // Joiner: the messages the last receive applied, and whether its end
    // marker came. Host: the messages the last send sent.
    int LastApplied() const { return lastApplied_; }
    bool LastDone() const { return lastDone_; }
    int LastSent() const { return lastSent_; }
    int RostersRefused() const { return rostersRefused_; }
    int MessagesIgnored() const { return ignored_; }

private:
    Roster* LocalRoster();
    NetControl& control_;
    NetRecords& records_;
    int lastTotal_ = 0;
    int lastApplied_ = 0;
    bool lastDone_ = false;
    int lastSent_ = 0;
    int rostersRefused_ = 0;
    int ignored_ = 0;
};
