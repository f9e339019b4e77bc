#pragma once
// The save file on disk: file names in the per-user data directory, and whole records saved
// and loaded with their log lines. A save replaces the file atomically (temporary file beside
// it, flushed, then renamed over it), so a crash or a full disk keeps the previous file whole.
// Failures are logged and swallowed. Main thread only.

#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "game/persistence/SaveFile.h"

namespace game {

class FileExtend {
public:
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
    // (warning "[LoadData] Error " + fileName + " NOT found") or cannot be read as a T (error
    // "[LoadData]: Exception: " + fileName + " " + the reason). Logs "[LoadData] Done: " +
    // fileName on success. The file is left in place in every case.
    template <class T>
    static std::shared_ptr<T> LoadData(std::string_view fileName) {
        std::string bytes;
        if (!ReadSaveFile(fileName, bytes)) return nullptr;
        try {
            auto data = SaveFormat<T>::Read(std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
            LogLoaded(fileName);
            return data;
        } catch (const std::exception& e) {
            LogLoadFailure(fileName, e.what());
            return nullptr;
        }
    }

    // Deletes the file at `path` if there is one; a failure logs "[WWWWHeper] + Delete: " + the reason.
    static void DeleteFile(const std::filesystem::path& path);
    // The same as DeleteFile(fileName): the name is taken as a path as it is.
    static void DeleteData(std::string_view fileName) { DeleteFile(std::filesystem::path(fileName)); }

private:
    static void WriteSaveFile(std::string_view fileName, const std::string& bytes);
    static bool ReadSaveFile(std::string_view fileName, std::string& bytes);
    static void LogSaveFailure(std::string_view fileName, std::string_view reason);
    static void LogLoadFailure(std::string_view fileName, std::string_view reason);
    static void LogLoaded(std::string_view fileName);
};

}  // namespace game
