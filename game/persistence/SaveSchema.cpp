// The member tables of UserData and SaveData, and the UTF-8 repair used on strings read from files.

#include "game/persistence/SaveSchema.h"

#include <algorithm>
#include <array>

namespace game {

namespace {

using FT = FieldType;
using FO = FieldOwner;

}  // namespace

// The tables are built inside SaveSchema's functions: it is the records' friend, so it may
// name their private fields.
std::span<const UserField> SaveSchema::UserFields() {
    // clang-format off
    static const std::array<UserField, 42> kUserFields = {{
    {"id",                       "id",                                    FT::String,    FO::UserBase,     false, &UserData::id},
    {"email",                    "email",                                 FT::String,    FO::UserBase,     false, &UserData::email},
    {"name",                     "name",                                  FT::String,    FO::UserBase,     false, &UserData::name},
    {"versionInstall",           "UserAnalysic+versionInstall",           FT::Int32,     FO::UserAnalysic, true,  &UserAnalysic::versionInstall},
    {"versionCurrent",           "UserAnalysic+versionCurrent",           FT::Int32,     FO::UserAnalysic, true,  &UserAnalysic::versionCurrent},
    {"session",                  "UserAnalysic+session",                  FT::Int32,     FO::UserAnalysic, true,  &UserAnalysic::session},
    {"totalPlay",                "UserAnalysic+totalPlay",                FT::Int64,     FO::UserAnalysic, true,  &UserAnalysic::totalPlay},
    {"totalWin",                 "UserAnalysic+totalWin",                 FT::Int32,     FO::UserAnalysic, true,  &UserAnalysic::totalWin},
    {"winStreak",                "UserAnalysic+winStreak",                FT::Int32,     FO::UserAnalysic, true,  &UserAnalysic::winStreak},
    {"loseStreak",               "UserAnalysic+loseStreak",               FT::Int32,     FO::UserAnalysic, true,  &UserAnalysic::loseStreak},
    {"totalTimePlay",            "UserAnalysic+totalTimePlay",            FT::Int64,     FO::UserAnalysic, true,  &UserAnalysic::totalTimePlay},
    {"totalAdInterstitial",      "UserAnalysic+totalAdInterstitial",      FT::Int64,     FO::UserAnalysic, true,  &UserAnalysic::totalAdInterstitial},
    {"totalAdRewarded",          "UserAnalysic+totalAdRewarded",          FT::Int64,     FO::UserAnalysic, true,  &UserAnalysic::totalAdRewarded},
    {"abTesting",                "UserAnalysic+abTesting",                FT::String,    FO::UserAnalysic, true,  &UserAnalysic::abTesting},
    {"source",                   "UserAnalysic+source",                   FT::String,    FO::UserAnalysic, true,  &UserAnalysic::source},
    {"totalSpinTime",            "UserAnalysic+totalSpinTime",            FT::Int32,     FO::UserAnalysic, true,  &UserAnalysic::totalSpinTime},
    {"remainSpinTime",           "UserAnalysic+remainSpinTime",           FT::Int32,     FO::UserAnalysic, true,  &UserAnalysic::remainSpinTime},
    {"timeOnQuitSpinner",        "UserAnalysic+timeOnQuitSpinner",        FT::DateTime,  FO::UserAnalysic, true,  &UserAnalysic::timeOnQuitSpinner},
    {"isGiftOpenedString",       "UserAnalysic+isGiftOpenedString",       FT::String,    FO::UserAnalysic, true,  &UserAnalysic::isGiftOpenedString},
    {"isGiftOpened",             "isGiftOpened",                          FT::BoolArray, FO::UserAnalysic, false, &UserAnalysic::isGiftOpened},
    {"currentTempSkinIndex",     "UserAnalysic+currentTempSkinIndex",     FT::Int32,     FO::UserAnalysic, true,  &UserAnalysic::currentTempSkinIndex},
    {"currentTempBooster",       "UserAnalysic+currentTempBooster",       FT::Int32,     FO::UserAnalysic, true,  &UserAnalysic::currentTempBooster},
    {"currentTempBrick",         "UserAnalysic+currentTempBrick",         FT::Int32,     FO::UserAnalysic, true,  &UserAnalysic::currentTempBrick},
    {"didShownGDPRConsent",      "didShownGDPRConsent",                   FT::Bool,      FO::UserData,     false, &UserData::didShownGDPRConsent},
    {"level",                    "level",                                 FT::Int32,     FO::UserData,     false, &UserData::level},
    {"lastTimeUpdate",           "lastTimeUpdate",                        FT::String,    FO::UserData,     true,  &UserData::lastTimeUpdate},
    {"fistTimeOpen",             "fistTimeOpen",                          FT::String,    FO::UserData,     true,  &UserData::fistTimeOpen},
    {"_isRemovedAds",            "_isRemovedAds",                         FT::Bool,      FO::UserData,     true,  &UserData::_isRemovedAds},
    {"_isVip",                   "_isVip",                                FT::Bool,      FO::UserData,     false, &UserData::_isVip},
    {"_scaleCoin",               "_scaleCoin",                            FT::Single,    FO::UserData,     true,  &UserData::_scaleCoin},
    {"_limitedDateTime",         "_limitedDateTime",                      FT::Int64,     FO::UserData,     true,  &UserData::_limitedDateTime},
    {"limitedPassTimeCountDown", "limitedPassTimeCountDown",              FT::Double,    FO::UserData,     false, &UserData::limitedPassTimeCountDown},
    {"coin",                     "coin",                                  FT::Int32,     FO::UserData,     true,  &UserData::coin},
    {"totalCoinEarn",            "totalCoinEarn",                         FT::Int32,     FO::UserData,     false, &UserData::totalCoinEarn},
    {"totalCoinSpend",           "totalCoinSpend",                        FT::Int32,     FO::UserData,     false, &UserData::totalCoinSpend},
    {"diamond",                  "diamond",                               FT::Int32,     FO::UserData,     true,  &UserData::diamond},
    {"totalDiamondEarn",         "totalDiamondEarn",                      FT::Int32,     FO::UserData,     false, &UserData::totalDiamondEarn},
    {"totalDiamondSpend",        "totalDiamondSpend",                     FT::Int32,     FO::UserData,     false, &UserData::totalDiamondSpend},
    {"star",                     "star",                                  FT::Int32,     FO::UserData,     true,  &UserData::star},
    {"totalStarEarn",            "totalStarEarn",                         FT::Int32,     FO::UserData,     false, &UserData::totalStarEarn},
    {"totalStarSpend",           "totalStarSpend",                        FT::Int32,     FO::UserData,     false, &UserData::totalStarSpend},
    {"totalPurchased",           "totalPurchased",                        FT::Int32,     FO::UserData,     true,  &UserData::totalPurchased},
    }};
    // clang-format on
    return kUserFields;
}

// The table is built on the first call and lives until the program ends, so the span stays valid
// for callers that keep it. The FieldType in each row is written by hand while the variant's
// alternative follows from the member pointer, and nothing compares the two, so they must be
// changed together. The array size must equal the number of rows: an extra row fails to compile,
// but a missing one leaves a blank row at the end with an empty name and a null member pointer.
std::span<const SaveField> SaveSchema::SaveFields() {
    // clang-format off
    static const std::array<SaveField, 11> kSaveFields = {{
    {"name",        FT::String, &SaveData::name},
    {"id",          FT::String, &SaveData::id},
    {"index",       FT::Int32,  &SaveData::index},
    {"description", FT::String, &SaveData::description},
    {"unlockType",  FT::Enum,   &SaveData::unlockType},
    {"unlockPrice", FT::Int32,  &SaveData::unlockPrice},
    {"isUnlocked",  FT::Bool,   &SaveData::isUnlocked},
    {"isSelected",  FT::Bool,   &SaveData::isSelected},
    {"count",       FT::Int32,  &SaveData::count},
    {"countHit",    FT::Int32,  &SaveData::countHit},
    {"unlockPay",   FT::Int32,  &SaveData::unlockPay},
    }};
    // clang-format on
    return kSaveFields;
}

// The platform's formatter writes a class's own fields, then the public and protected fields
// of its bases (nearest base first), then the private fields of each base (nearest first),
// which it names "Base+field".
std::span<const UserField* const> SaveSchema::UserFileOrder() {
    // Computed once, by a lambda called on the spot. The entries point into the static table of
    // UserFields, which never moves, so they stay valid as long as the program runs. The 42 here
    // must follow the row count there: a smaller array would be written past its end, a larger one
    // would end in null pointers.
    static const std::array<const UserField*, 42> kOrder = [] {
        std::array<const UserField*, 42> order{};
        size_t n = 0;
        // Appends the rows of one owner, in table order, to the next free slots. For UserData the
        // private flag is ignored, because the class's own fields come out together whatever their
        // access; for the bases it splits the rows into two passes. Protected fields carry
        // isPrivate = false and so travel with the public ones.
        auto take = [&](FieldOwner owner, bool wantPrivate) {
            // The loop variable must stay a reference: the address stored is that of the table's
            // own row, and a copy would be gone after the iteration. Since rows are taken in table
            // order, moving a row in UserFields can also move it in the file.
            for (const auto& f : UserFields())
                if (f.owner == owner && (owner == FieldOwner::UserData || f.isPrivate == wantPrivate)) order[n++] = &f;
        };
        // With the present table this fills slots 0 to 18 with the 19 UserData rows. Then
        // isGiftOpened takes slot 19, id, email and name take 20 to 22, and the 19 private
        // UserAnalysic rows take 23 to 41.
        take(FieldOwner::UserData, false);
        take(FieldOwner::UserAnalysic, false);
        take(FieldOwner::UserBase, false);
        take(FieldOwner::UserAnalysic, true);
        // Adds nothing at present, as the three UserBase rows are all public. It holds the place
        // where a private field of that base would belong.
        take(FieldOwner::UserBase, true);
        return order;
    }();
    return kOrder;
}

// Works by length, so embedded zero bytes are kept, and well-formed text comes back byte for byte
// the same. Otherwise each turn of the loop copies one character or replaces one ill-formed piece.
std::string ValidUtf8(std::string_view text) {
    // Plain ASCII, and empty text, needs no decoding and is copied whole. The cast matters where
    // char is signed: there a byte such as 0xC3 is negative and would pass for ASCII.
    if (std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
        return std::string(text);
    std::string out;
    // Only a first estimate: one bad byte becomes three, so the result can outgrow the input and
    // the string then reallocates.
    out.reserve(text.size());
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    size_t n = text.size(), i = 0;
    // Each turn moves i forward by at least one byte, because good starts at 1, so the loop ends
    // on any input.
    while (i < n) {
        unsigned char c = p[i];
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
            ++i;
            continue;
        }
        // Length and the allowed range of the second byte (no overlongs, no surrogates, nothing past U+10FFFF).
        int len = 0;
        // These bounds apply to the second byte only; any later byte may be anything from 0x80 to
        // 0xBF. A length left at 0 marks a byte that can't start a sequence: a stray continuation
        // byte (0x80 to 0xBF), 0xC0, 0xC1, or 0xF5 and above.
        unsigned char lo = 0x80, hi = 0xBF;
        // The narrowed cases come from the values they would encode. E0 followed by less than A0
        // would be below U+0800, which fits two bytes; ED followed by A0 or more would be a
        // surrogate from U+D800; F0 followed by less than 90 would be below U+10000; F4 8F BF BF
        // is exactly U+10FFFF.
        if (c >= 0xC2 && c <= 0xDF) len = 2;
        else if (c == 0xE0) len = 3, lo = 0xA0;
        else if (c >= 0xE1 && c <= 0xEC) len = 3;
        else if (c == 0xED) len = 3, hi = 0x9F;
        else if (c >= 0xEE && c <= 0xEF) len = 3;
        else if (c == 0xF0) len = 4, lo = 0x90;
        else if (c >= 0xF1 && c <= 0xF3) len = 4;
        else if (c == 0xF4) len = 4, hi = 0x8F;
        size_t good = 1;  // bytes of the longest well-formed prefix: replaced by one U+FFFD
        if (len > 0) {
            // The test against n stops at the end of the text, so a cut-off sequence is never read
            // past its last byte. E2 82 at the very end leaves good at 2, and both bytes become a
            // single U+FFFD.
            for (; good < static_cast<size_t>(len) && i + good < n; ++good) {
                unsigned char b = p[i + good];
                unsigned char bl = good == 1 ? lo : 0x80, bh = good == 1 ? hi : 0xBF;
                // The offending byte isn't counted in good, so the next turn reads it afresh as a
                // possible start. In E2 41 the E2 is replaced and the letter A survives.
                if (b < bl || b > bh) break;
            }
            // Only a complete sequence is copied; a shorter prefix falls through to the
            // replacement below.
            if (good == static_cast<size_t>(len)) {
                out.append(reinterpret_cast<const char*>(p + i), good);
                i += good;
                continue;
            }
        }
        // The three bytes are U+FFFD in UTF-8. An encoded surrogate such as ED A0 80 gives three
        // of them: A0 is out of range after ED, so good stays 1, and then A0 and 80 each fail as
        // start bytes.
        out += "\xEF\xBF\xBD";
        i += good;
    }
    return out;
}

}  // namespace game
