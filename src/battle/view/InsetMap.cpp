#include "battle/view/InsetMap.h"

#include <memory>

namespace {

std::unique_ptr<InsetMapPanel> gInset;

}  // namespace

double InsetMapScale(int innerWidth, int innerHeight, int columns, int rows) {
    if (innerWidth <= 0 || innerHeight <= 0 || columns <= 0 || rows <= 0) return 0;
    const double byRows = static_cast<double>(innerHeight) / rows;
    const double byColumns = static_cast<double>(innerWidth) / columns;
    return (byRows < byColumns ? byRows : byColumns) / 64.0;
}

int InsetTileIndex(int offset, double scale, int count) {
    if (scale <= 0 || count <= 0) return -1;
    int index = static_cast<int>(offset / (scale * 64.0));
    if (index < 0) index = 0;
    if (index > count - 1) index = count - 1;
    return index;
}

void InsetMapPanel::Make(GraphicsPort*, int) {}
void InsetMapPanel::ReleaseMap() { port_ = nullptr; }
void InsetMapPanel::Draw(bool) {}
bool InsetMapPanel::OnClick(int, int, uint16_t) { return false; }
void InsetMapPanel::TrackDrag(int, int) {}

bool InsetMapPanel::Contains(int x, int y) const {
    return x >= rect_.left && x < rect_.right && y >= rect_.top && y < rect_.bottom;
}

InsetMapPanel* TheInsetMap() { return gInset.get(); }

void MakeInsetMap(int anchor) {
    gInset = std::make_unique<InsetMapPanel>();
    gInset->Make(nullptr, anchor);
}

void FreeInsetMap() {
    if (gInset) gInset->ReleaseMap();
    gInset.reset();
}
