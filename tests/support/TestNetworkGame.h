#pragma once
// The game's own network session started for a test that plays the other
// machine over the in-memory transport: this machine the host or the joiner
// of a network game whose link is up (the link-up itself passed over), and
// the control messages such a peer sends.
#include <cstdint>
#include <memory>
#include <vector>

#include "frontend/GameSetup.h"
#include "net/GameMessages.h"
#include "net/GameTransport.h"
#include "net/NetworkGame.h"
#include "net/NetworkSession.h"
#include "net/WireLayout.h"

namespace testnet {
// Starts the session; `peer` receives the transport the test speaks through.
inline NetworkGame* StartLinkedNetworkGame(bool host, InMemoryTransport** peer) {
    GetGameSetup()->networkGame = 1;
    auto owned = std::make_unique<InMemoryTransport>();
    owned->SetOpponentId(host ? 2 : 1);
    *peer = owned.get();
    NetworkGame* game = StartNetworkGame(std::move(owned), host);
    game->Session().SetLastLinkStatus(4);
    (*peer)->TakeSent();
    return game;
}

// An 8-byte control message (HM_CONTROL or JM_CONTROL) with its code.
inline std::vector<uint8_t> ControlMessage(uint32_t type, int code) {
    std::vector<uint8_t> m(8);
    WireWriter w(m.data(), m.size());
    w.Put(kMessageTypeField, type);
    w.Put(control_message::code, code);
    return m;
}
}  // namespace testnet
