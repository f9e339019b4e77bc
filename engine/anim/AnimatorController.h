#pragma once
// Animator controllers: parameters, layers, states and transitions, read from JSON data assets
// under assets/ (assets/animators/*.json) or built in code. A controller is immutable once
// resolved and shared by every Animator that plays it; run-time state lives in the Animator.
//
// File format (every field but "states" and a state's "name" may be left out; missing fields
// keep the defaults written next to the record fields below):
//   { "name": "Zombie", "humanoid": true,
//     "parameters": [ {"name": "Speed", "type": "Float", "default": 0},
//                     {"name": "Run", "type": "Trigger"} ],
//     "layers": [ { "name": "Base Layer", "defaultState": "Idle",
//       "states": [ {"name": "Idle", "length": 2, "loop": true, "speed": 1,
//                    "speedParameter": "MotionSpeed", "rootVelocity": [0, 0, 0],
//                    "events": [ {"name": "Footstep", "time": 0.5, "string": "left",
//                                 "float": 1, "int": 0} ],
//                    "transitions": [ {"to": "Run", "duration": 0.1,
//                                      "conditions": [ {"mode": "If", "parameter": "Run"} ]} ]} ],
//       "anyStateTransitions": [ ... ] } ] }
// A file that does not parse, has a field of the wrong type, or names a state or parameter that
// does not exist is malformed: it is logged with its path and gives a controller with no
// layers, whose animators ignore every call.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"

namespace engine {

// Stable 32-bit hash of a parameter or state name (FNV-1a), the same in every run and build,
// so hashes can be computed once into constants.
constexpr int AnimatorNameHash(std::string_view name) {
    uint32_t h = 2166136261u;
    for (char c : name) {
        h ^= static_cast<uint8_t>(c);
        h *= 16777619u;
    }
    return static_cast<int>(h);
}

enum class AnimatorControllerParameterType : int32_t { Float = 1, Int = 3, Bool = 4, Trigger = 9 };

struct AnimatorControllerParameter {
    std::string name;
    int nameHash = 0;  // filled by Resolve
    AnimatorControllerParameterType type = AnimatorControllerParameterType::Float;
    float defaultFloat = 0;  // "default" in the file, read by the parameter's type
    int defaultInt = 0;
    bool defaultBool = false;
};

// If / IfNot test bools and triggers; Greater / Less floats and ints; Equals / NotEqual ints.
enum class AnimatorConditionMode : int32_t { If = 1, IfNot = 2, Greater = 3, Less = 4, Equals = 6, NotEqual = 7 };

struct AnimatorCondition {
    AnimatorConditionMode mode = AnimatorConditionMode::If;
    std::string parameter;
    float threshold = 0;
    int parameterIndex = -1;  // filled by Resolve
};

// Which transitions may cut a running transition short (besides any-state transitions, which
// are checked every frame so that e.g. a death is never delayed by a blend).
enum class TransitionInterruptionSource : int32_t {
    None = 0,
    Source = 1,
    Destination = 2,
    SourceThenDestination = 3,
    DestinationThenSource = 4,
};

struct AnimatorStateTransition {
    std::string destination;  // "to" in the file: a state name of the same layer
    std::vector<AnimatorCondition> conditions;
    float duration = 0.25f;  // blend length in seconds
    float offset = 0;        // normalised time at which the destination starts
    bool hasExitTime = false;
    // With hasExitTime: below 1 the transition may fire once per loop of the source, at that
    // fraction; from 1 on it may fire once, when the source's normalised time passes it.
    float exitTime = 1;
    TransitionInterruptionSource interruptionSource = TransitionInterruptionSource::None;
    // Source-state interruptions only by transitions listed before this one.
    bool orderedInterruption = true;
    // Any-state transitions only: may fire while the destination is already playing.
    bool canTransitionToSelf = true;
    int destinationState = -1;  // filled by Resolve
};

// A named point in a state's clip ("events" in the file): behaviours on the animator's object
// get OnAnimationEvent each time playback passes it (see Animator.h).
struct AnimatorStateEvent {
    std::string name;             // "name"
    float time = 0;               // "time": seconds into the clip, 0..length
    std::string stringParameter;  // "string"
    float floatParameter = 0;     // "float"
    int intParameter = 0;         // "int"
};

struct AnimatorState {
    std::string name;
    float length = 1;  // clip length in seconds, > 0
    bool loop = false;
    float speed = 1;
    std::string speedParameter;     // a float parameter multiplying speed, or empty
    Vector3 rootVelocity{0, 0, 0};  // root motion in the figure's local space, units per second
    std::vector<AnimatorStateTransition> transitions;
    std::vector<AnimatorStateEvent> events;  // put in time order by Resolve
    // Filled by Resolve.
    int nameHash = 0;
    int fullPathHash = 0;  // hash of "<layer name>.<state name>"
    int speedParameterIndex = -1;
};

struct AnimatorControllerLayer {
    std::string name;  // default "Base Layer" for the first layer, "Layer <i>" after
    float defaultWeight = 1;
    std::string defaultState;  // default: the first state
    std::vector<AnimatorState> states;
    std::vector<AnimatorStateTransition> anyStateTransitions;
    int defaultStateIndex = 0;  // filled by Resolve
};

class AnimatorController {
public:
    std::string name;
    std::string path;       // where it was read from, for log lines
    bool humanoid = false;  // animators playing it build the humanoid bone hierarchy
    std::vector<AnimatorControllerParameter> parameters;
    std::vector<AnimatorControllerLayer> layers;

    // Reads assets/<name> (".json" is added to a name without extension). Results are cached by
    // name for the life of the engine, so figures spawned many times read the file once. Never
    // null: a missing or malformed file gives an inert controller (logged once).
    static std::shared_ptr<const AnimatorController> Load(std::string_view name);
    // Parses a controller from JSON text; `path` names it in log lines. Never null.
    static std::shared_ptr<const AnimatorController> Parse(std::string_view json, std::string_view path);

    // Computes hashes and indices and checks names, lengths and condition types. On failure
    // returns the reason and leaves the controller to be discarded.
    std::optional<std::string> Resolve();

    // False for an inert controller (no layers).
    bool IsValid() const { return !layers.empty(); }
    // Index of the parameter with that name hash, or -1.
    int FindParameter(int nameHash) const;
    // Layer and state index of a state by short name hash or full path hash; layer -1 searches
    // every layer in order. Returns false when there is none.
    bool FindState(int hash, int layer, int& outLayer, int& outState) const;
    // Name of a parameter or state hash when one of this controller's names has it, for logs.
    std::string NameOfHash(int hash) const;
};

}  // namespace engine
