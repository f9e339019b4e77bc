#pragma once
// The save files written by the platform's own serializer, each with the JSON of its values.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <string_view>

namespace game::test {

inline std::string SaveFixturePath(std::string_view name) {
    return std::string(GRIMFIELD_FIXTURES_DIR) + "/save-files/" + std::string(name);
}

inline std::string ReadSaveFixture(std::string_view name) {
    std::ifstream in(SaveFixturePath(name), std::ios::binary);
    EXPECT_TRUE(in) << "missing fixture " << name;
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The fixtures whose root is a profile.
inline constexpr std::string_view kProfileFixtures[] = {"plain", "empty-items", "unicode-and-extremes"};

}  // namespace game::test
