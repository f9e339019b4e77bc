#pragma once
// Texts by key in the player's language. LocalizedManager owns the loaded table (one JSON
// language file per code under assets/localization/), the fixed list of languages and the
// choice stored under the "localize" preference; UILocalizedText shows the text of its key on
// a label and is refreshed whenever a language loads. All manager state is class-wide.

#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Delegate.h"
#include "engine/core/Engine.h"
#include "engine/platform/Device.h"
#include "engine/ui/Graphic.h"
#include "game/core/Singletons.h"

namespace game {

struct LocalizationCode {
    std::string code;
    std::string name;
    LocalizationCode() = default;
    LocalizationCode(std::string c, std::string n) : code(std::move(c)), name(std::move(n)) {}
    friend bool operator==(const LocalizationCode&, const LocalizationCode&) = default;
};

struct LocalizationItem {
    std::string key;
    std::string value;
};

class UILocalizedText;

class LocalizedManager : public Singleton<LocalizedManager, Duplicate::IsIgnored> {
public:
    // Folder of the language files inside the assets directory.
    static constexpr const char* kFolder = "localization";

    bool dontDestroyOnLoad = true;
    bool loadAtStart = true;

    static inline engine::Ref<engine::ui::Text> currentName;
    static inline std::vector<LocalizationCode> languages{
        {"en-UK", "English"},   {"de-DE", "Deutsch"}, {"es-ES", "Español"},   {"fr-FR", "Français"},
        {"id-ID", "Indonesian"}, {"ja-JP", "日本"},    {"ko-KR", "한국어"},     {"pt-BR", "Português"},
        {"ru-RU", "Русский"},   {"vi-VN", "Tiếng Việt"}, {"zh-Hans", "中国"}, {"zh-Hant", "中國"},
    };
    static inline std::unordered_map<std::string, std::string> localizedData;
    static inline std::vector<engine::Ref<UILocalizedText>> uiTextList;
    static inline engine::Event<bool> onSetLocalized;

    static const std::string& stringCode() { return stringCode_; }
    static void SetStringCode(std::string code) { stringCode_ = std::move(code); }
    static LocalizedManager* instance() { return instance_.Get(); }

    // Chooses and loads a language; empty picks one from the device language.
    static void SetLocalized(const std::string& code = "");
    static std::string Key(const std::string& key, engine::GameObject* go = nullptr);
    static void UpdateText(UILocalizedText* ui);
    static void UpdateAllText();
    static void NextLanguage(int next = 1);
    static std::optional<LocalizationCode> Current();
    static void SetCurrent(std::optional<LocalizationCode> code) { current_ = std::move(code); }
    // The language code for a device language ("fr-FR" for French, "en-UK" for the rest).
    static std::string CodeForSystemLanguage(engine::SystemLanguage language);

    void Awake() override;
    void Start() override;

private:
    static void LoadLocalized(std::string fileName = "");
    enum class FileResult { Missing, Unreadable, Loaded };
    // Reads one file into localizedData. Bad items are logged and skipped; a file that is not
    // JSON or has no items is logged and leaves the table empty.
    static FileResult ReadFile(const std::string& fileName);

    static inline std::string stringCode_;
    static inline std::optional<LocalizationCode> current_;
    // The registered instance, which instance() reads.
    static inline engine::Ref<LocalizedManager>& instance_ = Singleton::instance;
    static inline engine::ResetHook reset_{[] {
        currentName.Reset();
        stringCode_.clear();
        current_.reset();
        localizedData.clear();
        uiTextList.clear();
        onSetLocalized.Clear();
    }};
};

enum class TextStyle { Normal = 0, ToLower = 1, ToUpper = 2 };

class UILocalizedText : public engine::Behaviour {
public:
    engine::ui::Text* uiText = nullptr;
    TextStyle textStyle = TextStyle::Normal;

    const std::string& Key() const { return key_; }
    // A different key is stored and shown at once.
    void SetKey(const std::string& key);
    // Writes into the label by textStyle (both ToLower and ToUpper lower-case).
    void SetText(const std::string& text);
    // The key an author sets before the label wakes (no refresh).
    void SetKeyWithoutRefresh(std::string key) { key_ = std::move(key); }

    void Awake() override;
    void OnEnable() override;
    void Start() override;

private:
    bool Registered() const;
    std::string key_;
};

}  // namespace game
