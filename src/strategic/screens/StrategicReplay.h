#pragma once
// The replay of a turn's events on the strategic screen: one event after
// another, each centring the view on its place, adding its log line, playing
// its sound and either moving a BG icon along its route or playing impact
// effects over a map or an icon. Times come from the platform clock; the
// sound and effect draws from the view's generator, so a replay that is run
// or skipped leaves the campaign's random stream alone. The list knows the
// screen only through StrategicReplayHost. Main thread only.
#include <cstdint>
#include <vector>

#include "strategic/StrategicMap.h"
#include "core/Rect.h"

// What the replay asks of the screen. Every default does nothing.
class StrategicReplayHost {
public:
    virtual ~StrategicReplayHost() = default;
    virtual void CentreOnMap(int /*map*/) {}
    virtual void CentreOnBG(int /*bg*/) {}
    virtual void CentreOnPoint(int32_t /*x*/, int32_t /*y*/) {}
    // The log line of an event: the side, the BG, the name and the text id.
    virtual void Announce(int /*side*/, int /*bg*/, const char* /*name*/, int /*textId*/) {}
    virtual void MoveBGIcon(int /*bg*/, int32_t /*x*/, int32_t /*y*/) {}
    // An effect at a map-picture point.
    virtual void PlayEffect(int32_t /*x*/, int32_t /*y*/) {}
    virtual void PlaySound(int /*id*/) {}
    // The icon place of a BG of a side on a map and slot (false: none).
    virtual bool IconPlace(int /*side*/, int /*map*/, int /*slot*/, int32_t* /*x*/, int32_t* /*y*/) const { return false; }
    // The centre of the first arrow copy between two maps (false: not connected).
    virtual bool ArrowCentre(int /*map*/, int /*toMap*/, int32_t* /*x*/, int32_t* /*y*/) const { return false; }
    // The rectangles effects are spread over (false: none).
    virtual bool TileRect(int /*map*/, Rect* /*r*/) const { return false; }
    virtual bool IconRect(int /*bg*/, Rect* /*r*/) const { return false; }
    // The names the log lines use.
    virtual const char* MapName(int /*map*/) const { return ""; }
    virtual const char* BGName(int /*bg*/) const { return ""; }
    virtual int SideOfBG(int /*bg*/) const { return -1; }
    // The replay ran out or was finished.
    virtual void ReplayDone() {}
};

struct ReplayEvent {
    StrategicEvent event;
    int count = 0;  // effects played
    int32_t start[2] = {0, 0}, middle[2] = {0, 0}, end[2] = {0, 0};
    uint32_t startTick = 0, lastTick = 0, endTick = 0;
};

// The duration of a kind in milliseconds (9 and 10 follow their distance).
uint32_t StrategicEventDuration(int kind);
// The string id of a kind's log line (32379 + kind), 0 for a kind without one
// (0, 9 and any outside 10..29).
int StrategicEventText(int kind);
// An effect's point over a rectangle: (left + a + s(r1 mod a) - s(r2 mod a),
// top + d + s(r3 mod d) - s(r4 mod d)), a and d the half sizes, s 0.8 on a
// tile and 1.5 on an icon, four draws of the view's generator; false for a
// rectangle under 2 pixels in either direction.
bool StrategicEffectPoint(const Rect& r, bool icon, int32_t* x, int32_t* y);

class StrategicEventList : public StrategicObserver {
public:
    explicit StrategicEventList(StrategicReplayHost* host = nullptr) : host_(host) {}
    void SetHost(StrategicReplayHost* host) { host_ = host; }

    // --- the observer: the model queues the events here
    void ClearEvents() override { Clear(); }
    void Event(const StrategicEvent& e) override { Add(e); }

    void Add(const StrategicEvent& e);
    void Start();
    // One step (the screen's idle step while not done).
    void Step();
    void Finish();
    void Clear();
    bool Done() const { return done_; }
    size_t Current() const { return current_; }
    const std::vector<ReplayEvent>& Events() const { return events_; }

private:
    void Begin(ReplayEvent& e);
    bool StepEvent(ReplayEvent& e);
    void Effect(ReplayEvent& e);
    StrategicReplayHost* host_;
    std::vector<ReplayEvent> events_;
    size_t current_ = 0;
    bool done_ = true;
};
