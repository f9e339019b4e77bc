#pragma once
// An off-screen window of the given size for the tests that draw (no display needed); null, with
// the reason in `why`, where off-screen GL is not available, so the test can skip.

#include <memory>
#include <string>

#include "engine/render/Window.h"

namespace engine::test {

inline std::unique_ptr<Window> OpenOffscreen(int width, int height, std::string& why) {
    WindowDef def;
    def.width = width;
    def.height = height;
    def.offscreen = true;
    return Window::Open(def, &why);
}

}  // namespace engine::test
