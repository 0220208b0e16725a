#pragma once
// A shadow set for the view tests: 64 one-pixel frames in one direction
// group read in reverse (entry e is frame 63 - e, so the entry a test takes
// shows in the frame drawn), with an idle and a move sequence of mode 0x22.
#include <cstdint>
#include <vector>

#include "../../../tools/writers/DrawingFormats.h"

namespace viewtest {

inline drawing_formats::Bytes ReversedShadowSet64() {
    using namespace drawing_formats;
    std::vector<SpriteFrame> frames(64);
    for (SpriteFrame& f : frames) {
        f.width = 1;
        Run r;
        r.code = 0xF5;
        r.count = 1;
        f.rows = {{r}};
    }
    SpriteList group;
    for (int e = 0; e < 64; ++e) group.values.push_back(static_cast<uint16_t>(63 - e));
    SpriteList idle{{0}, 0x22, 0};
    return WriteSpriteSet(2, frames, {idle, idle}, {group});
}

}  // namespace viewtest
