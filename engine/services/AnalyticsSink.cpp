/*
 * Turns events and user properties into numbered JSON lines and appends them to a local file.
 * LogEvent and SetUserProperty build a record and pass it to WriteRecord, which checks the
 * switches and consent, opens the file on first use, rotates it when full and flushes the line.
 * File, size, sequence number and user id share one state under one mutex; functions ending in
 * Locked expect the caller to hold it. The first failure closes the file and drops later lines
 * until Reset.
 */
#include "engine/services/AnalyticsSink.h"

#include <unistd.h>

#include <atomic>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <mutex>
#include <nlohmann/json.hpp>
#include <random>
#include <system_error>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/platform/Files.h"
#include "engine/platform/Paths.h"
#include "engine/platform/Preferences.h"
#include "engine/services/internal/Timestamp.h"

namespace engine {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// The mutex guards all the other fields. A null file with failed unset means not opened yet; once
// failed is set, OpenLocked gives up without trying again.
struct SinkState {
    std::mutex mutex;
    std::FILE* file = nullptr;
    fs::path path;
    std::uintmax_t size = 0;
    int64_t sequence = 0;
    bool failed = false;  // one error per run, then quiet
    std::string userId;
};

SinkState& State() {
    static SinkState state;
    return state;
}

// The two switches are atomics outside SinkState, so IsCollecting can read them without taking the
// mutex.
std::atomic<bool> g_collectionEnabled{true};
std::atomic<bool> g_optedOut{false};


// Lines are far shorter than this; only the end of the file is read for the last number.
constexpr size_t kTailBytes = 64 * 1024;

// The last sequence number written to `file`, so numbers keep rising across runs. A line cut
// short by a crash does not count: the last whole line before it does.
int64_t LastSequence(const fs::path& file, bool* torn = nullptr) {
    std::string tail, error;
    // A file that is missing or cannot be read gives 0, so numbering starts at 1. In that case
    // torn keeps the caller's value.
    if (Files::ReadTail(file, kTailBytes, tail, error) != Files::ReadResult::Ok) return 0;
    if (torn) *torn = !tail.empty() && tail.back() != '\n';
    std::string_view rest(tail);
    // Walks the lines from the end. For "A\nB\n" the first pass finds an empty line after the last
    // break, the second finds B; the rest is looked at only if B has no usable number.
    while (!rest.empty()) {
        const size_t start = rest.find_last_of('\n', rest.size() - 1);
        const std::string_view line = start == std::string_view::npos ? rest : rest.substr(start + 1);
        rest = start == std::string_view::npos ? std::string_view() : rest.substr(0, start);
        if (line.empty()) continue;
        // With exceptions off, a broken line gives a discarded value that is not an object, so the
        // loop simply moves on to the line before.
        auto parsed = json::parse(line, nullptr, false);
        if (parsed.is_object() && parsed.contains("seq") && parsed["seq"].is_number_integer())
            return parsed["seq"].get<int64_t>();
    }
    return 0;
}

// Messages are collected in errors instead of logged, because the mutex is held here; WriteRecord
// logs them once it has let go.
void FailLocked(SinkState& s, const std::string& what, std::vector<std::string>& errors) {
    if (s.file) std::fclose(s.file);
    s.file = nullptr;
    if (!s.failed) errors.push_back("[Analytics] " + what + "; analytics lines are dropped");
    s.failed = true;
}

bool OpenLocked(SinkState& s, std::vector<std::string>& errors) {
    if (s.file) return true;
    if (s.failed) return false;
    s.path = Paths::DataDirectory() / AnalyticsSink::kFileName;
    bool torn = false;
    s.sequence = std::max(LastSequence(s.path, &torn), LastSequence(fs::path(s.path) += ".1"));
    std::string error;
    s.file = Files::OpenStreamForAppend(s.path, error);
    if (!s.file) {
        FailLocked(s, error, errors);
        return false;
    }
    // The first new line starts on a line of its own.
    if (torn && (std::fputc('\n', s.file) == EOF || std::fflush(s.file) != 0)) {
        FailLocked(s, "Cannot write " + s.path.string() + ": " + std::system_category().message(errno), errors);
        return false;
    }
    std::error_code ec;
    auto size = fs::file_size(s.path, ec);
    // If the size cannot be read it counts as 0, so rotation then goes by the bytes written from
    // here on.
    s.size = ec ? 0 : size;
    return true;
}

// The rename replaces an earlier ".1", so at most two files exist and the oldest lines go. The
// sequence number is left alone and keeps rising across the switch. On failure s.file stays null,
// which the caller must check.
void RotateLocked(SinkState& s, std::vector<std::string>& errors) {
    std::fclose(s.file);
    s.file = nullptr;
    std::error_code ec;
    fs::rename(s.path, fs::path(s.path) += ".1", ec);
    if (ec) fs::resize_file(s.path, 0, ec);  // keep the bound even when the move fails
    std::string error;
    s.file = Files::OpenStreamForAppend(s.path, error);
    s.size = 0;
    if (!s.file) FailLocked(s, error, errors);
}

bool WriteRecord(json record) {
    // Checked before the lock and before any file is opened, so a player who declined gets no
    // analytics file from this call.
    if (!AnalyticsSink::IsCollecting()) return false;
    auto& s = State();
    std::vector<std::string> errors;
    bool written = false;
    {
        std::lock_guard lock(s.mutex);
        if (OpenLocked(s, errors)) {
            json line;
            // The number is used up even if the write below fails, so a gap in the file marks a
            // lost line.
            line["seq"] = ++s.sequence;
            line["time"] = detail::UtcTimestamp();
            // The json type sorts object keys by name, so a line does not follow the order of
            // assignment. Parameters keep their order because they sit in an array.
            for (auto& [k, v] : record.items()) line[k] = v;
            // Invalid UTF-8 from a caller is replaced instead of throwing.
            const std::string text = line.dump(-1, ' ', false, json::error_handler_t::replace);
            const std::uintmax_t bytes = text.size() + 1;
            // The check comes before the write, so a line is never split over two files: at
            // 1048500 bytes, a line of 100 would pass 1048576 and goes into the new file. An empty
            // file is never rotated, so a single oversized line is still written.
            if (s.size > 0 && s.size + bytes > AnalyticsSink::kMaxFileBytes) RotateLocked(s, errors);
            // Rotation may have failed to open the new file.
            if (s.file) {
                if (std::fwrite(text.data(), 1, text.size(), s.file) != text.size() || std::fputc('\n', s.file) == EOF ||
                    std::fflush(s.file) != 0) {
                    FailLocked(s, "Cannot write " + s.path.string() + ": " + std::system_category().message(errno),
                               errors);
                } else {
                    s.size += bytes;
                    written = true;
                }
            }
        }
    }
    // Logged after the mutex is released, so a log listener that itself records an event does not
    // deadlock.
    for (auto& e : errors) Debug::LogError(e);
    return written;
}

// Each of the 8 draws gives 4 digits, taken from the low half of each byte: 0x12345678 gives 8, 6,
// 4, 2. Together that makes the 32 digits IsValidId asks for.
std::string RandomId() {
    std::random_device rd;
    std::string id;
    static const char* hex = "0123456789abcdef";
    for (int i = 0; i < 8; ++i) {
        uint32_t v = rd();
        for (int j = 0; j < 4; ++j) {
            id += hex[(v >> (j * 8)) & 0xF];
        }
    }
    return id;
}

// The id and its line break; anything longer is not an id of ours.
constexpr size_t kUserIdFileBytes = 64;

bool IsValidId(const std::string& id) {
    if (id.size() != 32) return false;
    for (char c : id)
        if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
    return true;
}

const ResetHook resetSink{[] { AnalyticsSink::Reset(); }};

}  // namespace

// Each of the three factories sets the type and the one value field that goes with it; LogEvent
// reads only that field.
AnalyticsParameter AnalyticsParameter::String(std::string name, std::string value) {
    AnalyticsParameter p;
    p.name = std::move(name);
    p.type = Type::String;
    p.text = std::move(value);
    return p;
}

AnalyticsParameter AnalyticsParameter::Integer(std::string name, int64_t value) {
    AnalyticsParameter p;
    p.name = std::move(name);
    p.type = Type::Integer;
    p.integer = value;
    return p;
}

AnalyticsParameter AnalyticsParameter::Double(std::string name, double value) {
    AnalyticsParameter p;
    p.name = std::move(name);
    p.type = Type::Double;
    p.number = value;
    return p;
}

// The type is written beside each value because JSON alone would not keep it: a double that became
// null would no longer show what it was.
bool AnalyticsSink::LogEvent(std::string_view name, const std::vector<AnalyticsParameter>& parameters) {
    json params = json::array();
    for (const auto& p : parameters) {
        json entry;
        entry["name"] = p.name;
        switch (p.type) {
            case AnalyticsParameter::Type::String:
                entry["type"] = "string";
                entry["value"] = p.text;
                break;
            case AnalyticsParameter::Type::Integer:
                entry["type"] = "integer";
                entry["value"] = p.integer;
                break;
            case AnalyticsParameter::Type::Double:
                entry["type"] = "double";
                // JSON has no NaN or infinity; such a value is written as null.
                entry["value"] = std::isfinite(p.number) ? json(p.number) : json(nullptr);
                break;
        }
        params.push_back(std::move(entry));
    }
    json record;
    record["kind"] = "event";
    record["name"] = std::string(name);
    record["params"] = std::move(params);
    return WriteRecord(std::move(record));
}

bool AnalyticsSink::SetUserProperty(std::string_view name, std::string_view value) {
    json record;
    record["kind"] = "user_property";
    record["name"] = std::string(name);
    record["value"] = std::string(value);
    return WriteRecord(std::move(record));
}

void AnalyticsSink::SetCollectionEnabled(bool enabled) { g_collectionEnabled = enabled; }
void AnalyticsSink::SetOptedOut(bool optedOut) { g_optedOut = optedOut; }
bool AnalyticsSink::IsOptedOut() { return g_optedOut; }

// Reading can also write: any stored text other than the two known words is turned into
// "declined". Only a key that is absent and not reported damaged counts as not asked.
AnalyticsConsent AnalyticsSink::Consent() {
    const std::string value = Preferences::GetString(kConsentKey, "");
    if (value == "granted") return AnalyticsConsent::Granted;
    if (value == "declined") return AnalyticsConsent::Declined;
    // An answer the preference file lost or mangled may have been a refusal: it counts as one,
    // and is stored as one, so the next save cannot forget it.
    if (!value.empty() || Preferences::HasKey(kConsentKey) || Preferences::WasDamaged(kConsentKey)) {
        Preferences::SetString(kConsentKey, "declined");
        return AnalyticsConsent::Declined;
    }
    return AnalyticsConsent::NotAsked;
}

void AnalyticsSink::SetConsent(AnalyticsConsent consent) {
    switch (consent) {
        case AnalyticsConsent::Granted: Preferences::SetString(kConsentKey, "granted"); break;
        case AnalyticsConsent::Declined: Preferences::SetString(kConsentKey, "declined"); break;
        // The key is deleted rather than set to an empty text, which Consent would read as a
        // refusal.
        case AnalyticsConsent::NotAsked: Preferences::DeleteKey(kConsentKey); break;
    }
    // Saved at once, so the answer does not depend on a later save or an orderly exit.
    Preferences::Save();
}

bool AnalyticsSink::IsCollecting() {
    // Consent comes last, so the preference store is not read while either switch is off. Not
    // asked yet counts as collecting; only a refusal stops it.
    return g_collectionEnabled && !g_optedOut && Consent() != AnalyticsConsent::Declined;
}

// Looks in memory, then in the file, and only then makes a new id. The lock is held throughout, so
// two first calls at once cannot end up with different ids.
std::string AnalyticsSink::UserId() {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    if (!s.userId.empty()) return s.userId;
    const fs::path file = Paths::DataDirectory() / kUserIdFileName;
    {
        std::string text, error;
        if (Files::Read(file, kUserIdFileBytes, text, error) == Files::ReadResult::Ok) {
            while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.pop_back();
            // A file with anything but 32 hexadecimal digits is ignored, and the new id is written
            // over it.
            if (IsValidId(text)) return s.userId = text;
        }
    }
    s.userId = RandomId();
    // Written whole or not at all, so a crash never leaves a half id behind.
    std::string error;
    if (!Files::WriteAtomically(file, s.userId + "\n", error))
        Debug::LogWarning("[Analytics] Cannot keep the user id in the data directory; it lasts this run only");
    return s.userId;
}

// Clearing the sequence number does not restart the numbering: with file null, the next write goes
// through OpenLocked, which reads the last number back from disk. Clearing failed also lets that
// write try the file again.
void AnalyticsSink::Reset() {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    if (s.file) std::fclose(s.file);
    s.file = nullptr;
    s.path.clear();
    s.size = 0;
    s.sequence = 0;
    s.failed = false;
    s.userId.clear();
    g_collectionEnabled = true;
}

}  // namespace engine
