// The two music loops: the home area's calm track in F major and the battle's driving track in
// D minor, written note by note and played on small synthesized instruments. Each is a seamless
// loop: what rings past the end is folded back onto the start, and the room is run over the
// loop twice so that its tail at the start is the one the end leaves.
#include <algorithm>
#include <cmath>

#include "Sounds.h"

namespace sounds {
namespace {

using Mono = std::vector<float>;

// Timing for one piece in 4/4, with four beats to the bar fixed here and again in the tracks' own
// bar-to-beat sums, so another meter has to change both. Home's 24 bars at 90 bpm last 64 seconds;
// Battle's 32 bars at 128 last 60.
struct Song {
    float bpm;
    int bars;
    float seconds() const { return static_cast<float>(bars) * 4 * 60 / bpm; }
    // Turns a beat counted from the start of the loop into a frame, for placing notes. Beat 42 at
    // 90 bpm falls at 28 seconds.
    int At(float beat) const { return Frames(beat * 60 / bpm); }
    // Gives the same conversion in seconds, for the note lengths the instruments take.
    float Beats(float beats) const { return beats * 60 / bpm; }
};

// ---- instruments: one note each ----

// A drum's buffer ends on a short fade, not a cut.
Mono FadeEnd(Mono m) {
    // The gain rises from zero at the very last sample to nearly full 10 ms earlier. A buffer
    // shorter than that fades over its whole length, and an empty one skips the loop, so k is
    // never divided by when zero.
    const int n = static_cast<int>(m.size()), k = std::min(n, Frames(0.01f));
    for (int i = 0; i < k; ++i) m[static_cast<size_t>(n - 1 - i)] *= static_cast<float>(i) / static_cast<float>(k);
    return m;
}

// Three detuned saws through a slowly moving low-pass. The buffer is longer than `seconds` by the
// release, so each chord fades under the slow attack of the next instead of leaving a gap.
Mono Pad(float note, float seconds, float bright) {
    const float release = 0.9f;
    Mono m(static_cast<size_t>(Frames(seconds + release)));
    Osc o[3];
    Svf lp;
    const float detune[3] = {-0.006f, 0.0f, 0.0065f};
    // Spreads the starting phases so that the three saws don't all begin on the same edge.
    for (int k = 0; k < 3; ++k) o[k].phase = 0.31f * static_cast<float>(k);
    for (size_t i = 0; i < m.size(); ++i) {
        const float t = static_cast<float>(i) / kRate;
        const float env = Adsr(t, 0.35f, 1.5f, 0.8f, seconds, release);
        float x = 0;
        for (int k = 0; k < 3; ++k) x += o[k].Saw(MidiHz(note) * (1 + detune[k]));
        // The cutoff sways once in about 6.7 seconds. At bright 0.8 its range is 580 to 1380 Hz,
        // and a one-bar pad in Home hears mostly the opening half of the swing.
        lp.Process(x, 500 + bright * (600 + 500 * std::sin(kTwoPi * 0.15f * t)), 0.6f);
        m[i] = lp.lp * env * 0.3f;
    }
    return m;
}

// A saw with a sine at the same pitch under it, which keeps the fundamental strong when the filter
// is nearly closed.
Mono Bass(float note, float seconds, float drive, float bright) {
    Mono m(static_cast<size_t>(Frames(seconds + 0.05f)));
    Osc saw, sub;
    Svf lp;
    for (size_t i = 0; i < m.size(); ++i) {
        const float t = static_cast<float>(i) / kRate;
        const float env = Adsr(t, 0.004f, 0.25f, 0.7f, seconds, 0.05f);
        const float x = 0.6f * saw.Saw(MidiHz(note)) + 0.8f * sub.Sine(MidiHz(note));
        // Each note opens bright and closes quickly. At bright 0.3 the cutoff falls from about 615
        // Hz towards 195; at 0.9, from about 1605 towards 345.
        lp.Process(x, 120 + bright * 1400 * ExpDecay(t, 0.12f) + 250 * bright, 0.9f);
        // Saturation comes after the envelope, so the drive acts on the note's changing level: the
        // attack is pushed harder than the release.
        m[i] = Saturate(lp.lp * env, drive);
    }
    return m;
}

// Two slightly detuned saws and a square an octave below. All three follow the same vibrato, so
// their intervals hold while the pitch moves.
Mono Lead(float note, float seconds) {
    const float release = 0.12f;
    Mono m(static_cast<size_t>(Frames(seconds + release)));
    Osc a, b, c;
    Svf lp;
    for (size_t i = 0; i < m.size(); ++i) {
        const float t = static_cast<float>(i) / kRate;
        const float env = Adsr(t, 0.015f, 0.3f, 0.75f, seconds, release);
        // The vibrato waits a quarter of a second, then grows to its full 0.6 percent by about
        // 0.58 seconds. Short melody notes therefore stay straight and long ones begin to sing.
        const float vib = 1 + 0.006f * std::sin(kTwoPi * 5.5f * t) * std::min(1.0f, std::max(0.0f, t - 0.25f) * 3);
        const float hz = MidiHz(note) * vib;
        const float x = a.Saw(hz) + 0.8f * b.Saw(hz * 1.005f) + 0.4f * c.Square(hz * 0.5f);
        // The filter has its own envelope with the same hold and release as the level: up to 3500
        // Hz, down to 2070 while held, and closing to 900 as the note dies.
        lp.Process(x, 900 + 2600 * Adsr(t, 0.02f, 0.25f, 0.45f, seconds, release), 1.1f);
        m[i] = lp.lp * env * 0.35f;
    }
    return m;
}

// A short bowed-style note. The release takes 70 ms of the 80 ms added to the buffer, so the sound
// has ended before the buffer does.
Mono Staccato(float note, float seconds) {
    Mono m(static_cast<size_t>(Frames(seconds + 0.08f)));
    Osc a, b;
    Svf lp;
    for (size_t i = 0; i < m.size(); ++i) {
        const float t = static_cast<float>(i) / kRate;
        const float env = Adsr(t, 0.004f, 0.08f, 0.5f, seconds, 0.07f);
        lp.Process(a.Saw(MidiHz(note)) + b.Saw(MidiHz(note) * 1.004f), 1800 + 4000 * ExpDecay(t, 0.05f), 0.8f);
        m[i] = lp.lp * env * 0.5f;
    }
    return m;
}

// A sine that drops from 168 Hz towards 48, with a click of a few milliseconds on top. Velocity is
// applied after the saturation, so a softer kick is quieter but has the same tone.
Mono Kick(float vel) {
    Mono m(static_cast<size_t>(Frames(0.4f)));
    Osc o;
    // A generator of its own with a fixed seed gives every kick the same click and leaves the
    // track's shared noise untouched.
    Rng rng(7);
    for (size_t i = 0; i < m.size(); ++i) {
        const float t = static_cast<float>(i) / kRate;
        const float hz = 48 + 120 * ExpDecay(t, 0.035f);
        m[i] = o.Sine(hz) * Hit(t, 0.0015f, 0.22f) + rng.Noise() * 0.25f * Hit(t, 0.0003f, 0.003f);
        m[i] = Saturate(m[i], 1.5f) * vel;
    }
    return FadeEnd(std::move(m));
}

// Filtered noise over a short body tone that falls from 250 Hz towards 190. The noise comes from
// the caller's generator, so repeated hits differ.
Mono Snare(float vel, Rng& rng) {
    Mono m(static_cast<size_t>(Frames(0.35f)));
    Osc o;
    Biquad bp = Biquad::BandPass(2000, 0.7f), hp = Biquad::HighPass(400);
    for (size_t i = 0; i < m.size(); ++i) {
        const float t = static_cast<float>(i) / kRate;
        m[i] = (hp.Process(bp.Process(rng.Noise())) * 1.6f * Hit(t, 0.001f, 0.11f) +
                o.Sine(190 + 60 * ExpDecay(t, 0.02f)) * 0.6f * Hit(t, 0.001f, 0.05f)) *
               vel;
    }
    return FadeEnd(std::move(m));
}

// The buffer's length follows the decay, six times it plus 10 ms, so open and closed hats both die
// away before the final fade. A decay of 0.12 gives 0.73 seconds.
Mono Hat(float vel, float decay, Rng& rng) {
    Mono m(static_cast<size_t>(Frames(decay * 6 + 0.01f)));
    Biquad hp = Biquad::HighPass(7000), peak = Biquad::Peak(10000, 1.5f, 6);
    for (size_t i = 0; i < m.size(); ++i) {
        const float t = static_cast<float>(i) / kRate;
        m[i] = peak.Process(hp.Process(rng.Noise())) * Hit(t, 0.0008f, decay) * vel;
    }
    return FadeEnd(std::move(m));
}

// The 12 ms attack, far slower than the other drums' here, makes this a swish instead of a tap.
Mono Shaker(float vel, Rng& rng) {
    Mono m(static_cast<size_t>(Frames(0.12f)));
    Biquad bp = Biquad::BandPass(6500, 1.2f);
    for (size_t i = 0; i < m.size(); ++i) {
        const float t = static_cast<float>(i) / kRate;
        m[i] = bp.Process(rng.Noise()) * Hit(t, 0.012f, 0.03f) * vel;
    }
    return FadeEnd(std::move(m));
}

// A burst of noise strikes two narrow band-passes, whose ringing at 1700 and 820 Hz is the pitch
// of the sound.
Mono Rim(float vel, Rng& rng) {
    Mono m(static_cast<size_t>(Frames(0.12f)));
    Biquad a = Biquad::BandPass(1700, 12), b = Biquad::BandPass(820, 10);
    for (size_t i = 0; i < m.size(); ++i) {
        const float t = static_cast<float>(i) / kRate;
        // The burst lasts 60 frames and ramps down to nothing; after it the filters must still be
        // run on zeros, or their ringing would be lost.
        const float x = i < 60 ? rng.Noise() * (1 - static_cast<float>(i) / 60) : 0.0f;
        m[i] = (a.Process(x) * 1.2f + b.Process(x)) * vel * 4 * ExpDecay(t, 0.05f);
    }
    return FadeEnd(std::move(m));
}

// The pitch starts 60 percent high and settles on `hz`: a 150 Hz tom falls from 240.
Mono Tom(float hz, float vel) {
    Mono m(static_cast<size_t>(Frames(0.45f)));
    Osc o;
    for (size_t i = 0; i < m.size(); ++i) {
        const float t = static_cast<float>(i) / kRate;
        m[i] = o.Sine(hz * (1 + 0.6f * ExpDecay(t, 0.03f))) * Hit(t, 0.002f, 0.2f) * vel;
    }
    return FadeEnd(std::move(m));
}

Mono Crash(float vel, Rng& rng) {
    Mono m(static_cast<size_t>(Frames(2.2f)));
    Biquad hp = Biquad::HighPass(3500), peak = Biquad::Peak(6500, 2, 5);
    Osc sq[3];
    for (size_t i = 0; i < m.size(); ++i) {
        const float t = static_cast<float>(i) / kRate;
        // Multiplying the squares gives sums and differences of their partials, a clangorous mix
        // that no single pitch explains.
        const float metal = sq[0].Square(1590) * sq[1].Square(2310) * sq[2].Square(3170);
        m[i] = peak.Process(hp.Process(rng.Noise() + 0.2f * metal)) * Hit(t, 0.002f, 0.6f) * vel;
    }
    return FadeEnd(std::move(m));
}

// Noise rising over `seconds`, for the end of the breakdown.
Mono Riser(float seconds, Rng& rng) {
    Mono m(static_cast<size_t>(Frames(seconds)));
    Svf s;
    for (size_t i = 0; i < m.size(); ++i) {
        const float u = static_cast<float>(i) / static_cast<float>(m.size());
        // The band climbs exponentially from 300 Hz towards 9000, passing about 1640 halfway, so
        // it rises evenly to the ear.
        s.Process(rng.Noise(), 300 * std::pow(30.0f, u), 2.5f);
        // The level grows with the square of the time and is highest at the end, with no fade: the
        // riser is meant to run straight into whatever starts next.
        m[i] = s.bp * u * u * 0.5f;
    }
    return m;
}

// ---- the loop ----

struct Mix {
    // Collects the notes of one track. Put takes a position in beats and may be called in any
    // order; Finish comes once all notes are in.
    Song song;
    Buffer out;
    // Six seconds beyond the loop hold the notes still ringing at its end. An instrument with a
    // longer tail would need more.
    explicit Mix(Song s) : song(s), out(2, Frames(s.seconds() + 6)) {}
    void Put(const Mono& m, float beat, float gain, float pan = 0) { out.Mix(m, song.At(beat), gain, pan); }

    // Folds the overhang onto the start, adds the room as heard on a second pass, and cuts
    // the loop to its length.
    Buffer Finish(float room, float damp, float wet) {
        const int length = Frames(song.seconds());
        Buffer loop(2, length);
        for (int f = 0; f < out.frames(); ++f)
            for (int c = 0; c < 2; ++c) loop.at(f % length, c) += out.at(f, c);
        // Two copies of the loop in a row let the reverb enter the second one already filled by
        // the end of the first.
        Buffer twice(2, 2 * length);
        twice.MixStereo(loop, 0);
        twice.MixStereo(loop, length);
        Buffer wetTwice(2, 2 * length);
        Reverb r(room, damp);
        r.Process(twice, wetTwice, wet);
        // Only the second half of the wet signal is kept. The first half starts from an empty room
        // and would make the seam audible.
        for (int f = 0; f < length; ++f)
            for (int c = 0; c < 2; ++c) loop.at(f, c) += wetTwice.at(length + f, c);
        return loop;
    }
};

// Pitches are MIDI note numbers. Home's arpeggio indexes four tones and Battle's strings three, so
// a chord with fewer would be read out of bounds.
struct Chord {
    float root;                 // the bass note
    std::vector<float> tones;   // the voicing, low to high
};

// `bar` and `beat` count from zero within the eight-bar melody, and `beats` is the length. Each
// track adds the bar where a pass begins.
struct MelodyNote {
    float bar, beat, beats, note;
};

// Builds up in layers over three passes of the eight chords: pads, arpeggio and bass first, shaker
// from bar 4, then kick, rim and melody from bar 8. The final bar is left to the pads, thinning
// the sound before the loop returns.
Buffer Home() {
    Song song{90, 24};
    Mix mix(song);
    // A fixed seed makes each render the same. The noise instruments draw from this generator in
    // call order, so adding, removing or moving one changes the noise of those after it.
    Rng rng(500);
    const Chord chords[8] = {
        {41, {53, 57, 60, 64}}, {45, {57, 60, 64, 67}}, {46, {58, 62, 65, 69}}, {48, {55, 60, 64, 67}},
        {50, {57, 60, 62, 65}}, {45, {57, 60, 64, 67}}, {46, {58, 62, 65, 69}}, {48, {55, 60, 65, 67}},
    };
    for (int bar = 0; bar < song.bars; ++bar) {
        const Chord& c = chords[bar % 8];
        const float b0 = static_cast<float>(bar) * 4;
        const bool last = bar == song.bars - 1;
        // The pad holds the chord; the last bar of the cycle resolves the sus4.
        for (float tone : c.tones) {
            // Only the eighth chord's 65 is split: two beats as written, then two on 64. Both
            // halves are panned from the original tone, so the voice resolves without jumping
            // sideways.
            if (bar % 8 == 7 && tone == 65) {
                mix.Put(Pad(tone, song.Beats(2), 0.8f), b0, 0.22f, (tone - 60) / 14);
                mix.Put(Pad(64, song.Beats(2), 0.8f), b0 + 2, 0.22f, (tone - 60) / 14);
                continue;
            }
            mix.Put(Pad(tone, song.Beats(4), 0.8f), b0, 0.22f, (tone - 60) / 14);
        }
        if (last) continue;
        // A plucked arpeggio in eighths, an octave up.
        const int pattern[8] = {0, 1, 2, 3, 4, 3, 2, 1};
        for (int e = 0; e < 8; ++e) {
            const int k = pattern[e];
            // Step 4 is the lowest tone again an octave higher. The first chord gives 65, 69, 72,
            // 76, 77, 76, 72, 69.
            const float note = (k == 4 ? c.tones[0] + 12 : c.tones[static_cast<size_t>(k)]) + 12;
            mix.Put(Pluck(MidiHz(note), 1.2f, 0.62f, rng, 0.9975f), b0 + 0.5f * static_cast<float>(e),
                    (e % 2 ? 0.16f : 0.21f), e % 2 ? 0.35f : -0.25f);
        }
        // The bass: the root on one and on the and of three.
        mix.Put(Bass(c.root, song.Beats(2.2f), 1.2f, 0.3f), b0, 0.5f);
        // Odd bars answer with the fifth above the root, 45 then 52 in the second bar. The first
        // note's 2.2 beats end before this one enters at 2.5.
        mix.Put(Bass(c.root + (bar % 2 ? 7 : 0), song.Beats(1.3f), 1.2f, 0.3f), b0 + 2.5f, 0.38f);
        // Drums from the second cycle, gone again in the last two bars.
        if (bar >= 4)
            for (int e = 0; e < 8; ++e) mix.Put(Shaker(e % 2 ? 0.35f : 0.5f, rng), b0 + 0.5f * static_cast<float>(e), 0.8f, 0.3f);
        // Kick and rim play in bars 8 to 21, while the shaker carries on through bar 22.
        if (bar >= 8 && bar < song.bars - 2) {
            mix.Put(Kick(0.8f), b0, 0.55f);
            mix.Put(Kick(0.6f), b0 + 2.5f, 0.55f);
            mix.Put(Rim(0.6f, rng), b0 + 1, 0.35f, -0.2f);
            mix.Put(Rim(0.6f, rng), b0 + 3, 0.35f, -0.2f);
        }
    }
    // The melody on an electric piano, then an octave up on a bell.
    const MelodyNote melody[] = {
        {0, 0, 1.5f, 69}, {0, 1.5f, 0.5f, 72}, {0, 2, 1, 76}, {0, 3, 1, 74},
        {1, 0, 2, 72}, {1, 2, 1, 69}, {1, 3, 1, 67},
        {2, 0, 1, 65}, {2, 1, 1, 69}, {2, 2, 1.5f, 74}, {2, 3.5f, 0.5f, 72},
        {3, 0, 3, 72},
        {4, 0, 1.5f, 74}, {4, 1.5f, 0.5f, 77}, {4, 2, 1, 76}, {4, 3, 1, 74},
        {5, 0, 1, 72}, {5, 1, 1, 76}, {5, 2, 2, 69},
        {6, 0, 1, 70}, {6, 1, 1, 74}, {6, 2, 1, 72}, {6, 3, 1, 69},
        {7, 0, 2, 67}, {7, 2, 2, 72},
    };
    // The two passes start at bars 8 and 16, multiples of the eight-chord cycle, so the tune meets
    // the same harmony each time. A note at bar 2, beat 2 lands on beats 42 and 74.
    for (const MelodyNote& n : melody) {
        const float at = (8 + n.bar) * 4 + n.beat;
        mix.Put(FmTone(MidiHz(n.note), song.Beats(n.beats) + 0.6f, 1, 1.6f, 0.35f, 0.9f, 0.004f), at, 0.3f, -0.1f);
        const float again = (16 + n.bar) * 4 + n.beat;
        // The second pass stops before the last bar, which would otherwise hold the melody's
        // closing two notes over the bare pads.
        if (16 + n.bar < song.bars - 1)
            mix.Put(FmTone(MidiHz(n.note + 12), song.Beats(n.beats) + 0.8f, 3.5f, 1.2f, 0.2f, 0.7f, 0.003f), again,
                    0.18f, 0.15f);
    }
    return mix.Finish(0.75f, 0.45f, 0.32f);
}

// Runs as a four-bar intro, strings from bar 4, melody from bar 12, a breakdown in bars 20 to 23,
// and the melody again from bar 24 to the end. The four chords repeat throughout, and each section
// starts on a multiple of four bars to stay in step with them.
Buffer Battle() {
    Song song{128, 32};
    Mix mix(song);
    Rng rng(600);
    const Chord chords[4] = {{38, {62, 65, 69}}, {34, {62, 65, 70}}, {36, {64, 67, 72}}, {33, {61, 64, 69}}};
    auto breakdown = [](int bar) { return bar >= 20 && bar < 24; };
    for (int bar = 0; bar < song.bars; ++bar) {
        const Chord& c = chords[bar % 4];
        const float b0 = static_cast<float>(bar) * 4;
        const bool intro = bar < 4;
        // Bass in driving eighths; in the breakdown one long note.
        if (breakdown(bar)) {
            mix.Put(Bass(c.root, song.Beats(3.8f), 1.5f, 0.2f), b0, 0.45f);
        } else {
            // The intro opens the bass filter bar by bar, 0.15, 0.35, 0.55, 0.75, before it
            // settles at 0.9.
            const float bright = intro ? 0.15f + 0.2f * static_cast<float>(bar) : 0.9f;
            for (int e = 0; e < 8; ++e) {
                // Octave jumps on the third, sixth and eighth eighths push against the beat. Over
                // the first chord this gives 38, 38, 50, 38, 38, 50, 38, 50.
                const float note = c.root + (e == 2 || e == 5 || e == 7 ? 12.0f : 0.0f);
                mix.Put(Bass(note, song.Beats(0.42f), 2.5f, bright), b0 + 0.5f * static_cast<float>(e), e % 2 ? 0.3f : 0.38f);
            }
        }
        // Strings in sixteenths from the A section on.
        if (bar >= 4) {
            const int pattern[4] = {0, 1, 2, 1};
            for (int s = 0; s < 16; ++s) {
                // The four-step figure is played twice, then twice an octave up: 62, 65, 69, 65 in
                // the first half of a bar becomes 74, 77, 81, 77 in the second.
                const float note = c.tones[static_cast<size_t>(pattern[s % 4])] + (s >= 8 ? 12.0f : 0.0f);
                mix.Put(Staccato(note, song.Beats(0.2f)), b0 + 0.25f * static_cast<float>(s),
                        breakdown(bar) ? 0.14f : 0.22f, s % 2 ? 0.5f : -0.5f);
            }
        }
        if (breakdown(bar))
            for (float tone : c.tones) mix.Put(Pad(tone - 12, song.Beats(4), 0.6f), b0, 0.2f, (tone - 65) / 8);
        // Drums.
        if (!breakdown(bar)) {
            for (float k : {0.0f, 1.5f, 2.0f}) mix.Put(Kick(1), b0 + k, 0.55f);
            if (bar % 4 == 3) mix.Put(Kick(0.8f), b0 + 3.5f, 0.55f);
            if (bar >= 2) {
                mix.Put(Snare(1, rng), b0 + 1, 0.5f, 0.05f);
                mix.Put(Snare(1, rng), b0 + 3, 0.5f, 0.05f);
            }
            for (int e = 0; e < 8; ++e) {
                // Every second bar ends on an open hat, made only by its longer decay.
                const bool open = e == 7 && bar % 2 == 1;
                mix.Put(Hat(e % 2 ? 0.6f : 0.9f, open ? 0.12f : 0.025f, rng), b0 + 0.5f * static_cast<float>(e), 0.22f, 0.35f);
            }
        } else if (bar == 23) {
            // Sixteenth toms lead out of the breakdown: eight at 150 Hz on the right, then eight
            // on the left falling from 110 to 96, while the velocity climbs from 0.4 to 1.
            for (int s = 0; s < 16; ++s) {
                const float hz = s < 8 ? 150.0f : 110.0f - 2.0f * static_cast<float>(s - 8);
                mix.Put(Tom(hz, 0.4f + 0.04f * static_cast<float>(s)), b0 + 0.25f * static_cast<float>(s), 0.5f, s < 8 ? 0.3f : -0.3f);
            }
            // Four beats long, so its peak meets the crash and the returning drums at bar 24.
            mix.Put(Riser(song.Beats(4), rng), b0, 0.35f);
        } else if (bar == 22) {
            for (int e = 0; e < 4; ++e) mix.Put(Tom(150, 0.5f), b0 + static_cast<float>(e), 0.4f, 0.3f);
        }
        // The last bar fills into the loop's start.
        if (bar == song.bars - 1)
            for (int s = 8; s < 16; ++s) mix.Put(Snare(0.5f + 0.05f * static_cast<float>(s - 8), rng), b0 + 0.25f * static_cast<float>(s), 0.35f);
        // Crashes mark the loop's start and both entries of the melody.
        if (bar == 0 || bar == 12 || bar == 24) mix.Put(Crash(1, rng), b0, 0.3f, -0.3f);
    }
    const MelodyNote melody[] = {
        {0, 0, 1, 74}, {0, 1, 0.5f, 77}, {0, 1.5f, 1.5f, 81}, {0, 3, 0.5f, 79}, {0, 3.5f, 0.5f, 77},
        {1, 0, 1.5f, 74}, {1, 1.5f, 0.5f, 77}, {1, 2, 2, 82},
        {2, 0, 1, 84}, {2, 1, 0.5f, 82}, {2, 1.5f, 0.5f, 81}, {2, 2, 1, 79}, {2, 3, 1, 76},
        {3, 0, 3, 81}, {3, 3, 0.5f, 79}, {3, 3.5f, 0.5f, 76},
        {4, 0, 1, 74}, {4, 1, 0.5f, 77}, {4, 1.5f, 1.5f, 81}, {4, 3, 1, 86},
        {5, 0, 1, 84}, {5, 1, 1, 82}, {5, 2, 2, 77},
        {6, 0, 0.5f, 79}, {6, 0.5f, 0.5f, 81}, {6, 1, 1, 84}, {6, 2, 1, 79}, {6, 3, 1, 76},
        {7, 0, 2, 73}, {7, 2, 2, 76},
    };
    // Passes begin at bars 12 and 24, and the second adds a quieter voice an octave down on the
    // other side. Holding 95 percent of each length separates repeated attacks.
    for (const MelodyNote& n : melody) {
        mix.Put(Lead(n.note, song.Beats(n.beats) * 0.95f), (12 + n.bar) * 4 + n.beat, 0.42f, -0.1f);
        mix.Put(Lead(n.note, song.Beats(n.beats) * 0.95f), (24 + n.bar) * 4 + n.beat, 0.38f, -0.15f);
        mix.Put(Lead(n.note - 12, song.Beats(n.beats) * 0.95f), (24 + n.bar) * 4 + n.beat, 0.25f, 0.2f);
    }
    return mix.Finish(0.55f, 0.5f, 0.18f);
}

}  // namespace

std::vector<Sound> Tracks() {
    // The entries name the functions instead of calling them, so building this list renders no
    // music.
    constexpr Category kMusic{"music", -17};
    return {
        {"bgm_home", "tracks", kMusic, Home, 0, 0, true},
        {"bgm_battle", "tracks", kMusic, Battle, 0, 0, true},
    };
}

}  // namespace sounds
