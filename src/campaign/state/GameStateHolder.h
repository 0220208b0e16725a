#pragma once
// The holder of the current game state.

class GameStateHolder {
public:
    // Frees the held game state (shutdown); tolerates none.
    static void Free();
};
