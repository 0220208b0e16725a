#pragma once
// The draw-call recorder: while one is installed, every drawing entry point of
// this layer appends one record of the call, written as one text line, so
// that tests and tools compare the order and the arguments of a frame's calls
// line by line. Not installed (the game), an entry point pays one pointer
// test. A call made from inside another entry point (a sprite frame drawn
// through the texture transform) is not recorded again: the outer call stands
// for it.
//
// A line is the call's kind, the quoted texture label and then the fields of
// the call in a fixed order, each "name=value":
//   at=x,y        destination point        quad=x0,y0,...  corners when scaled or turned
//   rect=l,t,r,b  destination rectangle    src=l,t,r,b     source rectangle
//   scale=sx,sy   angle=radians            colour=aarrggbb alpha=0..255
//   width=w       pattern=xxxxxxxx         text="..."      (quotes and backslashes escaped)
// Numbers print as integers when whole, else with up to three decimals.
//
// Texture labels: a texture carries an optional label (SetTextureLabel), set
// by whoever makes it: the sprite frames "sprite <set>:<frame>", texture
// pictures "picture <kind>:<id>", the view's tiles, roofs and effect frames
// their own. An unlabelled texture shows as "WxH", none as "none".
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/Rect.h"
#include "gfx/Direct3D.h"

struct DrawCallRecord {
    std::string kind;
    std::string label;
    std::string line;  // the whole record as one text line
};

class DrawRecorder {
public:
    void Append(DrawCallRecord record) { records_.push_back(std::move(record)); }
    void Clear() { records_.clear(); }
    const std::vector<DrawCallRecord>& Records() const { return records_; }
    // Every record's line, in call order.
    std::vector<std::string> Lines() const;
    // The lines joined, each ended by a line break.
    std::string Text() const;

private:
    std::vector<DrawCallRecord> records_;
};

// Installs the recorder (none removes it). The caller keeps ownership.
void InstallDrawRecorder(DrawRecorder* recorder);
DrawRecorder* InstalledDrawRecorder();

void SetTextureLabel(D3DTexture* texture, std::string label);
// The texture's label; "WxH" when it has none, "none" for no texture.
std::string TextureLabel(const D3DTexture* texture);

namespace draw_record_detail {
extern DrawRecorder* gRecorder;
extern int gDepth;
}  // namespace draw_record_detail

// Placed first in each entry point: Records() is true for an outermost call
// while a recorder is installed.
class DrawCallScope {
public:
    DrawCallScope() {
        if (draw_record_detail::gRecorder != nullptr) {
            active_ = true;
            outer_ = draw_record_detail::gDepth++ == 0;
        }
    }
    ~DrawCallScope() {
        if (active_) --draw_record_detail::gDepth;
    }
    DrawCallScope(const DrawCallScope&) = delete;
    DrawCallScope& operator=(const DrawCallScope&) = delete;
    bool Records() const { return outer_; }

private:
    bool active_ = false;
    bool outer_ = false;
};

// Builds one record's line field by field; Commit appends it to the installed recorder.
class DrawCallLine {
public:
    DrawCallLine(std::string_view kind, std::string label);
    DrawCallLine& Point(float x, float y, const char* name = "at");
    DrawCallLine& Quad(const float xy[8]);
    DrawCallLine& RectField(const char* name, const Rect& r);
    DrawCallLine& Source(const Rect* r);  // nothing when none
    DrawCallLine& Scale(float x, float y);
    DrawCallLine& Angle(float radians);
    DrawCallLine& Colour(uint32_t argb, const char* name = "colour");
    DrawCallLine& Alpha(int alpha);
    DrawCallLine& Number(const char* name, double value);
    DrawCallLine& Hex(const char* name, uint32_t value);
    DrawCallLine& Word(const char* name, std::string_view value);
    DrawCallLine& Text(std::string_view text);
    void Commit();

private:
    DrawCallRecord record_;
};

// A number as the lines print it: whole numbers without decimals, others
// with at most three.
std::string DrawRecordNumber(double value);
