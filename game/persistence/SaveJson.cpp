// The JSON form of a GameData: written by hand so that numbers come out at their stored
// precision, read back through the engine's JSON parser.

#include <bit>
#include <charconv>
#include <cmath>
#include <limits>
#include <stdexcept>

#include "engine/assets/Json.h"
#include "game/persistence/SaveFile.h"
#include "game/persistence/SaveSchema.h"

namespace game {

using engine::Json;

namespace {

// The platform's NaN (sign bit set), so that a NaN read from JSON is written as the platform writes it.
constexpr uint32_t kSingleNaN = 0xFFC00000u;
constexpr uint64_t kDoubleNaN = 0xFFF8000000000000ull;

// --- dump ------------------------------------------------------------------------------------

class JsonOut {
public:
    // Collects the whole document in memory; Dump moves it out once the outermost object is
    // closed.
    std::string text;

    // Sets fresh_ after the colon so that the value that follows gets no comma. A value must come
    // next, since two keys in a row would run together without a separator.
    void Key(std::string_view key) {
        Separator();
        Quoted(key);
        text += ':';
        fresh_ = true;
    }
    void Open(char c) {
        Separator();
        text += c;
        fresh_ = true;
    }
    // Marks the closed container as a written value of its parent. That is why one flag serves
    // every depth without a stack: Open sets it, Close clears it. An empty list gives [] and the
    // next value after it still gets its comma.
    void Close(char c) {
        text += c;
        fresh_ = false;
    }
    void Null() { Raw("null"); }
    void Bool(bool b) { Raw(b ? "true" : "false"); }
    template <class Int>
    void Integer(Int v) {
        // The longest 64-bit value, -9223372036854775808, takes 20 characters, so the conversion
        // cannot run out of room and its error code is not looked at.
        char buf[24];
        auto r = std::to_chars(buf, buf + sizeof buf, v);
        Raw(std::string_view(buf, static_cast<size_t>(r.ptr - buf)));
    }
    // Significant digits as the platform prints them: 9 for float, 17 for double.
    template <class Float>
    void Real(Float v, int digits) {
        // These cases must come before to_chars, which would write nan or inf, and neither is a
        // JSON number.
        if (std::isnan(v)) return String("NaN");
        if (std::isinf(v)) return String(v > 0 ? "Infinity" : "-Infinity");
        if (v == 0 && std::signbit(v)) return Raw("-0.0");  // "-0" would read back as the integer 0
        char buf[48];
        // The general format drops trailing zeros and picks fixed or exponent notation by size:
        // 3.0 comes out as 3, and 0.1f at 9 digits as 0.100000001.
        auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, digits);
        Raw(std::string_view(buf, static_cast<size_t>(r.ptr - buf)));
    }
    void String(std::string_view s) {
        Separator();
        // The text goes through ValidUtf8 first because Quoted copies every byte from 0x20 up as
        // it is, apart from the quote and the backslash.
        Quoted(ValidUtf8(s));
        fresh_ = false;
    }
    void NullableString(const std::optional<std::string>& s) {
        if (s)
            String(*s);
        else
            Null();
    }

private:
    void Separator() {
        if (!fresh_) text += ',';
    }
    void Raw(std::string_view s) {
        Separator();
        text += s;
        fresh_ = false;
    }
    void Quoted(std::string_view s) {
        text += '"';
        for (char c : s) {
            // Plain char may be signed. Without the cast, the bytes of a multi-byte UTF-8
            // character could be negative and would pass the control character test below.
            auto u = static_cast<unsigned char>(c);
            if (c == '"' || c == '\\') {
                text += '\\';
                text += c;
            } else if (u < 0x20) {
                static constexpr char kHex[] = "0123456789abcdef";
                // Only control bytes get here, so the first two hex digits are always 00: a
                // newline, 0x0A, ends in 000a.
                text += "\\u00";
                text += kHex[u >> 4];
                text += kHex[u & 15];
            } else {
                text += c;
            }
        }
        text += '"';
    }

    bool fresh_ = true;  // nothing written yet at this level: no comma before the next value
};

// Writes one schema field as its key and value, with the C++ type behind the member pointer
// choosing the form. The chain has no final else, so a new field type needs a branch here and in
// ParseValue; otherwise its key would be written without a value.
template <class Record, class Field>
void DumpValue(JsonOut& out, const Record& record, std::string_view name, const Field& field) {
    std::visit(
        [&](auto member) {
            using T = std::remove_cvref_t<decltype(record.*member)>;
            const T& v = record.*member;
            // Handled before the plain key is written, because a date-time becomes two keys and
            // has none under its bare name.
            if constexpr (std::is_same_v<T, engine::DateTime>) {
                out.Key(std::string(name) + "Ticks");
                out.Integer(v.Ticks());
                out.Key(std::string(name) + "Kind");
                out.Integer(static_cast<int>(v.Kind()));
                return;
            }
            out.Key(name);
            if constexpr (std::is_same_v<T, bool>) out.Bool(v);
            else if constexpr (std::is_same_v<T, int32_t> || std::is_same_v<T, int64_t>) out.Integer(v);
            else if constexpr (std::is_same_v<T, float>) out.Real(v, 9);
            else if constexpr (std::is_same_v<T, double>) out.Real(v, 17);
            else if constexpr (std::is_same_v<T, std::optional<std::string>>) out.NullableString(v);
            else if constexpr (std::is_same_v<T, UnlockType>) out.Integer(static_cast<int32_t>(v));
            else if constexpr (std::is_same_v<T, std::optional<std::vector<bool>>>) {
                // No list and an empty list are different stored values: the first is written as
                // null, the second as [].
                if (!v) return out.Null();
                out.Open('[');
                for (bool b : *v) out.Bool(b);
                out.Close(']');
            }
        },
        field);
}

// --- parse -----------------------------------------------------------------------------------

[[noreturn]] void Bad(const std::string& where, std::string_view expected) {
    throw std::invalid_argument(where + ": expected " + std::string(expected));
}

template <class Int>
Int ReadInteger(const Json& v, const std::string& where) {
    // Unsigned numbers are tested first because is_number_integer holds for them too, and one
    // above the signed 64-bit maximum would wrap in the get below. For a 32-bit field 2147483647
    // passes and 2147483648 falls through to Bad. A number with a fraction or exponent, even 3.0,
    // matches neither branch.
    if (v.is_number_unsigned()) {
        auto u = v.get<uint64_t>();
        if (u <= static_cast<uint64_t>(std::numeric_limits<Int>::max())) return static_cast<Int>(u);
    } else if (v.is_number_integer()) {
        auto i = v.get<int64_t>();
        if (i >= std::numeric_limits<Int>::min() && i <= std::numeric_limits<Int>::max()) return static_cast<Int>(i);
    }
    Bad(where, sizeof(Int) == 4 ? "a 32-bit integer" : "a 64-bit integer");
}

template <class Float>
Float ReadReal(const Json& v, const std::string& where) {
    // Integers count as numbers here, which is needed because Real writes 3.0 as 3.
    if (v.is_number()) {
        double d = v.get<double>();
        if (std::fabs(d) <= std::numeric_limits<Float>::max()) return static_cast<Float>(d);
    } else if (v.is_string()) {
        const auto& s = v.get_ref<const std::string&>();
        if (s == "NaN") {
            if constexpr (std::is_same_v<Float, float>) return std::bit_cast<float>(kSingleNaN);
            else return std::bit_cast<double>(kDoubleNaN);
        }
        if (s == "Infinity") return std::numeric_limits<Float>::infinity();
        if (s == "-Infinity") return -std::numeric_limits<Float>::infinity();
    }
    Bad(where, "a number, \"NaN\", \"Infinity\" or \"-Infinity\"");
}

// Null gives an empty optional, while "" stays a present string of length zero.
std::optional<std::string> ReadString(const Json& v, const std::string& where) {
    if (v.is_null()) return std::nullopt;
    if (!v.is_string()) Bad(where, "a string or null");
    return v.get<std::string>();
}

// The counterpart of DumpValue for one key. It has no branch for a date-time: ParseUser deals with
// the two keys of such a field itself and never passes them on.
template <class Record, class Field>
void ParseValue(Record& record, const Field& field, const Json& v, const std::string& where) {
    std::visit(
        [&](auto member) {
            using T = std::remove_reference_t<decltype(record.*member)>;
            T& out = record.*member;
            if constexpr (std::is_same_v<T, bool>) {
                if (!v.is_boolean()) Bad(where, "true or false");
                out = v.get<bool>();
            } else if constexpr (std::is_same_v<T, int32_t> || std::is_same_v<T, int64_t>) {
                out = ReadInteger<T>(v, where);
            } else if constexpr (std::is_same_v<T, float> || std::is_same_v<T, double>) {
                out = ReadReal<T>(v, where);
            } else if constexpr (std::is_same_v<T, std::optional<std::string>>) {
                out = ReadString(v, where);
            } else if constexpr (std::is_same_v<T, UnlockType>) {
                out = static_cast<UnlockType>(ReadInteger<int32_t>(v, where));
            } else if constexpr (std::is_same_v<T, std::optional<std::vector<bool>>>) {
                if (v.is_null()) {
                    out.reset();
                    return;
                }
                if (!v.is_array()) Bad(where, "an array of booleans or null");
                std::vector<bool> bits;
                for (const Json& b : v) {
                    if (!b.is_boolean()) Bad(where, "an array of booleans or null");
                    bits.push_back(b.get<bool>());
                }
                out = std::move(bits);
            }
        },
        field);
}

std::shared_ptr<UserData> ParseUser(const Json& j) {
    if (j.is_null()) return nullptr;
    if (!j.is_object()) Bad("user", "an object or null");
    auto user = std::make_shared<UserData>();
    // Walks the keys of the document, not the schema, so an absent key leaves the default from
    // make_shared in place and a key without a field is noticed.
    for (auto it = j.begin(); it != j.end(); ++it) {
        const std::string& key = it.key();
        std::string where = "user." + key;
        const UserField* found = nullptr;
        for (const UserField& f : SaveSchema::UserFields()) {
            // A date-time is matched by prefix, since its keys carry a suffix. The first match
            // ends the search, so a field listed after a date-time must not have a name that
            // begins with the date-time's name, or it would never be reached.
            if (f.type == FieldType::DateTime ? key.starts_with(f.name) : key == f.name) {
                found = &f;
                break;
            }
        }
        if (found && found->type == FieldType::DateTime) {
            std::string_view rest = std::string_view(key).substr(found->name.size());
            // The std::get throws if the schema marks a field as a date-time but holds a pointer
            // to another member type, so the two must agree.
            auto& date = user.get()->*std::get<engine::DateTime UserData::*>(found->field);
            if (rest == "Ticks") {
                auto ticks = ReadInteger<int64_t>(it.value(), where);
                if (ticks < 0 || ticks > engine::DateTime::MaxValue.Ticks()) Bad(where, "ticks of a date-time");
                // Ticks and kind arrive as separate keys in either order, so each step builds on
                // the date as it stands; here the kind already set is carried over.
                date = engine::DateTime(ticks, date.Kind());
                continue;
            }
            if (rest == "Kind") {
                auto kind = ReadInteger<int32_t>(it.value(), where);
                if (kind < 0 || kind > 2) Bad(where, "0 (unspecified), 1 (UTC) or 2 (local)");
                date = engine::DateTime::SpecifyKind(date, static_cast<engine::DateTimeKind>(kind));
                continue;
            }
            // The key began with a date-time's name but had another suffix or none, so the bare
            // name is refused as an unknown key as well.
            found = nullptr;
        }
        if (!found) throw std::invalid_argument("unknown key " + where);
        ParseValue(*user, found->field, it.value(), where);
    }
    return user;
}

// Matches names exactly, without the suffix handling of ParseUser. A date-time added to SaveFields
// would be dumped as two keys that are refused here.
std::shared_ptr<SaveData> ParseItem(const Json& j, const std::string& where) {
    if (j.is_null()) return nullptr;
    if (!j.is_object()) Bad(where, "an object or null");
    auto item = std::make_shared<SaveData>();
    for (auto it = j.begin(); it != j.end(); ++it) {
        const SaveField* found = nullptr;
        for (const SaveField& f : SaveSchema::SaveFields())
            if (it.key() == f.name) found = &f;
        if (!found) throw std::invalid_argument("unknown key " + where + "." + it.key());
        ParseValue(*item, found->field, it.value(), where + "." + it.key());
    }
    return item;
}

}  // namespace

std::string SaveJson::Dump(const GameData& data) {
    JsonOut out;
    out.Open('{');
    out.Key("user");
    if (data.user) {
        out.Open('{');
        for (const UserField& f : SaveSchema::UserFields()) DumpValue(out, *data.user, f.name, f.field);
        out.Close('}');
    } else {
        out.Null();
    }
    out.Key("itemsIngame");
    if (data.itemsIngame) {
        out.Open('[');
        for (const auto& item : *data.itemsIngame) {
            // A null entry is written out, not skipped, so the entries after it keep their
            // positions; ParseItem turns it back into a null pointer.
            if (!item) {
                out.Null();
                continue;
            }
            out.Open('{');
            for (const SaveField& f : SaveSchema::SaveFields()) DumpValue(out, *item, f.name, f.field);
            out.Close('}');
        }
        out.Close(']');
    } else {
        out.Null();
    }
    out.Close('}');
    // A member of a local is not moved implicitly on return, so without std::move the whole text
    // would be copied.
    return std::move(out.text);
}

// Fills a new GameData and returns it only at the end, so a caller gets either a complete result
// or an exception.
std::shared_ptr<GameData> SaveJson::Parse(std::string_view text) {
    std::string error;
    auto doc = engine::ParseJson(text, error);
    if (!doc) throw std::invalid_argument("not valid JSON: " + error);
    if (!doc->is_object()) Bad("the document", "an object with \"user\" and \"itemsIngame\"");
    auto data = std::make_shared<GameData>();
    for (auto it = doc->begin(); it != doc->end(); ++it) {
        if (it.key() == "user") {
            data->user = ParseUser(it.value());
        } else if (it.key() == "itemsIngame") {
            const Json& list = it.value();
            if (list.is_null()) {
                // An explicit null clears the list whatever a default GameData holds, whereas
                // leaving the key out keeps that default.
                data->itemsIngame.reset();
                continue;
            }
            if (!list.is_array()) Bad("itemsIngame", "an array or null");
            std::vector<std::shared_ptr<SaveData>> items;
            items.reserve(list.size());
            // The index goes into the error path: a bad value in the second entry is reported
            // under itemsIngame[1], followed by the key.
            for (size_t i = 0; i < list.size(); ++i)
                items.push_back(ParseItem(list[i], "itemsIngame[" + std::to_string(i) + "]"));
            data->itemsIngame = std::move(items);
        } else {
            throw std::invalid_argument("unknown key " + it.key());
        }
    }
    return data;
}

}  // namespace game
