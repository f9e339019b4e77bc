// The sound generator's oscillators, filters, voices, reverb and mastering.
#include "Dsp.h"

#include <algorithm>

namespace sounds {

// Adds to what is already there and never grows the buffer: samples that fall before its start or
// past its end are dropped, so a negative start cuts off the sound's beginning. A mono buffer
// ignores the pan.
void Buffer::Mix(const std::vector<float>& src, int start, float gain, float pan) {
    const int n = frames();
    if (channels == 1) {
        for (size_t i = 0; i < src.size(); ++i) {
            const int f = start + static_cast<int>(i);
            if (f >= 0 && f < n) at(f) += src[i] * gain;
        }
        return;
    }
    // Equal-power panning: the pan turns into an angle from 0 to a quarter turn, and the squares
    // of both gains add up to gain². In the middle each side gets 0.707 of the gain, so a sound
    // keeps its strength as it moves across.
    const float angle = (std::clamp(pan, -1.0f, 1.0f) + 1) * kPi / 4;
    const float l = std::cos(angle) * gain, r = std::sin(angle) * gain;
    for (size_t i = 0; i < src.size(); ++i) {
        const int f = start + static_cast<int>(i);
        if (f < 0 || f >= n) continue;
        at(f, 0) += src[i] * l;
        at(f, 1) += src[i] * r;
    }
}

// Adds frame by frame and drops what lies outside, as Mix does. A mono source goes to every
// channel at the full gain, without Mix's 0.707.
void Buffer::MixStereo(const Buffer& src, int start, float gain) {
    for (int i = 0; i < src.frames(); ++i) {
        const int f = start + i;
        if (f < 0 || f >= frames()) continue;
        for (int c = 0; c < channels; ++c) at(f, c) += src.at(i, src.channels == 1 ? 0 : c) * gain;
    }
}

// ---- oscillators ----

float Osc::Blep(float t, float dt) {
    // The correction that rounds off a jump over one sample on each side of it; without it the
    // jump would alias. t is the phase since the jump and dt the phase per sample. Just after the
    // jump it runs from -1 up to 0, just before it from 0 up to 1, and elsewhere it is 0.
    if (t < dt) {
        t /= dt;
        return t + t - t * t - 1;
    }
    if (t > 1 - dt) {
        t = (t - 1) / dt;
        return t * t + t + t + 1;
    }
    return 0;
}

// The plain ramp falls from 1 to -1 when the phase wraps. Just before the wrap Blep gives 1 and
// just after it -1, so the corrected value is 0 on both sides and the jump is gone.
float Osc::Saw(float hz) {
    const float dt = hz / kRate;
    const float v = 2 * phase - 1 - Blep(phase, dt);
    phase += dt;
    // Keeps the phase within one turn, so it does not lose precision during a long sound.
    phase -= std::floor(phase);
    return v;
}

// High for the first `width` of each period. It has two jumps and so two corrections: the rise at
// phase 0 adds Blep, the fall at `width` subtracts it.
float Osc::Square(float hz, float width) {
    const float dt = hz / kRate;
    float v = phase < width ? 1.0f : -1.0f;
    v += Blep(phase, dt);
    // Moves the phase so that the fall lies at 0, where Blep expects a jump. With width 0.25,
    // phase 0.25 becomes 0 and the output is -1 + 1 = 0, the middle of the fall.
    float shifted = phase + 1 - width;
    shifted -= std::floor(shifted);
    v -= Blep(shifted, dt);
    phase += dt;
    phase -= std::floor(phase);
    return v;
}

float Osc::Sine(float hz) {
    const float v = std::sin(kTwoPi * phase);
    phase += hz / kRate;
    phase -= std::floor(phase);
    return v;
}

// Runs from -1 at phase 0 to 1 at phase 0.5 and back. It has corners but no jumps, so it goes
// without Blep.
float Osc::Triangle(float hz) {
    const float v = 1 - 4 * std::abs(phase - 0.5f);
    phase += hz / kRate;
    phase -= std::floor(phase);
    return v;
}

// ---- filters (the cookbook formulas) ----

namespace {
// Divides everything by a0, so that the filter can run as if a0 were 1 and needs no division per
// sample.
Biquad Make(float b0, float b1, float b2, float a0, float a1, float a2) {
    Biquad f;
    f.b0 = b0 / a0;
    f.b1 = b1 / a0;
    f.b2 = b2 / a0;
    f.a1 = a1 / a0;
    f.a2 = a2 / a0;
    return f;
}
// Keeps frequencies below half the sample rate, where the sine in the formulas reaches 0 and the
// tangent in Svf has no bound. Callers may therefore sweep past the end without harm to the
// filter.
float Clamp(float hz) { return std::clamp(hz, 10.0f, 0.45f * kRate); }
}  // namespace

// Passes 0 Hz at gain 1: both the b and the a coefficients add up to 2 - 2c.
Biquad Biquad::LowPass(float hz, float q) {
    const float w = kTwoPi * Clamp(hz) / kRate, c = std::cos(w), a = std::sin(w) / (2 * q);
    return Make((1 - c) / 2, 1 - c, (1 - c) / 2, 1 + a, -2 * c, 1 - a);
}
Biquad Biquad::HighPass(float hz, float q) {
    const float w = kTwoPi * Clamp(hz) / kRate, c = std::cos(w), a = std::sin(w) / (2 * q);
    return Make((1 + c) / 2, -(1 + c), (1 + c) / 2, 1 + a, -2 * c, 1 - a);
}
// The form whose gain at the centre is 1 whatever q is, with a bandwidth of hz / q. Voice relies
// on both: it sets the width through q and the loudness separately.
Biquad Biquad::BandPass(float hz, float q) {
    const float w = kTwoPi * Clamp(hz) / kRate, c = std::cos(w), a = std::sin(w) / (2 * q);
    return Make(a, 0, -a, 1 + a, -2 * c, 1 - a);
}
// A is the square root of the wanted gain, hence the 40 instead of 20; the centre ends up at A².
// For 6 dB, A is about 1.41 and the gain about 2. At 0 dB both halves are equal and the sound
// passes unchanged.
Biquad Biquad::Peak(float hz, float q, float gainDb) {
    const float A = std::pow(10.0f, gainDb / 40), w = kTwoPi * Clamp(hz) / kRate, c = std::cos(w),
                a = std::sin(w) / (2 * q);
    return Make(1 + a * A, -2 * c, 1 - a * A, 1 + a / A, -2 * c, 1 - a / A);
}
Biquad Biquad::HighShelf(float hz, float gainDb) {
    const float A = std::pow(10.0f, gainDb / 40), w = kTwoPi * Clamp(hz) / kRate, c = std::cos(w),
                a = std::sin(w) / 2 * std::sqrt(2.0f), sA = 2 * std::sqrt(A) * a;
    return Make(A * ((A + 1) + (A - 1) * c + sA), -2 * A * ((A - 1) + (A + 1) * c), A * ((A + 1) + (A - 1) * c - sA),
                (A + 1) - (A - 1) * c + sA, 2 * ((A - 1) - (A + 1) * c), (A + 1) - (A - 1) * c - sA);
}

// The coefficients are worked out anew for each sample and only ic1 and ic2 carry over, so the
// frequency and q can move all the time. One call gives the low, band and high outputs together.
void Svf::Process(float x, float hz, float q) {
    // The floor on q avoids a division by zero and holds the damping k to 20 at most.
    const float g = std::tan(kPi * Clamp(hz) / kRate), k = 1 / std::max(q, 0.05f);
    const float a1 = 1 / (1 + g * (g + k)), a2 = g * a1, a3 = g * a2;
    const float v3 = x - ic2;
    const float v1 = a1 * ic1 + a2 * v3;
    const float v2 = ic2 + a2 * ic1 + a3 * v3;
    ic1 = 2 * v1 - ic1;
    ic2 = 2 * v2 - ic2;
    lp = v2;
    bp = v1;
    // What the other two outputs leave over: lp + k * bp + hp gives back x.
    hp = x - k * v1 - v2;
}

void Resonator::Set(float hz, float bandwidth) {
    const float t = 1.0f / kRate;
    c = -std::exp(-kTwoPi * bandwidth * t);
    b = 2 * std::exp(-kPi * bandwidth * t) * std::cos(kTwoPi * hz * t);
    // Makes the gain 1 at 0 Hz in the usual two-pole form, where a scales the input and b and c
    // the last two outputs.
    a = 1 - b - c;
}

// The level at time t, worked out from t alone, so it can be asked in any order. The attack is a
// straight line, the decay falls exponentially towards sustain. An attack of 0 never reaches the
// division, since t is not below 0 there.
float Adsr(float t, float attack, float decay, float sustain, float releaseAt, float releaseTime) {
    if (t < 0) return 0;
    float level;
    if (t < attack)
        level = t / attack;
    else
        level = sustain + (1 - sustain) * ExpDecay(t - attack, decay);
    if (t > releaseAt) {
        // The release starts from the level the note had at releaseAt, even if the attack was
        // still rising; otherwise the sound would jump. With an attack of 0.1 s and a release at
        // 0.05 s it starts from 0.5.
        const float atRelease = releaseAt < attack ? releaseAt / attack : sustain + (1 - sustain) * ExpDecay(releaseAt - attack, decay);
        const float r = (t - releaseAt) / std::max(releaseTime, 1e-4f);
        // Squared, so it falls fast and lands softly: halfway through, a quarter of the level is
        // left.
        return r >= 1 ? 0 : atRelease * (1 - r) * (1 - r);
    }
    return level;
}

// ---- instruments ----

std::vector<float> Pluck(float hz, float seconds, float brightness, Rng& rng, float decay) {
    const int n = Frames(seconds);
    // A plucked string as a loop of noise one period long. The length is a whole number of
    // samples, so the pitch is rounded: a period of 100.4 samples becomes 100.
    const int period = std::max(2, static_cast<int>(std::lround(kRate / hz)));
    std::vector<float> line(static_cast<size_t>(period));
    OnePole tone;
    const float cutoff = 800 + 9000 * brightness;
    for (auto& v : line) v = tone.LowPass(rng.Noise(), cutoff);
    std::vector<float> out(static_cast<size_t>(n));
    // The share of the next sample in the loop's averaging. At brightness 0 it is 0.5, which dulls
    // the string fastest; at 1 it is 0.1, which keeps the high tones longer.
    const float s = 0.5f - 0.4f * brightness;
    size_t i = 0;
    for (int f = 0; f < n; ++f) {
        const size_t j = (i + 1) % line.size();
        const float v = line[i];
        out[static_cast<size_t>(f)] = v;
        // Each place in the loop is rewritten once per period, so decay applies per period and not
        // per second: high notes die away sooner at the same value.
        line[i] = decay * ((1 - s) * v + s * line[j]);
        i = j;
    }
    // A gentle end instead of a cut.
    const int tail = std::min(n, Frames(0.03f));
    // Counts back from the last sample, which becomes 0.
    for (int f = 0; f < tail; ++f) out[static_cast<size_t>(n - 1 - f)] *= static_cast<float>(f) / tail;
    return out;
}

std::vector<float> FmTone(float hz, float seconds, float ratio, float index, float indexDecay, float ampDecay,
                          float attack) {
    const int n = Frames(seconds);
    std::vector<float> out(static_cast<size_t>(n));
    float pc = 0, pm = 0;
    const int tail = std::min(n, Frames(0.02f));
    for (int f = 0; f < n; ++f) {
        const float t = static_cast<float>(f) / kRate;
        // The modulation fades on its own clock, apart from the loudness, so the tone can start
        // bright and turn to a plain sine while it still sounds.
        const float idx = index * ExpDecay(t, indexDecay);
        const float v = std::sin(kTwoPi * pc + idx * std::sin(kTwoPi * pm));
        float amp = Hit(t, attack, ampDecay);
        // Brings the last sample to exactly 0. With no samples the tail is 0, but then the loop
        // does not run either.
        if (f >= n - tail) amp *= static_cast<float>(n - 1 - f) / tail;
        out[static_cast<size_t>(f)] = v * amp;
        pc += hz / kRate;
        pm += hz * ratio / kRate;
        pc -= std::floor(pc);
        pm -= std::floor(pm);
    }
    return out;
}

// Makes a source signal of glottal pulses and breath noise and sends it through four band-passes
// side by side, which give the vowel. Then come the envelope and a common level. The same
// generator state and spec give the same voice, as long as the calls to rng keep their order.
std::vector<float> Voice(const VoiceSpec& v, Rng& rng) {
    const int n = Frames(v.seconds);
    std::vector<float> out(static_cast<size_t>(n));
    // Parallel formants at a voice's usual levels (the first loudest, each higher one fainter),
    // alternating in sign so that neighbours do not cancel between them.
    Biquad formant[4];
    const float level[4] = {1.0f, -0.55f, 0.28f, -0.14f};
    float phase = 0;
    float wobble = 0;
    float periodGain = 1;
    float lastPulse = 0;
    OnePole breathTone;
    float growlPhase = 0;
    const float bw = 1 + v.roughness * 0.8f;
    for (int f = 0; f < n; ++f) {
        const float t = static_cast<float>(f) / kRate, u = t / v.seconds;
        // Pitch: start to middle over the first half, middle to end over the second.
        const float base = u < 0.5f ? v.pitchStart + (v.pitchMid - v.pitchStart) * (u * 2)
                                    : v.pitchMid + (v.pitchEnd - v.pitchMid) * ((u - 0.5f) * 2);
        // A slow random drift, renewed every 64 samples. It bends the pitch through jitter and
        // also the speed of the growl.
        if ((f & 63) == 0) wobble = 0.9f * wobble + 0.1f * rng.Noise();
        const float hz = base * (1 + v.vibratoDepth * std::sin(kTwoPi * v.vibratoHz * t) + v.jitter * wobble);
        // The filters are renewed only every 32 samples, as their formulas are costly. Frame 0 is
        // included, so they are set before their first use.
        if ((f & 31) == 0) {
            // Eases the vowel's glide at both ends: a quarter of the way through time it has gone
            // only about 0.16 of the way.
            const float s = u * u * (3 - 2 * u);
            const Vowel& a = v.vowelStart;
            const Vowel& b = v.vowelEnd;
            const float fs[4] = {a.f1 + (b.f1 - a.f1) * s, a.f2 + (b.f2 - a.f2) * s, a.f3 + (b.f3 - a.f3) * s,
                                 a.f4 + (b.f4 - a.f4) * s};
            const float bws[4] = {80 * bw, 110 * bw, 170 * bw, 250 * bw};
            for (int k = 0; k < 4; ++k) {
                const float fk = fs[k] * v.formantShift;
                Biquad next = Biquad::BandPass(fk, fk / bws[k]);
                // The new filter takes over the old one's memory. Starting from an empty one every
                // 32 samples would be heard as a buzz.
                next.z1 = formant[k].z1;
                next.z2 = formant[k].z2;
                formant[k] = next;
            }
        }
        // The glottal flow: open for 60 % of a period, closing over 10 %.
        phase += hz / kRate;
        if (phase >= 1) {
            phase -= 1;
            // Rough voices skip and stumble: uneven periods, every other one weaker.
            periodGain = 1 - v.roughness * (0.3f * rng.Uniform() + (periodGain > 0.8f ? 0.35f : 0));
            // Puts the phase below 0, which makes this period longer. The flow stays 0 until the
            // phase is positive again.
            if (v.roughness > 0) phase -= v.roughness * 0.15f * rng.Uniform();
        }
        float flow = 0;
        // The flow rises from 0 to 1 over the open part and falls back to 0 by 0.7; the rest of
        // the period is silent. The quick closing makes the steepest slope, and with it most of
        // the voice's bright sound.
        if (phase > 0 && phase < 0.6f)
            flow = 0.5f - 0.5f * std::cos(kPi * phase / 0.6f);
        else if (phase >= 0.6f && phase < 0.7f)
            flow = std::cos(kPi * (phase - 0.6f) / 0.2f);
        // The flow's slope is what is heard.
        float src = (flow - lastPulse) * kRate / (hz * 8) * periodGain;
        lastPulse = flow;
        growlPhase += (38 + 10 * wobble) / kRate;
        growlPhase -= std::floor(growlPhase);
        // At full roughness the growl pulls the source down to half at its deepest; at 0 it is
        // left out.
        if (v.roughness > 0) src *= 1 - v.roughness * 0.5f * (0.5f + 0.5f * std::sin(kTwoPi * growlPhase));
        // The breath follows the flow: 0.4 while the glottis is closed, 1.4 when it is fully open.
        const float noise = breathTone.LowPass(rng.Noise(), 6000) * v.breath * 3 * (0.4f + flow);
        const float x = src + noise;
        float y = 0;
        for (int k = 0; k < 4; ++k) y += level[k] * formant[k].Process(x);
        float env = 1;
        if (t < v.attack) env = t / v.attack;
        if (t > v.seconds - v.release) env *= std::max(0.0f, (v.seconds - t) / v.release);
        // The envelope is squared, so halfway up the attack the voice is at a quarter.
        out[static_cast<size_t>(f)] = y * env * env;
    }
    // Voices of every pitch come out at one level.
    double sum = 0;
    // Summed in double, since a float would lose the small squares in a long sound. The result is
    // scaled to an RMS of 0.25, and a silent voice is left as it is.
    for (float s : out) sum += static_cast<double>(s) * s;
    const float rms = static_cast<float>(std::sqrt(sum / std::max(1, n)));
    if (rms > 0)
        for (float& s : out) s *= 0.25f / rms;
    return out;
}

// ---- reverb ----

Reverb::Reverb(float roomSize, float damping, float width)
    : feedback_(roomSize * 0.28f + 0.7f), damp_(damping * 0.4f), width_(width) {
    static const int combTuning[] = {1116, 1188, 1277, 1356, 1422, 1491, 1557, 1617};
    static const int allpassTuning[] = {556, 441, 341, 225};
    for (int side = 0; side < 2; ++side) {
        // The second side's delays are 23 samples longer, so the two sides echo at different times
        // and the reverb sounds wide even from a mono input.
        const int spread = side * 23;
        for (int t : combTuning) combs_[side].push_back({std::vector<float>(static_cast<size_t>(t + spread)), 0, 0});
        for (int t : allpassTuning) allpasses_[side].push_back({std::vector<float>(static_cast<size_t>(t + spread)), 0});
    }
}

// Adds the reverb to `out` without clearing it. Input past its end counts as silence, so the echo
// rings on only as far as `out` is longer. The delay lines keep their contents, so a second call
// starts with the first one's tail.
void Reverb::Process(const Buffer& in, Buffer& out, float wet) {
    // Width spreads the two sides: at 1 each channel hears only its own, at 0 both get half of
    // each and the result is mono.
    const float wet1 = wet * (width_ / 2 + 0.5f), wet2 = wet * ((1 - width_) / 2);
    for (int f = 0; f < out.frames(); ++f) {
        float x = 0;
        if (f < in.frames()) x = in.channels == 1 ? in.at(f) : 0.5f * (in.at(f, 0) + in.at(f, 1));
        // Turned well down first, because eight combs feed back on themselves and are then added
        // up.
        x *= 0.015f;
        float side[2];
        for (int s = 0; s < 2; ++s) {
            float acc = 0;
            for (Comb& c : combs_[s]) {
                const float y = c.buf[c.i];
                // A low-pass inside the loop: each round trip loses more of the high tones, as in
                // a real room.
                c.store = y * (1 - damp_) + c.store * damp_;
                // The feedback is 0.7 to 0.98 for a room size from 0 to 1. It must stay below 1,
                // or the echo would grow instead of dying away.
                c.buf[c.i] = x + c.store * feedback_;
                if (++c.i >= c.buf.size()) c.i = 0;
                acc += y;
            }
            // The all-passes run one after another and multiply the echoes, so that the combs'
            // separate repeats blur into a smooth tail.
            for (AllPass& a : allpasses_[s]) {
                const float b = a.buf[a.i];
                a.buf[a.i] = acc + b * 0.5f;
                acc = b - acc;
                if (++a.i >= a.buf.size()) a.i = 0;
            }
            side[s] = acc;
        }
        if (out.channels == 1) {
            out.at(f) += (side[0] + side[1]) * 0.5f * wet;
        } else {
            out.at(f, 0) += side[0] * wet1 + side[1] * wet2;
            out.at(f, 1) += side[1] * wet1 + side[0] * wet2;
        }
    }
}

// ---- mastering ----

float Peak(const Buffer& b) {
    float p = 0;
    for (float v : b.data) p = std::max(p, std::abs(v));
    return p;
}

// Measures in the manner of LUFS: each channel is weighted by a high shelf and a high-pass, the
// powers are added, and the mean is put in decibels. There is no gating, so silence within the
// sound lowers the long-term value.
float Loudness(const Buffer& b, bool shortTerm) {
    const int n = b.frames();
    std::vector<double> power(static_cast<size_t>(n), 0.0);
    for (int c = 0; c < b.channels; ++c) {
        // New filters for each channel, so that none starts with another's memory.
        Biquad shelf = Biquad::HighShelf(1681, 4), high = Biquad::HighPass(38, 0.5f);
        for (int f = 0; f < n; ++f) {
            const float y = high.Process(shelf.Process(b.at(f, c)));
            power[static_cast<size_t>(f)] += static_cast<double>(y) * y;
        }
    }
    double ms = 0;
    if (!shortTerm) {
        for (double p : power) ms += p;
        ms /= std::max(1, n);
    } else {
        // The loudest 200 ms (about what the ear sums a sound over), a shorter sound counted as
        // if padded with silence to 200 ms.
        const int window = Frames(0.2f), hop = Frames(0.01f);
        // The first window runs even when the sound is shorter than it.
        for (int start = 0; start == 0 || start + window <= n; start += hop) {
            double sum = 0;
            for (int f = start; f < std::min(n, start + window); ++f) sum += power[static_cast<size_t>(f)];
            // Divided by the full window and not by the frames present: a steady 100 ms sound
            // counts as half the power, 3 dB less.
            ms = std::max(ms, sum / window);
            if (start + window >= n) break;
        }
    }
    // Silence has no logarithm, so it gets a fixed -120.
    return ms > 0 ? static_cast<float>(-0.691 + 10 * std::log10(ms)) : -120.0f;
}

// First the gain to the target, then the limiter, then the fades. The limiter and fades only turn
// down, so a sound with high peaks can end up quieter than the target.
void Master(Buffer& b, float targetLufs, float ceilingDb, float fadeIn, float fadeOut, bool shortTerm) {
    const float gain = Db(targetLufs - Loudness(b, shortTerm));
    for (float& v : b.data) v *= gain;
    // Look-ahead limiter: the gain ramps down over 2 ms before a peak and back up over 60 ms.
    const float ceiling = Db(ceilingDb);
    const int n = b.frames();
    std::vector<float> g(static_cast<size_t>(n), 1.0f);
    // The gain each frame needs by itself: a peak at twice the ceiling needs 0.5. The channels
    // share the smaller value, so the stereo picture doesn't shift when one side is loud.
    for (int f = 0; f < n; ++f)
        for (int c = 0; c < b.channels; ++c) {
            const float a = std::abs(b.at(f, c));
            if (a > ceiling) g[static_cast<size_t>(f)] = std::min(g[static_cast<size_t>(f)], ceiling / a);
        }
    const float attackStep = 1.0f / Frames(0.002f), releaseStep = 1.0f / Frames(0.06f);
    // Run backwards, so each frame already knows the dip that follows and leads down to it. The
    // step crosses the whole range in 2 ms, so a dip to 0.5 begins 1 ms ahead.
    for (int f = n - 2; f >= 0; --f)
        g[static_cast<size_t>(f)] = std::min(g[static_cast<size_t>(f)], g[static_cast<size_t>(f + 1)] + attackStep);
    // Run forwards for the way back up: from 0.5 to 1 takes 30 ms. Both passes only lower the
    // gain, so no peak gets past the ceiling again.
    for (int f = 1; f < n; ++f)
        g[static_cast<size_t>(f)] = std::min(g[static_cast<size_t>(f)], g[static_cast<size_t>(f - 1)] + releaseStep);
    for (int f = 0; f < n; ++f)
        for (int c = 0; c < b.channels; ++c) b.at(f, c) *= g[static_cast<size_t>(f)];
    // Edges: a raised-cosine fade, so nothing starts or stops with a click.
    const int in = std::min(n, Frames(fadeIn)), out = std::min(n, Frames(fadeOut));
    // The first frame gets weight 0. In a sound shorter than both fades together they overlap and
    // multiply.
    for (int f = 0; f < in; ++f) {
        const float w = 0.5f - 0.5f * std::cos(kPi * static_cast<float>(f) / in);
        for (int c = 0; c < b.channels; ++c) b.at(f, c) *= w;
    }
    for (int f = 0; f < out; ++f) {
        const float w = 0.5f - 0.5f * std::cos(kPi * static_cast<float>(f) / out);
        for (int c = 0; c < b.channels; ++c) b.at(n - 1 - f, c) *= w;
    }
}

// The floor is relative to the sound's own peak, so quiet and loud sounds are cut alike: with -60
// dB and a peak of 0.5, it is 0.0005.
void TrimTail(Buffer& b, float floorDb, float keep) {
    const float floor = Db(floorDb) * Peak(b);
    int last = 0;
    // Looks for the last frame above the floor in any channel, so a quiet passage in the middle
    // cuts nothing. In a silent buffer none is found and the cut counts from frame 0.
    for (int f = 0; f < b.frames(); ++f)
        for (int c = 0; c < b.channels; ++c)
            if (std::abs(b.at(f, c)) > floor) last = f;
    const int end = std::min(b.frames(), last + Frames(keep));
    // At least one frame is left, so the result is never an empty sound.
    b.data.resize(static_cast<size_t>(std::max(end, 1) * b.channels));
}

}  // namespace sounds
