#include "frontend/GameSetup.h"

#include <memory>

namespace {
std::unique_ptr<GameSetup> gSetup;
}

GameSetup* CreateGameSetup() {
    if (!gSetup) gSetup = std::make_unique<GameSetup>();
    return gSetup.get();
}

GameSetup* GetGameSetup() { return gSetup.get(); }

void FreeGameSetup() { gSetup.reset(); }

bool IsNetworkGameSetup() { return gSetup && gSetup->networkGame == 1; }

bool IsBattlePhaseAfterDeployment() { return gSetup && gSetup->phaseFlag != 0; }
