#include "battle/view/FacingMarkers.h"

namespace {

FacingMarker gMarkers[2];
bool gMade = false;

}  // namespace

void FacingMarker::Make(int kind) { kind_ = kind; }

void FacingMarker::Free() {
    body_.Release();
    edge_.Release();
}

bool FacingMarker::GetRect(int32_t, int32_t, int, Rect*, Rect*) const { return false; }
bool FacingMarker::HitTest(int32_t, int32_t, int, int, int) const { return false; }
void FacingMarker::Draw(int32_t, int32_t, int, bool) const {}

const FacingMarker* FacingMarkerForOrderKind(int orderKind) {
    if (!gMade) return nullptr;
    if (orderKind == 5) return &gMarkers[0];
    if (orderKind == 6) return &gMarkers[1];
    return nullptr;
}

void MakeFacingMarkers() {
    gMarkers[0].Make(0);
    gMarkers[1].Make(1);
    gMade = true;
}

void FreeFacingMarkers() {
    gMarkers[0].Free();
    gMarkers[1].Free();
    gMade = false;
}
