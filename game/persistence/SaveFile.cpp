// GameData to and from MS-NRBF records.

#include "game/persistence/SaveFile.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <limits>

#include "game/persistence/SaveSchema.h"

namespace game {

using nrbf::BinaryType;
using nrbf::FormatError;
using nrbf::Graph;
using nrbf::Object;
using nrbf::PrimitiveType;
using nrbf::Value;

namespace {

// Turns save bytes into a GameData and a GameData back into bytes. Reading parses the bytes into a
// graph kept per thread, with IsSaveClass as the class filter; GraphReader then walks from the
// root to the user and the item list and copies the values into new records, throwing a
// FormatError on data of the wrong kind. GraphWriter takes its object ids from one counter, so the
// order of its calls decides the ids, and references go out before the objects they name. Both
// sides match fields through SaveSchema, except WriteReusedItem, which spells out the item layout
// by hand.
constexpr std::string_view kListPrefix = "System.Collections.Generic.List`1[[";
// The full name written for the list class. The reader compares only the part up to the first
// comma, so a file naming another library or version is still accepted.
constexpr std::string_view kListClass =
    "System.Collections.Generic.List`1[[SaveData, Assembly-CSharp, Version=0.0.0.0, Culture=neutral, "
    "PublicKeyToken=null]]";

// "System.Collections.Generic.List`1[[SaveData, <any library>]]".
bool IsSaveDataList(std::string_view name) {
    // The prefix ends in "[[" and so cannot overlap the closing "]]": a name that passes both
    // tests is at least as long as the two together, and the subtraction below cannot wrap around.
    if (!name.starts_with(kListPrefix) || !name.ends_with("]]")) return false;
    std::string_view inner = name.substr(kListPrefix.size(), name.size() - kListPrefix.size() - 2);
    // With "SaveData, Assembly-CSharp, ..." the part before the comma is "SaveData". Without a
    // comma, `find` gives npos and the whole inner name is compared; "SaveDataX, ..." does not
    // match.
    return inner.substr(0, inner.find(',')) == "SaveData";
}

// The filter handed to the parser. It has to accept the same names as GraphReader::KindOf: a class
// known only there would be refused during parsing, before the reader saw it.
bool IsSaveClass(std::string_view name) {
    return name == "GameData" || name == "UserData" || name == "SaveData" || name == "UnlockType" ||
           IsSaveDataList(name);
}

// None stands for the field types that are not stored as a bare primitive; DefOf deals with those
// before it calls this.
PrimitiveType PrimitiveOf(FieldType t) {
    switch (t) {
        case FieldType::Bool: return PrimitiveType::Boolean;
        case FieldType::Int32: return PrimitiveType::Int32;
        case FieldType::Int64: return PrimitiveType::Int64;
        case FieldType::Single: return PrimitiveType::Single;
        case FieldType::Double: return PrimitiveType::Double;
        case FieldType::DateTime: return PrimitiveType::DateTime;
        default: return PrimitiveType::None;
    }
}

// --- reading ---------------------------------------------------------------------------------

std::string WithArticle(std::string_view noun) {
    // "Int32" becomes "an Int32" and "Boolean" becomes "a Boolean". Only capital letters count as
    // vowels, because the nouns passed in are type names.
    bool vowel = !noun.empty() && std::string_view("AEIOU").find(noun.front()) != std::string_view::npos;
    return (vowel ? "an " : "a ") + std::string(noun);
}

// A member for messages ("UserData.level"), put together only when a message is needed.
struct Where {
    // Views, not copies: the text behind them must last as long as the Where. Callers pass
    // literals and schema names.
    std::string_view owner;
    std::string_view member;
    std::string Text() const { return std::string(owner) + "." + std::string(member); }
};

// Good for one Root() call on one graph. The tables are sized once in the constructor, from the
// graph's object and class counts, and are then indexed without further growth, so references to
// their elements stay valid while items are read.
class GraphReader {
public:
    explicit GraphReader(const Graph& g) : g_(g), itemOf_(g.Objects().size(), -1), itemFields_(g.ClassCount()) {
        kinds_.reserve(g.ClassCount());
        // Class names are compared as text once per class here; later checks compare the small
        // Kind value, however many objects share the class.
        for (uint32_t c = 0; c < g.ClassCount(); ++c) kinds_.push_back(KindOf(g.ClassNameAt(c)));
        // -2 means the class has not been searched yet, which must differ from -1, searched
        // without a find.
        enumValueAt_.assign(g.ClassCount(), -2);
    }

    std::shared_ptr<GameData> Root() {
        const Object* root = g_.Find(g_.rootId);
        // The kind is tested first because an object's class index, which ClassName uses, has
        // meaning only for class objects.
        if (root->kind != Object::Kind::Class || g_.ClassName(*root) != "GameData")
            throw FormatError("the root object is " + Describe(*root) + ", not a GameData");
        auto data = std::make_shared<GameData>();
        // Members are found by name, so their order in the file does not matter. A missing one
        // leaves the GameData default.
        if (const Value* v = g_.MemberValue(*root, "user")) data->user = ReadUser(*v);
        if (const Value* v = g_.MemberValue(*root, "itemsIngame")) data->itemsIngame = ReadList(*v);
        return data;
    }

private:
    enum class Kind : uint8_t { Other, GameData, UserData, SaveData, UnlockType, List };

    static Kind KindOf(std::string_view name) {
        if (name == "GameData") return Kind::GameData;
        if (name == "UserData") return Kind::UserData;
        if (name == "SaveData") return Kind::SaveData;
        if (name == "UnlockType") return Kind::UnlockType;
        if (IsSaveDataList(name)) return Kind::List;
        return Kind::Other;
    }

    std::string Describe(const Object& o) const {
        switch (o.kind) {
            case Object::Kind::Class: return "a " + std::string(g_.ClassName(o));
            case Object::Kind::String: return "a string";
            default: return "an array";
        }
    }

    std::string Describe(const Value& v) const {
        switch (v.kind) {
            case Value::Kind::Null: return "null";
            case Value::Kind::Primitive: return WithArticle(nrbf::ToString(v.type));
            default: return Describe(g_.Referenced(v));
        }
    }

    // `Describe` follows a reference to name the object's class, so the message reads like
    // "UserData.level holds a string, not an Int32".
    [[noreturn]] void Mismatch(Where where, const Value& v, std::string_view expected) const {
        throw FormatError(where.Text() + " holds " + Describe(v) + ", not " + std::string(expected));
    }

    // The object a value refers to; null for a null value.
    const Object* Target(const Value& v, Where where, std::string_view expected) const {
        if (v.kind == Value::Kind::Null) return nullptr;
        if (v.kind != Value::Kind::Reference) Mismatch(where, v, expected);
        return &g_.Referenced(v);
    }

    // Null comes back as a null pointer and each caller decides what it means: ReadUser returns no
    // user, ReadList an empty list, and Enum throws. `className` serves only the message; the test
    // itself uses `kind`.
    const Object* TargetClass(const Value& v, Where where, Kind kind, std::string_view className) const {
        if (v.kind == Value::Kind::Null) return nullptr;
        if (v.kind != Value::Kind::Reference) Mismatch(where, v, "a " + std::string(className));
        const Object* o = &g_.Referenced(v);
        if (o->kind != Object::Kind::Class || kinds_[o->classIndex] != kind) Mismatch(where, v, "a " + std::string(className));
        return o;
    }

    // The stored type must match exactly. An Int64 where an Int32 is expected throws even if the
    // number would fit; nothing is converted.
    uint64_t Primitive(const Value& v, PrimitiveType type, Where where) const {
        if (!v.IsPrimitive(type)) Mismatch(where, v, WithArticle(nrbf::ToString(type)));
        return v.bits;
    }

    // A null becomes nullopt and stays distinct from an empty string. The graph hands out string
    // bytes unchecked, so they go through ValidUtf8 before they enter a record.
    std::optional<std::string> String(const Value& v, Where where) const {
        const Object* o = Target(v, where, "a string");
        if (!o) return std::nullopt;
        if (o->kind != Object::Kind::String) Mismatch(where, v, "a string");
        return ValidUtf8(g_.Text(*o));
    }

    // The schema field is a variant of member pointers, and the type of the member it points to
    // picks the branch, and with it the type demanded of the file. A new member type needs a
    // branch here, one in WriteValue and a case in DefOf.
    template <class Record, class Field>
    void Store(Record& record, const Field& field, const Value& v, Where where) const {
        std::visit(
            [&](auto member) {
                using T = std::remove_reference_t<decltype(record.*member)>;
                T& out = record.*member;
                if constexpr (std::is_same_v<T, bool>) {
                    out = Primitive(v, PrimitiveType::Boolean, where) != 0;
                } else if constexpr (std::is_same_v<T, int32_t>) {
                    // The low 32 bits hold the number in two's complement, so going through
                    // uint32_t restores the sign: 0xFFFFFFFF becomes -1.
                    out = static_cast<int32_t>(static_cast<uint32_t>(Primitive(v, PrimitiveType::Int32, where)));
                } else if constexpr (std::is_same_v<T, int64_t>) {
                    out = static_cast<int64_t>(Primitive(v, PrimitiveType::Int64, where));
                } else if constexpr (std::is_same_v<T, float>) {
                    // The bits are reinterpreted, not converted: 0x3F800000 becomes 1.0f, where a
                    // plain cast would give 1065353216.
                    out = std::bit_cast<float>(static_cast<uint32_t>(Primitive(v, PrimitiveType::Single, where)));
                } else if constexpr (std::is_same_v<T, double>) {
                    out = std::bit_cast<double>(Primitive(v, PrimitiveType::Double, where));
                } else if constexpr (std::is_same_v<T, std::optional<std::string>>) {
                    out = String(v, where);
                } else if constexpr (std::is_same_v<T, engine::DateTime>) {
                    // A matching type is not enough here, since some 64-bit patterns are not a
                    // valid date-time; those are reported with the member's name.
                    if (!engine::DateTime::TryFromBinaryRaw(Primitive(v, PrimitiveType::DateTime, where), out))
                        throw FormatError(where.Text() + " holds a date-time out of range");
                } else if constexpr (std::is_same_v<T, std::optional<std::vector<bool>>>) {
                    out = BoolArray(v, where);
                } else if constexpr (std::is_same_v<T, UnlockType>) {
                    out = Enum(v, where);
                }
            },
            field);
    }

    std::optional<std::vector<bool>> BoolArray(const Value& v, Where where) const {
        const Object* o = Target(v, where, "an array of Boolean");
        if (!o) return std::nullopt;
        if (o->kind != Object::Kind::PrimitiveArray || o->elementType != PrimitiveType::Boolean)
            Mismatch(where, v, "an array of Boolean");
        auto bytes = g_.Bytes(*o);
        // Each byte is one element, and any nonzero byte becomes true.
        return std::vector<bool>(bytes.begin(), bytes.end());
    }

    // An enumeration is an object of its own in the file, with the number in its member `value__`.
    // The field has no way to hold null, so a null is an error here, unlike for strings and
    // arrays.
    UnlockType Enum(const Value& v, Where where) const {
        const Object* o = TargetClass(v, where, Kind::UnlockType, "UnlockType");
        if (!o) throw FormatError(where.Text() + " is null");
        const Value* value = EnumValue(*o);
        if (!value) throw FormatError(where.Text() + " has no value__");
        return static_cast<UnlockType>(
            static_cast<int32_t>(Primitive(*value, PrimitiveType::Int32, {"UnlockType", "value__"})));
    }

    std::shared_ptr<UserData> ReadUser(const Value& v) {
        const Object* o = TargetClass(v, {"GameData", "user"}, Kind::UserData, "UserData");
        if (!o) return nullptr;
        auto user = std::make_shared<UserData>();
        auto members = g_.Members(*o);
        auto values = g_.Values(*o);
        auto order = SaveSchema::UserFileOrder();
        // `members` and `values` run in parallel: the member at position i names the value at
        // position i.
        for (size_t i = 0; i < members.size(); ++i) {
            // Files of the game keep the formatter's order, so the same position is tried first.
            const UserField* field = i < order.size() && order[i]->fileName == members[i].name ? order[i] : nullptr;
            // Reached with `field` still null only when the position did not match, as in a file
            // whose members are in another order; then the whole schema is searched by name.
            for (size_t k = 0; !field && k < order.size(); ++k)
                if (order[k]->fileName == members[i].name) field = order[k];
            // A member the schema does not know is skipped, and a field the file lacks keeps its
            // UserData default.
            if (!field) continue;
            Store(*user, field->field, values[i], {"UserData", field->fileName});
        }
        return user;
    }

    std::vector<std::shared_ptr<SaveData>> ReadList(const Value& v) {
        const Object* list = TargetClass(v, {"GameData", "itemsIngame"}, Kind::List, "List");
        if (!list) return {};
        const Value* itemsValue = g_.MemberValue(*list, "_items");
        const Value* sizeValue = g_.MemberValue(*list, "_size");
        // `_size` counts the slots in use, while the array behind the list may be longer. A list
        // without the member counts as empty.
        int32_t size = sizeValue ? static_cast<int32_t>(Primitive(*sizeValue, PrimitiveType::Int32, {"List", "_size"})) : 0;
        const Object* items = itemsValue ? Target(*itemsValue, {"List", "_items"}, "an array") : nullptr;
        // Without an array the capacity is 0, so the range check below then lets only a size of 0
        // through.
        int32_t capacity = items ? items->length : 0;
        if (items && items->kind != Object::Kind::ObjectArray) Mismatch({"List", "_items"}, *itemsValue, "an array of SaveData");
        // With an array of 8, sizes 0 to 8 pass and 9 throws. Rejecting negative values here also
        // keeps the casts to size_t below from turning them into huge counts.
        if (size < 0 || size > capacity)
            throw FormatError("the item list holds " + std::to_string(size) + " items in an array of " +
                              std::to_string(capacity));
        // Null slots cost nothing in the file; this keeps the list within the file's size.
        if (static_cast<size_t>(size) > g_.StreamSize())
            throw FormatError("the item list claims " + std::to_string(size) + " items in a file of " +
                              std::to_string(g_.StreamSize()) + " bytes");
        // All slots start out null. Since Entries leaves null elements out, an empty slot in the
        // file simply keeps this value and the positions of the others are preserved.
        std::vector<std::shared_ptr<SaveData>> out(static_cast<size_t>(size));
        if (!items) return out;
        for (const auto& entry : g_.Entries(*items)) {
            // Entries come in ascending index order, so the first one past the size ends the loop.
            // With size 3 and entries at 0, 2 and 5, slots 0 and 2 are filled, slot 1 stays null
            // and the entry at 5 is ignored.
            if (entry.index >= size) break;
            ReadItem(entry.value, out, static_cast<size_t>(entry.index));
        }
        return out;
    }

    // The item `v` into out[slot]. One object in two slots stays one record.
    void ReadItem(const Value& v, std::vector<std::shared_ptr<SaveData>>& out, size_t slot) {
        // Entries holds no nulls, so this either yields an object or throws.
        const Object* o = TargetClass(v, {"List", "_items"}, Kind::SaveData, "SaveData");
        int32_t& first = itemOf_[g_.IndexOf(*o)];  // the slot the object went to first
        if (first >= 0) {
            // If slots 0 and 3 both refer to object 7, slot 0 sets itemOf_[7] to 0 and slot 3 then
            // copies the pointer out[0]. The stored slots belong to this one `out`; reading a
            // second list would need its own table.
            out[slot] = out[static_cast<size_t>(first)];
            return;
        }
        auto item = std::make_shared<SaveData>();
        auto values = g_.Values(*o);
        const auto& fields = ItemFields(*o);
        for (size_t i = 0; i < fields.size(); ++i)
            if (const SaveField* field = fields[i]) Store(*item, field->field, values[i], {"SaveData", field->name});
        // Recorded only after the fields were stored, and as a reference into itemOf_ it updates
        // the table directly.
        first = static_cast<int32_t>(slot);
        out[slot] = std::move(item);
    }

    // The field of each member of an item's class (null for a member the game does not know),
    // matched by name once per class rather than once per item.
    const std::vector<const SaveField*>& ItemFields(const Object& o) {
        auto& fields = itemFields_[o.classIndex];
        // An empty entry means the class was not matched yet, or that it has no members at all;
        // the second test returns early for such a class.
        if (!fields.empty() || g_.Members(o).empty()) return fields;
        auto known = SaveSchema::SaveFields();
        for (const auto& m : g_.Members(o)) {
            const SaveField* field = nullptr;
            for (const auto& f : known)
                if (f.name == m.name) field = &f;
            // Unknown members are pushed as null too, because ReadItem uses the same index for
            // `fields` and `values`; leaving one out would shift every later value to the wrong
            // field.
            fields.push_back(field);
        }
        return fields;
    }

    // The enumeration object's value__, its position found once per class.
    const Value* EnumValue(const Object& o) const {
        // A const method filling a mutable cache. After the first search the entry holds the
        // position, or -1 so that a class without `value__` is not searched again.
        int32_t& at = enumValueAt_[o.classIndex];
        if (at == -2) {
            at = -1;
            auto members = g_.Members(o);
            for (size_t i = 0; i < members.size() && at < 0; ++i)
                if (members[i].name == "value__") at = static_cast<int32_t>(i);
        }
        return at < 0 ? nullptr : &g_.Values(o)[static_cast<size_t>(at)];
    }

    // Borrowed: the graph must outlive the reader. The finished GameData holds copies and does not
    // need it.
    const Graph& g_;
    // Indexed by class index, like enumValueAt_ and itemFields_.
    std::vector<Kind> kinds_;
    mutable std::vector<int32_t> enumValueAt_;  // class index -> member index; -2 not looked up yet      // class index -> which record it is
    std::vector<int32_t> itemOf_;  // object index -> the list slot it was read into
    std::vector<std::vector<const SaveField*>> itemFields_;
};

// --- writing ---------------------------------------------------------------------------------

using MemberDef = nrbf::Writer::MemberDef;

// Must equal the id that Write draws for the library: the counter starts at 1, the root takes 1
// and the library 2. The class definitions use this constant, so drawing another id before the
// library would make them name the wrong one.
constexpr int32_t kLibraryId = 2;  // the platform numbers the library right after the root

// Describes one member for the class metadata. It has to agree with what WriteValue emits for the
// same field, since primitive values are written bare and a reader learns their type only from
// here.
MemberDef DefOf(std::string_view name, FieldType type) {
    switch (type) {
        case FieldType::String: return {name, BinaryType::String};
        case FieldType::BoolArray: return {name, BinaryType::PrimitiveArray, PrimitiveType::Boolean};
        case FieldType::Enum: return {name, BinaryType::Class, PrimitiveType::None, "UnlockType", kLibraryId};
        default: return {name, BinaryType::Primitive, PrimitiveOf(type)};
    }
}

const std::vector<MemberDef>& UserDefs() {
    // Built on first use and kept for the rest of the program. The definitions hold views of the
    // schema's names, so those names must live as long.
    static const std::vector<MemberDef> defs = [] {
        std::vector<MemberDef> d;
        for (const UserField* f : SaveSchema::UserFileOrder()) d.push_back(DefOf(f->fileName, f->type));
        return d;
    }();
    return defs;
}

const std::vector<MemberDef>& SaveDefs() {
    static const std::vector<MemberDef> defs = [] {
        std::vector<MemberDef> d;
        for (const SaveField& f : SaveSchema::SaveFields()) d.push_back(DefOf(f.name, f.type));
        return d;
    }();
    return defs;
}

const MemberDef kGameDefs[] = {
    {"user", BinaryType::Class, PrimitiveType::None, "UserData", kLibraryId},
    {"itemsIngame", BinaryType::SystemClass, PrimitiveType::None, kListClass},
};
const MemberDef kListDefs[] = {
    {"_items", BinaryType::Class, PrimitiveType::None, "SaveData[]", kLibraryId},
    {"_size", BinaryType::Primitive, PrimitiveType::Int32},
    {"_version", BinaryType::Primitive, PrimitiveType::Int32},
};
const MemberDef kEnumDefs[] = {{"value__", BinaryType::Primitive, PrimitiveType::Int32}};

// The platform's list grows to 4 on the first add and doubles from there.
int32_t ListCapacity(size_t count) {
    // An empty list gets an array of length 0. Otherwise the result is the first of 4, 8, 16 and
    // so on that holds `count`: 4 items give 4, and 5 give 8.
    if (count == 0) return 0;
    size_t capacity = 4;
    while (capacity < count) capacity *= 2;
    return static_cast<int32_t>(capacity);
}

class GraphWriter {
public:
    explicit GraphWriter(std::string& out) : w_(out) {}

    // Objects are numbered when first met and written in that order, breadth first, as the
    // platform's formatter does; strings and value types are written where they are met.
    void Write(const GameData& data) {
        const auto* list = data.itemsIngame ? &*data.itemsIngame : nullptr;
        if (list && list->size() > static_cast<size_t>(std::numeric_limits<int32_t>::max() / 2))
            throw std::length_error("too many items to save");
        int32_t rootId = next_++;
        w_.Header(rootId);
        w_.Library(next_++, SaveFile::kLibraryName);
        w_.ClassWithMembersAndTypes(rootId, "GameData", kGameDefs, kLibraryId);
        int32_t userId = data.user ? next_++ : 0;
        int32_t listId = list ? next_++ : 0;
        ReferenceOrNull(userId);
        ReferenceOrNull(listId);

        int32_t giftsId = 0;
        if (data.user) giftsId = WriteUser(userId, *data.user);
        int32_t arrayId = 0;
        if (list) {
            w_.SystemClassWithMembersAndTypes(listId, kListClass, kListDefs);
            arrayId = next_++;
            w_.Reference(arrayId);
            w_.Int32(static_cast<int32_t>(list->size()));
            w_.Int32(static_cast<int32_t>(list->size()));
        }
        if (giftsId) {
            const auto& gifts = *data.user->isGiftOpened;
            w_.ArraySinglePrimitive(giftsId, static_cast<int32_t>(gifts.size()), PrimitiveType::Boolean);
            for (bool b : gifts) w_.Bool(b);
        }
        if (list) WriteItems(arrayId, *list);
        w_.End();
    }

private:
    // Id 0 stands for null; the counter starts at 1, so no object ever has it.
    void ReferenceOrNull(int32_t id) {
        if (id)
            w_.Reference(id);
        else
            w_.Null();
    }

    void StringOrNull(const std::optional<std::string>& s) {
        // A string's id is drawn at the moment it is written, since no earlier record refers to
        // it. An empty string is still a string record; only nullopt becomes a null.
        if (s)
            w_.String(next_++, *s);
        else
            w_.Null();
    }

    // Returns the id given to the gift array, written later; 0 when it is null.
    template <class Record, class Field>
    int32_t WriteValue(const Record& record, const Field& field) {
        int32_t queued = 0;
        std::visit(
            [&](auto member) {
                using T = std::remove_cvref_t<decltype(record.*member)>;
                const T& v = record.*member;
                if constexpr (std::is_same_v<T, bool>) w_.Bool(v);
                else if constexpr (std::is_same_v<T, int32_t>) w_.Int32(v);
                else if constexpr (std::is_same_v<T, int64_t>) w_.Int64(v);
                else if constexpr (std::is_same_v<T, float>) w_.Single(v);
                else if constexpr (std::is_same_v<T, double>) w_.Double(v);
                else if constexpr (std::is_same_v<T, std::optional<std::string>>) StringOrNull(v);
                else if constexpr (std::is_same_v<T, engine::DateTime>) w_.DateTime(v.ToBinaryRaw());
                else if constexpr (std::is_same_v<T, std::optional<std::vector<bool>>>) {
                    if (v) queued = next_++;
                    ReferenceOrNull(queued);
                } else if constexpr (std::is_same_v<T, UnlockType>) {
                    // A value type: written inline, under a negative id.
                    int32_t id = -next_++;
                    if (unlockTypeId_ == 0) {
                        w_.ClassWithMembersAndTypes(id, "UnlockType", kEnumDefs, kLibraryId);
                        unlockTypeId_ = id;
                    } else {
                        w_.ClassWithId(id, unlockTypeId_);
                    }
                    w_.Int32(static_cast<int32_t>(v));
                }
            },
            field);
        return queued;
    }

    int32_t WriteUser(int32_t id, const UserData& user) {
        // The metadata and the loop below both follow UserFileOrder. The values carry no names, so
        // the two orders must stay the same.
        w_.ClassWithMembersAndTypes(id, "UserData", UserDefs(), kLibraryId);
        int32_t gifts = 0;
        for (const UserField* f : SaveSchema::UserFileOrder())
            if (int32_t queued = WriteValue(user, f->field)) gifts = queued;
        return gifts;
    }

    // Writes the array of references first and the items after it. For the list [A, null, B] the
    // capacity is 4, and the array holds a reference, a null, a reference and one trailing null.
    void WriteItems(int32_t arrayId, const std::vector<std::shared_ptr<SaveData>>& list) {
        int32_t capacity = ListCapacity(list.size());
        w_.ClassArray(arrayId, capacity, "SaveData", kLibraryId);
        // The references take consecutive ids from here on, before any item draws ids for its
        // strings. The second loop repeats the count from this value, so both loops must skip
        // exactly the same slots.
        int32_t firstId = next_;
        int32_t nulls = 0;
        for (const auto& item : list) {
            if (!item) {
                ++nulls;
                continue;
            }
            // Called before each reference, also with 0 when no empty slot came before it.
            // Gathering nulls first lets a run of them go out as one record.
            w_.Nulls(nulls);
            nulls = 0;
            w_.Reference(next_++);
        }
        // Adds the unused capacity to any nulls at the end of the list: 5 items, the last one
        // null, give 1 + 8 - 5 = 4.
        w_.Nulls(nulls + capacity - static_cast<int32_t>(list.size()));
        int32_t id = firstId, metadataId = 0;
        for (const auto& item : list) {
            if (!item) continue;
            if (metadataId == 0) {
                // The first item takes the field-by-field path, which defines SaveData and, if the
                // file has none so far, UnlockType. WriteReusedItem needs both ids, so it cannot
                // run before this.
                w_.ClassWithMembersAndTypes(id, "SaveData", SaveDefs(), kLibraryId);
                metadataId = id;
                for (const SaveField& f : SaveSchema::SaveFields()) WriteValue(*item, f.field);
            } else {
                WriteReusedItem(id, metadataId, *item);
            }
            ++id;
        }
    }

    // Every item after the first reuses the classes the first one defined, so its records are
    // laid out once, in one block: the same bytes as the field-by-field path, without its
    // per-value calls (a long list is most of the file).
    void WriteReusedItem(int32_t id, int32_t metadataId, const SaveData& item) {
        // Bytes of a string member: 1 for a null, otherwise a type byte, a 4-byte id, the length
        // prefix and the text. The prefix has one byte per 7 bits of length, so 3 characters take
        // 5 + 1 + 3 = 9 bytes and 300 bytes of text take 5 + 2 + 300 = 307.
        auto textSize = [](const std::optional<std::string>& t) {
            if (!t) return size_t{1};
            size_t n = t->size(), prefix = 1;
            while (n >= 0x80) n >>= 7, ++prefix;
            return 5 + prefix + t->size();
        };
        // Summed in record order. The fixed parts come to 44 bytes, so an item with three null
        // strings takes 47.
        const size_t size = 9 + textSize(item.name) + textSize(item.id) + 4 + textSize(item.description) + 9 + 4 +
                            4 + 1 + 1 + 4 + 4 + 4;
        // The pointer is good only until the next call on `w_`, which may move the buffer;
        // everything below therefore writes through `p`.
        char* p = w_.Append(size);
        char* const end = p + size;
        auto byte = [&](uint8_t b) { *p++ = static_cast<char>(b); };
        auto i32 = [&](int32_t v) {
            std::memcpy(p, &v, 4);
            p += 4;
        };
        auto text = [&](const std::optional<std::string>& t) {
            if (!t) return byte(static_cast<uint8_t>(nrbf::RecordType::ObjectNull));
            byte(static_cast<uint8_t>(nrbf::RecordType::BinaryObjectString));
            i32(next_++);
            auto n = static_cast<uint32_t>(t->size());
            // Seven bits at a time, lowest first, with the high bit set while more follow: 300
            // gives 0xAC, then 0x02. The cast to uint8_t drops the bits above.
            for (; n >= 0x80; n >>= 7) byte(static_cast<uint8_t>(n | 0x80));
            byte(static_cast<uint8_t>(n));
            std::memcpy(p, t->data(), t->size());
            p += t->size();
        };
        byte(static_cast<uint8_t>(nrbf::RecordType::ClassWithId));
        i32(id);
        i32(metadataId);
        // From here the order must be that of SaveSchema::SaveFields, which the metadata of the
        // first item declares. Ids are also drawn in this order, as on the field-by-field path.
        text(item.name);
        text(item.id);
        i32(item.index);
        text(item.description);
        byte(static_cast<uint8_t>(nrbf::RecordType::ClassWithId));  // the enumeration, inline
        // Negated like the inline id in WriteValue, and drawn from the same counter.
        i32(-next_++);
        i32(unlockTypeId_);
        i32(static_cast<int32_t>(item.unlockType));
        i32(item.unlockPrice);
        byte(item.isUnlocked ? 1 : 0);
        byte(item.isSelected ? 1 : 0);
        i32(item.count);
        i32(item.countHit);
        i32(item.unlockPay);
        // A field added to the size or to the writes but not to both ends up here.
        if (p != end) throw std::logic_error("save file: an item's size was miscounted");
    }

    nrbf::Writer w_;
    // The next free id. Inline enumerations use the same counter with the sign flipped, so no
    // number is used twice in a file.
    int32_t next_ = 1;
    int32_t unlockTypeId_ = 0;
};


// --- reading the game's own layout -----------------------------------------------------------

// The records the writer emits, in its order and with its ids, read straight into the profile
// in one pass: no graph, no look-ups by name, one allocation for all the items. Every file the
// game or the platform's formatter writes for this profile has this layout. Anything else (a
// member reordered, a string shared by reference, another library number, any damage) is not
// judged here: Read declines, and the general reader takes the file and says what is wrong.
// So whatever this accepts, the general reader reads to the same values.
class CanonicalReader {
public:
    explicit CanonicalReader(std::span<const uint8_t> s) : p_(s.data()), end_(s.data() + s.size()) {}

    std::shared_ptr<GameData> Root() {
        if (static_cast<size_t>(end_ - p_) > std::numeric_limits<uint32_t>::max()) return nullptr;
        if (!Expect(Blobs().head)) return nullptr;
        auto data = std::make_shared<GameData>();
        int32_t userId = 0, listId = 0;
        if (!ReferenceOrNull(userId) || !ReferenceOrNull(listId)) return nullptr;
        int32_t giftsId = 0;
        if (userId) {
            if (!User(userId, *data->user, giftsId)) return nullptr;  // a fresh profile, filled in
        } else {
            data->user = nullptr;
        }
        int32_t arrayId = 0, size = 0;
        if (listId && !ListHead(listId, arrayId, size)) return nullptr;
        if (giftsId && !Gifts(giftsId, *data->user->isGiftOpened)) return nullptr;
        data->itemsIngame.emplace();
        if (listId && !Items(arrayId, size, *data->itemsIngame)) return nullptr;
        if (!Byte(static_cast<uint8_t>(nrbf::RecordType::MessageEnd))) return nullptr;
        return data;  // what follows the end record is not part of the file
    }

private:
    // The fixed records, as the writer writes them (ids in them, where there are any, are 0
    // and skipped when compared).
    struct Fixed {
        std::string head, user, list, array, item, unlockType;
    };
    static const Fixed& Blobs() {
        static const Fixed blobs = [] {
            Fixed f;
            nrbf::Writer head(f.head);
            head.Header(1);
            head.Library(kLibraryId, SaveFile::kLibraryName);
            head.ClassWithMembersAndTypes(1, "GameData", kGameDefs, kLibraryId);
            nrbf::Writer(f.user).ClassWithMembersAndTypes(0, "UserData", UserDefs(), kLibraryId);
            nrbf::Writer(f.list).SystemClassWithMembersAndTypes(0, kListClass, kListDefs);
            nrbf::Writer(f.item).ClassWithMembersAndTypes(0, "SaveData", SaveDefs(), kLibraryId);
            nrbf::Writer(f.unlockType).ClassWithMembersAndTypes(0, "UnlockType", kEnumDefs, kLibraryId);
            // The item array's element type, after its record type, id, shape, rank and length.
            nrbf::Writer(f.array).ClassArray(0, 0, "SaveData", kLibraryId);
            f.array.erase(0, 1 + 4 + 1 + 4 + 4);
            return f;
        }();
        return blobs;
    }

    size_t Left() const { return static_cast<size_t>(end_ - p_); }
    bool Expect(std::string_view bytes) {
        if (Left() < bytes.size() || std::memcmp(p_, bytes.data(), bytes.size()) != 0) return false;
        p_ += bytes.size();
        return true;
    }
    // A record of class metadata under the id `id`.
    bool ExpectRecord(std::string_view blob, int32_t id) {
        if (Left() < blob.size() || p_[0] != static_cast<uint8_t>(blob[0]) || Load<int32_t>(p_ + 1) != id ||
            std::memcmp(p_ + 5, blob.data() + 5, blob.size() - 5) != 0)
            return false;
        p_ += blob.size();
        return true;
    }
    bool Byte(uint8_t b) {
        if (Left() < 1 || *p_ != b) return false;
        ++p_;
        return true;
    }
    template <class T>
    static T Load(const uint8_t* p) {
        T v;
        std::memcpy(&v, p, sizeof v);
        return v;
    }
    template <class T>
    bool Raw(T& out) {
        if (Left() < sizeof(T)) return false;
        out = Load<T>(p_);
        p_ += sizeof(T);
        return true;
    }
    bool Id(int32_t expected) {
        int32_t id;
        return Raw(id) && id == expected;
    }
    bool Record(nrbf::RecordType type, int32_t id) { return Byte(static_cast<uint8_t>(type)) && Id(id); }

    bool ReferenceOrNull(int32_t& id) {
        if (Left() < 1) return false;
        if (*p_ == static_cast<uint8_t>(nrbf::RecordType::ObjectNull)) {
            ++p_;
            id = 0;
            return true;
        }
        id = next_++;
        return Record(nrbf::RecordType::MemberReference, id);
    }

    // A string written where it is first met, a reference to one met before (the platform
    // writes a string object once), or null.
    bool Text(std::optional<std::string>& out) {
        if (Left() < 1) return false;
        if (*p_ == static_cast<uint8_t>(nrbf::RecordType::ObjectNull)) {
            ++p_;
            out.reset();
            return true;
        }
        if (*p_ == static_cast<uint8_t>(nrbf::RecordType::MemberReference)) {
            int32_t id;
            ++p_;
            if (!Raw(id)) return false;
            const auto end = strings_.begin() + static_cast<std::ptrdiff_t>(stringCount_);
            auto it = std::find_if(strings_.begin(), end, [id](const auto& e) { return e.first == id; });
            if (it == end) return false;
            out.emplace(ValidUtf8(it->second));
            ++next_;  // the formatter numbers every string it meets, also one it wrote before
            return true;
        }
        const int32_t id = next_++;
        if (!Record(nrbf::RecordType::BinaryObjectString, id)) return false;
        uint32_t length = 0;
        for (int shift = 0;; shift += 7) {
            if (Left() < 1) return false;
            const uint8_t b = *p_++;
            if (shift == 28 && b > 0x07) return false;
            length |= static_cast<uint32_t>(b & 0x7F) << shift;
            if (!(b & 0x80)) break;
        }
        if (length > Left()) return false;
        const std::string_view text(reinterpret_cast<const char*>(p_), length);
        p_ += length;
        if (stringCount_ < kSharedStrings) strings_[stringCount_++] = {id, text};
        bool ascii = true;
        for (char c : text) ascii &= static_cast<unsigned char>(c) < 0x80;
        if (ascii)
            out.emplace(text);
        else
            out.emplace(ValidUtf8(text));
        return true;
    }

    template <class R, class Field>
    bool Value(R& record, const Field& field, int32_t* gifts) {
        return std::visit(
            [&](auto member) -> bool {
                using T = std::remove_reference_t<decltype(record.*member)>;
                T& out = record.*member;
                if constexpr (std::is_same_v<T, bool>) {
                    uint8_t b;
                    if (!Raw(b)) return false;
                    out = b != 0;
                    return true;
                } else if constexpr (std::is_same_v<T, int32_t> || std::is_same_v<T, int64_t> ||
                                     std::is_same_v<T, float> || std::is_same_v<T, double>) {
                    return Raw(out);
                } else if constexpr (std::is_same_v<T, std::optional<std::string>>) {
                    return Text(out);
                } else if constexpr (std::is_same_v<T, engine::DateTime>) {
                    uint64_t raw;
                    return Raw(raw) && engine::DateTime::TryFromBinaryRaw(raw, out);
                } else if constexpr (std::is_same_v<T, std::optional<std::vector<bool>>>) {
                    int32_t id = 0;
                    if (!ReferenceOrNull(id)) return false;
                    if (id) out.emplace();
                    else out.reset();
                    *gifts = id;
                    return true;
                } else {
                    static_assert(std::is_same_v<T, UnlockType>);
                    return Enum(out);
                }
            },
            field);
    }

    bool User(int32_t id, UserData& user, int32_t& gifts) {
        if (!ExpectRecord(Blobs().user, id)) return false;
        for (const UserField* f : SaveSchema::UserFileOrder())
            if (!Value(user, f->field, &gifts)) return false;
        return true;
    }

    bool ListHead(int32_t listId, int32_t& arrayId, int32_t& size) {
        if (!ExpectRecord(Blobs().list, listId)) return false;
        arrayId = next_++;
        int32_t version;
        return Record(nrbf::RecordType::MemberReference, arrayId) && Raw(size) && Raw(version) && size >= 0;
    }

    bool Gifts(int32_t id, std::vector<bool>& out) {
        int32_t length;
        if (!Record(nrbf::RecordType::ArraySinglePrimitive, id) || !Raw(length) || length < 0 ||
            !Byte(static_cast<uint8_t>(PrimitiveType::Boolean)) || static_cast<size_t>(length) > Left())
            return false;
        out.resize(static_cast<size_t>(length));
        for (int32_t i = 0; i < length; ++i) out[static_cast<size_t>(i)] = p_[i] != 0;
        p_ += length;
        return true;
    }

    // The enumeration, inline under the next negative id: its class the first time, then the
    // first one's class again.
    bool Enum(UnlockType& out) {
        const int32_t id = -next_++;
        if (unlockTypeId_ == 0) {
            if (!ExpectRecord(Blobs().unlockType, id)) return false;
            unlockTypeId_ = id;
        } else if (!Record(nrbf::RecordType::ClassWithId, id) || !Id(unlockTypeId_)) {
            return false;
        }
        int32_t value;
        if (!Raw(value)) return false;
        out = static_cast<UnlockType>(value);
        return true;
    }

    // The array of the list's capacity (references to the items in order, runs of nulls),
    // then the items themselves, all in one block.
    bool Items(int32_t arrayId, int32_t size, std::vector<std::shared_ptr<SaveData>>& out) {
        int32_t capacity;  // one dimension (shape 0, rank 1) of `capacity` SaveData elements
        if (!Record(nrbf::RecordType::BinaryArray, arrayId) || !Byte(0) || !Id(1) || !Raw(capacity) ||
            capacity < size || !Expect(Blobs().array))
            return false;
        // A null slot costs no more than a byte, an item at least one: the list fits the file.
        if (static_cast<size_t>(size) > Left()) return false;
        out.assign(static_cast<size_t>(size), nullptr);
        thread_local std::vector<int32_t> slots;  // the slot of each item, in id order
        slots.clear();
        const int32_t firstId = next_;
        for (int64_t index = 0; index < capacity;) {
            if (Left() < 1) return false;
            switch (static_cast<nrbf::RecordType>(*p_)) {
                case nrbf::RecordType::MemberReference:
                    if (index >= size || !Record(nrbf::RecordType::MemberReference, next_++)) return false;
                    slots.push_back(static_cast<int32_t>(index++));
                    break;
                case nrbf::RecordType::ObjectNull: ++p_, ++index; break;
                case nrbf::RecordType::ObjectNullMultiple256: {
                    uint8_t run;
                    ++p_;
                    if (!Raw(run) || run < 1 || index + run > capacity) return false;
                    index += run;
                    break;
                }
                case nrbf::RecordType::ObjectNullMultiple: {
                    int32_t run;
                    ++p_;
                    if (!Raw(run) || run < 1 || index + run > capacity) return false;
                    index += run;
                    break;
                }
                default: return false;
            }
        }
        if (slots.empty()) return true;
        // Default-initialised: the members take their initialisers, without zeroing the block first.
        auto block = std::make_shared_for_overwrite<SaveData[]>(slots.size());
        for (size_t i = 0; i < slots.size(); ++i) {
            SaveData& item = block[i];
            const int32_t id = firstId + static_cast<int32_t>(i);
            if (i == 0) {
                if (!ExpectRecord(Blobs().item, id)) return false;
            } else if (!Record(nrbf::RecordType::ClassWithId, id) || !Id(firstId)) {
                return false;
            }
            if (!Item(item)) return false;
            out[static_cast<size_t>(slots[i])] = std::shared_ptr<SaveData>(block, &item);
        }
        return true;
    }

    // An item's values: SaveSchema::SaveFields, spelled out as WriteReusedItem writes them,
    // since a long list is most of the file. The fixed part after the enumeration is read at once.
    bool Item(SaveData& item) {
        if (!Text(item.name) || !Text(item.id) || !Raw(item.index) || !Text(item.description) ||
            !Enum(item.unlockType) || Left() < 4 + 1 + 1 + 4 + 4 + 4)
            return false;
        item.unlockPrice = Load<int32_t>(p_);
        item.isUnlocked = p_[4] != 0;
        item.isSelected = p_[5] != 0;
        item.count = Load<int32_t>(p_ + 6);
        item.countHit = Load<int32_t>(p_ + 10);
        item.unlockPay = Load<int32_t>(p_ + 14);
        p_ += 18;
        return true;
    }

    // Strings a later member may refer to: the profile's and the first items' are enough for
    // the files seen; a reference past them is left to the general reader.
    static constexpr size_t kSharedStrings = 64;
    std::array<std::pair<int32_t, std::string_view>, kSharedStrings> strings_;
    size_t stringCount_ = 0;
    const uint8_t* p_;
    const uint8_t* end_;
    int32_t next_ = 3;  // the root and the library, 1 and 2, are in the fixed head
    int32_t unlockTypeId_ = 0;
};

}  // namespace

std::shared_ptr<GameData> SaveFile::Read(std::span<const uint8_t> bytes) {
    if (auto data = ReadCanonical(bytes)) return data;
    return ReadGraph(bytes);
}

std::shared_ptr<GameData> SaveFile::ReadCanonical(std::span<const uint8_t> bytes) {
    return CanonicalReader(bytes).Root();
}

std::shared_ptr<GameData> SaveFile::ReadGraph(std::span<const uint8_t> bytes) {
    // The parse tables are kept between reads (the profile is read and written back often in
    // tools and tests, and fresh pages cost more than the parse); a large file's are let go.
    constexpr size_t kKeptBytes = 4 << 20;
    thread_local Graph scratch;
    struct Release {
        Graph& g;
        ~Release() {
            g.Clear();
            if (g.Capacity() > kKeptBytes) g = Graph();
        }
    } release{scratch};
    nrbf::ReadInto(bytes, IsSaveClass, scratch);
    return GraphReader(scratch).Root();
}

std::string SaveFile::Write(const GameData& data) {
    // Room for the whole file at once, closely enough that a file below the allocator's
    // large-block size is not given fresh pages: the class metadata and the profile's fixed
    // part fit in 4 KiB, an item's fixed records take 52 bytes, a string at most 10 bytes more
    // than its text and a null one byte.
    auto text = [](const std::optional<std::string>& s) { return s ? 10 + s->size() : 1; };
    // Only an estimate for the reservation: the string still grows if the file turns out larger,
    // at the cost of a reallocation.
    size_t size = 4096;
    if (data.user)
        for (const UserField& f : SaveSchema::UserFields())
            if (const auto* s = std::get_if<std::optional<std::string> UserData::*>(&f.field))
                size += text((*data.user).*(*s));
    if (data.itemsIngame)
        for (const auto& item : *data.itemsIngame)
            size += item ? 52 + text(item->name) + text(item->id) + text(item->description) : 1;
    std::string out;
    out.reserve(size);
    GraphWriter(out).Write(data);
    return out;
}

}  // namespace game
