#include "net/NetRecordServices.h"

#include "net/NetPump.h"

NetRecordServices::NetRecordServices(NetPump& pump, TransferFolders folders, NetRecordEffects* recordEffects,
                                     NetTransferEffects* transferEffects)
    : records_(pump.Session(), pump.Effects(), recordEffects),
      replication_(pump, records_),
      transfer_(pump, records_, std::move(folders), transferEffects) {}

void NetRecordServices::NetBattleLoaded() {
    replication_.PrimeCaches([this] { transfer_.SendBattleSnapshot(); });
}

void InstallRecordServices(NetPump& pump, NetRecordServices& services) {
    services.Records().InstallHandlers(pump);
    services.Replication().InstallHandlers();
    services.Transfer().InstallHandlers();
}
