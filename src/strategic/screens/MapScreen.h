#pragma once
// The map screen (mode 22, GUI.TXT block "Map"): one battle map's overview
// picture scaled into a large frame, the cells the local side does not hold
// shaded and the victory locations marked by their holders, with a small
// strategic-map inset that marks where the map lies. Entered from the game
// set-up (the selected scenario's map), the battle-group screen and the
// debriefing (the coming or last battle's map) and the strategic screen (its
// selected map); the back button returns there. Its picture builder,
// MakeOverviewPicture, also serves the debriefing.
#include <cstdint>
#include <functional>

#include "strategic/screens/MapOverview.h"
#include "ui/QVScreen.h"
#include "ui/ScreenLayout.h"

struct Gadget;
struct GraphicsPort;

inline constexpr int kMapScreenMode = 22;
inline constexpr int kMapLayoutCount = 4;
inline constexpr int kMapScreenPicture = 10;
inline constexpr int kMapInsetSet = 119;
inline constexpr int kMapInsetMarkerSet = 118;

enum MapGadget : int {
    kMapInsetButton = 0,
    kMapBack = 1,
    kMapName = 2,
    kMapFrame = 3,
};

// What the map screen asks of the screens above it: the set-up screen's
// selected scenario's first map and the strategic screen's selected map
// (least: none, -1).
struct MapScreenHooks {
    std::function<int()> setupSelectedMap;
    std::function<int()> strategicSelectedMap;
};
void InstallMapScreenHooks(const MapScreenHooks& hooks);
const MapScreenHooks& GetMapScreenHooks();

// A new 32-bit port holding campaign map `map`'s overview fitted into
// `frame` (MapOverview.h), or null: no map, no picture, an empty size. The
// map's description comes from the current game state, or with
// `mapOwnData` from the map's own files (the set-up has no game state yet).
// Never changes the game state or the strategic map.
GraphicsPort* MakeOverviewPicture(const Rect& frame, int map, bool translucentMarks, bool controlOverlay,
                                  bool mapOwnData = false);

// The inset point of map `map` from StratMap.txt's map-screen lines ("x,y",
// relative to the inset's top-left; 0 for a missing or short line).
void MapScreenInsetPoint(int map, int* x, int* y);

class MapScreen : public QVScreen {
public:
    MapScreen();
    ~MapScreen() override;

    void Enter() override;
    void Leave() override;
    void Draw() override;
    void OnCommand(int32_t id, uint32_t modifiers) override;
    void OnKey(InputEvent*) override {}
    void OnMouseDown(InputEvent* event) override;
    void OnMouseUp(InputEvent* event) override;
    void Idle() override;

    // The debriefing's entry: the object prepared for the debriefing's mode
    // without switching to mode 22 (gadget 0 stays disabled).
    void PrepareFor(int mode);

    Gadget* Get(int id) const;
    int Map() const { return map_; }
    bool InsetShown() const { return inset_; }
    GraphicsPort* Picture() const { return picture_; }
    const Rect& PictureRect() const { return pictureRect_; }
    const Rect& InsetRect() const { return insetRect_; }
    const char* MapName() const { return name_; }

private:
    void PreparePicture(int mode);

    LayoutEntry entries_[kMapLayoutCount];
    ScreenLayout layout_;
    char** background_ = nullptr;
    GraphicsPort* picture_ = nullptr;
    Rect pictureRect_{};
    Rect insetRect_{};
    int map_ = -1;
    char name_[64] = {};
    bool inset_ = false;
    bool entered_ = false;
};

// The map screen object, made on its first use (null when mode 22 has no maker).
MapScreen* GetMapScreen();
