// Reading the attack table and building its lists from the authoring inputs.
#include "game/ai/AttackConfiguration.h"

#include <cmath>
#include <fstream>
#include <functional>
#include <limits>
#include <sstream>
#include <utility>

#include "engine/assets/Resources.h"
#include "engine/core/Log.h"

namespace game {
namespace {

using Json = nlohmann::json;

// ToWeaponType looks up names and numbers alike through these rows, so a weapon type without a row
// here is refused in both forms.
constexpr std::pair<std::string_view, WeaponType> kWeaponTypes[] = {
    {"None", WeaponType::None},   {"Fist", WeaponType::Fist},       {"Bat", WeaponType::Bat},
    {"Sword", WeaponType::Sword}, {"Pistol", WeaponType::Pistol},   {"Rifle", WeaponType::Rifle},
    {"RPG", WeaponType::RPG},     {"Grenade", WeaponType::Grenade},
};

// Writes out only on a match, so a refused value leaves the record's weapon type as it was. Names
// must match exactly: "Fist" is taken and "fist" is not. A number must be written as an integer,
// so 1.0 is refused here although ToInt would take it.
bool ToWeaponType(const Json& v, WeaponType& out) {
    for (const auto& [name, type] : kWeaponTypes) {
        if ((v.is_string() && v.get_ref<const std::string&>() == name) ||
            (v.is_number_integer() && v.get<int64_t>() == static_cast<int64_t>(type))) {
            out = type;
            return true;
        }
    }
    return false;
}

bool ToInt(const Json& v, int& out) {
    if (!v.is_number()) return false;
    double d = v.get<double>();
    // The range is tested before the cast below, because converting a double that does not fit an
    // int is undefined behaviour.
    if (d != std::floor(d) || d < std::numeric_limits<int>::min() || d > std::numeric_limits<int>::max()) return false;
    out = static_cast<int>(d);
    return true;
}

// Whole numbers pass too, so a range may be written as 2 or 2.0.
bool ToFloat(const Json& v, float& out) {
    if (!v.is_number()) return false;
    out = v.get<float>();
    return true;
}

bool ToString(const Json& v, std::string& out) {
    if (!v.is_string()) return false;
    out = v.get<std::string>();
    return true;
}

}  // namespace

// Walks one JSON object; every field it cannot take is logged with the file's path and the key,
// and keeps the value it had.
class AttackConfigurationReader {
public:
    explicit AttackConfigurationReader(std::string path) : path_(std::move(path)) {}

    // Ties each key to a setter that writes straight into c, so a key the file leaves out keeps
    // its default. The clip and trigger inputs are only stored; the attack lists are not rebuilt
    // from them here, that takes a call to EditorConfiguration.
    void Read(const Json& root, AttackConfiguration& c) {
        Fields(root, "",
               {
                   {"punchs", List(c.punchs), kList},
                   {"maxPunch", Int(c.maxPunch), kInt},
                   {"rangePunch", Float(c.rangePunch), kFloat},
                   {"melees", List(c.melees), kList},
                   {"maxMelee", Int(c.maxMelee), kInt},
                   {"rangeMelee", Float(c.rangeMelee), kFloat},
                   {"throws", List(c.throws), kList},
                   {"rangeThrow", Float(c.rangeThrow), kFloat},
                   {"pistols", List(c.pistols), kList},
                   {"rangePistol", Float(c.rangePistol), kFloat},
                   {"riffles", List(c.riffles), kList},
                   {"rangeRiffle", Float(c.rangeRiffle), kFloat},
                   {"swords", List(c.swords), kList},
                   {"rangeSword", Float(c.rangeSword), kFloat},
                   {"rpgs", List(c.rpgs), kList},
                   {"rangeRPG", Float(c.rangeRPG), kFloat},
                   {"punchClips", Clips(c.punchClips_), kClips},
                   {"punchTriggers", Floats(c.punchTriggers_), kFloats},
                   {"meleeClips", Clips(c.meleeClips_), kClips},
                   {"meleeTriggers", Floats(c.meleeTriggers_), kFloats},
                   {"throwClips", Clips(c.throwClips_), kClips},
                   {"throwTriggers", Floats(c.throwTriggers_), kFloats},
                   {"pistolClips", Clips(c.pistolClips_), kClips},
                   {"pistolTriggers", Floats(c.pistolTriggers_), kFloats},
                   {"riffleClips", Clips(c.riffleClips_), kClips},
                   {"riffleTriggers", Floats(c.riffleTriggers_), kFloats},
                   {"swordClips", Clips(c.swordClips_), kClips},
                   {"swordTriggers", Floats(c.swordTriggers_), kFloats},
                   {"rpgClips", Clips(c.rpgClips_), kClips},
                   {"rpgTriggers", Floats(c.rpgTriggers_), kFloats},
               });
    }

private:
    // Takes the value found at `at` (named in log lines); false when it has the wrong shape.
    using Take = std::function<bool(const Json&, const std::string& at)>;
    // One accepted key, the setter that checks and stores its value, and the words that describe
    // the right shape in the log.
    struct Field {
        std::string_view key;
        Take take;
        const char* expected;
    };
    // These phrases end the warning in Fields, for example: "maxPunch" is not a whole number;
    // default kept.
    static constexpr const char* kInt = "a whole number";
    static constexpr const char* kFloat = "a number";
    static constexpr const char* kString = "a string";
    static constexpr const char* kFloats = "an array of numbers";
    static constexpr const char* kClips = "an array of clips {name, length}";
    static constexpr const char* kList = "an array of attack records";
    static constexpr const char* kWeaponType = "a weapon type name or number";

    // The setters made here and below hold a reference to their target, so they must run while it
    // is alive and has not moved. Fields uses them up within the call they are built for.
    static Take Int(int& out) {
        return [&out](const Json& v, const std::string&) { return ToInt(v, out); };
    }
    static Take Float(float& out) {
        return [&out](const Json& v, const std::string&) { return ToFloat(v, out); };
    }
    static Take Str(std::string& out) {
        return [&out](const Json& v, const std::string&) { return ToString(v, out); };
    }
    // Fills a local array and moves it over only when each entry is a number, so [0.3, "x"] leaves
    // the old values whole. An empty array is valid and empties the target.
    static Take Floats(std::vector<float>& out) {
        return [&out](const Json& v, const std::string&) {
            if (!v.is_array()) return false;
            std::vector<float> values(v.size());
            for (size_t i = 0; i < v.size(); ++i)
                if (!ToFloat(v[i], values[i])) return false;  // positions pair with clips: all or none
            out = std::move(values);
            return true;
        };
    }
    // Not static like the simpler setters, because it calls Fields on each clip and that logs with
    // this reader's path.
    Take Clips(std::vector<AttackClip>& out) {
        return [this, &out](const Json& v, const std::string& at) {
            if (!v.is_array()) return false;
            std::vector<AttackClip> clips(v.size());
            // The shape of the whole array is checked before any clip is read, so a refused array
            // gives one warning and none about clips that would be dropped anyway.
            for (size_t i = 0; i < v.size(); ++i)
                if (!v[i].is_object()) return false;  // positions pair with triggers: all or none
            // A bad field inside a clip costs only that field; the clip keeps its place, so later
            // clips still pair with their triggers. The prefix names the spot: a wrong length in
            // the third clip is logged as "punchClips[2].length".
            for (size_t i = 0; i < v.size(); ++i)
                Fields(v[i], at + "[" + std::to_string(i) + "].",
                       {{"name", Str(clips[i].name), kString}, {"length", Float(clips[i].length), kFloat}});
            out = std::move(clips);
            return true;
        };
    }
    Take List(std::vector<AttackData>& out) {
        return [this, &out](const Json& v, const std::string& at) {
            if (!v.is_array()) return false;
            // Made at full size up front: the setters below refer to elements of this vector, and
            // growing it while they are in use would leave them dangling.
            std::vector<AttackData> list(v.size());
            // One entry that is not an object refuses the whole list, which then keeps what it
            // had.
            for (size_t i = 0; i < v.size(); ++i)
                if (!v[i].is_object()) return false;
            for (size_t i = 0; i < v.size(); ++i) {
                AttackData& d = list[i];
                // The index is taken as the file gives it, not from the position i; a record
                // without one gets 0.
                Fields(
                    v[i], at + "[" + std::to_string(i) + "].",
                    {{"name", Str(d.name), kString},
                     {"index", Int(d.index), kInt},
                     {"percentFinish", Float(d.percentFinish), kFloat},
                     {"percentTrigger", Float(d.percentTrigger), kFloat},
                     {"time", Float(d.time), kFloat},
                     {"weaponType", [&d](const Json& x, const std::string&) { return ToWeaponType(x, d.weaponType); },
                      kWeaponType}});
            }
            // The file's list replaces the old one outright; the two are not merged.
            out = std::move(list);
            return true;
        };
    }

    // Walks the keys present in the file, not the table of fields, which is how unknown keys get
    // noticed. Nested records come back here through Clips and List, with a longer prefix.
    void Fields(const Json& object, const std::string& prefix, std::initializer_list<Field> fields) {
        for (const auto& [key, value] : object.items()) {
            const std::string at = prefix + key;
            const Field* field = nullptr;
            for (const Field& f : fields)
                if (f.key == key) field = &f;
            // A setter returns false only for its own value's shape. A wrong field inside a list
            // record is logged one level down, and the list itself still counts as taken.
            if (!field)
                engine::Debug::LogWarning("[AttackConfiguration] " + path_ + ": unknown field \"" + at + "\" ignored");
            else if (!field->take(value, at))
                engine::Debug::LogWarning("[AttackConfiguration] " + path_ + ": \"" + at + "\" is not " +
                                          field->expected + "; default kept");
        }
    }

    std::string path_;
};

AttackConfiguration AttackConfiguration::Parse(std::string_view json, std::string_view path) {
    AttackConfiguration c;
    // With exceptions off, a syntax error comes back as a discarded value. It is tested before
    // is_object, which would also fail for it and log the wrong reason.
    Json root = Json::parse(json, nullptr, /*allow_exceptions=*/false);
    if (root.is_discarded()) {
        engine::Debug::LogError("[AttackConfiguration] " + std::string(path) +
                                " is not valid JSON; using the defaults");
        return c;
    }
    if (!root.is_object()) {
        engine::Debug::LogError("[AttackConfiguration] " + std::string(path) +
                                " does not hold a JSON object; using the defaults");
        return c;
    }
    AttackConfigurationReader(std::string(path)).Read(root, c);
    return c;
}

AttackConfiguration AttackConfiguration::Load(std::string_view name) {
    static constexpr std::string_view kJson[] = {".json"};
    auto file = engine::Resources::Find(name, kJson);  // logs a missing or refused name
    if (!file) return {};
    std::ifstream in(*file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    // Tests the file stream, not the text stream. An empty file therefore gets past this point and
    // is reported by Parse as invalid JSON.
    if (!in) {
        engine::Debug::LogError("[AttackConfiguration] Cannot read " + file->string() + "; using the defaults");
        return {};
    }
    return Parse(text.str(), file->string());
}

void AttackConfiguration::EditorConfiguration() {
    // Each list is tagged with the attack kind it holds (punches Fist, melee Bat, ...), not with
    // the kind of the list before it (punches None, melee Pistol, ...), which a shift by one in
    // the authoring tool would give: the kind travels on damage messages, and the shipped table
    // is tagged this way.
    struct Kind {
        // References, so that the loop below changes this object's own lists and not copies.
        std::vector<AttackData>& list;
        const std::vector<AttackClip>& clips;
        const std::vector<float>& triggers;
        WeaponType type;
        bool melee;
    };
    // A new attack kind needs a row here, and its keys in AttackConfigurationReader::Read.
    const Kind kinds[] = {
        {punchs, punchClips_, punchTriggers_, WeaponType::Fist, false},
        {melees, meleeClips_, meleeTriggers_, WeaponType::Bat, true},
        {throws, throwClips_, throwTriggers_, WeaponType::Grenade, false},
        {pistols, pistolClips_, pistolTriggers_, WeaponType::Pistol, false},
        {riffles, riffleClips_, riffleTriggers_, WeaponType::Rifle, false},
        {swords, swordClips_, swordTriggers_, WeaponType::Sword, false},
        {rpgs, rpgClips_, rpgTriggers_, WeaponType::RPG, false},
    };
    for (const Kind& k : kinds) {
        // Clearing first makes the step repeatable and discards records read from the file; a kind
        // without clips ends up with an empty list.
        k.list.clear();
        for (size_t i = 0; i < k.clips.size(); ++i) {
            AttackData d;
            d.name = k.clips[i].name;
            d.index = static_cast<int>(i);
            d.time = k.clips[i].length;
            d.weaponType = k.type;
            // There may be fewer triggers than clips; triggers beyond the last clip are not used.
            const bool hasTrigger = i < k.triggers.size();
            d.percentTrigger = hasTrigger ? k.triggers[i] : 0.0f;
            // For a punch clip of 1.2 s with trigger 0.3, the finish is 0.35, so the blow lands at
            // 0.36 s and the attack ends at 0.42 s.
            if (k.melee)
                d.percentFinish = 0.8f;
            else
                d.percentFinish = hasTrigger ? k.triggers[i] + 0.05f : 0.0f;
            k.list.push_back(std::move(d));
        }
    }
}

}  // namespace game
