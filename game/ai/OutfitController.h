#pragma once
// Attachment points for the items a figure wears: the top of the head and the two hands of its
// rig. EditorConfig finds them by the rig's bone names.

#include "engine/core/GameObject.h"

namespace game {

class OutfitController : public engine::Behaviour {
public:
    engine::Transform* TfHead() const { return tfHead.Get(); }
    engine::Transform* TfRightHand() const { return tfRightHand.Get(); }
    engine::Transform* TfLeftHand() const { return tfLeftHand.Get(); }

    // Among the transforms of this object and everything below it, inactive ones included, in
    // depth-first order: the first whose name contains "HeadTop_End", "mixamorig:RightHand" and
    // "mixamorig:LeftHand". None where nothing matches.
    void EditorConfig();

protected:
    engine::Ref<engine::Transform> tfHead;
    engine::Ref<engine::Transform> tfRightHand;
    engine::Ref<engine::Transform> tfLeftHand;
};

}  // namespace game
