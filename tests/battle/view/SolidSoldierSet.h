#pragma once
// The soldier pictures the view's picking, selection and centring tests
// share: one animation rule (every soldier shows sequence 0) and a soldier
// set of 72 solid 8 x 8 frames with the hot spot in the middle, every
// sequence one step over direction group 0.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "../../../tools/writers/DrawingFormats.h"
#include "../../support/TempPath.h"
#include "battle/view/AnimationRules.h"
#include "gfx/SpriteSet.h"

inline void LoadOneAnimationRule() {
    const std::string path = ProcessTempPath("one_animation_rule.txt");
    {
        std::ofstream out(path, std::ios::binary);
        out << "0\t*\t*\t*\t*\n";
    }
    LoadAnimationRulesFrom(path);
    std::remove(path.c_str());
}

inline void LoadSolidSoldierSet() {
    namespace df = drawing_formats;
    std::vector<df::SpriteFrame> frames(72);
    for (df::SpriteFrame& f : frames) {
        f.width = 8;
        f.hotX = 4;
        f.hotY = 4;
        f.rows.assign(8, {df::Run{0xFF, std::vector<uint16_t>(8, 0x7FFF), 0}});
    }
    std::vector<df::SpriteList> a(96, df::SpriteList{{0}, 0x12, 0});
    std::vector<df::SpriteList> b(9);
    for (int g = 0; g < 9; ++g)
        for (int d = 0; d < 8; ++d) b[static_cast<size_t>(g)].values.push_back(static_cast<uint16_t>(8 * g + d));
    ASSERT_TRUE(ParseSpriteSet(&GetSpriteBank().slots[0], df::WriteSpriteSet(2, frames, a, b), 2));
}
