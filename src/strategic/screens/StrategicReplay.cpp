/*
 * Plays back the queued strategic events one at a time, driven by the platform clock and repeated
 * Step calls. Start begins the first event. Begin announces it and fixes its end tick, StepEvent
 * animates it until the clock passes that tick, and Step then begins the next. The tick fields of
 * ReplayEvent carry this state between calls, so an end tick at or before the last tick means the
 * event is over. Host callbacks must not add or clear events, because Begin and StepEvent hold
 * references into the vector.
 */
#include "strategic/screens/StrategicReplay.h"

#include <cmath>

#include "battle/view/ViewState.h"
#include "platform/clock.h"

namespace {
constexpr int kTextBase = 32379;
constexpr int kSoundHeavy = '[';
constexpr int kSoundHeavyHit = '/';
constexpr int kSoundStrikeHit = '3';
constexpr int kSoundStrikeFirst = 102;  // 'f'; 'g' is 103

bool IsMove(int kind) { return kind == 9 || kind == 10; }
// Strikes and heavies share no kind and together cover 13 to 23 and 29, the kinds that play a
// sound in Begin and effects in StepEvent.
bool IsStrike(int kind) { return kind == 13 || kind == 15 || kind == 17 || kind == 18 || kind == 20 || kind == 22; }
bool IsHeavy(int kind) {
    return kind == 14 || kind == 16 || kind == 19 || kind == 21 || kind == 23 || kind == 29;
}
}  // namespace

uint32_t StrategicEventDuration(int kind) {
    if (kind == 11 || kind == 12) return 1500;
    if (IsStrike(kind)) return 3000;
    if (IsHeavy(kind)) return 4000;
    return 0;
}

int StrategicEventText(int kind) { return kind >= 10 && kind <= 29 ? kTextBase + kind : 0; }

bool StrategicEffectPoint(const Rect& r, bool icon, int32_t* x, int32_t* y) {
    const int a = (r.right - r.left) / 2, d = (r.bottom - r.top) / 2;
    // A side under 2 pixels has a half size of 0, which would make the remainders below divide by
    // zero.
    if (a <= 0 || d <= 0) return false;
    const double s = icon ? 1.5 : 0.8;
    ViewRandom& random = TheViewRandom();
    // Separate declarators fix the order of the draws. With a half width of 50, draws of 49 and 0
    // land 39 pixels right of the centre on a tile and 73 on an icon, so icon effects can fall
    // outside the rectangle.
    const int r1 = random.Next(), r2 = random.Next(), r3 = random.Next(), r4 = random.Next();
    *x = static_cast<int32_t>(r.left + a + s * (r1 % a) - s * (r2 % a));
    *y = static_cast<int32_t>(r.top + d + s * (r3 % d) - s * (r4 % d));
    return true;
}

void StrategicEventList::Add(const StrategicEvent& e) {
    ReplayEvent r;
    r.event = e;
    events_.push_back(r);
}

// Drops the queue without calling ReplayDone, unlike Finish.
void StrategicEventList::Clear() {
    done_ = true;
    current_ = 0;
    events_.clear();
}

// An empty list still counts as running until the first Step finishes it, so the host gets its
// ReplayDone either way.
void StrategicEventList::Start() {
    done_ = false;
    current_ = 0;
    if (!events_.empty()) Begin(events_[0]);
}

void StrategicEventList::Finish() {
    // Set before the callback, so a host that asks Done during ReplayDone sees the replay ended.
    done_ = true;
    if (host_ != nullptr) host_->ReplayDone();
}

void StrategicEventList::Step() {
    if (done_) return;
    if (current_ >= events_.size()) {
        Finish();
        return;
    }
    ReplayEvent& e = events_[current_];
    // Kinds of zero duration fail this test at once and last a single Step.
    if (e.lastTick < e.endTick) {
        StepEvent(e);
        return;
    }
    ++current_;
    if (current_ < events_.size()) Begin(events_[current_]);
}

void StrategicEventList::Begin(ReplayEvent& e) {
    e.startTick = e.lastTick = PlatformTicksMs();
    e.count = 0;
    const StrategicEvent& ev = e.event;
    if (host_ != nullptr) {
        if (ev.map == -1 || ev.map == 255) {
            if (ev.bg != -1) host_->CentreOnBG(ev.bg);
        } else {
            host_->CentreOnMap(ev.map);
        }
        // The log line: the map's name for kinds 17 and 19 or without a BG, else the BG's.
        const int text = StrategicEventText(ev.kind);
        if (text != 0) {
            const bool mapName = ev.kind == 17 || ev.kind == 19 || ev.bg == -1;
            const char* name = mapName ? (ev.map >= 0 && ev.map != 255 ? host_->MapName(ev.map) : "") : host_->BGName(ev.bg);
            host_->Announce(ev.side, ev.bg, name, text);
        }
    }
    if (ev.kind >= 13 && ev.kind <= 29 && !(ev.kind >= 24 && ev.kind <= 28)) {
        int sound = kSoundHeavy;
        // The draw is made even without a host, so the view's generator advances equally in both
        // cases.
        if (!IsHeavy(ev.kind)) sound = kSoundStrikeFirst + TheViewRandom().Next() % 2;
        if (host_ != nullptr) host_->PlaySound(sound);
    }
    if (!IsMove(ev.kind)) {
        e.endTick = e.startTick + StrategicEventDuration(ev.kind);
        return;
    }
    if (host_ == nullptr) {
        // An end tick of 0 never exceeds the last tick, so the next Step skips this move.
        e.endTick = 0;
        return;
    }
    const int side = ev.side >= 0 ? ev.side : host_->SideOfBG(ev.bg);
    if (!host_->IconPlace(side, ev.map, ev.slot < 0 ? 0 : ev.slot, &e.start[0], &e.start[1])) {
        e.endTick = 0;
        return;
    }
    if (!host_->IconPlace(side, ev.secondMap, ev.secondSlot < 0 ? 0 : ev.secondSlot, &e.end[0], &e.end[1])) {
        // Without a destination the distance becomes 0 and the move ends on the next Step.
        e.end[0] = e.start[0];
        e.end[1] = e.start[1];
    }
    if (!host_->ArrowCentre(ev.map, ev.secondMap, &e.middle[0], &e.middle[1])) {
        // Without an arrow the icon waits at its start for half the time, then goes straight to
        // the end.
        e.middle[0] = e.start[0];
        e.middle[1] = e.start[1];
    }
    const double dx = e.end[0] - e.start[0], dy = e.end[1] - e.start[1];
    const double distance = std::sqrt(dx * dx + dy * dy);
    // 200 pixels a second along the straight line: 400 pixels take 2000 ms. A bend through the
    // middle lengthens the path but not the time.
    e.endTick = e.startTick + static_cast<uint32_t>(distance * 1000.0 / 200.0);
}

bool StrategicEventList::StepEvent(ReplayEvent& e) {
    const uint32_t now = PlatformTicksMs();
    e.lastTick = now;
    // The exact end position may never be shown; the screen's ReplayDone rebuilds the icons.
    if (now > e.endTick) return false;
    if (e.endTick <= e.startTick) return false;
    const double t = static_cast<double>(now - e.startTick) / static_cast<double>(e.endTick - e.startTick);
    const int kind = e.event.kind;
    if (IsMove(kind)) {
        int32_t x, y;
        if (t < 0.5) {
            x = static_cast<int32_t>(e.start[0] + (e.middle[0] - e.start[0]) * 2 * t);
            y = static_cast<int32_t>(e.start[1] + (e.middle[1] - e.start[1]) * 2 * t);
        } else {
            x = static_cast<int32_t>(e.middle[0] + (e.end[0] - e.middle[0]) * 2 * (t - 0.5));
            y = static_cast<int32_t>(e.middle[1] + (e.end[1] - e.middle[1]) * 2 * (t - 0.5));
        }
        if (host_ != nullptr) {
            host_->MoveBGIcon(e.event.bg, x, y);
            host_->CentreOnPoint(e.middle[0], e.middle[1]);
        }
    } else if (IsStrike(kind)) {
        // One effect a step at most: a strike of 3000 ms plays them after 2400 and 2700 ms, and a
        // late first step past both catches up on the next one.
        if ((e.count < 1 && t > 0.8) || (e.count < 2 && t > 0.9)) {
            if (host_ != nullptr) host_->PlaySound(kSoundStrikeHit);
            Effect(e);
        }
    } else if (IsHeavy(kind)) {
        if ((e.count < 1 && t > 0.8) || (e.count < 2 && t > 0.85) || (e.count < 3 && t > 0.9)) {
            if (host_ != nullptr) host_->PlaySound(kSoundHeavyHit);
            Effect(e);
        }
    }
    return true;
}

void StrategicEventList::Effect(ReplayEvent& e) {
    // Counted before the rectangle is looked up, so a missing one uses up its turn instead of
    // repeating the sound every step.
    ++e.count;
    if (host_ == nullptr) return;
    Rect r{};
    const bool icon = e.event.bg != -1;
    const bool found = icon ? host_->IconRect(e.event.bg, &r) : host_->TileRect(e.event.map, &r);
    int32_t x = 0, y = 0;
    if (found && StrategicEffectPoint(r, icon, &x, &y)) host_->PlayEffect(x, y);
}
