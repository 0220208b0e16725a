#pragma once
// The sound thread: every sound of the program is asked for by posting a
// message to it. Messages that play something carry a SoundRequest, which the
// poster allocates and the sound thread frees after handling (or dropping) it.
//
// The posting functions run on the main thread. What the sound thread must
// show or write (message boxes, fatal errors, settings) it hands back to the
// main thread, whose loop runs RunSoundThreadMainThreadTasks().
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <random>
#include <thread>

#include "core/Rect.h"
#include "sound/SoundVoices.h"

// Messages of the sound thread (wParam: the request, lParam: an argument).
enum SoundMessage : uint32_t {
    kSoundMsgResume = 0x401,
    kSoundMsgQuit = 0x402,
    kSoundMsgSuspend = 0x403,
    kSoundMsgInit = 0x404,
    kSoundMsgSoundsOnOff = 0x40A,   // lParam: the new PlaySounds value
    kSoundMsgMusicOnOff = 0x40B,    // lParam: the new PlayMusic value
    kSoundMsgMusic = 0x40C,         // lParam: 1 play once, 0 stop
    kSoundMsgBattleBegins = 0x40D,
    kSoundMsgEffect = 0x40E,
    kSoundMsgUnitSound = 0x40F,
    kSoundMsgLoopEffect = 0x410,    // lParam: 1 play looping, other: stop
    kSoundMsgBattleEnds = 0x411,
    kSoundMsgAmbient = 0x412,
    kSoundMsgStopAll = 0x413,
    kSoundMsgReloadVoices = 0x414,
    kSoundMsgMusicLoop = 0x415,
    kSoundMsgVolume = 0x416,        // lParam: the SoundVolume value
    kSoundMsgFirst = 0x400,
    kSoundMsgLast = 0x5F4,
};

// Thread states.
enum SoundThreadState : int { kSoundRunning = 0, kSoundSuspended = 1, kSoundOff = 2, kSoundStarting = 3 };

struct SoundRequest {
    int32_t soundId = 0;     // an entry of a bank
    int32_t side = -1;
    int32_t parameter = -1;  // unit sounds: the nation whose voice bank plays
    int32_t bankFlag = 0;    // effects: 0 the effect bank, else the music bank
    VoiceSettings settings;
};

struct ThreadMessage {
    uint32_t message = 0;
    std::unique_ptr<SoundRequest> request;
    intptr_t lParam = 0;
};

// Base of the program's message-driven worker thread.
class ThreadObject {
public:
    virtual ~ThreadObject();
    // Queues a message; false when the queue is closed (the thread has ended).
    virtual bool PostMessage(uint32_t message, std::unique_ptr<SoundRequest> request, intptr_t lParam);
    virtual int Run() { return 0; }

    std::thread::id ThreadId() const { return threadId_; }

    // Tests: while paused the thread takes no message; WaitUntilIdle returns
    // once every message posted before the call is handled or dropped.
    void SetPausedForTests(bool paused);
    void WaitUntilIdle();

protected:
    // Starts the thread and returns once it runs.
    void Start();
    // Waits for the thread to signal its end and joins it.
    void WaitForStop();
    // Takes the next message, waiting for one; false when the queue is closed.
    bool GetMessage(ThreadMessage* out);
    // True when one of the two messages waits in the queue (nothing is removed).
    bool PeekPending(uint32_t a, uint32_t b);
    void CloseQueue();
    // Counts a message taken by GetMessage as done.
    void MarkDone();
    // Signals the start-stop event.
    void SignalStartStop();

private:
    void Entry();

    std::thread thread_;
    std::thread::id threadId_;
    std::mutex mutex_;
    std::condition_variable cv_;
    std::deque<ThreadMessage> queue_;
    bool closed_ = false;
    bool signalled_ = false;
    bool paused_ = false;
    uint64_t posted_ = 0;
    uint64_t done_ = 0;
};

class SoundThread : public ThreadObject {
public:
    SoundThread();
    ~SoundThread() override;
    int Run() override;

    int State() const { return state_.load(); }
    bool DeviceReady() const { return deviceReady_; }  // sound thread only
    bool MusicPlaying() const { return musicPlaying_; }  // sound thread only

private:
    void Handle(ThreadMessage& m);
    void HandleEffect(const SoundRequest& r, bool loop);
    void HandleUnitSound(const SoundRequest& r);
    void HandleMusic(const SoundRequest& r, intptr_t play, bool loop);
    void HandleSoundsOnOff(int v);
    void HandleMusicOnOff(int v);
    void HandleAmbient(bool clockRunning);
    void ReleaseForOff();
    void StartMainMusic();
    int Random();

    std::atomic<int> state_{kSoundStarting};
    bool deviceReady_ = false;
    bool musicPlaying_ = false;
    uint32_t lastAmbientTime_ = 0;
    uint32_t ambientDelay_ = 0;
    int counterA_ = 0;
    int counterB_ = 0;
    std::minstd_rand random_;
};

// --- Lifetime (main thread) ---------------------------------------------------

// Creates the one sound thread (it then initialises the device). A second call does nothing.
void CreateSoundThread();
// Stops the thread (quit message, then waits). Settings it had handed over are
// written; boxes it had asked for are dropped.
void DestroySoundThread();
SoundThread* GetSoundThread();
// The thread's state, or kSoundOff without a thread.
int GetSoundThreadState();

// Tests: waits until the thread has handled everything posted so far; pauses it.
void SyncSoundThreadForTests();
void PauseSoundThreadForTests(bool paused);

// --- What the posting reads of the game (main thread) ----------------------------

// The application installs the real routines at start (app/ServiceHooks.cpp);
// a null field means the least behaviour, given after each field.
struct SoundThreadHooks {
    int (*localSide)() = nullptr;            // the set-up record's side; 0
    bool (*isBattleInProgress)() = nullptr;  // the set-up record's battle-phase flag; false
    bool (*isNetworkHost)() = nullptr;       // false
    bool (*isNetworkJoiner)() = nullptr;     // false
    // Hands a unit sound to the joining machines; nothing.
    void (*sendSoundEvent)(int id, int side, int parameter, int x, int y) = nullptr;
    bool (*isBattleClockRunning)() = nullptr;  // false
    int (*getScreenMode)() = nullptr;          // 0
};
void SetSoundThreadHooks(const SoundThreadHooks& hooks);
const SoundThreadHooks& SoundThreadHooksInForce();

// --- Posting (main thread) -----------------------------------------------------

void PlaySoundEffect(int32_t id, int32_t ignored = 0, int32_t bankFlag = 0);
// Tests: sees the id of every effect asked for with PlaySoundEffect, whether
// or not a sound thread runs; null stops it.
void SetSoundEffectObserverForTests(void (*observer)(int32_t id));
// Tests: sees every music entry played (true) or stopped (false); null stops it.
void SetMusicObserverForTests(void (*observer)(int32_t entry, bool play));
void PlaySoundFromPoint(int32_t id, int32_t x, int32_t y);
void PlayUnitSound(int32_t id, int32_t side, int32_t parameter, int32_t ignored = 0);
void PlayUnitSoundAt(int32_t id, int32_t side, int32_t parameter, int32_t x, int32_t y);
void PlayUnitSoundForSide(int32_t id, int32_t side, int32_t parameter, int32_t ignored = 0);
void StopAllSounds();
void PlayMusicTrack(int32_t entry, bool loop);
void StopMusicTrack(int32_t entry);
void PlayMainMusic();
void StopMainMusic();
void PlayMusicEntry0();
void StopMusicEntry0();
void PlayMusicEntryFrom2(int32_t n);
void StopMusicEntryFrom2(int32_t n);
void PlayDebriefMusic(int32_t n, bool flag);
void StopDebriefMusic(int32_t n, bool flag);
void ResumeSound();
void SuspendSound();
// Every battle pass; on a joining machine at most once a second.
void TickAmbientSound();
// Posts a message without a request (settings changes 0x40A, 0x40B, 0x416;
// battle phases 0x40D, 0x411, 0x414). Nothing without a thread.
void PostSoundThreadMessage(uint32_t message, intptr_t lParam = 0);
// Whether a unit sound id is private to the side that makes it (ids 0..100).
bool IsPrivateUnitSound(int32_t id);

// --- Hand-over to the main thread -------------------------------------------------

// Runs the task at once on any thread but the sound thread; from the sound
// thread it is queued for RunSoundThreadMainThreadTasks.
void RunOnMainThread(std::function<void()> task);
// Runs what the sound thread handed over (boxes, fatal errors, setting writes).
// The main loop calls it each iteration.
void RunSoundThreadMainThreadTasks();

// The sound thread's view of its settings (PlaySounds, PlayMusic, VoiceLang,
// SoundVolume) is loaded from the settings table when the thread is created and
// kept current by the messages that change them.
// Sets the sound thread's view and writes the setting through on the main thread.
void StoreSoundSetting(int key, int32_t value);

// --- The listener (main thread) ---------------------------------------------------

class SoundListener {
public:
    // Null disables positional sound; otherwise centres on the rectangle with
    // extents of the screen size less 200.
    void SetView(const Rect* rect);
    // The same with an explicit screen size (the display's may not exist yet).
    void SetView(const Rect* rect, int32_t screenWidth, int32_t screenHeight);
    void PanAndVolume(VoiceSettings* out, int32_t x, int32_t y, bool quiet) const;
    bool Enabled() const { return enabled_; }

private:
    Rect square_;  // 400 x 400 around the centre (kept, not used for sounds)
    int32_t centreX_ = 0;
    int32_t centreY_ = 0;
    int32_t extentX_ = 0;
    int32_t extentY_ = 0;
    bool enabled_ = false;
};

void CreateSoundListener();
void FreeSoundListener();
SoundListener* GetSoundListener();
