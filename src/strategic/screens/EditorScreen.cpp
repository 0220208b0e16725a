/*
 * Runs the scenario editor on screen: presses and releases become changes to the model, and the
 * model's state is painted back as tiles, icons and a time line. Buttons are gadgets whose
 * releases arrive at OnCommand, while icons, tiles, days, turns and markers are hit-tested and
 * drawn by hand from computed rectangles. A drag starts in OnMouseDown, follows the cursor in Idle
 * or DrawTimeLine and ends in OnMouseUp. Icon rectangles and their visibility are cached, so
 * Arrange has to run after a change of placement or current turn. Dialogs for saving, loading and
 * settings close the file and write to the model only once confirmed.
 */
#include "strategic/screens/EditorScreen.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "state/BattleGroupTables.h"
#include "state/GameStateHolder.h"
#include "state/SaveGame.h"
#include "state/StratMapSections.h"
#include "strategic/screens/StrategicLayout.h"
#include "core/FileLayer.h"
#include "core/InputState.h"
#include "core/TextFile.h"
#include "core/ResourceLibrary.h"
#include "gfx/GraphicsPort.h"
#include "platform/paths.h"
#include "gfx/ResourceArchive.h"
#include "ui/EditorDialogs.h"
#include "ui/Gadget.h"
#include "ui/GadgetBank.h"
#include "ui/GadgetSet.h"
#include "ui/LineDrawing.h"
#include "ui/MessageBoxes.h"
#include "ui/NamePrompts.h"
#include "ui/PointerMode.h"
#include "ui/Popups.h"
#include "ui/ScreenManager.h"
#include "ui/UiHooks.h"

namespace {
// The built-in layout: {id, image set or text style, type, x, y, width, height}.
constexpr int kDayX[kEditorDays] = {32,  61,  90,  119, 148, 178, 208, 236, 265, 294, 618, 644, 670,
                                    696, 722, 748, 774, 800, 826, 852, 878, 904, 930, 956, 982};

// Each entry is stored at the index equal to its id, so Entry and the drawing code can look up
// entries_ directly by id. Positions are design coordinates, which Entry moves to the screen.
struct EditorBuiltIn {
    LayoutEntry e[kEditorLayoutCount];
    EditorBuiltIn() {
        auto set = [&](int id, int imageSet, int type, int x, int y, int w, int h) {
            e[id] = LayoutEntry{id, imageSet, type, x, y, w, h, {}};
        };
        set(0, 15, kGadgetTextImage, 410, 20, 202, 36);
        set(1, 42, kGadgetPicture, 0, 60, 1024, 478);
        const int buttonX[4] = {19, 176, 698, 857};
        for (int i = 0; i < 4; ++i) set(2 + i, 0, kGadgetPush, buttonX[i], 697, 151, 46);
        set(6, 147, kGadgetPush, 424, 536, 176, 27);
        set(7, 147, kGadgetPush, 424, 564, 176, 27);
        // Four rows 27 pixels apart, at y 597, 624, 651 and 678.
        for (int i = 0; i < 4; ++i) set(8 + i, 148, kGadgetPush, 432, 597 + 27 * i, 163, 27);
        set(12, 149, kGadgetPicture, 132, 560, 132, 25);
        set(13, 149, kGadgetPicture, 765, 560, 132, 25);
        // The gap in kDayX between 294 and 618 leaves room for the caption at x 410 to 612.
        for (int d = 0; d < kEditorDays; ++d) set(14 + d, 150, kGadgetPicture, kDayX[d], 27, 26, 26);
        set(39, 153, kGadgetDragItem, 32, 27, 30, 36);
        set(40, 152, kGadgetDragItem, 1008, 27, 30, 36);
        // Only the size and the image set of the turn entries count: TurnRect works out their
        // place from the chosen day.
        for (int t = 0; t < 7; ++t) set(41 + t, 151, kGadgetPicture, 0, 0, 13, 13);
        set(48, -1, kGadgetPicture, 0, 0, 36, 22);
        set(49, -1, kGadgetPicture, 68, 584, 345, 103);
        set(50, -1, kGadgetPicture, 612, 584, 345, 103);
    }
};
const EditorBuiltIn kBuiltIn;

// The gadget callback is a plain function without a screen argument, so it finds the editor here.
// The constructor sets it and the destructor clears it.
EditorScreen* gEditor = nullptr;

// Passes on a release only when it happened inside the gadget and the editor is still the current
// screen, so a press that is dragged off a button does nothing.
void EditorGadgetReleased(Gadget* g, int inside) {
    if (inside && g != nullptr && gEditor != nullptr && GetCurrentScreen() == gEditor)
        gEditor->OnCommand(g->id, GetGadgetModifiers(g));
}

// The right and bottom edges do not belong to the rectangle, so neighbouring buttons never both
// claim a point. An empty Rect contains no point, which lets the hit tests use the empty results
// of TileRect and TurnRect without a check.
bool Inside(const Rect& r, int x, int y) { return x >= r.left && x < r.right && y >= r.top && y < r.bottom; }

std::string StringOf(int id) { return GetStringRef(id); }

// A cross of two 5-pixel strokes, 2 wide, in palette colour 88, centred on (x, y).
void Cross(int x, int y) {
    DrawLineColour(x - 2, y - 2, x + 2, y + 2, 88, 2, 255);
    DrawLineColour(x - 2, y + 2, x + 2, y - 2, 88, 2, 255);
}

// A dark veil over a button outside the span.
void Shade(const Rect& r) {
    // One horizontal line through the middle, as thick as the button is high, covers the whole
    // button: for top 27 and bottom 53 it runs at y 40 with width 26.
    const int mid = (r.top + r.bottom) / 2;
    DrawLineColour(r.left, mid, r.right - 1, mid, 0, r.bottom - r.top, 128);
}

// The time line's light colour: the current day's and turn's outline, 2
// pixels inside the button, and the day numbers (the buttons' olive face
// hides a darker colour).
constexpr int kTimeLineLight = 189;
void Outline(const Rect& r) {
    DrawRectOutline(Rect{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1}, kTimeLineLight, nullptr);
}
}  // namespace

// --- the file dialog's rows ---------------------------------------------------------------------

std::vector<EditorFileRow> ListScenarioFiles(const std::string& folder) {
    std::vector<EditorFileRow> rows;
    std::error_code ec;
    // The error_code overloads keep a missing or unreadable folder from throwing; the loop then
    // does not run and the list is empty.
    std::filesystem::directory_iterator it(ResolvePathCaseInsensitive(folder), ec), end;
    for (; !ec && it != end; it.increment(ec)) {
        // An entry whose type cannot be read is skipped as well. The next increment sets ec
        // afresh, so such an entry does not end the listing.
        if (!it->is_regular_file(ec)) continue;
        EditorFileRow row;
        row.file = it->path().filename().string();
        row.path = it->path().string();
        ScenarioHeader h;
        if (ReadScenarioHeader(row.path.c_str(), &h) != 1) continue;  // not a scenario: left out
        // The description is a fixed array that may be filled to its last byte, so the length is
        // bounded by the array and not by a terminator.
        row.description.assign(h.description, strnlen(h.description, sizeof h.description));
        rows.push_back(std::move(row));
    }
    // Directory order is unspecified, so the rows are sorted by file name. The comparison is by
    // character code, which puts capitals before small letters.
    std::sort(rows.begin(), rows.end(), [](const EditorFileRow& a, const EditorFileRow& b) { return a.file < b.file; });
    return rows;
}

// An empty or default description tells the user nothing, so the row then shows the file name
// alone.
std::string EditorFileRowText(const EditorFileRow& row) {
    if (row.description.empty() || row.description == kDefaultScenarioDescription) return row.file;
    return row.file + " - " + row.description;
}

// The enum's value is the index into kFolders, so the order of both must agree, and also the order
// of the four folder buttons, because OnCommand casts the button's offset to EditorFolder. Gives
// an empty string when the folder has no path.
std::string EditorFolderPath(EditorFolder folder) {
    static const GameFolder kFolders[4] = {kGameFolderBattles, kGameFolderOps, kGameFolderCampaign,
                                           kGameFolderUserScenarios};
    const int i = static_cast<int>(folder);
    if (i < 0 || i > 3) return {};
    std::string path;
    const DirectoryRef* ref = GetGameFolderRef(kFolders[i]);
    if (ref == nullptr || !GetDirectoryRefPath(&path, ref)) return {};
    return path;
}

// --- the screen ---------------------------------------------------------------------------------

EditorScreen::EditorScreen() : QVScreen(0) {
    FreeGadgets();
    gEditor = this;
    // LoadLayout works on this screen's own copy of the entries, so the constant built-in table
    // stays as it is.
    std::copy(std::begin(kBuiltIn.e), std::end(kBuiltIn.e), entries_);
    layout_.count = kEditorLayoutCount;
    layout_.entries = entries_;
    LoadLayout("ScenarioEditor", &layout_, nullptr);
}

// Leave does nothing when the screen was not entered or has been left already. gEditor is cleared
// only if it still points here, so a newer editor keeps its registration.
EditorScreen::~EditorScreen() {
    Leave();
    if (gEditor == this) gEditor = nullptr;
}

Gadget* EditorScreen::Get(int id) const { return GetGadget(gadgets, id); }

// Gives the entry's rectangle in screen coordinates by adding the design origin. The id is not
// checked and must be a valid index into entries_.
Rect EditorScreen::Entry(int id) const {
    int ox = 0, oy = 0;
    GetDesignOrigin(&ox, &oy);
    const LayoutEntry& e = entries_[id];
    return Rect{ox + e.x, oy + e.y, ox + e.x + e.width, oy + e.y + e.height};
}

// Starts with a fresh model on each entry, so edits that were not saved do not survive leaving the
// screen. The model is reset before Arrange, which reads placements and the current turn from it.
void EditorScreen::Enter() {
    QVScreen::Enter();
    SetCurrentScreen(this);
    entered_ = true;
    // The editor works without a game.
    GameStateHolder::Free();
    info_ = false;
    dragBG_ = dragMarker_ = -1;
    lastDragged_ = -1;
    sideFlag_ = ParseIntSaturated(gStratMapLayout.editorAlliedLayout.c_str()) != 0 ? 1 : 0;
    UiFrontEnd().createChatButton(20, 740);
    background_ = LoadPicture(kEditorPicture);
    if (background_ != nullptr) SetScreenBackground(background_, PictureOf(background_)->bounds);
    Rect design{};
    GetScreenDesignRect(&design);
    if (background_ != nullptr) SetScreenBackground(background_, design);
    FreeGadgets();
    // Only the caption, the map picture, the buttons and the two side captions become gadgets.
    // Days, turns, markers and icons change place or visibility and are handled by hand.
    gadgets = NewGadgetSet(GetScreenPort(), kEdSideCaption1 + 1);  // entries 0..13
    GadgetParams params;
    params.set = gadgets;
    params.data2 = reinterpret_cast<void*>(&EditorGadgetReleased);
    for (int i = 0; i <= kEdSideCaption1; ++i) {
        params.SetEntryIndex(i);
        CreateGadgetFromLayout(&params, &layout_, i, true);
    }
    // In the built-in layout the markers reach down to y 85, over the picture that begins at y 60.
    // A press answered by the picture would end OnMouseDown before the marker test.
    SetGadgetEnabled(Get(kEdMapPicture), false);
    // The caption answers no presses either: the days of a long calendar
    // slide under it and are pressed there.
    SetGadgetEnabled(Get(kEdCaption), false);
    // The folder buttons wait for the load button: kEdLoad enables them and Load disables them
    // again.
    for (int i = kEdFolderBattles; i <= kEdFolderUser; ++i) SetGadgetEnabled(Get(i), false);
    SetRenderContext(GetScreenPort());
    model_.Reset();
    ShowCaption("");
    Arrange();
}

// Can be called repeatedly: entered_ is cleared first, and a second call returns at once. A drag
// under way is dropped without placing anything.
void EditorScreen::Leave() {
    if (!entered_) return;
    entered_ = false;
    LeaveScreenBackground(this, &background_);
    FreeGadgets();
    ClearCursorOffset();
    UiFrontEnd().freeChatButton();
    ReleasePointerCapture();
    dragBG_ = dragMarker_ = -1;
}

// The gadget is given the screen's own buffer and not the caller's text. Idle compares against the
// same buffer to see whether the caption has to change. Text too long for it is cut, and null
// shows as empty.
void EditorScreen::ShowCaption(const char* text) {
    std::snprintf(caption_, sizeof caption_, "%s", text ? text : "");
    SetGadgetLabel(Get(kEdCaption), caption_);
}

// --- geometry -----------------------------------------------------------------------------------

Rect EditorScreen::TileRect(int map) const {
    // A layout line holds x, y, width and height relative to the map picture. With the picture at
    // (0, 60), "100,50,80,60" gives left 100, top 110, right 180, bottom 170. A map without a line
    // gets an empty rectangle, which callers skip.
    const auto& lines = gStratMapLayout.editorTileCoords;
    if (map < 0 || map >= EditorModel::MapCount() || map >= static_cast<int>(lines.size())) return Rect{};
    int32_t v[4] = {0, 0, 0, 0};
    ScanCommaInts(lines[static_cast<size_t>(map)].c_str(), 4, v);
    // Moved by the strategic-map picture's origin.
    const Rect origin = Entry(kEdMapPicture);
    return Rect{origin.left + v[0], origin.top + v[1], origin.left + v[0] + v[2], origin.top + v[1] + v[3]};
}

// The cell follows from how many rows of the same side come before this one in the table, not from
// how many are unplaced, so icons keep their cells while others are moved. With 36 by 22 icons,
// the eleventh of a side has k = 10, column 1 and row 1; in an area at (68, 584) that is x 107, y
// 611.
Rect EditorScreen::HomeCell(int bg) const {
    const int side = EditorModel::SideOfBG(bg);
    if (side < 0) return Rect{};
    int k = 0;
    for (int row = 0; row < bg; ++row)
        if (EditorModel::SideOfBG(row) == side) ++k;
    const int w = entries_[kEdIconSize].width, h = entries_[kEdIconSize].height;
    const Rect area = Entry(side == LeftSide() ? kEdHomeArea0 : kEdHomeArea1);
    const int x = area.left + (k % 9) * (w + 3), y = area.top + (k / 9) * (h + 5);
    return Rect{x, y, x + w, y + h};
}

// Rebuilds icons_ and shown_, which Draw and IconAt rely on. A BG is shown when it is unplaced or
// placed at the current turn; one placed at another turn keeps an outdated rectangle that is not
// used while shown_ is false.
void EditorScreen::Arrange() {
    const int w = entries_[kEdIconSize].width, h = entries_[kEdIconSize].height;
    for (int bg = 0; bg < kEditorBGRows; ++bg) {
        const EditorBGRecord& r = model_.BG(bg);
        shown_[bg] = bg < EditorModel::BGCount() && EditorModel::SideOfBG(bg) >= 0 &&
                     (!r.placed || r.turn == model_.CurrentTurn());
        if (!r.placed) icons_[bg] = HomeCell(bg);
    }
    for (int map = 0; map < EditorModel::MapCount(); ++map) {
        const Rect tile = TileRect(map);
        if (tile.right <= tile.left) continue;
        const EditorCell& cell = model_.Cell(map, model_.CurrentTurn());
        int cx = (tile.left + tile.right) / 2, cy = (tile.top + tile.bottom) / 2;
        if (map == 2) cx -= 16, cy -= 16;  // the drop point of map 2 lies further up and left
        for (int slot = 0; slot < 4; ++slot) {
            const int bg = cell.bg[slot];
            if (bg < 0 || bg >= kEditorBGRows) continue;
            const int side = slot / 2;
            const bool left = side == LeftSide();
            // The sides stand left and right of the tile's centre, and the second slot is moved
            // outwards and down so that both icons can be seen. For centre (200, 300) and 36 by 22
            // icons, the left side gets (160, 289) and (151, 294), the right side (204, 289) and
            // (213, 294).
            int x = left ? cx - 4 - w : cx + 4, y = cy - h / 2;
            if (slot & 1) {
                x += left ? -w / 4 : w / 4;
                y += h / 4;
            }
            icons_[bg] = Rect{x, y, x + w, y + h};
        }
    }
}

// Example with the built-in layout at origin 0, 25 days and day index 10 chosen with seven turns:
// row is 7 x 13 + 4 = 95 and limit starts at 1024 - 15 = 1009. Day 24 settles at 983 and the days
// before it 26 pixels apart, down to day 11 at 645. Day 10 needs 26 + 95 = 121 pixels and moves to
// 524, while day 9 stays at 294.
Rect EditorScreen::DayRect(int day) const {
    if (day < 0 || day >= EditorModel::DayCount()) return Rect{};
    // The chosen day's turn buttons stand right of it; later days move right
    // by the row's width. A long calendar would carry the last days and the
    // end marker past the map's right edge, so the days are settled from the
    // last one leftwards: each stays where it is unless the day after it (or
    // the edge, less half the end marker) has been pushed into it.
    const int chosen = model_.CurrentDay();
    const int first = EditorModel::FirstTurnOfDay(chosen);
    const int row = (EditorModel::LastTurnOfDay(chosen) - first + 1) * entries_[kEdTurn0].width + 4;
    int limit = Entry(kEdMapPicture).right - entries_[kEdEndMarker].width / 2;
    Rect r{};
    for (int d = EditorModel::DayCount() - 1; d >= day; --d) {
        r = Entry(kEdDay0 + d);
        if (d > chosen) OffsetRect(&r, row, 0);
        // The chosen day counts with its row of turn buttons, so the room for them is kept free
        // before the next day.
        const int width = RectWidth(r) + (d == chosen ? row : 0);
        if (r.left + width > limit) OffsetRect(&r, limit - width - r.left, 0);
        limit = r.left;
    }
    return r;
}

// Only turns of the current day have a button; others give an empty rectangle. With the day button
// at x 524 to 550 and y 27 to 53, the day's third turn stands at x 550 + 2 + 26 = 578, y 33.
Rect EditorScreen::TurnRect(int turn) const {
    const int day = model_.CurrentDay();
    const int first = EditorModel::FirstTurnOfDay(day);
    if (first < 0 || turn < first || turn > EditorModel::LastTurnOfDay(day)) return Rect{};
    const Rect d = DayRect(day);
    const int w = entries_[kEdTurn0].width, h = entries_[kEdTurn0].height;
    const int x = d.right + 2 + (turn - first) * w, y = d.top + (d.bottom - d.top - h) / 2;
    return Rect{x, y, x + w, y + h};
}

// The start marker is centred on the left edge of its button, the end marker on the right edge. It
// hangs on a turn button when its turn lies in the current day, otherwise on the day button, so
// choosing another day can move it although the span is unchanged.
Rect EditorScreen::MarkerRect(bool end) const {
    const int turn = end ? model_.Record().lastTurn : model_.Record().startTurn;
    const int day = EditorModel::DayOfTurn(turn);
    const Rect b = day == model_.CurrentDay() ? TurnRect(turn) : DayRect(day);
    const int w = entries_[end ? kEdEndMarker : kEdStartMarker].width;
    const int h = entries_[end ? kEdEndMarker : kEdStartMarker].height;
    const int x = (end ? b.right : b.left) - w / 2;
    const int y = Entry(kEdDay0).bottom - 4;
    return Rect{x, y, x + w, y + h};
}

// Searches from the last map down because Draw paints them in rising order: where tiles overlap,
// the one on top is hit. IconAt does the same for icons.
int EditorScreen::TileAt(int x, int y) const {
    for (int map = EditorModel::MapCount() - 1; map >= 0; --map)
        if (Inside(TileRect(map), x, y)) return map;
    return -1;
}

int EditorScreen::IconAt(int x, int y) const {
    for (int bg = kEditorBGRows - 1; bg >= 0; --bg)
        if (shown_[bg] && Inside(icons_[bg], x, y)) return bg;
    return -1;
}

int EditorScreen::DayAt(int x, int y) const {
    for (int day = 0; day < EditorModel::DayCount(); ++day)
        if (Inside(DayRect(day), x, y)) return day;
    return -1;
}

int EditorScreen::TurnAt(int x, int y) const {
    const int day = model_.CurrentDay();
    // FirstTurnOfDay gives -1 for a day outside the calendar, and the test t >= 0 then keeps the
    // loop from running.
    for (int t = EditorModel::FirstTurnOfDay(day); t >= 0 && t <= EditorModel::LastTurnOfDay(day); ++t)
        if (Inside(TurnRect(t), x, y)) return t;
    return -1;
}

// --- drawing ------------------------------------------------------------------------------------

void EditorScreen::Draw() {
    GraphicsPort* port = GetScreenPort();
    if (gadgets != nullptr) DrawGadgetSet(gadgets);
    // The maps in play, framed by their start owners, with their home markers.
    static const int kMarkerFrame[5] = {0, 1, -1, 3, 2};  // markers 0, 1, 3, 4 give frames 0, 1, 3, 2
    for (int map = 0; map < EditorModel::MapCount(); ++map) {
        const uint8_t owner = model_.Record().mapOwner[map];
        const Rect tile = TileRect(map);
        // An owner above 2 means the map is not in play, and nothing is drawn over the picture.
        // Owners 0 to 2 also serve as the frame number of the tile's image.
        if (owner > 2 || tile.right <= tile.left) continue;
        DrawGadgetImage(port, kEditorTileSetBase + map, tile.left, tile.top, owner, true);
        const uint8_t marker = model_.Record().mapFlag[map];
        if (marker > 4 || kMarkerFrame[marker] < 0) continue;
        Rect f{};
        GetGadgetFrameRect(kEditorHomeMarkerSet, &f, kMarkerFrame[marker]);
        int x = (tile.left + tile.right) / 2 - RectWidth(f) / 2, y = (tile.top + tile.bottom) / 2 - RectHeight(f) / 2;
        // The same shift as in Arrange, so the home marker stays centred between the icons on this
        // tile.
        if (map == 2) x -= 16, y -= 16;
        DrawGadgetImage(port, kEditorHomeMarkerSet, x, y, kMarkerFrame[marker], true);
    }
    DrawTimeLine();
    // A BG's icon frame is its row's numberC in bgroups.txt.
    auto iconFrame = [](int bg) {
        const BGTableEntry* e = gBGTable.Entry(bg);
        return e != nullptr ? e->numberC : 0;
    };
    for (int bg = 0; bg < kEditorBGRows; ++bg)
        if (shown_[bg] && bg != dragBG_)
            DrawGadgetImage(port, kEditorIconSet, icons_[bg].left, icons_[bg].top, iconFrame(bg), true);
    // The picked-up icon is drawn after the others so that it stays on top of them while it moves.
    if (dragBG_ >= 0)
        DrawGadgetImage(port, kEditorIconSet, icons_[dragBG_].left, icons_[dragBG_].top, iconFrame(dragBG_), true);
    if (info_) DrawInfoPanel();
    if (IsTextPopupOpen()) DrawPopup();
}

void EditorScreen::DrawTimeLine() {
    GraphicsPort* port = GetScreenPort();
    const ScenarioData& r = model_.Record();
    const int startDay = EditorModel::DayOfTurn(r.startTurn), lastDay = EditorModel::DayOfTurn(r.lastTurn);
    for (int day = 0; day < EditorModel::DayCount(); ++day) {
        const Rect d = DayRect(day);
        DrawGadgetImage(port, entries_[kEdDay0 + day].imageSet, d.left, d.top, 0, true);
        char number[12];
        std::snprintf(number, sizeof number, "%d", day + 1);
        // Inside the button's light bevel (2 pixels on the top and left).
        const Rect text{d.left + 3, d.top + 2, d.right, d.bottom};
        DrawColouredTextInRect(number, static_cast<int>(std::strlen(number)), kTimeLineLight, text);
        if (day < startDay || day > lastDay) Shade(d);
        if (day == model_.CurrentDay()) Outline(d);
        if (model_.Day(day).used) Cross(d.left + RectWidth(d) * 8 / 10, d.top + RectHeight(d) * 8 / 10);
    }
    const int day = model_.CurrentDay();
    for (int t = EditorModel::FirstTurnOfDay(day); t >= 0 && t <= EditorModel::LastTurnOfDay(day); ++t) {
        const Rect b = TurnRect(t);
        DrawGadgetImage(port, entries_[kEdTurn0].imageSet, b.left, b.top, 0, true);
        if (t < r.startTurn || t > r.lastTurn) Shade(b);
        if (t == model_.CurrentTurn()) Outline(b);
        if (model_.Turn(t).used) Cross(b.right - 3, b.bottom - 3);
    }
    for (int end = 0; end < 2; ++end) {
        const Rect m = MarkerRect(end != 0);
        const int id = end ? kEdEndMarker : kEdStartMarker;
        // end is 0 for the start marker and 1 for the end marker, the same values dragMarker_
        // holds. A dragged marker is drawn at the cursor, less the offset at which it was grabbed;
        // the record changes only on the drop.
        if (dragMarker_ == end) {
            int x = 0, y = 0;
            GetCursorClientPos(&x, &y);
            DrawGadgetImage(port, entries_[id].imageSet, x - dragDX_, y - dragDY_, 0, true);
        } else {
            DrawGadgetImage(port, entries_[id].imageSet, m.left, m.top, 0, true);
        }
    }
}

void EditorScreen::DrawInfoPanel() {
    const Rect caption = Entry(kEdCaption);
    GraphicsPort* port = GetScreenPort();
    DrawGadgetImage(port, kEditorInfoPanelSet, caption.left, caption.bottom, 0, true);
    const BGTableEntry* e = gBGTable.Entry(lastDragged_);
    if (e == nullptr) return;
    // The first line starts 6 pixels below the caption and holds the BG's name; each formation
    // follows 15 pixels further down.
    Rect line{caption.left + 8, caption.bottom + 6, caption.right - 8, caption.bottom + 21};
    DrawColouredTextInRect(e->name, static_cast<int>(strnlen(e->name, sizeof e->name)), 15, line);
    for (const std::string& name : infoFormations_) {
        OffsetRect(&line, 0, 15);
        DrawColouredTextInRect(name.c_str(), static_cast<int>(name.size()), 15, line);
    }
}

// --- input --------------------------------------------------------------------------------------

void EditorScreen::OnCommand(int32_t id, uint32_t) {
    if (!entered_) return;
    switch (id) {
        case kEdSave:
            Save();
            break;
        case kEdLoad:
            for (int i = kEdFolderBattles; i <= kEdFolderUser; ++i) SetGadgetEnabled(Get(i), true);
            break;
        case kEdExit:
            // A result of 2 keeps the editor open; other answers go to the main menu without
            // saving.
            if (GameMessageBox(StringOf(31410), StringOf(31405), 1) != 2) SetScreenMode(kScreenModeMainMenu);
            break;
        case kEdSaveAndExit:
            // A cancelled or failed save stays in the editor, so the work is not lost.
            if (Save()) SetScreenMode(kScreenModeMainMenu);
            break;
        case kEdSettings:
            OpenSettings();
            break;
        case kEdInfo:
            // The formations are listed from a force built once for the
            // panel: nothing changes the BG or the turn while it shows.
            info_ = true;
            infoFormations_ = EditorBGFormationNames(lastDragged_, model_.CurrentTurn());
            break;
        case kEdFolderBattles:
        case kEdFolderOps:
        case kEdFolderCampaign:
        case kEdFolderUser: {
            const Gadget* g = Get(id);
            if (g != nullptr && !(g->state & kGadgetHidden)) Load(static_cast<EditorFolder>(id - kEdFolderBattles));
            break;
        }
        default:
            break;
    }
}

void EditorScreen::OnKey(InputEvent*) {
    if (IsTextPopupOpen()) ClosePopup();
}

// The order of the tests decides who gets a press: an open panel or popup uses it up just to
// close, then come icons, tiles, gadgets, markers, turns and days. Icons come before tiles because
// they lie on them.
void EditorScreen::OnMouseDown(InputEvent* event) {
    if (event == nullptr || !entered_) return;
    if (info_) {
        info_ = false;
        return;
    }
    if (IsTextPopupOpen()) {
        ClosePopup();
        return;
    }
    const int x = event->x, y = event->y;
    const bool right = (event->modifiers & kModRightButton) != 0;
    const int bg = IconAt(x, y);
    // A right press passes through the icon to the tile below, so a map's state can be stepped
    // back even where an icon covers it.
    if (bg >= 0 && !right) {
        // Picked up: off its map at this turn until it is dropped again.
        dragBG_ = lastDragged_ = bg;
        // The grab point inside the icon is measured before Arrange, which puts the now unplaced
        // BG's rectangle back in its home cell.
        dragDX_ = x - icons_[bg].left;
        dragDY_ = y - icons_[bg].top;
        if (model_.BG(bg).placed) model_.Remove(bg);
        const BGTableEntry* e = gBGTable.Entry(bg);
        ShowCaption(e ? e->name : "");
        Arrange();
        return;
    }
    const int map = TileAt(x, y);
    if (map >= 0) {
        ShowCaption(GetStrategicScreenText(map));
        if ((event->modifiers & kModShift) && model_.Record().mapOwner[map] != 255) {
            // The entry choices of the BGs on this map at the shown turn.
            VictoryLocationsRecord rec;
            rec.map = static_cast<uint8_t>(map);
            // The side holding the map at the start defends it: its rows choose no location.
            const uint8_t owner = model_.Record().mapOwner[map];
            // Owners other than 0 and 1 have no row side of their own here, so side 0 is passed.
            rec.side = owner <= 1 ? owner : 0;
            const EditorCell& cell = model_.Cell(map, model_.CurrentTurn());
            for (int s = 0; s < 2; ++s)
                for (int k = 0; k < 2; ++k) {
                    const int b = cell.bg[2 * s + k];
                    if (b < 0) continue;
                    const BGArrival& a = model_.ArrivalRecord(s, b);
                    rec.rows[s][k] = VictoryLocationRow{static_cast<int8_t>(b), a.entry, a.value};
                }
            // The rows are written back with the same side and slot numbers they were filled with,
            // so each result reaches the BG it came from. Free slots are passed over, and a
            // cancelled dialog changes nothing.
            if (ShowVictoryLocationsDialog(&rec)) {
                for (int s = 0; s < 2; ++s)
                    for (int k = 0; k < 2; ++k) {
                        const int b = cell.bg[2 * s + k];
                        BGArrival* a = model_.MutableArrivalRecord(s, b);
                        if (b < 0 || a == nullptr) continue;
                        a->entry = rec.rows[s][k].location;
                        a->value = rec.rows[s][k].value;
                    }
            }
        } else {
            // No Arrange is needed: a state step moves no icon, and Draw reads owner and marker
            // straight from the record. The model refuses the step when the start turn is not
            // shown.
            model_.StepMapState(map, !right);
        }
        return;
    }
    if (gadgets != nullptr) {
        const int id = GadgetSetHandleMouse(gadgets, x, y, event->modifiers);
        if (id >= 0) return;
    }
    // The end marker is tested first because it is drawn last: where both overlap, the visible one
    // is picked up.
    for (int end = 1; end >= 0; --end) {
        const Rect m = MarkerRect(end != 0);
        if (Inside(m, x, y)) {
            dragMarker_ = end;
            dragDX_ = x - m.left;
            dragDY_ = y - m.top;
            return;
        }
    }
    const int turn = TurnAt(x, y);
    if (turn >= 0) {
        if (model_.ChooseTurn(turn)) Arrange();
        return;
    }
    const int day = DayAt(x, y);
    if (day >= 0 && model_.ChooseDay(day)) Arrange();
}

// The BG left its cell when it was picked up, so a drop outside the tiles or a refused one leaves
// it unplaced and Arrange shows it in its home cell. The drag is ended before the message box
// opens.
void EditorScreen::DropDraggedBG(int x, int y) {
    const int bg = dragBG_;
    dragBG_ = -1;
    const int map = TileAt(x, y);
    if (map >= 0 && !model_.Drop(map, bg)) GameMessageBox(StringOf(31413), StringOf(31404), 0);
    Arrange();
}

void EditorScreen::DropMarker(int x, int y) {
    const bool end = dragMarker_ == 1;
    dragMarker_ = -1;
    // A turn button is the more exact target and is tried first; a day button then stands for its
    // first turn with the start marker and its last with the end marker. After a refused move the
    // marker is drawn at its old place again.
    const int turn = TurnAt(x, y);
    if (turn >= 0) {
        end ? model_.MoveEndMarker(turn) : model_.MoveStartMarker(turn);
    } else {
        const int day = DayAt(x, y);
        if (day >= 0) end ? model_.MoveEndMarkerToDay(day) : model_.MoveStartMarkerToDay(day);
    }
    Arrange();
}

// The release that ends a drag does not reach the gadgets, so dropping something over a button
// does not trigger it.
void EditorScreen::OnMouseUp(InputEvent* event) {
    if (event == nullptr) return;
    if (dragBG_ >= 0) {
        DropDraggedBG(event->x, event->y);
        return;
    }
    if (dragMarker_ >= 0) {
        DropMarker(event->x, event->y);
        return;
    }
    if (gadgets != nullptr) GadgetSetHandleMouse(gadgets, event->x, event->y, kMouseRelease);
}

// Moves a dragged icon with the cursor, keeping its size and grab point: grabbed 10 pixels from
// its left edge, with the cursor at x 300, it stands at 290. Without a drag the caption follows
// the cursor, an icon winning over the tile below it. A dragged marker needs nothing here, as
// DrawTimeLine reads the cursor itself.
void EditorScreen::Idle() {
    if (!IsLocalWaitingToBegin() && !UiFrontEnd().isChatWindowOpen()) {
        int x = 0, y = 0;
        GetCursorClientPos(&x, &y);
        if (dragBG_ >= 0) {
            const int w = RectWidth(icons_[dragBG_]), h = RectHeight(icons_[dragBG_]);
            icons_[dragBG_] = Rect{x - dragDX_, y - dragDY_, x - dragDX_ + w, y - dragDY_ + h};
        } else if (dragMarker_ < 0) {
            const int bg = IconAt(x, y);
            const int map = bg < 0 ? TileAt(x, y) : -1;
            if (bg >= 0) {
                const BGTableEntry* e = gBGTable.Entry(bg);
                if (e && std::strcmp(caption_, e->name) != 0) ShowCaption(e->name);
            } else if (map >= 0 && std::strcmp(caption_, GetStrategicScreenText(map)) != 0) {
                ShowCaption(GetStrategicScreenText(map));
            }
        }
        UpdateGadgetHover(gadgets);
    }
    UiFrontEnd().blinkChatButton();
}

// --- save, load, settings -----------------------------------------------------------------------

bool EditorScreen::Save() {
    if (!model_.PrepareRecord()) return false;  // no valid kind: nothing said
    SaveScenarioRecord rec;
    if (!ShowSaveScenarioDialog(&rec)) return false;
    const std::string folder = EditorFolderPath(EditorFolder::kUser);
    int nodeError = -1;
    switch (model_.SaveAs(folder, rec.fileName, rec.description, &nodeError)) {
        case EditorSaveResult::kSaved:
            return true;
        case EditorSaveResult::kInvalid:
            GameMessageBox(StringOf(31407), StringOf(31402), 0);
            return false;
        case EditorSaveResult::kNodes:
            // The node check's code picks the message: 6 gives string 32362 and 7 gives 32363.
            OpenTextPopup(GetStringRef(32356 + nodeError), 128);
            return false;
        case EditorSaveResult::kWriteFailed:
        case EditorSaveResult::kBadName:
            GameMessageBox(StringOf(31408), StringOf(31402), 0);
            return false;
        default:
            return false;
    }
}

// The folder buttons are disabled again whatever the outcome, so another load starts with the load
// button.
bool EditorScreen::Load(EditorFolder folder) {
    for (int i = kEdFolderBattles; i <= kEdFolderUser; ++i) SetGadgetEnabled(Get(i), false);
    const std::vector<EditorFileRow> files = ListScenarioFiles(EditorFolderPath(folder));
    std::vector<std::string> rows;
    // The rows are built in the order of files, so the index chosen in the dialog also selects the
    // path.
    for (const EditorFileRow& f : files) rows.push_back(EditorFileRowText(f));
    int chosen = -1;
    // Cancelling and an index outside the list, as with an empty folder, end the same way: a
    // message, and the model stays as it was.
    if (!RunScenarioFileDialog(rows, &chosen) || chosen < 0 || chosen >= static_cast<int>(files.size())) {
        GameMessageBox(StringOf(31409), StringOf(31403), 0);
        return false;
    }
    const bool loaded = model_.Load(files[static_cast<size_t>(chosen)].path.c_str());
    Arrange();
    return loaded;
}

// Copies the settings into a dialog record and back only when the dialog is confirmed. The weather
// correction just below is made in the record itself beforehand and stays after a cancel.
void EditorScreen::OpenSettings() {
    ScenarioData& r = model_.Record();
    // Weather 3 belongs to single battles only.
    if (r.weatherSetting == 3 && r.header.kind != 1) r.weatherSetting = 0;
    EditorSettingsRecord s;
    s.flags = static_cast<uint8_t>(r.supportFlags[0] & 7);
    s.flags2 = static_cast<uint8_t>(r.supportFlags[1] & 7);
    // The levels are brought into the range 1 to 3 for the dialog; the record itself changes only
    // on confirmation.
    s.choiceA = static_cast<int16_t>(std::clamp(r.supplyLevel[0], 1, 3));
    s.choiceB = static_cast<int16_t>(std::clamp(r.supplyLevel[1], 1, 3));
    s.choiceC = static_cast<int16_t>(std::clamp(r.weatherSetting, 0, 3));
    s.c3Allowed = r.header.kind == 1;
    s.checkShown = gStaticBGTable.Count() > 0;
    s.checkValue = r.garrisons;
    std::memcpy(s.text1, r.briefing[0], std::min<size_t>(kEditorTextLength, sizeof r.briefing[0]));
    std::memcpy(s.text2, r.briefing[1], std::min<size_t>(kEditorTextLength, sizeof r.briefing[1]));
    // The dialog offers each side's naval box by a count it asks its hooks
    // for (0: greyed); in the editor that count is whether the side has
    // naval maps, so the editor answers it while its dialog is open.
    const EditorDialogHooks installed = GetEditorDialogHooks();
    EditorDialogHooks naval = installed;
    naval.battleGroupCount = [] { return SideHasNavalMaps(0) ? 1 : 0; };
    naval.staticBattleGroupCount = [] { return SideHasNavalMaps(1) ? 1 : 0; };
    SetEditorDialogHooks(naval);
    const bool confirmed = ShowEditorSettingsDialog(&s);
    // The installed hooks are put back before the result is looked at, so a cancelled dialog
    // restores them too.
    SetEditorDialogHooks(installed);
    if (!confirmed) return;
    // The dialog edits only the low three bits and the higher ones are kept: with 29 stored it is
    // shown 5, and an answer of 2 gives 24 | 2 = 26.
    r.supportFlags[0] = (r.supportFlags[0] & ~7) | (s.flags & 7);
    r.supportFlags[1] = (r.supportFlags[1] & ~7) | (s.flags2 & 7);
    r.supplyLevel[0] = s.choiceA;
    r.supplyLevel[1] = s.choiceB;
    r.weatherSetting = s.choiceC;
    // When there are no static BGs the check box is not shown, and the stored value is left alone.
    if (s.checkShown) r.garrisons = s.checkValue;
    // Clearing both texts first and copying at most one byte less than each array holds leaves the
    // last byte zero, so both stay terminated and no remains of a longer old text follow a shorter
    // one.
    std::memset(r.briefing, 0, sizeof r.briefing);
    std::memcpy(r.briefing[0], s.text1, std::min<size_t>(kEditorTextLength, sizeof r.briefing[0] - 1));
    std::memcpy(r.briefing[1], s.text2, std::min<size_t>(kEditorTextLength, sizeof r.briefing[1] - 1));
}
