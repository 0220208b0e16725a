#pragma once
// The effects archive (LocalFX/Effects.azp) that every effect manager reads
// its sequences from: opened from the effects folder on the first call and
// kept for the run (gArchiveEffects, core/Archive.h). The battle's manager
// (StartBattleEffects) and the strategic screen's share it.
class ZFile;

ZFile* SharedEffectsArchive();
