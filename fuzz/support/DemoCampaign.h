#pragma once
// The demo campaign for the strategic fuzz targets: the demo game folder set
// up ($VARNOK_GAME_DIR, else build/game beside the source tree), the demo
// campaign started once, and per input a copy of its game state with a
// strategic map of its own (zones read once and kept in memory). The set-up
// makes the game folder the working folder: run the targets with absolute
// corpus folders.
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "../tools/common/ToolSetup.h"
#include "state/GameState.h"
#include "state/GameStateHolder.h"
#include "state/SaveGame.h"
#include "strategic/StrategicMap.h"
#include "core/Errors.h"
#include "platform/msgbox.h"
#include "platform/process.h"

namespace fuzzsupport {

// A fixed context: the given state, local side and network role.
class FixedContext : public StrategicContext {
public:
    GameState* state = nullptr;
    int localSide = 0;
    bool network = false, host = false, joiner = false;
    GameState* State() const override { return state; }
    int LocalSide() const override { return localSide; }
    bool IsNetworkGame() const override { return network; }
    bool IsHost() const override { return host; }
    bool IsJoiner() const override { return joiner; }
};

class DemoCampaign {
public:
    explicit DemoCampaign(const char* target) {
        std::string dir;
        if (const char* game = std::getenv("VARNOK_GAME_DIR")) {
            dir = game;
        } else {
            const std::string here = __FILE__;
            dir = here.substr(0, here.rfind('/')) + "/../../build/game";
        }
        if (!SetUpToolGame(dir, target)) {
            std::fprintf(stderr, "%s: no demo game folder at %s (set VARNOK_GAME_DIR)\n", target, dir.c_str());
            std::abort();
        }
        InstallThrowingExitHook();
        SetMessageBoxAnswerProvider([](const MessageBoxRequest&) { return kIdOk; });
        GameParams params;
        if (StartNewGameIntoHolder("Data/Campaign/Hollow Crossing", 3, &params) != 1) {
            std::fprintf(stderr, "%s: the demo campaign does not start\n", target);
            std::abort();
        }
        pristine_ = std::make_unique<GameState>();
        *pristine_ = *GameStateHolder::Current();
        for (int m = 0; m < kMaxMapsOnStrategicMap; ++m) {
            std::vector<MapZone> zones(kMapZones);
            if (HasMapBattleData(zones.data(), static_cast<int8_t>(m))) zones_[m] = zones;
        }
    }
    // A fresh copy of the started campaign's state.
    std::unique_ptr<GameState> Copy() const {
        auto gs = std::make_unique<GameState>();
        *gs = *pristine_;
        return gs;
    }
    // A map of its own for gs, its zones from memory.
    std::unique_ptr<class StrategicMap> MapFor(const std::shared_ptr<FixedContext>& context) const {
        auto map = std::make_unique<class StrategicMap>(context);
        map->SetZoneReader([this](int m, MapZone out[kMapZones]) {
            auto it = zones_.find(m);
            if (it == zones_.end()) return false;
            for (int z = 0; z < kMapZones; ++z) out[z] = it->second[z];
            return true;
        });
        return map;
    }

private:
    std::unique_ptr<GameState> pristine_;
    std::map<int, std::vector<MapZone>> zones_;
};

}  // namespace fuzzsupport
