#pragma once
// The team roster panel: one row per team of the local side (the first 21
// team slots, in slot order; empty slots are skipped) with the team type's
// picture, the morale picture, the name and the status text. A press on a
// row selects the team, or centres the view on it when it is already the
// selected team; the wheel walks the slots (SelectNextTeam).
//
// The rows hold plain pointers into the battle's team table, which never
// reallocates during a battle; FreeRosterRows forgets them at teardown.
// Every painted frame draws the rows whole; UpdateRosterRows without force
// only refreshes the rows' last values and answers whether one changed.
// Main thread only.
#include <cstdint>

#include "core/Rect.h"

struct BattleTeam;
struct SpriteObject;

inline constexpr int kRosterRows = 21;
// Gadget bank pictures of the roster.
inline constexpr int kRosterRowPicture = 13;
inline constexpr int kRosterMoralePictureBox = 15;  // morale pictures 15..18
inline constexpr int kTeamTypePictures = 38;

struct RosterRow {
    int16_t slot = -1;          // team slot, -1 an empty row
    BattleTeam* team = nullptr;
    Rect rect;                  // screen pixels
    int lastCode = -1;          // last status code, -1 none
    int lastStatus = 6;         // last team status
    int lastMoralePicture = -1; // -1 none
    uint8_t lastSelected = 0;
    uint8_t lastPointed = 0;
    uint8_t redraw = 0;
};

// Row k (0..20), null outside; rows after the last team have no team.
const RosterRow* GetRosterRow(int k);
// Rows with a team.
int RosterRowCount();

// Lays row k at the roster panel's top-left + k x picture 13's height, resets
// every row and fills them from the local side's first 21 team slots.
void BuildRosterRows();
// Battle teardown: every row reset (no team pointers kept).
void FreeRosterRows();

// Stores each row's status, code, pointed and selected flags and morale
// picture; true when forced or one of them changed.
bool UpdateRosterRows(bool force);
void DrawRosterRows();
// Update; when drawing, the overview closed and the roster shown, draw.
bool UpdateAndDrawRoster(bool draw, bool force);
// The roster panel is made and shown.
bool IsRosterShown();

// A press in client pixels; true when taken (any press inside the shown
// roster except a pure right-button press).
bool OnRosterClick(int x, int y, uint16_t modifiers);
// The sprite of the team in the row under the point (its vehicle's for a
// vehicle-only team, else its first member's); null outside the shown roster.
SpriteObject* RosterPointSprite(int x, int y);
// The wheel: the next (step > 0) or previous slot of the local side, wrapping;
// slot 0 when no own team is selected. Nothing while the overview is open.
void SelectNextTeam(int step);
// Pointer mode 7 step: the roster moves by the pointer's movement since the
// last step (dx, dy), kept inside the view; the rows are rebuilt when it moved.
void DragRoster(int dx, int dy);

// --- values ---------------------------------------------------------------------------

// The morale picture of a 0..512 morale value: up to 161 none (-1),
// 162..228 18, 229..282 17, 283..349 16, 350 and above 15.
int RosterMoralePicture(int morale);
// The name's colour by the morale picture: 15 1, 16..18 255, none 3.
int RosterTextColour(int moralePicture);
// The status code a team shows (string 500 + code) in its order's terms:
// deployment and joiner copies included; -1 none. See the roster's notes in
// docs/battle-view.md for the table.
int GetTeamOrderIcon(const BattleTeam& team);
// The status code of a roster row's team: during deployment GetTeamOrderIcon,
// in battle on a joining machine the host's copy, else TeamDisplayStatus.
int RosterStatusCode(const BattleTeam& team);
