#pragma once
// Reads authored data assets (JSON objects under assets/) into records whose fields already
// hold their defaults. A missing key keeps the default; a value of the wrong type, out of its
// authored range, or a key no field has is logged with the asset's name and the key, and the
// rest of the asset still loads. Main thread only.

#include <glm/vec3.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/assets/Json.h"
#include "engine/core/LayerMask.h"
#include "engine/core/Log.h"
#include "engine/tween/AnimationCurve.h"
#include "game/core/StringExtend.h"

namespace game {

class AssetReader {
public:
    // `where` names the asset in log lines ("weapons/pistol"); nested records add their key.
    AssetReader(std::string where, const engine::Json& object) : where_(std::move(where)), object_(object) {}
    // The reader keeps a reference: the object must outlive it.
    AssetReader(std::string where, engine::Json&& object) = delete;

    // The named asset as a JSON object. A missing asset, text that is not JSON, or a value that
    // is not an object is logged with the asset's name and gives nullopt.
    static std::optional<engine::Json> LoadObject(std::string_view assetName);

    template <class T>
    void Read(std::string_view key, T& out) {
        const engine::Json* v = Take(key);
        if (!v) return;
        T value = out;
        if (Convert(*v, value))
            out = std::move(value);
        else
            Warn(key, std::string("is not ") + Expected<T>());
    }

    // A number clamped to its authored bounds (logged when it had to be).
    template <class T>
    void Read(std::string_view key, T& out, double min, double max) {
        T value = out;
        const engine::Json* v = Take(key);
        if (!v) return;
        if (!Convert(*v, value)) return Warn(key, std::string("is not ") + Expected<T>());
        if (static_cast<double>(value) < min || static_cast<double>(value) > max) {
            Warn(key, "is outside " + Number(min) + " to " + Number(max) + "; clamped");
            value = static_cast<double>(value) < min ? static_cast<T>(min) : static_cast<T>(max);
        }
        out = value;
    }

    // A nested object read by `fill(AssetReader&)`.
    template <class F>
    void Record(std::string_view key, F&& fill) {
        const engine::Json* v = Take(key);
        if (!v) return;
        if (!v->is_object()) return Warn(key, "is not an object");
        AssetReader nested(where_ + "." + std::string(key), *v);
        fill(nested);
        nested.Finish();
    }

    // An array of objects, each read by `fill(AssetReader&, index)`.
    template <class F>
    void Array(std::string_view key, F&& fill) {
        const engine::Json* v = Take(key);
        if (!v) return;
        if (!v->is_array()) return Warn(key, "is not an array");
        for (size_t i = 0; i < v->size(); ++i) {
            std::string at = where_ + "." + std::string(key) + "[" + std::to_string(i) + "]";
            if (!(*v)[i].is_object()) {
                engine::Debug::LogWarning("[Content] " + at + " is not an object; skipped");
                continue;
            }
            AssetReader nested(at, (*v)[i]);
            fill(nested, i);
            nested.Finish();
        }
    }

    // Logs every key that no Read asked for (a misspelt field would silently keep its default).
    void Finish() const;
    void Warn(std::string_view key, const std::string& what) const;
    const std::string& where() const { return where_; }
    const engine::Json& object() const { return object_; }

private:
    const engine::Json* Take(std::string_view key);
    static std::string Number(double v);

    static bool Convert(const engine::Json& v, bool& out);
    static bool Convert(const engine::Json& v, int32_t& out);
    static bool Convert(const engine::Json& v, float& out);
    static bool Convert(const engine::Json& v, double& out);
    static bool Convert(const engine::Json& v, std::string& out);
    static bool Convert(const engine::Json& v, std::optional<std::string>& out);
    static bool Convert(const engine::Json& v, glm::vec3& out);
    static bool Convert(const engine::Json& v, std::vector<int32_t>& out);
    static bool Convert(const engine::Json& v, std::vector<std::string>& out);
    static bool Convert(const engine::Json& v, engine::AnimationCurve& out);
    static bool Convert(const engine::Json& v, engine::LayerMask& out);
    template <class T>
        requires std::is_enum_v<T>
    static bool Convert(const engine::Json& v, T& out) {
        if (v.is_string()) return StringExtend::TryParseEnum(v.get_ref<const std::string&>(), out);
        if (v.is_number_integer()) {
            auto n = v.get<int64_t>();
            if (n < INT32_MIN || n > INT32_MAX) return false;
            out = static_cast<T>(n);
            return true;
        }
        return false;
    }

    template <class T>
    static const char* Expected() {
        if constexpr (std::is_same_v<T, bool>) return "true or false";
        else if constexpr (std::is_same_v<T, int32_t>) return "a 32-bit integer";
        else if constexpr (std::is_floating_point_v<T>) return "a number";
        else if constexpr (std::is_same_v<T, std::string>) return "a string";
        else if constexpr (std::is_same_v<T, std::optional<std::string>>) return "a string or null";
        else if constexpr (std::is_same_v<T, glm::vec3>) return "three numbers [x, y, z]";
        else if constexpr (std::is_same_v<T, std::vector<int32_t>>) return "an array of integers";
        else if constexpr (std::is_same_v<T, std::vector<std::string>>) return "an array of strings";
        else if constexpr (std::is_same_v<T, engine::AnimationCurve>)
            return "an array of keys {time, value, inTangent, outTangent}";
        else if constexpr (std::is_same_v<T, engine::LayerMask>) return "a layer mask or an array of layer names";
        else if constexpr (std::is_enum_v<T>) return "a member name or a number";
        else return "of the field's type";
    }

    std::string where_;
    const engine::Json& object_;
    std::vector<std::string> taken_;
};

}  // namespace game
