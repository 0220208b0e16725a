// Re-writes the campaign data files of a game folder through their readers
// and writers, bringing hand-edited files to the written form (field order,
// separators, comment lines): Data/Base/Campaign.txt, Nations.txt,
// unitstructure.txt, fpools.txt, bgroups.txt, staticbgs.txt and the names
// file of every nation, Maps/StratMap.txt and the .btd file of every map.
// A file that does not read (missing, cut short, overwritten) stops the run
// with the reader's message and the file's name, exit code 1 or 2, before
// anything is replaced. Each file is written next to itself and renamed over
// the original, so an interrupted run leaves every file whole.
//
//   campaign_rewrite GAMEFOLDER [--check]
//
// --check replaces nothing; it lists the files not in the written form and
// exits 1 when there is one.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <set>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "state/BattleGroupTables.h"
#include "state/CampaignFileWriters.h"
#include "state/CampaignFiles.h"
#include "state/ForcePoolTable.h"
#include "state/Recruits.h"
#include "state/UnitStructure.h"
#include "core/FatalDataError.h"
#include "platform/msgbox.h"

namespace {
// One file: where it is and the text its record writes to.
struct Rewrite {
    std::string path;
    std::string text;
};

bool Exists(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::string Slurp(const std::string& path) {
    std::string text;
    if (FILE* f = std::fopen(path.c_str(), "rb")) {
        char buffer[65536];
        size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) text.append(buffer, n);
        std::fclose(f);
    }
    return text;
}

// Reads `path` with read(); exits with a message when it cannot be opened or
// read. A reader's own fatal message names the file on a second line.
void ReadWith(const std::string& path, const std::function<bool(FILE*)>& read) {
    FILE* f = std::fopen(path.c_str(), "r");
    if (!f) {
        std::fprintf(stderr, "campaign_rewrite: cannot open %s\n", path.c_str());
        std::exit(2);
    }
    DataFileScope scope(path);
    const bool ok = read(f);
    std::fclose(f);
    if (!ok) {
        std::fprintf(stderr, "campaign_rewrite: invalid item(s) in file %s\n", path.c_str());
        std::exit(2);
    }
}

// The text that write() gives; exits with the writer's reason when it refuses.
std::string TextOf(const std::string& path, const std::function<bool(FILE*, std::string*)>& write) {
    FILE* f = std::tmpfile();
    std::string error;
    if (!f || !write(f, &error)) {
        std::fprintf(stderr, "campaign_rewrite: %s cannot be written: %s\n", path.c_str(), error.c_str());
        std::exit(2);
    }
    std::rewind(f);
    std::string text;
    char buffer[65536];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) text.append(buffer, n);
    std::fclose(f);
    return text;
}

bool Replace(const Rewrite& r) {
    const std::string temp = r.path + ".rewrite";
    FILE* f = std::fopen(temp.c_str(), "wb");
    bool ok = f && std::fwrite(r.text.data(), 1, r.text.size(), f) == r.text.size();
    if (f && std::fclose(f) != 0) ok = false;
    if (ok && std::rename(temp.c_str(), r.path.c_str()) == 0) return true;
    std::remove(temp.c_str());
    std::fprintf(stderr, "campaign_rewrite: cannot replace %s\n", r.path.c_str());
    return false;
}
}  // namespace

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3 || (argc == 3 && std::strcmp(argv[2], "--check") != 0)) {
        std::fprintf(stderr, "usage: campaign_rewrite GAMEFOLDER [--check]\n");
        return 2;
    }
    const bool check = argc == 3;
    std::string root = argv[1];
    if (!root.empty() && root.back() != '/') root += '/';
    const std::string base = root + "Data/Base/", maps = root + "Maps/";
    // A reader's fatal data error shows its message here and ends the run.
    SetMessageBoxAnswerProvider([](const MessageBoxRequest& r) {
        std::fprintf(stderr, "campaign_rewrite: %s\n", r.text.c_str());
        return kIdOk;
    });

    std::vector<Rewrite> files;
    auto add = [&files](const std::string& path, const std::function<bool(FILE*, std::string*)>& write) {
        files.push_back({path, TextOf(path, write)});
    };

    // Campaign.txt first: the force pools' factor lines have its day count.
    const std::string campaign = base + "Campaign.txt";
    ReadWith(campaign, [&](FILE* f) { return ReadCampaignRulesFrom(f, campaign, &gCampaignRules); });
    add(campaign, [](FILE* f, std::string* e) { return WriteCampaignRules(f, gCampaignRules, e); });

    const std::string nations = base + "Nations.txt";
    ReadWith(nations, [&](FILE* f) { return ReadNationsFrom(f, nations, &gNations); });
    add(nations, [](FILE* f, std::string* e) { return WriteNations(f, gNations, e); });

    const std::string stratMap = maps + "StratMap.txt";
    ReadWith(stratMap, [&](FILE* f) { return ReadStratMapFrom(f, stratMap); });
    add(stratMap, [](FILE* f, std::string* e) { return WriteStratMap(f, gMaps, gStratMapLayout, e); });

    // Map names and nation codes were checked by their readers to be plain file stems.
    for (int m = 0; m < gMaps.count; ++m) {
        const std::string path = maps + gMaps.names[m] + ".btd";
        if (!Exists(path)) {
            std::fprintf(stderr, "campaign_rewrite: note: %s does not exist\n", path.c_str());
            continue;
        }
        MapBattleData data;
        int read = 0;
        ReadWith(path, [&](FILE* f) { return (read = ReadMapBattleDataFrom(f, &data)) >= 0; });
        if (read == 0) {
            // A map of StratMap.txt whose battle data is empty: most likely a
            // damaged copy, so nothing is replaced.
            std::fprintf(stderr, "campaign_rewrite: %s holds no battle data (empty or only comments)\n", path.c_str());
            return 2;
        }
        add(path, [data](FILE* f, std::string* e) { return WriteMapBattleData(f, data, e); });
    }

    const std::string units = base + "unitstructure.txt";
    UnitStructureTable unitTable;
    ReadWith(units, [&](FILE* f) { return unitTable.Read(f); });
    add(units, [&](FILE* f, std::string* e) { return WriteUnitStructures(f, unitTable, e); });

    const std::string pools = base + "fpools.txt";
    ForcePoolTable poolTable;
    ReadWith(pools, [&](FILE* f) { return poolTable.Read(f) == 1; });
    add(pools, [&](FILE* f, std::string* e) { return WriteForcePools(f, poolTable, gCampaignRules.days, e); });

    const std::string groups = base + "bgroups.txt";
    BGTable groupTable;
    ReadWith(groups, [&](FILE* f) { return groupTable.Read(f) == 1; });
    add(groups, [&](FILE* f, std::string* e) { return WriteBGTable(f, groupTable, e); });

    const std::string statics = base + "staticbgs.txt";
    StaticBGTable staticTable;
    ReadWith(statics, [&](FILE* f) { return staticTable.Read(f) == 1; });
    add(statics, [&](FILE* f, std::string* e) { return WriteStaticBGTable(f, staticTable, e); });

    std::set<std::string> codes;
    for (int n = 0; n < gNations.count; ++n) {
        if (!codes.insert(gNations.nations[n].code).second) continue;
        const std::string path = base + gNations.nations[n].code + "Names.txt";
        if (!Exists(path)) {
            std::fprintf(stderr, "campaign_rewrite: note: %s does not exist\n", path.c_str());
            continue;
        }
        SoldierNameList names;
        ReadWith(path, [&](FILE* f) {
            ReadSoldierNamesFrom(f, &names);
            // A count that is no number, or fewer names than it promises: the
            // file is damaged, and its rewrite would lose the names.
            const int promised = names.count < kMaxSoldierNames ? names.count : kMaxSoldierNames;
            return names.count >= 1 && static_cast<int>(names.names.size()) >= promised;
        });
        add(path, [names](FILE* f, std::string* e) { return WriteSoldierNames(f, names, e); });
    }

    int changed = 0;
    for (const Rewrite& r : files) {
        if (Slurp(r.path) == r.text) continue;
        ++changed;
        if (check) {
            std::printf("not in the written form: %s\n", r.path.c_str());
        } else {
            if (!Replace(r)) return 2;
            std::printf("rewritten: %s\n", r.path.c_str());
        }
    }
    std::printf("%d of %d files %s\n", changed, static_cast<int>(files.size()),
                check ? "differ from the written form" : "rewritten");
    return check && changed > 0 ? 1 : 0;
}
