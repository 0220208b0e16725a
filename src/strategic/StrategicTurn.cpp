// The turn cycle of the strategic map: the start of an order phase, the end
// of the turn, the advance to the next turn, arrivals and the campaign's end.
#include <algorithm>
#include <vector>

#include "battle/units/BattleRecords.h"
#include "state/BattleGroupTables.h"
#include "state/CampaignCalendar.h"
#include "state/GameState.h"
#include "strategic/StrategicLinks.h"
#include "strategic/StrategicMap.h"

namespace {
bool IsHomeOf(const StrategicNode* n, int side) { return n && (n->home == side || n->home == side + 3); }
}  // namespace

int32_t StrategicMap::BattleClock() const { return CurrentBattleUnits().battle.clock; }

void StrategicMap::BeginTurn() {
    GameState* gs = State();
    day_ = gs ? gs->scenario.startDay + gs->campaign.params.daysElapsed : 0;
    if (observer_) observer_->NewDay(day_);
    if (turnDone_) {
        std::fill(fought_, fought_ + kPerBGEntries, -1);
        std::fill(pending_, pending_ + kPerBGEntries, -1);
        pendingCount_ = 0;
        currentBattleNode_ = nullptr;
        // The arrivals come in once a turn as well: a reload in the order
        // phase would otherwise try again a due BG that could not be placed,
        // rebuilding its roster with new draws, so the reloaded game would
        // go on differently from the game that was saved.
        if (!turnOpened_) {
            for (int s = 0; s < 2; ++s) sideCount_[s] += BringInArrivals(s, day_, turnOfDay_, nullptr, nightTurn_ != 0);
            if (nightTurn_ && sideCount_[0] == 0 && sideCount_[1] == 0) {
                nightTurn_ = 0;
                nightDone_ = 1;
                SetDailyAllowances();
                for (int s = 0; s < 2; ++s) sideCount_[s] += BringInArrivals(s, day_, turnOfDay_, nullptr, false);
            }
        }
        // The start-of-turn supply runs once a turn: a reload in the order
        // phase calls BeginTurn again and must not raise the levels twice.
        if (!turnOpened_) RunSupply(gs, kSupplyStartOfTurn, nullptr);
        // Control, too, is settled once a turn: nothing moves in the order
        // phase, and a second pass after a reload would mark the enemy BGs on
        // contested maps known again (2) where the turn's reconnaissance had
        // left them at 1, so the reloaded game would differ from the saved one.
        if (!turnOpened_) UpdateAllControl(gs);
        for (auto& n : nodes_) {
            n->MarkDeployAnywhereSlots();
            n->NoteOccupancy();
            if (n->bridge) BridgeRefresh(*n->bridge, gs, n->supply);
        }
        if (turnOfDay_ > 0 && !nightTurn_ && DayWeatherTable(day_) == 4) ClearGroundedWeather();
        if (!turnOpened_) {
            startRecon_ = Reconnoitre(true);
            turnOpened_ = 1;
        }
    }
    endOfTurnFlag_ = false;
    advancedFlag_ = false;
}

int StrategicMap::BringInArrivals(int side, int day, int turnOfDay, int32_t* perMapOut, bool night) {
    GameState* gs = State();
    if (!gs || side < 0 || side > 1) return 0;
    BattleGroupList& list = gs->campaign.battleGroups;
    const int32_t T = CampaignTurnIndex(day, turnOfDay, night);
    struct Candidate {
        const BGArrival* record;
        int bg;
        int32_t strength;
    };
    std::vector<Candidate> candidates;
    for (const BGArrival& r : gs->scenario.arrivals[side]) {
        const int bg = list.FindByTableIndex(r.bgIndex);
        const BGROUP_data_class* g = list.At(bg);
        // A group comes on at its own arrival turn: the record's turn at the
        // start, later the turn a withdrawal or a retreat off the map set.
        if (!g || bg >= kPerBGEntries || g->side != side || r.turn > T || g->returnTurn > T || FindNodeOfBG(bg))
            continue;
        const BGTableEntry* e = gBGTable.Entry(g->tableIndex);
        candidates.push_back({&r, bg, e ? e->PoolStrength(2, day) : 0});
    }
    if (T > gs->scenario.startTurn)
        std::stable_sort(candidates.begin(), candidates.end(),
                         [](const Candidate& a, const Candidate& b) { return a.strength > b.strength; });

    int count = 0;
    for (const Candidate& c : candidates) {
        const BGArrival& r = *c.record;
        const bool onTime = r.turn == T;
        const int target = onTime ? r.map : (r.alternativeMap != 255 ? r.alternativeMap : r.map);
        StrategicNode* node = FindNodeOfMap(target);
        if (perMapOut) {
            if (!node) continue;
            ++count;
            if (onTime && target < kMaxMapsOnStrategicMap)
                for (int k = 0; k < 2; ++k)
                    if (perMapOut[target * 2 + k] == -1) {
                        perMapOut[target * 2 + k] = c.bg;
                        break;
                    }
            continue;
        }
        if (!node) continue;
        if (node->SideSlotsFull(side) || (!onTime && r.alternativeMap == 255))
            node = FindArrivalNode(node->mapIndex, side);
        if (!node) continue;
        ++count;
        BGROUP_data_class* g = list.At(c.bg);
        if (g->Refresh(gs) == 0) {
            --count;
            continue;
        }
        const int slot = node->PlaceBG(c.bg);
        if (slot < 0) {
            --count;
            continue;
        }
        const int i = side * 2 + slot;
        if (onTime && node->owner == side && r.entry == 255) {
            SetRestFlag(c.bg, 1);
            node->entryDirection[i] = 255;
            node->zoneChoice[i] = 255;
            node->slotFlags[i] |= kSlotDeployAnywhere;
        } else {
            const uint8_t zone = onTime && target == node->mapIndex && r.entry < kMapZones
                                     ? r.entry
                                     : node->ChooseArrivalZone(side, slot, day);
            SetRestFlag(c.bg, 0);
            node->entryDirection[i] = kArrivedFromOutside;
            node->SetZoneChoice(zone, side, slot);
            if (zone < kMapZones && gs->campaign.zoneOwner[node->mapIndex])
                (*gs->campaign.zoneOwner[node->mapIndex])[zone] = static_cast<uint8_t>(side);
        }
        if (!onTime && node->supply[side] > 0) g->SetSupplyLevels(3, 3);
    }
    return count;
}

StrategicNode* StrategicMap::FindArrivalNode(int map, int side) {
    StrategicNode* start = FindNodeOfMap(map);
    const bool homeOnly = gCampaignRules.endFlag != 0;
    if (start && !start->SideSlotsFull(side) && (!homeOnly || IsHomeOf(start, side))) return start;
    const int filter = homeOnly && IsHomeOf(start, side) ? side : -1;
    StrategicNode* best = nullptr;
    int bestDistance = kUnreachable;
    for (auto& q : nodes_) {
        if (!IsHomeOf(q.get(), side) || q->SideSlotsFull(side)) continue;
        const int d = RouteDistance(map, q->mapIndex, filter);
        if (gCampaignRules.endValue != -1 && d > gCampaignRules.endValue && best) continue;
        if (!best || d < bestDistance) {
            best = q.get();
            bestDistance = d;
        }
    }
    return best;
}

int StrategicMap::PreviewArrivals(int day, int turnSlot, int32_t* perMapOut) {
    const bool night = turnSlot == 0;
    const int turnOfDay = night ? 0 : turnSlot - 1;
    const int32_t T = CampaignTurnIndex(day, turnOfDay, night);
    if (day < 0 || day >= gCampaignRules.days || day >= kCampaignMaxDays || turnOfDay >= gCampaignRules.turnsPerDay ||
        turnSlot < 0 || (night && !gCampaignRules.nightTurn[day]))
        return T;
    return BringInArrivals(LocalSide(), day, turnOfDay, perMapOut, night);
}

bool StrategicMap::EndTurn() {
    CurrentBattleUnits().battle.clock = 0;
    if (endOfTurnFlag_) return true;
    endOfTurnFlag_ = true;
    GameState* gs = State();
    // A network game swaps the order blocks; without the peer's block (none
    // came, or it was refused) the turn goes no further. In single play the
    // computer opponent gives its orders here (a second opponent of the local
    // side has given its orders before, in the order phase).
    if (IsNetworkGame()) {
        if (!ExchangeOrders()) return false;
    } else if (opponent_) {
        opponent_->TakeTurn(*this);
    }
    std::fill(turnValues_, turnValues_ + kPerBGEntries, -1);
    const int r0 = day_ >= 0 && day_ < kCampaignMaxDays ? gCampaignRules.redirect[0][day_] : 0;
    const int r1 = day_ >= 0 && day_ < kCampaignMaxDays ? gCampaignRules.redirect[1][day_] : 0;
    if (r0 > 0 || r1 != 0) RedirectMoves();
    RunMergeAndWithdrawOrders();
    for (auto& n : nodes_) n->ApplyStrikes();
    MoveAll();
    UpdateAllControl(gs);
    RunSupply(gs, kSupplyEndOfTurn, nullptr);
    for (auto& n : nodes_) n->NoteOccupancy();
    for (auto& n : nodes_) {
        n->MergeGarrison(gs);
        for (int s = 0; s < 2; ++s)
            if (n->bg[s * 2 + 1] != -1) RemoveAllSupport(n->bg[s * 2 + 1]);
        if (n->bridge) BridgeRefresh(*n->bridge, gs, n->supply);
    }
    Reconnoitre(false);
    for (int s = 0; s < 2; ++s) {
        for (uint8_t& m : orders_[s].airResupplyMaps) {
            if (m == 255) continue;
            if (const StrategicNode* n = FindNodeOfMap(m))
                for (int k = 0; k < 2; ++k)
                    if (BGROUP_data_class* g = gs ? gs->campaign.battleGroups.At(n->bg[s * 2 + k]) : nullptr)
                        g->SetSupplyLevels(3, 3);
            m = 255;
        }
    }
    ListPendingBattles();
    currentBattleMap_ = 255;
    turnDone_ = pendingCount_ == 0;
    if (!IsNetworkGame()) {
        if (opponent_) opponent_->NoteEnemies(*this);
        if (second_) second_->NoteEnemies(*this);
    }
    return true;
}

void StrategicMap::RunMergeAndWithdrawOrders() {
    GameState* gs = State();
    for (int bg = 0; bg < kPerBGEntries; ++bg) {
        if (turnStates_[bg] == 4) {
            if (StrategicNode* n = FindNodeOfBG(bg)) n->MergeSideBGs(n->SideOfBG(bg), gs);
        } else if (turnStates_[bg] == 5) {
            WithdrawBG(bg, 0, nullptr);
        }
    }
}

void StrategicMap::ListPendingBattles() {
    pendingCount_ = 0;
    std::fill(pending_, pending_ + kPerBGEntries, -1);
    const int mapCount = MapCount();
    GameState* gs = State();
    for (auto& n : nodes_) {
        const bool fought = std::find(fought_, fought_ + mapCount, n->mapIndex) != fought_ + mapCount;
        if (n->HasBattle() && !fought) pending_[pendingCount_++] = n->mapIndex;
        else n->TidyUp(gs);
    }
}

bool StrategicMap::AdvanceTurn(GameState* gs) {
    if (!gs) gs = State();
    if (advancedFlag_) return true;
    const bool joiner = context_->IsJoiner();
    // The joiner's map is the host's, loaded from the save the host took
    // after its own advance: its night flag and its turn of the day are
    // already the next turn's. The joiner ends no night (a night flag set
    // here is the next turn's night) and takes the turn of the day from the
    // game state.
    // A joiner that loaded the host's save taken after the host's advance
    // (the turn done and not opened again) holds the host's node upkeep
    // already: its own runs only its view of the enemy.
    const bool upkeptByHost = joiner && turnDone_ != 0 && turnOpened_ == 0;
    const bool nightMark = !joiner && nightTurn_ != 0;
    const int32_t turnPlayed = turnOfDay_;
    if (nightMark) nightTurn_ = 0;
    else if (!joiner) ++turnOfDay_;
    if (joiner && gs) turnOfDay_ = gs->campaign.params.turnOfDay;

    CheckCampaignEnd(gs);
    if (campaignEnded_) {
        // The campaign ended with the turn just played: the map stays on that
        // turn. A turn of the day raised past the day's last and never wrapped
        // would be written by the autosave (whose advance can find the end)
        // into a file that no load accepts.
        turnOfDay_ = turnPlayed;
        if (nightMark) nightTurn_ = 1;
        return true;
    }
    if (turnOfDay_ >= std::max(gCampaignRules.turnsPerDay, 1)) turnOfDay_ = 0;

    for (int f = 0; f < kPerBGEntries && fought_[f] != -1; ++f)
        if (const StrategicNode* n = FindNodeOfMap(fought_[f]))
            for (int s = 0; s < 2; ++s) SetRestFlag(n->bg[s * 2], 0);
    for (int bg = 0; bg < kPerBGEntries; ++bg) {
        BGROUP_data_class* g = gs ? gs->campaign.battleGroups.At(bg) : nullptr;
        if (g && FindNodeOfBG(bg)) {
            if (rest_[bg]) {
                if (!joiner) g->Recover(nightMark);
            } else {
                if (!joiner) g->ClearRecoveredFlag();
                if (turnStates_[bg] == 3) turnStates_[bg] = -1;
            }
        }
        if (turnStates_[bg] != 3) turnStates_[bg] = -1;
    }
    std::fill(rest_, rest_ + kPerBGEntries, uint8_t{1});
    advancedFlag_ = true;
    turnOpened_ = 0;
    turnDone_ = 1;
    ReturnUnusedSupport();

    if (!joiner && gs) AdvanceCalendar(gs, nightMark, this);
    bool first = true;
    for (auto& n : nodes_) {
        // Only the first node's bridge repair takes the night-ended mark.
        n->TurnUpkeep(gs, first && nightMark, !upkeptByHost);
        first = false;
    }

    const int32_t newDay = gs ? gs->scenario.startDay + gs->campaign.params.daysElapsed : 0;
    if (newDay > day_ && newDay < gCampaignRules.days && newDay < kCampaignMaxDays) {
        nightDone_ = 0;
        if (turnOfDay_ == 0 && gCampaignRules.nightTurn[newDay]) {
            nightTurn_ = 1;
        } else {
            nightTurn_ = 0;
            if (!joiner && gs)
                for (int i = 0; i < gs->campaign.battleGroups.Count(); ++i) gs->campaign.battleGroups.At(i)->Recover(true);
        }
    }
    day_ = newDay;
    if (turnOfDay_ == 0) SetDailyAllowances();
    return true;
}

void StrategicMap::AdvanceIfBattlesDone(GameState* gs) {
    if (context_->IsJoiner()) return;
    if (pendingCount_ == 0 && turnDone_ == 0) AdvanceTurn(gs);
}

bool StrategicMap::LastTurnPassed(const GameState* gs) {
    return gs != nullptr && gs->scenario.startTurn + gs->campaign.params.turnsElapsed > gs->scenario.lastTurn;
}

void StrategicMap::CheckCampaignEnd(GameState* gs) {
    if (campaignEnded_ || !gs) return;
    if (LastTurnPassed(gs)) {
        campaignEnded_ = 1;
        return;
    }
    if (gs->campaign.params.turnsElapsed < 1 || nodes_.empty()) return;
    UpdateAllControl(gs);
    // An owner of 255 is nobody: only a side can hold the whole map.
    const uint8_t owner = nodes_.front()->owner;
    if (owner > 1) return;
    for (const auto& n : nodes_)
        if (n->owner != owner) return;
    campaignEnded_ = 1;
}

bool StrategicMap::Reconnoitre(bool start) {
    GameState* gs = State();
    const int L = LocalSide(), E = 1 - L;
    const bool seeEnemy = gs && gs->campaign.params.options.seeEnemy[L] != 0;
    bool revealed = false;
    for (auto& n : nodes_) {
        for (int k = 0; k < 2 && !seeEnemy; ++k) {
            const int i = E * 2 + k;
            if (n->bg[i] == -1) continue;
            if (n->sight[L]) {
                n->known[i] = 1;
                revealed = true;
            } else if (start) {
                // draw: the clear-weather chance only in weather 0; the general
                // chance only when that did not reveal and the BG is unknown
                if (WeatherForDay(-1) == 0 && Random(100) < gCampaignRules.sideValueA[L]) {
                    n->known[i] = 1;
                    revealed = true;
                } else if (n->known[i] < 1 && Random(100) < gCampaignRules.sideValueB[L]) {
                    n->known[i] = 1;
                    revealed = true;
                }
            }
        }
        if (n->HighGroundReveal(L, E)) revealed = true;
    }
    return revealed;
}
