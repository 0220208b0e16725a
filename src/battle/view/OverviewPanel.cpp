#include "battle/view/OverviewPanel.h"

#include <memory>

namespace {

std::unique_ptr<OverviewPanel> gOverview;
OverviewTitleHook gTitleHook = nullptr;

}  // namespace

int LastSeenAlpha(int32_t now, int32_t seen) {
    return static_cast<uint8_t>(128 - (now - seen) * 128 / 300);
}

void OverviewPanel::Make(GraphicsPort* screenPort) {
    targetPort_ = screenPort;
    made_ = true;
}

void OverviewPanel::Free() {
    tileMarker_.Release();
    workPort_ = nullptr;
    open_ = false;
    made_ = false;
}

void OverviewPanel::SetOpen(bool open) {
    if (open) UpdateMarkers();
    open_ = open;
}

void OverviewPanel::UpdateMarkers() {}
void OverviewPanel::Draw(bool) {}
bool OverviewPanel::OnClick(int, int, uint16_t) { return false; }
BattleTeam* OverviewPanel::FindTeamMarkerAt(int, int) const { return nullptr; }

void OverviewPanel::MapToPanel(int32_t x, int32_t y, int32_t* outX, int32_t* outY) const {
    *outX = static_cast<int32_t>(x * scale_ + panelRect_.left);
    *outY = static_cast<int32_t>(y * scale_ + panelRect_.top);
}

void OverviewPanel::MapRectToPanel(Rect* rect) const {
    MapToPanel(rect->left, rect->top, &rect->left, &rect->top);
    MapToPanel(rect->right, rect->bottom, &rect->right, &rect->bottom);
}

void OverviewPanel::PanelToMap(int32_t x, int32_t y, int32_t* outX, int32_t* outY) const {
    if (scale_ <= 0) {
        *outX = *outY = 0;
        return;
    }
    *outX = static_cast<int32_t>((x - panelRect_.left) / scale_);
    *outY = static_cast<int32_t>((y - panelRect_.top) / scale_);
}

bool OverviewPanel::PanelToTileElement(int32_t, int32_t, int*, int*) const { return false; }
ViewPoint OverviewPanel::MacroCellPoint(int, int) const { return ViewPoint{}; }
ViewPoint OverviewPanel::TeamPanelPoint(const BattleTeam&) const { return ViewPoint{}; }

void OverviewPanel::SetDragOverride(const BattleTeam* team, int tile, int element) {
    overrideTeam_ = team;
    overrideTile_ = tile;
    overrideElement_ = element;
}

void OverviewPanel::ClearDragOverride() { overrideTeam_ = nullptr; }
void OverviewPanel::DrawTileMarker(int) {}

OverviewPanel* TheOverviewPanel() { return gOverview.get(); }

void MakeOverviewPanel() {
    gOverview = std::make_unique<OverviewPanel>();
    gOverview->Make(nullptr);
}

void FreeOverviewPanel() {
    if (gOverview) gOverview->Free();
    gOverview.reset();
}

void SetFullOverviewOpen(bool open) {
    if (gOverview) gOverview->SetOpen(open);
}

void RedrawOverviewTileMarker(int tile) {
    if (gOverview) gOverview->DrawTileMarker(tile);
}

void InstallOverviewTitleHook(OverviewTitleHook hook) { gTitleHook = hook; }

std::string OverviewTitleText(int localSide) {
    if (gTitleHook != nullptr) return gTitleHook(localSide);
    return std::string();
}
