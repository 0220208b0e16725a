#pragma once
// battle_tool run --order SIDE,TEAM,KIND,X,Y[;X,Y...]: one order node for a
// team, submitted at the first pass as the player's controls make it. A test
// option, never a game feature. The text is checked in two steps: its form
// when the options are read (ParseOrderOption), the team and the tiles once
// the battle is set up (BuildOrderNode). Header-only so that the tests run it
// in-process.
//
// Kinds: 0 move, 1 move fast, 2 sneak (up to 20 points; one point is a plain
// click on the destination, several are the waypoints of a Shift-click path
// whose last point is the destination), 3 fire (one point, the target),
// 4 smoke (one point, the target: the order menu's smoke row) and 5 defend (one point, the facing: the direction from the team to it; the
// team's own tile keeps its present facing) and 7 ride (one point, the tile
// of a team of the same side that the team may ride with: the move the
// controls make when a move's target is such a team). Every point aims at the
// centre element (5) of its tile.
#include <cerrno>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "battle/ai/orders/OrderNodes.h"
#include "battle/map/BattleMap.h"
#include "battle/map/MapGeometry.h"
#include "battle/units/BattleRecords.h"
#include "battle/units/Boarding.h"
#include "battle/units/TeamEngagement.h"

namespace orderoption {

struct OrderRequest {
    int side = 0;
    int team = 0;
    int kind = 0;
    std::vector<std::pair<int, int>> points;  // tile column, row
};

// The element a point aims at in its tile, and its offset in map pixels
// (element 5: column 1, row 1 of the tile's 4 x 4 elements, at its middle).
inline constexpr int kAimElement = 5;
inline constexpr int kAimOffset = (kAimElement % 4) * 16 + 8;
// The smoke order's marker picture.
inline constexpr int kSmokeMarker = 90;

namespace detail {
inline bool ReadInt(const std::string& text, long low, long high, int* out) {
    if (text.empty()) return false;
    char* end = nullptr;
    errno = 0;
    const long v = std::strtol(text.c_str(), &end, 10);
    if (*end != '\0' || errno != 0 || v < low || v > high) return false;
    *out = static_cast<int>(v);
    return true;
}
inline std::vector<std::string> Split(const std::string& text, char sep) {
    std::vector<std::string> parts;
    size_t start = 0;
    while (true) {
        const size_t at = text.find(sep, start);
        parts.push_back(text.substr(start, at == std::string::npos ? std::string::npos : at - start));
        if (at == std::string::npos) return parts;
        start = at + 1;
    }
}
}  // namespace detail

// The form of the option's value; false with `why` naming the option.
inline bool ParseOrderOption(const std::string& text, OrderRequest* out, std::string* why) {
    auto fail = [&](const std::string& reason) {
        *why = "--order " + text + ": " + reason;
        return false;
    };
    const std::vector<std::string> groups = detail::Split(text, ';');
    const std::vector<std::string> head = detail::Split(groups[0], ',');
    if (head.size() != 5) return fail("expected SIDE,TEAM,KIND,X,Y[;X,Y...]");
    OrderRequest r;
    if (!detail::ReadInt(head[0], 0, 1, &r.side)) return fail("side must be 0 or 1");
    if (!detail::ReadInt(head[1], 0, 32767, &r.team)) return fail("bad team \"" + head[1] + "\"");
    if (!detail::ReadInt(head[2], 0, 7, &r.kind) || r.kind == 6)
        return fail("kind must be 0 (move), 1 (move fast), 2 (sneak), 3 (fire), 4 (smoke), 5 (defend) or 7 (ride)");
    if (groups.size() > static_cast<size_t>(kMaxOrderWaypoints))
        return fail("more than " + std::to_string(kMaxOrderWaypoints) + " points");
    if (r.kind >= 3 && groups.size() > 1) return fail("fire, smoke, defend and ride take one point");
    for (size_t g = 0; g < groups.size(); ++g) {
        std::vector<std::string> xy = detail::Split(groups[g], ',');
        if (g == 0) xy = {head[3], head[4]};
        int x = 0, y = 0;
        if (xy.size() != 2 || !detail::ReadInt(xy[0], 0, 32767, &x) || !detail::ReadInt(xy[1], 0, 32767, &y))
            return fail("bad point \"" + (g == 0 ? head[3] + "," + head[4] : groups[g]) + "\"");
        r.points.emplace_back(x, y);
    }
    *out = std::move(r);
    return true;
}

// The node for the battle set up: null with `why` naming the option when the
// team is not in play (side's team by id, status 0 or 1, a team type) or a
// point lies off the map.
inline std::unique_ptr<OrderNode> BuildOrderNode(const OrderRequest& r, std::string* why) {
    const std::string option = "--order: ";
    BattleTeam* team = FindTeamInPlayForRequest(r.side, r.team);
    if (team == nullptr) {
        *why = option + "team " + std::to_string(r.team) + " of side " + std::to_string(r.side) + " is not in play";
        return nullptr;
    }
    const BattleMap& map = CurrentBattleMap();
    for (const auto& [x, y] : r.points)
        if (x >= map.width || y >= map.height) {
            *why = option + "tile " + std::to_string(x) + "," + std::to_string(y) + " is off the " +
                   std::to_string(map.width) + " x " + std::to_string(map.height) + " map";
            return nullptr;
        }
    // A ride: the team of the side on the point's tile that the team may ride with.
    BattleTeam* carrier = nullptr;
    if (r.kind == 7) {
        const int tile = r.points.back().second * map.width + r.points.back().first;
        for (int i = 0; i < TeamsInUse(r.side) && carrier == nullptr; ++i) {
            BattleTeam& other = TeamAt(r.side, i);
            if (&other != team && other.tile == tile && CanTeamRideWith(*team, other)) carrier = &other;
        }
        if (carrier == nullptr) {
            *why = option + "no team on tile " + std::to_string(r.points.back().first) + "," +
                   std::to_string(r.points.back().second) + " that team " + std::to_string(r.team) + " may ride with";
            return nullptr;
        }
    }
    auto node = NewOrderNode();
    node->kind = r.kind;
    AttachOrderNodeTeam(node.get(), team);
    SetOrderNodeCommand(node.get(), CommandTypeOfKind(r.kind));
    const int px = r.points.back().first * 64 + kAimOffset, py = r.points.back().second * 64 + kAimOffset;
    if (r.kind <= 2) {
        static const int kPace[3] = {1, 0, 2};  // move, move fast, sneak
        SetOrderNodeModeA(node.get(), 3);
        SetOrderNodeModeB(node.get(), kPace[r.kind]);
        SetOrderNodeIcon(node.get(), 83 + r.kind);
        if (r.points.size() > 1) {
            for (size_t i = 0; i < r.points.size(); ++i)
                node->waypoints[i] = {r.points[i].first * 64 + kAimOffset, r.points[i].second * 64 + kAimOffset};
            node->waypointCount = static_cast<int32_t>(r.points.size());
        }
        SetOrderNodeTarget(node.get(), px, py);
    } else if (r.kind == 3) {
        int range = 0;
        const bool indirect = GetTeamWeaponRange(*team, 2, &range, 3) && team->gunner != -1;
        SetOrderNodeIcon(node.get(), indirect ? 87 : 88);
        SetOrderNodeTarget(node.get(), px, py);
    } else if (r.kind == 4) {
        // Smoke on the point, as the order menu's smoke row makes it.
        SetOrderNodeModeA(node.get(), 3);
        SetOrderNodeModeB(node.get(), 3);
        SetOrderNodeIcon(node.get(), kSmokeMarker);
        SetOrderNodeTarget(node.get(), px, py);
    } else if (r.kind == 7) {
        // A ride at the move's pace, aimed at the carrier's own place.
        SetOrderNodeCommand(node.get(), 3);
        SetOrderNodeModeA(node.get(), 3);
        SetOrderNodeModeB(node.get(), 1);
        SetOrderNodeIcon(node.get(), 83);
        AttachOrderNodeTargetTeam(node.get(), carrier);
        const int element = ElementOrCentre(carrier->element);
        SetOrderNodeTarget(node.get(), TileX(carrier->tile) * 64 + (element % 4) * 16 + 8,
                           TileY(carrier->tile) * 64 + (element / 4) * 16 + 8);
    } else {
        // Defend: the facing toward the point, the team's own place as target.
        SetOrderNodeIcon(node.get(), 89);
        int state = 255;  // an octant
        const int tile = r.points.back().second * map.width + r.points.back().first;
        const int d = GetDirectionBetween(team->tile, team->element, tile, kAimElement, &state);
        node->direction = static_cast<uint8_t>(d >= 0 && d <= 7 ? d : team->facing);
        const int element = ElementOrCentre(team->element);
        SetOrderNodeTarget(node.get(), TileX(team->tile) * 64 + (element % 4) * 16 + 8,
                           TileY(team->tile) * 64 + (element / 4) * 16 + 8);
    }
    return node;
}

// Submits the node, making the order lists the game makes at its start when
// the tool has none yet.
inline bool SubmitNode(std::unique_ptr<OrderNode> node) {
    if (!OrderListsExist()) CreateOrderLists();
    return SubmitOrderNode(std::move(node));
}

}  // namespace orderoption
