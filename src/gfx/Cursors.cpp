#include "gfx/Cursors.h"

#include <json/json.h>

#include <algorithm>

#include "core/JsonText.h"
#include "core/ResourceLibrary.h"
#include "platform/window.h"

namespace {
// The game cursor, and the system cursor saved the first time the game set
// its own.
void* gGameCursor = nullptr;
void* gSystemCursor = nullptr;
bool gSystemCursorSaved = false;

struct CursorTable {
    void* cursors[kCursorCount] = {};
    int current = -1;
    bool loaded = false;
};
CursorTable gTable;

void SaveSystemCursor(void* replaced) {
    if (gSystemCursorSaved) return;
    gSystemCursor = replaced;
    gSystemCursorSaved = true;
}

void FreeTable() {
    for (void*& c : gTable.cursors) {
        // A game cursor of the table goes with it: none is shown again.
        if (c == gGameCursor) gGameCursor = nullptr;
        PlatformFreeCursor(c);
        c = nullptr;
    }
}
}  // namespace

// --- Cursor resources and the game cursor ------------------------------------------------

bool ReadCursorText(const std::string& text, int id, CursorImage* out) {
    Json::Value root;
    if (!ParseJsonText(text, "cursors", &root, nullptr) || !root.isObject()) return false;
    const Json::Value& c = root[std::to_string(id)];
    if (!c.isObject() || !c["rows"].isArray()) return false;
    const Json::Value& rows = c["rows"];
    const int h = static_cast<int>(rows.size());
    if (h <= 0 || h > 64 || !rows[0].isString()) return false;
    const int w = static_cast<int>(rows[0].asString().size());
    if (w <= 0 || w > 64) return false;
    out->width = w;
    out->height = h;
    out->pixels.assign(static_cast<size_t>(w) * h, 0u);
    for (int y = 0; y < h; ++y) {
        const std::string row = rows[y].isString() ? rows[y].asString() : std::string();
        for (int x = 0; x < w; ++x) {
            const char ch = x < static_cast<int>(row.size()) ? row[x] : '.';
            out->pixels[static_cast<size_t>(y) * w + x] =
                ch == '#' ? 0xFF000000u : ch == 'o' ? 0xFFFFFFFFu : ch == 'r' ? 0xFFC02010u : 0u;
        }
    }
    // A hot spot that is no number in the int range counts as 0.
    auto coordinate = [](const Json::Value& v) { return v.isConvertibleTo(Json::intValue) ? v.asInt() : 0; };
    out->hotX = std::clamp(coordinate(c["hotX"]), 0, w - 1);
    out->hotY = std::clamp(coordinate(c["hotY"]), 0, h - 1);
    return true;
}

void* LoadCursorResource(int id) {
    if (id >= 139 && id <= 157) return nullptr;
    CursorImage image;
    if (!ReadCursorText(GetResourceSection("cursors"), id, &image)) return nullptr;
    return PlatformCreateColorCursor(image.pixels.data(), image.width, image.height, image.hotX, image.hotY);
}

void* SetGameCursor(void* cursor) {
    void* replaced = PlatformCurrentCursor();
    PlatformSetCursor(cursor);
    gGameCursor = cursor;
    SaveSystemCursor(replaced);
    return replaced;
}

void ShowGameCursor() {
    if (gGameCursor == nullptr) return;
    void* replaced = PlatformCurrentCursor();
    PlatformSetCursor(gGameCursor);
    SaveSystemCursor(replaced);
}

void RestoreSystemCursor() { PlatformSetCursor(gSystemCursor); }

// --- The cursor table ---------------------------------------------------------------------

void LoadCursors() {
    for (int i = 0; i < kCursorCount; ++i) {
        if (gTable.cursors[i] == nullptr) gTable.cursors[i] = LoadCursorResource(128 + i);
    }
    gTable.current = 0;
    if (gTable.cursors[0] != nullptr) SetGameCursor(gTable.cursors[0]);
    gTable.loaded = true;
}

void* SelectCursor(int index) {
    if (index < 0 || index >= kCursorCount || index == gTable.current) return nullptr;
    void* cursor = gTable.cursors[index];
    if (cursor == nullptr) return nullptr;
    SetGameCursor(cursor);
    gTable.current = index;
    return cursor;
}

int GetCurrentCursorIndex() { return gTable.current; }

void FreeCursors() {
    if (!gTable.loaded) return;
    if (gTable.current != 9 && gTable.cursors[9] != nullptr) {
        SetGameCursor(gTable.cursors[9]);
        gTable.current = 9;
    }
    FreeTable();
    gTable.loaded = false;
}

void ResetCursorsForTests() {
    FreeTable();
    gTable = CursorTable{};
    gGameCursor = nullptr;
    gSystemCursor = nullptr;
    gSystemCursorSaved = false;
}
