#pragma once
// The end-of-turn order block that the two machines of a network campaign
// swap (1000 bytes, little-endian, every byte 0xFF to begin with), and the
// strategic map's network hook. The block carries the sender's BG orders
// (one 12-byte entry per BG index 0..63) and its side's orders in their
// 232-byte form, the host's block also the 32 shared random numbers.
// Explicit layouts; no struct is ever copied into the block.
#include <array>
#include <cstdint>

inline constexpr int kOrderBlockBytes = 1000;
inline constexpr int kOrderBlockEntries = 64;
inline constexpr int kOrderBlockEntryBytes = 12;
inline constexpr int kOrderBlockOrdersAt = 768;       // the side's orders (232 bytes)
inline constexpr int kOrderBlockRandomAt = 768 + 150;  // the 32 shared numbers (host's block)
inline constexpr int kOrderBlockSharedNumbers = 32;

using OrderBlockBytes = std::array<uint8_t, kOrderBlockBytes>;

// One BG's entry: map 255 is no entry.
struct OrderBlockEntry {
    uint8_t map = 255;
    int16_t slot = -1;
    int32_t turnState = -1;
    uint8_t moveTarget = 255;
    bool operator==(const OrderBlockEntry&) const = default;
};

// The block's side orders: the lists and allowances of one side; the
// receiver uses only the lists (and the host's numbers).
struct OrderBlockOrders {
    int32_t airSupportBGs[10];
    int32_t mortarSupportBGs[10];
    int32_t navalSupportBGs[10];
    uint8_t airResupplyMaps[10];
    uint8_t airStrikeMaps[10];
    uint8_t bombardmentMaps[10];
    int32_t airResupplyAllowance = -1;
    int32_t airSupportAllowance = -1;
    int32_t mortarAllowance = -1;
    int32_t navalAllowance = -1;
    OrderBlockOrders();
    bool operator==(const OrderBlockOrders&) const = default;
};

struct OrderBlockContents {
    OrderBlockEntry entries[kOrderBlockEntries];
    OrderBlockOrders orders;
    bool hasSharedNumbers = false;  // false: the area is 0xFF (the joiner's block)
    int16_t sharedNumbers[kOrderBlockSharedNumbers] = {};
    bool operator==(const OrderBlockContents&) const = default;
};

// Field by field into a block that starts all 0xFF.
OrderBlockBytes PackOrderBlock(const OrderBlockContents& contents);
// The block's fields; the shared numbers are present unless every byte of
// their area is 0xFF. Nothing is checked here (the receiver checks).
OrderBlockContents UnpackOrderBlock(const OrderBlockBytes& block);

// The strategic map's network hook; the network layer installs the real one
// (its waits pump the network and draw frames). The least form is single play:
// no block ever arrives and no table is handed over.
class StrategicNetwork {
public:
    virtual ~StrategicNetwork() = default;
    // NetExchangeTurnOrders: sends the block (host: message 53; joiner: 23) and
    // waits for the peer's. True with the peer's block copied over `block`;
    // false when the wait ended without one (the game is no longer a network
    // game, or the link broke); `block` is then not to be used.
    virtual bool ExchangeTurnOrders(OrderBlockBytes& /*block*/) { return false; }
    // The shared random table's hand-over, right after NewCampaign drew its
    // own: on the host `table` is the host's (to send with the campaign sync;
    // the result is ignored); on the joiner, true when the host's table has
    // arrived and was copied into `table`, which the map then takes.
    virtual bool HandOverSharedRandomTable(int16_t /*table*/[kOrderBlockSharedNumbers], bool /*host*/) {
        return false;
    }
};

// Null puts back the least form.
void InstallStrategicNetwork(StrategicNetwork* network);
StrategicNetwork& InstalledStrategicNetwork();
