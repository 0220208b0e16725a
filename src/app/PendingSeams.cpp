// Temporary bodies of operations whose owners have not landed yet. Each line
// is marked with the area that owns it; the owner deletes it when the real
// operation lands.
#include "net/NetworkSession.h"

// pending: net (multiplayer): without a network layer there is no joiner to tell
void NetSendSoundEvent(int, int, int, int, int) {}
