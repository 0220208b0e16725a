/*
 * Turns campaign and battle records into the numbers, texts and choices of the debriefing without
 * drawing anything. GatherDebriefFigures does the collecting: it picks a pair of side records,
 * runs them through the share, strength and loss-block helpers and returns one filled struct. The
 * bar, span and text helpers turn such figures into pixels and words. ChooseDebriefEntry and
 * ChooseDebriefContinue settle buttons and navigation from plain inputs. Nothing is remembered
 * between calls.
 */
#include "strategic/screens/DebriefModel.h"

#include <algorithm>

#include "battle/sim/BattleConclusion.h"
#include "state/BattleGroups.h"
#include "state/BattleStats.h"
#include "state/GameState.h"
#include "core/CheckedFormat.h"
#include "core/ResourceLibrary.h"

namespace {
// The group strength that counts as 100 %: two groups summing 768 give 768 x 100 / 1024 = 75.
constexpr int kFullStrength = 512;
constexpr int kTextTookMany = 19599;
constexpr int kTextTookOne = 19600;
constexpr int kTextLostOne = 19601;
constexpr int kTextLostMany = 19602;
constexpr int kMostLocationsShown = 1000000;
}  // namespace

int DebriefShare(int32_t sidePoints, int pointsAtStake) {
    if (pointsAtStake <= 0) return 0;
    // Widened to 64 bits before the multiplication, since points x 100 could overflow an int. The
    // result is not clamped here; BarFill limits it when drawn.
    return static_cast<int>(static_cast<int64_t>(sidePoints) * 100 / pointsAtStake);
}

int CampaignStrengthPercent(int64_t strengthSum, int groups) {
    if (groups <= 0) return 0;
    const int64_t p = strengthSum * 100 / (static_cast<int64_t>(groups) * kFullStrength);
    return static_cast<int>(std::clamp<int64_t>(p, 0, 100));
}

int BattleStrengthPercent(int current, int start) {
    // A current value of 1 counts as nothing left and must be caught before the clamp below, which
    // would lift it to 1 %.
    if (current == 1 || start <= 0) return 0;
    const int64_t p = static_cast<int64_t>(current) * 100 / start;
    // The floor of 1 keeps a nearly beaten side visible: 3 of 1000 divides to 0 and shows as 1 %.
    return static_cast<int>(std::clamp<int64_t>(p, 1, 100));
}

int StrengthBarColour(int percent) {
    if (percent < 30) return 28;
    if (percent < 50) return 44;
    if (percent < 70) return 60;
    return 92;
}

int BarFill(int width, int percent) {
    if (width <= 0 || percent <= 0) return 0;
    // Rounds down and caps at the full width: 218 pixels at 33 % fill 71.
    return static_cast<int>(static_cast<int64_t>(width) * std::min(percent, 100) / 100);
}

void FillLossBlock(const BattleStatsRecord& r, int32_t out[kDebriefLossFigures]) {
    // Counter of each place, -1 for the two places that always show 0.
    static constexpr int kPlaces[kDebriefLossFigures] = {10, 11, 12, 0, 1, 2, 3, 4, 5, 6, -1, 7, 8, -1, 9};
    for (int i = 0; i < kDebriefLossFigures; ++i) out[i] = kPlaces[i] < 0 ? 0 : r.counters[kPlaces[i]];
}

DebriefLossBlocks ArrangeLossBlocks(const BattleStatsRecord& side0, const BattleStatsRecord& side1,
                                    bool sidesSwapped) {
    DebriefLossBlocks b;
    b.leftSide = sidesSwapped ? 0 : 1;
    FillLossBlock(sidesSwapped ? side0 : side1, b.left);
    FillLossBlock(sidesSwapped ? side1 : side0, b.right);
    return b;
}

void ShareBarSpans(int width, const int shares[2], bool sidesSwapped, BarSpan out[2]) {
    for (int side = 0; side < 2; ++side) {
        const int w = BarFill(width, shares[side]);
        // The flag flips both sides together. With width 218, shares 60 and 30 and the flag clear,
        // side 0 gets x 0, width 130 and side 1 gets x 153, width 65.
        const bool fromLeft = (side == 0) != sidesSwapped;
        out[side].width = w;
        out[side].x = fromLeft ? 0 : std::max(0, width - w);
    }
}

std::string DebriefDifferenceText(int d) {
    // A count from a save, kept to what the text's number can show.
    d = std::clamp(d, -kMostLocationsShown, kMostLocationsShown);
    if (d == 0) return {};
    if (d == 1) return GetStringRef(kTextTookOne);
    if (d == -1) return GetStringRef(kTextLostOne);
    if (d > 1) return FormatStringRef(kTextTookMany, {d});
    // Negating is harmless because d was clamped above.
    return FormatStringRef(kTextLostMany, {-d});
}

bool CampaignScoreMarkX(int width, int score, int* x) {
    if (width <= 2) return false;
    int at = static_cast<int>(static_cast<int64_t>(width) * score / 100);
    // The caller's mark is 2 pixels wide, so a score of 100 in a 218-pixel bar moves from 218 back
    // to 216. On false, x is left untouched.
    at = std::min(at, width - 2);
    if (at < 0) return false;
    *x = at;
    return true;
}

DebriefEntry ChooseDebriefEntry(const DebriefEntryInput& in) {
    DebriefEntry e;
    const bool single = in.gameKind == 1;
    if (in.keepView) e.view = in.currentView;
    else e.view = !in.pendingBattleLeft && in.campaignId == 1 ? 1 : 0;
    if (single) {
        e.viewButton = false;
        e.saveButton = false;
    } else if (in.campaignEnded) {
        e.saveButton = false;
    }
    // Without a battle just fought: from the strategic screen or the set-up,
    // and the debriefing shown again for the end that its own Continue found
    // (the battle's data is gone by then): the campaign view, its score.
    if (in.previousMode == 17 || in.previousMode == 8 || in.previousMode == 11 || in.modeBeforeThat == 17) {
        e.viewButton = false;
        // Overrides the view picked above, even one kept through keepView.
        e.view = 1;
        if (in.campaignEnded) {
            e.soldiersButton = false;
            e.campaignScore = true;
        }
    }
    if (!single && in.campaignEnded) {
        switch (in.previousMode) {
            case 10: case 11: case 12: case 17: case 24: e.endBanner = true; break;
            default: break;
        }
    }
    return e;
}

DebriefContinue ChooseDebriefContinue(int gameKind, bool networkGame, bool peerDone) {
    if (gameKind == 1) return networkGame ? DebriefContinue::kLobby : DebriefContinue::kSetup;
    if (networkGame) return peerDone ? DebriefContinue::kNetContinue : DebriefContinue::kWaitForPeer;
    return DebriefContinue::kTurnSequence;
}

DebriefFigures GatherDebriefFigures(const GameState& gs, bool campaignView, const int forces[2],
                                    const int startForces[2], bool sidesSwapped, int localSide) {
    DebriefFigures f;
    const BattleStatsRecord* records = campaignView ? gs.campaign.statsB : gs.campaign.statsA;
    const int stake = VictoryValuePointsAtStake(&gs, campaignView);
    for (int side = 0; side < 2; ++side) f.shares[side] = DebriefShare(records[side].victoryValuePoints, stake);
    if (campaignView) {
        int64_t sum[2] = {0, 0};
        int count[2] = {0, 0};
        for (const auto& g : gs.campaign.battleGroups.groups) {
            // Skips empty slots, static groups and groups off the map. The side test also guards
            // the two-element arrays below.
            if (!g || g->IsStatic() || g->offMap != 0 || g->side > 1) continue;
            sum[g->side] += g->strength;
            ++count[g->side];
        }
        for (int side = 0; side < 2; ++side) f.strengths[side] = CampaignStrengthPercent(sum[side], count[side]);
    } else {
        for (int side = 0; side < 2; ++side) f.strengths[side] = BattleStrengthPercent(forces[side], startForces[side]);
        // Zone counts from a save: kept to a range that cannot overflow.
        const int64_t d = static_cast<int64_t>(gs.battle.zoneLosses[1]) - gs.battle.zoneLosses[0];
        f.difference = static_cast<int>(std::clamp<int64_t>(d, -kMostLocationsShown, kMostLocationsShown));
    }
    // Every local side other than 1 reads side 0's record, so the index stays in range.
    f.scoreCode = records[localSide == 1 ? 1 : 0].scoreCode;
    f.losses = ArrangeLossBlocks(records[0], records[1], sidesSwapped);
    return f;
}
