/*
 * Decodes video files with FFmpeg and plays them against a millisecond clock that the caller
 * passes in. The decoder half opens a file or a memory block, hands out one picture at a time and,
 * on the way to each picture, collects the sound packets it meets as 16-bit stereo. The player
 * half compares picture times with its position in VideoPlayerUpdate, converts the due pictures to
 * 32-bit pixels and feeds the sound to an audio stream. VideoPlayerDraw then uploads the pixels to
 * an SDL texture when they have changed. Completion and failure reach the caller as queued events.
 */
#include "platform/video.h"

#include <SDL.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/log.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <chrono>
#include <cstring>
#include <deque>
#include <vector>

#include "platform/audio.h"
#include "platform/render.h"

namespace {
// Reading a local file never takes this long; a file that makes the library
// spin (a damaged index, an endless run of empty packets) is cut off by it.
constexpr auto kOpenBudget = std::chrono::seconds(10);
constexpr auto kDecodeBudget = std::chrono::seconds(2);
// Packets read for one picture before the file counts as damaged.
constexpr int kMaxPacketsPerFrame = 4096;
constexpr int kMemoryReadChunk = 16384;
constexpr int kMinSampleRate = 1000;
constexpr int kMaxSampleRate = 768000;
constexpr int kMaxAudioChannels = 64;
// Pictures one update may decode while catching up with the clock.
constexpr int kMaxFramesPerUpdate = 256;

std::string AvErrorText(int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return text;
}

// The static initialiser runs once per process; the log level it sets is global to FFmpeg.
void QuietLibraryLog() {
    static const bool once = [] {
        av_log_set_level(AV_LOG_QUIET);
        return true;
    }();
    (void)once;
}
}  // namespace

// Owns all FFmpeg objects of one open video. FFmpeg keeps the address of this struct for its
// callbacks, so it has to stay where it was allocated until FreeDecoder runs.
struct VideoDecoder {
    AVFormatContext* format = nullptr;
    AVIOContext* io = nullptr;  // the memory reader's, else none
    std::vector<uint8_t> memory;
    // Read position in `memory`, kept between 0 and its size by ReadMemory and SeekMemory.
    int64_t memoryPos = 0;
    AVCodecContext* video = nullptr;
    AVCodecContext* audio = nullptr;
    int videoStream = -1;
    int audioStream = -1;
    AVPacket* packet = nullptr;
    AVFrame* frame = nullptr;
    AVFrame* audioFrame = nullptr;
    SwsContext* scaler = nullptr;
    SwrContext* resampler = nullptr;
    VideoInfo info;
    // Timestamp of the stream's start in timeBase units; FrameMs subtracts it so that playback
    // times begin at 0.
    int64_t startPts = 0;
    AVRational timeBase{1, 1000};
    bool haveFrame = false;
    // Set once the file has ended and the decoders were told to give up what they still hold;
    // nothing is read from the file after that until a rewind.
    bool flushed = false;
    int64_t frameTimeMs = 0;
    // Counts from 0, with -1 meaning that no picture has been decoded since opening or rewinding.
    int64_t frameNumber = -1;
    std::deque<int16_t> sound;  // interleaved stereo, at most kVideoAudioQueueFrames frames
    std::vector<int16_t> resampled;
    // Read by InterruptCallback, so it must be renewed before each group of FFmpeg calls that read
    // or seek; an old value would abort them straight away.
    std::chrono::steady_clock::time_point deadline;
};

namespace {
// FFmpeg calls this during input operations and gives up on them when it returns nonzero.
int InterruptCallback(void* opaque) {
    auto* d = static_cast<VideoDecoder*>(opaque);
    return std::chrono::steady_clock::now() > d->deadline ? 1 : 0;
}

int ReadMemory(void* opaque, uint8_t* buffer, int size) {
    auto* d = static_cast<VideoDecoder*>(opaque);
    const int64_t left = static_cast<int64_t>(d->memory.size()) - d->memoryPos;
    // The end must be told as AVERROR_EOF, as FFmpeg does not take a return of 0 for the end of
    // the data.
    if (left <= 0) return AVERROR_EOF;
    const int n = static_cast<int>(std::min<int64_t>(left, size));
    std::memcpy(buffer, d->memory.data() + d->memoryPos, static_cast<size_t>(n));
    d->memoryPos += n;
    return n;
}

int64_t SeekMemory(void* opaque, int64_t offset, int whence) {
    auto* d = static_cast<VideoDecoder*>(opaque);
    const int64_t size = static_cast<int64_t>(d->memory.size());
    // With AVSEEK_SIZE FFmpeg only asks for the total size, and the position must not move.
    if (whence & AVSEEK_SIZE) return size;
    int64_t base = 0;
    // AVSEEK_FORCE is a hint that may be combined with the origin, so it is masked off before the
    // comparison.
    switch (whence & ~AVSEEK_FORCE) {
        case SEEK_SET: base = 0; break;
        case SEEK_CUR: base = d->memoryPos; break;
        case SEEK_END: base = size; break;
        default: return -1;
    }
    // Bounding the offset by the size first keeps the addition from overflowing. With size 100 and
    // position 40, an offset of -50 from the current position passes this test, gives -10 and is
    // refused below with the position unchanged.
    if (offset > size || offset < -size) return -1;
    const int64_t target = base + offset;
    if (target < 0 || target > size) return -1;
    d->memoryPos = target;
    return target;
}

// Copes with a decoder whose opening stopped at any step, since members not yet set are null and
// skipped. The container is closed before the memory reader it reads through, and `memory` goes
// last with the struct.
void FreeDecoder(VideoDecoder* d) {
    if (d->scaler != nullptr) sws_freeContext(d->scaler);
    if (d->resampler != nullptr) swr_free(&d->resampler);
    if (d->frame != nullptr) av_frame_free(&d->frame);
    if (d->audioFrame != nullptr) av_frame_free(&d->audioFrame);
    if (d->packet != nullptr) av_packet_free(&d->packet);
    if (d->video != nullptr) avcodec_free_context(&d->video);
    if (d->audio != nullptr) avcodec_free_context(&d->audio);
    if (d->format != nullptr) avformat_close_input(&d->format);
    if (d->io != nullptr) {
        // The buffer is freed through the reader because FFmpeg may have replaced the one that was
        // first handed over.
        av_freep(&d->io->buffer);
        avio_context_free(&d->io);
    }
    delete d;
}

// Returns false so that a failing check can store its message and leave in one statement; a null
// `error` drops the message.
bool Refuse(std::string* error, const std::string& text) {
    if (error != nullptr) *error = text;
    return false;
}

// Returns a context that the caller must free, or null when no decoder exists or it will not open.
AVCodecContext* OpenCodec(const AVStream* stream) {
    const AVCodec* codec = avcodec_find_decoder(stream->codecpar->codec_id);
    if (codec == nullptr) return nullptr;
    AVCodecContext* ctx = avcodec_alloc_context3(codec);
    if (ctx == nullptr) return nullptr;
    // One thread means FFmpeg starts no decoding threads of its own for this context.
    ctx->thread_count = 1;
    if (avcodec_parameters_to_context(ctx, stream->codecpar) < 0 || avcodec_open2(ctx, codec, nullptr) < 0) {
        avcodec_free_context(&ctx);
        return nullptr;
    }
    return ctx;
}

// Sound is optional: a false here only makes hasAudio false and the video still opens. The members
// of `d` are set after the last step that can fail, so `audio` and `resampler` are either both
// present or both null.
bool OpenAudio(VideoDecoder* d) {
    // Passing the video stream as the related one makes FFmpeg favour sound that belongs to the
    // same programme.
    const int index = av_find_best_stream(d->format, AVMEDIA_TYPE_AUDIO, -1, d->videoStream, nullptr, 0);
    if (index < 0) return false;
    AVCodecContext* ctx = OpenCodec(d->format->streams[index]);
    if (ctx == nullptr) return false;
    if (ctx->sample_rate < kMinSampleRate || ctx->sample_rate > kMaxSampleRate || ctx->ch_layout.nb_channels < 1 ||
        ctx->ch_layout.nb_channels > kMaxAudioChannels) {
        avcodec_free_context(&ctx);
        return false;
    }
    AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
    SwrContext* swr = nullptr;
    // Whatever the source holds is brought to the one form the sound queue uses: 16-bit
    // interleaved stereo at kAudioOutputRate.
    if (swr_alloc_set_opts2(&swr, &stereo, AV_SAMPLE_FMT_S16, kAudioOutputRate, &ctx->ch_layout, ctx->sample_fmt,
                            ctx->sample_rate, 0, nullptr) < 0 ||
        swr_init(swr) < 0) {
        swr_free(&swr);
        avcodec_free_context(&ctx);
        return false;
    }
    d->audio = ctx;
    d->audioStream = index;
    d->resampler = swr;
    return true;
}

// Opens the container already attached to d->format (or a path) and the streams.
bool OpenStreams(VideoDecoder* d, const char* url, std::string* error) {
    // The whitelists must be passed as options to the open call, because the container format is
    // detected there. Entries that FFmpeg did not consume stay in the dictionary, which is freed
    // whether or not the open worked.
    AVDictionary* options = nullptr;
    av_dict_set(&options, "format_whitelist", kVideoFormats, 0);
    av_dict_set(&options, "protocol_whitelist", "file", 0);
    av_dict_set(&options, "max_streams", "32", 0);
    // Limits how much is examined to identify the streams: 1 MiB for probing and 5 seconds of
    // content for the analysis.
    d->format->probesize = 1 << 20;
    d->format->max_analyze_duration = 5 * static_cast<int64_t>(AV_TIME_BASE);
    d->format->interrupt_callback.callback = InterruptCallback;
    d->format->interrupt_callback.opaque = d;
    // One budget covers both opening the container and reading its stream information.
    d->deadline = std::chrono::steady_clock::now() + kOpenBudget;
    // On failure FFmpeg frees the context and sets d->format to null, so FreeDecoder does not free
    // it a second time.
    int rc = avformat_open_input(&d->format, url, nullptr, &options);
    av_dict_free(&options);
    if (rc < 0) return Refuse(error, "cannot open: " + AvErrorText(rc));
    rc = avformat_find_stream_info(d->format, nullptr);
    if (rc < 0) return Refuse(error, "cannot read the streams: " + AvErrorText(rc));
    d->videoStream = av_find_best_stream(d->format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (d->videoStream < 0) return Refuse(error, "no video stream");
    const AVStream* vs = d->format->streams[d->videoStream];
    const int w = vs->codecpar->width, h = vs->codecpar->height;
    // Checked before a decoder is opened and before the player sizes its pixel buffer from these
    // numbers.
    if (w <= 0 || h <= 0 || w > kVideoMaxDimension || h > kVideoMaxDimension) {
        return Refuse(error, "picture size " + std::to_string(w) + " x " + std::to_string(h) + " refused");
    }
    d->video = OpenCodec(vs);
    if (d->video == nullptr) return Refuse(error, "no decoder for the video stream");
    d->timeBase = vs->time_base;
    // An unusable time base falls back to milliseconds, which also keeps the rescaling in FrameMs
    // from dividing by zero.
    if (d->timeBase.num <= 0 || d->timeBase.den <= 0) d->timeBase = AVRational{1, 1000};
    d->startPts = vs->start_time != AV_NOPTS_VALUE ? vs->start_time : 0;
    d->info.width = w;
    d->info.height = h;
    const AVRational rate = av_guess_frame_rate(d->format, const_cast<AVStream*>(vs), nullptr);
    if (rate.num > 0 && rate.den > 0) d->info.framesPerSecond = av_q2d(rate);
    // A rate above 1000 is treated as unknown, and 0 makes the timing code assume 25 pictures per
    // second.
    if (d->info.framesPerSecond > 1000.0) d->info.framesPerSecond = 0;
    if (d->format->duration != AV_NOPTS_VALUE && d->format->duration > 0) {
        // The container counts in microseconds: a duration of 2500000 becomes 2500 ms.
        d->info.durationMs = d->format->duration / (AV_TIME_BASE / 1000);
    }
    d->info.hasAudio = OpenAudio(d);
    d->packet = av_packet_alloc();
    d->frame = av_frame_alloc();
    d->audioFrame = av_frame_alloc();
    if (d->packet == nullptr || d->frame == nullptr || d->audioFrame == nullptr) return Refuse(error, "out of memory");
    return true;
}

// Turns a picture's timestamp into milliseconds from the start of the video. Must be called before
// frameNumber is raised, since the fallback for a missing timestamp uses frameNumber + 1 as the
// number of the current picture: at 25 per second the first gives 0 and the third gives 2 * 1000 /
// 25 = 80 ms.
int64_t FrameMs(const VideoDecoder* d, int64_t pts) {
    if (pts == AV_NOPTS_VALUE) {
        const double fps = d->info.framesPerSecond > 0 ? d->info.framesPerSecond : 25.0;
        return static_cast<int64_t>((d->frameNumber + 1) * 1000.0 / fps);
    }
    // Saturating: the values come from the file.
    const int64_t rel = pts >= d->startPts ? pts - d->startPts : 0;
    // Rounds down, so with a time base of 1/90000 a distance of 3003 gives 33 ms. PASS_MINMAX lets
    // the extreme 64-bit values through unscaled, and the clamp below then brings them into range.
    const int64_t ms = av_rescale_q_rnd(rel, d->timeBase, AVRational{1, 1000},
                                        static_cast<AVRounding>(AV_ROUND_DOWN | AV_ROUND_PASS_MINMAX));
    return std::clamp<int64_t>(ms, 0, INT64_C(1) << 48);
}

// Decodes every frame the audio decoder has ready into the sound queue.
bool DrainAudio(VideoDecoder* d) {
    for (;;) {
        const int rc = avcodec_receive_frame(d->audio, d->audioFrame);
        // Needing more input or having reached the end is the normal way out; only other codes
        // count as failure.
        if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF) return true;
        if (rc < 0) return false;
        const AVFrame* f = d->audioFrame;
        // The resampler was set up for the one input format found at opening, so a frame in
        // another format cannot be passed to it.
        if (f->sample_rate != d->audio->sample_rate || f->ch_layout.nb_channels != d->audio->ch_layout.nb_channels ||
            f->format != d->audio->sample_fmt || f->nb_samples <= 0) {
            av_frame_unref(d->audioFrame);
            continue;  // a change of format mid-stream: that stretch stays silent
        }
        // An upper bound that includes samples the resampler still holds back; swr_convert then
        // tells how many it really wrote. Each frame takes two values, left and right, hence the
        // doubling.
        const int room = swr_get_out_samples(d->resampler, f->nb_samples);
        if (room <= 0) {
            av_frame_unref(d->audioFrame);
            continue;
        }
        d->resampled.resize(static_cast<size_t>(room) * 2);
        uint8_t* out = reinterpret_cast<uint8_t*>(d->resampled.data());
        const int got = swr_convert(d->resampler, &out, room, const_cast<const uint8_t**>(f->extended_data),
                                    f->nb_samples);
        av_frame_unref(d->audioFrame);
        if (got < 0) return false;
        const size_t queued = d->sound.size() / 2;
        // Keeps only what fits under the queue limit and drops the rest of the new sound: with 100
        // frames of space and 1024 converted, 100 stay. The inner min stops the unsigned
        // subtraction from wrapping round.
        const size_t keep = std::min<size_t>(static_cast<size_t>(got), kVideoAudioQueueFrames - std::min(queued, kVideoAudioQueueFrames));
        d->sound.insert(d->sound.end(), d->resampled.begin(), d->resampled.begin() + static_cast<ptrdiff_t>(keep * 2));
    }
}

void ResetResampler(VideoDecoder* d) {
    if (d->resampler == nullptr) return;
    // Closing and initialising again throws away samples held from before the jump but keeps the
    // configured formats.
    swr_close(d->resampler);
    swr_init(d->resampler);
}
}  // namespace

void VideoDecoderDeleter::operator()(VideoDecoder* decoder) const {
    if (decoder != nullptr) FreeDecoder(decoder);
}

VideoDecoderPtr VideoOpenFile(const std::string& path, std::string* error) {
    QuietLibraryLog();
    VideoDecoderPtr d(new VideoDecoder);
    d->format = avformat_alloc_context();
    if (d->format == nullptr) {
        Refuse(error, "out of memory");
        return nullptr;
    }
    // The "file:" prefix keeps a name with a colon from naming another protocol.
    const std::string url = "file:" + path;
    if (!OpenStreams(d.get(), url.c_str(), error)) return nullptr;
    return d;
}

// Copies the data, so the caller's block need not outlive the call.
VideoDecoderPtr VideoOpenMemory(const void* data, size_t size, std::string* error) {
    QuietLibraryLog();
    VideoDecoderPtr d(new VideoDecoder);
    if (size == 0) {
        Refuse(error, "empty file");
        return nullptr;
    }
    d->memory.assign(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + size);
    auto* buffer = static_cast<uint8_t*>(av_malloc(kMemoryReadChunk));
    d->format = avformat_alloc_context();
    if (buffer == nullptr || d->format == nullptr) {
        // The buffer has no owner until the memory reader exists, so both early exits have to free
        // it by hand.
        av_free(buffer);
        Refuse(error, "out of memory");
        return nullptr;
    }
    // Read-only access with seeking, over the private copy. From here on the buffer belongs to
    // d->io.
    d->io = avio_alloc_context(buffer, kMemoryReadChunk, 0, d.get(), ReadMemory, nullptr, SeekMemory);
    if (d->io == nullptr) {
        av_free(buffer);
        Refuse(error, "out of memory");
        return nullptr;
    }
    d->format->pb = d->io;
    // Marks the reader as the caller's own, so closing the container leaves it for FreeDecoder to
    // release.
    d->format->flags |= AVFMT_FLAG_CUSTOM_IO;
    // The empty name is not opened, because the container already has its reader attached.
    if (!OpenStreams(d.get(), "", error)) return nullptr;
    return d;
}

const VideoInfo& VideoGetInfo(const VideoDecoder* decoder) { return decoder->info; }

// Asks the decoder for a finished picture first and reads another packet only when it has none,
// because one packet need not yield one picture. Sound packets met on the way are decoded into the
// queue in the same loop, so the sound advances only as pictures are requested.
VideoDecodeResult VideoDecodeNextFrame(VideoDecoder* d) {
    d->deadline = std::chrono::steady_clock::now() + kDecodeBudget;
    d->haveFrame = false;
    // The previous picture is given up here, so it has to be converted before the next one is
    // requested.
    av_frame_unref(d->frame);
    for (int packets = 0; packets < kMaxPacketsPerFrame; ++packets) {
        int rc = avcodec_receive_frame(d->video, d->frame);
        if (rc == 0) {
            const AVFrame* f = d->frame;
            // The size is checked again for each picture, as a stream may change it after the
            // header was accepted.
            if (f->width <= 0 || f->height <= 0 || f->width > kVideoMaxDimension || f->height > kVideoMaxDimension ||
                f->format < 0 || !sws_isSupportedInput(static_cast<AVPixelFormat>(f->format))) {
                av_frame_unref(d->frame);
                return VideoDecodeResult::kError;
            }
            // The timestamp FFmpeg worked out is preferred, with the raw one as a fallback; this
            // has to come before the counter is raised.
            d->frameTimeMs = FrameMs(d, f->best_effort_timestamp != AV_NOPTS_VALUE ? f->best_effort_timestamp : f->pts);
            ++d->frameNumber;
            d->haveFrame = true;
            return VideoDecodeResult::kFrame;
        }
        if (rc == AVERROR_EOF) return VideoDecodeResult::kEnd;
        if (rc != AVERROR(EAGAIN)) return VideoDecodeResult::kError;
        // After the final flush there is nothing more to feed, so a decoder that still wants input
        // is at its end.
        if (d->flushed) return VideoDecodeResult::kEnd;
        rc = av_read_frame(d->format, d->packet);
        if (rc == AVERROR_EOF) {
            d->flushed = true;
            // A null packet starts draining: the following rounds collect pictures the decoder was
            // holding back, until it reports the end.
            avcodec_send_packet(d->video, nullptr);
            if (d->audio != nullptr) {
                // The sound decoder gets the same treatment, so its last samples reach the queue
                // too.
                avcodec_send_packet(d->audio, nullptr);
                if (!DrainAudio(d)) return VideoDecodeResult::kError;
            }
            continue;
        }
        if (rc < 0) return VideoDecodeResult::kError;
        if (d->packet->stream_index == d->videoStream) {
            rc = avcodec_send_packet(d->video, d->packet);
            av_packet_unref(d->packet);
            if (rc < 0 && rc != AVERROR(EAGAIN)) return VideoDecodeResult::kError;
        } else if (d->audio != nullptr && d->packet->stream_index == d->audioStream) {
            rc = avcodec_send_packet(d->audio, d->packet);
            av_packet_unref(d->packet);
            // Draining after each packet leaves the sound decoder ready to take the next one.
            if ((rc < 0 && rc != AVERROR(EAGAIN)) || !DrainAudio(d)) return VideoDecodeResult::kError;
        } else {
            // Packets of other streams must be released as well, and they count towards the limit
            // of the loop.
            av_packet_unref(d->packet);
        }
    }
    // Reached when the packet limit ran out without a picture.
    return VideoDecodeResult::kError;
}

int64_t VideoFrameTimeMs(const VideoDecoder* decoder) { return decoder->frameTimeMs; }
int64_t VideoFrameNumber(const VideoDecoder* decoder) { return decoder->frameNumber; }

// `out` must hold info.height rows of `pitch` bytes, and a pitch narrower than a row is refused.
// The picture stays in the decoder, so it can be converted more than once.
bool VideoConvertFrame(VideoDecoder* d, uint32_t* out, int pitch) {
    if (!d->haveFrame || out == nullptr || pitch < d->info.width * 4) return false;
    const AVFrame* f = d->frame;
    // The scaler is rebuilt only when the source size or format changes. The output always has the
    // size announced at opening, so a change in mid-stream cannot outgrow the caller's buffer.
    d->scaler = sws_getCachedContext(d->scaler, f->width, f->height, static_cast<AVPixelFormat>(f->format),
                                     d->info.width, d->info.height, AV_PIX_FMT_BGRA, SWS_BILINEAR, nullptr, nullptr,
                                     nullptr);
    if (d->scaler == nullptr) return false;
    uint8_t* planes[4] = {reinterpret_cast<uint8_t*>(out), nullptr, nullptr, nullptr};
    int strides[4] = {pitch, 0, 0, 0};
    if (sws_scale(d->scaler, f->data, f->linesize, 0, f->height, planes, strides) != d->info.height) return false;
    // A picture is opaque whatever alpha its source carried.
    for (int y = 0; y < d->info.height; ++y) {
        uint32_t* row = reinterpret_cast<uint32_t*>(reinterpret_cast<uint8_t*>(out) + static_cast<ptrdiff_t>(y) * pitch);
        // Sets the top byte of each pixel, which is the alpha byte on a little-endian machine with
        // BGRA byte order.
        for (int x = 0; x < d->info.width; ++x) row[x] |= 0xFF000000u;
    }
    return true;
}

// Counts are in stereo frames, so `out` needs room for maxFrames * 2 values. Returns fewer when
// the queue holds less, and what was taken leaves the queue.
size_t VideoTakeAudio(VideoDecoder* d, int16_t* out, size_t maxFrames) {
    const size_t n = std::min(maxFrames, d->sound.size() / 2);
    std::copy(d->sound.begin(), d->sound.begin() + static_cast<ptrdiff_t>(n * 2), out);
    d->sound.erase(d->sound.begin(), d->sound.begin() + static_cast<ptrdiff_t>(n * 2));
    return n;
}

size_t VideoQueuedAudioFrames(const VideoDecoder* d) { return d->sound.size() / 2; }

bool VideoRewind(VideoDecoder* d) {
    d->deadline = std::chrono::steady_clock::now() + kDecodeBudget;
    int rc = av_seek_frame(d->format, d->videoStream, d->startPts, AVSEEK_FLAG_BACKWARD);
    // If seeking on the video stream fails, this asks the container as a whole for any position at
    // or before 0.
    if (rc < 0) rc = avformat_seek_file(d->format, -1, INT64_MIN, 0, 0, AVSEEK_FLAG_BACKWARD);
    // Nothing has been reset yet at this point, so a failed seek leaves the decoder's own state as
    // it was.
    if (rc < 0) return false;
    // Drops pictures from before the jump and also ends the draining state, without which a
    // decoder that had reached its end would accept no more packets.
    avcodec_flush_buffers(d->video);
    if (d->audio != nullptr) avcodec_flush_buffers(d->audio);
    ResetResampler(d);
    d->sound.clear();
    av_frame_unref(d->frame);
    d->haveFrame = false;
    d->flushed = false;
    d->frameNumber = -1;
    d->frameTimeMs = 0;
    return true;
}

// --- Player -------------------------------------------------------------------------

struct VideoPlayer {
    VideoDecoderPtr decoder;
    std::vector<uint32_t> pixels;
    // Number of the picture now in `pixels`, or -1 while none has been converted since the start
    // or a rewind.
    int64_t shown = -1;
    int64_t shownTimeMs = 0;
    bool pending = false;  // the decoder holds a frame not yet due
    bool decodedToEnd = false;
    bool failed = false;
    bool completePosted = false;
    bool running = false;
    uint32_t runStart = 0;
    // Position gathered up to the last pause; while running, the time since runStart is added on
    // top.
    int64_t basePositionMs = 0;
    std::deque<int> events;
    AudioStreamPtr stream;
    std::vector<int16_t> chunk;
    int32_t volume = 0;
    SDL_Texture* texture = nullptr;
    // The renderer the texture was created with, compared with the current one before the texture
    // is used or destroyed.
    SDL_Renderer* textureOwner = nullptr;
    // The pixels have changed since they were last uploaded to the texture.
    bool textureDirty = false;
};

void VideoPlayerDeleter::operator()(VideoPlayer* player) const {
    if (player == nullptr) return;
    // A renderer that was replaced took its textures with it.
    if (player->texture != nullptr && player->textureOwner == RenderHandle()) SDL_DestroyTexture(player->texture);
    delete player;
}

// Takes over the decoder. A null one gives a null player, which is how VideoPlayerOpen passes on a
// failed open. The pixels start as opaque black.
VideoPlayerPtr VideoPlayerFromDecoder(VideoDecoderPtr decoder) {
    if (!decoder) return nullptr;
    VideoPlayerPtr p(new VideoPlayer);
    p->decoder = std::move(decoder);
    const VideoInfo& info = p->decoder->info;
    p->pixels.assign(static_cast<size_t>(info.width) * static_cast<size_t>(info.height), 0xFF000000u);
    // Decided once: a player made while audio is closed stays silent for its whole life.
    if (info.hasAudio && AudioIsOpen()) p->stream = AudioCreateStream(kAudioOutputRate);
    return p;
}

VideoPlayerPtr VideoPlayerOpen(const std::string& path, std::string* error) {
    return VideoPlayerFromDecoder(VideoOpenFile(path, error));
}

const VideoInfo& VideoPlayerInfo(const VideoPlayer* player) { return player->decoder->info; }

int64_t VideoPlayerPositionMs(const VideoPlayer* p, uint32_t nowMs) {
    if (!p->running) return p->basePositionMs;
    // The 32-bit subtraction survives a wrap of the clock: started at 0xFFFFFF00 and asked at
    // 0x100, it gives 512 ms. One uninterrupted run must stay below 2^32 ms, about 49 days.
    return p->basePositionMs + static_cast<uint32_t>(nowMs - p->runStart);
}

void VideoPlayerRun(VideoPlayer* p, uint32_t nowMs) {
    // A second call must not move runStart, or the time already played would be lost.
    if (p->running) return;
    p->running = true;
    p->runStart = nowMs;
    if (p->stream) AudioStreamPlay(p->stream.get(), true);
}

void VideoPlayerPause(VideoPlayer* p, uint32_t nowMs) {
    if (!p->running) return;
    // The position must be taken while `running` is still true; afterwards the elapsed part would
    // no longer be counted.
    p->basePositionMs = VideoPlayerPositionMs(p, nowMs);
    p->running = false;
    if (p->stream) AudioStreamPlay(p->stream.get(), false);
}

// Pauses at the current position and empties the audio stream. It does not go back to the start;
// VideoPlayerRewind does that.
void VideoPlayerStop(VideoPlayer* p, uint32_t nowMs) {
    VideoPlayerPause(p, nowMs);
    if (p->stream) AudioStreamClear(p->stream.get());
}

// Returns to the start and leaves the player stopped, so VideoPlayerRun has to follow. With
// `shown` at -1 the next update shows the first picture at once. Events not yet taken remain
// queued, and a failure is permanent: `failed` is never cleared.
bool VideoPlayerRewind(VideoPlayer* p) {
    p->running = false;
    p->basePositionMs = 0;
    p->pending = false;
    p->decodedToEnd = false;
    p->completePosted = false;
    p->shown = -1;
    p->shownTimeMs = 0;
    if (p->stream) {
        AudioStreamPlay(p->stream.get(), false);
        AudioStreamClear(p->stream.get());
    }
    if (p->failed) return false;
    if (!VideoRewind(p->decoder.get())) {
        p->failed = true;
        return false;
    }
    return true;
}

// Brings picture and sound up to the position at nowMs, and has to be called regularly. At 25
// pictures per second and a position of 100 ms, the pictures for 0, 40 and 80 ms are converted in
// turn, and the one for 120 ms waits as `pending` for a later call.
void VideoPlayerUpdate(VideoPlayer* p, uint32_t nowMs) {
    VideoDecoder* d = p->decoder.get();
    const int64_t target = VideoPlayerPositionMs(p, nowMs);
    // If the limit is reached first, the next update goes on catching up from there.
    for (int n = 0; n < kMaxFramesPerUpdate && !p->failed && !p->decodedToEnd; ++n) {
        if (!p->pending) {
            const VideoDecodeResult r = VideoDecodeNextFrame(d);
            if (r == VideoDecodeResult::kEnd) {
                p->decodedToEnd = true;
                break;
            }
            if (r == VideoDecodeResult::kError) {
                p->failed = true;
                // Posted once, since `failed` keeps this loop from running again.
                p->events.push_back(kVideoEventErrorAbort);
                break;
            }
            p->pending = true;
        }
        // The first picture shows at once; later ones when their time comes.
        if (p->shown >= 0 && VideoFrameTimeMs(d) > target) break;
        // Cleared before the conversion, so a picture that cannot be converted is skipped and the
        // earlier one stays visible.
        p->pending = false;
        if (VideoConvertFrame(d, p->pixels.data(), d->info.width * 4)) {
            p->shown = VideoFrameNumber(d);
            p->shownTimeMs = VideoFrameTimeMs(d);
            p->textureDirty = true;
        }
    }
    // The end is announced only after the last picture has had its own display time: shown at 960
    // ms with 25 per second, completion comes at 1000 ms. While paused the position stands still,
    // so the event waits as well.
    if (p->decodedToEnd && !p->completePosted) {
        const double fps = d->info.framesPerSecond > 0 ? d->info.framesPerSecond : 25.0;
        const int64_t end = p->shownTimeMs + static_cast<int64_t>(1000.0 / fps);
        if (target >= end) {
            p->completePosted = true;
            p->events.push_back(kVideoEventComplete);
        }
    }
    // The sound decoded so far goes to the mixer as far as its ring has room;
    // without a stream it is dropped.
    if (!p->stream) {
        d->sound.clear();
        return;
    }
    const size_t room = AudioStreamCapacity(p->stream.get()) - AudioStreamQueued(p->stream.get());
    // Sound that does not fit stays in the decoder's queue for the next update.
    const size_t n = std::min(room, VideoQueuedAudioFrames(d));
    if (n == 0) return;
    p->chunk.resize(n * 2);
    VideoTakeAudio(d, p->chunk.data(), n);
    AudioStreamWrite(p->stream.get(), p->chunk.data(), n);
}

// Hands out events oldest first, one per call; `event` is left untouched when there is none.
bool VideoPlayerTakeEvent(VideoPlayer* p, int* event) {
    if (p->events.empty()) return false;
    *event = p->events.front();
    p->events.pop_front();
    return true;
}

int64_t VideoPlayerShownFrame(const VideoPlayer* p) { return p->shown; }
const uint32_t* VideoPlayerPixels(const VideoPlayer* p) { return p->shown >= 0 ? p->pixels.data() : nullptr; }

// `right` and `bottom` lie just outside the target: 10 to 330 is 320 wide. The picture is
// stretched to fill the rectangle whatever its proportions.
bool VideoPlayerDraw(VideoPlayer* p, int left, int top, int right, int bottom) {
    SDL_Renderer* renderer = RenderHandle();
    if (renderer == nullptr || p->shown < 0 || right <= left || bottom <= top) return false;
    const VideoInfo& info = p->decoder->info;
    if (p->texture == nullptr || p->textureOwner != renderer) {
        p->texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, info.width,
                                       info.height);
        p->textureOwner = renderer;
        // A new texture has no content, so the pixels must be uploaded even if they were already
        // sent to the old one.
        p->textureDirty = true;
        if (p->texture == nullptr) return false;
        SDL_SetTextureBlendMode(p->texture, SDL_BLENDMODE_NONE);
        SDL_SetTextureScaleMode(p->texture, SDL_ScaleModeLinear);
    }
    if (p->textureDirty) {
        // On failure the flag stays set, and the next draw tries the upload again.
        if (SDL_UpdateTexture(p->texture, nullptr, p->pixels.data(), info.width * 4) != 0) return false;
        p->textureDirty = false;
    }
    const SDL_Rect dst{left, top, right - left, bottom - top};
    return SDL_RenderCopy(renderer, p->texture, nullptr, &dst) == 0;
}

void VideoPlayerSetVolume(VideoPlayer* p, int32_t volume) {
    // The clamped value is kept even when there is no stream to apply it to.
    p->volume = std::clamp(volume, kAudioVolumeMin, kAudioVolumeMax);
    if (p->stream) AudioStreamSetVolume(p->stream.get(), p->volume);
}
