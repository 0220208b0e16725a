#pragma once
// The orders a player gives a battle group from the strategic screen (its
// menu, a support token dropped on it, its icon dragged to a neighbouring
// map), as model operations without drawing: each takes the steps the menu
// takes before and after the map's own order, so that a BG never keeps a
// move, a support order or a naval/artillery order that the order it gets
// leaves no room for. The strategic screen shows their answers (its markers
// and arrows); the headless runner's orders file gives them as they stand.
// Refusals leave the map's last error set (StrategicMap::LastError).
class StrategicMap;

// A pending move of the BG is cancelled (its turn state goes back), then its
// naval/artillery order is dropped when its map is not a naval map of its side.
void CancelBGMove(StrategicMap& map, int bg);
// The BG's naval/artillery order is removed, its use given back, when the map
// `onMap` is not a naval map of `side`.
void DropNavalSupportOffNavalMap(StrategicMap& map, int side, int bg, int onMap);
// The icon dropped on a neighbouring map: a pending move is cancelled, then
// the move ordered (the alternative form with `alt`); when it goes through and
// the target is not a naval map of the BG's side, the naval/artillery order
// goes. False when refused (the BG then has no move at all).
bool DropBGMove(StrategicMap& map, int bg, int targetMap, bool alt = false);
// Hold: a pending move is cancelled, then state 3.
void HoldBG(StrategicMap& map, int bg);
// Merge: only when both slots of the BG's side on its node are filled; each
// of the two loses a pending move and gets state 4. False otherwise.
bool MergeBGs(StrategicMap& map, int bg);
// Withdraw: the BG loses a pending move and its air support, mortar and
// naval/artillery orders (their uses given back), then state 5.
void WithdrawBG(StrategicMap& map, int bg);
// Battle support of kind 6 (air), 7 (mortar) or 8 (naval/artillery, always on
// the BG's own map), as the support menu and the token drop give it.
bool GiveBGSupport(StrategicMap& map, int bg, int kind);
