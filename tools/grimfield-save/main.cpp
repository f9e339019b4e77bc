// grimfield-save dump FILE | write JSON FILE: a save file as the JSON of its stored values,
// and back. Reads and writes with the game's own save file code.

#include <iostream>
#include <string>
#include <string_view>

#include "app/version/Version.h"
#include "engine/core/Log.h"
#include "engine/platform/Files.h"
#include "game/persistence/SaveFile.h"

namespace {

// Turns a command line into one conversion between a save file and JSON, with both files held
// whole in memory. The chosen command's result becomes the exit status: 0 for success, 1 when
// reading, converting or writing fails, 2 for a command line that fits no form. Errors go to
// standard error, so standard output can be piped.
constexpr std::string_view kUsage =
    "usage: grimfield-save dump FILE         print the save file FILE as one JSON object\n"
    "       grimfield-save write JSON FILE   write the JSON object in the file JSON as the save file FILE\n"
    "       grimfield-save --version         print the version\n";

int Dump(const std::string& file) {
    std::string bytes, error;
    if (!engine::Files::ReadAll(file, bytes, error)) {
        std::cerr << "[LoadData]: Exception: " << file << " " << error << "\n";
        return 1;
    }
    try {
        auto data = game::SaveFile::Read(bytes);
        // The whole JSON text is built before anything is printed, so an exception here leaves
        // standard output empty.
        std::cout << game::SaveJson::Dump(*data) << "\n";
        return 0;
    } catch (const std::exception& e) {
        std::cerr << "[LoadData]: Exception: " << file << " " << e.what() << "\n";
        return 1;
    }
}

int Write(const std::string& jsonFile, const std::string& file) {
    std::string text, error;
    if (!engine::Files::ReadAll(jsonFile, text, error)) {
        std::cerr << "grimfield-save: " << error << "\n";
        return 1;
    }
    std::string bytes;
    try {
        // Parsing and encoding both finish in memory before the target is touched, so bad JSON
        // leaves an existing save as it was.
        bytes = game::SaveFile::Write(*game::SaveJson::Parse(text));
    } catch (const std::exception& e) {
        std::cerr << "grimfield-save: " << jsonFile << ": " << e.what() << "\n";
        return 1;
    }
    if (!engine::Files::WriteAtomically(file, bytes, error)) {
        std::cerr << "[SaveData] Exception: " << file << " " << error << "\n";
        return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    // The game log goes to standard output, which carries the JSON here.
    engine::Debug::SetConsoleEnabled(false);
    // With no arguments the command is empty, matches nothing below and ends in the usage text
    // with status 2.
    std::string_view command = argc > 1 ? argv[1] : "";
    // argc counts the program name, so "dump FILE" makes 3; a wrong count falls through to the
    // usage error.
    if (command == "dump" && argc == 3) return Dump(argv[2]);
    if (command == "write" && argc == 4) return Write(argv[2], argv[3]);
    if (command == "--version" && argc == 2) {
        std::cout << app::VersionLine("grimfield-save") << "\n";
        return 0;
    }
    if (command == "--help" || command == "-h") {
        std::cout << kUsage;
        return 0;
    }
    std::cerr << kUsage;
    return 2;
}
