/*
 * Turns drawing calls into text lines and holds the pointer to the recorder that collects them. An
 * entry point opens a DrawCallScope, which uses the shared depth to tell an outermost call from a
 * nested one. If the call is to be recorded, it builds a DrawCallLine whose chained methods append
 * fields in the order they are called, and Commit hands the finished record to the installed
 * recorder. Numbers and quoted text go through common formatters, so equal calls give equal lines.
 */
#include "gfx/DrawRecorder.h"

#include <cmath>
#include <cstdio>

#include "platform/render.h"

namespace draw_record_detail {
DrawRecorder* gRecorder = nullptr;
// Counts the open scopes that began while a recorder was installed; the one that finds 0 here is
// the outermost and records.
int gDepth = 0;
}  // namespace draw_record_detail

std::vector<std::string> DrawRecorder::Lines() const {
    std::vector<std::string> out;
    out.reserve(records_.size());
    for (const DrawCallRecord& r : records_) out.push_back(r.line);
    return out;
}

std::string DrawRecorder::Text() const {
    std::string out;
    for (const DrawCallRecord& r : records_) {
        out += r.line;
        out += '\n';
    }
    return out;
}

void InstallDrawRecorder(DrawRecorder* recorder) {
    draw_record_detail::gRecorder = recorder;
    // Counting restarts with each install, so install or remove a recorder between drawing calls:
    // a counted scope still open would later take the depth below zero.
    draw_record_detail::gDepth = 0;
}

DrawRecorder* InstalledDrawRecorder() { return draw_record_detail::gRecorder; }

void SetTextureLabel(D3DTexture* texture, std::string label) {
    if (texture != nullptr) texture->label = std::move(label);
}

std::string TextureLabel(const D3DTexture* texture) {
    if (texture == nullptr) return "none";
    // An empty label counts as no label, so a 64 by 32 texture then shows as "64x32".
    if (!texture->label.empty()) return texture->label;
    return std::to_string(texture->width) + "x" + std::to_string(texture->height);
}

std::string DrawRecordNumber(double value) {
    if (!std::isfinite(value)) return std::isnan(value) ? "nan" : (value > 0 ? "inf" : "-inf");
    const double rounded = std::round(value * 1000.0) / 1000.0;
    // The test runs on the rounded value, so 2.0004 prints as "2" and -0.0001 as "0". The bound
    // keeps the cast within the range of long long.
    if (rounded == std::trunc(rounded) && std::fabs(rounded) < 1e15) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%lld", static_cast<long long>(rounded));
        return buf;
    }
    char buf[48];
    std::snprintf(buf, sizeof buf, "%.3f", rounded);
    // Trailing zeros go first and then a bare point: 2.5 is printed as "2.500" and cut to "2.5".
    std::string s = buf;
    while (!s.empty() && s.back() == '0') s.pop_back();
    if (!s.empty() && s.back() == '.') s.pop_back();
    if (s == "-0") s = "0";
    return s;
}

namespace {
void Quoted(std::string* out, std::string_view text) {
    *out += '"';
    for (char c : text) {
        switch (c) {
        case '"': *out += "\\\""; break;
        case '\\': *out += "\\\\"; break;
        case '\n': *out += "\\n"; break;
        case '\r': *out += "\\r"; break;
        case '\t': *out += "\\t"; break;
        default:
            // The cast keeps bytes from 0x80 up, as in UTF-8 text, from counting as negative where
            // char is signed; they pass through unchanged, while byte 1 becomes \x01.
            if (static_cast<unsigned char>(c) < 0x20) {
                char buf[8];
                std::snprintf(buf, sizeof buf, "\\x%02x", static_cast<unsigned char>(c));
                *out += buf;
            } else {
                *out += c;
            }
        }
    }
    *out += '"';
}
}  // namespace

DrawCallLine::DrawCallLine(std::string_view kind, std::string label) {
    record_.kind = std::string(kind);
    record_.label = std::move(label);
    record_.line = record_.kind;
    record_.line += ' ';
    // Only the line gets the escaped label; the record's label field keeps the raw text.
    Quoted(&record_.line, record_.label);
}

DrawCallLine& DrawCallLine::Point(float x, float y, const char* name) {
    record_.line += ' ';
    record_.line += name;
    record_.line += '=' + DrawRecordNumber(x) + ',' + DrawRecordNumber(y);
    return *this;
}

DrawCallLine& DrawCallLine::Quad(const float xy[8]) {
    record_.line += " quad=";
    for (int i = 0; i < 8; ++i) {
        if (i > 0) record_.line += ',';
        record_.line += DrawRecordNumber(xy[i]);
    }
    return *this;
}

DrawCallLine& DrawCallLine::RectField(const char* name, const Rect& r) {
    record_.line += ' ';
    record_.line += name;
    record_.line += '=' + std::to_string(r.left) + ',' + std::to_string(r.top) + ',' + std::to_string(r.right) + ',' +
                    std::to_string(r.bottom);
    return *this;
}

DrawCallLine& DrawCallLine::Source(const Rect* r) {
    if (r != nullptr) RectField("src", *r);
    return *this;
}

DrawCallLine& DrawCallLine::Scale(float x, float y) { return Point(x, y, "scale"); }

DrawCallLine& DrawCallLine::Angle(float radians) { return Number("angle", radians); }

DrawCallLine& DrawCallLine::Colour(uint32_t argb, const char* name) { return Hex(name, argb); }

DrawCallLine& DrawCallLine::Alpha(int alpha) { return Number("alpha", alpha); }

DrawCallLine& DrawCallLine::Number(const char* name, double value) {
    record_.line += ' ';
    record_.line += name;
    record_.line += '=' + DrawRecordNumber(value);
    return *this;
}

DrawCallLine& DrawCallLine::Hex(const char* name, uint32_t value) {
    char buf[16];
    // Padded to eight digits, so 0xFF prints as 000000ff.
    std::snprintf(buf, sizeof buf, "%08x", value);
    record_.line += ' ';
    record_.line += name;
    record_.line += '=';
    record_.line += buf;
    return *this;
}

DrawCallLine& DrawCallLine::Word(const char* name, std::string_view value) {
    record_.line += ' ';
    record_.line += name;
    record_.line += '=';
    // Written without quotes or escapes, unlike Text, so pass a plain word without spaces or line
    // breaks.
    record_.line += value;
    return *this;
}

DrawCallLine& DrawCallLine::Text(std::string_view text) {
    record_.line += " text=";
    Quoted(&record_.line, text);
    return *this;
}

void DrawCallLine::Commit() {
    // The record is moved out, so commit each builder once and add nothing afterwards.
    if (draw_record_detail::gRecorder != nullptr) draw_record_detail::gRecorder->Append(std::move(record_));
}
