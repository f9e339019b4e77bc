#pragma once
// The stored members of the profile records in one table, shared by the save file and its
// JSON form: each member's name, type, declaring class, and the field it lives in. Private to
// the persistence module.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "engine/core/DateTime.h"
#include "game/content/SaveData.h"
#include "game/persistence/UserData.h"

namespace game {

enum class FieldType : uint8_t { Bool, Int32, Int64, Single, Double, String, DateTime, BoolArray, Enum };

enum class FieldOwner : uint8_t { UserBase, UserAnalysic, UserData };

using UserFieldPtr =
    std::variant<bool UserData::*, int32_t UserData::*, int64_t UserData::*, float UserData::*, double UserData::*,
                 std::optional<std::string> UserData::*, engine::DateTime UserData::*,
                 std::optional<std::vector<bool>> UserData::*>;

struct UserField {
    std::string_view name;      // the field's own name: the JSON key
    std::string_view fileName;  // the member name the platform's formatter gives it
    FieldType type;
    FieldOwner owner;
    bool isPrivate;
    UserFieldPtr field;
};

using SaveFieldPtr =
    std::variant<bool SaveData::*, int32_t SaveData::*, std::optional<std::string> SaveData::*, UnlockType SaveData::*>;

struct SaveField {
    std::string_view name;
    FieldType type;
    SaveFieldPtr field;
};

struct SaveSchema {
    // Declaration order, bases first (the order of the JSON form).
    static std::span<const UserField> UserFields();
    // The order the formatter writes them in.
    static std::span<const UserField* const> UserFileOrder();
    static std::span<const SaveField> SaveFields();
};

// `text` with every ill-formed UTF-8 sequence replaced by U+FFFD, as the platform's decoder
// reads it.
std::string ValidUtf8(std::string_view text);

}  // namespace game
