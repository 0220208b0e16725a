#pragma once
// The strategic screen's panels as values: the selected BG's gauges (their
// frames, colours and fill), the weather shown at night, the turn caption and
// the turn browser over the campaign calendar. Plain functions; the screen
// draws what they answer. Main thread only.
#include <cstdint>
#include <string>

class ScreenTextTable;

// The gauge's fill colour (palette index) for value of maximum: 88 by
// default; a positive maximum gives 24 below 34 % and 56 below 67 %; a
// negative one 24 above 66 % and 56 above 33 % (p in real numbers); -1 for a
// maximum of 0 (only the outline is drawn).
int GaugeColourIndex(int value, int maximum);
// The filled width of an inner width: p x width / 100 + 1, at most the width;
// 0 for a maximum of 0.
int GaugeFillWidth(int value, int maximum, int width);
// The fatigue gauge's frame: c = (512 - fatigue) x 10 / 512, c - 1 when above 0.
int FatigueFrame(int fatigue);
// The cohesion gauge's frame: e = cohesion x 10 / 512, e - 1 when above 0.
int CohesionFrame(int cohesion);
// The weather shown in a night turn: 3 when it was 7, else 5.
int NightWeather(int weather);
// The weather note's text: 7 for weather 3 or 7, else 6.
int WeatherNoteText(int weather);

// A roster cell's experience picture and the name's palette colour by the
// team's experience level: 0 image 112 in colour 3; 1 image 115, 2 image
// 114, 3 image 117, 4 and 5 image 113, in colour 255; any other level no
// picture (-1), colour 255.
struct RosterExperiencePicture {
    int imageSet = -1;
    int textColour = 255;
    bool operator==(const RosterExperiencePicture&) const = default;
};
RosterExperiencePicture RosterExperienceOf(int level);
// A roster member's picture by its kind: 1 gives 899, 2 904, 3 900, 4 902,
// any other 903.
int RosterMemberImage(int kind);

// The campaign's calendar as the browser sees it.
struct StrategicCalendar {
    int firstDay = 0;        // the campaign's first day
    int firstTurn = 0;       // the turn number of the campaign's first turn on its first day
    int lastDay = 0;         // first day + days - 1
    int lastTurn = 0;        // the turn number of the campaign's last turn on its last day
    int turnsPerDay = 1;
    // Whether day d starts with a night turn (turn 0).
    bool (*nightOnDay)(int day) = nullptr;
};
// The calendar of the running game (Campaign.txt and the scenario); a
// turn number is the turn of day plus one for a day turn, 0 for a night turn.
StrategicCalendar CurrentStrategicCalendar();
// The first turn number of a day: 0 with a night turn, else 1.
int FirstTurnOfDay(const StrategicCalendar& c, int day);

// The browser's four steps over (day, turn); each answers whether it moved.
// Previous day: only after the current day. Next day: only before the last
// day. Previous turn: down to the campaign's first turn on its first day, 0
// elsewhere, then the day before at its last turn. Next turn: up to the last
// turn on the last day, turnsPerDay elsewhere, then the next day's first turn.
bool BrowsePreviousDay(const StrategicCalendar& c, int currentDay, int* day, int* turn);
bool BrowseNextDay(const StrategicCalendar& c, int* day, int* turn);
bool BrowsePreviousTurn(const StrategicCalendar& c, int* day, int* turn);
bool BrowseNextTurn(const StrategicCalendar& c, int* day, int* turn);

// The names of day d and turn t from the screen's texts (47 + d, 72 + t).
std::string StrategicDayName(const ScreenTextTable& texts, int day);
std::string StrategicTurnName(const ScreenTextTable& texts, int turn);
// String 32412 with the day's and the turn's names, at most 63 characters.
std::string FormatStrategicTurnCaption(const ScreenTextTable& texts, int day, int turn);
