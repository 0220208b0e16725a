// Writes the demo data set's sound banks from synthesised sounds: tones, noise
// bursts and envelopes, all from fixed seeds so that every build gives the same bytes.
//
//   mksounds <LocalFX folder> <nation code>...
//
// Writes Sound.sfx (effects 0..103), Music.sfx (tracks 0..9), DefaultVox.sfx
// (8 voices) and <code>Vox.sfx for each nation (110 voices, enough to be used
// in place of the default bank).
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "sound/SoundBankFormat.h"
#include "platform/paths.h"

namespace {
// Synthesises mono sounds and writes them as sound banks. Each sound starts as a silent Signal;
// the tone and noise helpers add their output into it, while voices compute their samples
// directly. Encode then clips the sum and turns it into PCM bytes, and WriteBank packs a list of
// encoded sounds into one file. A sound's place in its list is its id, so the loops in main must
// push them in order. The three common banks come first, then one voice bank per code, and the
// first failure ends the run.
constexpr double kPi = 3.14159265358979323846;

// A linear congruential generator on wrapping 32-bit arithmetic. The seed multiplier is odd, so
// different seeds always give different starting states.
struct Noise {
    uint32_t state;
    explicit Noise(uint32_t seed) : state(seed * 2654435761u + 1u) {}
    // -1..1
    double Next() {
        state = state * 1664525u + 1013904223u;
        // Drops the low 8 bits, the least random ones in such a generator, and scales the
        // remaining 24 to -1 up to just below 1.
        return static_cast<double>(state >> 8) / 8388608.0 - 1.0;
    }
};

// A mono signal in -1..1 at a sample rate.
struct Signal {
    int rate;
    // Sounds are summed here, so values may pass the -1..1 range until Encode clips them.
    std::vector<double> v;
};

// The length is cut to whole samples: 0.35 s at 22050 Hz is 7717.5, giving 7717.
Signal Silence(int rate, double seconds) { return Signal{rate, std::vector<double>(static_cast<size_t>(rate * seconds), 0.0)}; }

// Attack and release in seconds, linear; the rest holds.
double Envelope(size_t i, size_t n, int rate, double attack, double release) {
    double t = static_cast<double>(i) / rate;
    // Needs i <= n, since the subtraction is unsigned and would wrap to a huge value.
    double left = static_cast<double>(n - i) / rate;
    double a = attack > 0 ? std::min(1.0, t / attack) : 1.0;
    double r = release > 0 ? std::min(1.0, left / release) : 1.0;
    return a * r;
}

// Mixes a tone into the signal. The sweep is in octaves over the whole tone: 55 Hz with a sweep of
// -1 ends near 27.5 Hz. A tone running past the end of the signal is cut there, without its
// release, because the envelope uses the full length.
void AddTone(Signal* s, double start, double seconds, double freq, double level, int wave, double attack,
             double release, double sweep = 0.0) {
    size_t first = static_cast<size_t>(start * s->rate);
    size_t n = static_cast<size_t>(seconds * s->rate);
    double phase = 0;
    for (size_t i = 0; i < n && first + i < s->v.size(); ++i) {
        double t = static_cast<double>(i) / s->rate;
        double f = freq * std::pow(2.0, sweep * t / seconds);
        // Summing the phase step by step, in cycles, keeps the wave continuous while the frequency
        // changes; the wave shapes below rely on it staying in 0..1.
        phase += f / s->rate;
        phase -= std::floor(phase);
        double x = 0;
        switch (wave) {
            case 0: x = std::sin(2 * kPi * phase); break;           // sine
            case 1: x = phase < 0.5 ? 0.6 : -0.6; break;            // square
            default: x = (2 * phase - 1) * 0.7; break;              // saw
        }
        s->v[first + i] += x * level * Envelope(i, n, s->rate, attack, release);
    }
}

// Noise through a one-pole low-pass (cutoff as a 0..1 smoothing factor), with
// an exponential decay of `decay` per second.
void AddNoise(Signal* s, double start, double seconds, double level, double smoothing, double decay, uint32_t seed) {
    Noise noise(seed);
    size_t first = static_cast<size_t>(start * s->rate);
    size_t n = static_cast<size_t>(seconds * s->rate);
    double y = 0;
    for (size_t i = 0; i < n && first + i < s->v.size(); ++i) {
        // A smoothing of 1 passes the noise unchanged; smaller values follow it more slowly and
        // sound duller.
        y += (noise.Next() - y) * smoothing;
        double t = static_cast<double>(i) / s->rate;
        // The short fades at both ends prevent clicks where the decay alone would leave the noise
        // audible, above all with a decay of 0.
        s->v[first + i] += y * level * std::exp(-decay * t) * Envelope(i, n, s->rate, 0.002, 0.01);
    }
}

// Bits must be 8 or 16: every value other than 8 produces two bytes a sample.
SoundBankSource Encode(const Signal& s, int bits) {
    SoundBankSource out;
    out.format = MakePcmFormat(1, static_cast<uint32_t>(s.rate), static_cast<uint16_t>(bits));
    for (double x : s.v) {
        // Without the clamp a loud sample would wrap: 1.2 in 8 bits becomes 152 + 128 = 280,
        // stored as 24.
        double c = std::max(-1.0, std::min(1.0, x));
        if (bits == 8) {
            // 8-bit PCM is unsigned with silence at 128, so the result lies in 1..255.
            out.samples.push_back(static_cast<uint8_t>(std::lround(c * 127.0) + 128));
        } else {
            int16_t v = static_cast<int16_t>(std::lround(c * 32000.0));
            // 16-bit PCM is signed and stored low byte first.
            out.samples.push_back(static_cast<uint8_t>(v & 0xFF));
            out.samples.push_back(static_cast<uint8_t>((v >> 8) & 0xFF));
        }
    }
    return out;
}

// Effects: 0..72 battle noises, 73..83 and 91 the interface, 84..98 ambience;
// 100..103 more battle noises ('f' 102 and 'g' 103 start the strategic strikes).
SoundBankSource Effect(int id) {
    const int rate = 22050;
    if (id >= 73 && id <= 83) {
        Signal s = Silence(rate, 0.12);
        AddTone(&s, 0, 0.12, 600.0 + 90.0 * (id - 73), 0.5, 0, 0.003, 0.06);
        // A second, higher note overlaps the first and ends with it: id 76 plays 870 Hz, then adds
        // 1080 Hz from 0.05 s.
        if (id == 76 || id == 78) AddTone(&s, 0.05, 0.07, 900.0 + 60.0 * (id - 73), 0.4, 0, 0.003, 0.04);
        return Encode(s, 16);
    }
    if (id >= 84 && id <= 98) {
        Signal s = Silence(rate, 0.8);
        if (id % 3 == 0) {
            // Three rising chirps; id 84 starts each at 3000 Hz.
            for (int k = 0; k < 3; ++k) AddTone(&s, 0.1 + 0.2 * k, 0.12, 2400.0 + 150.0 * (id % 5), 0.25, 0, 0.01, 0.05, 0.6);
        } else if (id % 3 == 1) {
            AddNoise(&s, 0, 0.8, 0.2, 0.03, 1.0, static_cast<uint32_t>(id));
        } else {
            AddNoise(&s, 0.2, 0.5, 0.35, 0.2, 8.0, static_cast<uint32_t>(id));
        }
        return Encode(s, 16);
    }
    if (id == 91 || id == 99) {
        Signal s = Silence(rate, 0.2);
        AddTone(&s, 0, 0.2, 440.0, 0.4, 1, 0.005, 0.08, 1.0);
        return Encode(s, 16);
    }
    // Battle: rifle cracks, bursts, explosions and engines, by id.
    switch (id % 4) {
        case 0: {
            Signal s = Silence(rate, 0.35);
            AddNoise(&s, 0, 0.35, 0.9, 0.7, 18.0, static_cast<uint32_t>(id + 100));
            return Encode(s, 16);
        }
        case 1: {
            Signal s = Silence(rate, 0.6);
            // Five shots 0.11 s apart, each 0.1 s long, so they never overlap. Multiplying by 7
            // leaves room for five seeds per id without sharing any between ids.
            for (int k = 0; k < 5; ++k) AddNoise(&s, 0.11 * k, 0.1, 0.7, 0.6, 30.0, static_cast<uint32_t>(id * 7 + k));
            return Encode(s, 16);
        }
        case 2: {
            Signal s = Silence(rate, 1.2);
            AddNoise(&s, 0, 1.2, 1.0, 0.05, 3.5, static_cast<uint32_t>(id + 300));
            AddTone(&s, 0, 0.5, 55.0, 0.5, 0, 0.005, 0.3, -1.0);
            return Encode(s, 16);
        }
        default: {
            Signal s = Silence(rate, 1.0);
            AddTone(&s, 0, 1.0, 45.0 + id, 0.4, 2, 0.1, 0.2);
            AddNoise(&s, 0, 1.0, 0.15, 0.1, 0.0, static_cast<uint32_t>(id + 500));
            return Encode(s, 16);
        }
    }
}

// Music: short looping tunes (11,025 Hz, 16-bit), a different scale step per track.
SoundBankSource Music(int track) {
    const int rate = 11025;
    const double beat = 0.25;
    const int notes = 24;
    Signal s = Silence(rate, beat * notes);
    static const int kSteps[8] = {0, 4, 7, 12, 7, 4, 2, 5};
    // The root climbs a semitone per track and repeats after seven; track 7 shares track 0's root
    // but enters the step pattern at another point.
    double root = 110.0 * std::pow(2.0, (track % 7) / 12.0);
    for (int n = 0; n < notes; ++n) {
        // The middle eight notes move up five semitones: in track 0, note 0 is 220 Hz and note 8
        // about 293.7 Hz.
        int step = kSteps[(n + track) % 8] + (n / 8 == 1 ? 5 : 0);
        double f = root * 2 * std::pow(2.0, step / 12.0);
        AddTone(&s, n * beat, beat, f, 0.25, 0, 0.01, 0.08);
        // A bass note an octave below the melody's base holds for four beats, ending as the next
        // begins; the last ends exactly with the signal.
        if (n % 4 == 0) AddTone(&s, n * beat, beat * 4, root, 0.2, 2, 0.02, 0.2);
    }
    return Encode(s, 16);
}

// A voice: a buzz with two vowel-like resonances and syllables (11,025 Hz, 8-bit).
SoundBankSource Voice(int id, double pitch, uint32_t seed) {
    const int rate = 11025;
    Noise noise(seed + static_cast<uint32_t>(id));
    // One to three syllables by id: id 4 has two and lasts 0.37 s.
    const int syllables = 1 + id % 3;
    const double syllable = 0.16;
    Signal s = Silence(rate, syllables * syllable + 0.05);
    size_t n = s.v.size();
    double phase = 0;
    // The generator is used only for these two resonances, 500..800 Hz and 1200..2100 Hz, so seed
    // plus id fixes the timbre.
    double f1 = 500 + 300 * ((noise.Next() + 1) / 2);
    double f2 = 1200 + 900 * ((noise.Next() + 1) / 2);
    double y1 = 0, y1b = 0, y2 = 0, y2b = 0;
    for (size_t i = 0; i < n; ++i) {
        double t = static_cast<double>(i) / rate;
        // Vibrato, three times a second and 8% either way: a pitch of 140 moves between 128.8 and
        // 151.2 Hz.
        double f = pitch * (1.0 + 0.08 * std::sin(2 * kPi * 3 * t));
        phase += f / rate;
        phase -= std::floor(phase);
        double src = 2 * phase - 1;
        // Two resonators (second-order, fixed damping).
        double r = 0.97;
        double c1 = 2 * r * std::cos(2 * kPi * f1 / rate);
        double c2 = 2 * r * std::cos(2 * kPi * f2 / rate);
        // Each resonator feeds back its last two outputs. It stays stable because r is below 1; at
        // 1 or more the ringing would no longer die away.
        double o1 = src + c1 * y1 - r * r * y1b;
        y1b = y1;
        y1 = o1;
        double o2 = src + c2 * y2 - r * r * y2b;
        y2b = y2;
        y2 = o2;
        // A half sine per syllable, falling to zero at each boundary so that the syllables
        // separate.
        double syl = std::sin(kPi * std::fmod(t, syllable) / syllable);
        s.v[i] = (o1 * 0.02 + o2 * 0.015) * syl * Envelope(i, n, rate, 0.01, 0.03);
    }
    return Encode(s, 8);
}

// Reports its own failure, so callers only need to pass the result on.
bool WriteBank(const std::string& path, const std::vector<SoundBankSource>& sounds) {
    std::vector<uint8_t> bytes = BuildSoundBank(sounds);
    if (!WriteFileAtomically(path, std::string(bytes.begin(), bytes.end()))) {
        std::fprintf(stderr, "mksounds: cannot write %s\n", path.c_str());
        return false;
    }
    return true;
}
}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: mksounds <LocalFX folder> <nation code>...\n");
        return 2;
    }
    const std::string folder = argv[1];
    std::vector<SoundBankSource> effects;
    for (int id = 0; id < 104; ++id) effects.push_back(Effect(id));
    std::vector<SoundBankSource> music;
    for (int track = 0; track < 10; ++track) music.push_back(Music(track));
    std::vector<SoundBankSource> defaults;
    for (int id = 0; id < 8; ++id) defaults.push_back(Voice(id, 140.0, 1));
    bool ok = WriteBank(folder + "/Sound.sfx", effects) && WriteBank(folder + "/Music.sfx", music) &&
              WriteBank(folder + "/DefaultVox.sfx", defaults);
    for (int a = 2; ok && a < argc; ++a) {
        std::string code = argv[a];
        // The code becomes part of a file name, hence one to three characters with no separators
        // or dots. Banks already written stay when a later code is refused.
        if (code.empty() || code.size() > 3 || code.find_first_of("/\\.") != std::string::npos) {
            std::fprintf(stderr, "mksounds: bad nation code %s\n", code.c_str());
            return 2;
        }
        std::vector<SoundBankSource> voices;
        const double pitch = 100.0 + 25.0 * (a - 2);
        // Pitch and seed come from the argument's position, so reordering the codes changes their
        // voices. Steps of 1000 keep the seeds of 110 voices apart between nations.
        for (int id = 0; id < 110; ++id) voices.push_back(Voice(id, pitch, static_cast<uint32_t>(a * 1000)));
        ok = WriteBank(folder + "/" + code + "Vox.sfx", voices);
    }
    return ok ? 0 : 1;
}
