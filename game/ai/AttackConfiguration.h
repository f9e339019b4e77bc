#pragma once
// The figures' attack table (data asset, assets/ai/AttackConfiguration.json): for each attack
// kind the list of attack animations with the fractions of the clip at which the blow lands and
// the attack ends, how many of them a combo may chain, and the range. Every field starts at the
// default of a new asset; the authored file overrides what it names. A field of the wrong type
// is logged with the file's path and keeps its default; a file that is not a JSON object is
// logged with its path and gives the defaults. Main thread only.
//
// File format (every key may be left out):
//   { "punchs": [ {"name": "Punch0", "index": 0, "percentFinish": 0.35, "percentTrigger": 0.3,
//                  "time": 1.2, "weaponType": "Fist"} ],
//     "maxPunch": 4, "rangePunch": 2, ... ,
//     "punchClips": [ {"name": "Punch0", "length": 1.2} ], "punchTriggers": [0.3], ... }
// The "...Clips" / "...Triggers" pairs are the authoring inputs EditorConfiguration turns into
// the lists. "weaponType" is a member name or its number.

#include <string>
#include <string_view>
#include <vector>

#include "game/core/WeaponType.h"

namespace game {

struct AttackData {
    std::string name;          // the animation clip's name
    int index = 0;             // position in its list
    float percentFinish = 0;   // fraction of the clip
    float percentTrigger = 0;  // fraction of the clip
    float time = 0;            // the clip's length in seconds
    WeaponType weaponType = WeaponType::None;

    float timeFinish() const { return time * percentFinish; }
    float timeTrigger() const { return time * percentTrigger; }
};

// An animation clip as the authoring inputs name it.
struct AttackClip {
    std::string name;
    float length = 0;  // seconds
};

class AttackConfiguration {
public:
    static constexpr std::string_view kAssetName = "ai/AttackConfiguration";

    std::vector<AttackData> punchs;
    int maxPunch = 4;
    float rangePunch = 2;
    std::vector<AttackData> melees;
    int maxMelee = 3;
    float rangeMelee = 4;
    std::vector<AttackData> throws;
    float rangeThrow = 6;
    std::vector<AttackData> pistols;
    float rangePistol = 6;
    std::vector<AttackData> riffles;
    float rangeRiffle = 6;
    std::vector<AttackData> swords;
    float rangeSword = 4;
    std::vector<AttackData> rpgs;
    float rangeRPG = 6;

    // Reads assets/<name> (".json" added to a name without one). A missing or malformed file
    // is logged and gives the defaults.
    static AttackConfiguration Load(std::string_view name = kAssetName);
    // Reads JSON text; `path` names it in log lines.
    static AttackConfiguration Parse(std::string_view json, std::string_view path);

    // Authoring step: refills the seven lists from the clip and trigger inputs. Each list gets
    // one entry per clip (name, position, length). Melee attacks end at 0.8 of the clip and land
    // at their trigger fraction; the others land at their trigger fraction and end 0.05 later.
    // A clip without a trigger fraction gets 0 for both (the melee end stays 0.8).
    void EditorConfiguration();

private:
    std::vector<AttackClip> punchClips_;
    std::vector<float> punchTriggers_;
    std::vector<AttackClip> meleeClips_;
    std::vector<float> meleeTriggers_;
    std::vector<AttackClip> throwClips_;
    std::vector<float> throwTriggers_;
    std::vector<AttackClip> pistolClips_;
    std::vector<float> pistolTriggers_;
    std::vector<AttackClip> riffleClips_;
    std::vector<float> riffleTriggers_;
    std::vector<AttackClip> swordClips_;
    std::vector<float> swordTriggers_;
    std::vector<AttackClip> rpgClips_;
    std::vector<float> rpgTriggers_;

    friend class AttackConfigurationReader;
};

}  // namespace game
