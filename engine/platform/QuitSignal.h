#pragma once
// SIGTERM and SIGINT as a request to quit. The first one only sets a flag, which the frame
// loop checks (no wait in the game lasts longer than a frame), so the game ends its frame,
// saves and quits as usual; a second one ends the process at once, by that signal. Install and Uninstall: main thread only;
// Requested: safe from any thread and from a signal handler.

namespace engine {

class QuitSignal {
public:
    // Replaces the handlers of SIGTERM and SIGINT and clears the flag.
    static void Install();
    // Puts back the handlers Install replaced.
    static void Uninstall();
    static bool Requested();
};

}  // namespace engine
