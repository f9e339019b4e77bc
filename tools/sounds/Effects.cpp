// The sound effects: interface, crowd, weapons, figures and impacts, each made from noise,
// oscillators, resonators and formant voices with its own seed.
#include <algorithm>
#include <cmath>

#include "Sounds.h"

namespace sounds {
namespace {

// Loudness per category: sounds of one kind come out equally loud.
constexpr Category kUi{"ui", -20};
constexpr Category kJingle{"jingle", -18};
constexpr Category kCrowd{"crowd", -19};
// On this negative scale nearer zero is louder, so a shot at -12 stands 9 above a step at -21.
// Moving one number shifts every sound of that kind together.
constexpr Category kShot{"shot", -12};
constexpr Category kHandling{"handling", -19};
constexpr Category kImpact{"impact", -16};
constexpr Category kStep{"step", -21};
constexpr Category kVoice{"voice", -16};
constexpr Category kBlow{"blow", -15};

using Mono = std::vector<float>;

// The length is only a minimum: Add grows the bed when an event runs past its end, so a reload or
// a coin shower may come out longer than asked for here.
Mono Silence(float seconds) { return Mono(static_cast<size_t>(Frames(seconds)), 0.0f); }

// Every piece ends on a short fade: a ring cut off where its buffer ends is a click.
Mono FadeEnd(Mono m, float seconds = 0.006f) {
    // Taking the smaller count keeps the index in range for a piece shorter than the fade, which
    // then fades over its whole length. An empty piece gives k = 0 and the loop, with its division
    // by k, never runs.
    const int n = static_cast<int>(m.size()), k = std::min(n, Frames(seconds));
    // This walks backwards from the end, so i = 0 silences the very last sample. The default 0.006
    // s is 265 samples, and the earliest one touched keeps 264/265 of its level.
    for (int i = 0; i < k; ++i) m[static_cast<size_t>(n - 1 - i)] *= static_cast<float>(i) / static_cast<float>(k);
    return m;
}

// Layers `src` onto `dst` from `at` seconds in, growing `dst` with silence first if needed. `at`
// must not be negative, because the start index is cast to an unsigned type. `src` must be a
// different vector, since the resize and the sums would alter it while it is being read. Nothing
// is clipped, so sums may pass 1.
void Add(Mono& dst, const Mono& src, float at, float gain = 1) {
    const int start = Frames(at);
    if (dst.size() < static_cast<size_t>(start) + src.size()) dst.resize(static_cast<size_t>(start) + src.size(), 0.0f);
    for (size_t i = 0; i < src.size(); ++i) dst[static_cast<size_t>(start) + i] += src[i] * gain;
}

Buffer ToBuffer(const Mono& m) {
    Buffer b(1, static_cast<int>(m.size()));
    // Replaces the zeroed samples the constructor made with an equal number from `m`, so the frame
    // count stays right for one channel.
    b.data = m;
    return b;
}

// Filtered noise with a hit envelope.
Mono NoiseHit(float seconds, float attack, float decay, Biquad filter, Rng& rng) {
    // The filter is taken by value, so its memory belongs to this call and a caller can pass a
    // freshly built one in place. One noise value is drawn per sample, so a longer piece also
    // moves the random stream further on for whatever uses `rng` next.
    Mono out(static_cast<size_t>(Frames(seconds)));
    for (size_t i = 0; i < out.size(); ++i) {
        const float t = static_cast<float>(i) / kRate;
        out[i] = filter.Process(rng.Noise()) * Hit(t, attack, decay);
    }
    // The envelope alone may not reach silence in time: a 0.05 s clap with a 0.014 s decay is
    // still near 3% of its peak at the end, so the fade closes the gap.
    return FadeEnd(std::move(out));
}

// Noise through a band-pass whose centre moves from f0 to f1, shaped by a bell over its length.
Mono Swoosh(float seconds, float f0, float f1, float q, Rng& rng, float skew = 0.5f) {
    Mono out(static_cast<size_t>(Frames(seconds)));
    Svf svf;
    for (size_t i = 0; i < out.size(); ++i) {
        // u runs from 0 to just under 1. An empty piece never enters the loop, so the division by
        // its size is not reached.
        const float u = static_cast<float>(i) / static_cast<float>(out.size());
        // The centre moves by equal ratios in equal times, which the ear hears as a steady glide:
        // from 280 to 1300 Hz the halfway point is about 603 Hz, not 790. Both ends must be above
        // zero.
        const float hz = f0 * std::pow(f1 / f0, u);
        svf.Process(rng.Noise(), hz, q);
        // An uneven bell: peaks at `skew` of the way.
        const float env = u < skew ? std::sin(kPi * 0.5f * u / skew) : std::cos(kPi * 0.5f * (u - skew) / (1 - skew));
        // The two branches meet at 1 where u equals `skew`. Squaring flattens the curve at its
        // start and end, so with `skew` below 1 the noise dies away smoothly and needs no FadeEnd.
        out[i] = svf.bp * env * env;
    }
    return out;
}

// A sine whose pitch falls from f0 to f1 (time constant `sweep`), decaying with `decay`.
Mono Thump(float seconds, float f0, float f1, float sweep, float decay, float attack = 0.001f) {
    Mono out(static_cast<size_t>(Frames(seconds)));
    // One oscillator serves the whole piece, so its phase carries over from sample to sample while
    // the pitch moves.
    Osc o;
    for (size_t i = 0; i < out.size(); ++i) {
        const float t = static_cast<float>(i) / kRate;
        // The pitch closes in on f1 without quite landing: from 90 to 38 Hz with a sweep of 0.12 s
        // it is at about 57 Hz after 0.12 s.
        const float hz = f1 + (f0 - f1) * ExpDecay(t, sweep);
        out[i] = o.Sine(hz) * Hit(t, attack, decay);
    }
    return FadeEnd(std::move(out));
}

// Inharmonic partials struck together: metal, glass, coins.
Mono Ping(float seconds, float hz, std::initializer_list<float> ratios, float decay, Rng& rng, float bright = 0.6f) {
    Mono out(static_cast<size_t>(Frames(seconds)));
    int k = 0;
    for (float r : ratios) {
        // The order of `ratios` matters: each later partial is weaker and shorter. With the
        // default `bright`, the third has 0.36 of the first one's level and its decay time divided
        // by 2.2.
        const float amp = std::pow(bright, static_cast<float>(k));
        const float d = decay / (1 + 0.6f * static_cast<float>(k));
        // Every partial starts at its own random point of the cycle. The sine may therefore start
        // away from zero, and the 0.5 ms attack in Hit is what keeps that from being a step.
        float phase = rng.Uniform();
        for (size_t i = 0; i < out.size(); ++i) {
            const float t = static_cast<float>(i) / kRate;
            out[i] += amp * std::sin(kTwoPi * phase) * Hit(t, 0.0005f, d);
            phase += hz * r / kRate;
            // Wrapping to [0, 1) keeps the float small, so the tiny step added per sample doesn't
            // lose precision over a long ring.
            phase -= std::floor(phase);
        }
        ++k;
    }
    return FadeEnd(std::move(out));
}

// Declared ahead because Normalize uses it and its body comes further down.
void Scale(Mono& m, float g);
void Normalize(Mono& m, float to = 1) {
    float peak = 0;
    for (float v : m) peak = std::max(peak, std::abs(v));
    // A silent piece has no peak to divide by and is left as it is.
    if (peak > 0) Scale(m, to / peak);
}

// Resonant body struck once: wood, plastic, woodblocks.
Mono Knock(float seconds, std::initializer_list<std::pair<float, float>> modes, float q, Rng& rng) {
    Mono out(static_cast<size_t>(Frames(seconds)));
    // One noise burst, 2 ms or 88 samples long and fading to nothing, strikes every mode. After it
    // the input is zero and only the filters' own ringing is heard. The second loop bound protects
    // pieces shorter than the burst.
    Mono excite(out.size(), 0.0f);
    for (int i = 0; i < Frames(0.002f) && i < static_cast<int>(excite.size()); ++i)
        excite[static_cast<size_t>(i)] = rng.Noise() * (1 - static_cast<float>(i) / Frames(0.002f));
    for (auto [hz, gain] : modes) {
        // A new filter for each mode, so that no ringing is left over from the one before.
        Biquad bp = Biquad::BandPass(hz, q);
        Mono mode(out.size());
        for (size_t i = 0; i < out.size(); ++i) mode[i] = bp.Process(excite[i]);
        // A narrow mode rings long but starts faint: each comes out at its own gain.
        Normalize(mode, gain);
        // The modes are summed without rescaling, so the peak can reach the sum of the gains: up
        // to 2.25 for the four modes of ImpactWood. The gain given to Add has to allow for that.
        for (size_t i = 0; i < out.size(); ++i) out[i] += mode[i];
    }
    return FadeEnd(std::move(out));
}

void Scale(Mono& m, float g) {
    for (float& v : m) v *= g;
}
// Divides by the peak before saturating, so the amount of squash depends on `drive` alone and not
// on how loud the layers were. The result peaks at 1, and quieter parts come up: with a drive of
// 2, a sample at half the peak ends at about 0.79. Silence is returned untouched, and `drive` must
// not be zero because Saturate divides by its tanh.
void Drive(Mono& m, float drive) {
    float peak = 0;
    for (float v : m) peak = std::max(peak, std::abs(v));
    if (peak <= 0) return;
    for (float& v : m) v = Saturate(v / peak, drive);
}

// Stereo scene with a room around it.
Buffer WithRoom(const Buffer& dry, float room, float damp, float wet, float tail) {
    // The output is longer than the dry scene by `tail` seconds, which leaves the reverb room to
    // ring on after the last dry sample. The dry signal goes in at full gain and `wet` only sets
    // what the room adds on top.
    Buffer out(2, dry.frames() + Frames(tail));
    out.MixStereo(dry, 0);
    Reverb r(room, damp);
    r.Process(dry, out, wet);
    return out;
}

// ---- interface ----

Buffer Click() {
    // The fixed seed gives the same draws on every run. The draws are also consumed in sequence,
    // so adding or removing one, or lengthening a noise layer, changes every random value after it
    // in the same sound.
    Rng rng(11);
    Mono m = Ping(0.08f, 2400, {1, 2.1f}, 0.012f, rng, 0.3f);
    Add(m, NoiseHit(0.01f, 0.0005f, 0.002f, Biquad::HighPass(3000), rng), 0, 0.4f);
    Add(m, Thump(0.06f, 900, 600, 0.01f, 0.012f), 0, 0.5f);
    return ToBuffer(m);
}

Buffer Type() {
    Rng rng(12);
    Mono m = Silence(0.75f);
    // Even with the longest gaps the seventh key starts at 0.01 + 6 * 0.11 = 0.67 s and ends by
    // 0.72 s, inside the 0.75 s bed.
    float t = 0.01f;
    for (int i = 0; i < 7; ++i) {
        // A key is a short noise tick with a two-mode knock under it, both drawn anew each time,
        // so no two of the seven strokes are alike.
        Mono key = NoiseHit(0.05f, 0.0005f, 0.006f, Biquad::BandPass(rng.Range(2200, 3600), 1.5f), rng);
        Add(key, Knock(0.05f, {{rng.Range(280, 360), 1.0f}, {rng.Range(1100, 1400), 0.5f}}, 8, rng), 0, 0.8f);
        Add(m, key, t, rng.Range(0.7f, 1.0f));
        t += rng.Range(0.07f, 0.11f);
    }
    return ToBuffer(m);
}

Buffer Timer(int which) {
    Rng rng(20 + static_cast<uint64_t>(which));
    // A woodblock: 0 is the higher "tick", 1 the lower "tock".
    // A marimba-like tick and tock: 0 the higher, 1 the lower.
    const float hz = which == 0 ? MidiHz(88) : MidiHz(83);
    Mono m = FmTone(hz, 0.25f, 4, 1.6f, 0.02f, 0.07f, 0.001f);
    // The knock sits an octave below the tone, at about 659 Hz for the tick and 494 Hz for the
    // tock, so it follows `hz` and gives the note a body.
    Add(m, Knock(0.1f, {{hz * 0.5f, 0.6f}}, 40, rng), 0, 0.5f);
    return ToBuffer(m);
}

Buffer ScoreCount() {
    Rng rng(30);
    return ToBuffer(Ping(0.09f, 1568, {1, 2, 3.01f}, 0.03f, rng, 0.35f));
}

Buffer ScoreLoop() {
    Rng rng(31);
    Mono m = Ping(0.05f, 2093, {1, 2.0f}, 0.012f, rng, 0.3f);
    return ToBuffer(m);
}

Buffer ScoreStop() {
    Mono m = FmTone(1046.5f, 0.7f, 3.5f, 2.5f, 0.08f, 0.22f);
    // A second, softer tone an octave up brightens the strike and is gone sooner than the first.
    Add(m, FmTone(2093, 0.5f, 1, 0.8f, 0.05f, 0.12f), 0, 0.3f);
    return ToBuffer(m);
}

Buffer Arpeggio(std::initializer_list<float> notes, float step, float hold, float chordGain, uint64_t seed) {
    Rng rng(seed);
    // The last note and the closing chord both start one step before `step` times the note count,
    // so they end `step` + 0.3 s before the dry buffer does. For Complete that is 1.63 s out of
    // 2.04 s.
    Buffer dry(1, Frames(step * static_cast<float>(notes.size()) + hold + 0.3f));
    float t = 0;
    for (float note : notes) {
        Mono bell = FmTone(MidiHz(note), hold, 3.5f, 1.8f, 0.15f, 0.45f);
        // The bell and the pluck share pitch and start, so they blend into one note: the string
        // gives the edge and the FM tone the ring.
        Mono pl = Pluck(MidiHz(note), hold, 0.7f, rng);
        dry.Mix(bell, Frames(t), 0.6f);
        dry.Mix(pl, Frames(t), 0.5f);
        // When the loop ends, t is one step past the last note, which is why the chord below
        // starts at t - step: 0.44 - 0.11 = 0.33 s in Complete.
        t += step;
    }
    // The last chord rings together.
    for (float note : notes) dry.Mix(FmTone(MidiHz(note), hold, 1, 1.2f, 0.3f, 0.6f), Frames(t - step), chordGain);
    return WithRoom(dry, 0.6f, 0.4f, 0.35f, 0.8f);
}

Buffer Complete() { return Arpeggio({72, 76, 79, 84}, 0.11f, 1.3f, 0.25f, 40); }

Buffer Best() {
    // A brass fanfare: a rising triplet to a held major chord.
    Rng rng(41);
    Buffer dry(2, Frames(2.4f));
    auto brass = [&](float note, float at, float length, float gain, float pan) {
        Mono m(static_cast<size_t>(Frames(length)));
        Osc a, b;
        Svf lp;
        for (size_t i = 0; i < m.size(); ++i) {
            const float t = static_cast<float>(i) / kRate;
            // The release begins 0.15 s before the end and takes 0.15 s, so it runs out exactly
            // where the note's buffer does.
            const float env = Adsr(t, 0.04f, 0.3f, 0.7f, length - 0.15f, 0.15f);
            // Vibrato of 0.4% at 5.5 Hz, scaled up over the first third of a second. The short
            // opening notes stay nearly straight and only the held chord sways.
            const float hz = MidiHz(note) * (1 + 0.004f * std::sin(kTwoPi * 5.5f * t) * std::min(1.0f, t * 3));
            // The second saw is 0.4% sharp, so the pair beats slowly, about twice a second at note
            // 72. That thickens the tone.
            const float x = a.Saw(hz) + b.Saw(hz * 1.004f);
            // The cutoff follows the envelope from 600 Hz up to 4100 Hz, so a louder moment is
            // also a brighter one, as with real brass.
            lp.Process(x, 600 + 3500 * env, 0.8f);
            m[i] = lp.lp * env;
        }
        dry.Mix(m, Frames(at), gain, pan);
    };
    brass(67, 0.0f, 0.16f, 0.8f, 0);
    brass(67, 0.16f, 0.16f, 0.8f, 0);
    brass(67, 0.32f, 0.16f, 0.8f, 0);
    // The three short notes end at 0.48 s, leaving a small gap before the chord at 0.5 s. The
    // chord ends at 2.1 s, within the 2.4 s buffer, and its outer voices are panned to either side
    // of the centre.
    brass(72, 0.5f, 1.6f, 0.9f, 0);
    brass(76, 0.5f, 1.6f, 0.6f, -0.4f);
    brass(79, 0.5f, 1.6f, 0.6f, 0.4f);
    brass(60, 0.5f, 1.6f, 0.5f, 0);
    Mono cym = NoiseHit(1.6f, 0.002f, 0.5f, Biquad::HighPass(5000), rng);
    dry.Mix(cym, Frames(0.5f), 0.12f, 0.2f);
    return WithRoom(dry, 0.7f, 0.3f, 0.3f, 0.8f);
}

Buffer Intro() {
    // A dark sting: a low drum, a D minor pad swelling up, a bell arpeggio on top.
    Rng rng(42);
    Buffer dry(2, Frames(3.2f));
    Mono boom = Thump(1.2f, 90, 38, 0.12f, 0.45f, 0.003f);
    Add(boom, NoiseHit(0.3f, 0.002f, 0.08f, Biquad::LowPass(600), rng), 0, 0.5f);
    dry.Mix(boom, 0, 1.0f);
    for (float note : {50.0f, 57.0f, 62.0f, 65.0f, 69.0f}) {
        Mono pad(static_cast<size_t>(Frames(2.9f)));
        Osc a, b;
        Svf lp;
        for (size_t i = 0; i < pad.size(); ++i) {
            const float t = static_cast<float>(i) / kRate;
            // Decay and sustain are both 1, so after the 0.9 s swell the pad holds level until 1.9
            // s. The 1 s release then ends at 2.9 s, the pad's full length.
            const float env = Adsr(t, 0.9f, 1, 1, 1.9f, 1.0f);
            lp.Process(a.Saw(MidiHz(note)) + b.Saw(MidiHz(note) * 1.006f), 400 + 1400 * env, 0.7f);
            pad[i] = lp.lp * env;
        }
        // Low notes go left and high ones right: 50 lands at -0.83 and 69 at 0.75. A note outside
        // 48 to 72 would leave the pan range of -1 to 1.
        dry.Mix(pad, Frames(0.05f), 0.18f, (note - 60) / 12);
    }
    float t = 0.5f;
    for (float note : {74.0f, 77.0f, 81.0f, 86.0f}) {
        dry.Mix(FmTone(MidiHz(note), 1.8f, 3.5f, 1.5f, 0.2f, 0.6f), Frames(t), 0.35f, (note - 80) / 10);
        t += 0.16f;
    }
    return WithRoom(dry, 0.8f, 0.3f, 0.4f, 1.0f);
}

Buffer Chime(std::initializer_list<float> notes, float step, uint64_t seed) {
    Rng rng(seed);
    // The last note starts one step before `step` times the count and lasts 0.55 s, so 0.6 s of
    // extra room always holds it.
    Buffer dry(1, Frames(step * static_cast<float>(notes.size()) + 0.6f));
    float t = 0;
    for (float note : notes) {
        dry.Mix(FmTone(MidiHz(note), 0.55f, 3.5f, 1.2f, 0.1f, 0.2f), Frames(t), 0.7f);
        // An octave higher, much softer and shorter, this layer colours only the start of each
        // note.
        dry.Mix(FmTone(MidiHz(note) * 2, 0.3f, 1, 0.5f, 0.05f, 0.08f), Frames(t), 0.2f);
        t += step;
    }
    return WithRoom(dry, 0.4f, 0.5f, 0.2f, 0.4f);
}

Buffer ToastError() {
    Mono m = Silence(0.42f);
    for (float at : {0.0f, 0.2f}) {
        Mono buzz(static_cast<size_t>(Frames(0.16f)));
        // The oscillators and filter are made anew for each buzz, so both pulses are sample for
        // sample the same.
        Osc a, b;
        Svf lp;
        for (size_t i = 0; i < buzz.size(); ++i) {
            const float t = static_cast<float>(i) / kRate;
            // Two squares a semitone apart, 110 and about 116.5 Hz, beat roughly 6.5 times a
            // second. That roughness is what makes the sound unpleasant, and the low-pass takes
            // the edge off it.
            lp.Process(a.Square(MidiHz(45)) + b.Square(MidiHz(46)), 1400, 0.7f);
            buzz[i] = lp.lp * Adsr(t, 0.005f, 0.05f, 0.8f, 0.13f, 0.03f);
        }
        Add(m, buzz, at);
    }
    return ToBuffer(m);
}

Buffer ToastUnlock() {
    Rng rng(52);
    Buffer dry(2, Frames(1.2f));
    float t = 0;
    for (float note : {84.0f, 88.0f, 91.0f, 96.0f}) {
        // The pan rises with the pitch, from -0.75 for note 84 to 0.75 for note 96, so the run
        // crosses from left to right.
        dry.Mix(FmTone(MidiHz(note), 0.6f, 3.5f, 1.0f, 0.1f, 0.25f), Frames(t), 0.5f, (note - 90) / 8);
        t += 0.06f;
    }
    // Sparkles: tiny high pings scattered over the rise.
    for (int i = 0; i < 14; ++i)
        dry.Mix(Ping(0.2f, rng.Range(3000, 6000), {1, 2.7f}, 0.04f, rng, 0.4f), Frames(rng.Range(0.05f, 0.6f)), 0.12f,
                rng.Range(-0.8f, 0.8f));
    return WithRoom(dry, 0.5f, 0.4f, 0.3f, 0.5f);
}

Buffer Coins() {
    Rng rng(53);
    Mono m = Silence(1.0f);
    float t = 0;
    for (int i = 0; i < 7; ++i) {
        const float hz = rng.Range(2600, 3800);
        // Each ping lasts 0.9 s and the seventh starts at 0.24 s or later, so this outgrows the 1
        // s bed and the final length depends on the gaps drawn. The gain falls by 0.08 per coin,
        // to 0.52 for the last.
        Add(m, Ping(0.9f, hz, {1, 2.41f, 4.13f, 6.27f}, rng.Range(0.12f, 0.22f), rng, 0.5f), t, 1.0f - 0.08f * static_cast<float>(i));
        t += rng.Range(0.04f, 0.11f);
    }
    return ToBuffer(m);
}

// ---- crowd ----

Buffer CrowdOohs(int n) {
    Rng rng(60 + static_cast<uint64_t>(n));
    // The latest and longest voice ends at 0.2 + 2.5 = 2.7 s, so all of them fit.
    Buffer dry(2, Frames(2.9f));
    const int voices = 26;
    // Makes the variants differ in pitch as well as in seed: 0.96 for n = 1, unchanged for 2, 1.04
    // for 3.
    const float shift = 1 + 0.04f * static_cast<float>(n - 2);
    for (int i = 0; i < voices; ++i) {
        // This one choice drives both the pitch range and the formant shift further down. They
        // have to agree, or a high voice would get the resonances of a large head.
        const bool high = rng.Uniform() < 0.45f;
        VoiceSpec v;
        v.seconds = rng.Range(1.8f, 2.5f);
        const float f0 = (high ? rng.Range(190, 260) : rng.Range(95, 150)) * shift;
        // "Ohhh": up a little, then a long fall.
        v.pitchStart = f0;
        v.pitchMid = f0 * rng.Range(1.03f, 1.08f);
        v.pitchEnd = f0 * rng.Range(0.72f, 0.82f);
        v.vowelStart = kU;
        v.vowelEnd = kO;
        v.attack = rng.Range(0.12f, 0.3f);
        v.release = rng.Range(0.5f, 0.9f);
        v.vibratoHz = rng.Range(4, 6);
        v.vibratoDepth = 0.008f;
        v.jitter = 0.02f;
        v.breath = 0.12f;
        v.formantShift = high ? rng.Range(1.08f, 1.18f) : rng.Range(0.92f, 1.02f);
        dry.Mix(Voice(v, rng), Frames(rng.Range(0, 0.2f)), rng.Range(0.6f, 1.0f), rng.Range(-0.9f, 0.9f));
    }
    return WithRoom(dry, 0.75f, 0.5f, 0.35f, 0.8f);
}

Buffer CrowdApplause(int n) {
    Rng rng(70 + static_cast<uint64_t>(n));
    const float length = 3.6f;
    Buffer dry(2, Frames(length));
    const int people = 48;
    for (int p = 0; p < people; ++p) {
        const float rate = rng.Range(3.5f, 6.2f);
        const float centre = rng.Range(900, 2600);
        const float pan = rng.Range(-0.95f, 0.95f);
        const float loud = rng.Range(0.4f, 1.0f);
        // Lies between 1.98 and 3.4 s, so even the last clap, 0.05 s long, ends inside the 3.6 s
        // buffer.
        const float stop = rng.Range(length * 0.55f, length - 0.2f);  // people stop one by one
        float t = rng.Range(0.0f, 0.35f);
        while (t < stop) {
            // The filter stays within 10% of this person's own `centre`, so the hands sound like
            // the same pair while no two claps are identical.
            Mono clap = NoiseHit(0.05f, 0.0007f, rng.Range(0.006f, 0.014f), Biquad::BandPass(centre * rng.Range(0.9f, 1.1f), 1.2f), rng);
            // Two ramps multiplied: everyone grows louder over the first 0.4 s of the scene, and
            // each person fades over the 0.6 s before their own `stop`. The loop condition keeps
            // stop - t above zero.
            const float swell = std::min(1.0f, t / 0.4f) * (t > stop - 0.6f ? (stop - t) / 0.6f : 1.0f);
            dry.Mix(clap, Frames(t), loud * swell, pan);
            // The gap varies by 15% either way, so people drift out of step. It is at least 0.85 /
            // 6.2 = 0.137 s, so the loop always moves on and ends.
            t += (1 / rate) * rng.Range(0.85f, 1.15f);
        }
    }
    // Cheers in the second and third: a few rising "yeah"s.
    for (int i = 0; i < (n == 1 ? 0 : 5 + n); ++i) {
        // The first variant has no cheers, the second has seven and the third eight.
        VoiceSpec v;
        v.seconds = rng.Range(0.6f, 1.1f);
        const float f0 = rng.Uniform() < 0.5f ? rng.Range(160, 230) : rng.Range(260, 340);
        v.pitchStart = f0;
        v.pitchMid = f0 * 1.25f;
        v.pitchEnd = f0 * 1.1f;
        v.vowelStart = kE;
        v.vowelEnd = kA;
        v.attack = 0.05f;
        v.release = 0.3f;
        v.breath = 0.2f;
        v.formantShift = rng.Range(1.0f, 1.15f);
        dry.Mix(Voice(v, rng), Frames(rng.Range(0.2f, 1.6f)), rng.Range(0.15f, 0.3f), rng.Range(-0.8f, 0.8f));
    }
    return WithRoom(dry, 0.8f, 0.4f, 0.3f, 0.9f);
}

// ---- weapons ----

// A shot: the crack, the body whose brightness falls away, the low thump, and what the
// surroundings give back.
Mono Shot(float seconds, float crack, float bodyDecay, float thumpHz, float thumpDecay, float tail, Rng& rng) {
    Mono m(static_cast<size_t>(Frames(seconds)));
    Svf body;
    for (size_t i = 0; i < m.size(); ++i) {
        const float t = static_cast<float>(i) / kRate;
        // The cutoff falls from 7300 Hz towards 300 Hz with 0.6 of the body's decay time, so the
        // noise turns dull before it turns quiet.
        const float cutoff = 300 + 7000 * ExpDecay(t, bodyDecay * 0.6f);
        body.Process(rng.Noise(), cutoff, 0.8f);
        m[i] = body.lp * Hit(t, 0.0008f, bodyDecay);
    }
    // Here `crack` is a decay time in seconds, not a level: a larger value gives a longer snap.
    Add(m, NoiseHit(0.04f, 0.0002f, crack, Biquad::HighPass(1800), rng), 0, 1.2f);
    // The thump starts at 2.5 times its resting pitch and drops within a few hundredths of a
    // second: 175 to 70 Hz for the pistol.
    Add(m, Thump(seconds, thumpHz * 2.5f, thumpHz, 0.015f, thumpDecay), 0, 0.9f);
    // The echo off the level: a dull, late noise.
    Svf echo;
    for (size_t i = 0; i < m.size(); ++i) {
        const float t = static_cast<float>(i) / kRate - 0.05f;
        // For the first 50 ms the echo is skipped altogether, so its filter gets no input and no
        // noise is drawn.
        if (t < 0) continue;
        echo.Process(rng.Noise(), 900, 0.6f);
        m[i] += echo.lp * 0.18f * Hit(t, 0.02f, tail);
    }
    // Drive comes last so that body, crack, thump and echo are squashed together as one sound,
    // which also lifts the quiet echo against the peak.
    Drive(m, 2.0f);
    return m;
}

Buffer PistolFire() {
    Rng rng(100);
    return ToBuffer(Shot(0.5f, 0.006f, 0.05f, 70, 0.07f, 0.18f, rng));
}

Buffer RifleFire() {
    Rng rng(101);
    Mono m = Shot(0.6f, 0.009f, 0.07f, 60, 0.09f, 0.25f, rng);
    // The bolt's snap right after.
    Add(m, Knock(0.05f, {{2600, 0.5f}, {4100, 0.3f}}, 12, rng), 0.03f, 0.25f);
    return ToBuffer(m);
}

Buffer ShotgunFire() {
    Rng rng(102);
    // Against the rifle, every time constant is longer and the thump is lower, 48 Hz instead of
    // 60, for a heavier and slower blast.
    Mono m = Shot(0.9f, 0.012f, 0.12f, 48, 0.16f, 0.38f, rng);
    return ToBuffer(m);
}

Buffer BatSwing() {
    Rng rng(103);
    Mono m = Swoosh(0.34f, 280, 1300, 1.4f, rng, 0.6f);
    // A higher, narrower layer starts 20 ms late and ends at 0.32 s, before the main sweep does.
    Add(m, Swoosh(0.3f, 500, 2200, 2.5f, rng, 0.65f), 0.02f, 0.4f);
    return ToBuffer(m);
}

Buffer BoosterFire() {
    Rng rng(104);
    const float length = 0.45f;
    Mono m(static_cast<size_t>(Frames(length)));
    // Phases of the carrier and the modulator, in cycles. They are summed step by step because the
    // pitch moves: computing sin(2 pi * hz * t) from a changing hz would bend the pitch wrongly.
    float pc = 0, pm = 0;
    for (size_t i = 0; i < m.size(); ++i) {
        const float t = static_cast<float>(i) / kRate;
        const float hz = 180 + 1400 * ExpDecay(t, 0.08f);
        // The modulation depth falls from 4.5 to about 0.5, so the tone opens harsh and settles to
        // nearly a plain sine while the pitch drops from 1580 Hz towards 180 Hz.
        const float index = 4 * ExpDecay(t, 0.12f) + 0.5f;
        m[i] = std::sin(kTwoPi * pc + index * std::sin(kTwoPi * pm)) * Hit(t, 0.002f, 0.14f);
        pc += hz / kRate;
        pm += hz * 1.5f / kRate;
        pc -= std::floor(pc);
        pm -= std::floor(pm);
    }
    Add(m, NoiseHit(0.2f, 0.001f, 0.05f, Biquad::BandPass(3500, 1), rng), 0, 0.35f);
    return ToBuffer(m);
}

Buffer Spawn() {
    Rng rng(105);
    Buffer dry(2, Frames(1.0f));
    // A rising shimmer of partials over a soft swell of air.
    for (int k = 0; k < 10; ++k) {
        const float base = rng.Range(500, 900) * static_cast<float>(1 + k % 4);
        Mono m(static_cast<size_t>(Frames(0.8f)));
        float ph = rng.Uniform();
        for (size_t i = 0; i < m.size(); ++i) {
            const float t = static_cast<float>(i) / kRate;
            // Over its 0.8 s each partial climbs to 1.96 times its base, almost an octave. All
            // rise by the same ratio, so their intervals stay the same.
            const float hz = base * (1 + 1.2f * t);
            m[i] = std::sin(kTwoPi * ph) * Bell(t, 0.8f);
            ph += hz / kRate;
            ph -= std::floor(ph);
        }
        // Entries are 20 ms apart. The tenth starts at 0.18 s and ends at 0.98 s, just inside the
        // 1 s buffer.
        dry.Mix(m, Frames(0.02f * static_cast<float>(k)), 0.15f, rng.Range(-0.7f, 0.7f));
    }
    dry.Mix(Swoosh(0.7f, 600, 5000, 0.9f, rng, 0.7f), 0, 0.5f);
    return WithRoom(dry, 0.6f, 0.3f, 0.35f, 0.5f);
}

// A metal click: a noise tick and a short inharmonic ring.
Mono Clack(float hz, float ring, Rng& rng) {
    Mono m = NoiseHit(0.03f, 0.0002f, 0.003f, Biquad::BandPass(hz * 1.4f, 1.5f), rng);
    // The ring lasts six decay times, by which point it has dropped to about 0.25% of its level.
    // `ring` thus sets the length too: 0.06 gives 0.36 s, which matters to callers that place a
    // clack near the end of their bed.
    Add(m, Ping(ring * 6, hz, {1, 1.71f, 2.93f}, ring, rng, 0.5f), 0, 0.6f);
    return m;
}
// A mechanism sliding: band-passed noise moving up.
Mono Slide(float seconds, float f0, float f1, Rng& rng) { return Swoosh(seconds, f0, f1, 2.5f, rng, 0.5f); }

Buffer PistolReload() {
    Rng rng(110);
    Mono m = Silence(0.95f);
    Add(m, Clack(3200, 0.03f, rng), 0.02f, 0.6f);            // release
    Add(m, Slide(0.12f, 1500, 2500, rng), 0.07f, 0.4f);      // magazine out
    // The thump gives the weight of the part seating, and the clack 10 ms later its metal. The
    // other two firearm reloads use the same pair.
    Add(m, Thump(0.08f, 320, 180, 0.02f, 0.03f), 0.42f, 0.6f);  // magazine in
    Add(m, Clack(2600, 0.05f, rng), 0.43f, 0.9f);
    Add(m, Slide(0.1f, 1800, 3200, rng), 0.66f, 0.5f);       // slide back
    Add(m, Clack(3000, 0.06f, rng), 0.77f, 1.0f);            // and home
    return ToBuffer(m);
}

Buffer RifleReload() {
    Rng rng(111);
    Mono m = Silence(1.3f);
    Add(m, Clack(2400, 0.04f, rng), 0.02f, 0.7f);
    Add(m, Slide(0.16f, 1100, 2000, rng), 0.08f, 0.5f);
    Add(m, Thump(0.1f, 260, 140, 0.02f, 0.04f), 0.55f, 0.8f);
    Add(m, Clack(2100, 0.06f, rng), 0.56f, 1.0f);
    Add(m, Slide(0.14f, 1400, 2600, rng), 0.9f, 0.5f);       // charging handle
    Add(m, Clack(2700, 0.08f, rng), 1.04f, 1.0f);
    return ToBuffer(m);
}

Buffer ShotgunReload() {
    Rng rng(112);
    Mono m = Silence(1.15f);
    for (float at : {0.05f, 0.3f}) {                          // two shells in
        Add(m, Thump(0.06f, 420, 250, 0.01f, 0.02f), at, 0.6f);
        Add(m, Clack(2900, 0.03f, rng), at + 0.01f, 0.6f);
    }
    Add(m, Slide(0.14f, 900, 1700, rng), 0.62f, 0.7f);       // pump back
    Add(m, Clack(1900, 0.07f, rng), 0.74f, 1.0f);
    // The start and end frequencies are swapped against the pull, so the noise falls where it rose
    // before and the two strokes can be told apart.
    Add(m, Slide(0.12f, 1700, 900, rng), 0.84f, 0.7f);       // and forward
    Add(m, Clack(2300, 0.08f, rng), 0.95f, 1.0f);
    return ToBuffer(m);
}

Buffer BoosterReload() {
    Rng rng(113);
    const float length = 0.9f;
    Mono m(static_cast<size_t>(Frames(length)));
    Osc a;
    Svf f;
    for (size_t i = 0; i < m.size(); ++i) {
        const float t = static_cast<float>(i) / kRate;
        // Rises two octaves in 0.75 s, from 220 to 880 Hz.
        const float hz = 220 * std::pow(4.0f, t / 0.75f);
        // The band-pass rides on the third harmonic of the saw, so the resonance climbs with the
        // pitch instead of being swept past.
        f.Process(a.Saw(hz), hz * 3, 3);
        m[i] = f.bp * Adsr(t, 0.05f, 1, 1, 0.72f, 0.1f) * (0.6f + 0.4f * t);
    }
    Add(m, Clack(3600, 0.05f, rng), 0.78f, 0.6f);
    return ToBuffer(m);
}

Buffer EmptyMag() {
    Rng rng(114);
    Mono m = Clack(3400, 0.025f, rng);
    Add(m, Thump(0.04f, 600, 400, 0.005f, 0.01f), 0, 0.3f);
    return ToBuffer(m);
}

Buffer Holster() {
    Rng rng(115);
    Mono m = Swoosh(0.28f, 400, 900, 0.9f, rng, 0.4f);  // cloth
    Add(m, Thump(0.06f, 200, 120, 0.01f, 0.02f), 0.22f, 0.4f);
    return ToBuffer(m);
}

Buffer Unholster() {
    Rng rng(116);
    Mono m = Slide(0.18f, 1200, 3000, rng);
    Add(m, Swoosh(0.2f, 300, 800, 0.9f, rng, 0.5f), 0, 0.5f);
    // The slide has ended at 0.18 s, so this click stands clear as the end of the movement.
    Add(m, Clack(2800, 0.05f, rng), 0.2f, 0.8f);
    return ToBuffer(m);
}

// ---- figures ----

Buffer Footstep(int n) {
    // The numbered families have seed bases at least ten apart and n stays below ten, so no
    // variant repeats the random stream of another family.
    Rng rng(120 + static_cast<uint64_t>(n));
    Mono m = Thump(0.14f, rng.Range(95, 120), rng.Range(55, 70), 0.01f, 0.03f, 0.003f);
    Add(m, NoiseHit(0.1f, 0.002f, 0.025f, Biquad::LowPass(rng.Range(500, 800)), rng), 0, 0.8f);
    // The grit of the sole sliding on the ground.
    Add(m, NoiseHit(0.09f, 0.004f, rng.Range(0.015f, 0.03f), Biquad::BandPass(rng.Range(1800, 3200), 1.2f), rng),
        rng.Range(0.005f, 0.02f), rng.Range(0.25f, 0.45f));
    return ToBuffer(m);
}

Buffer Groan(int n) {
    Rng rng(130 + static_cast<uint64_t>(n));
    VoiceSpec v;
    v.seconds = rng.Range(1.1f, 1.6f);
    v.pitchStart = rng.Range(75, 95);
    v.pitchMid = v.pitchStart * rng.Range(1.05f, 1.2f);
    v.pitchEnd = v.pitchStart * rng.Range(0.75f, 0.9f);
    const Vowel* vowels[] = {&kUh, &kA, &kO, &kU};
    // Takes neighbouring vowels from the table and wraps round: n = 1 goes from kA to kO, n = 3
    // from kU to kUh, n = 4 from kUh to kA. n must not be negative.
    v.vowelStart = *vowels[n % 4];
    v.vowelEnd = *vowels[(n + 1) % 4];
    v.attack = 0.15f;
    v.release = 0.4f;
    v.vibratoHz = rng.Range(3, 6);
    v.vibratoDepth = 0.03f;
    v.jitter = 0.06f;
    v.roughness = rng.Range(0.6f, 0.9f);
    v.breath = 0.25f;
    v.formantShift = rng.Range(0.82f, 0.92f);
    Mono m = Voice(v, rng);
    // A throat full of something: a slow flutter on the noise.
    Svf wet;
    for (size_t i = 0; i < m.size(); ++i) {
        const float t = static_cast<float>(i) / kRate;
        wet.Process(rng.Noise(), 350, 2);
        // The flutter gain swings between 0 and 1 eleven times a second and never turns negative.
        // The bell spans the length of the voice, so the noise comes and goes with it.
        m[i] += wet.bp * 0.15f * Bell(t, v.seconds) * (0.5f + 0.5f * std::sin(kTwoPi * 11 * t));
    }
    return ToBuffer(m);
}

Buffer Blow(int n) {
    Rng rng(140 + static_cast<uint64_t>(n));
    Mono m = Thump(0.3f, rng.Range(130, 170), rng.Range(50, 65), 0.02f, 0.08f, 0.002f);
    Add(m, NoiseHit(0.05f, 0.0005f, 0.008f, Biquad::HighPass(1800), rng), 0, 0.7f);  // slap
    Add(m, NoiseHit(0.15f, 0.001f, 0.04f, Biquad::LowPass(900), rng), 0, 0.8f);       // body
    Add(m, Swoosh(0.12f, 1500, 500, 1.5f, rng, 0.2f), 0, 0.2f);
    // Squashes the low thump and the noise layers into one dense hit that peaks at 1.
    Drive(m, 1.8f);
    return ToBuffer(m);
}

Buffer Death(int n) {
    Rng rng(150 + static_cast<uint64_t>(n));
    VoiceSpec v;
    v.seconds = rng.Range(1.2f, 1.5f);
    v.pitchStart = rng.Range(110, 140);
    v.pitchMid = v.pitchStart * 0.8f;
    v.pitchEnd = v.pitchStart * 0.45f;
    v.vowelStart = kA;
    v.vowelEnd = kUh;
    v.attack = 0.05f;
    v.release = 0.35f;
    v.vibratoHz = 7;
    v.vibratoDepth = 0.04f;
    v.jitter = 0.08f;
    v.roughness = 0.8f;
    v.breath = 0.3f;
    v.formantShift = rng.Range(0.85f, 0.95f);
    Mono m = Voice(v, rng);
    // A gurgle as the voice fails, then the body meets the ground.
    const float fall = v.seconds + rng.Range(0.05f, 0.15f);
    for (int k = 0; k < 6; ++k)
        Add(m, NoiseHit(0.05f, 0.005f, 0.015f, Biquad::BandPass(rng.Range(250, 500), 4), rng),
            v.seconds * rng.Range(0.55f, 0.95f), 0.4f);
    Add(m, Thump(0.35f, 110, 45, 0.03f, 0.09f, 0.003f), fall, 0.9f);
    Add(m, NoiseHit(0.2f, 0.002f, 0.05f, Biquad::LowPass(700), rng), fall, 0.6f);
    return ToBuffer(m);
}

// ---- impacts ----

Buffer ImpactDefault() {
    Rng rng(160);
    Mono m = NoiseHit(0.05f, 0.0002f, 0.005f, Biquad::HighPass(2000), rng);
    // Add weights only what it brings in, so the layer already in `m` is turned down here to leave
    // the stone noise below, at 1.6, in front.
    Scale(m, 0.5f);
    Add(m, NoiseHit(0.14f, 0.001f, 0.03f, Biquad::BandPass(1100, 0.9f), rng), 0, 1.6f);  // the stone itself
    Add(m, Thump(0.08f, 220, 120, 0.01f, 0.02f), 0, 0.5f);
    // Chips and dust falling back.
    for (int i = 0; i < 9; ++i)
        Add(m, NoiseHit(0.02f, 0.0002f, 0.002f, Biquad::BandPass(rng.Range(2500, 6000), 2), rng),
            rng.Range(0.01f, 0.16f), rng.Range(0.1f, 0.35f) * (1 - static_cast<float>(i) / 12));
    return ToBuffer(m);
}

Buffer ImpactGrass() {
    Rng rng(161);
    Mono m = NoiseHit(0.12f, 0.001f, 0.03f, Biquad::LowPass(450), rng);
    Add(m, Thump(0.08f, 140, 80, 0.01f, 0.025f), 0, 0.6f);
    Mono rustle(static_cast<size_t>(Frames(0.16f)));
    Biquad bp = Biquad::BandPass(3200, 0.8f);
    for (size_t i = 0; i < rustle.size(); ++i) {
        const float t = static_cast<float>(i) / kRate;
        // About 15% of the samples pass at full level and the rest at a fifth. The grain is
        // applied before the filter, so each spike makes the band-pass ring a little.
        const float grain = rng.Uniform() < 0.15f ? 1.0f : 0.2f;  // crackly, not hissy
        rustle[i] = bp.Process(rng.Noise() * grain) * Hit(t, 0.003f, 0.05f);
    }
    Add(m, rustle, 0.002f, 0.6f);
    return ToBuffer(m);
}

Buffer ImpactMetal() {
    Rng rng(162);
    Mono m = Ping(0.6f, 1750, {1, 2.76f, 5.4f, 8.93f}, 0.22f, rng, 0.55f);
    Add(m, NoiseHit(0.02f, 0.0002f, 0.002f, Biquad::HighPass(4000), rng), 0, 0.8f);
    // The whine of the ricochet.
    Mono whine(static_cast<size_t>(Frames(0.4f)));
    Osc o;
    for (size_t i = 0; i < whine.size(); ++i) {
        const float t = static_cast<float>(i) / kRate;
        // The pitch slides down in a straight line, from 3200 to 2640 Hz at the end of the 0.4 s.
        // Bell starts and ends at zero, so the whine needs no fade of its own.
        whine[i] = o.Sine(3200 - 1400 * t) * Bell(t, 0.4f) * 0.2f;
    }
    Add(m, whine, 0.02f);
    return ToBuffer(m);
}

Buffer ImpactMud() {
    Rng rng(163);
    Mono m(static_cast<size_t>(Frames(0.28f)));
    Svf s;
    for (size_t i = 0; i < m.size(); ++i) {
        const float t = static_cast<float>(i) / kRate;
        // The centre drops from 770 Hz towards 120 Hz. At this high q the noise takes on a falling
        // pitch, which reads as something wet closing up.
        s.Process(rng.Noise(), 650 * ExpDecay(t, 0.06f) + 120, 3.5f);
        m[i] = s.bp * Hit(t, 0.002f, 0.06f);
    }
    Add(m, Thump(0.12f, 110, 60, 0.02f, 0.04f), 0, 0.8f);
    for (int i = 0; i < 3; ++i)  // wet blips
        Add(m, Thump(0.03f, rng.Range(500, 800), rng.Range(250, 400), 0.005f, 0.008f), rng.Range(0.03f, 0.12f), 0.25f);
    return ToBuffer(m);
}

Buffer ImpactWood() {
    Rng rng(164);
    // A q of 30 lets the modes ring long enough to be heard as pitches, with the higher ones set
    // quieter.
    Mono m = Knock(0.3f, {{380, 1.0f}, {850, 0.7f}, {1720, 0.35f}, {2900, 0.2f}}, 30, rng);
    Add(m, NoiseHit(0.03f, 0.0002f, 0.004f, Biquad::BandPass(3000, 1), rng), 0, 0.15f);  // splinters
    return ToBuffer(m);
}

Buffer ImpactFlesh() {
    Rng rng(165);
    Mono m = Thump(0.12f, 110, 70, 0.01f, 0.035f, 0.001f);
    Add(m, NoiseHit(0.08f, 0.0005f, 0.02f, Biquad::LowPass(1300), rng), 0, 0.9f);
    Add(m, Swoosh(0.09f, 900, 300, 2.0f, rng, 0.15f), 0.005f, 0.5f);  // the squelch
    return ToBuffer(m);
}

}  // namespace

// Builds the catalogue in the order of the calls below. Nothing is synthesised here: each entry
// only holds a function that makes its buffer when it is called.
std::vector<Sound> Effects() {
    std::vector<Sound> s;
    auto add = [&](std::string name, Category c, std::function<Buffer()> make, float fadeOut = 0.02f) {
        // The fields are filled by position, so this line depends on the order of the members of
        // Sound.
        s.push_back({std::move(name), "Sounds", c, std::move(make), 0.002f, fadeOut, false});
    };
    add("sfx_intro", kJingle, Intro, 0.3f);
    add("sfx_click", kUi, Click);
    add("sfx_type", kUi, Type);
    for (int n = 1; n <= 3; ++n) {
        // n is captured by value because the function is kept and called after this loop has
        // ended, when a reference to n would be dangling.
        add("sfx_crowd_oohs_0" + std::to_string(n), kCrowd, [n] { return CrowdOohs(n); }, 0.3f);
        add("sfx_crowd_applause_0" + std::to_string(n), kCrowd, [n] { return CrowdApplause(n); }, 0.4f);
    }
    add("sfx_timer_0", kUi, [] { return Timer(0); });
    add("sfx_timer_1", kUi, [] { return Timer(1); });
    add("sfx_score_count", kUi, ScoreCount);
    add("sfx_score_loop", kUi, ScoreLoop, 0.01f);
    add("sfx_score_stop", kUi, ScoreStop, 0.1f);
    add("sfx_score_complete", kJingle, Complete, 0.3f);
    add("sfx_score_best", kJingle, Best, 0.3f);
    add("sfx_toast_notification", kUi, [] { return Chime({88, 93}, 0.12f, 50); }, 0.1f);
    add("sfx_toast_error", kUi, ToastError);
    add("sfx_toast_unlock", kJingle, ToastUnlock, 0.2f);
    add("sfx_coins", kUi, Coins, 0.1f);

    add("pistol_fire", kShot, PistolFire, 0.05f);
    add("rifle_fire", kShot, RifleFire, 0.05f);
    add("shotgun_fire", kShot, ShotgunFire, 0.08f);
    add("bat_swing", kHandling, BatSwing);
    add("booster_fire", kShot, BoosterFire, 0.05f);
    add("spawn", kHandling, Spawn, 0.1f);
    add("pistol_reload", kHandling, PistolReload);
    add("rifle_reload", kHandling, RifleReload);
    add("shotgun_reload", kHandling, ShotgunReload);
    add("booster_reload", kHandling, BoosterReload);
    add("empty_mag", kHandling, EmptyMag, 0.01f);
    add("holster", kHandling, Holster);
    add("unholster", kHandling, Unholster);

    // The "0" in front makes a two-digit number only while n stays below ten.
    for (int n = 1; n <= 4; ++n) add("sfx_footstep_0" + std::to_string(n), kStep, [n] { return Footstep(n); });
    for (int n = 1; n <= 4; ++n) add("sfx_zombie_groan_0" + std::to_string(n), kVoice, [n] { return Groan(n); }, 0.1f);
    for (int n = 1; n <= 3; ++n) add("sfx_blow_0" + std::to_string(n), kBlow, [n] { return Blow(n); });
    for (int n = 1; n <= 3; ++n) add("sfx_zombie_death_0" + std::to_string(n), kVoice, [n] { return Death(n); }, 0.1f);

    add("sfx_impact_default", kImpact, ImpactDefault);
    add("sfx_impact_grass", kImpact, ImpactGrass);
    add("sfx_impact_metal", kImpact, ImpactMetal, 0.05f);
    add("sfx_impact_mud", kImpact, ImpactMud);
    add("sfx_impact_wood", kImpact, ImpactWood);
    add("sfx_impact_flesh", kImpact, ImpactFlesh);
    return s;
}

}  // namespace sounds
