// The save file format: the platform's files load and dump exactly, the writer gives the
// platform's bytes back, members match by name, and damaged or hostile files fail cleanly.

#include "game/persistence/SaveFile.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <optional>
#include <random>
#include <span>

#include "tests/game/persistence/SaveFixtures.h"

namespace game {
namespace {

using nrbf::BinaryType;
using nrbf::FormatError;
using nrbf::PrimitiveType;
using MemberDef = nrbf::Writer::MemberDef;
using test::kProfileFixtures;
using test::ReadSaveFixture;

// Tests the save format from both ends: platform files are read and compared as JSON, values are
// written back and compared byte for byte, and hand-built or randomly damaged streams must fail
// with a FormatError or load consistently. Stream assembles bytes record by record and ErrorOf
// turns a refusal into its text. CanonicalDump and GraphDump each run one of the two readers, so
// that their results can be compared as text. The random tests use fixed seeds, which lets a
// failing round number be replayed.
constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
// The generic type's name carries the library of its argument, here the same "Lib" that Stream
// registers.
constexpr std::string_view kList = "System.Collections.Generic.List`1[[SaveData, Lib]]";

std::string FixtureName(std::string_view name, std::string_view ext) { return std::string(name) + std::string(ext); }

// A stream built record by record, for files the platform would never write.
struct Stream {
    std::string bytes;
    // Must stay declared after bytes: members are initialised in declaration order, and the writer
    // appends to that string.
    nrbf::Writer w{bytes};

    Stream() {
        // Root object id 1 and library id 2 are fixed here, so the streams below define their root
        // as object 1 and pass 2 as the library of their classes.
        w.Header(1);
        w.Library(2, "Lib");
    }
    // Copies the integer in the machine's own byte order, which matches the little-endian format
    // on little-endian hosts.
    void Raw32(int32_t v) { bytes.append(reinterpret_cast<const char*>(&v), 4); }
    void Byte(uint8_t b) { bytes.push_back(static_cast<char>(b)); }
    // GameData(1) with user -> `userId` (0: null) and itemsIngame -> `listId` (0: null).
    void Root(int32_t userId, int32_t listId) {
        // The list is a system class and so names no library, while UserData needs library id 2.
        const MemberDef defs[] = {{"user", BinaryType::Class, PrimitiveType::None, "UserData", 2},
                                  {"itemsIngame", BinaryType::SystemClass, PrimitiveType::None, kList}};
        w.ClassWithMembersAndTypes(1, "GameData", defs, 2);
        // Values carry no names of their own, so they have to follow the class record in the order
        // of defs. References may point to objects written later.
        userId ? w.Reference(userId) : w.Null();
        listId ? w.Reference(listId) : w.Null();
    }
    // Appends the end record, so call it once, after the last object. Cases that need a stream
    // without a proper end return bytes instead.
    std::string Done() {
        w.End();
        return bytes;
    }
};

// Only FormatError is turned into text; another exception escapes and fails the test. A file that
// loads gives "(loaded)", which matches none of the expected messages.
std::string ErrorOf(const std::string& bytes) {
    try {
        SaveFile::Read(bytes);
    } catch (const FormatError& e) {
        return e.what();
    }
    return "(loaded)";
}

TEST(SaveFile, ThePlatformsFilesLoadAndDumpExactlyTheirValues) {
    for (std::string_view name : kProfileFixtures) {
        auto data = SaveFile::Read(ReadSaveFixture(FixtureName(name, ".gd")));
        // The whole dump is compared as text, so key order and number formatting count as well as
        // the values.
        EXPECT_EQ(SaveJson::Dump(*data), ReadSaveFixture(FixtureName(name, ".gd.json"))) << name;
    }
    // A few values through the records themselves, beside the dump.
    auto plain = SaveFile::Read(ReadSaveFixture("plain.gd"));
    EXPECT_EQ(plain->user->level, 117);
    EXPECT_EQ(plain->user->Session(), 2284);
    // The kind is stored beside the ticks in the same 64-bit value, so it has to survive the read
    // separately.
    EXPECT_EQ(plain->user->TimeOnQuitSpinner().Kind(), engine::DateTimeKind::Local);
    ASSERT_EQ(plain->itemsIngame->size(), 3u);
    EXPECT_EQ(plain->itemsIngame->at(1)->id, "item_614");
    EXPECT_EQ(plain->itemsIngame->at(1)->unlockType, UnlockType::Gem);
}

TEST(SaveFile, AFileWhoseRootIsNotAProfileFails) {
    // Compares the full message, unlike the table of broken files below, which checks only how a
    // message starts.
    EXPECT_EQ(ErrorOf(ReadSaveFixture("root-not-profile.gd")), "the root object is a SaveData, not a GameData");
}

TEST(SaveFile, WritingTheValuesBackGivesThePlatformsBytes) {
    for (std::string_view name : kProfileFixtures) {
        std::string json = ReadSaveFixture(FixtureName(name, ".gd.json"));
        std::string written = SaveFile::Write(*SaveJson::Parse(json));
        // Checks the values first, for each fixture, by going from JSON to bytes and back to JSON.
        // The byte comparison below is stricter and covers fewer files.
        EXPECT_EQ(SaveJson::Dump(*SaveFile::Read(written)), json) << name;
        // The third file's list was edited after it was filled and shares one string between two
        // items; neither is part of the values, so only the first two come back byte for byte.
        if (name != "unicode-and-extremes") {
            EXPECT_EQ(written, ReadSaveFixture(FixtureName(name, ".gd"))) << name;
        }
    }
}

TEST(SaveFile, BytesAfterTheEndRecordAreIgnored) {
    // Puts the tail of another save, from its byte 1500 on, behind a complete one, as happens when
    // a short file overwrites a longer one without truncating it.
    std::string stale = ReadSaveFixture("plain.gd") + ReadSaveFixture("unicode-and-extremes.gd").substr(1500);
    EXPECT_EQ(SaveJson::Dump(*SaveFile::Read(stale)), ReadSaveFixture("plain.gd.json"));
}

TEST(SaveFile, MembersMatchByNameInAnyOrderUnderAnyLibrary) {
    Stream s;
    // Drops the header and library the constructor wrote, so that id 2 can be given another
    // library name. The writer goes on appending to the same string.
    s.bytes.clear();
    s.w.Header(1);
    s.w.Library(2, "Some.Other.Library, Version=9.9.9.9");
    // The list comes before the user, with an unknown integer between them. Its value 7 must still
    // be consumed, or the reference after it would be read from the wrong place.
    const MemberDef root[] = {
        {"itemsIngame", BinaryType::SystemClass, PrimitiveType::None, "System.Collections.Generic.List`1[[SaveData, Some.Other.Library]]"},
        {"addedLater", BinaryType::Primitive, PrimitiveType::Int32},
        {"user", BinaryType::Class, PrimitiveType::None, "UserData", 2},
    };
    s.w.ClassWithMembersAndTypes(1, "GameData", root, 2);
    s.w.Reference(4);
    s.w.Int32(7);
    s.w.Reference(3);
    // The formatter prefixes a base class's private field with the class name and a plus sign, so
    // the reader has to match "UserAnalysic+session" as a whole.
    const MemberDef user[] = {
        {"coin", BinaryType::Primitive, PrimitiveType::Int32},
        {"newText", BinaryType::String},
        {"level", BinaryType::Primitive, PrimitiveType::Int32},
        {"UserAnalysic+session", BinaryType::Primitive, PrimitiveType::Int32},
    };
    s.w.ClassWithMembersAndTypes(3, "UserData", user, 2);
    s.w.Int32(250);
    s.w.String(5, "ignored");
    s.w.Int32(12);
    s.w.Int32(3);
    // The size arrives before the array, so the two can be checked against each other only after
    // both are known.
    const MemberDef list[] = {
        {"_size", BinaryType::Primitive, PrimitiveType::Int32},
        {"_items", BinaryType::Class, PrimitiveType::None, "SaveData[]", 2},
    };
    s.w.SystemClassWithMembersAndTypes(4, "System.Collections.Generic.List`1[[SaveData, Some.Other.Library]]", list);
    // Three items in an array of four: the last slot is spare capacity and must not show up in the
    // loaded list.
    s.w.Int32(3);
    s.w.Reference(6);
    s.w.ClassArray(6, 4, "SaveData", 2);
    // Object 7 is defined only after the array, so both slots naming it are forward references
    // that must end up as the same record.
    s.w.Reference(7);
    s.w.Null();
    s.w.Reference(7);
    s.w.Null();
    const MemberDef item[] = {
        {"unlockPay", BinaryType::Primitive, PrimitiveType::Int32},
        {"id", BinaryType::String},
    };
    s.w.ClassWithMembersAndTypes(7, "SaveData", item, 2);
    s.w.Int32(2);
    s.w.String(8, "item_x");

    auto data = SaveFile::Read(s.Done());
    ASSERT_TRUE(data->user);
    EXPECT_EQ(data->user->totalCoin(), 250);
    EXPECT_EQ(data->user->level, 12);
    EXPECT_EQ(data->user->Session(), 3);
    EXPECT_EQ(data->user->CurrentTempBrick(), -1) << "a member the file lacks keeps its default";
    EXPECT_EQ(data->user->isGiftOpened, std::vector<bool>(3, false));
    ASSERT_EQ(data->itemsIngame->size(), 3u);
    const auto& items = *data->itemsIngame;
    ASSERT_TRUE(items[0]);
    EXPECT_EQ(items[0]->id, "item_x");
    EXPECT_EQ(items[0]->unlockPay, 2);
    // The item record lacks this member, so 1 is the default of SaveData and not a value from the
    // file.
    EXPECT_EQ(items[0]->unlockPrice, 1);
    EXPECT_EQ(items[1], nullptr);
    EXPECT_EQ(items[2], items[0]) << "one object in two slots stays one record";
}

TEST(SaveFile, HostileOrBrokenFilesFailWithAClearMessage) {
    // A member of type Object accepts a record of whatever class, which the foreign-class and
    // nesting cases below rely on.
    const MemberDef oneObject[] = {{"next", BinaryType::Object}};
    struct Case {
        const char* what;
        std::function<std::string()> build;
        const char* message;  // the start of the error
    };
    const Case cases[] = {
        {"an empty file", [] { return std::string(); }, "the file ends inside the stream header"},
        {"not a stream", [] { return std::string("PK\3\4 a zip"); }, "not a binary-formatter stream"},
        {"another format version",
         [] {
             Stream s;
             // The major version starts at byte 9, after one byte of record type and two four-byte
             // ids.
             s.bytes[9] = 2;
             return s.Done();
         },
         "an unsupported format version 2.0"},
        {"a class outside the save graph",
         [&] {
             Stream s;
             s.w.ClassWithMembersAndTypes(1, "System.Diagnostics.Process", oneObject, 2);
             s.w.Null();
             return s.Done();
         },
         "class 'System.Diagnostics.Process' does not belong in this file"},
        {"a remoting call",
         [] {
             Stream s;
             s.Byte(21);
             return s.Done();
         },
         "a MethodCall record where an object was expected"},
        {"a reference to nothing",
         [] {
             Stream s;
             // Forward references are legal, so a missing object can be reported only once the
             // rest of the stream has been read.
             s.Root(99, 0);
             return s.Done();
         },
         "object 99 is referenced but never defined"},
        {"an id used twice",
         [] {
             Stream s;
             s.Root(0, 0);
             // Nothing refers to these strings, yet their ids are still checked for duplicates.
             s.w.String(3, "a");
             s.w.String(3, "b");
             return s.Done();
         },
         "object id 3 is used twice"},
        {"an undefined library",
         [] {
             Stream s;
             s.w.ClassWithMembersAndTypes(1, "GameData", {}, 9);
             return s.Done();
         },
         "library 9 is not defined"},
        {"a class reused from an object that has none",
         [] {
             Stream s;
             s.w.ClassWithId(1, 77);
             return s.Done();
         },
         "object 1 reuses the class of object 77, which has none"},
        {"a class reused from object 0 before any class",
         [] {
             Stream s;
             // Zero gets its own case beside 77, because a lookup that starts out zeroed could
             // take it for a class already seen.
             s.w.ClassWithId(1, 0);
             return s.Done();
         },
         "object 1 reuses the class of object 0, which has none"},
        {"a string longer than the file",
         [] {
             Stream s;
             s.Root(0, 0);
             s.w.String(3, "abcdefgh");
             // Cuts off the last four characters while the length prefix still says 8. Returning
             // bytes without the end record keeps that record from filling part of the gap.
             s.bytes.resize(s.bytes.size() - 4);
             return s.bytes;
         },
         "the length of a string (8 bytes) runs past the end of the file"},
        {"a class with two billion members",
         [] {
             Stream s;
             // Spells the class record out by hand, since the writer takes its member count from
             // the definitions it is given: record type, object id, name length 8, name, then the
             // count.
             s.Byte(5);
             s.Raw32(1);
             s.Byte(8);
             s.bytes += "GameData";
             s.Raw32(kMax);
             return s.Done();
         },
         "class GameData declares 2147483647 members, more than the file has room for"},
        {"a primitive array longer than the file",
         [] {
             Stream s;
             s.Root(0, 0);
             // A Boolean takes one byte, so this count asks for 2147483647 bytes and must be
             // refused by comparing it with what is left of the file.
             s.w.ArraySinglePrimitive(3, kMax, PrimitiveType::Boolean);
             return s.Done();
         },
         "an array of 2147483647 Boolean values runs past the end of the file"},
        {"a list of two billion null items in a few bytes",
         [] {
             Stream s;
             s.Root(0, 4);
             const MemberDef list[] = {{"_items", BinaryType::Class, PrimitiveType::None, "SaveData[]", 2},
                                       {"_size", BinaryType::Primitive, PrimitiveType::Int32}};
             s.w.SystemClassWithMembersAndTypes(4, kList, list);
             s.w.Reference(5);
             s.w.Int32(kMax);
             s.w.ClassArray(5, kMax, "SaveData", 2);
             // One short record fills the whole array, so size, array length and null run agree
             // with one another. Only a comparison with the size of the file can refuse this list.
             s.w.Nulls(kMax);
             return s.Done();
         },
         "the item list claims 2147483647 items in a file of"},
        {"a list larger than its array",
         [] {
             Stream s;
             s.Root(0, 4);
             const MemberDef list[] = {{"_items", BinaryType::Class, PrimitiveType::None, "SaveData[]", 2},
                                       {"_size", BinaryType::Primitive, PrimitiveType::Int32}};
             s.w.SystemClassWithMembersAndTypes(4, kList, list);
             s.w.Reference(5);
             s.w.Int32(5);
             s.w.ClassArray(5, 4, "SaveData", 2);
             // The nulls fill the four slots exactly, which leaves the size of 5 as the only thing
             // wrong.
             s.w.Nulls(4);
             return s.Done();
         },
         "the item list holds 5 items in an array of 4"},
        {"a run of nulls past its array",
         [] {
             Stream s;
             s.Root(0, 0);
             s.w.ClassArray(3, 4, "SaveData", 2);
             s.w.Nulls(5);
             return s.Done();
         },
         "a bad run of nulls in an array"},
        {"a run of nulls as a member",
         [] {
             Stream s;
             s.Root(3, 0);
             const MemberDef user[] = {{"id", BinaryType::String}};
             s.w.ClassWithMembersAndTypes(3, "UserData", user, 2);
             // A single null is a valid member value, as Root shows, but a counted run is accepted
             // only inside an array.
             s.w.Nulls(2);
             return s.Done();
         },
         "a run of nulls outside an array"},
        {"inline records nested without end",
         [&] {
             Stream s;
             const MemberDef root[] = {{"user", BinaryType::Object}};
             s.w.ClassWithMembersAndTypes(1, "GameData", root, 2);
             s.w.ClassWithMembersAndTypes(-2, "UnlockType", oneObject, 2);
             // Each record reuses the class of -2 and sits in the "next" member of the one before.
             // Ids -3 to -49 make 47 of them, well past the limit of 32.
             for (int depth = 3; depth < 50; ++depth) s.w.ClassWithId(-depth, -2);
             s.w.Null();
             return s.Done();
         },
         "records nested more than 32 deep"},
        {"a member of another type",
         [] {
             Stream s;
             s.Root(3, 0);
             // The value 5 would fit in 32 bits, but the declared type must match exactly; nothing
             // is narrowed.
             const MemberDef user[] = {{"level", BinaryType::Primitive, PrimitiveType::Int64}};
             s.w.ClassWithMembersAndTypes(3, "UserData", user, 2);
             s.w.Int64(5);
             return s.Done();
         },
         "UserData.level holds an Int64, not an Int32"},
        {"an object of another class",
         [] {
             Stream s;
             s.Root(3, 0);
             // SaveData is a class the file may contain, so the refusal has to come from the type
             // of the user member and not from the list of known names.
             s.w.ClassWithMembersAndTypes(3, "SaveData", {}, 2);
             return s.Done();
         },
         "GameData.user holds a SaveData, not a UserData"},
        {"a date-time past the year 9999",
         [] {
             Stream s;
             s.Root(3, 0);
             const MemberDef user[] = {{"UserAnalysic+timeOnQuitSpinner", BinaryType::Primitive, PrimitiveType::DateTime}};
             s.w.ClassWithMembersAndTypes(3, "UserData", user, 2);
             // The top two bits, which hold the kind, are clear and the 62 tick bits are all ones:
             // about 4.6e18 ticks, where the year 9999 ends near 3.2e18.
             s.w.DateTime(0x3FFF'FFFF'FFFF'FFFFull);
             return s.Done();
         },
         "UserData.UserAnalysic+timeOnQuitSpinner holds a date-time out of range"},
        {"no end record", [] { return ReadSaveFixture("plain.gd").substr(0, 2033); },
         "the file ends inside a record type"},
    };
    // The builder runs again when a failure is printed, so each one must give the same bytes on
    // repeated calls.
    for (const auto& c : cases) EXPECT_TRUE(ErrorOf(c.build()).starts_with(c.message)) << c.what << ": " << ErrorOf(c.build());
}

TEST(SaveFile, AFileCutShortAtAnyByteFailsCleanly) {
    for (std::string_view name : kProfileFixtures) {
        std::string bytes = ReadSaveFixture(FixtureName(name, ".gd"));
        // Covers each proper prefix, from the empty one to the file less its last byte. This works
        // only while the fixtures end right at their end record, because bytes behind it are
        // ignored.
        for (size_t n = 0; n < bytes.size(); ++n)
            EXPECT_THROW(SaveFile::Read(std::string_view(bytes).substr(0, n)), FormatError) << name << " cut at " << n;
        // Shows that the failures above come from the cut and not from the fixture itself.
        EXPECT_NO_THROW(SaveFile::Read(bytes)) << name;
    }
}

// Every mutated file either fails with a FormatError or loads; one that loads survives a
// write and a read unchanged. Anything else (another exception, a sanitizer report) is a fault.
TEST(SaveFile, RandomDamageNeverGetsPastTheReader) {
    std::vector<std::string> seeds;
    for (std::string_view name : kProfileFixtures) seeds.push_back(ReadSaveFixture(FixtureName(name, ".gd")));
    std::mt19937 rng(20260717);
    // Gives an index from 0 to n - 1, so n must not be 0: the unsigned subtraction would wrap. The
    // edit loop therefore stops once bytes is empty.
    auto pick = [&](size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(rng); };
    static constexpr uint8_t kSpecial[] = {0x00, 0x01, 0x7F, 0x80, 0xFF, 0x0A, 0x0B, 0x0D, 0x0E, 0x09};
    int loaded = 0, refused = 0;
    for (int round = 0; round < 4000; ++round) {
        std::string bytes = seeds[round % seeds.size()];
        for (int edits = 1 + static_cast<int>(pick(4)); edits > 0 && !bytes.empty(); --edits) {
            size_t at = pick(bytes.size());
            switch (pick(5)) {
                case 0: bytes[at] = static_cast<char>(bytes[at] ^ (1 << pick(8))); break;
                case 1: bytes[at] = static_cast<char>(kSpecial[pick(std::size(kSpecial))]); break;
                case 2: bytes.insert(at, 1, static_cast<char>(pick(256))); break;
                // The count may reach past the end; std::string::erase then removes only what is
                // there.
                case 3: bytes.erase(at, 1 + pick(8)); break;
                // Copies 1 to 16 bytes from elsewhere in the same file, which can repeat pieces of
                // valid records and not just add noise.
                default: bytes.insert(at, bytes.substr(pick(bytes.size()), 1 + pick(16))); break;
            }
        }
        try {
            auto data = SaveFile::Read(bytes);
            ++loaded;
            std::string dump = SaveJson::Dump(*data);
            // Compares dumps and not bytes, because a damaged file may hold the same values in a
            // layout the writer would not produce.
            EXPECT_EQ(SaveJson::Dump(*SaveFile::Read(SaveFile::Write(*data))), dump) << "round " << round;
        } catch (const FormatError&) {
            ++refused;
        }
    }
    // Both paths must have been taken for the test to mean anything.
    EXPECT_GT(loaded, 200);
    EXPECT_GT(refused, 200);
}

// The one-pass reader of the game's own layout and the general reader agree on every file the
// one-pass reader takes: the platform's files, every shape the writer can give, and damaged
// copies of them (which it must either decline or read to the same values).
std::optional<std::string> CanonicalDump(std::string_view bytes) {
    // An empty result means the reader declined the layout, which is not an error. The span only
    // views the caller's bytes, without a copy.
    auto data = SaveFile::ReadCanonical(std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
    if (!data) return std::nullopt;
    return SaveJson::Dump(*data);
}

std::string GraphDump(std::string_view bytes) {
    // Reports a bad file by throwing FormatError, where CanonicalDump returns nullopt; callers
    // that pass damaged bytes have to catch it.
    return SaveJson::Dump(*SaveFile::ReadGraph(std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size())));
}

TEST(SaveFile, TheOnePassReaderTakesWhatTheWriterAndThePlatformWriteAlike) {
    for (std::string_view name : kProfileFixtures) {
        const std::string bytes = ReadSaveFixture(FixtureName(name, ".gd"));
        // An empty optional never equals a string, so declining a platform file fails here just as
        // a wrong value does.
        EXPECT_EQ(CanonicalDump(bytes), ReadSaveFixture(FixtureName(name, ".gd.json"))) << name;
    }
    EXPECT_EQ(CanonicalDump(ReadSaveFixture("root-not-profile.gd")), std::nullopt);

    // Shapes: no profile, no list, null and repeated slots, null and long and broken strings,
    // no gifts, and list sizes around the capacity steps.
    std::vector<GameData> shapes(8);
    shapes[0].user = nullptr;
    shapes[1].itemsIngame.reset();
    shapes[2].user->isGiftOpened.reset();
    // Lengths above 127 need more than one prefix byte: 300 is 2 * 128 + 44, written as 0xAC 0x02.
    shapes[2].user->name = std::string(300, 'n');
    // A valid two-byte character followed by two bytes that cannot occur in UTF-8; both readers
    // must still give the same dump as the original value.
    shapes[2].user->email = "caf\xC3\xA9 \xFF\xFE";
    shapes[2].user->id.reset();
    for (int count : {0, 1, 4, 5, 17}) {
        GameData& d = shapes[3 + static_cast<size_t>(std::min(count, 4))];
        for (int i = 0; i < count; ++i) {
            auto item = std::make_shared<SaveData>(i, "id" + std::to_string(i), i % 2 ? std::string(200, 'x') : "");
            item->description.reset();
            // Multiples of 3 get All and the others Ads, so the enum value changes within one
            // list.
            item->unlockType = i % 3 ? UnlockType::Ads : UnlockType::All;
            item->count = -i;
            // The third slot becomes null, which puts a gap between real items.
            d.itemsIngame->push_back(i == 2 ? nullptr : std::move(item));
        }
    }
    shapes[7].itemsIngame->push_back(nullptr);
    for (size_t i = 0; i < shapes.size(); ++i) {
        const std::string written = SaveFile::Write(shapes[i]);
        const auto dump = CanonicalDump(written);
        // Stops the test on a declined shape, since the lines below dereference the optional.
        ASSERT_TRUE(dump) << "shape " << i;
        EXPECT_EQ(*dump, GraphDump(written)) << "shape " << i;
        // Works on a copy, so the adjustment for a missing list does not touch the shape itself.
        GameData expected = shapes[i];
        if (!expected.itemsIngame) expected.itemsIngame.emplace();  // a null list reads as an empty one
        EXPECT_EQ(*dump, SaveJson::Dump(expected)) << "shape " << i;
    }
}

TEST(SaveFile, TheOnePassReaderDeclinesOrAgreesOnDamagedFiles) {
    std::vector<std::string> seeds;
    for (std::string_view name : kProfileFixtures) seeds.push_back(ReadSaveFixture(FixtureName(name, ".gd")));
    GameData many;
    for (int i = 0; i < 40; ++i) many.itemsIngame->push_back(std::make_shared<SaveData>(i, "item" + std::to_string(i), ""));
    // Adds a file from the game's own writer to the platform's, so the damage reaches a longer
    // list too.
    seeds.push_back(SaveFile::Write(many));
    std::mt19937 rng(20270102);
    auto pick = [&](size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(rng); };
    int taken = 0, declined = 0;
    for (int round = 0; round < 12000; ++round) {
        std::string bytes = seeds[round % seeds.size()];
        for (int edits = 1 + static_cast<int>(pick(3)); edits > 0 && !bytes.empty(); --edits) {
            size_t at = pick(bytes.size());
            switch (pick(3)) {
                case 0: bytes[at] = static_cast<char>(bytes[at] ^ (1 << pick(8))); break;
                case 1: bytes[at] = static_cast<char>(pick(256)); break;
                default: bytes.erase(at, 1 + pick(4)); break;
            }
        }
        // A declined file needs no further check, whatever the general reader would make of it.
        // Only a file that was taken has to match.
        const auto dump = CanonicalDump(bytes);
        if (!dump) {
            ++declined;
            continue;
        }
        ++taken;
        std::string general;
        try {
            general = GraphDump(bytes);
        } catch (const FormatError& e) {
            // Taking a file that the general reader refuses is a failure in its own right. The
            // loop goes on, so one run can report several such rounds.
            ADD_FAILURE() << "round " << round << ": taken by the one-pass reader, refused by the general one: " << e.what();
            continue;
        }
        EXPECT_EQ(*dump, general) << "round " << round;
    }
    // Both ways must have been taken for the test to mean anything.
    EXPECT_GT(taken, 300);
    EXPECT_GT(declined, 3000);
}

TEST(SaveJson, BadValuesAreRefusedNamingTheKey) {
    // The numbers sit just outside their ranges or have the wrong form: 2147483648 is one more
    // than a 32-bit integer holds, 1e39 is beyond a float's maximum of about 3.4e38, and the
    // date-time kinds end at 2. Unlike the binary reader, which skips members it does not know,
    // the JSON parser refuses an unknown key.
    const std::pair<const char*, const char*> cases[] = {
        {"[]", "the document: expected an object"},
        {"{\"user\":{\"level\":1.5}}", "user.level: expected a 32-bit integer"},
        {"{\"user\":{\"level\":2147483648}}", "user.level: expected a 32-bit integer"},
        {"{\"user\":{\"_scaleCoin\":1e39}}", "user._scaleCoin: expected a number"},
        {"{\"user\":{\"timeOnQuitSpinnerKind\":3}}", "user.timeOnQuitSpinnerKind: expected 0 (unspecified)"},
        {"{\"user\":{\"timeOnQuitSpinnerTicks\":-1}}", "user.timeOnQuitSpinnerTicks: expected ticks"},
        {"{\"user\":{\"coins\":1}}", "unknown key user.coins"},
        {"{\"itemsIngame\":[{\"unlockType\":\"Gem\"}]}", "itemsIngame[0].unlockType: expected a 32-bit integer"},
        {"{\"user\":", "not valid JSON"},
    };
    for (auto [json, message] : cases) {
        try {
            SaveJson::Parse(json);
            // Reached only when Parse returns normally, so a value accepted by mistake is reported
            // together with its JSON.
            ADD_FAILURE() << json << " was accepted";
        } catch (const std::invalid_argument& e) {
            EXPECT_TRUE(std::string_view(e.what()).starts_with(message)) << json << ": " << e.what();
        }
    }
}

}  // namespace
}  // namespace game
