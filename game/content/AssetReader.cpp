// AssetReader's conversions and log lines.

#include "game/content/AssetReader.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

#include <filesystem>

#include "engine/assets/Resources.h"
#include "engine/platform/Paths.h"
#include "engine/core/Log.h"

namespace game {

using engine::Debug;
using engine::Json;

namespace {

// The file an asset name reads, for log lines: a name without an extension is a .json file.
std::string FileOf(std::string_view assetName) {
    // The result is used only in log text; LoadObject passes the asset name itself to LoadText.
    // "weapons/pistol" is shown as weapons/pistol.json under the assets directory, while a name
    // that already has an extension keeps it.
    std::filesystem::path file = engine::Paths::AssetsDirectory() / std::filesystem::path(assetName);
    if (!file.has_extension()) file += ".json";
    return file.string();
}

}  // namespace

std::optional<Json> AssetReader::LoadObject(std::string_view assetName) {
    auto text = engine::Resources::LoadText(assetName);
    if (!text) {
        Debug::LogError("[Content] " + std::string(assetName) + ": the asset is missing; using defaults");
        return std::nullopt;
    }
    std::string error;
    auto json = engine::ParseJson(*text, error);
    if (!json) {
        Debug::LogError("[Content] " + std::string(assetName) + " (" + FileOf(assetName) + "): not valid JSON (" + error +
                        "); using defaults");
        return std::nullopt;
    }
    // Take looks keys up by name and Finish walks them as field names, so valid JSON such as a
    // top-level array or a bare number must be turned away here.
    if (!json->is_object()) {
        Debug::LogError("[Content] " + std::string(assetName) + " (" + FileOf(assetName) +
                        "): not a JSON object; using defaults");
        return std::nullopt;
    }
    return json;
}

// The key is noted before the lookup, so a field that is absent or fails its conversion still
// counts as asked for and Finish does not call it unknown. The pointer returned refers into
// object_, and null means the key is absent.
const Json* AssetReader::Take(std::string_view key) {
    taken_.emplace_back(key);
    auto it = object_.find(key);
    return it == object_.end() ? nullptr : &*it;
}

// Call this after the last read, since a key not yet asked for is reported as unknown. Record and
// Array do it for their nested readers; whoever makes the outermost reader has to call it.
void AssetReader::Finish() const {
    for (const auto& [key, value] : object_.items())
        if (std::find(taken_.begin(), taken_.end(), key) == taken_.end())
            Debug::LogWarning("[Content] " + where_ + ": unknown key '" + key + "' ignored");
}

void AssetReader::Warn(std::string_view key, const std::string& what) const {
    Debug::LogWarning("[Content] " + where_ + ": '" + std::string(key) + "' " + what + "; the default is kept");
}

// Without a precision, to_chars writes the shortest text that reads back as the same double, so
// 0.1 stays "0.1". That takes at most 24 characters, which is why the buffer cannot run out and
// the error code is not looked at.
std::string AssetReader::Number(double v) {
    char buf[32];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

bool AssetReader::Convert(const Json& v, bool& out) {
    if (!v.is_boolean()) return false;
    out = v.get<bool>();
    return true;
}

bool AssetReader::Convert(const Json& v, int32_t& out) {
    // A number written with a fraction is refused even when it is whole, so 2.0 does not pass for
    // 2.
    if (!v.is_number_integer()) return false;
    auto n = v.get<int64_t>();
    // Values above the int64_t range wrap when read as signed: 18446744073709551615 becomes -1 and
    // would pass the range test below. The unsigned reading catches them first.
    if (v.is_number_unsigned() && v.get<uint64_t>() > static_cast<uint64_t>(INT32_MAX)) return false;
    if (n < std::numeric_limits<int32_t>::min() || n > std::numeric_limits<int32_t>::max()) return false;
    out = static_cast<int32_t>(n);
    return true;
}

// `out` is written before the finite test, so it may change even when the answer is false. Both
// Read overloads pass a copy and are unaffected.
bool AssetReader::Convert(const Json& v, double& out) {
    if (!v.is_number()) return false;
    out = v.get<double>();
    return std::isfinite(out);
}

bool AssetReader::Convert(const Json& v, float& out) {
    double d = 0;
    // The range is tested while the value is still a double, because narrowing one that float
    // cannot hold is undefined. 1e39 is refused here.
    if (!Convert(v, d) || std::abs(d) > std::numeric_limits<float>::max()) return false;
    out = static_cast<float>(d);
    return true;
}

bool AssetReader::Convert(const Json& v, std::string& out) {
    if (!v.is_string()) return false;
    out = v.get<std::string>();
    return true;
}

bool AssetReader::Convert(const Json& v, std::optional<std::string>& out) {
    // An explicit null clears the field's default, whereas a missing key never reaches this
    // conversion and keeps it.
    if (v.is_null()) {
        out.reset();
        return true;
    }
    if (!v.is_string()) return false;
    out = v.get<std::string>();
    return true;
}

bool AssetReader::Convert(const Json& v, glm::vec3& out) {
    if (!v.is_array() || v.size() != 3) return false;
    // Filled on the side so that a bad component, as in [1, 2, "x"], leaves `out` whole.
    glm::vec3 r;
    for (int i = 0; i < 3; ++i)
        if (!Convert(v[static_cast<size_t>(i)], r[i])) return false;
    out = r;
    return true;
}

bool AssetReader::Convert(const Json& v, std::vector<int32_t>& out) {
    // An empty array is valid and replaces the default with an empty list; one bad element refuses
    // the whole list.
    if (!v.is_array()) return false;
    std::vector<int32_t> r(v.size());
    for (size_t i = 0; i < v.size(); ++i)
        if (!Convert(v[i], r[i])) return false;
    out = std::move(r);
    return true;
}

bool AssetReader::Convert(const Json& v, std::vector<std::string>& out) {
    if (!v.is_array()) return false;
    std::vector<std::string> r(v.size());
    for (size_t i = 0; i < v.size(); ++i)
        if (!Convert(v[i], r[i])) return false;
    out = std::move(r);
    return true;
}

// Keys as objects; a key may leave out its tangents (flat). Keys at one time are refused.
bool AssetReader::Convert(const Json& v, engine::AnimationCurve& out) {
    if (!v.is_array()) return false;
    engine::AnimationCurve curve;
    for (const Json& k : v) {
        if (!k.is_object()) return false;
        engine::Keyframe key;
        for (const auto& [name, value] : k.items()) {
            // An unknown name inside a key refuses the whole curve, stricter than Finish, which
            // only warns.
            float* field = name == "time"         ? &key.time
                           : name == "value"      ? &key.value
                           : name == "inTangent"  ? &key.inTangent
                           : name == "outTangent" ? &key.outTangent
                                                  : nullptr;
            if (!field || !Convert(value, *field)) return false;
        }
        if (!k.contains("time") || !k.contains("value") || curve.AddKey(key) < 0) return false;
    }
    out = std::move(curve);
    return true;
}

bool AssetReader::Convert(const Json& v, engine::LayerMask& out) {
    // A plain integer is taken as the bits themselves; anything else must be an array of layer
    // names.
    int32_t bits = 0;
    if (Convert(v, bits)) {
        out = engine::LayerMask(bits);
        return true;
    }
    if (!v.is_array()) return false;
    int mask = 0;
    for (const Json& name : v) {
        if (!name.is_string()) return false;
        int layer = engine::LayerMask::NameToLayer(name.get<std::string>());
        if (layer < 0) return false;
        // Names on layers 0 and 3 give 1 | 8 = 9. An empty array gives a mask of 0, and an unknown
        // name has already refused the whole value.
        mask |= 1 << layer;
    }
    out = engine::LayerMask(mask);
    return true;
}

}  // namespace game
