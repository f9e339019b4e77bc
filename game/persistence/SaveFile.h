#pragma once
// GameData as the platform's binary formatter stores it: one MS-NRBF graph rooted in
// GameData, with the library, class and member names of the files the game has always
// written, so the two stay interchangeable. Also the JSON form of the same values that the
// grimfield-save tool prints and reads.
//
// Reading matches classes and members by name, in any order and under any library name; a
// member the file lacks keeps its default and one the game does not know is ignored. Any other
// class, a type that does not match, or a malformed stream is an nrbf::FormatError.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "game/persistence/GameData.h"
#include "game/persistence/Nrbf.h"

namespace game {

class SaveFile {
public:
    // The library the record classes are recorded under.
    static constexpr std::string_view kLibraryName =
        "Assembly-CSharp, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null";

    // Throws nrbf::FormatError, also when the root is not a GameData. Files in the layout the
    // game writes take ReadCanonical; any other goes through ReadGraph.
    static std::shared_ptr<GameData> Read(std::span<const uint8_t> bytes);
    // The layout Write produces (and the platform's formatter for the same profile), read in
    // one pass; null for anything else, which it does not judge. Never throws FormatError.
    static std::shared_ptr<GameData> ReadCanonical(std::span<const uint8_t> bytes);
    // Any MS-NRBF graph of the profile's classes, matched by class and member name.
    static std::shared_ptr<GameData> ReadGraph(std::span<const uint8_t> bytes);
    static std::shared_ptr<GameData> Read(std::string_view bytes) {
        return Read(std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
    }
    // Ids are numbered, and records ordered, as the platform's formatter does; the item list is
    // written as a list filled one item at a time (capacity 4, 8, 16, ...; version = count).
    static std::string Write(const GameData& data);
};

// The stored values as one JSON object: {"user": {...}, "itemsIngame": [...]}. Members under
// their own names (no class prefix), strings or null, numbers (float to 9 significant digits,
// double to 17), NaN and infinities as the strings "NaN", "Infinity", "-Infinity", the
// date-time as <name>Ticks and <name>Kind, unlockType as its number.
class SaveJson {
public:
    static std::string Dump(const GameData& data);
    // The inverse of Dump. A missing key keeps its default; an unknown key or a value of the
    // wrong type throws std::invalid_argument naming the key.
    static std::shared_ptr<GameData> Parse(std::string_view json);
};

// How FileExtend stores a record type.
template <class T>
struct SaveFormat;

template <>
struct SaveFormat<GameData> {
    static std::shared_ptr<GameData> Read(std::span<const uint8_t> bytes) { return SaveFile::Read(bytes); }
    static std::string Write(const GameData& data) { return SaveFile::Write(data); }
};

}  // namespace game
