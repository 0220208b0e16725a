#pragma once
// The view tests' own frame of the scene: the units' overlay items as the
// pools hold them and the scene's layers in the battle screen's order,
// without the panels, the pointer or the visibility rules of the battle
// screen's frame, so a test pins the pictures of the layers alone.
#include "battle/units/BattleRecords.h"
#include "battle/units/TeamRules.h"
#include "battle/view/Aircraft.h"
#include "battle/view/Decorations.h"
#include "battle/view/EffectManager.h"
#include "battle/view/MapPictures.h"
#include "battle/view/OverlayCompositor.h"
#include "battle/view/Roofs.h"
#include "battle/view/ScenePools.h"
#include "battle/view/SoldierSprites.h"
#include "battle/view/VehicleMarks.h"
#include "battle/view/ViewState.h"
#include "platform/render.h"

namespace viewtest {

// The units' overlay items of a frame: every soldier on the map (status
// not -1, 7 or 8; not of a team drawn as its vehicle alone) in his uniform,
// the vehicles with their marks, the moving lines (tracers) and the aircraft
// of the air strikes.
inline void AddUnitItems() {
    if (const SoldierSpritePool* pool = GetSoldierSpritePool()) {
        for (int side = 0; side < kSides; ++side) {
            for (int i = 0; i < pool->made[side] && i < kSpritesPerSide; ++i) {
                const SpriteObject* sprite = pool->sprites[side][i];
                if (sprite == nullptr || sprite->soldier == nullptr) continue;
                const BattleSoldier& s = *sprite->soldier;
                if (s.kind == kKindNone || s.kind == kKindGone || s.kind == kKindPrisoner) continue;
                if (const BattleTeam* team = FindTeam(s.side, s.team); team != nullptr && IsVehicleOnlyTeam(*team))
                    continue;
                AddSoldierFrameItem(*sprite, (sprite->flags & kSpriteFlagHighlighted) != 0 ? 1 : 0,
                                    GetSoldierUniformIndex(s));
            }
        }
    }
    DrawVehicleMarks();
    // The moving lines (tracers, order-path previews).
    for (const MovingObject* m = FirstActiveMovingObject(); m != nullptr; m = m->next) AddMovingLineItem(*m);
    AddAircraftPassItems();
}

// Draws one frame of the scene in the battle screen's order: tiles, removed
// roofs, shown roofs, decorations, the units, the overlay's lower pass,
// effects, the overlay's upper pass.
inline void DrawSceneLayers() {
    RenderSetTarget(nullptr);
    RenderClear(0xFF000000u);
    DrawMapTiles();
    DrawRemovedRoofs();
    DrawShownRoofs();
    UpdateDecorationsInView();
    DecorationsToOverlay();
    AddUnitItems();
    DrawOverlayLowerPass(0);
    if (EffectManager* effects = BattleEffects()) effects->DrawAll(ViewBattleClock());
    DrawOverlayUpperPass(0);
    ResetOverlayList();
}

}  // namespace viewtest
