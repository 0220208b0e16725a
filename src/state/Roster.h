#pragma once
// A roster: the soldiers, vehicles and teams of one body of troops, all of one
// side. Records refer to each other by position; every operation that removes
// an entry renumbers the later entries and every reference to them, so that
// CheckRosterInvariants (RosterInvariants.h) holds after each operation.
#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

#include "state/RosterRecords.h"

// What a roster lacks, as the force replacements collect it.
class RosterNeedsSink {
public:
    virtual ~RosterNeedsSink() = default;
    virtual void AddVehicleNeed(int16_t vehicleType) = 0;
    virtual void AddSoldierNeed(int16_t soldierType, int16_t role, int32_t teamClass, int nation) = 0;
};

class Roster {
public:
    Roster();
    explicit Roster(uint8_t side);
    ~Roster();
    Roster(const Roster&) = delete;
    Roster& operator=(const Roster&) = delete;

    uint8_t side = 255;
    std::vector<std::unique_ptr<RosterSoldier>> soldiers;
    std::vector<std::unique_ptr<RosterVehicle>> vehicles;
    std::vector<std::unique_ptr<RosterTeam>> teams;

    // --- construction and clearing
    void Reset(uint8_t newSide);
    void ClearSoldiers();
    void ClearVehicles();
    void ClearTeams();
    // Copies every record of other, in order, through the add operations.
    void Assign(const Roster& other);

    // --- counts and entries (invalid indices give the defaults)
    int SoldierCount() const { return static_cast<int>(soldiers.size()); }
    int VehicleCount() const { return static_cast<int>(vehicles.size()); }
    int TeamCount() const { return static_cast<int>(teams.size()); }
    RosterSoldierData* SoldierEntry(int i) const;
    RosterVehicleData* VehicleEntry(int i) const;
    RosterTeamData* TeamEntry(int i) const;
    int16_t TeamTypeId(int i) const;
    int32_t TeamFormationId(int i) const;
    int32_t TeamSlot(int i) const;
    bool TeamAssigned(int i) const;
    bool TeamHasVehicle(int i) const;
    int16_t VehicleType(int i) const;
    int16_t TeamVehicleType(int i) const;
    int TeamMemberCount(int i) const;
    bool VehicleDamaged(int i) const;
    bool RepairVehicle(int i);
    bool IsEmpty() const { return soldiers.empty() && vehicles.empty(); }

    // --- lookups (-1 when nothing matches)
    int FindTeamBySlot(int32_t slot) const;
    int FindTeamByFormationId(int32_t id) const;
    int FindTeamOfSoldier(int soldier) const;
    int FindTeamOfType(int16_t type, int start) const;
    int FreeTeamId() const;
    bool CanTakeTeam(uint8_t teamSide, const RosterTeamData& data) const;
    bool FindBestSoldier(uint8_t* rank, int16_t* rating, int* index) const;
    // Band 0..10 of the roster's firepower: soldiers and vehicles at six
    // ranges against soldiers and armour, summed in 16 bits, over 252.
    int16_t FirepowerBand() const;

    // --- saved form
    bool Write(FILE* f) const;
    // Reads a roster block. False for no file, a short block or a value that
    // cannot be used as an index (the roster is then left empty).
    bool Read(FILE* f);

    // --- adding (side 255: the roster's own side); the new index or -1
    int AddSoldier(uint8_t recordSide, const RosterSoldierData& data);
    int AddVehicle(uint8_t recordSide, const RosterVehicleData& data);
    int AddTeam(uint8_t recordSide, const RosterTeamData& data);

    // --- removing (false for an invalid index)
    bool RemoveSoldier(int i);
    bool RemoveVehicle(int i);
    bool RemoveTeam(int i, bool withMembers);

    // --- moving between rosters of one side
    int TransferSoldier(Roster& source, int i, int slotValue);
    int TransferVehicle(Roster& source, int i);
    int TransferTeam(Roster& source, int row, int32_t slot);
    int TransferTeamAs(Roster& source, int row, int32_t formationId, int32_t slot);
    bool MoveAll(Roster& target);
    bool DisbandTeam(Roster& target, int row);

    // --- within the roster
    bool MoveMember(int fromTeam, int fromSlot, int toTeam);
    bool ReassignMember(int fromTeam, int fromSlot);

    // --- team building
    static int MinimumMembers(int side, int teamType);
    int FindVehicleForTeamType(int teamType, int start) const;
    int CreateTeamFromType(int32_t formationId, int teamType);
    bool CreateTeamFromPool(int32_t formationId, Roster& pool, int teamType);
    bool FillTeamsFromList(int32_t formationId, Roster& pool, const std::vector<int16_t>& teamTypes);
    bool RefitTeams(Roster& pool);
    void CollectNeeds(RosterNeedsSink& pool, std::vector<int16_t>& teamTypes) const;

    // --- clean-up
    // Random losses with chances 0..1, each taken as a whole percent:
    // (chance x 100) truncated in single-precision arithmetic.
    bool Attrition(float soldierLoss, float vehicleLoss, float classOneVehicleLoss);
    void PurgeUnassigned();
    bool SortTeams();

private:
    int FirstPoolVehicleFor(int teamType) const;
};

// Null-tolerant form used by the battle units after rebuilding a roster.
void SortRosterTeams(Roster* roster);
