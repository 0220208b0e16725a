#pragma once
// The holder of the current game state: one owning pointer, null before the
// first game and after shutdown. Every subsystem reaches the game state here.
#include <cstdint>
#include <memory>

class GameState;

class GameStateHolder {
public:
    static GameState* Current();
    // Frees the current state and makes a new, current one.
    static GameState* CreateNew();
    // Frees the held game state (shutdown); tolerates none.
    static void Free();
    // Makes a fully built state current, freeing the old one.
    static void Adopt(std::unique_ptr<GameState> state);
    static void SetBattleStatus(uint8_t status);
    static void SetBattleResult(int32_t value);
    // Byte zone of the map's zone-owner block; ignored for a zone outside
    // 0..15, a map outside 0..63 or a map without a block.
    static void SetZoneOwner(int8_t zone, uint8_t side, int8_t map);
};
