#pragma once
// The full overview map: the map's overview picture scaled into the view
// area, opened from the HUD bar. It shows the victory locations, the teams as
// icons with their names, the current team's orders and waypoints, and
// takes the map clicks while it is open; the view's conversions then go
// through its own transform (installed in ViewHooks at battle load). Made at
// battle load, freed at teardown. Main thread only.
#include <cstdint>
#include <string>

#include "battle/view/PanelBitmap.h"
#include "battle/view/ViewState.h"
#include "core/Rect.h"
#include "gfx/Direct3D.h"

struct BattleTeam;
struct GraphicsPort;

inline constexpr int kOverviewMarkersPerSide = 21;
// The team icons: gadget image set 88; the title's colour C9BF84, opaque.
inline constexpr int kTeamIconSet = 88;
inline constexpr uint32_t kOverviewTitleColour = 0xFFC9BF84u;

struct OverviewTeamMarker {
    ViewPoint point;   // on the panel
    int icon = 0;      // frame of set 88
    int state = -1;    // 0 the current team, 1 selected, -1 other
    int alpha = 0;
    bool shown = false;
};

// The alpha of an unseen team's marker seen at battle clock `seen` (tenths
// of a second): 128 - (now - seen) x 128 / 300, from 128 down to 0 at 300
// tenths; -1 (no marker) once more than 300 tenths have passed, where the
// 8-bit value would wrap to an opaque marker. A time ahead of the clock
// counts as just seen.
inline constexpr int32_t kLastSeenFadeTenths = 300;
int LastSeenAlpha(int32_t now, int32_t seen);

class OverviewPanel {
public:
    // Loads the overview picture into the work port, computes the panel
    // rectangle and scale, reads the tile marker bitmap (picture 12) and the
    // title, and draws the marker of every marked tile. Closed.
    void Make(GraphicsPort* screenPort);
    void Free();
    // The panel's place and scale for a map of columns x rows tiles in the
    // view area: scale = min(area height / (rows x 64), area width /
    // (columns x 64)), the map at that scale centred in the area. An empty
    // map or area gives scale 0 (nothing drawn, no click taken).
    void Layout(const Rect& area, int columns, int rows);

    bool IsOpen() const { return open_; }
    // The HUD's toggle: opening first updates the markers.
    void SetOpen(bool open);
    const Rect& PanelRect() const { return panelRect_; }
    double Scale() const { return scale_; }
    const std::string& Title() const { return title_; }

    void UpdateMarkers();
    const OverviewTeamMarker& Marker(int side, int index) const { return markers_[side & 1][index]; }
    // Nothing unless open and asked to draw.
    void Draw(bool draw);
    // While open and inside: the order marker, the team marker or the ground
    // under the point, handed to the selection and the controls. True when
    // taken.
    bool OnClick(int x, int y, uint16_t modifiers);
    // The team whose shown marker lies under the point (sides in order, the
    // first 21 teams each); null for none.
    BattleTeam* FindTeamMarkerAt(int x, int y) const;

    // --- the conversions the view uses while the panel is open ---
    // Map point to panel point: x x scale + panel left (truncated), likewise y.
    void MapToPanel(int32_t x, int32_t y, int32_t* outX, int32_t* outY) const;
    void MapRectToPanel(Rect* rect) const;
    // Panel point to map point: (x - panel left) / scale.
    void PanelToMap(int32_t x, int32_t y, int32_t* outX, int32_t* outY) const;
    // Panel point to tile and the diagonal element: column and row =
    // (x - left) / (scale x 64) clamped to the map; element = 5 x the
    // element column (0..3) of x within its tile.
    bool PanelToTileElement(int32_t x, int32_t y, int* tile, int* element) const;
    // The macro cell (column, row) centre: tile (3r + 1) x map width + 3c + 1,
    // element 5, on the panel.
    ViewPoint MacroCellPoint(int column, int row) const;
    // The team's panel point: the drag override place for the overridden
    // team, else its tile and element.
    ViewPoint TeamPanelPoint(const BattleTeam& team) const;
    void SetDragOverride(const BattleTeam* team, int tile, int element);
    void ClearDragOverride();

    // The tile marker at the tile's element-5 point: the left cell when the
    // tile is marked (its hinder flag), else the right cell.
    void DrawTileMarker(int tile);

private:
    void DrawCurrentTeamOrders() const;
    void DrawNames() const;
    // The work port's pixels as a texture, made again after the port changed:
    // a frame draws the texture instead of copying the port's surface.
    void RefreshPictureTexture();

    GraphicsPort* workPort_ = nullptr;
    D3DTexture* picture_ = nullptr;
    bool pictureDirty_ = true;
    GraphicsPort* targetPort_ = nullptr;
    Rect panelRect_;
    double scale_ = 0;
    std::string title_;
    OverviewTeamMarker markers_[2][kOverviewMarkersPerSide];
    const BattleTeam* overrideTeam_ = nullptr;
    int overrideTile_ = 0;
    int overrideElement_ = 0;
    PanelBitmap tileMarker_;
    bool open_ = false;
    bool made_ = false;
};

// The battle's one overview panel; null before battle load and after teardown.
OverviewPanel* TheOverviewPanel();
// Battle load: makes the panel and installs the view's overview hooks.
void MakeOverviewPanel();
// Teardown and shutdown: frees the panel (tolerates none).
void FreeOverviewPanel();
// Whether the panel is open (false without one).
bool IsFullOverviewOpen();
// The HUD's toggle (nothing without a panel).
void SetFullOverviewOpen(bool open);
// The panel's place while it is open.
bool IsOverviewPanelShown();
Rect OverviewPanelRect();
// A tile's terrain changed: its marker redrawn when the panel exists.
void RedrawOverviewTileMarker(int tile);

// The panel's title: the strategic screen's name of the battle's map for
// the local side. The strategic layer installs its own; the least form
// answers the battle map's file name.
using OverviewTitleHook = std::string (*)(int localSide);
void InstallOverviewTitleHook(OverviewTitleHook hook);
std::string OverviewTitleText(int localSide);
