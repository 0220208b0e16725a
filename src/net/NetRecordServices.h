#pragma once
// The host's records on the wire, in one piece: the record messages, the
// replication with its caches and bundle, and the file transfers with the
// battle snapshot. InstallRecordServices registers their joiner handlers
// (and the bundle rule) on a pump. The program's NetPumpEffects forwards its
// transfer steps (StepOutgoingTransfer, HostTransferCompletionStep,
// JoinerTransferProgressStep) to Transfer().
#include <memory>
#include <string>

#include "net/NetRecords.h"
#include "net/NetTransfer.h"
#include "net/Replication.h"

class NetPump;

class NetRecordServices {
public:
    NetRecordServices(NetPump& pump, TransferFolders folders, NetRecordEffects* recordEffects = nullptr,
                      NetTransferEffects* transferEffects = nullptr);

    NetRecords& Records() { return records_; }
    NetReplication& Replication() { return replication_; }
    NetTransfer& Transfer() { return transfer_; }

    // Host, at the end of the battle load: the caches primed, then the
    // snapshot sent (NetPrimeCaches).
    void NetBattleLoaded();

private:
    NetRecords records_;
    NetReplication replication_;
    NetTransfer transfer_;
};

// The layouts of the record traffic beyond the message tables, as
// docs/formats.md prints them (tools/net_layouts --records): the delta
// fields, the bundle, the transfer file and the battle snapshot.
std::string NetRecordLayoutsMarkdown();

// Registers the handlers of the record messages, deltas, bundles and
// transfers on `pump`, and the bundle rule for the pump's own messages.
void InstallRecordServices(NetPump& pump, NetRecordServices& services);
