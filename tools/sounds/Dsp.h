#pragma once
// The sound generator's building blocks: a seeded random source, oscillators, filters,
// envelopes, a plucked string, formant voices, a stereo reverb and the mastering steps
// (loudness, limiter, fades). Plain arithmetic only, so the same build writes the same samples.

#include <cmath>
#include <cstdint>
#include <numbers>
#include <string>
#include <vector>

namespace sounds {

constexpr int kRate = 44100;
constexpr float kPi = std::numbers::pi_v<float>;
constexpr float kTwoPi = 2 * kPi;

inline int Frames(float seconds) { return static_cast<int>(std::lround(seconds * kRate)); }
inline float MidiHz(float note) { return 440.0f * std::pow(2.0f, (note - 69.0f) / 12.0f); }
inline float Db(float db) { return std::pow(10.0f, db / 20.0f); }

// splitmix64: small, fast, the same everywhere (std's distributions are not).
class Rng {
public:
    explicit Rng(uint64_t seed) : s_(seed * 0x9E3779B97F4A7C15ull + 1) {}
    uint64_t Next() {
        uint64_t z = (s_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // [0, 1)
    float Uniform() { return static_cast<float>(Next() >> 40) * (1.0f / 16777216.0f); }
    float Range(float a, float b) { return a + (b - a) * Uniform(); }
    int Int(int a, int bInclusive) { return a + static_cast<int>(Next() % static_cast<uint64_t>(bInclusive - a + 1)); }
    float Noise() { return 2 * Uniform() - 1; }

private:
    uint64_t s_;
};

// A mono or stereo buffer (stereo interleaved L, R).
struct Buffer {
    int channels = 1;
    std::vector<float> data;
    Buffer() = default;
    Buffer(int ch, int frames) : channels(ch), data(static_cast<size_t>(ch * frames), 0.0f) {}
    int frames() const { return static_cast<int>(data.size()) / channels; }
    float& at(int frame, int ch = 0) { return data[static_cast<size_t>(frame * channels + ch)]; }
    float at(int frame, int ch = 0) const { return data[static_cast<size_t>(frame * channels + ch)]; }
    // Adds mono `src` from `start` frames in, at `gain`, panned -1 (left) .. 1 (right) when stereo.
    void Mix(const std::vector<float>& src, int start, float gain = 1, float pan = 0);
    void MixStereo(const Buffer& src, int start, float gain = 1);
};

// ---- oscillators ----

// Band-limited saw and square by polyBLEP; phase in cycles.
struct Osc {
    float phase = 0;
    static float Blep(float t, float dt);
    float Saw(float hz);
    float Square(float hz, float width = 0.5f);
    float Sine(float hz);
    float Triangle(float hz);
};

// ---- filters ----

struct Biquad {
    float b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
    float z1 = 0, z2 = 0;
    static Biquad LowPass(float hz, float q = 0.7071f);
    static Biquad HighPass(float hz, float q = 0.7071f);
    static Biquad BandPass(float hz, float q);
    static Biquad Peak(float hz, float q, float gainDb);
    static Biquad HighShelf(float hz, float gainDb);
    float Process(float x) {
        const float y = b0 * x + z1;
        z1 = b1 * x - a1 * y + z2;
        z2 = b2 * x - a2 * y;
        return y;
    }
};

// Topology-preserving state-variable filter: cutoff may move every sample.
struct Svf {
    float ic1 = 0, ic2 = 0;
    float lp = 0, bp = 0, hp = 0;
    void Process(float x, float hz, float q);
};

struct OnePole {
    float z = 0;
    float LowPass(float x, float hz) {
        const float a = 1 - std::exp(-kTwoPi * hz / kRate);
        z += a * (x - z);
        return z;
    }
};

// A Klatt resonator: one formant.
struct Resonator {
    float a = 0, b = 0, c = 0, y1 = 0, y2 = 0;
    void Set(float hz, float bandwidth);
    float Process(float x) {
        const float y = a * x + b * y1 + c * y2;
        y2 = y1;
        y1 = y;
        return y;
    }
};

// ---- envelopes ----

inline float ExpDecay(float t, float seconds) { return std::exp(-t / std::max(seconds, 1e-4f)); }
// 0 before, rising over `attack`, then decaying with time constant `decay`.
inline float Hit(float t, float attack, float decay) {
    if (t < 0) return 0;
    if (t < attack) return t / attack;
    return ExpDecay(t - attack, decay);
}
// Attack, hold at 1 until `release` starts, then down to 0 over `releaseTime`.
float Adsr(float t, float attack, float decay, float sustain, float releaseAt, float releaseTime);
// Smooth 0 -> 1 -> 0 over [0, length]: a raised-cosine bell.
inline float Bell(float t, float length) {
    if (t <= 0 || t >= length) return 0;
    return 0.5f - 0.5f * std::cos(kTwoPi * t / length);
}

// ---- instruments and voices ----

// A plucked string (Karplus-Strong with a brightness control).
std::vector<float> Pluck(float hz, float seconds, float brightness, Rng& rng, float decay = 0.996f);
// Two-operator FM: a bell (ratio 3.5) or an electric piano (ratio 1).
std::vector<float> FmTone(float hz, float seconds, float ratio, float index, float indexDecay, float ampDecay,
                          float attack = 0.002f);

// A formant voice: pitch contour and vowel path over its length; roughness adds irregular
// pulses and a low rumble (a groan), breath the aspiration noise.
struct Vowel {
    float f1, f2, f3, f4;
};
inline constexpr Vowel kU{300, 870, 2240, 3300};   // "oo"
inline constexpr Vowel kO{450, 800, 2830, 3500};   // "oh"
inline constexpr Vowel kA{730, 1090, 2440, 3400};  // "ah"
inline constexpr Vowel kUh{520, 1190, 2390, 3400}; // "uh"
inline constexpr Vowel kE{530, 1840, 2480, 3500};  // "eh"
struct VoiceSpec {
    float seconds = 1;
    float pitchStart = 120, pitchMid = 120, pitchEnd = 100;  // Hz
    Vowel vowelStart = kUh, vowelEnd = kA;
    float attack = 0.1f, release = 0.3f;
    float vibratoHz = 5, vibratoDepth = 0.01f;  // depth: fraction of the pitch
    float jitter = 0.01f;                       // random pitch wobble
    float roughness = 0;                        // 0..1: irregular periods, sub-harmonic growl
    float breath = 0.05f;
    float formantShift = 1;                     // larger heads lower, smaller raise
};
std::vector<float> Voice(const VoiceSpec& v, Rng& rng);

// ---- effects and mastering ----

// A stereo room (eight combs and four all-passes a side, as the well-known free reverb).
class Reverb {
public:
    Reverb(float roomSize, float damping, float width = 1);
    // Adds the wet signal of `in` (mono or stereo) to `out` (stereo, same length or longer).
    void Process(const Buffer& in, Buffer& out, float wet);

private:
    struct Comb {
        std::vector<float> buf;
        size_t i = 0;
        float store = 0;
    };
    struct AllPass {
        std::vector<float> buf;
        size_t i = 0;
    };
    std::vector<Comb> combs_[2];
    std::vector<AllPass> allpasses_[2];
    float feedback_, damp_, width_;
};

// Soft clip that keeps small signals as they are.
inline float Saturate(float x, float drive) { return std::tanh(x * drive) / std::tanh(drive); }

// Loudness in LUFS-like units: K-weighted mean square, over the loudest 200 ms window for
// short sounds (short = true), over the whole for music.
float Loudness(const Buffer& b, bool shortTerm);
float Peak(const Buffer& b);
// Scales to `targetLufs`, then limits peaks to `ceilingDb` with a look-ahead limiter, then fades
// the edges (fadeIn / fadeOut in seconds; 0 leaves that edge).
void Master(Buffer& b, float targetLufs, float ceilingDb, float fadeIn, float fadeOut, bool shortTerm = true);
// Drops trailing samples quieter than `floorDb` below the peak, keeping `keep` seconds after
// the last louder one.
void TrimTail(Buffer& b, float floorDb = -66, float keep = 0.02f);

}  // namespace sounds
