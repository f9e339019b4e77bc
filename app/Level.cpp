// Reading levels: JSON into LevelDef, field by field, keeping defaults for what is missing or bad.
#include "app/Level.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <limits>
#include <sstream>

#include "engine/assets/Resources.h"
#include "engine/core/Log.h"
#include "engine/nav/NavMesh.h"
#include "engine/platform/Paths.h"

namespace app {

using nlohmann::json;

// Turns a level's JSON text into a LevelDef and decides what happens when the text is bad.
// LoadLevel fetches the text and ParseLevel walks it with small Reader objects, one per JSON
// object, that overwrite a default only when the value has the right form and otherwise log a
// warning. Materials are read before objects because objects are checked against their names. When
// the rest is in, the navigation settings are weighed against the size of the solid objects. An
// unreadable file, a syntax error, a top level that is not an object or refused navigation
// settings give the built-in flat ground instead.
const char* ToTag(MarkerKind kind) {
    switch (kind) {
        case MarkerKind::PlayerStart: return "PlayerStart";
        case MarkerKind::EnemySpawn: return "EnemySpawn";
        case MarkerKind::NextbotSpawn: return "NextbotSpawn";
        case MarkerKind::AllySpot: return "AllySpot";
        case MarkerKind::VehicleSpot: return "VehicleSpot";
        case MarkerKind::WeaponPickup: return "WeaponPickup";
        case MarkerKind::KillZone: return "KillZone";
        case MarkerKind::Water: return "Water";
    }
    return "";
}

// Reuses ToTag, so the spelling in the JSON is the tag itself and case matters. A new kind needs
// an entry in this list as well as in the switch, or markers of that kind are skipped when a level
// is read.
std::optional<MarkerKind> MarkerKindFromString(const std::string& s) {
    for (MarkerKind k : {MarkerKind::PlayerStart, MarkerKind::EnemySpawn, MarkerKind::NextbotSpawn, MarkerKind::AllySpot,
                         MarkerKind::VehicleSpot, MarkerKind::WeaponPickup, MarkerKind::KillZone, MarkerKind::Water})
        if (s == ToTag(k)) return k;
    return std::nullopt;
}

LevelDef LevelDef::FlatGround() {
    LevelDef d;
    d.materials["default"] = LevelMaterial{{0.42f, 0.5f, 0.36f, 1}, Color::Black(), "checker", {0.36f, 0.44f, 0.31f, 1}, {20, 20}, true};
    LevelObject ground;
    ground.name = "Ground";
    // With the slab one unit thick, a centre at -0.5 puts its top at height 0, where the start
    // marker stands.
    ground.position = {0, -0.5f, 0};
    ground.scale = {200, 1, 200};
    d.objects.push_back(ground);
    d.markers.push_back({"PlayerStart", MarkerKind::PlayerStart, {0, 0, 0}, {0, 0, 0}, {1, 1, 1}});
    return d;
}

// The first match in file order wins when there are several, and null means there is none. The
// pointer leads into the `markers` vector, so it is good only while this LevelDef lives and that
// vector is not changed.
const LevelMarker* LevelDef::FindMarker(MarkerKind kind) const {
    for (const LevelMarker& m : markers)
        if (m.kind == kind) return &m;
    return nullptr;
}

namespace {

// Reads fields of one JSON object, logging (once per key) what has the wrong type.
class Reader {
public:
    // Keeps references to the JSON and the path, so both must outlive the reader; the prefix for
    // messages is its own copy.
    Reader(const json& j, const std::string& path, std::string where) : j_(j), path_(path), where_(std::move(where)) {}

    // Also false when the value is not an object at all. A file with "fog": 5 therefore keeps the
    // fog defaults, since each of its keys looks absent.
    bool Has(const char* key) const { return j_.is_object() && j_.contains(key); }
    // Throws when the key is missing, so call it after Has.
    const json& At(const char* key) const { return j_.at(key); }

    // The pattern of all the field readers: an absent key is silent, a wrong type is logged, and
    // in both cases `out` keeps the value the caller put there. Whole numbers count as numbers,
    // but a quoted "5" does not.
    void Float(const char* key, float& out) const {
        if (!Has(key)) return;
        const json& v = j_.at(key);
        if (v.is_number() && std::isfinite(v.get<double>())) out = v.get<float>();
        else Bad(key, "a number");
    }
    void Bool(const char* key, bool& out) const {
        if (!Has(key)) return;
        if (j_.at(key).is_boolean()) out = j_.at(key).get<bool>();
        else Bad(key, "true or false");
    }
    void String(const char* key, std::string& out) const {
        if (!Has(key)) return;
        if (j_.at(key).is_string()) out = j_.at(key).get<std::string>();
        else Bad(key, "a string");
    }
    void Vec3(const char* key, Vector3& out) const {
        if (!Has(key)) return;
        // Numbers are collected in a scratch array first, so one bad element rejects the whole
        // vector: [1, 2, "x"] leaves all three defaults in place.
        float v[3];
        if (Numbers(j_.at(key), v, 3, 3)) out = {v[0], v[1], v[2]};
        else Bad(key, "[x, y, z]");
    }
    void Vec2(const char* key, engine::Vector2& out) const {
        if (!Has(key)) return;
        float v[2];
        if (Numbers(j_.at(key), v, 2, 2)) out = {v[0], v[1]};
        else Bad(key, "[x, y]");
    }
    // [r, g, b] or [r, g, b, a], 0..1.
    void Rgba(const char* key, Color& out) const {
        if (!Has(key)) return;
        // With three numbers the alpha is 1, whatever alpha the default colour had.
        float v[4] = {0, 0, 0, 1};
        if (Numbers(j_.at(key), v, 3, 4)) out = {v[0], v[1], v[2], v[3]};
        else Bad(key, "[r, g, b] or [r, g, b, a]");
    }
    // Only writes the message; the default survives because the caller has not touched it. In the
    // object at index 2, a bad scale is reported as objects[2].scale. It also serves for words
    // that have the right type but are not known.
    void Bad(const char* key, const char* what) const {
        engine::Debug::LogWarning("[Level] " + path_ + ": " + where_ + key + " should be " + what + "; keeping the default");
    }
    std::string Where(const std::string& sub) const { return where_ + sub; }

private:
    // Writes elements as it goes, so after a false result `out` may be partly filled. Callers have
    // to pass a buffer they can discard, sized for `max` elements.
    static bool Numbers(const json& v, float* out, size_t min, size_t max) {
        if (!v.is_array() || v.size() < min || v.size() > max) return false;
        for (size_t i = 0; i < v.size(); ++i) {
            if (!v[i].is_number() || !std::isfinite(v[i].get<double>())) return false;
            out[i] = v[i].get<float>();
        }
        return true;
    }
    const json& j_;
    const std::string& path_;
    std::string where_;
};

std::optional<engine::PrimitiveType> ShapeFromString(const std::string& s) {
    // Relies on the shape values running from 0 to the count without gaps. An unknown word gives
    // no value, and the caller decides whether that deserves a warning.
    for (int i = 0; i < engine::kPrimitiveTypeCount; ++i) {
        auto t = static_cast<engine::PrimitiveType>(i);
        if (s == engine::ToString(t)) return t;
    }
    return std::nullopt;
}

// The physics layer of a surface name; "" is the default layer.
std::optional<int> SurfaceLayer(const std::string& s) {
    if (s.empty()) return 0;
    // The position in this list decides the layer: grass 10, metal 11, mud 12, wood 13. Reordering
    // the names would move surfaces to other layers.
    const char* names[] = {"grass", "metal", "mud", "wood"};
    for (int i = 0; i < 4; ++i)
        if (s == names[i]) return 10 + i;
    return std::nullopt;
}

// Walks an array field, giving each element that is an object to fn.
template <class F>
void ForEachObject(const Reader& r, const char* key, const std::string& path, F&& fn) {
    if (!r.Has(key)) return;
    const json& arr = r.At(key);
    if (!arr.is_array()) return r.Bad(key, "a list");
    for (size_t i = 0; i < arr.size(); ++i) {
        // Ends in a dot because it is used as a prefix for field names, as in "objects[3]."; the
        // message below cuts that dot off.
        std::string where = r.Where(std::string(key) + "[" + std::to_string(i) + "].");
        if (!arr[i].is_object()) {
            engine::Debug::LogWarning("[Level] " + path + ": " + where.substr(0, where.size() - 1) + " should be an object; skipped");
            // The index still counts skipped elements, so later messages keep pointing at the
            // right place in the file.
            continue;
        }
        fn(Reader(arr[i], path, where), where);
    }
}

// The light passed in supplies the defaults: the sun starts from the level's own sun, and entries
// of "lights" from a fresh LevelLight. An unknown type is logged and the type passed in stays.
LevelLight ReadLight(const Reader& r, LevelLight l) {
    std::string type;
    r.String("type", type);
    if (type == "directional") l.type = engine::LightType::Directional;
    else if (type == "point") l.type = engine::LightType::Point;
    else if (type == "spot") l.type = engine::LightType::Spot;
    else if (!type.empty()) r.Bad("type", "\"directional\", \"point\" or \"spot\"");
    r.Vec3("position", l.position);
    r.Vec3("rotation", l.rotation);
    r.Rgba("color", l.color);
    r.Float("intensity", l.intensity);
    r.Float("range", l.range);
    // Negative values pass the number check, so they are raised to 0 here; an intensity of -2
    // becomes 0.
    l.intensity = std::max(l.intensity, 0.0f);
    l.range = std::max(l.range, 0.0f);
    return l;
}

std::string Number(double v) {
    // A stream prints six significant digits and drops trailing zeros, so a float 0.1 reads as 0.1
    // and not as 0.100000. Large values turn to exponents: 1234567 becomes 1.23457e+06.
    std::ostringstream out;
    out << v;
    return out.str();
}

// The extent of the level's solid objects, as the scene builder hands them to the navigation
// mesh (the unit shapes' boxes, scaled and turned).
Vector3 SolidExtent(const LevelDef& d) {
    // Starts inside out, so the first solid object sets both corners.
    Vector3 lo(std::numeric_limits<float>::max()), hi(-std::numeric_limits<float>::max());
    bool any = false;
    for (const LevelObject& o : d.objects) {
        if (!o.collider) continue;
        // The size of each shape at scale 1. A plane is 10 units wide, for example, so a plane
        // with scale 20 spans 200.
        Vector3 unit(1, 1, 1);
        if (o.shape == engine::PrimitiveType::Capsule || o.shape == engine::PrimitiveType::Cylinder) unit = {1, 2, 1};
        if (o.shape == engine::PrimitiveType::Plane) unit = {10, 0.02f, 10};
        if (o.shape == engine::PrimitiveType::Quad) unit = {1, 1, 0.02f};
        // The absolute value keeps a mirrored object, one with a negative scale, from giving a
        // negative size.
        const Vector3 half = glm::abs(unit * o.scale) * 0.5f;
        const glm::mat3 turn = glm::mat3_cast(engine::Quaternion(glm::radians(o.rotation)));
        Vector3 reach(0);
        // Each column of the matrix is one of the object's turned axes; adding their absolute
        // reaches gives the box around the turned shape. A 4 x 1 x 2 box has half sizes 2, 0.5, 1;
        // turned 90 degrees about y it reaches 1, 0.5, 2 and so measures 2 x 1 x 4.
        for (int axis = 0; axis < 3; ++axis) reach += glm::abs(turn[axis]) * half[axis];
        lo = glm::min(lo, o.position - reach);
        hi = glm::max(hi, o.position + reach);
        any = true;
    }
    // Without solid objects the corners are still inside out, so the size is given as zero
    // instead.
    return any ? hi - lo : Vector3(0);
}

// Navigation settings a build refuses, or that would make it run for minutes on gigabytes,
// refuse the whole level: the key that asks for it, or null.
std::optional<std::string> NavigationProblem(const LevelDef& d) {
    using S = engine::NavMeshBuildSettings;
    const LevelNavigation& n = d.navigation;
    struct Range {
        const char* key;
        float value, lo, hi;
        bool aboveLo;  // lo itself is refused
    };
    const Range ranges[] = {
        {"agentRadius", n.agentRadius, 0, S::kMaxAgentRadius, true},
        {"agentHeight", n.agentHeight, 0, S::kMaxAgentHeight, true},
        {"agentMaxClimb", n.agentMaxClimb, 0, S::kMaxAgentClimb, false},
        {"agentMaxSlope", n.agentMaxSlope, 0, 89.9f, false},
        {"cellSize", n.cellSize, S::kMinCellSize, S::kMaxCellSize, false},
        {"cellHeight", n.cellHeight, S::kMinCellHeight, S::kMaxCellHeight, false},
    };
    // The comparisons are written as negations so that a NaN, which fails any comparison, is
    // refused too. With `aboveLo`, a radius of 0 is refused, while a climb of 0 is accepted; a
    // slope of 89.9 passes and 90 does not.
    for (const Range& r : ranges)
        if (!(r.aboveLo ? r.value > r.lo : r.value >= r.lo) || !(r.value <= r.hi))
            return std::string("navigation.") + r.key + " " + Number(r.value) + " is outside " + Number(r.lo) + ".." +
                   Number(r.hi);

    S settings;
    settings.agentRadius = n.agentRadius;
    settings.agentHeight = n.agentHeight;
    settings.agentClimb = n.agentMaxClimb;
    settings.agentSlope = n.agentMaxSlope;
    settings.cellSize = n.cellSize;
    settings.cellHeight = n.cellHeight;
    const Vector3 size = SolidExtent(d);
    // Estimates the cost without building anything. It comes after the range check, so it works
    // from values already within their limits.
    const engine::NavMeshBuildWork work = engine::NavMesh::EstimateWork(settings, size);
    const std::string across = Number(std::round(size.x)) + " x " + Number(std::round(size.z)) + " m level";
    // The limits are tested in turn and the first one exceeded is reported, so curing one problem
    // may bring up the next. A value equal to its limit passes.
    if (work.tileCellsPerSide > engine::NavMesh::kMaxTileCellsPerSide)
        return "navigation.agentRadius " + Number(n.agentRadius) + " over navigation.cellSize " + Number(n.cellSize) +
               " makes tiles " + std::to_string(work.tileCellsPerSide) + " cells across, more than " +
               std::to_string(engine::NavMesh::kMaxTileCellsPerSide);
    if (work.tiles > engine::NavMesh::kMaxTiles)
        return "navigation.cellSize " + Number(n.cellSize) + " cuts a " + across + " into " + std::to_string(work.tiles) +
               " tiles, more than " + std::to_string(engine::NavMesh::kMaxTiles);
    if (work.cells > engine::NavMesh::kMaxCells)
        return "navigation.cellSize " + Number(n.cellSize) + " cuts a " + across + " into " +
               std::to_string(static_cast<long long>(work.cells)) + " cells, more than " +
               std::to_string(static_cast<long long>(engine::NavMesh::kMaxCells));
    if (work.heightCells > engine::NavMesh::kMaxHeightCells)
        return "navigation.cellHeight " + Number(n.cellHeight) + " cuts a level " + Number(std::round(size.y)) +
               " m high into " + std::to_string(static_cast<long long>(work.heightCells)) + " layers, more than " +
               std::to_string(static_cast<long long>(engine::NavMesh::kMaxHeightCells));
    return std::nullopt;
}

int LineOf(const std::string& text, size_t byte) {
    byte = std::min(byte, text.size());
    return 1 + static_cast<int>(std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(byte), '\n'));
}

}  // namespace

// `path` is used only in messages; the text has already been read. Small mistakes keep their
// defaults, and the problems that make the whole level unusable return a flat ground, so the
// caller has no error value to test.
LevelDef ParseLevel(const std::string& text, const std::string& path) {
    json j;
    try {
        j = json::parse(text);
    } catch (const json::parse_error& e) {
        // e.byte is one past the offending character.
        int line = LineOf(text, e.byte > 0 ? e.byte - 1 : 0);
        engine::Debug::LogError("[Level] " + path + ":" + std::to_string(line) + ": " + e.what() + "; using a flat ground");
        return LevelDef::FlatGround();
    }
    if (!j.is_object()) {
        engine::Debug::LogError("[Level] " + path + ":1: a level is a JSON object; using a flat ground");
        return LevelDef::FlatGround();
    }

    LevelDef d;
    // Starts from an empty list, so the test for an empty level further down sees only what the
    // file provides.
    d.objects.clear();
    Reader r(j, path, "");
    r.String("name", d.name);
    r.Rgba("sky", d.sky);
    r.Rgba("ambient", d.ambient);
    if (r.Has("fog")) {
        Reader f(r.At("fog"), path, "fog.");
        f.Bool("enabled", d.fog.enabled);
        std::string mode;
        f.String("mode", mode);
        // A missing mode leaves the string empty and keeps the default silently; only a word that
        // is not known gets a warning.
        if (mode == "linear") d.fog.mode = engine::FogMode::Linear;
        else if (mode == "exponential") d.fog.mode = engine::FogMode::Exponential;
        else if (mode == "exponentialSquared") d.fog.mode = engine::FogMode::ExponentialSquared;
        else if (!mode.empty()) f.Bad("mode", "\"linear\", \"exponential\" or \"exponentialSquared\"");
        f.Rgba("color", d.fog.color);
        f.Float("start", d.fog.start);
        f.Float("end", d.fog.end);
        f.Float("density", d.fog.density);
    }
    if (r.Has("sun")) d.sun = ReadLight(Reader(r.At("sun"), path, "sun."), d.sun);
    // Set after reading, so a "type" given for the sun has no effect: the sun is directional.
    d.sun.type = engine::LightType::Directional;
    if (r.Has("camera")) {
        Reader c(r.At("camera"), path, "camera.");
        c.Vec3("position", d.camera.position);
        c.Vec3("lookAt", d.camera.lookAt);
        c.Float("fieldOfView", d.camera.fieldOfView);
    }
    if (r.Has("navigation")) {
        Reader n(r.At("navigation"), path, "navigation.");
        n.Float("agentRadius", d.navigation.agentRadius);
        n.Float("agentHeight", d.navigation.agentHeight);
        n.Float("agentMaxClimb", d.navigation.agentMaxClimb);
        n.Float("agentMaxSlope", d.navigation.agentMaxSlope);
        n.Float("cellSize", d.navigation.cellSize);
        n.Float("cellHeight", d.navigation.cellHeight);
    }
    // Entered before the file's materials, so "default" exists even if the file has none; a file
    // material of that name replaces it.
    d.materials["default"] = LevelMaterial{};
    if (r.Has("materials")) {
        const json& mats = r.At("materials");
        if (!mats.is_object()) {
            r.Bad("materials", "an object of named materials");
        } else {
            for (auto it = mats.begin(); it != mats.end(); ++it) {
                Reader m(it.value(), path, "materials." + it.key() + ".");
                // Starts from the built-in values, not from the "default" entry, so changing
                // "default" in a file does not alter the other materials.
                LevelMaterial mat;
                m.Rgba("color", mat.color);
                m.Rgba("emission", mat.emission);
                m.String("pattern", mat.pattern);
                m.Rgba("patternColor", mat.patternColor);
                m.Vec2("tiling", mat.tiling);
                m.Bool("lit", mat.lit);
                m.Bool("transparent", mat.transparent);
                std::string surface;
                m.String("surface", surface);
                // No surface gives layer 0 without a message, while an unknown word is logged and
                // leaves the material's layer as it was.
                if (auto layer = SurfaceLayer(surface)) mat.layer = *layer;
                else m.Bad("surface", "grass, metal, mud or wood");
                d.materials[it.key()] = mat;
            }
        }
    }
    ForEachObject(r, "objects", path, [&](const Reader& o, const std::string&) {
        LevelObject obj;
        o.String("name", obj.name);
        std::string shape;
        o.String("shape", shape);
        if (auto s = ShapeFromString(shape)) obj.shape = *s;
        else if (!shape.empty()) o.Bad("shape", "box, sphere, capsule, cylinder, plane or quad");
        o.Vec3("position", obj.position);
        o.Vec3("rotation", obj.rotation);
        o.Vec3("scale", obj.scale);
        o.String("material", obj.material);
        if (!d.materials.count(obj.material)) {
            o.Bad("material", "the name of a material in \"materials\"");
            // Falling back here keeps the rule that an object's material can be found in
            // `materials`, so code that uses the level can look it up by name.
            obj.material = "default";
        }
        o.Bool("collider", obj.collider);
        o.Bool("walkable", obj.walkable);
        d.objects.push_back(obj);
    });
    ForEachObject(r, "lights", path, [&](const Reader& l, const std::string&) { d.lights.push_back(ReadLight(l, {})); });
    ForEachObject(r, "markers", path, [&](const Reader& m, const std::string&) {
        LevelMarker mk;
        std::string kind;
        m.String("kind", kind);
        auto k = MarkerKindFromString(kind);
        // A marker without a kind has no sensible default, so it is dropped, unlike other bad
        // fields. A missing "kind" ends here too, as the empty string matches none.
        if (!k) {
            m.Bad("kind", "PlayerStart, EnemySpawn, NextbotSpawn, AllySpot, VehicleSpot, WeaponPickup, KillZone or Water; skipped");
            return;
        }
        mk.kind = *k;
        // Set before the name is read, so a marker with no name, or one of the wrong type, is
        // called after its kind.
        mk.name = kind;
        m.String("name", mk.name);
        m.Vec3("position", mk.position);
        m.Vec3("rotation", mk.rotation);
        m.Vec3("size", mk.size);
        m.String("vehicle", mk.vehicle);
        d.markers.push_back(mk);
    });
    if (d.objects.empty()) engine::Debug::LogWarning("[Level] " + path + ": no objects; the level is empty");
    // Has to come last, because the estimate needs the complete object list as well as the
    // settings. A refusal discards all that was read, not just the navigation part.
    if (auto why = NavigationProblem(d)) {
        engine::Debug::LogError("[Level] " + path + ": " + *why + "; the level is refused, using a flat ground");
        return LevelDef::FlatGround();
    }
    return d;
}

// `name` comes without folder or extension: "home" loads levels/home.json. The text is fetched by
// that resource name, while the joined path only makes the messages easier to follow.
LevelDef LoadLevel(const std::string& name) {
    const std::string resource = "levels/" + name + ".json";
    const std::string path = engine::Paths::Join(engine::Paths::AssetsDirectory(), resource).string();
    std::optional<std::string> text = engine::Resources::LoadText(resource);
    if (!text) {
        engine::Debug::LogError("[Level] " + path + ": cannot be read; using a flat ground");
        return LevelDef::FlatGround();
    }
    return ParseLevel(*text, path);
}

}  // namespace app
