// Decoding sound files with libsndfile into 16-bit clips.
#include "engine/audio/AudioClip.h"

#include <sndfile.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <string>

#include "engine/audio/AudioModule.h"
#include "engine/core/Log.h"

namespace engine {
namespace {

// Scales by 32767 on both sides, so -1.0 becomes -32767 and +1.0 becomes 32767; 0.5 gives 16383.5,
// which rounds to 16384 in the default rounding mode. NaN has to be caught before the clamp,
// because clamping leaves it unchanged and the integer conversion needs a real number.
int16_t ToPcm16(float v) {
    if (!(v == v)) return 0;  // NaN
    v = std::clamp(v, -1.0f, 1.0f);
    return static_cast<int16_t>(std::lrint(v * 32767.0f));
}

void LogUnreadable(const std::filesystem::path& file, const std::string& why) {
    Debug::LogError("[AudioClip] Cannot read " + file.string() + ": " + why);
}

}  // namespace

// The frame count is taken from data_, not from the moved-from parameter, and relies on data_
// being declared before samples_. Callers must pass a channel count of at least 1, since it is the
// divisor: 88200 stereo values make 44100 frames.
AudioClip::AudioClip(std::string name, std::vector<int16_t> data, int channels, int frequency)
    : name_(std::move(name)),
      data_(std::move(data)),
      channels_(channels),
      frequency_(frequency),
      samples_(static_cast<int>(data_.size() / static_cast<size_t>(channels))) {}

// The serial goes along with the buffer name because a clip may outlive the output that made the
// buffer.
AudioClip::~AudioClip() {
    if (buffer_ != 0) AudioModule::ReleaseClipBuffer(bufferDevice_, buffer_);
}

std::shared_ptr<AudioClip> AudioClip::LoadFile(const std::filesystem::path& file, std::string name) {
    SF_INFO info{};
    SNDFILE* sf = sf_open(file.c_str(), SFM_READ, &info);
    if (!sf) {
        LogUnreadable(file, sf_strerror(nullptr));
        return nullptr;
    }
    // Closes the handle on every return below, including the failed checks.
    struct Closer {
        SNDFILE* sf;
        ~Closer() { sf_close(sf); }
    } closer{sf};

    if (info.channels < 1 || info.channels > 2) {
        LogUnreadable(file, std::to_string(info.channels) + " channels (mono or stereo only)");
        return nullptr;
    }
    if (info.samplerate <= 0) {
        LogUnreadable(file, "no sample rate");
        return nullptr;
    }

    // The header's frame count is only a hint (some formats do not know it): read to the end.
    constexpr sf_count_t kChunkFrames = 4096;
    std::vector<float> chunk(static_cast<size_t>(kChunkFrames * info.channels));
    std::vector<int16_t> data;
    // Only a plausible count is reserved, so a bogus header cannot demand a huge allocation up
    // front; longer files still load by growing the vector.
    if (info.frames > 0 && info.frames < (sf_count_t{1} << 28)) data.reserve(static_cast<size_t>(info.frames * info.channels));
    constexpr sf_count_t kMaxFrames = sf_count_t{1} << 30;  // keeps the frame count an int
    for (;;) {
        sf_count_t got = sf_readf_float(sf, chunk.data(), kChunkFrames);
        // Zero means either the end or a read failure, which is why sf_error is checked after the
        // loop.
        if (got <= 0) break;
        for (sf_count_t i = 0; i < got * info.channels; ++i) data.push_back(ToPcm16(chunk[static_cast<size_t>(i)]));
        if (static_cast<sf_count_t>(data.size()) / info.channels > kMaxFrames) {
            LogUnreadable(file, "too long");
            return nullptr;
        }
    }
    if (sf_error(sf) != SF_ERR_NO_ERROR) {
        LogUnreadable(file, sf_strerror(sf));
        return nullptr;
    }
    if (data.empty()) {
        LogUnreadable(file, "no samples");
        return nullptr;
    }
    return std::shared_ptr<AudioClip>(new AudioClip(std::move(name), std::move(data), info.channels, info.samplerate));
}

// The lookup runs on the calling thread and only LoadFile runs on the worker. The lambda owns its
// copies of the path and base name, because the view behind `name` may be gone before the worker
// finishes.
std::shared_ptr<AudioClipLoad> AudioClip::LoadAsync(std::string_view name) {
    auto file = Resources::Find(name, ResourceKind<AudioClip>::kExtensions);
    if (!file) {
        std::promise<std::shared_ptr<AudioClip>> none;
        none.set_value(nullptr);
        return std::make_shared<AudioClipLoad>(none.get_future().share());
    }
    return std::make_shared<AudioClipLoad>(
        std::async(std::launch::async, [file = *file, base = Resources::BaseName(name)]() mutable {
            return LoadFile(file, std::move(base));
        }).share());
}

// Dropping a load early therefore blocks until its decoding has ended.
AudioClipLoad::~AudioClipLoad() {
    if (result_.valid()) result_.wait();
}

bool AudioClipLoad::isDone() const {
    // A zero timeout only polls. The std::launch::async policy matters here: a deferred task would
    // never report ready.
    return result_.valid() && result_.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
}

std::shared_ptr<AudioClip> AudioClipLoad::clip() const { return isDone() ? result_.get() : nullptr; }

std::shared_ptr<AudioClip> AudioClipLoad::Wait() const { return result_.valid() ? result_.get() : nullptr; }

std::shared_ptr<AudioClip> AudioClip::Create(std::string name, std::span<const float> samples, int channels,
                                             int frequency) {
    // The channel range is tested first, which keeps the divisions after it from dividing by zero.
    // Three values for two channels are refused, as they leave half a frame.
    if (channels < 1 || channels > 2 || frequency <= 0 || samples.empty() ||
        samples.size() % static_cast<size_t>(channels) != 0 ||
        samples.size() / static_cast<size_t>(channels) > (size_t{1} << 30)) {
        Debug::LogError("[AudioClip] Cannot create " + name + ": " + std::to_string(samples.size()) + " samples, " +
                        std::to_string(channels) + " channels, " + std::to_string(frequency) + " Hz");
        return nullptr;
    }
    std::vector<int16_t> data(samples.size());
    std::transform(samples.begin(), samples.end(), data.begin(), ToPcm16);
    return std::shared_ptr<AudioClip>(new AudioClip(std::move(name), std::move(data), channels, frequency));
}

bool AudioClip::Save(const std::filesystem::path& file) const {
    std::string ext = file.extension().string();
    // The cast to unsigned char is needed because std::tolower is undefined for negative values
    // other than EOF.
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    int format = 0;
    if (ext == ".wav")
        format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    else if (ext == ".flac")
        format = SF_FORMAT_FLAC | SF_FORMAT_PCM_16;
    else if (ext == ".ogg")
        format = SF_FORMAT_OGG | SF_FORMAT_VORBIS;
    else {
        Debug::LogError("[AudioClip] Cannot write " + file.string() + ": unknown extension");
        return false;
    }
    SF_INFO info{};
    info.samplerate = frequency_;
    info.channels = channels_;
    info.format = format;
    SNDFILE* sf = sf_open(file.c_str(), SFM_WRITE, &info);
    if (!sf) {
        Debug::LogError("[AudioClip] Cannot write " + file.string() + ": " + sf_strerror(nullptr));
        return false;
    }
    const auto frames = static_cast<sf_count_t>(samples_);
    // The count is in frames, not values: one second of stereo at 44100 Hz is 44100 here, though
    // data_ holds 88200.
    const bool ok = sf_writef_short(sf, data_.data(), frames) == frames;
    // Must come before sf_close, since the error text is read from the open handle.
    if (!ok) Debug::LogError("[AudioClip] Cannot write " + file.string() + ": " + sf_strerror(sf));
    sf_close(sf);
    return ok;
}

}  // namespace engine
