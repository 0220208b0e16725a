/*
 * Works out what the strategic screen's panels show: gauge colours and widths, picture numbers,
 * day and turn captions, and the steps of browsing through the calendar. CurrentStrategicCalendar
 * reads the campaign rules and the current game state once; the browse functions then work from
 * that copy and on a day and turn the caller holds, which they change only when they return true.
 * Turn 0 is the night turn and day turns count from 1.
 */
#include "strategic/screens/StrategicPanels.h"

#include <algorithm>
#include <cmath>

#include "state/CampaignCalendar.h"
#include "state/CampaignRules.h"
#include "state/GameState.h"
#include "state/GameStateHolder.h"
#include "core/ResourceLibrary.h"
#include "ui/ScreenLayout.h"

namespace {
constexpr int kCaptionString = 32412;
constexpr size_t kCaptionMax = 63;
constexpr int kDayNames = 47;
constexpr int kTurnNames = 72;

bool NightOnCampaignDay(int day) {
    // Days outside the table count as having no night turn.
    return day >= 0 && day < kCampaignMaxDays && gCampaignRules.nightTurn[day] != 0;
}

// The turn number of a turn index: the turn of day plus one for a day turn, 0 at night.
int TurnNumber(int32_t index, int* day) {
    int32_t d = 0, t = 0;
    uint8_t night = 0;
    if (!CampaignTurnToDay(index, &d, &t, &night)) {
        *day = 0;
        return 1;
    }
    *day = d;
    return night ? 0 : t + 1;
}
}  // namespace

// A negative maximum turns the scale round. 20 of 100 gives 24, but 20 of -100 gives 88; a maximum
// of 0 gives -1.
int GaugeColourIndex(int value, int maximum) {
    if (maximum == 0) return -1;
    const double p = static_cast<double>(value) / std::abs(static_cast<double>(maximum)) * 100.0;
    if (maximum > 0) {
        if (p < 34) return 24;
        if (p < 67) return 56;
    } else {
        if (p > 66) return 24;
        if (p > 33) return 56;
    }
    return 88;
}

int GaugeFillWidth(int value, int maximum, int width) {
    if (maximum == 0 || width <= 0) return 0;
    const double p = static_cast<double>(value) / std::abs(static_cast<double>(maximum)) * 100.0;
    // The added pixel keeps a value of 0 visible: it fills 1, and 50 of 100 at width 80 fills 41.
    // The clamp brings a full gauge back to 80.
    const int w = static_cast<int>(p * width / 100.0) + 1;
    return std::clamp(w, 0, width);
}

// For 0 to 512 the frame runs from 9 down to 0: fatigue 0 gives 10 tenths and frame 9, 256 gives
// frame 4. Zero and one tenth share frame 0.
int FatigueFrame(int fatigue) {
    const int c = (512 - fatigue) * 10 / 512;
    return c > 0 ? c - 1 : c;
}

int CohesionFrame(int cohesion) {
    const int e = cohesion * 10 / 512;
    return e > 0 ? e - 1 : e;
}

// Weather 7 becomes 3 at night, and both have the same note text, 7.
int NightWeather(int weather) { return weather == 7 ? 3 : 5; }
int WeatherNoteText(int weather) { return weather == 3 || weather == 7 ? 7 : 6; }

StrategicCalendar CurrentStrategicCalendar() {
    StrategicCalendar c;
    c.turnsPerDay = std::max(1, gCampaignRules.turnsPerDay);
    c.nightOnDay = NightOnCampaignDay;
    const GameState* gs = GameStateHolder::Current();
    // Without a game state the first and last day and turn keep their defaults.
    if (gs == nullptr) return c;
    c.firstTurn = TurnNumber(gs->scenario.startTurn, &c.firstDay);
    c.lastTurn = TurnNumber(gs->scenario.lastTurn, &c.lastDay);
    // A last turn that cannot be converted gives day 0, so the range is kept from ending before it
    // begins.
    if (c.lastDay < c.firstDay) c.lastDay = c.firstDay;
    return c;
}

int FirstTurnOfDay(const StrategicCalendar& c, int day) { return c.nightOnDay != nullptr && c.nightOnDay(day) ? 0 : 1; }

bool BrowsePreviousDay(const StrategicCalendar& c, int currentDay, int* day, int* turn) {
    // Browsing back stops at the current day, not at the campaign's first.
    if (*day <= currentDay) return false;
    --*day;
    *turn = FirstTurnOfDay(c, *day);
    return true;
}

bool BrowseNextDay(const StrategicCalendar& c, int* day, int* turn) {
    if (*day >= c.lastDay) return false;
    ++*day;
    *turn = FirstTurnOfDay(c, *day);
    return true;
}

bool BrowsePreviousTurn(const StrategicCalendar& c, int* day, int* turn) {
    const int earliest = *day == c.firstDay ? c.firstTurn : 0;
    if (*turn > earliest) {
        --*turn;
        return true;
    }
    if (*day == c.firstDay) return false;
    // From the start of a day the step lands on the last turn of the day before.
    --*day;
    *turn = c.turnsPerDay;
    return true;
}

bool BrowseNextTurn(const StrategicCalendar& c, int* day, int* turn) {
    // The last day ends at the campaign's last turn. With 4 turns a day, turn 4 of an earlier day
    // steps to the next day's turn 0 if it has a night, else to turn 1.
    const int latest = *day == c.lastDay ? c.lastTurn : c.turnsPerDay;
    if (*turn < latest) {
        ++*turn;
        return true;
    }
    if (*day >= c.lastDay) return false;
    ++*day;
    *turn = FirstTurnOfDay(c, *day);
    return true;
}

std::string StrategicDayName(const ScreenTextTable& texts, int day) {
    // The 25 day names take texts 47 to 71, right up to the turn names at 72.
    const char* t = day >= 0 && day < 25 ? texts.At(static_cast<uint16_t>(kDayNames + day)) : nullptr;
    return t != nullptr ? t : "";
}

std::string StrategicTurnName(const ScreenTextTable& texts, int turn) {
    const char* t = turn >= 0 && turn < 7 ? texts.At(static_cast<uint16_t>(kTurnNames + turn)) : nullptr;
    return t != nullptr ? t : "";
}

std::string FormatStrategicTurnCaption(const ScreenTextTable& texts, int day, int turn) {
    std::string caption =
        FormatStringRef(kCaptionString, {StrategicDayName(texts, day), StrategicTurnName(texts, turn)});
    if (caption.size() > kCaptionMax) caption.resize(kCaptionMax);
    return caption;
}

// Levels 4 and 5 share a picture; a level outside 0 to 5 gives image -1.
RosterExperiencePicture RosterExperienceOf(int level) {
    switch (level) {
        case 0: return {112, 3};
        case 1: return {115, 255};
        case 2: return {114, 255};
        case 3: return {117, 255};
        case 4: case 5: return {113, 255};
        default: return {-1, 255};
    }
}

int RosterMemberImage(int kind) {
    switch (kind) {
        case 1: return 899;
        case 2: return 904;
        case 3: return 900;
        case 4: return 902;
        default: return 903;
    }
}
