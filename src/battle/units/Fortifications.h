#pragma once
// Field fortifications: foxholes, gun pits and machine-gun pits that the side
// deploying first digs before the battle. A fortification replaces the
// terrain elements it covers by fortification elements and stays hidden from
// the enemy until an enemy team comes near and sees it, or sees a team in it.
// Fortifications are recorded in the map's change log at the end of a battle
// and dug again, as known ones, when the map is fought over again.
#include <cstdint>
#include <memory>
#include <vector>

#include "battle/units/BattleRecords.h"
#include "state/GameState.h"

enum FortificationKind : int {
    kFoxhole = 0,
    kGunPit = 1,
    kMGPit = 2,
};

class Fortification {
public:
    virtual ~Fortification() = default;
    int16_t tile = -1;
    uint8_t element = 255;
    uint8_t direction = 0;
    uint8_t revealed = 0;
    int32_t kind = kFoxhole;
    int32_t variant = 0;
    std::vector<int16_t> slotElements;  // the element each slot held before digging, -1 not dug
    int32_t slotCount = 0;
    int32_t dugCount = 0;               // slots dug (a dig cut short by the map edge stops early)

    // The tile element of a slot; false when the walk leaves the map.
    bool SlotPlace(int slot, int* outTile, int* outElement) const;
    // The first dug slot at the tile element, -1 when none.
    int FindSlot(int tile, int element) const;
    int GetSlotElement(int slot) const;
    bool Dig(bool second);
    bool CheckSpottedBy(const BattleTeam& team);
    bool CheckOccupantSeen(const BattleTeam& team);
    virtual std::unique_ptr<Fortification> Clone() const = 0;

protected:
    // The common part of construction: variant, picture, slots and the dig.
    void Make(int tile, int element, int direction, int side, int variant);
};

class Foxhole final : public Fortification {
public:
    Foxhole(int tile, int element, int direction, int side, int variantCount);
    std::unique_ptr<Fortification> Clone() const override { return std::make_unique<Foxhole>(*this); }
};
class GunPit final : public Fortification {
public:
    GunPit(int tile, int element, int direction, int side, int variant);
    std::unique_ptr<Fortification> Clone() const override { return std::make_unique<GunPit>(*this); }
};
class MGPit final : public Fortification {
public:
    MGPit(int tile, int element, int direction, int side, int variant);
    std::unique_ptr<Fortification> Clone() const override { return std::make_unique<MGPit>(*this); }
};

// Every slot element of the kind at the place exists and can be dug (element
// flag 14), the fortification element exists, and for a foxhole the element
// beyond its anchor exists too.
bool CanPlaceFortification(int tile, int element, int direction, int kind);

// A side's fortifications (a growing list). It lives in the game state while
// the battle runs (the battle's fortification list), is copied with it and
// never saved.
class FortificationList final : public BattleFortifications {
public:
    explicit FortificationList(int side);
    FortificationList(const FortificationList& other);
    FortificationList& operator=(const FortificationList&) = delete;
    std::unique_ptr<BattleFortifications> Clone() const override;

    std::vector<std::unique_ptr<Fortification>> items;
    int8_t side = 0;
    uint8_t done = 0;
    int32_t capacity = 0;  // half the side's soldiers; informative, the list grows

    void Destroy();
    bool DigForTeam(BattleTeam& team);
    void MoveTeamsIn();
    void UpdateRevealed();
    int ElementAt(int tile, int element) const;
    // Records every fortification in the map's change log (null: the current game state).
    void RegisterMapChanges(int map, GameState* log) const;
};

// The battle's fortification list in the current game state, null when none.
FortificationList* CurrentFortificationList();

// Digs a known fortification of the change log again (revealed, drawn, second
// elements) and lets it go; its elements and picture stay.
void RecreateKnownFortification(int kind, int tile, int element, int direction, int variant);

// The picture frame of the fortification the team would dig where it stands, -1 none.
int GetTeamFortificationPicture(const BattleTeam& team);
