// Reading animator controllers from JSON and checking them.
#include "engine/anim/AnimatorController.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <unordered_map>

#include "engine/assets/Resources.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/platform/Paths.h"

namespace engine {
namespace {

using nlohmann::json;

// Thrown while reading a file; caught in Parse and turned into the malformed-file log line.
struct FormatError {
    std::string what;
};

// Builds the "where: what" text and throws it, so a reader needs no error return. Because it is
// marked noreturn, Enum can end on a call to it without returning a value.
[[noreturn]] void Fail(const std::string& where, const std::string& what) { throw FormatError{where + ": " + what}; }

// A key that is absent and a key set to null both give nullptr, so writing null in the file means
// "use the default". The pointer refers into the parsed document and is good while that document
// lives.
const json* Field(const json& obj, const char* key) {
    auto it = obj.find(key);
    return it == obj.end() || it->is_null() ? nullptr : &*it;
}

// The Read overloads share one contract: a missing field leaves `out` untouched, so the caller
// sets the default beforehand, and a value of the wrong type throws through Fail with the full
// path of the field.
void Read(const json& obj, const char* key, const std::string& where, std::string& out) {
    if (const json* v = Field(obj, key)) {
        if (!v->is_string()) Fail(where + "." + key, "expected a string");
        out = v->get<std::string>();
    }
}
void Read(const json& obj, const char* key, const std::string& where, float& out) {
    if (const json* v = Field(obj, key)) {
        // Whole numbers pass too, so "length": 2 is as good as 2.0.
        if (!v->is_number()) Fail(where + "." + key, "expected a number");
        double d = v->get<double>();
        if (!std::isfinite(d)) Fail(where + "." + key, "not a finite number");
        out = static_cast<float>(d);
    }
}
void Read(const json& obj, const char* key, const std::string& where, int& out) {
    if (const json* v = Field(obj, key)) {
        // A number written with a fraction is refused even when its value is whole: 2 passes, 2.0
        // does not.
        if (!v->is_number_integer()) Fail(where + "." + key, "expected a whole number");
        const auto n = v->get<int64_t>();
        // Checked in 64 bits before narrowing; 3000000000, for instance, is reported as out of
        // range instead of wrapping to a negative int.
        if (n < INT32_MIN || n > INT32_MAX) Fail(where + "." + key, "out of range");
        out = static_cast<int>(n);
    }
}
void Read(const json& obj, const char* key, const std::string& where, bool& out) {
    if (const json* v = Field(obj, key)) {
        if (!v->is_boolean()) Fail(where + "." + key, "expected true or false");
        out = v->get<bool>();
    }
}
void Read(const json& obj, const char* key, const std::string& where, Vector3& out) {
    if (const json* v = Field(obj, key)) {
        // The length is checked first, so the indexing below stays inside the list.
        if (!v->is_array() || v->size() != 3) Fail(where + "." + key, "expected [x, y, z]");
        for (int i = 0; i < 3; ++i) {
            if (!(*v)[i].is_number()) Fail(where + "." + key, "expected [x, y, z]");
            out[i] = (*v)[i].get<float>();
        }
    }
}
// Gives a missing or null list as an empty one, so callers can loop without a null check. The
// result is a reference, which is why the empty list is static: it has to outlive the call.
const json& Array(const json& obj, const char* key, const std::string& where) {
    static const json empty = json::array();
    const json* v = Field(obj, key);
    if (!v) return empty;
    if (!v->is_array()) Fail(where + "." + key, "expected a list");
    return *v;
}
// Needed before any Read on a list element. Looking up a key in a value that is not an object
// finds nothing, so an element such as 5 would otherwise pass as a record with every field at its
// default.
void RequireObject(const json& v, const std::string& where) {
    if (!v.is_object()) Fail(where, "expected an object");
}

// Maps a string field to an enum value through the list of names. E is taken from the fallback, so
// the braced name list needs no type at the call.
template <class E>
E Enum(const json& obj, const char* key, const std::string& where, E fallback,
       std::initializer_list<std::pair<const char*, E>> names) {
    std::string text;
    Read(obj, key, where, text);
    // Read leaves the text empty when the field is missing, so a missing field and an explicit ""
    // both give the fallback.
    if (text.empty()) return fallback;
    // The match is exact, including case: "Float" is found, while "float" runs off the end of the
    // list and is reported as unknown.
    for (auto& [n, e] : names)
        if (text == n) return e;
    Fail(where + "." + key, "unknown value \"" + text + "\"");
}

AnimatorControllerParameterType ParameterType(const json& obj, const std::string& where) {
    using T = AnimatorControllerParameterType;
    return Enum(obj, "type", where, T::Float,
                {{"Float", T::Float}, {"Int", T::Int}, {"Bool", T::Bool}, {"Trigger", T::Trigger}});
}

// Reads one transition as plain data. Destination and parameters are still names here;
// ResolveTransition turns them into indices once the layer's states are known.
AnimatorStateTransition ReadTransition(const json& t, const std::string& where) {
    RequireObject(t, where);
    AnimatorStateTransition out;
    Read(t, "to", where, out.destination);
    // The one field of a transition with no usable default, so its absence is an error at once.
    if (out.destination.empty()) Fail(where + ".to", "missing destination state");
    Read(t, "duration", where, out.duration);
    Read(t, "offset", where, out.offset);
    Read(t, "hasExitTime", where, out.hasExitTime);
    Read(t, "exitTime", where, out.exitTime);
    Read(t, "orderedInterruption", where, out.orderedInterruption);
    Read(t, "canTransitionToSelf", where, out.canTransitionToSelf);
    using S = TransitionInterruptionSource;
    out.interruptionSource = Enum(t, "interruptionSource", where, S::None,
                                  {{"None", S::None},
                                   {"Source", S::Source},
                                   {"Destination", S::Destination},
                                   {"SourceThenDestination", S::SourceThenDestination},
                                   {"DestinationThenSource", S::DestinationThenSource}});
    const json& conditions = Array(t, "conditions", where);
    for (size_t i = 0; i < conditions.size(); ++i) {
        // Paths grow by one piece per nesting level, so a message can point at
        // "layers[0].states[1].transitions[0].conditions[2]".
        std::string cw = where + ".conditions[" + std::to_string(i) + "]";
        RequireObject(conditions[i], cw);
        AnimatorCondition c;
        using M = AnimatorConditionMode;
        c.mode = Enum(conditions[i], "mode", cw, M::If,
                      {{"If", M::If},
                       {"IfNot", M::IfNot},
                       {"Greater", M::Greater},
                       {"Less", M::Less},
                       {"Equals", M::Equals},
                       {"NotEqual", M::NotEqual}});
        Read(conditions[i], "parameter", cw, c.parameter);
        Read(conditions[i], "threshold", cw, c.threshold);
        out.conditions.push_back(std::move(c));
    }
    return out;
}

// Shared by a state's own "transitions" and a layer's "anyStateTransitions"; `key` picks the list
// and also appears in the error path. File order is kept.
std::vector<AnimatorStateTransition> ReadTransitions(const json& obj, const char* key, const std::string& where) {
    std::vector<AnimatorStateTransition> out;
    const json& list = Array(obj, key, where);
    for (size_t i = 0; i < list.size(); ++i)
        out.push_back(ReadTransition(list[i], where + "." + key + "[" + std::to_string(i) + "]"));
    return out;
}

// Copies the document into the records and checks types and shapes only. Names, hashes and cross
// references are left to Resolve, which has to run afterwards. Lists are appended to, so `c`
// should start out empty.
void ReadController(const json& root, AnimatorController& c) {
    RequireObject(root, "file");
    Read(root, "name", "file", c.name);
    Read(root, "humanoid", "file", c.humanoid);
    const json& params = Array(root, "parameters", "file");
    for (size_t i = 0; i < params.size(); ++i) {
        std::string where = "parameters[" + std::to_string(i) + "]";
        RequireObject(params[i], where);
        // A fresh record per element, so fields left out fall back to the member defaults and not
        // to the previous element's values.
        AnimatorControllerParameter p;
        Read(params[i], "name", where, p.name);
        // The type has to be known before "default" is read, since it decides which JSON type is
        // accepted and which default member is filled.
        p.type = ParameterType(params[i], where);
        if (const json* d = Field(params[i], "default")) {
            using T = AnimatorControllerParameterType;
            if (p.type == T::Bool || p.type == T::Trigger) {
                Read(params[i], "default", where, p.defaultBool);
            } else if (p.type == T::Int) {
                if (!d->is_number_integer()) Fail(where + ".default", "expected a whole number");
                p.defaultInt = d->get<int>();
            } else {
                Read(params[i], "default", where, p.defaultFloat);
            }
        }
        c.parameters.push_back(std::move(p));
    }
    const json& layers = Array(root, "layers", "file");
    // Array makes a missing "layers" look like an empty one, so both end here.
    if (layers.empty()) Fail("file", "no layers");
    for (size_t li = 0; li < layers.size(); ++li) {
        std::string where = "layers[" + std::to_string(li) + "]";
        RequireObject(layers[li], where);
        AnimatorControllerLayer layer;
        Read(layers[li], "name", where, layer.name);
        Read(layers[li], "weight", where, layer.defaultWeight);
        Read(layers[li], "defaultState", where, layer.defaultState);
        const json& states = Array(layers[li], "states", where);
        for (size_t si = 0; si < states.size(); ++si) {
            std::string sw = where + ".states[" + std::to_string(si) + "]";
            RequireObject(states[si], sw);
            AnimatorState s;
            Read(states[si], "name", sw, s.name);
            Read(states[si], "length", sw, s.length);
            Read(states[si], "loop", sw, s.loop);
            Read(states[si], "speed", sw, s.speed);
            Read(states[si], "speedParameter", sw, s.speedParameter);
            Read(states[si], "rootVelocity", sw, s.rootVelocity);
            s.transitions = ReadTransitions(states[si], "transitions", sw);
            const json& events = Array(states[si], "events", sw);
            for (size_t ei = 0; ei < events.size(); ++ei) {
                std::string ew = sw + ".events[" + std::to_string(ei) + "]";
                RequireObject(events[ei], ew);
                AnimatorStateEvent e;
                Read(events[ei], "name", ew, e.name);
                Read(events[ei], "time", ew, e.time);
                Read(events[ei], "string", ew, e.stringParameter);
                Read(events[ei], "float", ew, e.floatParameter);
                Read(events[ei], "int", ew, e.intParameter);
                // Kept in file order for now, so that Resolve can name an event by its index in
                // the file before it sorts them.
                s.events.push_back(std::move(e));
            }
            layer.states.push_back(std::move(s));
        }
        layer.anyStateTransitions = ReadTransitions(layers[li], "anyStateTransitions", where);
        c.layers.push_back(std::move(layer));
    }
}

// Looks at the type and not at any value: true for the two types that If and IfNot can test, false
// for Float and Int.
bool IsTrue(AnimatorControllerParameterType t) {
    return t == AnimatorControllerParameterType::Bool || t == AnimatorControllerParameterType::Trigger;
}

// Turns the names in one transition into indices and checks its timing and conditions. Returns
// nullopt on success or the reason for the first problem. The parameter hashes must already be
// filled in, because FindParameter compares them.
std::optional<std::string> ResolveTransition(AnimatorController& c, const AnimatorControllerLayer& layer,
                                             AnimatorStateTransition& t, const std::string& where) {
    t.destinationState = -1;
    // Searches this layer alone, so a transition cannot lead into another layer. Resolve has
    // already refused duplicate state names, so at most one state matches.
    for (size_t i = 0; i < layer.states.size(); ++i)
        if (layer.states[i].name == t.destination) t.destinationState = static_cast<int>(i);
    if (t.destinationState < 0) return where + ": no state \"" + t.destination + "\" in layer \"" + layer.name + "\"";
    if (t.duration < 0) return where + ": negative duration";
    // Without either of these nothing would decide when the transition fires.
    if (t.conditions.empty() && !t.hasExitTime) return where + ": needs a condition or an exit time";
    // exitTime is checked only when it is in use; otherwise its value is ignored here.
    if (t.hasExitTime && t.exitTime < 0) return where + ": negative exit time";
    for (auto& cond : t.conditions) {
        cond.parameterIndex = c.FindParameter(AnimatorNameHash(cond.parameter));
        // The hash narrows the search and the name confirms it, because two different names can
        // share a 32-bit hash. The index is tested first, so -1 is never used as a subscript.
        if (cond.parameterIndex < 0 || c.parameters[static_cast<size_t>(cond.parameterIndex)].name != cond.parameter)
            return where + ": no parameter \"" + cond.parameter + "\"";
        auto type = c.parameters[static_cast<size_t>(cond.parameterIndex)].type;
        using M = AnimatorConditionMode;
        // Each mode accepts certain types: with a Float "Speed", Greater and Less fit, while If
        // and Equals are refused. The last branch covers Equals and NotEqual.
        bool fits = (cond.mode == M::If || cond.mode == M::IfNot)       ? IsTrue(type)
                    : (cond.mode == M::Greater || cond.mode == M::Less) ? !IsTrue(type)
                                                                        : type == AnimatorControllerParameterType::Int;
        if (!fits) return where + ": condition on \"" + cond.parameter + "\" does not fit its type";
    }
    return std::nullopt;
}

// A static inside a function is built on first use, so it does not depend on the initialisation
// order of other source files.
std::unordered_map<std::string, std::shared_ptr<const AnimatorController>>& Cache() {
    static std::unordered_map<std::string, std::shared_ptr<const AnimatorController>> cache;
    return cache;
}
// Emptying the map drops only the cache's own references; a controller that someone still holds
// stays alive through its shared_ptr.
const ResetHook g_resetCache{[] { Cache().clear(); }};

// A controller with just its path set. With no layers IsValid is false, and callers get an object
// instead of null.
std::shared_ptr<const AnimatorController> Inert(std::string_view path) {
    auto c = std::make_shared<AnimatorController>();
    c->path = std::string(path);
    return c;
}

}  // namespace

// Works in dependency order: parameter hashes first, since conditions and speed parameters look
// them up, then for each layer the states, the default state and finally the transitions. It stops
// at the first problem, which can leave the records partly filled.
std::optional<std::string> AnimatorController::Resolve() {
    if (layers.empty()) return "no layers";
    for (size_t i = 0; i < parameters.size(); ++i) {
        auto& p = parameters[i];
        if (p.name.empty()) return "parameters[" + std::to_string(i) + "]: missing name";
        p.nameHash = AnimatorNameHash(p.name);
        // Comparing hashes catches repeated names as well as different names with equal hashes.
        // Either would make FindParameter ambiguous, as it returns the first match.
        for (size_t j = 0; j < i; ++j)
            if (parameters[j].nameHash == p.nameHash)
                return "parameters[" + std::to_string(i) + "]: \"" + p.name + "\" clashes with \"" +
                       parameters[j].name + "\"";
    }
    for (size_t li = 0; li < layers.size(); ++li) {
        auto& layer = layers[li];
        std::string where = "layers[" + std::to_string(li) + "]";
        // Must come before the states are hashed, because the layer name is part of fullPathHash:
        // an unnamed first layer gives "Base Layer.Idle".
        if (layer.name.empty()) layer.name = li == 0 ? "Base Layer" : "Layer " + std::to_string(li);
        if (layer.states.empty()) return where + ": no states";
        for (size_t si = 0; si < layer.states.size(); ++si) {
            auto& s = layer.states[si];
            std::string sw = where + ".states[" + std::to_string(si) + "]";
            if (s.name.empty()) return sw + ": missing name";
            // Written as a negated comparison so that NaN, which compares false with everything,
            // is refused along with zero and negative lengths.
            if (!(s.length > 0)) return sw + " \"" + s.name + "\": length must be above 0";
            s.nameHash = AnimatorNameHash(s.name);
            s.fullPathHash = AnimatorNameHash(layer.name + "." + s.name);
            for (size_t j = 0; j < si; ++j)
                if (layer.states[j].nameHash == s.nameHash) return sw + ": state \"" + s.name + "\" is listed twice";
            for (size_t ei = 0; ei < s.events.size(); ++ei) {
                const AnimatorStateEvent& e = s.events[ei];
                std::string ew = sw + ".events[" + std::to_string(ei) + "]";
                if (e.name.empty()) return ew + ": missing name";
                // Both ends count as inside: with length 2, times 0 and 2 pass and 2.5 is refused.
                // NaN fails as well.
                if (!(e.time >= 0 && e.time <= s.length))
                    return ew + " \"" + e.name + "\": time " + std::to_string(e.time) + " is outside the clip (0.." +
                           std::to_string(s.length) + ")";
            }
            // Stable, so events at the same time keep their file order. It runs after the check
            // loop, whose messages use the unsorted indices.
            std::stable_sort(s.events.begin(), s.events.end(),
                             [](const AnimatorStateEvent& a, const AnimatorStateEvent& b) { return a.time < b.time; });
            s.speedParameterIndex = -1;
            if (!s.speedParameter.empty()) {
                int p = FindParameter(AnimatorNameHash(s.speedParameter));
                if (p < 0 || parameters[static_cast<size_t>(p)].type != AnimatorControllerParameterType::Float)
                    return sw + ": speed parameter \"" + s.speedParameter + "\" is not a float parameter";
                s.speedParameterIndex = p;
            }
        }
        // Index 0 stands when no default is named; it exists because a layer without states was
        // refused above.
        layer.defaultStateIndex = 0;
        if (!layer.defaultState.empty()) {
            layer.defaultStateIndex = -1;
            for (size_t si = 0; si < layer.states.size(); ++si)
                if (layer.states[si].name == layer.defaultState) layer.defaultStateIndex = static_cast<int>(si);
            if (layer.defaultStateIndex < 0) return where + ": no default state \"" + layer.defaultState + "\"";
        }
        // Waits until every state of the layer has been checked, since a transition may point to a
        // state listed later.
        for (size_t si = 0; si < layer.states.size(); ++si)
            for (size_t ti = 0; ti < layer.states[si].transitions.size(); ++ti)
                if (auto e = ResolveTransition(
                        *this, layer, layer.states[si].transitions[ti],
                        where + ".states[" + std::to_string(si) + "].transitions[" + std::to_string(ti) + "]"))
                    return e;
        for (size_t ti = 0; ti < layer.anyStateTransitions.size(); ++ti)
            if (auto e = ResolveTransition(*this, layer, layer.anyStateTransitions[ti],
                                           where + ".anyStateTransitions[" + std::to_string(ti) + "]"))
                return e;
    }
    return std::nullopt;
}

int AnimatorController::FindParameter(int nameHash) const {
    for (size_t i = 0; i < parameters.size(); ++i)
        if (parameters[i].nameHash == nameHash) return static_cast<int>(i);
    return -1;
}

// With a negative `layer` the first match in layer order wins: if layers 0 and 1 both have "Idle",
// its short hash finds layer 0, while the full path hash can select the one in layer 1. The
// outputs are written only on a match.
bool AnimatorController::FindState(int hash, int layer, int& outLayer, int& outState) const {
    for (size_t li = 0; li < layers.size(); ++li) {
        if (layer >= 0 && static_cast<int>(li) != layer) continue;
        const auto& states = layers[li].states;
        for (size_t si = 0; si < states.size(); ++si) {
            if (states[si].nameHash == hash || states[si].fullPathHash == hash) {
                outLayer = static_cast<int>(li);
                outState = static_cast<int>(si);
                return true;
            }
        }
    }
    return false;
}

// Parameters are tried before states, and the fallback text keeps the number visible in a log when
// no name fits.
std::string AnimatorController::NameOfHash(int hash) const {
    for (auto& p : parameters)
        if (p.nameHash == hash) return p.name;
    for (auto& l : layers)
        for (auto& s : l.states) {
            if (s.nameHash == hash) return s.name;
            if (s.fullPathHash == hash) return l.name + "." + s.name;
        }
    return "Hash " + std::to_string(hash);
}

// Reading and resolving both report through `reason`, and an empty one means success. On failure
// the half-filled controller is dropped and an inert one returned, so callers do not see partial
// data.
std::shared_ptr<const AnimatorController> AnimatorController::Parse(std::string_view text, std::string_view path) {
    auto c = std::make_shared<AnimatorController>();
    c->path = std::string(path);
    std::string reason;
    try {
        // The parsed document is a temporary that lasts until ReadController returns; strings are
        // copied out, so the controller keeps nothing that points into it.
        ReadController(json::parse(text), *c);
        if (auto e = c->Resolve()) reason = *e;
    } catch (const json::exception& e) {
        reason = e.what();
    } catch (const FormatError& e) {
        reason = e.what;
    }
    if (!reason.empty()) {
        Debug::LogError("[Animator] Malformed animator controller " + std::string(path) + ": " + reason);
        return Inert(path);
    }
    // A path ending in "zombie.json" gives the name "zombie".
    if (c->name.empty()) c->name = std::filesystem::path(std::string(path)).stem().string();
    return c;
}

std::shared_ptr<const AnimatorController> AnimatorController::Load(std::string_view name) {
    std::string key(name);
    auto& cache = Cache();
    // The key is the name as passed in, so "zombie" and "zombie.json" are cached separately
    // although they lead to the same file.
    if (auto it = cache.find(key); it != cache.end()) return it->second;

    std::string file = key;
    // Any extension counts, so "zombie.v2" is looked up as it stands, without ".json" added.
    if (!std::filesystem::path(file).has_extension()) file += ".json";
    std::string path = Paths::Join(Paths::AssetsDirectory(), file).string();
    std::shared_ptr<const AnimatorController> result;
    if (auto text = Resources::LoadText(file)) {
        result = Parse(*text, path);
    } else {
        Debug::LogError("[Animator] Cannot read animator controller " + path);
        result = Inert(path);
    }
    // Inert results are stored too, so a broken or missing file is not read and logged again on
    // each call with that name.
    cache.emplace(std::move(key), result);
    return result;
}

}  // namespace engine
