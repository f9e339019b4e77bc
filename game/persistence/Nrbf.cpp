// The MS-NRBF record parser and writer.

#include "game/persistence/Nrbf.h"

#include <algorithm>
#include <bit>
#include <limits>
#include <unordered_map>
#include <unordered_set>

namespace game::nrbf {

// Turns a binary-formatter stream into a Graph of flat tables, and writes the same records back
// out. Parser makes one forward pass, appending objects, classes, members and values, and then
// indexes the ids and resolves the references, which may point forward. Strings and primitive
// arrays stay in the input buffer, and objects keep only their offsets, so the buffer must outlive
// the graph. Malformed input ends the read with a FormatError. Writer emits single records and
// leaves their order to its caller: header, libraries before the classes that name them, objects,
// end.
static_assert(std::endian::native == std::endian::little, "the format is little-endian and is copied as it is");

namespace {

// Inline records (value types written inside their owner) nest; files of the game nest two deep.
constexpr int kMaxDepth = 32;

// An empty result means the number is not known; DescribeRecord then prints the number itself, as
// in "an unknown record type 99".
std::string_view RecordName(uint8_t record) {
    switch (static_cast<RecordType>(record)) {
        case RecordType::SerializedStreamHeader: return "stream header";
        case RecordType::ClassWithId: return "ClassWithId";
        case RecordType::SystemClassWithMembers: return "SystemClassWithMembers";
        case RecordType::ClassWithMembers: return "ClassWithMembers";
        case RecordType::SystemClassWithMembersAndTypes: return "SystemClassWithMembersAndTypes";
        case RecordType::ClassWithMembersAndTypes: return "ClassWithMembersAndTypes";
        case RecordType::BinaryObjectString: return "BinaryObjectString";
        case RecordType::BinaryArray: return "BinaryArray";
        case RecordType::MemberPrimitiveTyped: return "MemberPrimitiveTyped";
        case RecordType::MemberReference: return "MemberReference";
        case RecordType::ObjectNull: return "ObjectNull";
        case RecordType::MessageEnd: return "MessageEnd";
        case RecordType::BinaryLibrary: return "BinaryLibrary";
        case RecordType::ObjectNullMultiple256: return "ObjectNullMultiple256";
        case RecordType::ObjectNullMultiple: return "ObjectNullMultiple";
        case RecordType::ArraySinglePrimitive: return "ArraySinglePrimitive";
        case RecordType::ArraySingleObject: return "ArraySingleObject";
        case RecordType::ArraySingleString: return "ArraySingleString";
    }
    if (record == 21) return "MethodCall";
    if (record == 22) return "MethodReturn";
    return {};
}

std::string DescribeRecord(uint8_t record) {
    std::string_view name = RecordName(record);
    return name.empty() ? "an unknown record type " + std::to_string(record) : "a " + std::string(name) + " record";
}

// Ranges over the format's record numbers: 1 to 5 are the class records; 7 is BinaryArray and 15
// to 17 are the single-dimension arrays.
bool IsClassRecord(uint8_t r) { return r >= 1 && r <= 5; }
bool IsArrayRecord(uint8_t r) { return r == 7 || (r >= 15 && r <= 17); }

}  // namespace

std::string_view ToString(PrimitiveType type) {
    switch (type) {
        case PrimitiveType::None: return "None";
        case PrimitiveType::Boolean: return "Boolean";
        case PrimitiveType::Byte: return "Byte";
        case PrimitiveType::Char: return "Char";
        case PrimitiveType::Decimal: return "Decimal";
        case PrimitiveType::Double: return "Double";
        case PrimitiveType::Int16: return "Int16";
        case PrimitiveType::Int32: return "Int32";
        case PrimitiveType::Int64: return "Int64";
        case PrimitiveType::SByte: return "SByte";
        case PrimitiveType::Single: return "Single";
        case PrimitiveType::TimeSpan: return "TimeSpan";
        case PrimitiveType::DateTime: return "DateTime";
        case PrimitiveType::UInt16: return "UInt16";
        case PrimitiveType::UInt32: return "UInt32";
        case PrimitiveType::UInt64: return "UInt64";
    }
    return "unknown";
}

// 0 means the type has no fixed width in the stream. ReadPrimitive then tries Char and refuses the
// rest, and ReadArray refuses such arrays.
size_t PrimitiveSize(PrimitiveType type) {
    switch (type) {
        case PrimitiveType::Boolean:
        case PrimitiveType::Byte:
        case PrimitiveType::SByte: return 1;
        case PrimitiveType::Int16:
        case PrimitiveType::UInt16: return 2;
        case PrimitiveType::Int32:
        case PrimitiveType::UInt32:
        case PrimitiveType::Single: return 4;
        case PrimitiveType::Int64:
        case PrimitiveType::UInt64:
        case PrimitiveType::Double:
        case PrimitiveType::TimeSpan:
        case PrimitiveType::DateTime: return 8;
        default: return 0;
    }
}

// --- Graph -----------------------------------------------------------------------------------

const Object* Graph::Find(int32_t id) const {
    // BuildIndex fills one of two tables. The dense one maps id - idBase_ to a position in
    // objects_, with -1 for an id that no object has.
    if (!dense_.empty()) {
        // Subtracted in 64 bits, since ids at opposite ends of the 32-bit range would overflow.
        int64_t at = static_cast<int64_t>(id) - idBase_;
        if (at < 0 || at >= static_cast<int64_t>(dense_.size())) return nullptr;
        int32_t index = dense_[static_cast<size_t>(at)];
        return index < 0 ? nullptr : &objects_[static_cast<size_t>(index)];
    }
    // Ids too scattered for the dense table are kept as pairs sorted by id. For an empty graph
    // this table is empty too, and the result is null.
    auto it = std::lower_bound(sorted_.begin(), sorted_.end(), id,
                               [](const std::pair<int32_t, uint32_t>& e, int32_t key) { return e.first < key; });
    return it != sorted_.end() && it->first == id ? &objects_[it->second] : nullptr;
}

// Objects of one class share a single run in members_. The span holds only until the graph is
// cleared or read into again.
std::span<const Member> Graph::Members(const Object& o) const {
    const ClassInfo& c = classes_[o.classIndex];
    return {members_.data() + c.firstMember, c.memberCount};
}

// Values lie in the order of the class's members from o.first on, so the position of the name is
// the position of the value. Null means the class has no such member, which differs from a member
// whose value is a null.
const Value* Graph::MemberValue(const Object& o, std::string_view name) const {
    auto members = Members(o);
    for (size_t i = 0; i < members.size(); ++i)
        if (members[i].name == name) return &values_[o.first + i];
    return nullptr;
}

// For String objects, first is a byte offset into the input and count a length in bytes, so the
// view points into the caller's buffer.
std::string_view Graph::Text(const Object& o) const {
    return {reinterpret_cast<const char*>(stream_.data()) + o.first, o.count};
}

// For PrimitiveArray objects only, where first is a byte offset and count a number of elements: 10
// Int32 elements give 40 bytes.
std::span<const uint8_t> Graph::Bytes(const Object& o) const {
    return stream_.subspan(o.first, static_cast<size_t>(o.count) * PrimitiveSize(o.elementType));
}

// --- Parser ----------------------------------------------------------------------------------

class Parser {
public:
    // The filter and the graph are held by reference and must outlive the parser. Read and
    // ReadInto use a parser for one Run within a single expression.
    Parser(std::span<const uint8_t> stream, const ClassFilter& allow, Graph& graph)
        : s_(stream), allow_(allow), g_(graph) {}

    // Reads records up to MessageEnd and ignores bytes after it. References can name objects that
    // come later, so they are checked only once all records are in.
    void Run() {
        // Offsets and lengths within the stream are kept as uint32_t, and this limit is what makes
        // those casts lossless.
        if (s_.size() > std::numeric_limits<uint32_t>::max()) Fail("the file is larger than 4 GiB");
        g_.stream_ = s_;
        // Rough shares of a typical file, so that growing the tables rarely copies them; the
        // reserve stays a small fraction of the file's size.
        g_.objects_.reserve(s_.size() / 24);
        g_.values_.reserve(s_.size() / 8);
        ReadHeader();
        for (;;) {
            // Taken before the read, so that the error names the record's own byte rather than the
            // one after it.
            size_t at = pos_;
            uint8_t record = U8("a record type");
            if (record == static_cast<uint8_t>(RecordType::MessageEnd)) break;
            if (record == static_cast<uint8_t>(RecordType::BinaryLibrary)) {
                ReadLibrary();
            } else if (IsClassRecord(record)) {
                ReadClass(record, 0);
            } else if (record == static_cast<uint8_t>(RecordType::BinaryObjectString)) {
                ReadString();
            } else if (IsArrayRecord(record)) {
                ReadArray(record);
            } else {
                // Nulls and references end here too: they stand for a value inside an object and
                // cannot occur at the top level.
                FailAt(at, DescribeRecord(record) + " where an object was expected");
            }
        }
        // Must come before CheckReferences, whose look-ups go through the tables built here.
        BuildIndex();
        CheckReferences();
    }

private:
    [[noreturn]] void FailAt(size_t at, const std::string& what) const {
        throw FormatError(what + " at byte " + std::to_string(at));
    }
    [[noreturn]] void Fail(const std::string& what) const { FailAt(pos_, what); }

    // Cannot wrap, because pos_ never passes the end: each advance follows a check against what is
    // left.
    size_t Left() const { return s_.size() - pos_; }
    void Need(size_t n, const char* what) const {
        // Reports the end of the file as the position, since that is where the data stops, not
        // where the item began.
        if (Left() < n) FailAt(s_.size(), std::string("the file ends inside ") + what);
    }
    uint8_t U8(const char* what) {
        Need(1, what);
        return s_[pos_++];
    }
    int32_t I32(const char* what) {
        Need(4, what);
        int32_t v;
        // Copied bytewise because fields in the stream have no alignment.
        std::memcpy(&v, s_.data() + pos_, 4);
        pos_ += 4;
        return v;
    }
    // Takes the widths PrimitiveSize gives: 1, 2, 4 or 8. The bits are zero-extended, so an Int16
    // of -1 arrives as 65535 and whoever reads the value must cast it back to its type.
    uint64_t Fixed(size_t n, const char* what) {
        Need(n, what);
        const uint8_t* p = s_.data() + pos_;
        pos_ += n;
        // Fixed-size loads: a copy of variable length into a wider value stalls on every read.
        switch (n) {
            case 1: return *p;
            case 2: return Load<uint16_t>(p);
            case 4: return Load<uint32_t>(p);
            default: return Load<uint64_t>(p);
        }
    }
    template <class T>
    static uint64_t Load(const uint8_t* p) {
        T v;
        std::memcpy(&v, p, sizeof v);
        return v;
    }
    // For lengths and member counts. Refusing negatives here lets callers cast the result to an
    // unsigned type.
    int32_t Count(const char* what) {
        size_t at = pos_;
        int32_t n = I32(what);
        if (n < 0) FailAt(at, "a negative " + std::string(what) + " (" + std::to_string(n) + ")");
        return n;
    }

    // Length-prefixed UTF-8: the length in 7-bit groups, at most five bytes, below 2^31.
    std::string_view Text(const char* what) {
        size_t at = pos_;
        uint32_t length = 0;
        for (int shift = 0;; shift += 7) {
            uint8_t b = U8(what);
            // The fifth byte may add only three bits, which keeps the length below 2^31. The test
            // also refuses a set continuation bit, so the loop ends by the fifth byte.
            if (shift == 28 && b > 0x07) FailAt(at, "a bad length of " + std::string(what));
            // Low groups come first: bytes AC 02 give 44 + (2 << 7) = 300.
            length |= static_cast<uint32_t>(b & 0x7F) << shift;
            if (!(b & 0x80)) break;
        }
        // Checked before the view is made, so a false length can neither reach past the buffer nor
        // cost memory.
        if (length > Left())
            FailAt(at, "the length of " + std::string(what) + " (" + std::to_string(length) +
                           " bytes) runs past the end of the file");
        std::string_view text(reinterpret_cast<const char*>(s_.data()) + pos_, length);
        pos_ += length;
        return text;
    }

    PrimitiveType ReadPrimitiveType(const char* what) {
        size_t at = pos_;
        uint8_t t = U8(what);
        // Lets through 1 to 3 and 5 to 16. Decimal passes here, as a type may be declared, and is
        // refused when a value of it is read.
        if (t == 0 || t == 4 || t > 16) FailAt(at, "an unknown primitive type " + std::to_string(t));
        return static_cast<PrimitiveType>(t);
    }

    uint64_t ReadPrimitive(PrimitiveType type) {
        // The raw bits are returned whatever the type; the type is kept beside them in the Value.
        if (size_t n = PrimitiveSize(type)) return Fixed(n, "a primitive value");
        if (type == PrimitiveType::Char) return ReadChar();
        Fail(std::string(ToString(type)) + " values are not supported");
    }

    // One character as UTF-8; the code point is kept.
    uint64_t ReadChar() {
        size_t at = pos_;
        uint8_t lead = U8("a character");
        // The high bits of the first byte tell how many bytes follow: none below 0x80, then one,
        // two or three; any other pattern gives -1.
        int extra = lead < 0x80 ? 0 : (lead & 0xE0) == 0xC0 ? 1 : (lead & 0xF0) == 0xE0 ? 2 : (lead & 0xF8) == 0xF0 ? 3 : -1;
        if (extra < 0) FailAt(at, "a bad character");
        // The mask keeps the payload of the first byte: 0x1F, 0x0F or 0x07 for one, two or three
        // extra bytes. For C3 A9 that is 3, and 3 << 6 | 0x29 gives 233.
        uint32_t cp = extra == 0 ? lead : lead & (0x3F >> extra);
        for (int i = 0; i < extra; ++i) {
            uint8_t b = U8("a character");
            if ((b & 0xC0) != 0x80) FailAt(at, "a bad character");
            cp = cp << 6 | (b & 0x3F);
        }
        return cp;
    }

    void ReadHeader() {
        uint8_t record = U8("the stream header");
        // Anything that is not such a stream is refused on its first byte, before any other field
        // is interpreted.
        if (record != static_cast<uint8_t>(RecordType::SerializedStreamHeader))
            FailAt(0, "not a binary-formatter stream (it starts with " + DescribeRecord(record) + ")");
        // Only stored here; CheckReferences makes sure that the object exists.
        g_.rootId = I32("the stream header");
        I32("the stream header");  // header id: unused by this format
        int32_t major = I32("the stream header");
        int32_t minor = I32("the stream header");
        if (major != 1 || minor != 0)
            FailAt(0, "an unsupported format version " + std::to_string(major) + "." + std::to_string(minor));
    }

    void ReadLibrary() {
        size_t at = pos_;
        int32_t id = I32("a library record");
        Text("a library name");  // classes are matched by name alone
        // The id is remembered for CheckLibrary, so a library record has to come before the first
        // class that uses it.
        if (!libraries_.insert(id).second) FailAt(at, "library " + std::to_string(id) + " is defined twice");
    }

    void CheckLibrary(int32_t id, size_t at) const {
        if (!libraries_.contains(id)) FailAt(at, "library " + std::to_string(id) + " is not defined");
    }

    // Extra type information of one member or array element type.
    void ReadTypeInfo(Member& m) {
        // Only the primitive type is kept. Class names are read to step over them; the filter is
        // applied to the class record of the object itself, in ReadClassInfo.
        switch (m.type) {
            case BinaryType::Primitive:
            case BinaryType::PrimitiveArray: m.primitive = ReadPrimitiveType("a member type"); break;
            case BinaryType::SystemClass: Text("a class name"); break;
            case BinaryType::Class: {
                Text("a class name");
                // Taken in a statement of its own: reading pos_ among the arguments of the call
                // below would leave open whether I32 had already moved it.
                size_t at = pos_;
                CheckLibrary(I32("a class type"), at);
                break;
            }
            default: break;
        }
    }

    BinaryType ReadBinaryType() {
        size_t at = pos_;
        uint8_t t = U8("a member type");
        if (t > 7) FailAt(at, "an unknown member type " + std::to_string(t));
        return static_cast<BinaryType>(t);
    }

    // Negative ids are accepted, as value types carry them. Repeated ids are caught later, by
    // BuildIndex, or at once for objects that bring class metadata.
    int32_t DefineId(const char* what) {
        size_t at = pos_;
        int32_t id = I32(what);
        if (id == 0) FailAt(at, "object id 0");
        return id;
    }

    // Records 1 to 5: an object of a class, with the class's metadata or a reference to it.
    int32_t ReadClass(uint8_t record, int depth) {
        // Inline records recurse through ReadRecordValue, so this bounds the stack that a file can
        // use. Top-level objects are at depth 0, and depth 32 is the last one accepted.
        if (depth > kMaxDepth) Fail("records nested more than " + std::to_string(kMaxDepth) + " deep");
        size_t at = pos_;
        auto type = static_cast<RecordType>(record);
        int32_t id = DefineId("a class record");
        uint32_t classIndex;
        if (type == RecordType::ClassWithId) {
            int32_t metadataId = I32("a class record");
            // This record carries no member list; it names an earlier object whose class it
            // shares.
            classIndex = ClassOf(metadataId, id, at);
        } else {
            classIndex = ReadClassInfo(type, at);
            // Registered before the members are read, so a record nested among them can already
            // reuse this class.
            if (!metadata_.emplace(id, classIndex).second) FailAt(at, "object id " + std::to_string(id) + " is used twice");
        }

        const ClassInfo& info = g_.classes_[classIndex];
        // Every member value takes at least one byte.
        if (info.memberCount > Left())
            FailAt(at, "class " + std::string(info.name) + " has more members than the file has bytes left");
        Object o;
        o.kind = Object::Kind::Class;
        o.id = id;
        o.classIndex = classIndex;
        o.first = static_cast<uint32_t>(g_.values_.size());
        o.count = info.memberCount;
        // Copied out of info, which points into classes_: a nested record may add a class and move
        // that table during the loop.
        uint32_t firstMember = info.firstMember;
        // Slots first: inline records inside the members append values of their own.
        g_.values_.resize(g_.values_.size() + o.count);
        for (uint32_t i = 0; i < o.count; ++i) {
            // A copy for the same reason, as a nested class may grow members_ while this member's
            // value is being read.
            Member m = g_.members_[firstMember + i];
            Value v = m.type == BinaryType::Primitive ? Value{Value::Kind::Primitive, m.primitive, 0, ReadPrimitive(m.primitive)}
                                                      : ReadRecordValue(depth, false, nullptr);
            // Stored by index after the read is complete, because reading a nested record can move
            // values_.
            g_.values_[o.first + i] = v;
        }
        // Added after its members, so nested objects stand before their owner in objects_.
        g_.objects_.push_back(o);
        return id;
    }

    // A list's items alternate between two reused classes (the item and its enumeration), so
    // the last two look-ups are kept.
    uint32_t ClassOf(int32_t metadataId, int32_t id, size_t at) {
        // With two classes used in turn, A B A B, both stay in the two slots and each look-up from
        // the third on is answered here.
        for (int i = 0; i < recentCount_; ++i)
            if (recent_[i].first == metadataId) return recent_[i].second;
        auto it = metadata_.find(metadataId);
        if (it == metadata_.end())
            FailAt(at, "object " + std::to_string(id) + " reuses the class of object " + std::to_string(metadataId) +
                           ", which has none");
        // The newer entry moves to the second slot and the older one drops out. Entries cannot go
        // stale, since a class once registered is not replaced.
        recent_[1] = recent_[0];
        recent_[0] = {metadataId, it->second};
        // Counts the filled slots, so that an empty one, whose id is 0, is never taken for a
        // match.
        recentCount_ = std::min(recentCount_ + 1, 2);
        return it->second;
    }

    uint32_t ReadClassInfo(RecordType type, size_t at) {
        std::string_view name = Text("a class name");
        // Asked before anything is stored for the class, so one refused class name ends the whole
        // read.
        if (!allow_(name)) FailAt(at, "class '" + std::string(name) + "' does not belong in this file");
        int32_t count = Count("member count");
        bool typed = type == RecordType::ClassWithMembersAndTypes || type == RecordType::SystemClassWithMembersAndTypes;
        // A name length, a type when typed, and a value: the least each member takes.
        if (static_cast<uint64_t>(count) * (typed ? 3 : 2) > Left())
            FailAt(at, "class " + std::string(name) + " declares " + std::to_string(count) +
                           " members, more than the file has room for");
        ClassInfo info;
        info.name = name;
        info.firstMember = static_cast<uint32_t>(g_.members_.size());
        info.memberCount = static_cast<uint32_t>(count);
        g_.members_.resize(g_.members_.size() + static_cast<size_t>(count));
        // Stays valid through the loops below, since nothing in this method grows members_ again.
        Member* members = g_.members_.data() + info.firstMember;
        for (int32_t i = 0; i < count; ++i) members[i].name = Text("a member name");
        if (typed) {
            // Types come in one run after all names, and their extra information in a third run:
            // name, name, type, type, info, info for two members. The loops cannot be merged.
            for (int32_t i = 0; i < count; ++i) members[i].type = ReadBinaryType();
            for (int32_t i = 0; i < count; ++i) ReadTypeInfo(members[i]);
        }
        // Only these two kinds end with a library id; system classes have none.
        if (type == RecordType::ClassWithMembers || type == RecordType::ClassWithMembersAndTypes) {
            size_t libAt = pos_;
            CheckLibrary(I32("a class record"), libAt);
        }
        g_.classes_.push_back(info);
        // An index rather than a pointer, as it stays right when classes_ grows.
        return static_cast<uint32_t>(g_.classes_.size() - 1);
    }

    int32_t ReadString() {
        Object o;
        o.kind = Object::Kind::String;
        o.id = DefineId("a string record");
        std::string_view text = Text("a string");
        // Keeps where the text lies in the stream instead of a copy; Graph::Text rebuilds the view
        // from it.
        o.first = static_cast<uint32_t>(text.data() - reinterpret_cast<const char*>(s_.data()));
        o.count = static_cast<uint32_t>(text.size());
        g_.objects_.push_back(o);
        return o.id;
    }

    // A record standing for a value: of a member not of primitive type, or of an array
    // element. `nullRun` is set to the length of a run of nulls, which only arrays may hold.
    Value ReadRecordValue(int depth, bool inArray, int32_t* nullRun) {
        // Goes round again only after a library record, which stands before a value without being
        // one.
        for (;;) {
            size_t at = pos_;
            uint8_t record = U8("a member value");
            switch (static_cast<RecordType>(record)) {
                case RecordType::BinaryLibrary: ReadLibrary(); continue;  // written just before its first class
                case RecordType::ObjectNull: return {};
                // The target may not have been read yet, so only its id is kept and the last field
                // stays 0 until CheckReferences fills it.
                case RecordType::MemberReference: return {Value::Kind::Reference, PrimitiveType::None, I32("a reference"), 0};
                // A string written in place becomes an object of its own, and the value refers to
                // it like any other reference.
                case RecordType::BinaryObjectString: return {Value::Kind::Reference, PrimitiveType::None, ReadString(), 0};
                case RecordType::MemberPrimitiveTyped: {
                    PrimitiveType t = ReadPrimitiveType("a typed value");
                    return {Value::Kind::Primitive, t, 0, ReadPrimitive(t)};
                }
                case RecordType::ObjectNullMultiple256:
                case RecordType::ObjectNullMultiple: {
                    // Besides keeping runs out of class members, this guards the write below:
                    // ReadClass passes no nullRun.
                    if (!inArray) FailAt(at, "a run of nulls outside an array");
                    *nullRun = record == static_cast<uint8_t>(RecordType::ObjectNullMultiple256)
                                   ? U8("a run of nulls")
                                   : I32("a run of nulls");
                    return {};
                }
                default: break;
            }
            if (IsClassRecord(record))
                return {Value::Kind::Reference, PrimitiveType::None, ReadClass(record, depth + 1), 0};
            // Arrays are accepted at the top level only; a member that holds one refers to it by
            // id.
            if (IsArrayRecord(record)) FailAt(at, "an array written inside another object");
            FailAt(at, DescribeRecord(record) + " where a value was expected");
        }
    }

    void ReadArray(uint8_t record) {
        size_t at = pos_;
        Object o;
        o.id = DefineId("an array record");
        // Holds for the object and string arrays, whose elements are full records; the other two
        // kinds set the element type below.
        BinaryType elementType = BinaryType::Object;
        PrimitiveType primitive = PrimitiveType::None;
        switch (static_cast<RecordType>(record)) {
            case RecordType::ArraySinglePrimitive:
                o.length = Count("array length");
                elementType = BinaryType::Primitive;
                primitive = ReadPrimitiveType("an array's element type");
                break;
            case RecordType::ArraySingleObject:
            case RecordType::ArraySingleString: o.length = Count("array length"); break;
            default: {  // BinaryArray
                uint8_t shape = U8("an array record");
                int32_t rank = I32("an array record");
                // With shape 0 and rank 1 exactly one length follows and no lower bounds, which is
                // the layout read next.
                if (shape != 0 || rank != 1) FailAt(at, "only one-dimensional arrays are supported");
                o.length = Count("array length");
                // A stand-alone Member, so that the element type is read by the same code as a
                // member's type.
                Member element;
                element.type = ReadBinaryType();
                ReadTypeInfo(element);
                elementType = element.type;
                primitive = element.primitive;
                break;
            }
        }
        if (elementType == BinaryType::Primitive) {
            size_t size = PrimitiveSize(primitive);
            if (size == 0) FailAt(at, "arrays of " + std::string(ToString(primitive)) + " are not supported");
            // Multiplied in 64 bits, where the largest length times 8 still fits, and compared
            // before pos_ moves.
            if (static_cast<uint64_t>(o.length) * size > Left())
                FailAt(at, "an array of " + std::to_string(o.length) + " " + std::string(ToString(primitive)) +
                               " values runs past the end of the file");
            o.kind = Object::Kind::PrimitiveArray;
            o.elementType = primitive;
            // The elements stay in the stream; first is their byte offset, which Graph::Bytes
            // turns into a span.
            o.first = static_cast<uint32_t>(pos_);
            o.count = static_cast<uint32_t>(o.length);
            pos_ += static_cast<size_t>(o.length) * size;
        } else {
            o.kind = Object::Kind::ObjectArray;
            // Here first is an index into entries_, not a byte offset.
            o.first = static_cast<uint32_t>(g_.entries_.size());
            // Element by element, or by runs of nulls; nulls are not stored, so a long run of
            // them costs nothing.
            int64_t index = 0;
            while (index < o.length) {
                size_t elementAt = pos_;
                int32_t run = -1;
                Value v = ReadRecordValue(0, true, &run);
                if (run >= 0) {
                    // An empty run is refused, and so is one past the declared length: at index 3
                    // of 5, a run of 2 fits and a run of 3 does not. The index is 64 bits wide, so
                    // the sum cannot overflow.
                    if (run < 1 || index + run > o.length) FailAt(elementAt, "a bad run of nulls in an array");
                    index += run;
                    continue;
                }
                // Each stored entry carries its own index, so a gap means nulls. An array of 5
                // read as a value, a run of 3 and a value keeps entries 0 and 4.
                if (v.kind != Value::Kind::Null) g_.entries_.push_back({static_cast<int32_t>(index), v});
                ++index;
            }
            // The entries of one array are contiguous, because no array can be read inside
            // another. The count is of stored entries and may be below length.
            o.count = static_cast<uint32_t>(g_.entries_.size() - o.first);
        }
        g_.objects_.push_back(o);
    }

    void BuildIndex() {
        auto& objects = g_.objects_;
        if (objects.empty()) return;
        // Held in 64 bits, because the span between two 32-bit ids can exceed 32 bits.
        int64_t lo = objects[0].id, hi = objects[0].id;
        for (const Object& o : objects) {
            lo = std::min<int64_t>(lo, o.id);
            hi = std::max<int64_t>(hi, o.id);
        }
        auto duplicate = [](int32_t id) { throw FormatError("object id " + std::to_string(id) + " is used twice"); };
        // The platform numbers objects from 1 and value types from -1 down, so ids are compact.
        if (hi - lo < static_cast<int64_t>(objects.size()) * 4 + 64) {
            g_.idBase_ = lo;
            // One slot per id in the range, -1 where none exists. The limit ties the table to the
            // number of objects: for 3 objects it is 3 * 4 + 64 = 76, so ids 1, 2 and 76 get 76
            // slots, while 1, 2 and 77 go to the sorted table.
            g_.dense_.assign(static_cast<size_t>(hi - lo + 1), -1);
            for (size_t i = 0; i < objects.size(); ++i) {
                int32_t& slot = g_.dense_[static_cast<size_t>(objects[i].id - lo)];
                // A slot already filled means two records claim one id, and a reference to it
                // would be ambiguous.
                if (slot >= 0) duplicate(objects[i].id);
                slot = static_cast<int32_t>(i);
            }
            return;
        }
        g_.sorted_.reserve(objects.size());
        for (size_t i = 0; i < objects.size(); ++i) g_.sorted_.emplace_back(objects[i].id, static_cast<uint32_t>(i));
        // Brings equal ids next to each other for the check below and gives Graph::Find the order
        // its binary search needs.
        std::sort(g_.sorted_.begin(), g_.sorted_.end());
        for (size_t i = 1; i < g_.sorted_.size(); ++i)
            if (g_.sorted_[i].first == g_.sorted_[i - 1].first) duplicate(g_.sorted_[i].first);
    }

    // Every reference must name an object; each one also keeps the object's index, so that
    // following it later needs no look-up.
    void CheckReferences() {
        auto check = [&](Value& v) {
            if (v.kind != Value::Kind::Reference) return;
            const Object* o = g_.Find(v.id);
            if (!o) throw FormatError("object " + std::to_string(v.id) + " is referenced but never defined");
            // For references, bits holds the target's position in objects_ from here on.
            v.bits = g_.IndexOf(*o);
        };
        for (Value& v : g_.values_) check(v);
        for (ArrayEntry& e : g_.entries_) check(e.value);
        // Also catches a stream without objects, where both tables are empty and the look-up finds
        // nothing.
        if (!g_.Find(g_.rootId)) throw FormatError("the root object " + std::to_string(g_.rootId) + " is not in the file");
    }

    std::span<const uint8_t> s_;
    size_t pos_ = 0;
    const ClassFilter& allow_;
    Graph& g_;
    // Objects whose record carried class metadata, for ClassWithId.
    std::unordered_map<int32_t, uint32_t> metadata_;
    // Most recent first; only the first recentCount_ entries are meaningful.
    std::pair<int32_t, uint32_t> recent_[2] = {};
    int recentCount_ = 0;
    std::unordered_set<int32_t> libraries_;
};

// The graph reads texts and primitive arrays from `stream`, so the buffer must stay alive and
// unchanged as long as the graph is used. Malformed input throws a FormatError and yields no
// graph.
Graph Read(std::span<const uint8_t> stream, const ClassFilter& allowClass) {
    Graph g;
    Parser(stream, allowClass, g).Run();
    return g;
}

// Reuses the tables of an earlier read. If this read throws, the graph holds whatever was read so
// far; the next call clears it first.
void ReadInto(std::span<const uint8_t> stream, const ClassFilter& allowClass, Graph& graph) {
    graph.Clear();
    Parser(stream, allowClass, graph).Run();
}

// Empties the tables but keeps their memory, which is what makes repeated reads into one graph
// cheap.
void Graph::Clear() {
    rootId = 0;
    stream_ = {};
    objects_.clear();
    classes_.clear();
    members_.clear();
    values_.clear();
    entries_.clear();
    idBase_ = 0;
    // Needed for correct look-ups too: Graph::Find prefers this table whenever it is not empty, so
    // leftovers would hide a new sorted_.
    dense_.clear();
    sorted_.clear();
}

// Bytes reserved by the tables, used or not. The stream belongs to the caller and is not counted.
size_t Graph::Capacity() const {
    return objects_.capacity() * sizeof(Object) + classes_.capacity() * sizeof(ClassInfo) +
           members_.capacity() * sizeof(Member) + values_.capacity() * sizeof(Value) +
           entries_.capacity() * sizeof(ArrayEntry) + dense_.capacity() * sizeof(int32_t) +
           sorted_.capacity() * sizeof(std::pair<int32_t, uint32_t>);
}

// --- Writer ----------------------------------------------------------------------------------

void Writer::LongLengthPrefixed(std::string_view s) {
    // The format's length stops below 2^31, the same bound that Parser::Text enforces.
    if (s.size() > static_cast<size_t>(std::numeric_limits<int32_t>::max()))
        throw std::length_error("nrbf: a string of 2 GiB or more");
    auto n = static_cast<uint32_t>(s.size());
    // Seven bits at a time, lowest first, with the high bit set while more follow: 300 becomes AC
    // 02. An empty string is the single byte 0.
    while (n >= 0x80) {
        Byte(static_cast<uint8_t>(n | 0x80));
        n >>= 7;
    }
    Byte(static_cast<uint8_t>(n));
    out_.append(s);
}

// Mirrors the reader: first the types of all members, then the extra information of those that
// have some. A library named here must have been written before.
void Writer::MemberTypes(std::span<const MemberDef> members) {
    for (const auto& m : members) Byte(static_cast<uint8_t>(m.type));
    for (const auto& m : members) {
        switch (m.type) {
            case BinaryType::Primitive:
            case BinaryType::PrimitiveArray: Byte(static_cast<uint8_t>(m.primitive)); break;
            case BinaryType::SystemClass: LengthPrefixed(m.className); break;
            case BinaryType::Class:
                LengthPrefixed(m.className);
                Int32(m.libraryId);
                break;
            default: break;
        }
    }
}

// Writes the fields in the order ReadHeader takes them: root id, header id, then version 1.0,
// which is the only one the reader accepts.
void Writer::Header(int32_t rootId) {
    Byte(static_cast<uint8_t>(RecordType::SerializedStreamHeader));
    Int32(rootId);
    Int32(-1);
    Int32(1);
    Int32(0);
}

void Writer::Library(int32_t id, std::string_view name) {
    Byte(static_cast<uint8_t>(RecordType::BinaryLibrary));
    Int32(id);
    LengthPrefixed(name);
}

// Writes the metadata only. The caller must follow it with one value per member, in the same
// order; objects that share the class can then name this id.
void Writer::ClassWithMembersAndTypes(int32_t id, std::string_view name, std::span<const MemberDef> members,
                                      int32_t libraryId) {
    Byte(static_cast<uint8_t>(RecordType::ClassWithMembersAndTypes));
    Int32(id);
    LengthPrefixed(name);
    Int32(static_cast<int32_t>(members.size()));
    for (const auto& m : members) LengthPrefixed(m.name);
    MemberTypes(members);
    Int32(libraryId);
}

// Like ClassWithMembersAndTypes but without the closing library id, which the reader does not
// expect for system classes.
void Writer::SystemClassWithMembersAndTypes(int32_t id, std::string_view name, std::span<const MemberDef> members) {
    Byte(static_cast<uint8_t>(RecordType::SystemClassWithMembersAndTypes));
    Int32(id);
    LengthPrefixed(name);
    Int32(static_cast<int32_t>(members.size()));
    for (const auto& m : members) LengthPrefixed(m.name);
    MemberTypes(members);
}





// Takes the shortest record for the run: 255 nulls need two bytes, 256 need five. A count of zero
// or less writes nothing, and runs above 1 belong only among array elements.
void Writer::Nulls(int32_t count) {
    if (count <= 0) return;
    if (count == 1) {
        Null();
    } else if (count < 256) {
        Byte(static_cast<uint8_t>(RecordType::ObjectNullMultiple256));
        Byte(static_cast<uint8_t>(count));
    } else {
        Byte(static_cast<uint8_t>(RecordType::ObjectNullMultiple));
        Int32(count);
    }
}

// Only the head of the array: `length` raw elements of the type's width must follow, with no
// record byte before each.
void Writer::ArraySinglePrimitive(int32_t id, int32_t length, PrimitiveType type) {
    Byte(static_cast<uint8_t>(RecordType::ArraySinglePrimitive));
    Int32(id);
    Int32(length);
    Byte(static_cast<uint8_t>(type));
}

// The elements follow as records, and the values and null runs together must cover exactly
// `length` positions, or the reader takes later records for elements.
void Writer::ClassArray(int32_t id, int32_t length, std::string_view className, int32_t libraryId) {
    Byte(static_cast<uint8_t>(RecordType::BinaryArray));
    Int32(id);
    Byte(0);  // single
    Int32(1);  // rank
    Int32(length);
    Byte(static_cast<uint8_t>(BinaryType::Class));
    LengthPrefixed(className);
    Int32(libraryId);
}

// Must be written last, as the reader stops at this byte and fails if the data ends without it.
void Writer::End() { Byte(static_cast<uint8_t>(RecordType::MessageEnd)); }

}  // namespace game::nrbf
