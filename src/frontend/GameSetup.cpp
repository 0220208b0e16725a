/*
 * Keeps the one game set-up record and converts it to and from the settings table and a game's
 * parameter block. Settings flow in through FillFromSettings and back out through StoreOptions,
 * while ExportParams and ImportParams exchange the same option block with a game. The path methods
 * turn the record's file name, or the entry selected in the setup screen's list, into full paths.
 * CreateGameSetup has to run before GetGameSetup gives a record, and gameKind must be set before a
 * fill or a store, since it picks the morale setting used.
 */
#include "frontend/GameSetup.h"

#include "net/NetworkGame.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "core/FileLayer.h"
#include "core/Settings.h"
#include "core/SettingDefaults.h"
#include "frontend/SetupState.h"
#include "frontend/FileLists.h"
#include "net/NetworkSession.h"

namespace {
std::unique_ptr<GameSetup> gSetup;

// Copies at most size - 1 bytes and terminates.
void CopyNameBounded(char* out, size_t size, const char* text) {
    size_t n = 0;
    if (text != nullptr)
        while (n + 1 < size && text[n] != '\0') {
            out[n] = text[n];
            ++n;
        }
    out[n] = '\0';
}

// Where the fill reads the settings: their current values, or their defaults.
struct SettingSource {
    int32_t (*number)(int key);
    const char* (*text)(int key);
};
constexpr SettingSource kCurrentSettings{GetSetting, GetSettingText};
constexpr SettingSource kDefaultSettings{DefaultSetting, DefaultSettingText};

// Steps 1 to 5 of the start-up fill; `keep` leaves the network flag, the
// opponent, the view flags and the file name as they are.
void FillFromSettings(GameSetup* s, bool keep, const SettingSource& from = kCurrentSettings) {
    // A nonzero setting becomes 1, so the flags filled here are 0 or 1, which the weights in
    // HandicapScore count on.
    const auto Flag = [&from](int key) -> uint8_t { return from.number(key) != 0 ? 1 : 0; };
    if (!keep) s->networkGame = 0;
    s->SetPlayerName(from.text(kSetPlayerName));
    const int8_t side = static_cast<int8_t>(from.number(kSetPlayerSide));
    // A setting of -1 leaves the record's side as it is; another negative number loses its sign.
    if (side != -1) s->side = static_cast<uint8_t>(std::abs(side));
    if (!keep) s->opponentName[0] = '\0';
    GameOptionBlock& o = s->options;
    o.endDeath = Flag(kSetEndDeath);
    o.endTimer = Flag(kSetEndTimer);
    o.timerValue = from.number(kSetTimerVal);
    o.endSuddenDeath = Flag(kSetEndSDeath);
    o.endSuddenDeathWarn = Flag(kSetEndSDWarn);
    o.endMorale = Flag(s->gameKind == 1 ? kSetEndBatMor : kSetEndCampMor);
    if (!keep) {
        s->zoomFlag = 0;
        s->phaseFlag = 1;
    }
    // Must come before the two strengths are read: SetDifficulty writes strengths of its own for
    // levels other than 3, and the stored ones have to win.
    s->SetDifficulty(from.number(kSetDiffLevel));
    o.strength[0] = from.number(kSetStrengthO);
    o.strength[1] = from.number(kSetStrengthP);
    o.seeEnemy[0] = Flag(kSetSeeEnemyO);
    o.seeEnemy[1] = Flag(kSetSeeEnemyP);
    o.fullInfo[0] = Flag(kSetFullInfoO);
    o.fullInfo[1] = Flag(kSetFullInfoP);
    o.obey[0] = Flag(kSetObeyO);
    o.obey[1] = Flag(kSetObeyP);
    o.fear[0] = Flag(kSetFearO);
    o.fear[1] = Flag(kSetFearP);
    o.initiative[0] = Flag(kSetInitiativeO);
    o.initiative[1] = Flag(kSetInitiativeP);
    if (!keep) {
        std::memset(s->viewFlags, 0, sizeof s->viewFlags);
        s->fileName[0] = '\0';
    }
}

// folder + name into out (260 bytes); false when the name is not a plain file
// name or the path does not fit.
bool JoinPath(char* out, const std::string& folder, const char* name) {
    out[0] = '\0';
    if (!IsPlainFileName(name)) return false;
    const std::string path = folder + name;
    // A path of 259 characters is the longest that leaves room for the terminator; out is already
    // empty when this refuses.
    if (path.size() >= 260) return false;
    CopyNameBounded(out, 260, path.c_str());
    return true;
}

// The last component of a name a peer may have given, as a plain name.
void PlainName(const char* name, char* out) {
    // Both separators are looked for on every platform and the later one wins: a/b\c gives c.
    const char* base = std::strrchr(name, '/');
    const char* back = std::strrchr(name, '\\');
    if (back != nullptr && (base == nullptr || back > base)) base = back;
    CopyNameBounded(out, 260, base != nullptr ? base + 1 : name);
}

std::string FolderPath(GameFolder folder) {
    std::string path;
    const DirectoryRef* ref = GetGameFolderRef(folder);
    if (ref == nullptr || !GetDirectoryRefPath(&path, ref)) return std::string();
    // JoinPath appends the name directly, so the slash has to be added here.
    if (!path.empty() && path.back() != '/') path += '/';
    return path;
}
}  // namespace

void GameSetup::InitFromSettings() { FillFromSettings(this, false); }

void GameSetup::ReloadOptions() { FillFromSettings(this, true); }

GameParams DefaultSetupParams(int32_t gameKind) {
    GameSetup setup;
    // Set first, because the fill chooses the morale setting by it. The record is a local one, so
    // the game's own set-up is not disturbed.
    setup.gameKind = gameKind;
    FillFromSettings(&setup, false, kDefaultSettings);
    GameParams params;
    setup.ExportParams(&params);
    return params;
}

GameOptionBlock DefaultSetupOptions(int32_t gameKind) { return DefaultSetupParams(gameKind).options; }

void GameSetup::SetPlayerName(const char* name) { CopyNameBounded(playerName, sizeof playerName, name); }

void GameSetup::SetDifficulty(int32_t level) {
    difficulty = level;
    int32_t local = level, other = level;
    switch (level) {
        case 0: local = 4, other = 0; break;
        case 1: local = 2, other = 2; break;
        case 2: local = 0, other = 4; break;
        case 3: return;
        default: break;
    }
    // Strength entries go by side, not by local and other: with side 1, level 0 puts 4 in entry 1
    // and 0 in entry 0. The side must therefore be right before the level is set.
    const int l = side == 1 ? 1 : 0;
    options.strength[l] = local;
    options.strength[1 - l] = other;
}

void GameSetup::StoreOptions(int8_t newSide, uint8_t write) {
    if (newSide != -1) side = static_cast<uint8_t>(std::abs(newSide));
    if (write == 0) return;
    const GameOptionBlock& o = options;
    if (newSide != -1) SetSetting(kSetPlayerSide, side);
    SetSetting(kSetStrengthP, o.strength[1]);
    SetSetting(kSetStrengthO, o.strength[0]);
    SetSetting(kSetSeeEnemyP, o.seeEnemy[1]);
    SetSetting(kSetFullInfoP, o.fullInfo[1]);
    SetSetting(kSetObeyP, o.obey[1]);
    SetSetting(kSetInitiativeP, o.initiative[1]);
    SetSetting(kSetSeeEnemyO, o.seeEnemy[0]);
    SetSetting(kSetFullInfoO, o.fullInfo[0]);
    SetSetting(kSetObeyO, o.obey[0]);
    SetSetting(kSetInitiativeO, o.initiative[0]);
    SetSetting(kSetEndTimer, o.endTimer);
    SetSetting(kSetEndSDeath, o.endSuddenDeath);
    SetSetting(kSetEndSDWarn, o.endSuddenDeathWarn);
    SetSetting(gameKind == 1 ? kSetEndBatMor : kSetEndCampMor, o.endMorale);
    SetSetting(kSetTimerVal, o.timerValue);
}

int GameSetup::HandicapScore(int8_t forSide) const {
    const int s = forSide == 1 ? 1 : 0;
    // With all four flags at 1 the score is 100 - 40 - 10 - 25 - 5 = 20; with only seeEnemy and
    // obey set it is 35.
    return 100 - 40 * options.seeEnemy[s] - 10 * options.fullInfo[s] - 25 * options.obey[s] -
           5 * options.initiative[s];
}

GameParams* GameSetup::ExportParams(GameParams* out) const {
    out->localSide = side;
    out->network = networkGame;
    out->difficulty = difficulty;
    out->options = options;
    out->gameKind = gameKind;
    out->turnOfDay = 0;
    out->turnsElapsed = 0;
    return out;
}

void GameSetup::ImportParams(const GameParams* in) {
    difficulty = in->difficulty;
    options = in->options;
    gameKind = in->gameKind;
    side = in->localSide;
}

bool GameSetup::SingleBattlePath(char* out) const {
    char plain[260];
    PlainName(fileName, plain);
    return JoinPath(out, FolderPath(userScenario ? kGameFolderUserScenarios : kGameFolderBattles), plain);
}

std::string GameSetup::ScenarioFilePath() const {
    if (loadSaved != 0) return {};
    // listPath holds what ResolveGameFilePath last put there, so that has to run first; a single
    // battle is worked out afresh from fileName.
    if (gameKind != 1) return listPath;
    char path[260];
    return SingleBattlePath(path) ? std::string(path) : std::string();
}

// A single battle, or a saved game loaded without a network, needs only fullPath, so those
// branches return before listPath is touched. A new operation or campaign gets its save path in
// fullPath and the selected scenario in listPath. The result 1 does not promise a path: without a
// valid selection, the path taken from the list is empty.
int GameSetup::ResolveGameFilePath() {
    const std::string savedGames = FolderPath(kGameFolderSavedGames);
    if (networkGame != 0) {
        if (gameKind == 1) {
            SingleBattlePath(fullPath);
            return 1;
        }
        char plain[260];
        PlainName(fileName, plain);
        JoinPath(fullPath, savedGames, plain);
        // The joiner stops with fullPath built and listPath left as it was.
        if (IsNetworkJoiner()) return 0;
    } else {
        GameFileList* list = SetupShownList();
        const int selected = SetupSelectedEntry();
        if (gameKind == 1 || loadSaved != 0) {
            fullPath[0] = '\0';
            if (list != nullptr && selected >= 0 && selected < list->Count())
                CopyNameBounded(fullPath, sizeof fullPath, list->GetFullPath(selected));
            return 1;
        }
        JoinPath(fullPath, savedGames, fileName);
    }
    listPath[0] = '\0';
    GameFileList* list = SetupShownList();
    const int selected = SetupSelectedEntry();
    if (list != nullptr && selected >= 0 && selected < list->Count())
        CopyNameBounded(listPath, sizeof listPath, list->GetFullPath(selected));
    return 1;
}

GameSetup* CreateGameSetup() {
    if (!gSetup) gSetup = std::make_unique<GameSetup>();
    return gSetup.get();
}

GameSetup* GetGameSetup() { return gSetup.get(); }

// Pointers handed out earlier dangle after this, and GetGameSetup gives null again.
void FreeGameSetup() { gSetup.reset(); }

bool IsNetworkGameSetup() { return gSetup && gSetup->networkGame == 1; }

int SetupGameKindCode() {
    // The option flag that would give 3 and 4 is not read yet.
    return NetGameKindCode(gSetup ? gSetup->gameKind : 0, false);
}
