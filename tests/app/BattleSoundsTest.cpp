// The battle's sounds reach the mixer in a battle started the game's way:
// the front end's Start and Begin on the demo single battle, the layers'
// hooks, the service hooks and the sound thread over the demo sound banks as
// at start-up. A team's radio message plays its voice cue from the nation's
// voice bank, an aircraft's arrival its sound, a delayed sound plays once the
// battle clock reaches it, and the battle passes post the ambient check whose
// sounds play from the effect bank.
#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <utility>

#include "../support/ScriptedBattle.h"
#include "app/ServiceHooks.h"
#include "battle/map/BattleMap.h"
#include "battle/sim/OffMapSupport.h"
#include "battle/sim/TimedQueues.h"
#include "battle/units/BattleNotices.h"
#include "battle/units/TeamRules.h"
#include "core/AppServices.h"
#include "core/Settings.h"
#include "platform/audio.h"
#include "sound/SoundBank.h"
#include "sound/SoundThread.h"
#include "sound/SoundVoices.h"

namespace {

using Playing = std::set<std::pair<int, uint32_t>>;  // (bank, entry)

class BattleSounds : public ScriptedDemoBattle {
protected:
    void SetUp() override {
        ScriptedDemoBattle::SetUp();
        if (HasFatalFailure()) return;
        // ProgramMain's service hooks, then GameInit's sound thread and listener.
        InstallServiceHooks();
        SetSoundOutputBackend(AudioBackend::kNull);
        SetSetting(kSetPlaySounds, 1);
        CreateSoundThread();
        CreateSoundListener();
        Sync();
        ASSERT_EQ(GetSoundThreadState(), kSoundRunning);
    }
    void TearDown() override {
        DestroySoundThread();
        FreeSoundListener();
        ResetSoundLayerForTests();
        ResetSoundBanksForTests();
        SetSoundOutputBackend(AudioBackend::kDevice);
        SetSoundThreadHooks({});
        SetAppServiceHooks({});
        SetNetworkGameQuery(nullptr);
        ScriptedDemoBattle::TearDown();
    }
    static void Sync() {
        SyncSoundThreadForTests();
        SyncSoundThreadForTests();
    }
    // The bank entries the mixer plays now.
    static Playing PlayingNow() {
        Sync();
        Playing out;
        for (int i = 0; i < kSoundVoiceCount; ++i) {
            const SoundVoice& v = GetSoundVoice(i);
            if (v.entry != kFreeVoiceEntry && v.buffer != nullptr && AudioIsPlaying(v.buffer.get()))
                out.insert({v.bankId, v.entry});
        }
        return out;
    }
    static bool Has(const Playing& p, bool voiceBank, uint32_t entry) {
        for (const auto& [bank, e] : p)
            if (e == entry && (bank >= kFirstVoiceBank) == voiceBank) return true;
        return false;
    }
    // The first team in play of the local side.
    static BattleTeam* LocalTeam() {
        const int side = CurrentBattleUnits().battle.localSide;
        for (int i = 0; i < TeamsInUse(side); ++i)
            if (BattleTeam* t = FindTeam(side, i); t != nullptr && IsTeamInPlay(*t) && IsTileOnMap(t->tile)) return t;
        return nullptr;
    }
};

}  // namespace

TEST_F(BattleSounds, VoiceAircraftDelayedAndAmbientSoundsReachTheMixer) {
    StartDemoBattle();
    EndDeployment();

    // Ambient sounds: every pass posts the check; one of effects 84..98
    // plays once the thread's first wait (1 to 6 s) has passed, or, when a
    // battle noise (an effect below 73) held it back, 11 to 16 s after it.
    bool ambientHeard = false;
    int pass = 0;
    for (; pass < 300 && !ambientHeard; ++pass) {
        RunPasses(1);
        const Playing now = PlayingNow();
        for (uint32_t e = 84; e <= 98; ++e) ambientHeard = ambientHeard || Has(now, false, e);
    }
    EXPECT_TRUE(ambientHeard) << "no ambient sound reached the mixer in 30 s of battle";

    // A radio message with cue 46 of a local team: sample 93 of its nation's voice bank.
    StopAllSounds();
    BattleTeam* team = LocalTeam();
    ASSERT_NE(team, nullptr);
    TeamRadioMessage(*team, BattleText{28781, {}}, 1, 46);
    EXPECT_TRUE(Has(PlayingNow(), true, 93)) << "the voice cue did not reach the mixer";

    // An aircraft arrives over the team: sound 101 of the effect bank.
    StopAllSounds();
    int x = 0, y = 0;
    TileElementToPoint(team->tile, team->element, &x, &y);
    AnnounceSupportArrival(CurrentBattleUnits().battle.localSide, x, y);
    EXPECT_TRUE(Has(PlayingNow(), false, 101)) << "the aircraft's sound did not reach the mixer";

    // A delayed sound (effect 102) due three clock units ahead: silent until then.
    StopAllSounds();
    const int32_t due = CurrentBattleUnits().battle.clock + 3;
    ASSERT_TRUE(PushDelayedSound(102, due, team->tile, team->element));
    EXPECT_FALSE(Has(PlayingNow(), false, 102));
    while (CurrentBattleUnits().battle.clock < due) RunPasses(1);
    EXPECT_TRUE(Has(PlayingNow(), false, 102)) << "the delayed sound did not reach the mixer";
}
