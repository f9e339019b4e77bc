#pragma once
// Device services: which platform this is, the system language, memory and graphics figures,
// the device model, opening an address with the system's opener, and vibration. Every reading
// comes from the machine where one exists and can be overridden (by the renderer, the window or
// tests); ResetToDefaults, also run by the engine's reset, drops the overrides. Main thread only.

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

enum class RuntimePlatform { LinuxPlayer, WindowsPlayer, OSXPlayer, Android, IPhonePlayer };

enum class SystemLanguage {
    Afrikaans, Arabic, Basque, Belarusian, Bulgarian, Catalan, Chinese, Czech, Danish, Dutch,
    English, Estonian, Faroese, Finnish, French, German, Greek, Hebrew, Hungarian, Icelandic,
    Indonesian, Italian, Japanese, Korean, Latvian, Lithuanian, Norwegian, Polish, Portuguese,
    Romanian, Russian, SerboCroatian, Slovak, Slovenian, Spanish, Swedish, Thai, Turkish,
    Ukrainian, Vietnamese, ChineseSimplified, ChineseTraditional, Hindi, Unknown,
};

const char* SystemLanguageName(SystemLanguage language);
// A locale tag such as "fr_FR.UTF-8", "pt-BR", "zh_TW" or "zh-Hant" read as a language.
SystemLanguage SystemLanguageFromLocale(std::string_view locale);

class Device {
public:
    static RuntimePlatform platform();
    static void SetPlatform(RuntimePlatform platform);

    // The preferred locale of the session (SDL, else LANGUAGE, LC_ALL, LANG), unless set.
    static SystemLanguage systemLanguage();
    static void SetSystemLanguage(std::optional<SystemLanguage> language);

    // Megabytes. System memory is read from /proc/meminfo. Graphics memory comes from the
    // renderer once it knows (or the kernel's VRAM figure); until then it is estimated as a
    // quarter of system memory, at most 2048, as integrated GPUs share it.
    static int systemMemorySize();
    static void SetSystemMemorySize(std::optional<int> megabytes);
    static int graphicsMemorySize();
    static void SetGraphicsMemorySize(std::optional<int> megabytes);

    static std::string deviceModel();
    static void SetDeviceModel(std::optional<std::string> model);
    // Filled in by the renderer; "Null Device" headless.
    static std::string graphicsDeviceName();
    static std::string graphicsDeviceVendor();
    static std::string graphicsDeviceVersion();
    static void SetGraphicsDevice(std::string name, std::string vendor, std::string version);

    // Opens an http, https or mailto address with the system's URL opener (xdg-open), given
    // the address as its one argument and never through a shell. Other schemes, control
    // characters and a missing opener are logged and refused. Returns whether the opener was
    // started.
    static bool OpenURL(std::string_view url);
    // Tests (and platforms with their own opener) replace the launcher; nullptr restores it.
    using UrlLauncher = std::function<bool(const std::string& url)>;
    static void SetUrlLauncher(UrlLauncher launcher);
    static bool IsOpenableUrl(std::string_view url);

    // One short vibration. Desktops have no motor: the request is logged and counted.
    static void Vibrate();
    static int vibrationCount();

    static void ResetToDefaults();
};

}  // namespace engine
