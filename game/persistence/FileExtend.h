#pragma once
// The save file on disk: file names in the per-user data directory, and whole records saved
// and loaded with their log lines. A save replaces the file atomically (a new temporary file
// beside it, flushed, then renamed over it), so a crash or a full disk keeps the previous file
// whole. A load reads only a regular file of at most kMaxSaveBytes, without blocking.
// Failures are logged and swallowed. Main thread only.

#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include <cstdint>
#include <functional>
#include <optional>
#include <type_traits>
#include <vector>

#include "engine/async/Task.h"
#include "engine/core/Delegate.h"
#include "engine/render/Texture.h"
#include "game/persistence/FileStatus.h"
#include "game/persistence/SaveFile.h"

namespace game {

class FileExtend {
public:
    // A profile of 100,000 items takes about 7 MiB; a larger file is not read.
    static constexpr size_t kMaxSaveBytes = 16u << 20;
    // How many unreadable save files SetAside keeps.
    static constexpr int kKeptUnreadableFiles = 3;

    // The per-user data directory joined with `fileName`.
    static std::filesystem::path FileNameToPath(std::string_view fileName);

    // Writes `data` to FileNameToPath(fileName + ".gd"). Logs "[SaveData] Done: " + fileName
    // (+ " " + the time when the file existed before) + a line break + the path, or the error
    // "[SaveData] Exception: " + fileName + " " + the reason, keeping the old file.
    template <class T>
    static void SaveData(std::string_view fileName, const T& data) {
        std::string bytes;
        try {
            bytes = SaveFormat<T>::Write(data);
        } catch (const std::exception& e) {
            return LogSaveFailure(fileName, e.what());
        }
        WriteSaveFile(fileName, bytes);
    }

    // Reads FileNameToPath(fileName + ".gd"): the record, or null when the file is missing
    // (warning "[LoadData] Error " + fileName + " NOT found"; `status` NotFound) or cannot be
    // read as a T (error "[LoadData]: Exception: " + fileName + " " + the reason; Exception).
    // Logs "[LoadData] Done: " + fileName on success (Success). The file is left in place.
    template <class T>
    static std::shared_ptr<T> LoadData(std::string_view fileName, FileStatus* status = nullptr) {
        std::string bytes;
        const FileStatus read = ReadSaveFile(fileName, bytes);
        if (status) *status = read;
        if (read != FileStatus::Success) return nullptr;
        try {
            auto data = SaveFormat<T>::Read(std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
            LogLoaded(fileName);
            return data;
        } catch (const std::exception& e) {
            LogLoadFailure(fileName, e.what());
            if (status) *status = FileStatus::Exception;
            return nullptr;
        }
    }

    // Moves FileNameToPath(fileName + ".gd") aside to the same name + ".unreadable-" + the UTC
    // time, keeping the kKeptUnreadableFiles newest such files. The new path, or empty with
    // the reason in `error`.
    static std::filesystem::path SetAside(std::string_view fileName, std::string& error);

    // Loads the asset shipped with the game named `fileName` (no extension) and reports it: a
    // text asset as std::string, or its bytes as std::vector<uint8_t>. Any other T reports
    // (nothing, Fail) at once; a missing asset reports (nothing, NotFound). The result comes
    // on the frame after the call, as from an asynchronous load.
    template <class T>
    static engine::Task<> DOGetRes(std::function<void(std::optional<T>, FileStatus)> result, std::string fileName) {
        if constexpr (!std::is_same_v<T, std::string> && !std::is_same_v<T, std::vector<uint8_t>>) {
            if (result) result(std::nullopt, FileStatus::Fail);
            co_return;
        } else {
            std::optional<std::string> text = LoadShipped(fileName);
            co_await engine::NextFrame{};
            if (!result) co_return;
            if (!text) {
                result(std::nullopt, FileStatus::NotFound);
            } else if constexpr (std::is_same_v<T, std::string>) {
                result(std::move(text), FileStatus::Success);
            } else {
                result(std::vector<uint8_t>(text->begin(), text->end()), FileStatus::Success);
            }
        }
    }

    // Progress of the download operations, 0..1.
    static inline engine::Event<float> OnProcessChanged;

    // An image from `url` as a texture, reported on a later frame: a local file (a plain path
    // or file://) is decoded as PNG, reported (texture, Success) with the log line
    // "[FileHelper] DOLoadTexture:  " + url, or (null, Fail) with the reason logged as an error.
    // An http(s) address is fetched on a worker thread: a transport or HTTP error is logged and
    // gives (null, Fail); no progress for kStallSeconds logs "... TimeOut" and gives (null, TimeOut).
    static engine::Task<> DOLoadTexture(std::function<void(engine::TexturePtr, FileStatus)> result, std::string url);
    // An address that makes no progress for this long gives TimeOut.
    static constexpr float kStallSeconds = 5.0f;
    static constexpr uint64_t kMaxImageBytes = 16u * 1024 * 1024;
    // DOLoadTexture, then a sprite over the whole texture pivoted at its lower-left corner;
    // null for any other outcome.
    static engine::Task<> DOLoadSprite(std::function<void(engine::SpritePtr)> result, std::string url);

    // Deletes the file at `path` if there is one; a failure logs "[WWWWHeper] + Delete: " + the reason.
    static void DeleteFile(const std::filesystem::path& path);
    // The same as DeleteFile(fileName): the name is taken as a path as it is.
    static void DeleteData(std::string_view fileName) { DeleteFile(std::filesystem::path(fileName)); }

private:
    // The shipped asset `fileName` with any extension, or nullopt.
    static std::optional<std::string> LoadShipped(std::string_view fileName);
    static void WriteSaveFile(std::string_view fileName, const std::string& bytes);
    // Success, NotFound (logged as a warning) or Exception (logged as an error).
    static FileStatus ReadSaveFile(std::string_view fileName, std::string& bytes);
    static void LogSaveFailure(std::string_view fileName, std::string_view reason);
    static void LogLoadFailure(std::string_view fileName, std::string_view reason);
    static void LogLoaded(std::string_view fileName);
    static engine::Task<> FetchTexture(std::function<void(engine::TexturePtr, FileStatus)> result, std::string url);
};

}  // namespace game
