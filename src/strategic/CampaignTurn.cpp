// The turn sequence without drawing (see CampaignTurn.h).
#include "strategic/CampaignTurn.h"

#include "battle/sim/BattleConclusion.h"
#include "battle/units/BattleData.h"
#include "state/GameState.h"
#include "state/SaveGame.h"
#include "strategic/StrategicMap.h"

namespace {
constexpr int kTextFirstTurn = 32413;
constexpr int kTextCampaignEnded = 32414;
constexpr int kTextTurnStart = 32415;
constexpr int kTextOrdersEnded = 32419;
constexpr int kTextBattlePhase = 32420;
constexpr int kModeBattleGroups = 18;
constexpr int kModeDebrief = 11;
constexpr int kModeStrategic = 17;
constexpr int kModeSetup = 8;
}  // namespace

CampaignTurn::CampaignTurn(StrategicMap* map) : map_(map) {}

StrategicMap* CampaignTurn::Map() const { return map_ != nullptr ? map_ : GetStrategicMap(); }

bool CampaignTurn::Reload() {
    if (reload_) return reload_();
    return !gameFile_.empty() && LoadGameIntoHolder(gameFile_.c_str(), true) == 1;
}

CampaignStep CampaignTurn::Enter(int previousMode) {
    CampaignStep step;
    step.state = state_;
    StrategicMap* map = Map();
    if (map == nullptr) return step;
    step.kind = CampaignStep::kEntered;
    const bool started = previousMode == 6 || previousMode == 8;
    if (started) {
        // Another game's lines name other groups: the log starts anew.
        step.clearLog = true;
        const GameState* gs = map->State();
        step.logTexts.push_back(gs != nullptr && gs->campaign.params.turnsElapsed == 0 ? kTextFirstTurn : kTextTurnStart);
    }
    if (started || previousMode == 11 || previousMode == 12 || previousMode == 24) {
        if (map->TurnDone()) {
            state_ = kTurnOrders;
        } else {
            state_ = kTurnBattles;
            step.logTexts.push_back(kTextBattlePhase);
        }
        step.clearSelections = true;
    }
    if (previousMode == 18) step.clearSelections = true;
    step.state = state_;
    return step;
}

CampaignStep CampaignTurn::EndOrderPhase() {
    CampaignStep step;
    step.state = state_;
    StrategicMap* map = Map();
    if (map == nullptr) return step;
    if (StrategicObserver* observer = map->Observer()) observer->ClearEvents();
    step.endTurnAnswer = map->EndTurn();
    state_ = kTurnEvents;
    step.kind = CampaignStep::kOrdersEnded;
    step.state = state_;
    step.logTexts.push_back(kTextOrdersEnded);
    step.clearSelections = true;
    return step;
}

CampaignStep CampaignTurn::TurnButton() {
    switch (state_) {
        case kTurnOrders: return EndOrderPhase();
        case kTurnEvents: return OpenBattles();
        case kTurnBattles: return NextBattleOrAdvance();
        default: {
            CampaignStep step;
            step.state = state_;
            return step;
        }
    }
}

CampaignStep CampaignTurn::OpenBattles() {
    CampaignStep step;
    state_ = kTurnBattles;
    step.kind = CampaignStep::kBattlesOpened;
    step.state = state_;
    step.logTexts.push_back(kTextBattlePhase);
    step.clearSelections = true;
    return step;
}

CampaignStep CampaignTurn::NextBattleOrAdvance() {
    CampaignStep step;
    step.state = state_;
    StrategicMap* map = Map();
    GameState* gs = map != nullptr ? map->State() : nullptr;
    if (gs == nullptr) return step;
    gs->campaign.weather = map->WeatherForDay(-1);
    int battleMap = -1, own = -1, other = -1;
    if (map->NextPendingBattle(&battleMap, &own, &other, 0)) {
        const int local = map->LocalSide();
        step.kind = CampaignStep::kBattleDue;
        step.map = battleMap;
        step.group[local] = own;
        step.group[1 - local] = other;
        step.nextMode = kModeBattleGroups;
        return step;
    }
    if (beforeAdvance_) beforeAdvance_();
    return AdvanceAndBegin(step);
}

// AdvanceTurn (nothing more when it answers false), the campaign's end test,
// then the end or the next turn's start.
CampaignStep CampaignTurn::AdvanceAndBegin(CampaignStep step) {
    StrategicMap* map = Map();
    GameState* gs = map->State();
    step.advancedAtOnce = map->AdvancedFlag();
    if (!(advance_ ? advance_() : map->AdvanceTurn(gs))) {
        step.kind = CampaignStep::kAdvanceRefused;
        step.state = state_;
        return step;
    }
    map->CheckCampaignEnd(gs);
    if (map->IsCampaignOver()) {
        step.kind = CampaignStep::kCampaignEnded;
        step.scoreCode = ComputeVictoryPoints(gs);
        step.logTexts.push_back(kTextCampaignEnded);
        step.nextMode = kModeDebrief;
        step.state = state_;
        return step;
    }
    map->BeginTurn();
    state_ = kTurnOrders;
    const CampaignStep begun = TurnBegunStep();
    step.clearLog = begun.clearLog;
    step.kind = begun.kind;
    step.state = begun.state;
    step.logTexts.insert(step.logTexts.end(), begun.logTexts.begin(), begun.logTexts.end());
    return step;
}

CampaignStep TurnBegunStep() {
    CampaignStep step;
    step.kind = CampaignStep::kTurnBegun;
    step.state = kTurnOrders;
    step.clearLog = true;
    step.logTexts.push_back(kTextTurnStart);
    step.nextMode = kModeStrategic;
    return step;
}

CampaignStep CampaignTurn::ContinueAfterBattle() {
    CampaignStep step;
    step.state = state_;
    // The battle's data has served the debriefing: whatever follows (the
    // next battle, the next turn or the set-up) starts without it.
    ClearBattleData();
    StrategicMap* map = Map();
    if (map == nullptr) return step;
    // A campaign that is over leaves for the set-up, tested first: a battle
    // that ended it stays on the pending list (its conclusion skips the
    // after-battle step), and reloading for it would bring back the last save
    // of a campaign that is over. The debriefing of an end (found by the turn
    // button, by this Continue's advance or by the autosave's) leads here too;
    // reloading then would find the end again and show it once more, over and
    // over.
    if (map->IsCampaignOver()) {
        step.kind = CampaignStep::kLeft;
        step.nextMode = kModeSetup;
        return step;
    }
    const bool another = map->PendingCount() > 0;
    if (!Reload()) {
        step.kind = CampaignStep::kReloadFailed;
        return step;
    }
    step.reloaded = true;
    step.nextMode = kModeStrategic;
    if (another) {
        state_ = kTurnBattles;
        step.kind = CampaignStep::kBattlesOpened;
        step.state = state_;
        return step;
    }
    // The turn's last battle: the autosave normally advanced the turn already
    // (the save lets a finished turn advance first), so AdvanceTurn answers at
    // once. A turn advanced past the campaign's last ends it here, as the turn
    // button does, rather than opening an order phase of a turn that is not
    // the campaign's.
    step = AdvanceAndBegin(step);
    if (step.kind != CampaignStep::kCampaignEnded) step.nextMode = kModeStrategic;
    return step;
}
