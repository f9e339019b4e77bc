#pragma once
// What the input manager's desktop keys need of the on-screen controls panel: its aim and
// sprint toggles, so that a key turns the toggle (which then sets the input state, as a tap
// would). The panel implements it; the app hands the panel to the input manager. Main thread
// only.

namespace game {

class ControlsToggles {
public:
    virtual ~ControlsToggles() = default;
    // Turns the toggle; false when the panel has none (the key then sets the state itself).
    virtual bool TurnAimToggle(bool on) = 0;
    virtual bool TurnSprintToggle(bool on) = 0;
};

}  // namespace game
