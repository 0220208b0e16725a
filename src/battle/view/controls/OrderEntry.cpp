#include "battle/view/controls/OrderEntry.h"

#include "battle/ai/OrderNodes.h"

namespace {
constexpr OrderTableRow kTable[kOrderRows] = {
    {0, 2, 3, 1, 83, 900},  {1, 2, 3, 0, 84, 901},  {2, 2, 3, 2, 85, 902},  {3, 14, 3, 3, 88, 903},
    {4, 15, 3, 3, 90, 904}, {5, 11, 3, 3, 89, 905}, {6, 13, 3, 3, 89, 906}, {7, 4, 3, 0, 89, 907},
};
std::unique_ptr<OrderNode> gHeld;
bool gTeamPressLeft = true;
}  // namespace

const OrderTableRow& OrderTableEntry(int row) { return kTable[(row >= 0 && row < kOrderRows) ? row : 0]; }

bool HasIndirectFire(const BattleTeam&) { return false; }
int FireTargetKind(const BattleTeam&) { return 5; }
int SmokeTargetKind(const BattleTeam&) { return 5; }
bool ReportTeamCanExit(BattleTeam&, int, int) { return false; }

void StartMoveOrder(BattleTeam*, uint8_t, uint8_t) {}
void StartMoveFastOrder(BattleTeam*, uint8_t, uint8_t) {}
void StartSneakOrder(BattleTeam*, uint8_t, uint8_t) {}
void StartFireOrder(BattleTeam*, uint8_t, uint8_t) {}
void StartSmokeOrder(BattleTeam*, uint8_t, uint8_t) {}
void StartDefendOrder(BattleTeam*, uint8_t) {}
void StartHideOrder(BattleTeam*, uint8_t) {}
void StartHaltOrder(BattleTeam*) {}
void StartOrderFromMenu(BattleTeam*, int, uint8_t, uint8_t) {}
void BeginFireTarget(OrderNode*, uint8_t, uint8_t, void (*)(uint8_t)) {}

void OnMoveTargetChosen(uint8_t) {}
void OnMoveFastTargetChosen(uint8_t) {}
void OnSneakTargetChosen(uint8_t) {}
void OnOrderTargetChosen(uint8_t) {}
void OnPlainTargetChosen(uint8_t) {}
void TryRideTarget(OrderNode*) {}
void SwapMoveAndFireTarget() {}

OrderNode* HeldOrderNode() { return gHeld.get(); }
std::unique_ptr<OrderNode> TakeHeldOrderNode(OrderNode* node) {
    if (node == nullptr || node != gHeld.get()) return nullptr;
    return std::move(gHeld);
}
void FreeHeldOrderNode() { gHeld.reset(); }
bool SubmitEnteredOrder(std::unique_ptr<OrderNode> node, bool) { return SubmitOrderNode(std::move(node)); }

void EnableOrderMenuRows(BattleTeam*) {}
void CreateOrderMenuList() {}
void FreeOrderMenuList() {}
Gadget* OrderMenuList() { return nullptr; }
void DrawOrderMenuRow(int, const char*, uint32_t*, const Rect&) {}
int OrderMenuRowIcon(int row) { return row >= 0 && row <= 3 ? 83 + row : (row == 4 ? 90 : -1); }

void OnTeamClick(BattleTeam*, SpriteObject*, int, int, uint16_t) {}
void OnTeamAction(BattleTeam*, SpriteObject*, int, int) {}
void OnOrderMenuChoice(uint8_t) {}
bool WasTeamPressLeft() { return gTeamPressLeft; }
void SetTeamPressLeft(bool left) { gTeamPressLeft = left; }
void OnOrderMarkerClick(OrderNode*, int, int, uint16_t) {}
void ShowTeamCurrentOrder(BattleTeam*) {}

int UpdateTeamAfterMove(BattleTeam*, int, int) { return 0; }

void InstallOrderEntry() {}
void ResetOrderEntry() { gHeld.reset(); }
