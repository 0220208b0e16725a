#include "frontend/GameSetupParams.h"

#include <algorithm>
#include <iterator>

void ExportGameParams(const GameSetup& s, GameParams* out) {
    out->localSide = s.side;
    out->network = s.networkGame;
    out->difficulty = s.difficulty;
    std::copy(std::begin(s.strength), std::end(s.strength), out->strength);
    std::copy(std::begin(s.seeEnemy), std::end(s.seeEnemy), out->seeEnemy);
    std::copy(std::begin(s.fullInfo), std::end(s.fullInfo), out->fullInfo);
    std::copy(std::begin(s.obey), std::end(s.obey), out->obey);
    std::copy(std::begin(s.fear), std::end(s.fear), out->fear);
    std::copy(std::begin(s.initiative), std::end(s.initiative), out->initiative);
    out->endDeath = s.endDeath;
    out->endTimer = s.endTimer;
    out->endSuddenDeath = s.endSuddenDeath;
    out->endSuddenDeathWarn = s.endSuddenDeathWarn;
    out->endMorale = s.endMorale;
    out->spare = s.spare;
    out->timerValue = s.timerValue;
    out->gameKind = s.gameKind;
    out->turnOfDay = 0;
    out->turnsElapsed = 0;
}

void ImportGameParams(const GameParams& in, GameSetup* s) {
    s->difficulty = in.difficulty;
    std::copy(std::begin(in.strength), std::end(in.strength), s->strength);
    std::copy(std::begin(in.seeEnemy), std::end(in.seeEnemy), s->seeEnemy);
    std::copy(std::begin(in.fullInfo), std::end(in.fullInfo), s->fullInfo);
    std::copy(std::begin(in.obey), std::end(in.obey), s->obey);
    std::copy(std::begin(in.fear), std::end(in.fear), s->fear);
    std::copy(std::begin(in.initiative), std::end(in.initiative), s->initiative);
    s->endDeath = in.endDeath;
    s->endTimer = in.endTimer;
    s->endSuddenDeath = in.endSuddenDeath;
    s->endSuddenDeathWarn = in.endSuddenDeathWarn;
    s->endMorale = in.endMorale;
    s->spare = in.spare;
    s->timerValue = in.timerValue;
    s->gameKind = in.gameKind;
    s->side = in.localSide;
}
