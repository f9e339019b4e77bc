// Language loading, key look-up and label refresh.
#include "game/ui/Localization.h"

#include <algorithm>

#include "engine/assets/Resources.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/platform/Preferences.h"
#include "game/ui/TextFormat.h"

namespace game {

using engine::Debug;
using engine::Preferences;

namespace {
// Codes come from the preference store: only plain language tags name a file.
bool SafeCode(const std::string& code) {
    // Dots and slashes fail the test below, so a stored code such as "../x" cannot lead out of the
    // language folder. An empty code or one over 32 characters fails as well.
    if (code.empty() || code.size() > 32) return false;
    // The cast is needed because isalnum is undefined for the negative values a plain char can
    // hold.
    return std::all_of(code.begin(), code.end(), [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_'; });
}
void Store(const std::string& code) {
    Preferences::SetString("localize", code);
    Preferences::Save();
}
}  // namespace

std::string LocalizedManager::CodeForSystemLanguage(engine::SystemLanguage l) {
    using L = engine::SystemLanguage;
    // Plain Chinese shares the simplified file, and a language without a case of its own gets
    // English.
    switch (l) {
        case L::French: return "fr-FR";
        case L::German: return "de-DE";
        case L::Indonesian: return "id-ID";
        case L::Japanese: return "ja-JP";
        case L::Korean: return "ko-KR";
        case L::Portuguese: return "pt-BR";
        case L::Russian: return "ru-RU";
        case L::Spanish: return "es-ES";
        case L::Vietnamese: return "vi-VN";
        case L::Chinese:
        case L::ChineseSimplified: return "zh-Hans";
        case L::ChineseTraditional: return "zh-Hant";
        default: return "en-UK";
    }
}

void LocalizedManager::Awake() {
    if (!RegisterInstance()) return;  // a second manager does nothing
    if (dontDestroyOnLoad) engine::Object::DontDestroyOnLoad(gameObject());
}

void LocalizedManager::Start() {
    if (!loadAtStart) return;
    // With nothing stored yet the code is empty, and SetLocalized then picks the device's
    // language.
    stringCode_ = Preferences::GetString("localize", "");
    SetLocalized(stringCode_);
}

void LocalizedManager::SetLocalized(const std::string& code) {
    // The choice is stored before its file is tried. If the file turns out to be missing,
    // LoadLocalized replaces the stored code with "en-UK".
    if (!code.empty()) {
        stringCode_ = code;
        Store(stringCode_);
        LoadLocalized(stringCode_);
        return;
    }
    // The device's language is loaded, not the one loaded before (which would stay on screen
    // while the device's code is stored).
    stringCode_ = CodeForSystemLanguage(engine::Device::systemLanguage());
    Store(stringCode_);
    LoadLocalized(stringCode_);
}

LocalizedManager::FileResult LocalizedManager::ReadFile(const std::string& fileName) {
    // A refused code counts as Missing, so the caller falls back to English just as for an absent
    // file.
    if (!SafeCode(fileName)) {
        Debug::LogError("[LocalizationHelper] LoadLocalized: refused language code \"" + fileName + "\"");
        return FileResult::Missing;
    }
    // "fr-FR" becomes "localization/fr-FR.json".
    std::string resource = std::string(kFolder) + "/" + fileName + ".json";
    auto text = engine::Resources::LoadText(resource);
    if (!text) return FileResult::Missing;
    // With exceptions switched off, a syntax error comes back as a discarded value instead of
    // being thrown.
    auto json = nlohmann::json::parse(*text, nullptr, false);
    if (json.is_discarded()) {
        Debug::LogError("[LocalizationHelper] LoadLocalized: " + fileName + ".json is not valid JSON");
        // Unlike Missing, this result does not make LoadLocalized fall back to English: the code
        // stays chosen and the table stays empty, so Key answers "...".
        return FileResult::Unreadable;
    }
    if (!json.is_object() || !json.contains("items") || !json["items"].is_array()) {
        Debug::LogError("[LocalizationHelper] LoadLocalized: " + fileName + ".json has no \"items\" array");
        return FileResult::Unreadable;
    }
    int index = 0;
    for (const auto& item : json["items"]) {
        std::string failure;
        // The order of the tests matters: each field is looked up only after contains has
        // confirmed it, because indexing a const JSON object by an absent key is undefined.
        if (!item.is_object()) failure = "item " + std::to_string(index) + " is not an object";
        else if (!item.contains("key") || !item["key"].is_string() || item["key"].get<std::string>().empty())
            failure = "item " + std::to_string(index) + " has no key";
        else if (!item.contains("value") || !item["value"].is_string())
            failure = "item " + item["key"].get<std::string>() + " has no string value";
        // Counted before bad items are skipped, so the number in the next message is still the
        // zero-based position in the array.
        ++index;
        if (!failure.empty()) {
            Debug::LogError("[LocalizationHelper] SetLocalized: " + failure);
            continue;
        }
        std::string key = item["key"].get<std::string>();
        // The first entry of a duplicated key wins.
        if (localizedData.count(key)) {
            Debug::LogError(key + " is EXIT");
            continue;
        }
        localizedData.emplace(std::move(key), item["value"].get<std::string>());
    }
    return FileResult::Loaded;
}

void LocalizedManager::LoadLocalized(std::string fileName) {
    if (fileName.empty()) {
        fileName = Preferences::GetString("localize", "en-UK");
        stringCode_ = fileName;
    }
    // ReadFile only adds and refuses keys already present, so entries left from the previous
    // language would win over the new ones.
    localizedData.clear();
    FileResult result = ReadFile(fileName);
    // An unreadable file still counts as handled: listeners get false and the labels are refreshed
    // from the empty table.
    if (result != FileResult::Missing) {
        if (!onSetLocalized.Empty()) onSetLocalized.Invoke(result == FileResult::Loaded);
        UpdateAllText();
        return;
    }
    Debug::LogWarning("Cannot find file! " + fileName + ".json");
    Store("en-UK");
    // The test ends the recursion, since a missing "en-UK" takes the other branch. When the
    // fallback loads, listeners hear true for English first and then false for the language that
    // was asked for.
    if (fileName != "en-UK") {
        SetLocalized("en-UK");
        if (!onSetLocalized.Empty()) onSetLocalized.Invoke(false);
        UpdateAllText();
    } else {
        Debug::LogError("!!! Cannot find file! " + fileName + ".json in Resources folder");
        UpdateAllText();
    }
}

std::string LocalizedManager::Key(const std::string& key, engine::GameObject* go) {
    if (!instance_) return "...";
    // An empty table means no language is loaded, so the label gets dots and no error is logged
    // per key.
    if (localizedData.empty()) return "...";
    if (auto it = localizedData.find(key); it != localizedData.end()) return it->second;
    std::string shown = key;
    // Each pass removes one "base_" and searches again from the start, so "base_Quality_2" is
    // shown as "Quality_2".
    for (size_t pos; (pos = shown.find("base_")) != std::string::npos;) shown.erase(pos, 5);
    Debug::LogError("[LocalizationHelper] " + shown + " not found " + stringCode_ + (go ? " " + go->name() : ""));
    return shown;
}

void LocalizedManager::UpdateText(UILocalizedText* ui) {
    // A label without a key keeps the text it has.
    if (!ui || ui->Key().empty()) return;
    ui->SetText(Key(ui->Key(), ui->gameObject()));
}

void LocalizedManager::UpdateAllText() {
    if (instance_ && currentName) {
        auto c = Current();
        currentName->SetText(c ? c->name : "");
    }
    // A label may register during a refresh; walk a snapshot and skip destroyed ones.
    auto labels = uiTextList;
    for (auto& label : labels)
        if (label) UpdateText(label.Get());
}

std::optional<LocalizationCode> LocalizedManager::Current() {
    // The match is cached. While stringCode_ is not in the list nothing is cached, and the search
    // runs again at the next call.
    if (!current_) {
        for (const auto& l : languages)
            if (l.code == stringCode_) {
                current_ = l;
                break;
            }
    }
    return current_;
}

void LocalizedManager::NextLanguage(int next) {
    auto cur = Current();
    if (languages.empty() || !cur) return;
    auto it = std::find(languages.begin(), languages.end(), *cur);
    // With twelve languages, 11 + 1 gives 12 and wraps to 0, while 0 - 1 wraps to 11. A longer
    // step past an end also lands on the first or last entry: 10 + 3 gives 0, not 1.
    int index = static_cast<int>(it - languages.begin()) + next;
    if (index >= static_cast<int>(languages.size())) index = 0;
    else if (index < 0) index = static_cast<int>(languages.size()) - 1;
    // Set before loading, because SetLocalized ends in UpdateAllText, which writes the name
    // Current returns.
    current_ = languages[index];
    SetLocalized(current_->code);
}

void UILocalizedText::Awake() {
    if (!uiText) uiText = GetComponent<engine::ui::Text>();
}

bool UILocalizedText::Registered() const {
    for (auto& r : LocalizedManager::uiTextList)
        if (r.Get() == this) return true;
    return false;
}

void UILocalizedText::OnEnable() {
    // Enabling a label again neither adds a second entry nor refreshes it; UpdateAllText goes
    // through the whole list, whether or not a label is enabled.
    if (Registered()) return;
    LocalizedManager::uiTextList.push_back(this);
    LocalizedManager::UpdateText(this);
}

void UILocalizedText::Start() {
    if (!Registered()) LocalizedManager::uiTextList.push_back(this);
}

void UILocalizedText::SetKey(const std::string& key) {
    if (key == key_) return;
    key_ = key;
    LocalizedManager::UpdateText(this);
}

void UILocalizedText::SetText(const std::string& text) {
    if (!uiText || uiText->text() == text) return;
    switch (textStyle) {
        case TextStyle::Normal: uiText->SetText(text); break;
        case TextStyle::ToLower:
        case TextStyle::ToUpper: uiText->SetText(ToLower(text)); break;
    }
}

}  // namespace game
