#pragma once
// Sound data: a clip decoded from a WAV, OGG or FLAC file under assets/ (or made from samples),
// shared by every source that plays it. Load clips by name through Resources:
//
//   auto shot = Resources::Load<AudioClip>("Sounds/sfx_gunshot");    // null when missing, logged
//   auto all = Resources::LoadAll<AudioClip>("Sounds");              // the whole folder
//   auto track = AudioClip::LoadAsync("tracks/bgm_home");           // decoded on a worker thread
//
// A clip keeps its samples for its whole life, so it outlives engines (a class-wide cache of
// clips stays valid when a new Engine starts). Main thread only.

#include <cstdint>
#include <filesystem>
#include <future>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/assets/Resources.h"

namespace engine {

class AudioClip;

// A clip being decoded on a worker thread (AudioClip::LoadAsync), so that a long file does not
// stall a frame. Poll isDone(), or, where the frame it arrives in must not depend on the
// machine's speed (stepped runs repeat frame for frame), wait a fixed time and then Wait().
class AudioClipLoad {
public:
    explicit AudioClipLoad(std::shared_future<std::shared_ptr<AudioClip>> result) : result_(std::move(result)) {}
    // Waits for the worker.
    ~AudioClipLoad();
    AudioClipLoad(const AudioClipLoad&) = delete;
    AudioClipLoad& operator=(const AudioClipLoad&) = delete;

    bool isDone() const;
    // The clip once done; null before, and when the file was missing or unreadable (logged).
    std::shared_ptr<AudioClip> clip() const;
    // Blocks until done, then clip().
    std::shared_ptr<AudioClip> Wait() const;

private:
    std::shared_future<std::shared_ptr<AudioClip>> result_;
};

class AudioClip {
public:
    // Decoded with libsndfile: mono or stereo, any sample rate. A missing, unreadable or empty
    // file, or one with more than two channels, is logged and gives null.
    static std::shared_ptr<AudioClip> LoadFile(const std::filesystem::path& file, std::string name);
    // The clip named `name` (as Resources::Load), looked up now and decoded on a worker thread.
    // A missing name is logged at once and gives a load that is already done, with no clip.
    static std::shared_ptr<AudioClipLoad> LoadAsync(std::string_view name);
    // `samples` interleaved by channel, in [-1, 1] (clamped). Bad arguments are logged and give null.
    static std::shared_ptr<AudioClip> Create(std::string name, std::span<const float> samples, int channels,
                                             int frequency);
    ~AudioClip();
    // Writes the clip by the file's extension: .wav (16-bit PCM), .flac or .ogg (Vorbis). For
    // tools that make sound data; false, logged, when the file cannot be written.
    bool Save(const std::filesystem::path& file) const;
    AudioClip(const AudioClip&) = delete;
    AudioClip& operator=(const AudioClip&) = delete;

    // The file's name without folder and extension, unless renamed.
    const std::string& name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }
    // Seconds.
    float length() const { return static_cast<float>(samples_) / static_cast<float>(frequency_); }
    // Sample frames per second.
    int frequency() const { return frequency_; }
    int channels() const { return channels_; }
    // Sample frames (one sample per channel each).
    int samples() const { return samples_; }
    // 16-bit samples, interleaved by channel.
    std::span<const int16_t> data() const { return data_; }

private:
    AudioClip(std::string name, std::vector<int16_t> data, int channels, int frequency);
    friend class AudioModule;

    std::string name_;
    std::vector<int16_t> data_;
    int channels_ = 1;
    int frequency_ = 44100;
    int samples_ = 0;
    // The sound output's copy of the samples, made on first play; `device` names the output
    // that made it, so a clip kept past its engine is uploaded again to the next one.
    mutable uint64_t bufferDevice_ = 0;
    mutable uint32_t buffer_ = 0;
};

template <>
struct ResourceKind<AudioClip> {
    static constexpr std::string_view kExtensions[] = {".wav", ".ogg", ".flac"};
    static std::shared_ptr<AudioClip> Read(const std::filesystem::path& file, std::string name) {
        return AudioClip::LoadFile(file, std::move(name));
    }
};

}  // namespace engine
