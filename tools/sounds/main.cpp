// grimfield-sounds: makes the game's sound effects and music loops and writes them as OGG/Vorbis
// into ASSETS/Sounds and ASSETS/tracks (scripts/sounds.sh runs it), or checks the shipped ones.
//
//   grimfield-sounds ASSETS                 every sound
//   grimfield-sounds --only NAME,.. ASSETS  just these
//   grimfield-sounds --wav DIR              every sound as 16-bit WAV, to listen to or inspect
//   grimfield-sounds --list                 the names, one a line
//   grimfield-sounds --check ASSETS         the shipped files: present, decodable, no clipping
//                                           (peak below -1 dBFS), quiet edges, seamless loops
//                                           of 30-90 s, within the size budget
//   grimfield-sounds --same ASSETS OUTDIR   the shipped files decode to the same samples as
//                                           those just made into OUTDIR (an OGG file's stream
//                                           number differs from run to run, its samples do not)
//
// The synthesis is plain arithmetic with seeded random numbers: the same build makes the same
// samples on every run.

#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "Dsp.h"
#include "Sounds.h"

namespace fs = std::filesystem;
using sounds::Buffer;
using sounds::Sound;

namespace {

// Effects: quality 0.35 keeps the whole set small; music a little higher.
constexpr double kEffectQuality = 0.35;
constexpr double kMusicQuality = 0.4;
constexpr float kCeilingDb = -3.0f;  // before encoding: Vorbis overshoots on sharp attacks
constexpr float kCheckPeakDb = -1.0f;
constexpr float kEncodedPeakDb = -1.3f;  // what a written file may reach, with room to spare
constexpr uintmax_t kEffectsBudget = 1536 * 1024;
constexpr uintmax_t kTrackBudget = 1536 * 1024;

std::vector<Sound> All() {
    std::vector<Sound> all = sounds::Effects();
    for (Sound& t : sounds::Tracks()) all.push_back(std::move(t));
    return all;
}

Buffer Render(const Sound& s) {
    Buffer b = s.make();
    for (float v : b.data)
        if (!std::isfinite(v)) {
            std::fprintf(stderr, "grimfield-sounds: %s: not a number in the synthesis\n", s.name.c_str());
            std::exit(1);
        }
    if (s.loop) {
        // The limiter runs over three turns of the loop and keeps the middle one, so its gain
        // is as continuous across the seam as anywhere else.
        const int n = b.frames();
        Buffer three(b.channels, 3 * n);
        for (int k = 0; k < 3; ++k) three.MixStereo(b, k * n);
        const float gain = sounds::Db(s.category.loudness - sounds::Loudness(b, false));
        for (float& v : three.data) v *= gain;
        sounds::Master(three, sounds::Loudness(three, false), kCeilingDb, 0, 0, false);
        for (int f = 0; f < n; ++f)
            for (int c = 0; c < b.channels; ++c) b.at(f, c) = three.at(n + f, c);
        return b;
    }
    sounds::TrimTail(b);
    sounds::Master(b, s.category.loudness, kCeilingDb, s.fadeIn, s.fadeOut);
    // A few milliseconds of silence either side: the codec's smear of a sharp attack (its
    // pre-echo) lands there instead of making the first sample jump.
    const int pad = 256;
    Buffer padded(b.channels, b.frames() + 2 * pad);
    padded.MixStereo(b, pad);
    return padded;
}

bool Write(const Buffer& b, const fs::path& file, bool ogg, double quality) {
    SF_INFO info{};
    info.samplerate = sounds::kRate;
    info.channels = b.channels;
    info.format = ogg ? (SF_FORMAT_OGG | SF_FORMAT_VORBIS) : (SF_FORMAT_WAV | SF_FORMAT_PCM_16);
    SNDFILE* sf = sf_open(file.c_str(), SFM_WRITE, &info);
    if (!sf) {
        std::fprintf(stderr, "grimfield-sounds: cannot write %s: %s\n", file.c_str(), sf_strerror(nullptr));
        return false;
    }
    if (ogg) sf_command(sf, SFC_SET_VBR_ENCODING_QUALITY, &quality, sizeof(quality));
    // In blocks: the Vorbis encoder does not take a minute of samples in one call.
    bool ok = true;
    for (sf_count_t at = 0; ok && at < b.frames();) {
        const sf_count_t n = std::min<sf_count_t>(4096, b.frames() - at);
        ok = sf_writef_float(sf, b.data.data() + at * b.channels, n) == n;
        at += n;
    }
    if (!ok) std::fprintf(stderr, "grimfield-sounds: cannot write %s: %s\n", file.c_str(), sf_strerror(sf));
    sf_close(sf);
    return ok;
}

bool Read(const fs::path& file, Buffer& b) {
    SF_INFO info{};
    SNDFILE* sf = sf_open(file.c_str(), SFM_READ, &info);
    if (!sf) return false;
    b.channels = info.channels;
    b.data.clear();
    std::vector<float> chunk(static_cast<size_t>(4096 * info.channels));
    for (sf_count_t got; (got = sf_readf_float(sf, chunk.data(), 4096)) > 0;)
        b.data.insert(b.data.end(), chunk.begin(), chunk.begin() + got * info.channels);
    const bool ok = sf_error(sf) == SF_ERR_NO_ERROR && info.samplerate == sounds::kRate && !b.data.empty();
    sf_close(sf);
    return ok;
}

int Check(const fs::path& assets) {
    int faults = 0;
    auto fault = [&](const std::string& what) {
        std::fprintf(stderr, "%s\n", what.c_str());
        ++faults;
    };
    uintmax_t effectsBytes = 0;
    const float ceiling = sounds::Db(kCheckPeakDb);
    for (const Sound& s : All()) {
        const fs::path file = assets / s.folder / (s.name + ".ogg");
        Buffer b;
        if (!fs::is_regular_file(file) || !Read(file, b)) {
            fault(file.string() + ": missing or unreadable");
            continue;
        }
        const uintmax_t bytes = fs::file_size(file);
        const float seconds = static_cast<float>(b.frames()) / sounds::kRate;
        const float peak = sounds::Peak(b);
        char line[256];
        std::snprintf(line, sizeof line, "%-28s %6.2f s %7.1f KiB peak %6.2f dBFS loudness %6.1f", s.name.c_str(), seconds,
                      static_cast<double>(bytes) / 1024, 20 * std::log10(std::max(peak, 1e-9f)),
                      static_cast<double>(sounds::Loudness(b, !s.loop)));
        std::printf("%s\n", line);
        if (peak >= ceiling) fault(file.string() + ": peak at or above -1 dBFS (clipping risk)");
        float first = 0, last = 0;
        for (int c = 0; c < b.channels; ++c) {
            first = std::max(first, std::abs(b.at(0, c)));
            last = std::max(last, std::abs(b.at(b.frames() - 1, c)));
        }
        if (s.loop) {
            if (seconds < 30 || seconds > 90) fault(file.string() + ": a loop must last 30 to 90 s");
            if (bytes > kTrackBudget) fault(file.string() + ": larger than 1.5 MiB");
            // The seam: the jump from the last sample to the first is no larger than the
            // signal's own steps around it.
            float step = 0;
            for (int f = b.frames() - 256; f < b.frames() - 1; ++f)
                for (int c = 0; c < b.channels; ++c) step = std::max(step, std::abs(b.at(f + 1, c) - b.at(f, c)));
            for (int f = 0; f < 255; ++f)
                for (int c = 0; c < b.channels; ++c) step = std::max(step, std::abs(b.at(f + 1, c) - b.at(f, c)));
            for (int c = 0; c < b.channels; ++c)
                if (std::abs(b.at(0, c) - b.at(b.frames() - 1, c)) > 1.5f * step + 0.01f)
                    fault(file.string() + ": the loop jumps at its seam");
        } else {
            effectsBytes += bytes;
            if (first > 0.01f || last > 0.01f) fault(file.string() + ": starts or ends away from silence (a click)");
        }
    }
    std::set<std::string> known;
    for (const Sound& s : All()) known.insert(s.folder + "/" + s.name + ".ogg");
    for (const char* folder : {"Sounds", "tracks"}) {
        std::error_code ec;
        for (const auto& e : fs::directory_iterator(assets / folder, ec))
            if (!known.contains(std::string(folder) + "/" + e.path().filename().string()))
                fault((assets / folder / e.path().filename()).string() + ": not made by this generator");
    }
    std::printf("effects: %.1f KiB\n", static_cast<double>(effectsBytes) / 1024);
    if (effectsBytes > kEffectsBudget) fault("the effects together are larger than 1.5 MiB");
    if (faults) std::fprintf(stderr, "grimfield-sounds: %d fault(s)\n", faults);
    return faults ? 1 : 0;
}

int Same(const fs::path& assets, const fs::path& made) {
    int faults = 0;
    for (const Sound& s : All()) {
        const fs::path a = assets / s.folder / (s.name + ".ogg"), b = made / s.folder / (s.name + ".ogg");
        Buffer x, y;
        if (!Read(a, x) || !Read(b, y)) {
            std::fprintf(stderr, "%s: missing or unreadable\n", a.c_str());
            ++faults;
            continue;
        }
        float worst = x.data.size() == y.data.size() && x.channels == y.channels ? 0.0f : 1.0f;
        for (size_t i = 0; worst < 1 && i < x.data.size(); ++i) worst = std::max(worst, std::abs(x.data[i] - y.data[i]));
        if (worst > 1e-4f) {
            std::fprintf(stderr, "%s: differs from what the generator makes now\n", a.c_str());
            ++faults;
        }
    }
    if (faults) std::fprintf(stderr, "run scripts/sounds.sh and commit assets/Sounds and assets/tracks\n");
    else std::printf("sounds: all %zu match the generator\n", All().size());
    return faults ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    std::set<std::string> only;
    bool wav = false;
    fs::path out;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--list") {
            for (const Sound& s : All()) std::printf("%s/%s\n", s.folder.c_str(), s.name.c_str());
            return 0;
        }
        if (a == "--check" && i + 1 < args.size()) return Check(args[i + 1]);
        if (a == "--same" && i + 2 < args.size()) return Same(args[i + 1], args[i + 2]);
        if (a == "--wav") {
            wav = true;
        } else if (a == "--only" && i + 1 < args.size()) {
            std::stringstream names(args[++i]);
            for (std::string n; std::getline(names, n, ',');) only.insert(n);
        } else if (!a.empty() && a[0] != '-' && out.empty()) {
            out = a;
        } else {
            std::fprintf(stderr, "usage: grimfield-sounds [--only NAME,..] [--wav] OUTDIR | --list | --check ASSETS\n");
            return 2;
        }
    }
    if (out.empty()) {
        std::fprintf(stderr, "usage: grimfield-sounds [--only NAME,..] [--wav] OUTDIR | --list | --check ASSETS\n");
        return 2;
    }
    int written = 0;
    for (const Sound& s : All()) {
        if (!only.empty() && !only.contains(s.name)) continue;
        const fs::path dir = wav ? out : out / s.folder;
        std::error_code ec;
        fs::create_directories(dir, ec);
        Buffer b = Render(s);
        const fs::path file = dir / (s.name + (wav ? ".wav" : ".ogg"));
        const double quality = s.loop ? kMusicQuality : kEffectQuality;
        if (!Write(b, file, !wav, quality)) return 1;
        // Read it back: where the codec's overshoot still comes near -1 dBFS, lower the sound
        // by the excess and write it again.
        Buffer back;
        for (int tries = 0; !wav && tries < 4 && Read(file, back) && sounds::Peak(back) > sounds::Db(kEncodedPeakDb); ++tries) {
            const float g = sounds::Db(kEncodedPeakDb - 0.3f) / sounds::Peak(back);
            for (float& v : b.data) v *= g;
            if (!Write(b, file, true, quality)) return 1;
        }
        ++written;
    }
    std::printf("grimfield-sounds: %d file(s) in %s\n", written, out.c_str());
    return 0;
}
