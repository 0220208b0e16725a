/*
 * Copies the option values between the set-up record and a parameter block; the export starts the
 * calendar at 0, and the import ignores the calendar and the network flag.
 */
#include "frontend/GameSetupParams.h"

#include <algorithm>
#include <iterator>

void ExportGameParams(const GameSetup& s, GameParams* out) {
    out->localSide = s.side;
    out->network = s.networkGame;
    out->difficulty = s.difficulty;
    out->options = s.options;
    out->gameKind = s.gameKind;
    out->turnOfDay = 0;
    out->turnsElapsed = 0;
}

void ImportGameParams(const GameParams& in, GameSetup* s) {
    s->difficulty = in.difficulty;
    s->options = in.options;
    s->gameKind = in.gameKind;
    s->side = in.localSide;
}
