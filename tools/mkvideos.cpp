// Writes the demo data set's videos: ASF files with WMV2 pictures and WMA2
// sound, encoded with the same FFmpeg libraries the game decodes with.
//
//   mkvideos <Videos folder>
//
// Each video shows the band pattern of tools/writers/DemoVideos.h (frame n's
// number in binary, one band per bit) and plays a steady tone of its own
// pitch. The encoders run bit-exact, so every build writes the same bytes.
extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
}

#include <cmath>
#include <cstdio>
#include <string>

#include "writers/DemoVideos.h"

namespace {
constexpr double kPi = 3.14159265358979323846;
constexpr int kSampleRate = 22050;

// Owns everything opened for one output file, so each early return in WriteVideo releases it
// through the destructor. FFmpeg's free functions accept null members, which covers a Writer that
// was only partly set up. The two streams belong to `out` and go with it, so they are not freed
// here.
struct Writer {
    AVFormatContext* out = nullptr;
    AVCodecContext* video = nullptr;
    AVCodecContext* audio = nullptr;
    AVStream* videoStream = nullptr;
    AVStream* audioStream = nullptr;
    AVFrame* picture = nullptr;
    AVFrame* sound = nullptr;
    AVPacket* packet = nullptr;
    ~Writer() {
        av_packet_free(&packet);
        av_frame_free(&picture);
        av_frame_free(&sound);
        avcodec_free_context(&video);
        avcodec_free_context(&audio);
        if (out != nullptr) {
            // The I/O handle is closed, which also flushes it, while `out` still exists, since the
            // pointer to it lives inside that context.
            if (out->pb != nullptr) avio_closep(&out->pb);
            avformat_free_context(out);
        }
    }
};

// Returns false so that callers can report and give up in one statement.
bool Fail(const std::string& what) {
    std::fprintf(stderr, "mkvideos: %s\n", what.c_str());
    return false;
}

// Sends one frame (none: the flush) and writes every packet that comes out.
bool Encode(Writer& w, AVCodecContext* ctx, AVStream* stream, AVFrame* frame) {
    if (avcodec_send_frame(ctx, frame) < 0) return Fail("encoder refused a frame");
    // One frame may yield no packet or several. EAGAIN means the encoder wants more input and EOF
    // that a flush is complete, so both end the loop as success.
    for (;;) {
        const int rc = avcodec_receive_packet(ctx, w.packet);
        if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF) return true;
        if (rc < 0) return Fail("encoding failed");
        // The encoder counts in its own ticks, while the muxer may have picked another time base
        // when the header was written. With a millisecond stream, sound pts 22050 becomes 1000.
        av_packet_rescale_ts(w.packet, ctx->time_base, stream->time_base);
        w.packet->stream_index = stream->index;
        // This call takes over the packet's data and leaves the packet blank, so `w.packet` can be
        // reused without an unref.
        if (av_interleaved_write_frame(w.out, w.packet) < 0) return Fail("writing failed");
    }
}

// The RGB of frame n at column x, turned into the encoder's YUV 4:2:0.
void FillPicture(const DemoVideo& v, int n, AVFrame* f) {
    // The encoder may still hold a reference to the previous picture's buffer; this gives the
    // frame its own before it is overwritten.
    av_frame_make_writable(f);
    const int bandWidth = v.width / kDemoVideoBands;
    for (int y = 0; y < v.height; ++y) {
        for (int x = 0; x < v.width; ++x) {
            // Columns left over by the integer division join the last band. The width must be at
            // least kDemoVideoBands, or bandWidth would be zero.
            const int band = std::min(x / bandWidth, kDemoVideoBands - 1);
            // Band 0 is the lowest bit, at the left: frame 5 (binary 101) lights bands 0 and 2.
            const bool on = (n >> band) & 1;
            const double r = on ? v.red : kDemoVideoDark, g = on ? v.green : kDemoVideoDark,
                         b = on ? v.blue : kDemoVideoDark;
            // Limited-range BT.601: black gives 16 and white 16 + 219 = 235.
            const double luma = 16 + (65.481 * r + 128.553 * g + 24.966 * b) / 255.0;
            f->data[0][y * f->linesize[0] + x] = static_cast<uint8_t>(std::lround(luma));
            // Chroma has half the resolution each way, so each 2 x 2 block takes the colour of its
            // top-left pixel. The weights of each chroma sum to zero, so greys give 128.
            if ((x & 1) == 0 && (y & 1) == 0) {
                const double cb = 128 + (-37.797 * r - 74.203 * g + 112.0 * b) / 255.0;
                const double cr = 128 + (112.0 * r - 93.786 * g - 18.214 * b) / 255.0;
                f->data[1][(y / 2) * f->linesize[1] + x / 2] = static_cast<uint8_t>(std::lround(cb));
                f->data[2][(y / 2) * f->linesize[2] + x / 2] = static_cast<uint8_t>(std::lround(cr));
            }
        }
    }
    f->pts = n;
}

// Sets up muxer and encoders, writes the header, feeds pictures and sound by time, then flushes
// and writes the trailer. On false a partial file may remain at `path`; the caller removes it.
bool WriteVideo(const DemoVideo& v, const std::string& path) {
    Writer w;
    // The format is named outright because the caller's path ends in ".tmp", which tells FFmpeg
    // nothing.
    if (avformat_alloc_output_context2(&w.out, nullptr, "asf", path.c_str()) < 0 || w.out == nullptr) {
        return Fail("no ASF writer");
    }
    w.out->flags |= AVFMT_FLAG_BITEXACT;
    const AVCodec* vcodec = avcodec_find_encoder(AV_CODEC_ID_WMV2);
    const AVCodec* acodec = avcodec_find_encoder(AV_CODEC_ID_WMAV2);
    if (vcodec == nullptr || acodec == nullptr) return Fail("no WMV2 or WMA2 encoder");

    w.videoStream = avformat_new_stream(w.out, nullptr);
    w.audioStream = avformat_new_stream(w.out, nullptr);
    w.video = avcodec_alloc_context3(vcodec);
    w.audio = avcodec_alloc_context3(acodec);
    if (w.videoStream == nullptr || w.audioStream == nullptr || w.video == nullptr || w.audio == nullptr) {
        return Fail("out of memory");
    }
    w.video->width = v.width;
    w.video->height = v.height;
    w.video->time_base = AVRational{1, kDemoVideoFps};
    w.video->framerate = AVRational{kDemoVideoFps, 1};
    w.video->pix_fmt = AV_PIX_FMT_YUV420P;
    w.video->gop_size = 12;
    w.video->bit_rate = 2000000;
    w.video->qmin = 2;
    w.video->qmax = 8;
    w.video->flags |= AV_CODEC_FLAG_BITEXACT;
    w.video->thread_count = 1;
    w.audio->sample_rate = kSampleRate;
    w.audio->ch_layout = AV_CHANNEL_LAYOUT_STEREO;
    w.audio->sample_fmt = acodec->sample_fmts != nullptr ? acodec->sample_fmts[0] : AV_SAMPLE_FMT_FLTP;
    w.audio->bit_rate = 64000;
    w.audio->time_base = AVRational{1, kSampleRate};
    w.audio->flags |= AV_CODEC_FLAG_BITEXACT;
    // Must be set before avcodec_open2, which is when the encoder produces its global header.
    if (w.out->oformat->flags & AVFMT_GLOBALHEADER) {
        w.video->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        w.audio->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    }
    if (avcodec_open2(w.video, vcodec, nullptr) < 0) return Fail("cannot open the WMV2 encoder");
    if (avcodec_open2(w.audio, acodec, nullptr) < 0) return Fail("cannot open the WMA2 encoder");
    // The sample loop below writes planar floats, so any other format would be filled wrongly.
    if (w.audio->sample_fmt != AV_SAMPLE_FMT_FLTP) return Fail("unexpected sound format");
    // Copied only after opening, so that the extradata the encoders produced reaches the file
    // header.
    avcodec_parameters_from_context(w.videoStream->codecpar, w.video);
    avcodec_parameters_from_context(w.audioStream->codecpar, w.audio);
    w.videoStream->time_base = w.video->time_base;
    w.audioStream->time_base = w.audio->time_base;

    if (avio_open(&w.out->pb, path.c_str(), AVIO_FLAG_WRITE) < 0) return Fail("cannot create " + path);
    if (avformat_write_header(w.out, nullptr) < 0) return Fail("cannot write the header of " + path);

    w.packet = av_packet_alloc();
    w.picture = av_frame_alloc();
    w.sound = av_frame_alloc();
    w.picture->format = AV_PIX_FMT_YUV420P;
    w.picture->width = v.width;
    w.picture->height = v.height;
    w.sound->format = w.audio->sample_fmt;
    w.sound->ch_layout = w.audio->ch_layout;
    w.sound->sample_rate = kSampleRate;
    // Known only once the encoder is open; zero means it accepts blocks of any size.
    w.sound->nb_samples = w.audio->frame_size > 0 ? w.audio->frame_size : 1024;
    if (av_frame_get_buffer(w.picture, 0) < 0 || av_frame_get_buffer(w.sound, 0) < 0) return Fail("out of memory");

    const int64_t totalSamples = static_cast<int64_t>(v.frames) * kSampleRate / kDemoVideoFps;
    int64_t sample = 0;
    int frame = 0;
    // Pictures and sound in time order, so the file interleaves them.
    while (frame < v.frames || sample < totalSamples) {
        // Compares frame / fps with sample / rate, cross-multiplied to stay in integers. Ties go
        // to sound, so sound comes first. At 25 pictures a second with 2048 samples written, frame
        // 2 goes out (44100 < 51200) and frame 3 (66150) waits.
        const bool pictureNext =
            frame < v.frames && (sample >= totalSamples ||
                                 static_cast<int64_t>(frame) * kSampleRate < sample * kDemoVideoFps);
        if (pictureNext) {
            FillPicture(v, frame, w.picture);
            if (!Encode(w, w.video, w.videoStream, w.picture)) return false;
            ++frame;
            continue;
        }
        av_frame_make_writable(w.sound);
        for (int i = 0; i < w.sound->nb_samples; ++i) {
            const double t = static_cast<double>(sample + i) / kSampleRate;
            // Time runs on from the total sample count, so the tone has no jump between blocks.
            // The last block is padded with silence past totalSamples.
            const float s = sample + i < totalSamples ? static_cast<float>(0.5 * std::sin(2 * kPi * v.toneHz * t)) : 0.0f;
            reinterpret_cast<float*>(w.sound->data[0])[i] = s;
            reinterpret_cast<float*>(w.sound->data[1])[i] = s;
        }
        w.sound->pts = sample;
        if (!Encode(w, w.audio, w.audioStream, w.sound)) return false;
        sample += w.sound->nb_samples;
    }
    // Both encoders may hold back packets; these must be drained before the trailer closes the
    // file.
    if (!Encode(w, w.video, w.videoStream, nullptr) || !Encode(w, w.audio, w.audioStream, nullptr)) return false;
    if (av_write_trailer(w.out) < 0) return Fail("cannot finish " + path);
    return true;
}
}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <Videos folder>\n", argv[0]);
        return 2;
    }
    const std::string dir = argv[1];
    for (const DemoVideo& v : kDemoVideos) {
        const std::string path = dir + "/" + v.name;
        // The video gets its final name only once complete, so a failed run leaves no half-written
        // file under it. WriteVideo's Writer has closed the file by the time it is renamed or
        // removed.
        const std::string temp = path + ".tmp";
        if (!WriteVideo(v, temp)) {
            std::remove(temp.c_str());
            return 1;
        }
        if (std::rename(temp.c_str(), path.c_str()) != 0) {
            std::fprintf(stderr, "mkvideos: cannot rename %s\n", temp.c_str());
            return 1;
        }
    }
    return 0;
}
