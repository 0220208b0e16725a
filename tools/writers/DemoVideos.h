#pragma once
// The demo videos: their names, sizes, lengths and tones, and the picture
// pattern that lets a probe tell which frame is shown despite lossy coding.
//
// Frame n of a video is split into kDemoVideoBands vertical bands of equal
// width; band k is bright (the video's colour) when bit k of n is set and
// dark otherwise. The sound is a steady sine of the video's pitch.
#include <cstdint>

inline constexpr int kDemoVideoBands = 7;
inline constexpr int kDemoVideoFps = 25;

struct DemoVideo {
    const char* name;
    int width;
    int height;
    int frames;
    int toneHz;
    uint8_t red, green, blue;  // the bright colour
};

// Video table order: 0 "quellmarkintro.wmv", 1 "K7Qintro.wmv", 2 "intro.wmv", 3 "MainScreen.wmv".
inline constexpr DemoVideo kDemoVideos[4] = {
    {"quellmarkintro.wmv", 640, 480, 75, 440, 240, 200, 60},
    {"K7Qintro.wmv", 480, 352, 50, 660, 80, 200, 240},
    {"intro.wmv", 320, 240, 100, 880, 220, 90, 70},
    {"MainScreen.wmv", 512, 384, 75, 330, 120, 220, 110},
};

// The dark colour of every band that is off.
inline constexpr uint8_t kDemoVideoDark = 24;
