#include "engine/platform/Preferences.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <system_error>
#include <type_traits>
#include <variant>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/platform/Files.h"
#include "engine/core/Log.h"
#include "engine/platform/Paths.h"

namespace engine {
namespace {

namespace fs = std::filesystem;
using json = nlohmann::json;
using Value = std::variant<int, float, std::string>;

constexpr const char* kFileName = "preferences.json";
constexpr int kFormatVersion = 1;

struct Message {
    LogType type;
    std::string text;
};
using Messages = std::vector<Message>;

struct Store {
    std::mutex mutex;
    bool loaded = false;
    fs::path file;  // the file the values came from, and where Save writes them
    std::map<std::string, Value, std::less<>> values;
    // What the file lost: the keys of skipped entries, or everything when it was unreadable.
    std::set<std::string, std::less<>> badKeys;
    bool wholeFileLost = false;
    fs::path setAside;      // where an unreadable file was moved
    bool keepFile = false;  // an unreadable file that could not be moved: never saved over
};

Store& TheStore() {
    static Store store;
    return store;
}

// Log lines are written after the lock is released, so a log listener may use the store.
void Emit(const Messages& messages) {
    for (auto& m : messages) {
        if (m.type == LogType::Error)
            Debug::LogError(m.text);
        else
            Debug::LogWarning(m.text);
    }
}

std::string ErrnoText(int err) { return std::system_category().message(err); }

// JSON has no NaN or infinities; they are stored as words so every float comes back.
json EncodeFloat(float f) {
    if (std::isnan(f)) return "NaN";
    if (std::isinf(f)) return f > 0 ? "Infinity" : "-Infinity";
    return static_cast<double>(f);  // exact; the writer prints the shortest text that reads back
}

std::optional<float> DecodeFloat(const json& v) {
    if (v.is_number()) {
        double d = v.get<double>();
        if (!std::isfinite(d) || std::fabs(d) > std::numeric_limits<float>::max()) return std::nullopt;
        return static_cast<float>(d);
    }
    if (v.is_string()) {
        const auto& s = v.get_ref<const std::string&>();
        if (s == "NaN") return std::numeric_limits<float>::quiet_NaN();
        if (s == "Infinity") return std::numeric_limits<float>::infinity();
        if (s == "-Infinity") return -std::numeric_limits<float>::infinity();
    }
    return std::nullopt;
}

json Encode(const Value& value) {
    if (auto i = std::get_if<int>(&value)) return {{"type", "int"}, {"value", *i}};
    if (auto f = std::get_if<float>(&value)) return {{"type", "float"}, {"value", EncodeFloat(*f)}};
    return {{"type", "string"}, {"value", std::get<std::string>(value)}};
}

std::optional<Value> Decode(const json& entry) {
    if (!entry.is_object()) return std::nullopt;
    auto type = entry.find("type");
    auto value = entry.find("value");
    if (type == entry.end() || value == entry.end() || !type->is_string()) return std::nullopt;
    const auto& t = type->get_ref<const std::string&>();
    if (t == "int") {
        if (value->is_number_unsigned()) {
            auto u = value->get<std::uint64_t>();
            if (u > static_cast<std::uint64_t>(std::numeric_limits<int>::max())) return std::nullopt;
            return Value(static_cast<int>(u));
        }
        if (!value->is_number_integer()) return std::nullopt;
        auto i = value->get<std::int64_t>();
        if (i < std::numeric_limits<int>::min() || i > std::numeric_limits<int>::max())
            return std::nullopt;
        return Value(static_cast<int>(i));
    }
    if (t == "float") {
        if (auto f = DecodeFloat(*value)) return Value(*f);
        return std::nullopt;
    }
    if (t == "string" && value->is_string()) return Value(value->get<std::string>());
    return std::nullopt;
}

// A number the reader cannot hold (1e999) or a string it refuses (ill-formed UTF-8, a raw
// control character, a bad escape) would make the whole file unreadable; each such value is
// replaced by null here, so that only its entry is skipped. Every token is judged by the same
// JSON reader, alone.
std::string NullBadScalars(std::string_view text) {
    auto bad = [](std::string_view token) { return json::parse(token, nullptr, false).is_discarded(); };
    std::string out;
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        size_t end = i;
        if (c == '"') {
            for (end = i + 1; end < text.size() && text[end] != '"'; ++end)
                if (text[end] == '\\') ++end;
            if (end >= text.size()) break;  // unterminated: the reader says so
            ++end;
        } else if (c == '-' || (c >= '0' && c <= '9')) {
            while (end < text.size() && std::string_view("0123456789+-.eE").find(text[end]) != std::string_view::npos)
                ++end;
        } else {
            out += c;
            ++i;
            continue;
        }
        const std::string_view token = text.substr(i, end - i);
        if (bad(token))
            out += "null";
        else
            out += token;
        i = end;
    }
    out.append(text.substr(std::min(i, text.size())));
    return out;
}

// Reads `file` into the store. A file that cannot be read as a whole is moved aside (kept for
// the player, never written over) and the store starts empty; a bad entry is skipped alone.
// Either way the keys whose values were lost are remembered (WasDamaged).
void LoadInto(Store& s, const fs::path& file, Messages& out) {
    s.values.clear();
    s.badKeys.clear();
    s.wholeFileLost = false;
    s.keepFile = false;
    s.setAside.clear();
    s.file = file;
    s.loaded = true;

    const std::string where = file.string();
    auto lose = [&](const std::string& reason) {
        s.wholeFileLost = true;
        std::string error;
        s.setAside = Files::MoveAside(file, "unreadable", Preferences::kKeptUnreadableFiles, error);
        if (s.setAside.empty()) {
            s.keepFile = true;  // no save may replace it this run
            out.push_back({LogType::Warning, "[Preferences] " + reason + "; it cannot be moved aside (" + error +
                                                 ") and is not saved over; starting with no preferences"});
        } else {
            out.push_back({LogType::Warning, "[Preferences] " + reason + "; kept as " + s.setAside.string() +
                                                 ", starting with no preferences"});
        }
    };

    std::string text, error;
    switch (Files::Read(file, Preferences::kMaxFileBytes, text, error)) {
        case Files::ReadResult::Ok: break;
        case Files::ReadResult::Missing: return;  // first run
        default:
            error[0] = 'C';  // "Cannot read <file>: <why>"
            return lose(error);
    }

    json doc = json::parse(NullBadScalars(text), nullptr, /*allow_exceptions=*/false);
    if (doc.is_discarded()) return lose("Corrupt file " + where + ": not valid JSON");
    auto values = doc.is_object() ? doc.find("values") : doc.end();
    if (!doc.is_object() || values == doc.end() || !values->is_object())
        return lose("Corrupt file " + where + ": expected an object with \"values\"");
    for (auto it = values->begin(); it != values->end(); ++it) {
        if (auto v = Decode(it.value())) {
            s.values.emplace(it.key(), std::move(*v));
        } else {
            s.badKeys.insert(it.key());
            out.push_back({LogType::Warning, "[Preferences] Skipped bad entry \"" + it.key() + "\" in " + where});
        }
    }
}

// Temporary file in the same directory, synced, then renamed over the old one: a crash at
// any point leaves either the old file or the new one, never half of one.
bool WriteFile(const Store& s, Messages& out) {
    json values = json::object();
    for (auto& [key, value] : s.values) values[key] = Encode(value);
    json doc = {{"version", kFormatVersion}, {"values", std::move(values)}};
    // Invalid UTF-8 is replaced rather than thrown on; the store is for UTF-8 text.
    std::string text = doc.dump(2, ' ', false, json::error_handler_t::replace);
    text += '\n';

    if (s.keepFile) {
        out.push_back({LogType::Error, "[Preferences] Not saving over the unreadable file " + s.file.string()});
        return false;
    }
    std::string error;
    int err = 0;
    if (!Files::WriteAtomically(s.file, text, error, &err)) {
        out.push_back({LogType::Error, "[Preferences] Cannot save " + s.file.string() + ": " + ErrnoText(err) +
                                           "; the previous file is kept"});
        return false;
    }
    return true;
}

// Runs f on the loaded store under the lock, loading the file first if needed.
template <class F>
auto Access(F&& f) {
    auto& s = TheStore();
    Messages messages;
    std::unique_lock lock(s.mutex);
    if (!s.loaded) {
        // Resolved unlocked: Paths may log, and log listeners may use the store.
        lock.unlock();
        fs::path file = Paths::Join(Paths::DataDirectory(), kFileName);
        lock.lock();
        if (!s.loaded) LoadInto(s, file, messages);
    }
    if constexpr (std::is_void_v<std::invoke_result_t<F&, Store&>>) {
        f(s);
        lock.unlock();
        Emit(messages);
    } else {
        auto result = f(s);
        lock.unlock();
        Emit(messages);
        return result;
    }
}

template <class T>
T Get(std::string_view key, T defaultValue) {
    return Access([&](Store& s) -> T {
        auto it = s.values.find(key);
        if (it == s.values.end()) return defaultValue;
        if (auto p = std::get_if<T>(&it->second)) return *p;
        return defaultValue;
    });
}

void Set(std::string_view key, Value value) {
    Access([&](Store& s) { s.values.insert_or_assign(std::string(key), std::move(value)); });
}

// A new engine starts from the file of its own data directory.
const ResetHook resetPreferences{[] { Preferences::Reload(); }};

}  // namespace

void Preferences::SetInt(std::string_view key, int value) { Set(key, value); }
int Preferences::GetInt(std::string_view key, int defaultValue) { return Get<int>(key, defaultValue); }
void Preferences::SetFloat(std::string_view key, float value) { Set(key, value); }
float Preferences::GetFloat(std::string_view key, float defaultValue) {
    return Get<float>(key, defaultValue);
}
void Preferences::SetString(std::string_view key, std::string_view value) {
    Set(key, std::string(value));
}
std::string Preferences::GetString(std::string_view key, std::string_view defaultValue) {
    return Get<std::string>(key, std::string(defaultValue));
}

bool Preferences::HasKey(std::string_view key) {
    return Access([&](Store& s) { return s.values.find(key) != s.values.end(); });
}

void Preferences::DeleteKey(std::string_view key) {
    Access([&](Store& s) {
        auto it = s.values.find(key);
        if (it != s.values.end()) s.values.erase(it);
    });
}

void Preferences::DeleteAll() {
    Access([](Store& s) { s.values.clear(); });
}

bool Preferences::Save() {
    Messages messages;
    bool ok = Access([&](Store& s) { return WriteFile(s, messages); });
    Emit(messages);
    return ok;
}

bool Preferences::WasDamaged(std::string_view key) {
    return Access([&](Store& s) { return s.wholeFileLost || s.badKeys.contains(key); });
}

std::filesystem::path Preferences::SetAsideFile() {
    return Access([](Store& s) { return s.setAside; });
}

void Preferences::Reload() {
    auto& s = TheStore();
    std::lock_guard lock(s.mutex);
    s.loaded = false;
    s.values.clear();
    s.badKeys.clear();
    s.wholeFileLost = false;
    s.keepFile = false;
    s.setAside.clear();
    s.file.clear();
}

}  // namespace engine
