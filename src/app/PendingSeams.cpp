// Temporary bodies of operations whose owners have not landed yet. Each line
// is marked with the area that owns it; the owner deletes it when the real
// operation lands.
#include <string>

#include "core/Errors.h"
#include "core/Settings.h"
#include "net/NetworkSession.h"
#include "gfx/ResourceArchive.h"

// pending: net (multiplayer): without a network layer there is no joiner to tell
void NetSendSoundEvent(int, int, int, int, int) {}
#include "core/ResourceLibrary.h"
#include "gfx/SpriteSet.h"
#include "gfx/TexturePicture.h"
#include "campaign/state/GameStateHolder.h"
#include "platform/msgbox.h"
