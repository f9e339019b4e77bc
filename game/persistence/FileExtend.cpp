// FileExtend's file operations and log lines.

#include "game/persistence/FileExtend.h"

#include <system_error>

#include "engine/assets/Resources.h"
#include "engine/core/DateTime.h"
#include "engine/core/Log.h"
#include "engine/platform/Files.h"
#include "engine/platform/Paths.h"
#include "engine/services/WebRequest.h"
#include "engine/core/Time.h"
#include "engine/ui/Sprite.h"

namespace game {

namespace fs = std::filesystem;
using engine::Debug;

namespace {
constexpr std::string_view kExtension = ".gd";

// Turns a bare record name into its file: "GameData" becomes GameData.gd in the data directory.
// DeleteFile does not go through here and needs the full path.
fs::path SavePath(std::string_view fileName) {
    return FileExtend::FileNameToPath(std::string(fileName) + std::string(kExtension));
}
}  // namespace

fs::path FileExtend::FileNameToPath(std::string_view fileName) {
    return engine::Paths::Join(engine::Paths::DataDirectory(), fileName);
}

void FileExtend::WriteSaveFile(std::string_view fileName, const std::string& bytes) {
    const fs::path path = SavePath(fileName);
    std::error_code ec;
    // Asked before the write, because afterwards the file would exist either way. The answer
    // decides only whether the log line carries the time; with the error_code form a failed check
    // counts as "not there" instead of throwing.
    bool existed = fs::exists(path, ec);
    std::string error;
    if (!engine::Files::WriteAtomically(path, bytes, error)) return LogSaveFailure(fileName, error);
    std::string line = "[SaveData] Done: " + std::string(fileName);
    if (existed) line += " " + engine::DateTime::Now().ToString();
    Debug::Log(line + "\n" + path.string());
}

FileStatus FileExtend::ReadSaveFile(std::string_view fileName, std::string& bytes) {
    const fs::path path = SavePath(fileName);
    std::string error;
    // The split matters to DataManager::Load: Exception makes it move the file aside, while
    // NotFound simply leads to a new profile. Whatever is neither Ok nor Missing therefore counts
    // as an unreadable file.
    switch (engine::Files::Read(path, kMaxSaveBytes, bytes, error)) {
        case engine::Files::ReadResult::Ok: return FileStatus::Success;
        case engine::Files::ReadResult::Missing:
            Debug::LogWarning("[LoadData] Error " + std::string(fileName) + " NOT found");
            return FileStatus::NotFound;
        default: LogLoadFailure(fileName, error); return FileStatus::Exception;
    }
}

fs::path FileExtend::SetAside(std::string_view fileName, std::string& error) {
    return engine::Files::MoveAside(SavePath(fileName), "unreadable", kKeptUnreadableFiles, error);
}

// Shared by the SaveData template, when building the bytes throws, and WriteSaveFile, when the
// disk write fails, so both read alike in the log.
void FileExtend::LogSaveFailure(std::string_view fileName, std::string_view reason) {
    Debug::LogError("[SaveData] Exception: " + std::string(fileName) + " " + std::string(reason));
}

void FileExtend::LogLoadFailure(std::string_view fileName, std::string_view reason) {
    Debug::LogError("[LoadData]: Exception: " + std::string(fileName) + " " + std::string(reason));
}

// Called by LoadData after the record has been parsed, not after the bytes were read, so "Done"
// means a usable record.
void FileExtend::LogLoaded(std::string_view fileName) { Debug::Log("[LoadData] Done: " + std::string(fileName)); }

std::optional<std::string> FileExtend::LoadShipped(std::string_view fileName) {
    // A name without an extension: the asset's file is the only one of that stem in its folder.
    fs::path name(fileName);
    // For "maps/level1" the folder is "maps" and the stem sought is "level1": level1.json matches,
    // level10.json does not. The first match in the listing wins.
    std::string folder = name.parent_path().generic_string();
    for (const std::string& file : engine::Resources::List(folder))
        if (fs::path(file).stem() == name.filename()) return engine::Resources::LoadText(file);
    return std::nullopt;
}

// Polls the request once per frame until it finishes or stalls, and calls `result` once on
// whichever exit is taken. The parameters are taken by value so that they live in the coroutine
// frame across the waits.
engine::Task<> FileExtend::FetchTexture(std::function<void(engine::TexturePtr, FileStatus)> result, std::string url) {
    auto request = engine::WebRequest::Get(url, kMaxImageBytes);
    float lastProgress = 0.0f;
    uint64_t lastBytes = 0;
    float idle = 0.0f;
    for (;;) {
        // Tested before the stall check, so a request that has finished is never reported as
        // TimeOut.
        if (request->isDone()) {
            engine::TexturePtr texture;
            if (request->result() == engine::WebRequest::Result::Success) {
                const std::string& bytes = request->data();
                texture = engine::ui::Textures::Decode(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), url);
            } else {
                Debug::LogError(request->error());
            }
            // A failed request leaves the texture null and so shares this exit with bytes that do
            // not decode.
            if (!texture || engine::ui::Textures::IsMissing(texture)) {
                if (result) result(nullptr, FileStatus::Fail);  // the decoder has logged a bad image
                co_return;
            }
            Debug::Log("[FileHelper] DOLoadTexture:  " + url);
            if (result) result(std::move(texture), FileStatus::Success);
            co_return;
        }
        // Bytes arriving count as progress too, for servers that send no length.
        const float progress = request->downloadProgress();
        const uint64_t bytes = request->downloadedBytes();
        if (progress != lastProgress || bytes != lastBytes) {
            lastProgress = progress;
            lastBytes = bytes;
            idle = 0.0f;
        } else {
            // Sums frame times since the last sign of progress, not since the start: at 0.25 s a
            // frame, 20 frames in a row without news reach the 5 s limit, while a slow but moving
            // download can run on.
            idle += engine::Time::deltaTime();
            if (idle >= kStallSeconds) {
                Debug::LogError("[FileHelper] DOLoadTexture: " + url + " TimeOut");
                request.reset();  // aborts; the worker winds down on its own
                if (result) result(nullptr, FileStatus::TimeOut);
                co_return;
            }
        }
        OnProcessChanged.Invoke(lastProgress);
        co_await engine::NextFrame{};
    }
}

engine::Task<> FileExtend::DOLoadTexture(std::function<void(engine::TexturePtr, FileStatus)> result, std::string url) {
    OnProcessChanged.Invoke(0.0f);
    // Waiting a frame here means that even a missing local file is reported after the call, not
    // during it.
    co_await engine::NextFrame{};
    std::string_view address = url;
    if (address.starts_with("http://") || address.starts_with("https://")) {
        // `address` is a view into `url`, so it must not be used once `url` has been moved; the
        // co_return ensures that.
        co_await FetchTexture(std::move(result), std::move(url));
        co_return;
    }
    if (address.starts_with("file://")) address.remove_prefix(7);
    std::error_code ec;
    const std::string path(address);
    // Turns away missing paths and directories before the decoder sees them; the error_code form
    // reports a failed query as false instead of throwing.
    if (!fs::is_regular_file(path, ec)) {
        Debug::LogError("[FileHelper] DOLoadTexture: " + url + " Cannot open the file");
        if (result) result(nullptr, FileStatus::Fail);
        co_return;
    }
    engine::TexturePtr texture = engine::ui::Textures::LoadFile(path);
    // A texture marked as missing is replaced by null, so callers can rely on a non-null texture
    // meaning Success.
    if (engine::ui::Textures::IsMissing(texture)) {  // the decoder has logged why
        if (result) result(nullptr, FileStatus::Fail);
        co_return;
    }
    OnProcessChanged.Invoke(1.0f);
    Debug::Log("[FileHelper] DOLoadTexture:  " + url);
    if (result) result(std::move(texture), FileStatus::Success);
}

engine::Task<> FileExtend::DOLoadSprite(std::function<void(engine::SpritePtr)> result, std::string url) {
    engine::TexturePtr texture;
    FileStatus status = FileStatus::Fail;
    // Made before the co_await: g++ 12 destroys a lambda made inside a co_await expression twice.
    std::function<void(engine::TexturePtr, FileStatus)> loaded = [&](engine::TexturePtr t, FileStatus s) {
        // The captures are references to this coroutine's locals, which stay alive because the
        // co_await below holds the frame until the load has ended.
        texture = std::move(t);
        status = s;
    };
    co_await DOLoadTexture(std::move(loaded), url);
    engine::SpritePtr sprite;
    if (status == FileStatus::Success && texture) {
        sprite = engine::Sprite::Create(texture);
        if (sprite) sprite->pivot = {0, 0};
    }
    // Reached on every outcome: the sprite is still null after a failed load or when Create gives
    // none.
    if (result) result(std::move(sprite));
}

void FileExtend::DeleteFile(const fs::path& path) {
    std::error_code ec;
    // The error_code form keeps a failure from throwing, so it ends as a log line and the caller,
    // such as DataManager::Reset, carries on.
    fs::remove(path, ec);  // a missing file is not an error
    if (ec) Debug::LogError("[WWWWHeper] + Delete: " + ec.message());
}

}  // namespace game
