/*
 * Describes the record traffic that has no message table entry of its own as markdown, and ties
 * the three record parts to one pump. The constant layouts are plain data that AppendLayout
 * prints. The delta tables come from the replication code and name their fields by looking up
 * offsets in the full soldier and team records. NetRecordServices builds the records first and
 * hands them to replication and transfer, and InstallRecordServices then registers the handlers of
 * all three.
 */
#include "net/NetRecordServices.h"

#include "net/BattleSnapshot.h"
#include "net/NetPump.h"

namespace {
constexpr WireField kTransferFields[] = {
    WireU("kind", 0, 1, "1 saved game, 2 user scenario, 3 game file, 4 battle snapshot"),
    WireU("size", 1, 4, "bytes of the file before compression (at most 64 MiB)"),
    WireU("packed size", 5, 4, "bytes of zlib data that follow"),
};
constexpr WireLayout kTransferLayout{"transfer file", 9, kTransferFields,
                                     "then the packed size's bytes of zlib `compress` data at 9"};
constexpr WireField kSnapshotHeaderFields[] = {
    WireS("soldiers", 0, 2, "soldiers, side 0 and 1", 2),
    WireS("teams in use", 4, 2, "teams in use, side 0 and 1", 2),
    WireS("team slots", 8, 2, "team slots, side 0 and 1", 2),
    WireU("vehicles", 12, 1, "vehicles, side 0 and 1", 2),
    WireS("weapons", 14, 2, "weapon instances"),
};
constexpr WireLayout kSnapshotHeaderLayout{
    "battle snapshot header", 16, kSnapshotHeaderFields,
    "then for side 0 and side 1: its soldiers as HM_SOLDIER (140 bytes each), its teams in use as HM_TEAM (204), its "
    "vehicles as HM_VEHICLE (140) and every weapon instance as HM_WEAPON (20; the list stands once per side); then the "
    "trailer"};
constexpr WireField kSnapshotTrailerFields[] = {
    WireS("start morale", 0, 2, "the sides' start morale values, side 0 first", 2),
    WireS("morale baselines", 4, 2, "the sides' morale baselines, side 0 first", 2),
};
constexpr WireLayout kSnapshotTrailerLayout{"battle snapshot trailer", 8, kSnapshotTrailerFields};

// Finds the field whose byte span holds the offset and, for a repeated field, adds the element
// number. In the snapshot header, offset 6 falls in "teams in use" (offset 4, width 2, two
// elements), and (6 - 4) / 2 gives "teams in use 1".
std::string FieldNameAt(const WireLayout& layout, uint16_t offset) {
    for (const WireField& f : layout.fields) {
        if (offset >= f.offset && offset < f.End()) {
            std::string name = f.name;
            if (f.count > 1) name += " " + std::to_string((offset - f.offset) / f.width);
            return name;
        }
    }
    // An offset in a gap between fields is printed as a question mark and does not stop the table.
    return "?";
}

void AppendDeltaTable(std::string& out, const char* heading, const std::vector<DeltaField>& fields,
                      const WireLayout& layout) {
    out += "#### ";
    out += heading;
    out += "\n\n| mask | bit | field | record offset | bytes |\n|---|---|---|---|---|\n";
    for (const DeltaField& f : fields) {
        std::string name = FieldNameAt(layout, f.offset);
        std::string where = std::to_string(f.offset);
        // One mask bit can cover two separate spans of the record, so the row then names both
        // fields and both offsets.
        if (f.bytes2 != 0) {
            name += " and " + FieldNameAt(layout, f.offset2);
            where += ", " + std::to_string(f.offset2);
        }
        // DeltaField counts masks from 0 and the printed table from 1, so mask 0 shows as mask 1,
        // the numbering the introductory text uses.
        out += "| " + std::to_string(f.mask + 1) + " | " + std::to_string(f.bit) + " | " + name + " | " + where + " | " +
               std::to_string(f.Size()) + " |\n";
    }
    out += "\n";
}

void AppendLayout(std::string& out, const WireLayout& layout) {
    out += "#### ";
    out += layout.name;
    out += " (" + std::to_string(layout.size) + " bytes)\n\n";
    out += WireLayoutMarkdown(layout);
    if (layout.variable != nullptr) {
        out += "\nVariable: ";
        out += layout.variable;
        out += ".\n";
    }
    out += "\n";
}
}  // namespace

std::string NetRecordLayoutsMarkdown() {
    std::string out;
    out += "### Deltas and the bundle\n\n";
    out += "A delta's data holds the changed fields without gaps, in the order below, each as the full record carries it "
           "at the offset given. A soldier delta that names an action slot to refresh sets mask 1 bit 24 and carries the "
           "slot byte after bit 23's field; the data length n does not count it. Fields not listed travel only in full "
           "records. A bundle carries whole host messages end to end, fewer than " +
           std::to_string(kBundleCapacity) + " packed bytes; never HM_TICK or another bundle.\n\n";
    // Delta offsets are offsets in the full record, so each delta table has to be paired with the
    // layout of its own full message.
    AppendDeltaTable(out, "HM_SOLDIER_DELTA fields", SoldierDeltaFields(), *HostMessageTable()[HM_SOLDIER].layout);
    AppendDeltaTable(out, "HM_TEAM_DELTA fields", TeamDeltaFields(), *HostMessageTable()[HM_TEAM].layout);
    out += "### Transfer file and battle snapshot\n\n";
    AppendLayout(out, kTransferLayout);
    AppendLayout(out, kSnapshotHeaderLayout);
    AppendLayout(out, kSnapshotTrailerLayout);
    return out;
}

// Members are built in the order the class declares them. records_ must stay declared first,
// because the other two are given a reference to it.
NetRecordServices::NetRecordServices(NetPump& pump, TransferFolders folders, NetRecordEffects* recordEffects,
                                     NetTransferEffects* transferEffects)
    : records_(pump.Session(), pump.Effects(), recordEffects),
      replication_(pump, records_),
      transfer_(pump, records_, std::move(folders), transferEffects) {}

void NetRecordServices::NetBattleLoaded() {
    replication_.PrimeCaches([this] { transfer_.SendBattleSnapshot(); });
}

// Replication and transfer were given their pump when they were built, so `pump` has to be that
// same pump, or the handlers would end up on two.
void InstallRecordServices(NetPump& pump, NetRecordServices& services) {
    services.Records().InstallHandlers(pump);
    services.Replication().InstallHandlers();
    services.Transfer().InstallHandlers();
}
