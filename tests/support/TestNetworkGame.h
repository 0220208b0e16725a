#pragma once
// The game's own network session started for a test that plays the other
// machine over the in-memory transport: this machine the host or the joiner
// of a network game whose link is up (the link-up itself passed over), and
// the control messages such a peer sends.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "frontend/GameSetup.h"
#include "net/GameMessages.h"
#include "net/GameTransport.h"
#include "net/NetworkGame.h"
#include "net/NetTransfer.h"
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
// The host's side of a transfer of a packed file, by hand: HM_TRANSFER_START,
// then its chunks, in the order they are sent.
inline std::vector<std::vector<uint8_t>> TransferMessages(uint8_t kind, const std::vector<uint8_t>& file) {
    std::vector<std::vector<uint8_t>> out;
    std::vector<uint8_t> start(268);
    WireWriter w(start.data(), start.size());
    w.Put(kMessageTypeField, HM_TRANSFER_START);
    w.Put(hm_transfer_start::kind, kind);
    w.Put(hm_transfer_start::size, static_cast<uint32_t>(file.size()));
    out.push_back(start);
    for (size_t at = 0, number = 0; at < file.size(); at += kTransferChunkBytes, ++number) {
        const size_t n = std::min(kTransferChunkBytes, file.size() - at);
        std::vector<uint8_t> chunk(1032);
        WireWriter c(chunk.data(), chunk.size());
        c.Put(kMessageTypeField, HM_TRANSFER_CHUNK);
        c.Put(hm_transfer_chunk::number, number);
        c.Put(hm_transfer_chunk::length, n);
        std::memcpy(chunk.data() + hm_transfer_chunk::data.offset, file.data() + at, n);
        out.push_back(chunk);
    }
    return out;
}
}  // namespace testnet
