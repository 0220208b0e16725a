// A vehicle part member of Tanks.azp: the 17-frame ".tex" reader with its
// format decision and the 17 textures, then a hull and a turret part of the
// image: bounds, turret offset, the tilt of a height patch taken from the
// input's last bytes, and one recorded draw in each coordinate kind.
#include <SDL.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "battle/view/VehicleImages.h"
#include "battle/view/ViewState.h"
#include "gfx/Direct3D.h"
#include "gfx/DrawRecorder.h"

namespace {

bool Device() {
    static const bool ready = [] {
        setenv("SDL_VIDEODRIVER", "dummy", 0);
        setenv("SDL_RENDER_DRIVER", "software", 1);
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
        SDL_Window* window = SDL_CreateWindow("vehicle tex fuzz", 0, 0, 320, 240, SDL_WINDOW_HIDDEN);
        if (window == nullptr || !InitDirect3D(window)) return false;
        ResetViewState();
        SetViewMapSize(2048, 2048);
        PlaceView(Rect{0, 0, 320, 240}, 100, 100);
        return true;
    }();
    return ready;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!Device()) return 0;
    VehiclePartImage image;
    image.vehicleType = 0;
    image.kind = kVehiclePartHull;
    LoadVehiclePartImage(data, size, "fuzz.tex", &image);
    uint8_t patch[9] = {};
    for (size_t i = 0; i < 9 && i < size; ++i) patch[i] = data[size - 1 - i];
    DrawRecorder recorder;
    InstallDrawRecorder(&recorder);
    VehiclePart* hull = NewVehiclePart(&image, kVehiclePartHull);
    VehiclePart* turret = NewVehiclePart(&image, kVehiclePartTurret);
    for (int step = 0; step < 20; ++step) {
        hull->SetAngle(0.3f * static_cast<float>(step), patch);
        turret->SetAngle(-0.2f * static_cast<float>(step), patch);
        if (hull->frame < 0 || hull->frame >= kVehiclePartFrames) std::abort();
    }
    hull->ComputeBounds();
    turret->ComputeBounds();
    hull->GetTurretOffset(&turret->turretOffsetX, &turret->turretOffsetY);
    for (int space = 0; space < 3; ++space) {
        hull->Draw(150.0f, 140.0f, space, space);
        turret->Draw(150.0f, 140.0f, space == 1 ? 1 : 0, space);
    }
    InstallDrawRecorder(nullptr);
    DeleteVehiclePart(hull);
    DeleteVehiclePart(turret);
    ReleaseVehiclePartImage(&image);
    return 0;
}
