// campaign_tool play: the demo operation and the demo campaign played to
// their end with stub battles (the checks of every turn and battle hold, the
// calendar moves exactly one turn from one order phase to the next, battle
// and reload included, and a second run gives the same lines), and the
// orders file's format with its refusals.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "../../tools/campaign_tool/CampaignPlay.h"
#include "ToolGameScope.h"
#include "../strategic/StrategicFixture.h"
#include "state/GameStateHolder.h"
#include "state/SaveGame.h"
#include "state/StratMapSections.h"
#include "strategic/StrategicMap.h"
#include "strategic/screens/StrategicLayout.h"
#include "strategic/screens/StrategicMapView.h"
#include "strategic/screens/StrategicOrders.h"
#include "../support/CommandLines.h"

namespace {

std::vector<std::string> PlayLines(const campaignplay::PlayOptions& o, campaignplay::PlayReport* report) {
    std::vector<std::string> lines;
    std::string errors;
    *report = campaignplay::Play(o, [&](const std::string& l) { lines.push_back(l); },
                                 [&](const std::string& l) { errors += l + "\n"; });
    EXPECT_EQ(errors, "");
    return lines;
}

TEST(CampaignPlayTest, DemoOperationAndCampaignPlayToTheirEnd) {
    // Side 0 attacks with orders (some are refused on the way; the run goes
    // on) against the computer, or the computer gives both sides' orders;
    // where it ends is the opponent's to decide.
    const struct {
        const char* scenario;
        const char* orders;
    } games[] = {
        {"Data/Ops/River Crossing", "turn 1\nmove 0 1\nturn 2\nmove 0 1\nturn 4\nmove 0 1\n"},
        {"Data/Campaign/Hollow Crossing",
         "turn 1\nmove 0 2\nmove 1 2\nturn 2\nmove 0 2\nmove 1 2\nturn 3\nmove 0 1\nmove 1 1\n"
         "turn 5\nmove 0 1\nmove 1 1\nmove 2 1\n"},
        {"Data/Ops/River Crossing", nullptr},
        {"Data/Campaign/Hollow Crossing", nullptr},
    };
    for (const auto& g : games) {
        SCOPED_TRACE(std::string(g.scenario) + (g.orders != nullptr ? " with orders" : " computer against computer"));
        ToolGameScope game;
        ASSERT_TRUE(game.Open("campaign_play"));
        const std::string orders = (std::filesystem::temp_directory_path() /
                                    ("campaign_play_orders_" + std::to_string(::getpid()))).string();
        campaignplay::PlayOptions o;
        if (g.orders != nullptr) {
            std::ofstream(orders, std::ios::trunc) << g.orders;
            o.orders = orders;
        } else {
            o.aiBoth = true;
        }
        o.data = VARNOK_GAME_DIR;
        o.scenario = g.scenario;
        o.seed = 7;
        o.hashEveryTurn = true;
        campaignplay::PlayReport first;
        const std::vector<std::string> lines = PlayLines(o, &first);
        ASSERT_EQ(first.exitCode, 0);
        EXPECT_GE(first.battles, 1);
        // A reload after each battle but one that ended the campaign.
        EXPECT_GE(first.reloads, first.battles - 1);
        EXPECT_LE(first.reloads, first.battles);
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.back().rfind("end: ", 0), 0u) << lines.back();
        EXPECT_TRUE(first.reason == "the last turn passed" || first.reason == "side 0 holds every node" ||
                    first.reason == "side 1 holds every node")
            << first.reason;
        // One turn of the calendar from each order phase to the next.
        int elapsed = -1;
        for (const std::string& line : lines) {
            int turn = 0, e = 0;
            if (std::sscanf(line.c_str(), "turn %d elapsed %d", &turn, &e) != 2) continue;
            if (elapsed >= 0) EXPECT_EQ(e, elapsed + 1) << line;
            elapsed = e;
        }
        // The same lines again in the same process.
        campaignplay::PlayReport second;
        EXPECT_EQ(PlayLines(o, &second), lines);
        // And from the tool in a process of its own (its timing line aside).
        if (g.orders == nullptr) {
            const auto untimed = [](const std::vector<std::string>& all) {
                std::vector<std::string> kept;
                for (const std::string& line : all)
                    if (line.rfind("time ", 0) != 0) kept.push_back(line);
                return kept;
            };
            const std::string command = std::string("cd ") + VARNOK_GAME_DIR + " && \"" + VARNOK_TOOLS_DIR +
                                        "/campaign_tool\" play --data . --scenario \"" + g.scenario +
                                        "\" --seed 7 --ai-both --hash-every-turn 2>/dev/null";
            std::vector<std::string> tool;
            int status = -1;
            ASSERT_TRUE(CommandLines(command, &tool, &status));
            EXPECT_EQ(status, 0);
            EXPECT_EQ(untimed(tool), untimed(lines));
        }
        std::remove(orders.c_str());
    }
}

// The demo campaign's computer opponent (side 1) strikes from the air: with
// three air support uses on day 1 (two with its three groups on the map) it
// spends one on the map of its front with the most enemy value; with seed 9
// and stub battles, in the first day turn of day 1 (turn 4) its strike hits
// side 0's group 0 on map 0 (event 15: hit by an air strike), side 0 having
// given no order.
TEST(CampaignPlayTest, TheComputerOpponentStrikesFromTheAir) {
    ToolGameScope game;
    ASSERT_TRUE(game.Open("campaign_play"));
    campaignplay::PlayOptions o;
    o.data = VARNOK_GAME_DIR;
    o.scenario = "Data/Campaign/Hollow Crossing";
    o.seed = 9;
    o.events = true;
    campaignplay::PlayReport report;
    const std::vector<std::string> lines = PlayLines(o, &report);
    ASSERT_EQ(report.exitCode, 0);
    std::vector<std::string> strikes;
    std::string turn;
    for (const std::string& line : lines) {
        if (line.rfind("turn ", 0) == 0) turn = line.substr(0, line.find(" elapsed"));
        if (line.rfind("event 13 ", 0) == 0 || line.rfind("event 15 ", 0) == 0) strikes.push_back(turn + ": " + line);
    }
    EXPECT_EQ(strikes, (std::vector<std::string>{"turn 4: event 15 side 0 bg 0 map 0 -1 slot 0 -1"}));
}

TEST(CampaignPlayTest, OrdersFileRefusalsNameTheLine) {
    struct Case {
        const char* text;
        const char* error;
    } cases[] = {
        {"move 1 2\n", "line 1: an order before the first \"turn\" line"},
        {"turn 1\nfly 1 2\n", "line 2: unknown order \"fly\""},
        {"turn 1\n\n# a note\nmove 1\n", "line 4: \"move\" takes 2 argument(s)"},
        {"turn 2\nhold 64\n", "line 2: bad BG \"64\" (0..63)"},
        {"turn 2\nstrike x\n", "line 2: bad map \"x\" (0..63)"},
        {"turn 3\nturn 2\n", "line 2: turn 2 comes after turn 3"},
        {"turn 0\n", "line 1: \"turn\" takes one turn number 1..1000000"},
    };
    for (const Case& c : cases) {
        std::istringstream in(c.text);
        std::vector<campaignplay::OrderLine> orders;
        std::string error;
        EXPECT_FALSE(campaignplay::ParseOrders(in, &orders, &error)) << c.text;
        EXPECT_EQ(error, c.error) << c.text;
    }
    std::istringstream in("turn 1\nmove 0 1 # east\nhold 3\nturn 4\nnaval 2\nresupply 7\nswap 0\n");
    std::vector<campaignplay::OrderLine> orders;
    std::string error;
    ASSERT_TRUE(campaignplay::ParseOrders(in, &orders, &error)) << error;
    ASSERT_EQ(orders.size(), 5u);
    EXPECT_EQ(orders[0].verb, "move");
    EXPECT_EQ(orders[0].turn, 1);
    EXPECT_EQ(orders[0].args, (std::vector<int>{0, 1}));
    EXPECT_EQ(orders[2].line, 5);
    EXPECT_EQ(orders[2].turn, 4);
    EXPECT_EQ(orders[2].args, (std::vector<int>{2}));
}

// An order line given through the orders file's GiveOrder: whether it is
// given, and the refusal's reason.
struct OrderCase {
    const char* verb;
    std::vector<int> args;
    bool given;
    std::string why;
};
template <size_t N>
void GiveEach(StrategicMap& map, const OrderCase (&cases)[N]) {
    for (const OrderCase& c : cases) {
        SCOPED_TRACE(std::string(c.verb) + " " + std::to_string(c.args[0]));
        campaignplay::OrderLine line;
        line.verb = c.verb;
        line.args = c.args;
        std::string why;
        EXPECT_EQ(campaignplay::GiveOrder(map, line, &why), c.given);
        EXPECT_EQ(why, c.why);
    }
}

// The orders file gives only what the strategic screen offers, by the
// screen's own test: side 0's garrison of map 0 (slot 0, beside the mobile
// BG m) takes support but no move, hold, merge or withdrawal; a static BG
// anywhere else has no icon there (on map 2 the garrisons of maps 1 and 2,
// in its first and second slots): map 2's takes nothing, while map 1's shows
// as a garrison in map 1's empty first slot; a swap needs a BG with a menu
// among the two.
TEST(CampaignPlayTest, OrdersTheScreenCannotGiveAreRefused) {
    StrategicFixture f;
    f.Node(0, 0, 0).Node(1, 0).Node(2, 0).Connect(0, 1).Connect(1, 2);
    const int m = f.BG(0, 0);
    const int garrison = f.Garrison(0, 0), away = f.Garrison(0, 1), other = f.Garrison(0, 2);
    ASSERT_TRUE(f.Build());
    ASSERT_EQ(f.Place(garrison, 0), 0);
    ASSERT_EQ(f.Place(m, 0), 1);
    ASSERT_EQ(f.Place(away, 2), 0);
    ASSERT_EQ(f.Place(other, 2), 1);
    f.map->Orders(0).airSupportAllowance = 2;
    const std::string g = "BG " + std::to_string(garrison) + " is a garrison: the strategic screen gives it support orders only";
    const std::string none = " has no icon of the local side on the strategic screen";
    const std::string a = "BG " + std::to_string(away) + " is a garrison: the strategic screen gives it support orders only";
    const OrderCase cases[] = {
        {"move", {garrison, 1}, false, g},
        {"hold", {garrison}, false, g},
        {"merge", {garrison}, false, g},
        {"withdraw", {garrison}, false, g},
        {"air", {garrison}, true, ""},
        {"hold", {away}, false, a},
        {"mortar", {other}, false, "BG " + std::to_string(other) + none},
        {"hold", {m}, true, ""},
        {"swap", {2}, false, "map 2 holds no BG of the local side with a menu on the strategic screen"},
        {"swap", {0}, true, ""},
    };
    GiveEach(*f.map, cases);
    EXPECT_EQ(f.map->TurnState(garrison), -1);
    EXPECT_EQ(f.NodeOf(0).moveTarget[1], 255) << "the garrison, swapped into slot 1, has no move";
    EXPECT_EQ(f.NodeOf(0).bg[1], garrison);
    EXPECT_TRUE(f.map->HasAirSupport(garrison));
    EXPECT_EQ(f.map->TurnState(m), 3);
}

// The orders file drops a BG's icon only where the screen lets it drop (a
// neighbour its slot may enter on a map the side does not own: the zone the
// slot chose leads to map 0, not to map 2, which the map's own move would
// take), lays map orders only on a map the
// screen shows as a tile, and gives no support to a BG past the 64 the
// exchanged order block can name.
TEST(CampaignPlayTest, OrdersGoOnlyWhereTheScreenDropsThem) {
    StrategicFixture f;
    f.Node(0, 0, 0).Node(1, 1).Node(2, 1).Connect(0, 1).Connect(1, 2);
    const int m = f.BG(0, 0), enemy = f.BG(1, 0);
    for (int i = 2; i < kPerBGEntries; ++i) f.BG(0, 0);
    const int garrison = f.Garrison(0, 0);
    ASSERT_EQ(garrison, 64);
    ASSERT_TRUE(f.Build());
    ASSERT_EQ(f.Place(m, 1), 0);
    ASSERT_EQ(f.Place(enemy, 1), 0);
    // Map 1 contested; both its edge zones held by side 0, which entered by
    // the one toward map 0.
    f.HoldZone(1, 0, 0);
    f.HoldZone(1, 1, 0);
    f.NodeOf(1).SetZoneChoice(0, 0, 0);
    f.map->Orders(0).airSupportAllowance = 2;
    f.map->Orders(0).airResupplyAllowance = 2;
    const OrderCase cases[] = {
        {"move", {m, 2}, false, "BG 0 cannot be dropped on map 2 on the strategic screen"},
        {"move", {m, 0}, true, ""},
        {"resupply", {5}, false, "map 5 has no tile for map orders on the strategic screen"},
        {"resupply", {2}, true, ""},
        {"air", {garrison}, false, "refused, code 12"},
    };
    GiveEach(*f.map, cases);
    EXPECT_EQ(f.NodeOf(1).moveTarget[0], 0);
    EXPECT_EQ(f.map->Orders(0).airResupplyAllowance, 1);
    EXPECT_EQ(f.map->Orders(0).airSupportAllowance, 2);
    EXPECT_FALSE(f.map->HasAirSupport(garrison));
}

// A garrison of the local side standing in no slot of its map, as the demo's
// garrisons do, is shown by the strategic screen in the map's empty first
// slot, where its still icon takes the support tokens. The orders file gives
// it air, mortar and naval/artillery support exactly as the screen's token
// drop does: the kind's allowance 2 -> 1 and the garrison first on the kind's
// list; on the screen the marker stands at the garrison's icon (map 0, slot 0)
// and is laid there again by a rebuild. Its menu orders are refused. A
// garrison whose first slot holds a BG of its side (map 1's, behind m) is not
// shown: the screen offers no drop on it and the file refuses it.
TEST(CampaignPlayTest, AGarrisonShownInAnEmptyFirstSlotTakesSupportAsTheScreenGivesIt) {
    struct KeepLayout {
        const StratMapLayout saved = gStratMapLayout;
        ~KeepLayout() { gStratMapLayout = saved; }
    } keep;
    gStratMapLayout.navalMaps[0] = {"0", "1"};
    gStratMapLayout.navalMaps[1].clear();
    StratMapLayout lines;
    lines.centreCoords = {"200,300", "600,300", "1000,300"};
    lines.tileCoords = {"100,200,200,200", "500,200,200,200", "900,200,200,200"};
    lines.offsetCoords = {"8,-40,32,32", "44,-40,16,16", "44,-22,16,16", "44,-4,16,16", "8,-6,20,10",
                          "-12,30,24,24", "-16,-84,32,32", "-48,30,24,24", "-40,-40,32,32", "-60,-40,16,16",
                          "-60,-22,16,16", "-60,-4,16,16", "-40,-6,20,10", "40,62,24,24", "-64,62,24,24",
                          "12,62,24,24", "-36,62,24,24", "68,62,24,24", "-92,62,24,24"};
    const struct {
        const char* verb;
        int type;    // the support drag
        int marker;  // side 0's marker image
        std::vector<int> at;  // the marker beside the garrison's icon on map 0
    } kinds[] = {
        {"air", 1, 233, {140, 260, 156, 276}},
        {"mortar", 2, 234, {140, 278, 156, 294}},
        {"naval", 3, 235, {140, 296, 156, 312}},
    };
    const auto corners = [](const Rect& r) { return std::vector<int>{r.left, r.top, r.right, r.bottom}; };
    for (const auto& k : kinds)
        for (const bool screen : {false, true}) {
            SCOPED_TRACE(std::string(k.verb) + (screen ? " dropped on the screen" : " from the orders file"));
            StrategicFixture f;
            f.Node(0, 0, 0).Node(1, 0).Node(2, 1, 1).Connect(0, 1).Connect(1, 2);
            const int m = f.BG(0, 1);
            const int shown = f.Garrison(0, 0), behind = f.Garrison(0, 1);
            ASSERT_TRUE(f.Build());
            ASSERT_EQ(f.Place(m, 1), 0);
            ASSERT_EQ(f.map->FindNodeOfBG(shown), nullptr);
            SideOrders& o = f.map->Orders(0);
            o.airSupportAllowance = o.mortarAllowance = o.navalAllowance = 2;
            const int32_t* list = k.type == 1 ? o.airSupportBGs : k.type == 2 ? o.mortarSupportBGs : o.navalSupportBGs;
            const int32_t& allowance = k.type == 1 ? o.airSupportAllowance : k.type == 2 ? o.mortarAllowance : o.navalAllowance;
            if (screen) {
                StrategicScreenLayout layout;
                BuildStrategicLayout(lines, gMaps, gCampaignRules, nullptr, &layout);
                StrategicMapView view;
                view.BuildWithPictureSize(layout, f.map.get(), StrategicViewTurn{0, true, 0}, 0, 0, 1400, 840);
                StrategicOrders orders(f.map.get(), &view, 0);
                std::vector<int> errors;
                orders.showError = [&](int id) { errors.push_back(id); };
                EXPECT_EQ(orders.SupportDropTargets(k.type), (std::vector<int>{shown, m}));
                EXPECT_TRUE(orders.DropSupport(k.type, shown));
                EXPECT_FALSE(orders.DropSupport(k.type, behind));
                EXPECT_EQ(errors, std::vector<int>{});
                const int marker = orders.FindBGMarker(shown, k.marker);
                ASSERT_GE(marker, 0);
                EXPECT_EQ(corners(view.icons[static_cast<size_t>(marker)].rect), k.at);
                view.RebuildIcons(f.map.get(), StrategicViewTurn{0, true, 0});
                const int rebuilt = orders.FindBGMarker(shown, k.marker);
                ASSERT_GE(rebuilt, 0);
                EXPECT_EQ(corners(view.icons[static_cast<size_t>(rebuilt)].rect), k.at);
            } else {
                const std::string garrison =
                    "BG " + std::to_string(shown) + " is a garrison: the strategic screen gives it support orders only";
                const struct {
                    const char* verb;
                    int bg;
                    bool given;
                    std::string why;
                } cases[] = {
                    {k.verb, shown, true, ""},
                    {k.verb, behind, false, "BG " + std::to_string(behind) + " has no icon of the local side on the strategic screen"},
                    {"hold", shown, false, garrison},
                    {"withdraw", shown, false, garrison},
                };
                for (const auto& c : cases) {
                    campaignplay::OrderLine line;
                    line.verb = c.verb;
                    line.args = {c.bg};
                    std::string why;
                    EXPECT_EQ(campaignplay::GiveOrder(*f.map, line, &why), c.given) << c.verb << " " << c.bg;
                    EXPECT_EQ(why, c.why);
                }
                EXPECT_EQ(f.map->TurnState(shown), -1);
            }
            EXPECT_EQ(allowance, 1);
            EXPECT_EQ(std::vector<int32_t>(list, list + 3), (std::vector<int32_t>{shown, -1, -1}));
        }
}

// A save taken while battles were due (the game file kept at the reload
// after turn 3's first battle of the demo campaign, seed 20) goes on with
// those battles, as the game's set-up enters the strategic screen (the
// return table: turn done clear, state 2): no order phase and no second end
// of the turn. The first run's turn 3 lists maps 0 and 1 (groups 1 3, then
// 2 4; side 0's group 0 fought map 0's battle until the tanks went on the
// armour classes, which moved the earlier turns' battles and raised the tank
// teams' point values); the resumed run fights map 1's battle first, then
// turn 4 as usual.
// Each battle's seed comes from saved state (seed 20, elapsed 2, map 1:
// 20130), so from the resumed battle on both runs give the same lines but
// for the run's own battle and turn numbers.
TEST(CampaignPlayTest, ASaveTakenWhileBattlesAreDueGoesOnWithThem) {
    const std::string keep =
        (std::filesystem::temp_directory_path() / ("campaign_play_keep_" + std::to_string(::getpid()))).string();
    std::error_code ec;
    std::filesystem::remove_all(keep, ec);
    campaignplay::PlayOptions o;
    o.data = VARNOK_GAME_DIR;
    o.seed = 20;
    o.aiBoth = true;
    o.hashEveryTurn = true;
    o.events = true;
    // "battle I turn T map ..." and "turn T elapsed ..." without the run's counters.
    const auto uncounted = [](const std::string& line) {
        if (line.rfind("battle ", 0) == 0) return line.substr(line.find(" map "));
        if (line.rfind("turn ", 0) == 0) return line.substr(line.find(" elapsed "));
        return line;
    };
    std::vector<std::string> uninterrupted;
    {
        ToolGameScope game;
        ASSERT_TRUE(game.Open("campaign_play"));
        o.scenario = "Data/Campaign/Hollow Crossing";
        o.maxTurns = 4;
        o.saveEveryTurn = keep;
        campaignplay::PlayReport report;
        const std::vector<std::string> lines = PlayLines(o, &report);
        ASSERT_EQ(report.exitCode, 2);
        std::vector<std::string> battles;
        for (const std::string& line : lines)
            if (line.rfind("battle ", 0) == 0) battles.push_back(line);
        ASSERT_GE(battles.size(), 4u);
        EXPECT_EQ(battles[2], "battle 3 turn 3 map 0 groups 1 3 seed 20129 result 7 clock 3225");
        EXPECT_EQ(battles[3], "battle 4 turn 3 map 1 groups 2 4 seed 20130 result 7 clock 2681");
        const auto fourth = std::find(lines.begin(), lines.end(), battles[3]);
        for (auto it = fourth; it != lines.end() && it->rfind("end: ", 0) != 0; ++it) uninterrupted.push_back(uncounted(*it));
    }
    ToolGameScope game;
    ASSERT_TRUE(game.Open("campaign_play"));
    o.scenario.clear();
    o.save = keep + "/turn003-battle1-reload.sav";
    o.saveEveryTurn.clear();
    o.maxTurns = 2;
    campaignplay::PlayReport report;
    const std::vector<std::string> lines = PlayLines(o, &report);
    ASSERT_EQ(report.exitCode, 2);
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[0], "turn 1 elapsed 2 day 1 turn-of-day 0 night 1 weather 6 bgs 3 2 pending 1 hash a77b21fad5e43eec");
    std::vector<std::string> resumed;
    const auto first = std::find_if(lines.begin(), lines.end(), [](const std::string& l) { return l.rfind("battle ", 0) == 0; });
    ASSERT_NE(first, lines.end());
    EXPECT_EQ(*first, "battle 1 turn 1 map 1 groups 2 4 seed 20130 result 7 clock 2681");
    for (auto it = first; it != lines.end() && it->rfind("end: ", 0) != 0; ++it) resumed.push_back(uncounted(*it));
    EXPECT_EQ(resumed, uninterrupted);
    EXPECT_GE(resumed.size(), 4u);
    EXPECT_EQ(report.battles, 3);
    std::filesystem::remove_all(keep, ec);
}

// The autosave after an operation's last battle lets that turn advance, so
// the file holds a turn past the last one (seen in the game: 5 turns elapsed,
// day 2 of the two-day River Crossing, whose last turn is 4). Loaded, that
// game is over: the set-up opens its debriefing, and campaign_tool play ends
// at once. It used to begin a sixth turn, on a third day, and fight it.
TEST(CampaignPlayTest, AGameSavedPastItsLastTurnLoadsAsOver) {
    const std::string file =
        (std::filesystem::temp_directory_path() / ("campaign_play_past_" + std::to_string(::getpid()))).string();
    {
        ToolGameScope game;
        ASSERT_TRUE(game.Open("campaign_play"));
        ASSERT_EQ(LoadGameIntoHolder((std::string(VARNOK_GAME_DIR) + "/DemoSaves/River Crossing").c_str(), true), 1);
        GameState* gs = GameStateHolder::Current();
        ASSERT_EQ(gs->scenario.startTurn, 0);
        ASSERT_EQ(gs->scenario.lastTurn, 4);
        EXPECT_FALSE(GetStrategicMap()->IsCampaignOver());
        gs->campaign.params.turnsElapsed = 5;
        gs->campaign.params.daysElapsed = 2;
        gs->campaign.params.turnOfDay = 0;
        ASSERT_EQ(SaveGame(gs, file.c_str()), 1);
        ASSERT_EQ(LoadGameIntoHolder(file.c_str(), true), 1);
        EXPECT_TRUE(GetStrategicMap()->IsCampaignOver());
    }
    ToolGameScope game;
    ASSERT_TRUE(game.Open("campaign_play"));
    campaignplay::PlayOptions o;
    o.data = VARNOK_GAME_DIR;
    o.save = file;
    o.seed = 1;
    o.maxTurns = 3;
    campaignplay::PlayReport report;
    const std::vector<std::string> lines = PlayLines(o, &report);
    EXPECT_EQ(report.exitCode, 0);
    EXPECT_EQ(report.reason, "the last turn passed");
    EXPECT_EQ(report.turns, 0);
    EXPECT_EQ(report.battles, 0);
    EXPECT_EQ(lines, std::vector<std::string>{"end: the last turn passed; score code 0; victory points 12 12; turns 0 battles 0 reloads 0"});
    std::error_code ec;
    std::filesystem::remove(file, ec);
}

// A scenario starts as the set-up screen starts a new player's game (the
// option block battle_tool run gives it too): strengths 3 and 3, no end on
// death, sudden death with its warning, the morale end on, 30 minutes.
TEST(CampaignPlayTest, ScenarioStartsAsTheSetUpDoes) {
    ToolGameScope game;
    ASSERT_TRUE(game.Open("campaign_play"));
    campaignplay::PlayOptions o;
    o.data = VARNOK_GAME_DIR;
    o.scenario = "Data/Ops/River Crossing";
    o.seed = 7;
    o.aiBoth = true;
    o.maxTurns = 1;
    campaignplay::PlayReport report;
    PlayLines(o, &report);
    ASSERT_NE(report.exitCode, 1);
    const GameOptionBlock& b = GameStateHolder::Current()->campaign.params.options;
    EXPECT_EQ(b.strength[0], 3);
    EXPECT_EQ(b.strength[1], 3);
    EXPECT_EQ(b.endDeath, 0);
    EXPECT_EQ(b.endTimer, 0);
    EXPECT_EQ(b.endSuddenDeath, 1);
    EXPECT_EQ(b.endSuddenDeathWarn, 1);
    EXPECT_EQ(b.endMorale, 1);
    EXPECT_EQ(b.timerValue, 18000);
}

// The operation played from its scenario with real battles for `turns` turns,
// the player (side 0) giving no order: per battle "turn T map M" and its
// losses in the first minute ("; losses side 0 by 600: ...").
std::vector<std::string> OperationFirstMinutes(int32_t seed, int turns) {
    ToolGameScope game;
    if (!game.Open("campaign_play")) {
        ADD_FAILURE() << "the game does not open";
        return {};
    }
    campaignplay::PlayOptions o;
    o.data = VARNOK_GAME_DIR;
    o.scenario = "Data/Ops/River Crossing";
    o.seed = seed;
    o.realBattles = true;
    o.lossSeconds = 60;
    o.maxTurns = turns;
    campaignplay::PlayReport report;
    const std::vector<std::string> lines = PlayLines(o, &report);
    EXPECT_NE(report.exitCode, 1);
    std::vector<std::string> battles;
    for (const std::string& line : lines) {
        const size_t turn = line.find(" turn "), groups = line.find(" groups "), losses = line.find(';');
        if (line.rfind("battle ", 0) == 0 && turn != std::string::npos && groups != std::string::npos &&
            losses != std::string::npos)
            battles.push_back(line.substr(turn + 1, groups - turn - 1) + line.substr(losses));
    }
    return battles;
}

// --losses: the operation's first battle as a new player meets it, started
// from the set-up and fought with real battles, the player (side 0) giving no
// order: the battle line ends with side 0's losses in the first minute. The
// airborne squads enter at Village Road on the river crossing's west bank;
// with side 1 at rest on its home, deploying anywhere on the map it holds,
// seed 2 lost two riflemen at 0:19 and seed 7 two at 0:44. Side 1 now enters
// at Bridge East and keeps to the east bank while the bridge stands.
TEST(CampaignPlayTest, TheOperationsFirstBattleLeavesThePlayerHisTeamsForTheFirstMinute) {
    for (const int32_t seed : {2, 7}) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        EXPECT_EQ(OperationFirstMinutes(seed, 1),
                  (std::vector<std::string>{"turn 1 map 1; losses side 0 by 600: men 0 vehicles 0 first -"}));
    }
}

// --losses over the operation's second turn: its battle on the river crossing
// starts along the front the first one left, both groups deploying over the
// ground their side holds. After a first battle the idle side 0 lost ground
// in, it held a strip round Village Road on the west edge, and its teams stood
// on the open grass by that edge in sight of side 1's squads at the south
// edge of the wood across the fields, about 27 tiles away: seed 6 lost two of
// the platoon HQ from 0:12.7 and seed 16 two from 0:11.6. The edge's wood now
// hides them from fire across the fields: both seeds lose nobody in the
// first minute. (While the tanks were on class 10, in seed 16 side 1's
// squads walked in among the Rifle Squad's tiles and three men fell from
// 0:55.3 to men one to four tiles from them.)
TEST(CampaignPlayTest, TheOperationsSecondBattleHidesThePlayersTeamsFromFireAcrossTheFields) {
    const struct {
        int32_t seed;
        const char* line;
    } cases[] = {
        {6, "turn 2 map 1; losses side 0 by 600: men 0 vehicles 0 first -"},
        {16, "turn 2 map 1; losses side 0 by 600: men 0 vehicles 0 first -"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("seed " + std::to_string(c.seed));
        const std::vector<std::string> battles = OperationFirstMinutes(c.seed, 2);
        ASSERT_EQ(battles.size(), 2u);
        EXPECT_EQ(battles[1], c.line);
    }
}

// play's options: the refusals name the option; --seed must be given.
TEST(CampaignPlayTest, OptionRefusals) {
    struct Case {
        std::vector<const char*> args;
        const char* error;
    } cases[] = {
        {{"--data", "d", "--scenario", "s"}, "--seed is missing"},
        {{"--scenario", "s", "--seed", "1"}, "--data is missing"},
        {{"--data", "d", "--seed", "1"}, "give one of --scenario and --save"},
        {{"--data", "d", "--scenario", "s", "--save", "x", "--seed", "1"}, "give one of --scenario and --save"},
        {{"--data", "d", "--scenario", "s", "--seed", "x"}, "--seed \"x\" is not a 32-bit number"},
        {{"--data", "d", "--scenario", "s", "--seed", "1", "--battles", "fake"}, "--battles takes stub or real, not \"fake\""},
        {{"--data", "d", "--scenario", "s", "--seed", "1", "--max-turns", "0"}, "--max-turns \"0\" is not 1..100000"},
        {{"--data", "d", "--scenario", "s", "--seed", "1", "--ai-both", "--orders", "o"},
         "--orders and --ai-both exclude each other"},
        {{"--data", "d", "--scenario", "s", "--seed", "1", "--fast"}, "option --fast needs a value or is unknown"},
        {{"--data", "d", "--scenario", "s", "--seed", "1", "--battles", "real", "--losses", "x"},
         "--losses \"x\" is not 0..1000000"},
        {{"--data", "d", "--scenario", "s", "--seed", "1", "--losses", "60"}, "--losses needs --battles real"},
    };
    for (const Case& c : cases) {
        std::vector<char*> argv = {const_cast<char*>("campaign_tool"), const_cast<char*>("play")};
        for (const char* a : c.args) argv.push_back(const_cast<char*>(a));
        campaignplay::PlayOptions o;
        std::string error;
        EXPECT_FALSE(campaignplay::ParsePlayOptions(static_cast<int>(argv.size()), argv.data(), 2, &o, &error)) << c.error;
        EXPECT_EQ(error, c.error);
    }
}

}  // namespace
