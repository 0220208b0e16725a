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

namespace {
// The colour of each row letter: the cursors' four ('.' and every other letter
// transparent), to which an icon adds letters of its own.
struct ColourKey {
    uint32_t colour[256] = {};
    ColourKey() {
        colour[static_cast<unsigned char>('#')] = 0xFF000000u;
        colour[static_cast<unsigned char>('o')] = 0xFFFFFFFFu;
        colour[static_cast<unsigned char>('r')] = 0xFFC02010u;
    }
};

// The picture of `entry`'s "rows" (one text per row, at most 64 rows of at
// most 64 letters, the first row's length the width; a shorter or missing row
// is filled with '.'). False when there is no such picture.
bool ReadRows(const Json::Value& entry, const ColourKey& key, CursorImage* out) {
    if (!entry.isObject() || !entry["rows"].isArray()) return false;
    const Json::Value& rows = entry["rows"];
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
            out->pixels[static_cast<size_t>(y) * w + x] = key.colour[static_cast<unsigned char>(ch)];
        }
    }
    return true;
}

// "RRGGBB" as an opaque 0xAARRGGBB colour; false for any other text.
bool ReadOpaqueColour(const Json::Value& v, uint32_t* out) {
    if (!v.isString()) return false;
    const std::string t = v.asString();
    if (t.size() != 6) return false;
    uint32_t rgb = 0;
    for (const char c : t) {
        const int d = c >= '0' && c <= '9'   ? c - '0'
                      : c >= 'A' && c <= 'F' ? c - 'A' + 10
                      : c >= 'a' && c <= 'f' ? c - 'a' + 10
                                             : -1;
        if (d < 0) return false;
        rgb = rgb << 4 | static_cast<uint32_t>(d);
    }
    *out = 0xFF000000u | rgb;
    return true;
}
}  // namespace

namespace {
// The "cursors" section parsed; false when it is no JSON object.
bool ParseCursors(const std::string& text, Json::Value* root) {
    return ParseJsonText(text, "cursors", root, nullptr) && root->isObject();
}

// Cursor `id` of the parsed section.
bool ReadCursor(const Json::Value& root, int id, CursorImage* out) {
    const Json::Value& c = root[std::to_string(id)];
    if (!ReadRows(c, ColourKey(), out)) return false;
    // A hot spot that is no number in the int range counts as 0.
    auto coordinate = [](const Json::Value& v) { return v.isConvertibleTo(Json::intValue) ? v.asInt() : 0; };
    out->hotX = std::clamp(coordinate(c["hotX"]), 0, out->width - 1);
    out->hotY = std::clamp(coordinate(c["hotY"]), 0, out->height - 1);
    return true;
}

// The platform's cursor of cursor `id` of the parsed section (the ids 139 to
// 157 give none).
void* MakeCursor(const Json::Value& root, int id) {
    if (id >= 139 && id <= 157) return nullptr;
    CursorImage image;
    if (!ReadCursor(root, id, &image)) return nullptr;
    return PlatformCreateColorCursor(image.pixels.data(), image.width, image.height, image.hotX, image.hotY);
}
}  // namespace

bool ReadCursorText(const std::string& text, int id, CursorImage* out) {
    Json::Value root;
    return ParseCursors(text, &root) && ReadCursor(root, id, out);
}

void* LoadCursorResource(int id) {
    Json::Value root;
    return ParseCursors(GetResourceSection("cursors"), &root) ? MakeCursor(root, id) : nullptr;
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

// --- The window icon ---------------------------------------------------------------------

bool ReadIconText(const std::string& text, int id, CursorImage* out, std::string* error) {
    auto fail = [&](const std::string& why) {
        if (error != nullptr) *error = why;
        return false;
    };
    if (text.empty()) return fail("the resource file has no \"icons\" section");
    Json::Value root;
    std::string parseError;
    if (!ParseJsonText(text, "icons", &root, &parseError)) return fail(parseError);
    if (!root.isObject()) return fail("icons: not an object of icons by id");
    const std::string name = "icon " + std::to_string(id);
    if (!root.isMember(std::to_string(id))) return fail("icons: no " + name);
    const Json::Value& entry = root[std::to_string(id)];
    ColourKey key;
    if (entry.isObject() && entry.isMember("colours")) {
        const Json::Value& colours = entry["colours"];
        if (!colours.isObject()) return fail("icons: " + name + ": \"colours\" is not an object");
        for (const std::string& letter : colours.getMemberNames()) {
            if (letter.size() != 1 || letter == ".")
                return fail("icons: " + name + ": a colour is given for \"" + letter +
                            "\", which is not one letter other than '.'");
            uint32_t colour = 0;
            if (!ReadOpaqueColour(colours[letter], &colour))
                return fail("icons: " + name + ": the colour of \"" + letter + "\" is not an RRGGBB text");
            key.colour[static_cast<unsigned char>(letter[0])] = colour;
        }
    }
    CursorImage image;
    if (!ReadRows(entry, key, &image))
        return fail("icons: " + name + ": its \"rows\" are no picture of 1..64 texts of 1..64 letters");
    *out = std::move(image);
    return true;
}

bool LoadIconResource(int id, CursorImage* out, std::string* error) {
    return ReadIconText(GetResourceSection("icons"), id, out, error);
}

// --- The cursor table ---------------------------------------------------------------------

void LoadCursors() {
    // The section is read and parsed once for the whole table.
    Json::Value root;
    const bool parsed = ParseCursors(GetResourceSection("cursors"), &root);
    for (int i = 0; i < kCursorCount && parsed; ++i) {
        if (gTable.cursors[i] == nullptr) gTable.cursors[i] = MakeCursor(root, 128 + i);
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
