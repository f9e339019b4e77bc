#pragma once
// The .NET Remoting binary format (MS-NRBF) that save files are written in. Read() turns a
// stream into a flat graph of plain records (classes with their member values, strings,
// arrays) that the caller maps by class and member name; Writer emits records one at a time.
//
// The reader is meant for files from outside: it builds only classes the caller names (any
// other class name fails before its members are read), checks every length and count against
// the bytes that remain before it allocates, refuses duplicate or unresolved object ids,
// bounds the nesting of inline records, and stops at the end record, ignoring what follows.
// Strings and primitive arrays are views into the stream, which must outlive the graph.
// Any fault is a FormatError with a message saying what and where. Main thread only.

#include <cstdint>
#include <cstring>
#include <functional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace game::nrbf {

enum class RecordType : uint8_t {
    SerializedStreamHeader = 0,
    ClassWithId = 1,
    SystemClassWithMembers = 2,
    ClassWithMembers = 3,
    SystemClassWithMembersAndTypes = 4,
    ClassWithMembersAndTypes = 5,
    BinaryObjectString = 6,
    BinaryArray = 7,
    MemberPrimitiveTyped = 8,
    MemberReference = 9,
    ObjectNull = 10,
    MessageEnd = 11,
    BinaryLibrary = 12,
    ObjectNullMultiple256 = 13,
    ObjectNullMultiple = 14,
    ArraySinglePrimitive = 15,
    ArraySingleObject = 16,
    ArraySingleString = 17,
};

enum class BinaryType : uint8_t {
    Primitive = 0,
    String = 1,
    Object = 2,
    SystemClass = 3,
    Class = 4,
    ObjectArray = 5,
    StringArray = 6,
    PrimitiveArray = 7,
};

enum class PrimitiveType : uint8_t {
    None = 0,
    Boolean = 1,
    Byte = 2,
    Char = 3,
    Decimal = 5,
    Double = 6,
    Int16 = 7,
    Int32 = 8,
    Int64 = 9,
    SByte = 10,
    Single = 11,
    TimeSpan = 12,
    DateTime = 13,
    UInt16 = 14,
    UInt32 = 15,
    UInt64 = 16,
};

std::string_view ToString(PrimitiveType type);

class FormatError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A member or array element: null, a primitive (its bytes, little end first, in `bits`), or a
// reference to an object by id (objects written inline are referenced the same way; once read,
// `bits` holds the object's index, see Graph::Referenced).
struct Value {
    enum class Kind : uint8_t { Null, Primitive, Reference };
    Kind kind = Kind::Null;
    PrimitiveType type = PrimitiveType::None;
    int32_t id = 0;
    uint64_t bits = 0;

    bool IsPrimitive(PrimitiveType t) const { return kind == Kind::Primitive && type == t; }
    bool AsBool() const { return bits != 0; }
    int32_t AsInt32() const { return static_cast<int32_t>(static_cast<uint32_t>(bits)); }
    int64_t AsInt64() const { return static_cast<int64_t>(bits); }
    float AsSingle() const {
        uint32_t b = static_cast<uint32_t>(bits);
        float f;
        std::memcpy(&f, &b, sizeof f);
        return f;
    }
    double AsDouble() const {
        double d;
        std::memcpy(&d, &bits, sizeof d);
        return d;
    }
};

struct Member {
    std::string_view name;
    BinaryType type = BinaryType::Object;
    PrimitiveType primitive = PrimitiveType::None;  // for Primitive and PrimitiveArray
};

struct ClassInfo {
    std::string_view name;
    uint32_t firstMember = 0;
    uint32_t memberCount = 0;
};

struct Object {
    enum class Kind : uint8_t { Class, String, PrimitiveArray, ObjectArray };
    Kind kind = Kind::Class;
    PrimitiveType elementType = PrimitiveType::None;  // PrimitiveArray
    int32_t id = 0;
    uint32_t classIndex = 0;  // Class
    uint32_t first = 0;       // Class: first value; ObjectArray: first entry; String, PrimitiveArray: stream offset
    uint32_t count = 0;       // Class: values; ObjectArray: non-null entries; String: bytes; PrimitiveArray: elements
    int32_t length = 0;       // arrays: declared element count
};

// An element of an object array that is not null; null elements are not stored.
struct ArrayEntry {
    int32_t index = 0;
    Value value;
};

class Graph {
public:
    int32_t rootId = 0;

    // Null when no object has that id.
    const Object* Find(int32_t id) const;
    // The object a Reference value of this graph names (every reference is resolved by Read).
    const Object& Referenced(const Value& v) const { return objects_[static_cast<size_t>(v.bits)]; }
    std::string_view ClassName(const Object& o) const { return classes_[o.classIndex].name; }
    // Classes are numbered 0..ClassCount()-1 in the order their metadata appears (Object::classIndex).
    size_t ClassCount() const { return classes_.size(); }
    std::string_view ClassNameAt(uint32_t classIndex) const { return classes_[classIndex].name; }
    std::span<const Member> Members(const Object& o) const;
    std::span<const Value> Values(const Object& o) const { return {values_.data() + o.first, o.count}; }
    // The member's value, or null when the class has no member of that name.
    const Value* MemberValue(const Object& o, std::string_view name) const;
    // String: its UTF-8 bytes as stored (not validated).
    std::string_view Text(const Object& o) const;
    // PrimitiveArray: its raw element bytes.
    std::span<const uint8_t> Bytes(const Object& o) const;
    // ObjectArray: the non-null elements by ascending index.
    std::span<const ArrayEntry> Entries(const Object& o) const { return {entries_.data() + o.first, o.count}; }
    // Objects in stream order; an object's index is stable.
    std::span<const Object> Objects() const { return objects_; }
    size_t IndexOf(const Object& o) const { return static_cast<size_t>(&o - objects_.data()); }
    size_t StreamSize() const { return stream_.size(); }

    // Empties the graph and keeps its tables' memory for the next Read into it.
    void Clear();
    // Heap bytes the tables hold.
    size_t Capacity() const;

private:
    friend class Parser;
    std::span<const uint8_t> stream_;
    std::vector<Object> objects_;
    std::vector<ClassInfo> classes_;
    std::vector<Member> members_;
    std::vector<Value> values_;
    std::vector<ArrayEntry> entries_;
    // Object id -> index: dense over [idBase_, idBase_ + size) when the ids are compact, else
    // sorted (id, index) pairs.
    int64_t idBase_ = 0;
    std::vector<int32_t> dense_;
    std::vector<std::pair<int32_t, uint32_t>> sorted_;
};

// Whether a class of this name may be built; checked before its members are read.
using ClassFilter = std::function<bool(std::string_view className)>;

// The first message in `stream` up to its end record. Throws FormatError.
Graph Read(std::span<const uint8_t> stream, const ClassFilter& allowClass);
// The same into `graph`, which is cleared first and reuses its memory: a caller that reads
// often keeps one graph instead of faulting in fresh pages for every read.
void ReadInto(std::span<const uint8_t> stream, const ClassFilter& allowClass, Graph& graph);

// Size in the stream of a primitive of fixed size; 0 for Char, Decimal and unknown types.
size_t PrimitiveSize(PrimitiveType type);

// Appends records to a byte string. The caller orders records and assigns ids.
class Writer {
public:
    struct MemberDef {
        std::string_view name;
        BinaryType type;
        PrimitiveType primitive = PrimitiveType::None;  // Primitive, PrimitiveArray
        std::string_view className = {};               // Class, SystemClass
        int32_t libraryId = 0;                          // Class
    };

    explicit Writer(std::string& out) : out_(out) {}

    void Header(int32_t rootId);
    void Library(int32_t id, std::string_view name);
    void ClassWithMembersAndTypes(int32_t id, std::string_view name, std::span<const MemberDef> members,
                                  int32_t libraryId);
    void SystemClassWithMembersAndTypes(int32_t id, std::string_view name, std::span<const MemberDef> members);
    // The records written once per item are defined here so that they inline.
    void ClassWithId(int32_t id, int32_t metadataId) {
        Byte(static_cast<uint8_t>(RecordType::ClassWithId));
        Int32(id);
        Int32(metadataId);
    }
    void String(int32_t id, std::string_view utf8) {
        Byte(static_cast<uint8_t>(RecordType::BinaryObjectString));
        Int32(id);
        LengthPrefixed(utf8);
    }
    void Reference(int32_t id) {
        Byte(static_cast<uint8_t>(RecordType::MemberReference));
        Int32(id);
    }
    void Null() { Byte(static_cast<uint8_t>(RecordType::ObjectNull)); }
    // `count` nulls in an array, as one record (ObjectNull, ObjectNullMultiple256 or ObjectNullMultiple).
    void Nulls(int32_t count);
    // Header of a one-dimensional primitive array; the caller appends `length` raw values.
    void ArraySinglePrimitive(int32_t id, int32_t length, PrimitiveType type);
    // Header of a one-dimensional array of `className` elements; the caller appends the element records.
    void ClassArray(int32_t id, int32_t length, std::string_view className, int32_t libraryId);
    void End();

    // `n` bytes appended for the caller to fill in now (before the next call).
    char* Append(size_t n) {
        size_t at = out_.size();
        out_.resize(at + n);
        return out_.data() + at;
    }

    // Raw primitive values (member values of primitive type, array elements).
    void Bool(bool v) { out_.push_back(v ? '\1' : '\0'); }
    void Int32(int32_t v) { Raw(&v, 4); }
    void Int64(int64_t v) { Raw(&v, 8); }
    void Single(float v) { Raw(&v, 4); }
    void Double(double v) { Raw(&v, 8); }
    void DateTime(uint64_t raw) { Raw(&raw, 8); }

private:
    void Byte(uint8_t b) { out_.push_back(static_cast<char>(b)); }
    // Little-endian hosts only (static_assert in the .cpp).
    void Raw(const void* p, size_t n) { out_.append(static_cast<const char*>(p), n); }
    void LengthPrefixed(std::string_view s) {
        if (s.size() < 0x80) {  // nearly every string: a one-byte length
            Byte(static_cast<uint8_t>(s.size()));
            out_.append(s);
        } else {
            LongLengthPrefixed(s);
        }
    }
    void LongLengthPrefixed(std::string_view s);
    void MemberTypes(std::span<const MemberDef> members);

    std::string& out_;
};

}  // namespace game::nrbf
