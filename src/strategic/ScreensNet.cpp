/*
 * Hands the screens the installed network interface, or a built-in single-play one whose values
 * tests can set and reset.
 */
#include "strategic/ScreensNet.h"

namespace {
StrategicScreensNet gLeastScreensNet;
StrategicScreensNet* gScreensNet = nullptr;
}

StrategicScreensNet& ScreensNet() { return gScreensNet ? *gScreensNet : gLeastScreensNet; }

void InstallScreensNet(StrategicScreensNet* net) { gScreensNet = net; }

void ResetScreensNetForTests() {
    gScreensNet = nullptr;
    gLeastScreensNet = StrategicScreensNet();
}
