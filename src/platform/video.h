#pragma once
// Video files: decoding with FFmpeg's libraries, and a player that shows the
// frames through the renderer and plays the sound through the mixer.
//
// Nothing here knows the game. A file that cannot be opened, holds no video
// stream, or has a picture of size 0 or above kVideoMaxDimension in either
// direction is refused at open (the caller treats it as missing). Only the
// container formats in kVideoFormats are probed, and files are read through
// the "file" protocol only, so a video can never make the library open
// another file or a network address.
//
// Decoding keeps one decoded frame at a time; the decoded sound waits in a
// bounded queue (kVideoAudioQueueFrames), resampled to the mixer's 22,050 Hz
// 16-bit stereo. Pictures are 32-bit A8R8G8B8 words (0xAARRGGBB).
//
// Main thread only (the mixer drains the player's stream on its own thread
// through the stream's lock).
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

inline constexpr int kVideoMaxDimension = 4096;
// Sound decoded ahead of the mixer: at most two seconds.
inline constexpr size_t kVideoAudioQueueFrames = 44100;
// The containers probed (demuxer names).
inline constexpr const char* kVideoFormats = "asf,avi,matroska,webm,mov,mp4,m4a,3gp,3g2,mj2,mpeg,ogg";

struct VideoInfo {
    int width = 0;
    int height = 0;
    double framesPerSecond = 0;  // 0 when the file does not say
    int64_t durationMs = -1;     // -1 when the file does not say
    bool hasAudio = false;
};

// --- Decoder ------------------------------------------------------------------------

struct VideoDecoder;
struct VideoDecoderDeleter {
    void operator()(VideoDecoder* decoder) const;
};
using VideoDecoderPtr = std::unique_ptr<VideoDecoder, VideoDecoderDeleter>;

// Opens a file; null (with `error` set when given) when it is refused.
VideoDecoderPtr VideoOpenFile(const std::string& path, std::string* error);
// Opens a file held in memory (copied) through a custom reader.
VideoDecoderPtr VideoOpenMemory(const void* data, size_t size, std::string* error);

const VideoInfo& VideoGetInfo(const VideoDecoder* decoder);

enum class VideoDecodeResult { kFrame, kEnd, kError };
// Decodes the next picture into the decoder's one frame (not yet converted).
// Sound met on the way is decoded into the sound queue. kEnd at the end of the
// file, kError when the file turns out damaged (reading or decoding fails).
VideoDecodeResult VideoDecodeNextFrame(VideoDecoder* decoder);
// The presentation time of the decoded frame in milliseconds from the start,
// and its number counted from 0 since the open or the last rewind.
int64_t VideoFrameTimeMs(const VideoDecoder* decoder);
int64_t VideoFrameNumber(const VideoDecoder* decoder);
// Converts the decoded frame to width x height ARGB rows `pitch` bytes apart.
bool VideoConvertFrame(VideoDecoder* decoder, uint32_t* out, int pitch);
// Moves up to `maxFrames` queued sound frames (interleaved left, right) out.
size_t VideoTakeAudio(VideoDecoder* decoder, int16_t* out, size_t maxFrames);
size_t VideoQueuedAudioFrames(const VideoDecoder* decoder);
// Back to the first frame (sound queue emptied). False when the file cannot seek.
bool VideoRewind(VideoDecoder* decoder);

// --- Player -------------------------------------------------------------------------

// Events, in the numbering of the system the game was designed around.
enum : int { kVideoEventComplete = 1, kVideoEventUserAbort = 2, kVideoEventErrorAbort = 3 };

struct VideoPlayer;
struct VideoPlayerDeleter {
    void operator()(VideoPlayer* player) const;
};
using VideoPlayerPtr = std::unique_ptr<VideoPlayer, VideoPlayerDeleter>;

// A stopped player at the first frame. The sound stream is made when the mixer
// is open, the texture when the frame is first drawn.
VideoPlayerPtr VideoPlayerOpen(const std::string& path, std::string* error);
VideoPlayerPtr VideoPlayerFromDecoder(VideoDecoderPtr decoder);

const VideoInfo& VideoPlayerInfo(const VideoPlayer* player);

// Playing time follows the clock values the caller passes (milliseconds, the
// injectable clock): it runs between Run and Pause/Stop and stands still
// otherwise. Stop also drops the sound waiting in the mixer.
void VideoPlayerRun(VideoPlayer* player, uint32_t nowMs);
void VideoPlayerPause(VideoPlayer* player, uint32_t nowMs);
void VideoPlayerStop(VideoPlayer* player, uint32_t nowMs);
// Back to the first frame and stopped; false when the file cannot seek.
bool VideoPlayerRewind(VideoPlayer* player);
// The playing time at `nowMs`.
int64_t VideoPlayerPositionMs(const VideoPlayer* player, uint32_t nowMs);

// Decodes up to the playing time: the last frame due becomes the shown frame,
// and the sound decoded on the way goes to the mixer. At the end of the file
// posts kVideoEventComplete once; a damaged file posts kVideoEventErrorAbort
// and decodes no further.
void VideoPlayerUpdate(VideoPlayer* player, uint32_t nowMs);
// Takes the oldest waiting event; false when none waits.
bool VideoPlayerTakeEvent(VideoPlayer* player, int* event);

// The shown frame's number (-1 before the first), and its pixels (null before it).
int64_t VideoPlayerShownFrame(const VideoPlayer* player);
const uint32_t* VideoPlayerPixels(const VideoPlayer* player);
// Draws the shown frame stretched into the rectangle of the current render
// target (right and bottom exclusive). False when there is nothing to draw.
bool VideoPlayerDraw(VideoPlayer* player, int left, int top, int right, int bottom);
// Volume of the sound in hundredths of a decibel (kAudioVolumeMin..0).
void VideoPlayerSetVolume(VideoPlayer* player, int32_t volume);
