// libFuzzer target: the strategic screen's orders on the demo operation. Each
// input starts the operation afresh (as the set-up screen starts a new game)
// and is read as a stream of actions over the screen's order steps and its
// icon list: BG icons dragged onto any map (either move order), support
// tokens dropped on any BG or map (or nowhere), BG and map menu rows chosen
// (marked or not, enabled or not), markers clicked, hold, merge, withdraw and
// slot swaps, the turn button (the end of the orders with its event replay,
// then the battles), the four browse steps, replay steps and the clock moved
// on. After each action: every support marker shown belongs to an order in
// the model's lists (and each slot-0 BG of the local side with an order in
// force shows its marker after a rebuild), every allowance lies within
// -1..10, every move arrow shown belongs to a BG with that move target, and
// no sanitizer report.
//   The demo game folder is $VARNOK_GAME_DIR, else the build folder's game
//   folder beside the source tree (build/game). Seed corpus:
//   fuzz/corpus/fuzz_strategic_orders.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "../tools/battle_tool/SessionRun.h"
#include "../tools/common/ToolSetup.h"
#include "state/CampaignRules.h"
#include "state/GameState.h"
#include "state/GameStateHolder.h"
#include "state/StratMapSections.h"
#include "strategic/CampaignTurn.h"
#include "strategic/StrategicMap.h"
#include "strategic/StrategicNode.h"
#include "strategic/screens/StrategicLayout.h"
#include "strategic/screens/StrategicMapView.h"
#include "strategic/screens/StrategicOrders.h"
#include "strategic/screens/StrategicPanels.h"
#include "strategic/screens/StrategicReplay.h"
#include "platform/clock.h"
#include "platform/process.h"
#include "rules/GameRandom.h"
#include "support/FuzzBytes.h"

namespace {

using fuzzsupport::Bytes;

constexpr const char* kOperation = "Data/Ops/River Crossing";
constexpr size_t kMaxActions = 200;
uint32_t gNow = 1000;

std::string GameDir() {
    if (const char* game = std::getenv("VARNOK_GAME_DIR")) return game;
    std::string here = __FILE__;
    return here.substr(0, here.rfind('/')) + "/../build/game";
}

void Check(bool ok, const char* what) {
    if (ok) return;
    std::fprintf(stderr, "fuzz_strategic_orders: %s\n", what);
    std::abort();
}

struct Game {
    Game() {
        if (!SetUpToolGame(GameDir(), "fuzz_strategic_orders")) {
            std::fprintf(stderr, "fuzz_strategic_orders: no demo game folder at %s (set VARNOK_GAME_DIR)\n",
                         GameDir().c_str());
            std::abort();
        }
        InstallThrowingExitHook();
        SetMessageBoxAnswerProvider([](const MessageBoxRequest&) { return kIdOk; });
        SetPlatformClockOverride([] { return gNow; });
    }
};

// The markers of the local side's orders that the view shows.
void CheckMarkers(const StrategicMap& map, const StrategicMapView& view, int side, bool afterRebuild) {
    const SideOrders& o = map.Orders(side);
    for (const MapViewItem& i : view.icons) {
        if (!i.shown) continue;
        for (int kind = kOrderAirSupport; kind <= kOrderNaval; ++kind) {
            if (i.imageSet != BGMarkerImage(kind, side)) continue;
            const int32_t* list = kind == kOrderAirSupport ? o.airSupportBGs
                                  : kind == kOrderMortar   ? o.mortarSupportBGs
                                                           : o.navalSupportBGs;
            Check(ListHolds(list, i.value), "a BG support marker shown without its order");
        }
        // Offset entries 13..18 hold the map markers (images 214, 215, 217).
        for (int kind = kOrderAirStrike; kind <= kOrderAirResupply; ++kind) {
            if (i.imageSet != MapMarkerImage(kind) || i.value < 0) continue;
            const uint8_t* list = kind == kOrderAirStrike ? o.airStrikeMaps
                                  : kind == kOrderBombard ? o.bombardmentMaps
                                                          : o.airResupplyMaps;
            Check(ListHolds(list, i.value), "a map marker shown without its order");
        }
    }
    if (!afterRebuild) return;
    // After a rebuild in the order phase every order of a BG (either slot) and of a map shows.
    auto shownMarker = [&](int image, int value) {
        for (const MapViewItem& i : view.icons)
            if (i.shown && i.imageSet == image && i.value == value) return true;
        return false;
    };
    for (const auto& n : map.Nodes()) {
        for (int slot = 0; slot < 2; ++slot) {
            const int bg = n->bg[side * 2 + slot];
            if (bg == -1) continue;
            if (o.airSupportAllowance != -1 && ListHolds(o.airSupportBGs, bg))
                Check(shownMarker(BGMarkerImage(kOrderAirSupport, side), bg), "air support of a BG not shown");
            if (o.mortarAllowance != -1 && ListHolds(o.mortarSupportBGs, bg))
                Check(shownMarker(BGMarkerImage(kOrderMortar, side), bg), "mortar support of a BG not shown");
        }
        const int m = n->mapIndex;
        if (o.airSupportAllowance != -1 && ListHolds(o.airStrikeMaps, m))
            Check(shownMarker(MapMarkerImage(kOrderAirStrike), m), "an air strike not shown");
        if (o.navalAllowance != -1 && ListHolds(o.bombardmentMaps, m))
            Check(shownMarker(MapMarkerImage(kOrderBombard), m), "a bombardment not shown");
        if (o.airResupplyAllowance != -1 && ListHolds(o.airResupplyMaps, m))
            Check(shownMarker(MapMarkerImage(kOrderAirResupply), m), "an air re-supply not shown");
    }
}

void CheckState(const StrategicMap& map, const StrategicMapView& view, int side, bool afterRebuild) {
    for (int s = 0; s < 2; ++s) {
        const SideOrders& o = map.Orders(s);
        for (int32_t a : {o.airResupplyAllowance, o.airSupportAllowance, o.mortarAllowance, o.navalAllowance})
            Check(a >= -1 && a <= 10, "an allowance outside -1..10");
    }
    CheckMarkers(map, view, side, afterRebuild);
    // Every move arrow shown (copy 0 or 1) is the arrow of a BG's move target.
    const int connections = static_cast<int>(view.holders.size());
    for (size_t a = 0; a < view.arrows.size(); ++a) {
        const MapViewItem& arrow = view.arrows[a];
        if (!arrow.shown || arrow.frame == 0) continue;
        bool owned = false;
        for (const auto& n : map.Nodes())
            for (int slot = 0; slot < 2 && !owned; ++slot) {
                const int bg = n->bg[side * 2 + slot];
                const int target = n->moveTarget[side * 2 + slot];
                if (bg == -1 || target == 255 || target >= kMaxMapsOnStrategicMap) continue;
                const int position = n->EntryPointPosition(side, slot);
                owned = position >= 0 && (position == static_cast<int>(a) || position + connections == static_cast<int>(a));
            }
        Check(owned, "a move arrow shown for no BG's move");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Game game;
    Bytes in(data, size);
    gNow = 1000;
    SetRandomSeed(1);
    std::string error;
    if (!sessionrun::StartScenarioAsSetUp(kOperation, [&](const std::string& e) { error = e; })) {
        std::fprintf(stderr, "fuzz_strategic_orders: %s\n", error.c_str());
        std::abort();
    }
    StrategicMap* map = GetStrategicMap();
    Check(map != nullptr, "no strategic map");
    const int side = map->LocalSide() & 1;
    StrategicScreenLayout layout;
    BuildStrategicLayout(gStratMapLayout, gMaps, gCampaignRules, nullptr, &layout);
    StrategicMapView view;
    CampaignTurn turn(map);
    StrategicEventList replay;
    map->SetObserver(&replay);
    const StrategicCalendar calendar = CurrentStrategicCalendar();
    int shownDay = map->Day(), shownTurn = map->TurnOfDay() + (map->IsNightTurn() ? 0 : 1);
    int32_t arrivals[128];
    auto viewTurn = [&] {
        StrategicViewTurn t;
        t.turnState = turn.State();
        const int day = map->Day(), now = map->TurnOfDay() + (map->IsNightTurn() ? 0 : 1);
        t.currentShown = shownDay == day && shownTurn == now;
        t.localSide = side;
        if (!t.currentShown) {
            std::fill(std::begin(arrivals), std::end(arrivals), -1);
            map->PreviewArrivals(shownDay, shownTurn, arrivals);
            t.arrivals = arrivals;
        }
        return t;
    };
    view.BuildWithPictureSize(layout, map, viewTurn(), 0, 0, 1400, 840);
    StrategicOrders orders(map, &view, side);
    orders.confirm = [&](int) { return (in.Next() & 1) != 0; };
    auto current = [&] {
        shownDay = map->Day();
        shownTurn = map->TurnOfDay() + (map->IsNightTurn() ? 0 : 1);
    };
    auto rebuild = [&] {
        view.RebuildIcons(map, viewTurn());
        return true;
    };
    auto anyBG = [&]() {
        std::vector<int> bgs;
        for (const MapViewItem& i : view.icons)
            if (i.shown && i.value >= 0 && i.imageSet >= 833 && i.imageSet <= 898) bgs.push_back(i.value);
        const int pick = in.Next();
        if (bgs.empty() || (pick & 0x80) != 0) return static_cast<int>(static_cast<int8_t>(pick)) - 1;
        return bgs[static_cast<size_t>(pick) % bgs.size()];
    };
    auto anyMap = [&]() {
        const int pick = in.Next();
        if ((pick & 0xC0) == 0xC0) return pick - 0x100 + 32;  // outside the campaign's maps
        return pick % std::max(1, map->MapCount());
    };
    CheckState(*map, view, side, true);
    for (size_t step = 0; step < kMaxActions && in.More(); ++step) {
        const bool ordersOpen = turn.State() == kTurnOrders && viewTurn().currentShown;
        bool rebuilt = false;
        switch (in.Next() % 14) {
            case 0:  // a BG icon dragged onto a map
                if (ordersOpen) {
                    const int bg = anyBG();
                    orders.moveAltFlag = (in.Next() & 1) != 0;
                    const int target = anyMap();
                    if (bg >= 0 && map->FindNodeOfBG(bg) != nullptr && target >= 0 && target < map->MapCount()) {
                        const std::vector<int> targets = orders.MoveTargets(bg);
                        if (std::find(targets.begin(), targets.end(), target) != targets.end())
                            orders.DropBGMove(bg, target);
                    }
                }
                break;
            case 1: {  // a support token dropped on a BG, a map or nowhere
                const int type = in.Next() % kSupportDragTypes;
                if (!ordersOpen || !orders.CanStartSupportDrag(type)) break;
                const int target = type >= 1 && type <= 3 ? anyBG() : anyMap();
                const std::vector<int> targets = orders.SupportDropTargets(type);
                if (std::find(targets.begin(), targets.end(), target) != targets.end()) orders.DropSupport(type, target);
                break;
            }
            case 2: {  // a BG menu row
                const int bg = anyBG();
                if (!ordersOpen || bg < 0 || map->FindNodeOfBG(bg) == nullptr) break;
                MenuRowState rows[kBGMenuRows];
                orders.BGMenuRows(bg, rows);
                const int row = in.Next() % kBGMenuRows;
                if (rows[row].enabled && orders.ChooseBGMenuRow(bg, row)) {
                    // The move drag the row starts ends on a map.
                    const int target = anyMap();
                    const std::vector<int> targets = orders.MoveTargets(bg);
                    if (std::find(targets.begin(), targets.end(), target) != targets.end())
                        orders.DropBGMove(bg, target);
                }
                break;
            }
            case 3: {  // a map menu row
                const int m = anyMap();
                if (!ordersOpen || m < 0 || m >= map->MapCount() || map->FindNodeOfMap(m) == nullptr) break;
                MenuRowState rows[kMapMenuRows];
                orders.MapMenuRows(m, rows);
                const int row = in.Next() % kMapMenuRows;
                if (rows[row].enabled) orders.ChooseMapMenuRow(m, row);
                break;
            }
            case 4: {  // a click on an icon (a marker cancels its order)
                if (view.icons.empty()) break;
                const int icon = in.Next() % static_cast<int>(view.icons.size());
                const MapViewItem& item = view.icons[static_cast<size_t>(icon)];
                if (ordersOpen && item.shown && item.enabled) orders.ClickMarker(icon);
                break;
            }
            case 5: {  // hold, merge, withdraw, swap
                const int bg = anyBG();
                if (!ordersOpen || bg < 0 || map->FindNodeOfBG(bg) == nullptr) break;
                switch (in.Next() % 4) {
                    case 0: orders.ToggleHold(bg); break;
                    case 1: orders.ToggleMerge(bg); break;
                    case 2: orders.Withdraw(bg); break;
                    default: orders.SwapSlot(bg); break;
                }
                break;
            }
            case 6:  // the turn button
                if (turn.State() == kTurnOrders) {
                    replay.Clear();
                    turn.EndOrderPhase();
                    current();
                    rebuilt = rebuild();
                    replay.Start();
                } else if (turn.State() == kTurnEvents) {
                    replay.Finish();
                    current();
                    turn.TurnButton();
                    rebuilt = rebuild();
                } else {
                    current();
                    turn.TurnButton();
                    current();
                    rebuilt = rebuild();
                }
                break;
            case 7: case 8: case 9: case 10: {  // the browse buttons
                bool moved = false;
                const int which = in.Next() % 4;
                if (which == 0) moved = BrowsePreviousDay(calendar, map->Day(), &shownDay, &shownTurn);
                if (which == 1) moved = BrowseNextDay(calendar, &shownDay, &shownTurn);
                if (which == 2) moved = BrowsePreviousTurn(calendar, &shownDay, &shownTurn);
                if (which == 3) moved = BrowseNextTurn(calendar, &shownDay, &shownTurn);
                if (moved) rebuilt = rebuild();
                break;
            }
            case 11:  // back to the current turn
                current();
                rebuilt = rebuild();
                break;
            case 12:  // the clock moves on; the replay steps
                gNow += static_cast<uint32_t>(in.Next()) * 40u;
                if (!replay.Done()) replay.Step();
                break;
            default:  // Escape
                if (!replay.Done()) replay.Finish();
                break;
        }
        const bool check = turn.State() == kTurnOrders && viewTurn().currentShown;
        if (check) CheckState(*map, view, side, rebuilt);
    }
    map->SetObserver(nullptr);
    view.Free();
    return 0;
}
