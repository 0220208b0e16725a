#pragma once
// The pace of RenderFrame (at most one frame every 6 ms), for the main loop's wait.
#include <cstdint>

// At most one frame in this many milliseconds (RenderFrame's, and a modal
// dialog's own).
inline constexpr uint32_t kFrameSpacingMs = 6;
// The round of a still screen: the main loop's and a modal dialog's wait for
// the next event when nothing changes.
inline constexpr uint32_t kRestingRoundMs = 250;

// Milliseconds until RenderFrame draws again (0: the next call draws).
uint32_t RenderFrameDueInMs();

// While on, the draw calls of every frame drawn are recorded and compared
// with the frame before's (the main loop turns it on when the screen may
// have come to rest); turning it off forgets the frame held. A change inside
// a texture that is drawn the same way is not seen.
void SetFrameComparison(bool on);
// The last frame drawn against the one before it: kNone while the comparison
// is off or has held fewer than two frames.
enum class FrameComparison { kNone, kSame, kChanged };
FrameComparison LastFrameComparison();
// How many frames RenderFrame has painted and compared so far: a caller that
// reads LastFrameComparison once a round tells by it whether the round's
// frame was painted at all (RenderFrame paints at most one frame in 6 ms).
uint64_t ComparedFrameCount();

// True while the frame RenderFrame last presented is what the window shows;
// false once another picture was presented past it (a modal dialog's
// frames), the device was made or resized, or that frame could not be
// presented. RenderFrame then presents its next frame however it compares,
// and the main loop does not rest before it.
bool WindowShowsLastFrame();
