// Video files are outside input (the Videos folder can be overridden): open
// and decode must refuse or end every damaged file without reading outside
// it, in bounded time. Decoding stops after a few frames.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/video.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    VideoDecoderPtr d = VideoOpenMemory(data, size, nullptr);
    if (!d) return 0;
    const VideoInfo& info = VideoGetInfo(d.get());
    if (info.width <= 0 || info.height <= 0 || info.width > kVideoMaxDimension || info.height > kVideoMaxDimension) {
        __builtin_trap();  // an accepted file has a usable picture size
    }
    std::vector<uint32_t> pixels(static_cast<size_t>(info.width) * static_cast<size_t>(info.height));
    std::vector<int16_t> sound(2 * 4096);
    for (int frame = 0; frame < 8; ++frame) {
        if (VideoDecodeNextFrame(d.get()) != VideoDecodeResult::kFrame) break;
        VideoConvertFrame(d.get(), pixels.data(), info.width * 4);
        VideoTakeAudio(d.get(), sound.data(), 4096);
        if (VideoQueuedAudioFrames(d.get()) > kVideoAudioQueueFrames) __builtin_trap();
    }
    VideoRewind(d.get());
    VideoDecodeNextFrame(d.get());
    return 0;
}
