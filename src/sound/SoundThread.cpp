/*
 * Plays the game's sounds on a thread of their own, driven by a message queue. The free functions
 * check whether sound is running, build a SoundRequest and post it; SoundThread::Run takes the
 * messages in order and Handle turns them into calls on the banks and voices. Work for the main
 * thread, such as setting writes and error reports, travels back through a second queue that
 * RunSoundThreadMainThreadTasks empties. Settings are mirrored in atomics for the sound thread,
 * and CreateSoundThread fills these before the thread starts. Facts about the battle and the
 * network come through hooks.
 */
#include "sound/SoundThread.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>
#include <vector>

#include "gfx/Direct3D.h"
#include "core/Errors.h"
#include "core/Settings.h"
#include "sound/SoundBank.h"
#include "data/Nations.h"
#include "platform/audio.h"
#include "platform/clock.h"

namespace {
std::unique_ptr<SoundThread> gSoundThread;
// The default id matches no running thread, so OnSoundThread is false while there is no sound
// thread.
std::atomic<std::thread::id> gSoundThreadId{};

// The hand-over queue to the main thread: setting writes first, then tasks.
std::mutex gTaskMutex;
// Kept in order, so the last write to a key wins.
std::vector<std::pair<int, int32_t>> gSettingWrites;
std::vector<std::function<void()>> gTasks;

// The sound thread's view of its settings.
std::atomic<int32_t> gPlaySounds{1};
std::atomic<int32_t> gPlayMusic{1};
std::atomic<int32_t> gVoiceLang{1};
std::atomic<int32_t> gSoundVolume{0};

// What the main thread knew when it posted: the screen mode for music on (0x40B),
// and for the ambient check the listener and the screen size.
std::atomic<int> gScreenModeAtPost{0};
// Guards the listener copy and the screen size below, so the sound thread reads values that belong
// together.
std::mutex gAmbientMutex;
SoundListener gAmbientListener;
int32_t gAmbientRight = 0;
int32_t gAmbientBottom = 0;
uint32_t gLastJoinerAmbientTick = 0;
// Marks the first tick, because a stored time of 0 could also be a real clock reading.
bool gJoinerAmbientTicked = false;

// The listener behind GetSoundListener; the sound thread works from the copy in gAmbientListener.
std::unique_ptr<SoundListener> gListener;

SoundThreadHooks gHooks;

// A hook that is not set gives a neutral answer: side 0, no battle, no network role, screen mode
// 0.
int LocalSide() { return gHooks.localSide != nullptr ? gHooks.localSide() : 0; }
bool BattleInProgress() { return gHooks.isBattleInProgress != nullptr && gHooks.isBattleInProgress(); }
bool NetworkHost() { return gHooks.isNetworkHost != nullptr && gHooks.isNetworkHost(); }
bool NetworkJoiner() { return gHooks.isNetworkJoiner != nullptr && gHooks.isNetworkJoiner(); }
void SendSoundEventToJoiners(int id, int side, int parameter, int x, int y) {
    if (gHooks.sendSoundEvent != nullptr) gHooks.sendSoundEvent(id, side, parameter, x, y);
}
bool BattleClockRunning() { return gHooks.isBattleClockRunning != nullptr && gHooks.isBattleClockRunning(); }
int CurrentScreenMode() { return gHooks.getScreenMode != nullptr ? gHooks.getScreenMode() : 0; }

// Null means that the setting has no mirror, and StoreSoundSetting then only writes the setting
// itself.
std::atomic<int32_t>* SettingMirror(int key) {
    switch (key) {
        case kSetPlaySounds: return &gPlaySounds;
        case kSetPlayMusic: return &gPlayMusic;
        case kSetVoiceLang: return &gVoiceLang;
        case kSetSoundVolume: return &gSoundVolume;
        default: return nullptr;
    }
}

bool OnSoundThread() { return std::this_thread::get_id() == gSoundThreadId.load(); }

// Unit sounds private to the side that makes them (ids 0..100).
bool PrivateFlag(int32_t id) {
    // Both ends of a range count: 31 and 33 are private, 32 is not.
    return (id >= 13 && id <= 15) || id == 31 || (id >= 33 && id <= 48) || (id >= 52 && id <= 81) ||
           (id >= 91 && id <= 98) || id == 100;
}

// The nation codes for the voice banks, read on the main thread.
void HandOverNations() {
    std::vector<std::string> codes;
    // The count is bounded before it is used as an index into the nation table.
    const int count = std::clamp(gNations.count, 0, kMaxNations);
    for (int n = 0; n < count; ++n) codes.emplace_back(gNations.nations[n].code);
    SetVoiceBankNations(std::move(codes));
    SetVoiceLanguageForBanks(GetSettingBool(kSetVoiceLang));
}

// Only a snapshot, as the state can change before a posted message is reached. The play handlers
// therefore test it again.
bool IsRunning() { return gSoundThread != nullptr && gSoundThread->State() == kSoundRunning; }

void Post(uint32_t message, std::unique_ptr<SoundRequest> request, intptr_t lParam) {
    // Without a thread the request is simply freed.
    if (gSoundThread != nullptr) gSoundThread->PostMessage(message, std::move(request), lParam);
}

std::unique_ptr<SoundRequest> MakeRequest(int32_t id, int32_t side, int32_t parameter, int32_t bankFlag) {
    auto r = std::make_unique<SoundRequest>();
    r->soundId = id;
    r->side = side;
    r->parameter = parameter;
    r->bankFlag = bankFlag;
    return r;
}

// Plays may be discarded when a quit or suspend waits behind them; what
// changes the thread's state (initialisation, settings, battle phases, stops)
// is always handled.
bool IsDroppable(const ThreadMessage& m) {
    switch (m.message) {
        // A resume can be dropped too, since the quit or suspend waiting behind it would undo it.
        case kSoundMsgResume:
        case kSoundMsgEffect:
        case kSoundMsgUnitSound:
        case kSoundMsgLoopEffect:
        case kSoundMsgAmbient:
        case kSoundMsgMusicLoop:
            return true;
        case kSoundMsgMusic:
            // A start may be dropped but a stop may not, because it also clears musicPlaying_.
            return m.lParam != 0;
        default:
            return false;
    }
}
}  // namespace

// --- ThreadObject ---------------------------------------------------------------

ThreadObject::~ThreadObject() {
    // Destroying a std::thread that is still joinable would end the program.
    if (thread_.joinable()) thread_.join();
}

// Returns false and frees the request once the queue is closed. Each accepted message raises
// posted_, which WaitUntilIdle compares with done_.
bool ThreadObject::PostMessage(uint32_t message, std::unique_ptr<SoundRequest> request, intptr_t lParam) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (closed_) return false;
        queue_.push_back(ThreadMessage{message, std::move(request), lParam});
        ++posted_;
    }
    // One condition variable serves GetMessage, Start and WaitUntilIdle, so every waiter has to
    // wake and test its own condition.
    cv_.notify_all();
    return true;
}

// Returns only after the new thread has signalled from Entry. The flag is cleared before the
// thread is created, or an early signal could be lost.
void ThreadObject::Start() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        signalled_ = false;
    }
    thread_ = std::thread([this] { Entry(); });
    threadId_ = thread_.get_id();
    std::unique_lock<std::mutex> lock(mutex_);
    cv_.wait(lock, [this] { return signalled_; });
    signalled_ = false;
}

void ThreadObject::Entry() {
    SignalStartStop();
    Run();
    // Closing the queue makes later posts fail and releases anyone in WaitUntilIdle, even if Run
    // ended with messages left over.
    CloseQueue();
    AudioThreadEnded();
}

void ThreadObject::WaitForStop() {
    if (thread_.joinable()) thread_.join();
}

void ThreadObject::SignalStartStop() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        signalled_ = true;
    }
    cv_.notify_all();
}

// Blocks until a message can be taken; false means that the queue is closed and empty. A pause
// holds messages back but does not hold up closing.
bool ThreadObject::GetMessage(ThreadMessage* out) {
    std::unique_lock<std::mutex> lock(mutex_);
    cv_.wait(lock, [this] { return closed_ || (!queue_.empty() && !paused_); });
    if (queue_.empty()) return false;
    *out = std::move(queue_.front());
    queue_.pop_front();
    return true;
}

// Looks through the waiting messages without removing one. The message being handled has already
// left the queue.
bool ThreadObject::PeekPending(uint32_t a, uint32_t b) {
    std::lock_guard<std::mutex> lock(mutex_);
    return std::any_of(queue_.begin(), queue_.end(),
                       [a, b](const ThreadMessage& m) { return m.message == a || m.message == b; });
}

void ThreadObject::MarkDone() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        ++done_;
    }
    cv_.notify_all();
}

void ThreadObject::SetPausedForTests(bool paused) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        paused_ = paused;
    }
    cv_.notify_all();
}

void ThreadObject::WaitUntilIdle() {
    std::unique_lock<std::mutex> lock(mutex_);
    // The target is fixed on entry, so messages posted during the wait do not prolong it. With 5
    // posted and 3 done, it waits until done_ reaches 5.
    const uint64_t target = posted_;
    cv_.wait(lock, [this, target] { return closed_ || done_ >= target; });
}

void ThreadObject::CloseQueue() {
    std::deque<ThreadMessage> left;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        closed_ = true;
        // Swapped out so that the requests are freed after the lock is released.
        left.swap(queue_);
        // Discarded messages count as done, which keeps done_ level with posted_.
        done_ += left.size();
    }
    cv_.notify_all();
    // `left` frees the requests that were never handled.
}

// --- SoundThread ------------------------------------------------------------------

SoundThread::SoundThread() : random_(PlatformTicksMs() | 1u) {
    // Set before the thread runs: it reads them only while handling later messages.
    musicPlaying_ = false;
    lastAmbientTime_ = 0;
    // The first ambient sound waits 1000 to 5999 ms.
    ambientDelay_ = 1000 + static_cast<uint32_t>(Random() % 5000);
    Start();
    // Published before the init message is posted, so OnSoundThread is already true when the
    // device and the banks are opened.
    gSoundThreadId.store(ThreadId());
    PostMessage(kSoundMsgInit, nullptr, 0);
}

SoundThread::~SoundThread() {
    PostMessage(kSoundMsgQuit, nullptr, 0);
    // Joined here rather than in the base destructor, because the thread still uses this class's
    // members until Run returns.
    WaitForStop();
    gSoundThreadId.store(std::thread::id());
}

// Masking off the top bit keeps the result from being negative, so `% n` gives 0..n-1.
int SoundThread::Random() { return static_cast<int>(random_() & 0x7FFFFFFF); }

int SoundThread::Run() {
    ThreadMessage m;
    while (GetMessage(&m)) {
        // With a quit or suspend waiting, queued plays are skipped so that it is reached quickly.
        if (m.message != kSoundMsgQuit && IsDroppable(m) && PeekPending(kSoundMsgQuit, kSoundMsgSuspend)) {
            m.request.reset();
            MarkDone();
            continue;
        }
        const bool quit = m.message == kSoundMsgQuit;
        Handle(m);
        m.request.reset();
        // Marked after handling, so WaitUntilIdle also covers the effects of the message.
        MarkDone();
        if (quit) return 0;
    }
    return 1;
}

void SoundThread::Handle(ThreadMessage& m) {
    const SoundRequest* r = m.request.get();
    switch (m.message) {
        case kSoundMsgResume:
            // Only a suspended thread resumes; one that is off stays off here.
            if (deviceReady_ && state_ == kSoundSuspended) {
                if (ReinitSound()) {
                    state_ = kSoundRunning;
                    // musicPlaying_ survives a suspend. Whatever entry was playing before, the
                    // main music is what starts again.
                    if (musicPlaying_) StartMainMusic();
                } else {
                    state_ = kSoundOff;
                }
            }
            break;
        case kSoundMsgQuit:
            state_ = kSoundOff;
            ShutdownSound();
            break;
        case kSoundMsgSuspend:
            if (state_ != kSoundSuspended && deviceReady_) ReleaseForOff();
            break;
        case kSoundMsgInit:
            deviceReady_ = InitSound(false);
            state_ = deviceReady_ ? kSoundRunning : kSoundOff;
            break;
        case kSoundMsgSoundsOnOff:
            HandleSoundsOnOff(static_cast<int>(m.lParam));
            break;
        case kSoundMsgMusicOnOff:
            HandleMusicOnOff(static_cast<int>(m.lParam));
            break;
        case kSoundMsgMusic:
            if (r != nullptr) HandleMusic(*r, m.lParam, false);
            break;
        case kSoundMsgBattleBegins:
            // Uses the nation codes that PostSoundThreadMessage handed over just before posting.
            ReopenSoundBank();
            break;
        case kSoundMsgEffect:
            if (r != nullptr) HandleEffect(*r, false);
            break;
        case kSoundMsgUnitSound:
            if (r != nullptr) HandleUnitSound(*r);
            break;
        case kSoundMsgLoopEffect:
            if (r == nullptr) break;
            // 1 starts the loop and any other value stops it. A stop works even when sounds are
            // switched off.
            if (m.lParam == 1) {
                HandleEffect(*r, true);
            } else if (deviceReady_) {
                StopSound(r->bankFlag != 0 ? kMusicBank : kEffectBank, r->soundId);
            }
            break;
        case kSoundMsgBattleEnds:
            // The voices are released before OpenSoundBanks closes the voice banks they may be
            // playing from.
            ReleaseVoices();
            OpenSoundBanks();
            break;
        case kSoundMsgAmbient:
            HandleAmbient(m.lParam != 0);
            break;
        case kSoundMsgStopAll:
            StopAllVoices();
            musicPlaying_ = false;
            break;
        case kSoundMsgReloadVoices:
            // Playback ends and the voices are released before the banks behind them are replaced.
            StopAllVoices();
            musicPlaying_ = false;
            ReleaseVoices();
            OpenVoiceBanks();
            break;
        case kSoundMsgMusicLoop:
            if (r != nullptr) HandleMusic(*r, 1, true);
            break;
        case kSoundMsgVolume:
            // Kept for sounds started later, then passed on to the existing voices.
            gSoundVolume = static_cast<int32_t>(m.lParam);
            SetVoicesVolume(static_cast<int32_t>(m.lParam));
            break;
        default:
            break;  // 0x405..0x409 and the rest of the range: no action
    }
}

void SoundThread::ReleaseForOff() {
    // The result decides what follows: true leaves a suspended state that can be resumed, false
    // turns sound off.
    deviceReady_ = ReleaseSoundDevice();
    state_ = deviceReady_ ? kSoundSuspended : kSoundOff;
}

void SoundThread::StartMainMusic() {
    // As PlayMusicTrack(1, loop), posted to ourselves.
    if (state_ != kSoundRunning) return;
    // Posting keeps the order: the stop clears musicPlaying_, and the loop message behind it sets
    // it again.
    PostMessage(kSoundMsgStopAll, nullptr, 0);
    PostMessage(kSoundMsgMusicLoop, MakeRequest(1, -1, -1, 0), 1);
}

void SoundThread::HandleEffect(const SoundRequest& r, bool loop) {
    if (!deviceReady_ || state_ != kSoundRunning || gPlaySounds == 0) return;
    // A copy, because the request is const. Its volume may already hold the distance effect, so
    // the volume setting is added to it.
    VoiceSettings s = r.settings;
    s.volume += gSoundVolume;
    PlayBankSound(r.bankFlag != 0 ? kMusicBank : kEffectBank, r.soundId, &s, loop);
    if (r.soundId < 73) {
        // Battle noise holds the ambient sounds back.
        lastAmbientTime_ = PlatformTicksMs();
        // The next ambient sound is now at least 11000 and at most 15999 ms away.
        ambientDelay_ = 11000 + static_cast<uint32_t>(Random() % 5000);
    }
}

void SoundThread::HandleUnitSound(const SoundRequest& r) {
    if (!deviceReady_ || state_ != kSoundRunning || gPlaySounds == 0) return;
    // Only a nation's voice bank may play a unit sound (bank 2 + nation).
    if (r.parameter < 0 || r.parameter >= kVoiceBankSlots) return;
    int32_t id = r.soundId;
    switch (id) {
        // Sounds with variants take turns: id 3 plays 3 or 4 by counterA_, id 14 plays 14, 15 or
        // 16 by counterB_. Ids 5 and 23 pick at random from 5..8 and 23..32.
        case 3: case 9: case 11: case 20: case 46: case 48: case 55: case 70: case 74: case 90:
            id += counterA_;
            break;
        case 5:
            id += Random() % 4;
            break;
        case 14: case 17: case 37: case 40: case 43: case 50: case 67:
            id += counterB_;
            break;
        case 23:
            id += Random() % 10;
            break;
        default:
            break;
    }
    VoiceSettings s;
    s.volume = gSoundVolume;
    PlayBankSound(kFirstVoiceBank + r.parameter, id, &s, false);
    // Both counters advance for each unit sound that gets this far, including those without
    // variants.
    counterA_ = (counterA_ + 1) % 2;
    counterB_ = (counterB_ + 1) % 3;
}

// A stop clears musicPlaying_ even without a device, so a later resume does not bring the music
// back. A start is remembered only if music is switched on and sound is running.
void SoundThread::HandleMusic(const SoundRequest& r, intptr_t play, bool loop) {
    if (play == 0) {
        musicPlaying_ = false;
        if (deviceReady_) StopAndReleaseSound(kMusicBank, r.soundId);
        return;
    }
    if (!deviceReady_ || state_ != kSoundRunning || gPlayMusic == 0) return;
    musicPlaying_ = true;
    VoiceSettings s;
    s.volume = gSoundVolume;
    PlayBankSound(kMusicBank, r.soundId, &s, loop);
}

void SoundThread::HandleSoundsOnOff(int v) {
    // Stored first, then set back to 0 at the end if no device is available.
    StoreSoundSetting(kSetPlaySounds, v);
    if (v != 0) {
        deviceReady_ = ReinitSound();
        if (deviceReady_) {
            state_ = kSoundRunning;
            if (musicPlaying_) StartMainMusic();
        }
    } else if (gPlayMusic == 0 && state_ != kSoundSuspended && deviceReady_) {
        // The device is given up only when music is off as well, since both use it.
        ReleaseForOff();
    }
    if (!deviceReady_) StoreSoundSetting(kSetPlaySounds, 0);
}

void SoundThread::HandleMusicOnOff(int v) {
    StoreSoundSetting(kSetPlayMusic, v);
    if (v != 0) {
        deviceReady_ = ReinitSound();
        if (!deviceReady_) {
            state_ = kSoundOff;
        } else {
            // Switching music on does not lift a suspend; StartMainMusic then does nothing, as the
            // state is not running.
            if (state_ != kSoundSuspended) state_ = kSoundRunning;
            // Uses the screen mode noted at posting time, so music can start even if none was
            // playing before.
            if (musicPlaying_ || gScreenModeAtPost == 8) StartMainMusic();
        }
    } else {
        if (state_ == kSoundRunning) PostMessage(kSoundMsgStopAll, nullptr, 0);
        if (gPlaySounds == 0 && state_ != kSoundSuspended && deviceReady_) ReleaseForOff();
    }
    if (!deviceReady_) StoreSoundSetting(kSetPlayMusic, 0);
}

void SoundThread::HandleAmbient(bool clockRunning) {
    if (!deviceReady_ || state_ != kSoundRunning || gPlaySounds == 0 || !clockRunning) return;
    const uint32_t now = PlatformTicksMs();
    // Compared by difference so that the clock's wrap does not stop the sounds.
    if (now - lastAmbientTime_ <= ambientDelay_) return;
    // One random number picks the place, the sound and the next delay.
    const int r = Random();
    VoiceSettings s;
    {
        std::lock_guard<std::mutex> lock(gAmbientMutex);
        // Picks one of 31 columns: at a width of 1024 a column is 33 pixels, so r = 40 gives
        // column 9 and x = 297.
        const int32_t x = std::min((r % 31) * (gAmbientRight / 31), gAmbientRight);
        const int32_t y = std::min((r % 17) * (gAmbientBottom / 31), gAmbientBottom);
        gAmbientListener.PanAndVolume(&s, x, y, false);
    }
    // Added after PanAndVolume, which overwrites the volume.
    s.volume += gSoundVolume;
    // Plays one of the effects 84..98.
    PlayBankSound(kEffectBank, 84 + r % 15, &s, false);
    ambientDelay_ = 1000 + static_cast<uint32_t>(r % 5000);
    lastAmbientTime_ = now;
}

// --- Lifetime and posting ----------------------------------------------------------

void CreateSoundThread() {
    if (gSoundThread != nullptr) return;
    // The mirrors and the nation codes must be in place before the thread starts, because it opens
    // the device at once.
    gPlaySounds = GetSetting(kSetPlaySounds);
    gPlayMusic = GetSetting(kSetPlayMusic);
    gVoiceLang = GetSetting(kSetVoiceLang);
    gSoundVolume = GetSetting(kSetSoundVolume);
    HandOverNations();
    gSoundThread = std::make_unique<SoundThread>();
}

void DestroySoundThread() {
    if (gSoundThread == nullptr) return;
    // This joins the thread, so it can add nothing more to the queues emptied below.
    gSoundThread.reset();
    std::vector<std::pair<int, int32_t>> writes;
    {
        std::lock_guard<std::mutex> lock(gTaskMutex);
        writes.swap(gSettingWrites);
        // Waiting tasks are discarded, while the setting writes are still carried out.
        gTasks.clear();
    }
    for (const auto& w : writes) SetSetting(w.first, w.second);
}

SoundThread* GetSoundThread() { return gSoundThread.get(); }

void SyncSoundThreadForTests() {
    if (gSoundThread != nullptr) gSoundThread->WaitUntilIdle();
}

void PauseSoundThreadForTests(bool paused) {
    if (gSoundThread != nullptr) gSoundThread->SetPausedForTests(paused);
}

int GetSoundThreadState() { return gSoundThread != nullptr ? gSoundThread->State() : kSoundOff; }

bool IsPrivateUnitSound(int32_t id) { return PrivateFlag(id); }

namespace {
void (*gEffectObserver)(int32_t id) = nullptr;
void (*gMusicObserver)(int32_t entry, bool play) = nullptr;
}  // namespace

void SetSoundEffectObserverForTests(void (*observer)(int32_t id)) { gEffectObserver = observer; }
void SetMusicObserverForTests(void (*observer)(int32_t entry, bool play)) { gMusicObserver = observer; }

void PlaySoundEffect(int32_t id, int32_t, int32_t bankFlag) {
    // Called before the running check, so an observer sees the request even without a sound
    // thread.
    if (gEffectObserver != nullptr) gEffectObserver(id);
    if (!IsRunning()) return;
    Post(kSoundMsgEffect, MakeRequest(id, -1, -1, bankFlag != 0 ? 1 : 0), 0);
}

void PlaySoundFromPoint(int32_t id, int32_t x, int32_t y) {
    if (!IsRunning()) return;
    auto r = MakeRequest(id, -1, -1, 0);
    // Pan and volume are worked out now, from the listener as it is at the call. Without a
    // listener the request keeps its default settings.
    if (gListener != nullptr) gListener->PanAndVolume(&r->settings, x, y, false);
    Post(kSoundMsgEffect, std::move(r), 0);
}

void PlayUnitSound(int32_t id, int32_t side, int32_t parameter, int32_t) {
    if (!IsRunning()) return;
    Post(kSoundMsgUnitSound, MakeRequest(id, side, parameter, 0), 0);
}

void PlayUnitSoundAt(int32_t id, int32_t side, int32_t parameter, int32_t x, int32_t y) {
    if (!BattleInProgress()) return;
    const int local = LocalSide();
    const bool privateSound = PrivateFlag(id);
    // Sent before the local checks, so joiners get the event even if sound is off on the host. A
    // private sound of side 1 on a host playing side 0 is sent on but not played here.
    if (NetworkHost() && !(privateSound && side == local)) SendSoundEventToJoiners(id, side, parameter, x, y);
    if (!IsRunning()) return;
    if (side != local && privateSound) return;
    Post(kSoundMsgUnitSound, MakeRequest(id, side, parameter, 0), 0);
}

void PlayUnitSoundForSide(int32_t id, int32_t side, int32_t parameter, int32_t) {
    if (!BattleInProgress()) return;
    const int local = LocalSide();
    const bool privateSound = PrivateFlag(id);
    // -1, -1 stands for no position.
    if (NetworkHost() && !(privateSound && side == local)) SendSoundEventToJoiners(id, side, parameter, -1, -1);
    if (side != local && privateSound) return;
    PlayUnitSound(id, side, parameter);
}

void StopAllSounds() {
    if (!IsRunning()) return;
    Post(kSoundMsgStopAll, nullptr, 0);
}

void PlayMusicTrack(int32_t entry, bool loop) {
    if (gMusicObserver != nullptr) gMusicObserver(entry, true);
    if (!IsRunning()) return;
    // Stops everything first so that tracks do not overlap; the play message behind it marks music
    // as playing again.
    Post(kSoundMsgStopAll, nullptr, 0);
    Post(loop ? kSoundMsgMusicLoop : kSoundMsgMusic, MakeRequest(entry, -1, -1, 0), 1);
}

void StopMusicTrack(int32_t entry) {
    if (gMusicObserver != nullptr) gMusicObserver(entry, false);
    // Posted whenever the thread exists, so that a stop is never lost.
    Post(kSoundMsgMusic, MakeRequest(entry, -1, -1, 0), 0);
}

void PlayMainMusic() { PlayMusicTrack(1, true); }
void StopMainMusic() { StopMusicTrack(1); }
void PlayMusicEntry0() { PlayMusicTrack(0, false); }
void StopMusicEntry0() { StopMusicTrack(0); }
void PlayMusicEntryFrom2(int32_t n) { PlayMusicTrack(2 + n, false); }
void StopMusicEntryFrom2(int32_t n) { StopMusicTrack(2 + n); }
// n = 1 plays entry 5 with the flag set and entry 7 without it.
void PlayDebriefMusic(int32_t n, bool flag) { PlayMusicTrack((flag ? 4 : 6) + n, false); }
void StopDebriefMusic(int32_t n, bool flag) { StopMusicTrack((flag ? 4 : 6) + n); }

// Posted without the running check, because a suspended thread does not count as running.
void ResumeSound() { Post(kSoundMsgResume, nullptr, 0); }
void SuspendSound() { Post(kSoundMsgSuspend, nullptr, 0); }

void TickAmbientSound() {
    if (!IsRunning()) return;
    if (NetworkJoiner()) {
        const uint32_t now = PlatformTicksMs();
        // A joiner posts at most one check per 1000 ms. The unsigned difference stays right when
        // the clock wraps.
        if (gJoinerAmbientTicked && now - gLastJoinerAmbientTick < 1000) return;
        gJoinerAmbientTicked = true;
        gLastJoinerAmbientTick = now;
    }
    {
        std::lock_guard<std::mutex> lock(gAmbientMutex);
        // The sound thread gets its own copy, so the listener may change or be freed afterwards.
        gAmbientListener = gListener != nullptr ? *gListener : SoundListener();
        gAmbientRight = GetDisplayWidth();
        gAmbientBottom = GetDisplayHeight();
    }
    Post(kSoundMsgAmbient, nullptr, BattleClockRunning() ? 1 : 0);
}

void SetSoundThreadHooks(const SoundThreadHooks& hooks) { gHooks = hooks; }
const SoundThreadHooks& SoundThreadHooksInForce() { return gHooks; }

void PostSoundThreadMessage(uint32_t message, intptr_t lParam) {
    // Messages outside the sound range are ignored. No request goes along, so messages that need
    // one have no effect when posted this way.
    if (gSoundThread == nullptr || message < kSoundMsgFirst || message > kSoundMsgLast) return;
    if (message == kSoundMsgMusicOnOff) gScreenModeAtPost = CurrentScreenMode();
    // Handed over before posting, so the handler opens the voice banks with the current codes and
    // language.
    if (message == kSoundMsgReloadVoices || message == kSoundMsgBattleBegins) HandOverNations();
    Post(message, nullptr, lParam);
}

// --- Hand-over to the main thread ---------------------------------------------------

void RunOnMainThread(std::function<void()> task) {
    // On any thread but the sound thread the task runs at once, before this returns.
    if (!OnSoundThread()) {
        task();
        return;
    }
    std::lock_guard<std::mutex> lock(gTaskMutex);
    gTasks.push_back(std::move(task));
}

void RunSoundThreadMainThreadTasks() {
    std::vector<std::pair<int, int32_t>> writes;
    std::vector<std::function<void()>> tasks;
    {
        std::lock_guard<std::mutex> lock(gTaskMutex);
        // Both lists are swapped out so that the lock is free while the tasks run, and the sound
        // thread can go on queuing.
        writes.swap(gSettingWrites);
        tasks.swap(gTasks);
    }
    for (const auto& w : writes) SetSetting(w.first, w.second);
    for (auto& t : tasks) t();
}

void StoreSoundSetting(int key, int32_t value) {
    // The mirror changes at once, so the sound thread acts on the new value before the main thread
    // has written the setting.
    if (std::atomic<int32_t>* mirror = SettingMirror(key)) mirror->store(value);
    if (!OnSoundThread()) {
        SetSetting(key, value);
        return;
    }
    std::lock_guard<std::mutex> lock(gTaskMutex);
    gSettingWrites.emplace_back(key, value);
}

// --- The listener ----------------------------------------------------------------

void SoundListener::SetView(const Rect* rect) { SetView(rect, GetDisplayWidth(), GetDisplayHeight()); }

void SoundListener::SetView(const Rect* rect, int32_t screenWidth, int32_t screenHeight) {
    if (rect == nullptr) {
        // Without a view PanAndVolume gives centred sound with no change in volume.
        enabled_ = false;
        return;
    }
    centreX_ = (rect->left + rect->right) / 2;
    centreY_ = (rect->top + rect->bottom) / 2;
    square_ = Rect{centreX_ - 200, centreY_ - 200, centreX_ + 200, centreY_ + 200};
    extentX_ = screenWidth - 200;
    extentY_ = screenHeight - 200;
    enabled_ = true;
}

void SoundListener::PanAndVolume(VoiceSettings* out, int32_t x, int32_t y, bool quiet) const {
    // These defaults stand when there is no view or either coordinate is -1.
    out->pan = 0;
    out->volume = 0;
    out->frequency = 22050;
    if (!enabled_ || x == -1 || y == -1) return;
    // A screen too small for the margins counts as one pixel wide, never as a division by zero.
    const float extentX = static_cast<float>(std::max(extentX_, 1));
    const float extentY = static_cast<float>(std::max(extentY_, 1));
    // The nearest 100 pixels to either side do not pan. With centre 400 and width 800, x = 800
    // gives (400 - 100) / 600 * 10000 = 5000, and x = 0 gives -5000.
    const int32_t d = std::abs(x - centreX_) - 100;
    int32_t pan = 0;
    if (d > 0) {
        const float p = std::trunc(static_cast<float>(d) / extentX * 10000.0f);
        // Capped before the cast, because converting a float beyond the int range is undefined.
        pan = static_cast<int32_t>(std::min(p, 1e9f));
        if (x < centreX_) pan = -pan;
    }
    // Height matters only beyond 300 pixels from the centre, and lowers the volume instead of
    // panning.
    const int32_t e = std::abs(y - centreY_) - 300;
    int32_t volume = 0;
    if (e > 0) {
        const float v = std::trunc(static_cast<float>(e) / extentY * -10000.0f);
        volume = static_cast<int32_t>(std::max(v, -1e9f));
    }
    // A sound far to the side is also softer: a pan of 5000 takes off 125.
    volume -= std::abs(pan) / 40;
    // Adds a tenth to the reduction: -1000 becomes -1100.
    if (quiet) volume += volume / 10;
    // However far away, a sound is lowered by at most 1800 here.
    out->volume = std::max(volume, -1800);
    out->pan = pan;
}

void CreateSoundListener() {
    // An existing listener is kept together with its view.
    if (gListener == nullptr) gListener = std::make_unique<SoundListener>();
}

void FreeSoundListener() { gListener.reset(); }

SoundListener* GetSoundListener() { return gListener.get(); }
