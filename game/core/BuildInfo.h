#pragma once
// The running build's number as the profile records it (install and current version). The UI
// manager is authored with it; the app hands the data manager a BuildInfo that reads it.

#include <cstdint>

namespace game {

class BuildInfo {
public:
    virtual ~BuildInfo() = default;
    virtual int32_t BundleVersion() const = 0;
};

}  // namespace game
