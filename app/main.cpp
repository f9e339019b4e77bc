// The grimfield executable: the command line, then the game.
#include <iostream>
#include <string>
#include <vector>

#include "app/App.h"
#include "app/Controls.h"
#include "app/Options.h"
#include "app/version/Version.h"

int main(int argc, char** argv) {
    // Skips the program name: for `grimfield --version`, argc is 2 and `args` holds one string.
    std::vector<std::string> args(argv + 1, argv + argc);
    app::ParseResult parsed = app::ParseOptions(args);
    // Must come before any use of `*parsed.options`. A bad command line exits with 2, its message
    // on standard error.
    if (!parsed.options) {
        std::cerr << "grimfield: " << parsed.error << "\n" << app::Usage();
        return 2;
    }
    // Tested before version, so help wins when both are set.
    if (parsed.options->help) {
        std::cout << app::Usage() << "\n" << app::ControlsHelp();
        return 0;
    }
    if (parsed.options->version) {
        std::cout << app::VersionLine("grimfield") << "\n";
        return 0;
    }
    return app::RunGame(*parsed.options);
}
