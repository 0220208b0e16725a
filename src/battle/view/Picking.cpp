#include "battle/view/Picking.h"

#include "battle/ai/OrderNodes.h"
#include "battle/units/BattleRecords.h"
#include "battle/view/ScenePools.h"
#include "battle/view/Visibility.h"

namespace {

struct PickingState {
    SpriteObject* pointed = nullptr;
    SpriteObject* previous = nullptr;
    MovePreview preview;
};

PickingState& State() {
    static PickingState state;
    return state;
}

}  // namespace

// --- picking -----------------------------------------------------------------------------

SpriteObject* GetTeamSprite(const BattleTeam*) { return nullptr; }

bool SpriteHitTest(const SpriteObject*, int, int) { return false; }

SpriteObject* FindTeamSpriteAt(const BattleTeam*, int, int) { return nullptr; }

SpriteObject* FindTeamSpriteAt(int teamIndex, int side, int x, int y) {
    return FindTeamSpriteAt(FindTeam(side, teamIndex), x, y);
}

BattleTeam* FindTeamAtLabel(int, int) { return nullptr; }

void UpdatePointedUnit() {
    PickingState& s = State();
    s.previous = s.pointed;
    s.pointed = nullptr;
}

SpriteObject* GetPointedSprite() { return State().pointed; }

SpriteObject* GetPreviousPointedSprite() { return State().previous; }

BattleTeam* GetPointedTeam() { return nullptr; }

bool PickSpriteAt(int, int, SpriteObject** out) {
    if (out != nullptr) *out = nullptr;
    return false;
}

void ForgetPointedSprites() {
    State().pointed = nullptr;
    State().previous = nullptr;
}

// --- order markers -----------------------------------------------------------------------

bool PlaceOrderMarker(const OrderNode*, int*, int*) { return false; }

OrderNode* FindOrderMarkerAt(int, int) { return nullptr; }

// --- drawing -----------------------------------------------------------------------------

void DrawAllSoldierMarks() {}
void DrawSoldierMarks(const SpriteObject*) {}
void DrawMovePreview() {}
void DrawEnemyLastSeenMarks() {}
void DrawTeamTargetMarks() {}
void DrawOrderMarkers() {}

bool TeamLastSeen(const BattleTeam&, int32_t*, int*, int*) { return false; }

// --- move previews -----------------------------------------------------------------------

const MovePreview& GetMovePreview() { return State().preview; }

void ClearMovePreview() { State().preview = MovePreview{}; }

void ComputeTeamMovePreview(BattleTeam* team, int, int, bool, int) {
    if (team == nullptr) ClearMovePreview();
}

void ComputeVehicleMovePreview(BattleTeam* team, int* outX, int* outY, int, int, bool, int) {
    if (outX != nullptr) *outX = 0;
    if (outY != nullptr) *outY = 0;
    if (team == nullptr) ClearMovePreview();
}

// --- roofs -------------------------------------------------------------------------------

void UpdateUnitRoofCover(bool) {}
