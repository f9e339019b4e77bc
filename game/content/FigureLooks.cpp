// Reading the figures' looks: colours by name, mirrored bones and parts, the look's scale.
#include "game/content/FigureLooks.h"

#include <map>
#include <optional>

#include "game/content/AssetReader.h"

namespace game {
namespace {

// Builds the figures' look data from the looks asset. Load goes through the "looks" array, sends
// each entry to the humanoid or the billboard reader by its kind, and adds the look only after
// that reader is done. A humanoid is read in a fixed order: scale, colours, bones, then parts, as
// each step uses what the earlier ones stored. Entries that cannot be built go through LeaveOut,
// which logs the key and the reason.
std::optional<engine::Color> ParseColour(const std::string& text) {
    if (text.size() != 7 || text[0] != '#') return std::nullopt;
    unsigned v = 0;
    for (size_t i = 1; i < 7; ++i) {
        const char c = text[i];
        const int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
        if (digit < 0) return std::nullopt;
        // Each hex digit shifts the earlier ones up four bits, so the digits of "#ff8000" end up
        // as v = 0xff8000.
        v = v * 16 + static_cast<unsigned>(digit);
    }
    // Red is the top byte, green the middle and blue the lowest: 0xff8000 gives 255, 128 and 0, so
    // about (1, 0.502, 0).
    return engine::Color(((v >> 16) & 255) / 255.0f, ((v >> 8) & 255) / 255.0f, (v & 255) / 255.0f);
}

// A mirrored entry's two sides: the left one at -x, its turn mirrored.
struct Side {
    std::string prefix;
    float x;
};
// An unmirrored entry is one side with no prefix and a factor of 1, so the callers run the same
// loop for both cases.
std::vector<Side> SidesOf(bool mirror) {
    if (!mirror) return {{"", 1}};
    return {{"Left", -1}, {"Right", 1}};
}
// An entry that cannot be built is left out, and the rest of the file still loads.
void LeaveOut(const AssetReader& r, std::string_view key, const std::string& what) {
    engine::Debug::LogWarning("[Content] " + r.where() + ": '" + std::string(key) + "' " + what + "; left out");
}

glm::vec3 Mirrored(glm::vec3 v, float x) { return {v.x * x, v.y, v.z}; }
// A reflection across x = 0 keeps the turn about x and reverses those about y and z: (10, 20, 30)
// becomes (10, -20, -30) on the left.
glm::vec3 MirroredTurn(glm::vec3 e, float x) { return x < 0 ? glm::vec3{e.x, -e.y, -e.z} : e; }

void ReadHumanoid(AssetReader& r, FigureLook& look) {
    r.Read("scale", look.scale, 0.1, 10);
    // Lives only while this look is read: parts store the resolved colour, not its name.
    std::map<std::string, engine::Color, std::less<>> colours;
    r.Record("colors", [&](AssetReader& c) {
        for (const auto& [name, value] : c.object().items()) {
            std::string text;
            c.Read(name, text);
            if (auto colour = ParseColour(text)) colours[name] = *colour;
            else c.Warn(name, "is not a colour #rrggbb");
        }
    });
    // Taken after "scale" has been read, because the bones and the parts below both multiply by
    // it.
    const float s = look.scale;
    r.Array("bones", [&](AssetReader& b, size_t) {
        std::string name, parent;
        bool mirror = false;
        glm::vec3 position{0.0f}, rotation{0.0f};
        b.Read("name", name);
        b.Read("parent", parent);
        b.Read("mirror", mirror);
        b.Read("position", position);
        b.Read("rotation", rotation);
        if (name.empty()) return LeaveOut(b, "name", "is missing");
        for (const Side& side : SidesOf(mirror)) {
            std::string from = parent;
            // A bone with the plain name wins, so a mirrored "UpperArm" on "Chest" hangs both arms
            // on the one chest. Otherwise the side's own bone is tried: "LowerArm" on "UpperArm"
            // gives LeftLowerArm on LeftUpperArm.
            if (!parent.empty() && !look.Bone(parent)) from = side.prefix + parent;
            // Bone sees only what has been added so far, so a parent must be listed before its
            // children. That also rules out loops in the hierarchy.
            if (!parent.empty() && !look.Bone(from)) {
                LeaveOut(b, "parent", "names no bone before it ('" + parent + "')");
                return;
            }
            if (look.Bone(side.prefix + name)) return LeaveOut(b, "name", "'" + side.prefix + name + "' is taken");
            // The scale applies to the position, not the turn: at scale 2, (0.3, 1, 0) becomes
            // (-0.6, 2, 0) on the left. Adding may move the vector, so keep no pointer from Bone
            // across this line.
            look.bones.push_back({side.prefix + name, from, Mirrored(position, side.x) * s, MirroredTurn(rotation, side.x)});
        }
    });
    r.Array("parts", [&](AssetReader& p, size_t) {
        std::string bone, shape = "Box", to, colour;
        bool mirror = false, glow = false;
        FigurePartLook part;
        float width = 0.1f;
        p.Read("bone", bone);
        p.Read("shape", shape);
        p.Read("to", to);
        p.Read("width", width, 0.001, 5);
        p.Read("mirror", mirror);
        p.Read("offset", part.offset);
        p.Read("rotation", part.rotation);
        p.Read("size", part.size);
        p.Read("color", colour);
        p.Read("glow", glow);
        if (shape == "Box") part.shape = FigureShape::Box;
        else if (shape == "Sphere") part.shape = FigureShape::Sphere;
        else if (shape == "Capsule") part.shape = FigureShape::Capsule;
        else return LeaveOut(p, "shape", "'" + shape + "' is not Box, Sphere or Capsule");
        // The look's own colour names are tried before the text is read as #rrggbb. A part that
        // matches neither is still built, in white.
        engine::Color c = engine::Color::White();
        if (auto named = colours.find(colour); named != colours.end()) c = named->second;
        else if (auto hex = ParseColour(colour)) c = *hex;
        else p.Warn("color", "'" + colour + "' is neither a colour of the look nor #rrggbb (white)");
        for (const Side& side : SidesOf(mirror)) {
            // A mirrored part on a bone of one side goes on each side's bone; on a middle bone
            // (eyes on the head) it is placed twice.
            FigurePartLook made = part;
            // The prefixed name is tried first here, the reverse of the parent lookup for bones,
            // so a part on "Hand" lands on LeftHand and RightHand.
            made.bone = look.Bone(side.prefix + bone) ? side.prefix + bone : bone;
            if (!look.Bone(made.bone)) return LeaveOut(p, "bone", "names no bone ('" + bone + "')");
            if (!to.empty()) {
                made.to = look.Bone(side.prefix + to) ? side.prefix + to : to;
                if (!look.Bone(made.to)) return LeaveOut(p, "to", "names no bone ('" + to + "')");
                // A limb takes its thickness from "width" and drops any "size" given; its length
                // stays 0 here because the two bones set it.
                made.size = glm::vec3(width, 0, width);
            }
            made.offset = Mirrored(part.offset, side.x) * s;
            made.rotation = MirroredTurn(part.rotation, side.x);
            // Runs after the limb branch so that it scales the width too: 0.1 at scale 2 becomes
            // 0.2.
            made.size *= s;
            made.color = c;
            made.glow = glow;
            look.parts.push_back(made);
        }
    });
}

// False when the figure has no picture: a billboard without one cannot be drawn.
bool ReadBillboard(AssetReader& r, FigureLook& look) {
    r.Read("face", look.face);
    r.Read("width", look.width, 0.1, 50);
    r.Read("height", look.height, 0.1, 50);
    r.Read("lift", look.lift, -10, 10);
    if (!look.face.empty()) return true;
    LeaveOut(r, "face", "is missing: the look");
    return false;
}

}  // namespace

const FigureBone* FigureLook::Bone(std::string_view name) const {
    for (const FigureBone& b : bones)
        if (b.name == name) return &b;
    return nullptr;
}

// The pointer leads into `looks`, so it is good only while the FigureLooks lives and no look is
// added.
const FigureLook* FigureLooks::Find(std::string_view id) const {
    for (const FigureLook& look : looks)
        if (look.id == id) return &look;
    return nullptr;
}

std::shared_ptr<const FigureLooks> FigureLooks::Load(std::string_view assetName) {
    auto out = std::make_shared<FigureLooks>();
    auto json = AssetReader::LoadObject(assetName);
    if (!json) return out;
    AssetReader r(std::string(assetName), *json);
    std::string about;
    r.Read("about", about);
    r.Array("looks", [&](AssetReader& l, size_t) {
        FigureLook look;
        std::string kind;
        l.Read("id", look.id);
        l.Read("kind", kind);
        if (look.id.empty()) return LeaveOut(l, "id", "is missing");
        // Of two looks with one id, the first in the file stays.
        if (out->Find(look.id)) return LeaveOut(l, "id", "'" + look.id + "' is taken");
        if (kind == "humanoid") {
            look.kind = FigureKind::Humanoid;
            ReadHumanoid(l, look);
        } else if (kind == "billboard") {
            look.kind = FigureKind::Billboard;
            if (!ReadBillboard(l, look)) return;
        } else {
            return LeaveOut(l, "kind", "'" + kind + "' is not humanoid or billboard");
        }
        out->looks.push_back(std::move(look));
    });
    r.Finish();
    return out;
}

}  // namespace game
