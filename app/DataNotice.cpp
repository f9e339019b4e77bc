// The unreadable-data notice, shown with the toast once the UI is up.

#include "app/DataNotice.h"

#include "engine/platform/Preferences.h"
#include "game/persistence/DataManager.h"
#include "game/ui/Toasts.h"

namespace app {

std::string DataNotice::Take() {
    std::string notice = game::DataManager::TakeNotice();
    if (!engine::Preferences::SetAsideFile().empty()) notice += (notice.empty() ? "" : " ") + std::string(kSettingsNotice);
    return notice;
}

void DataNotice::Update() {
    if (!game::DataManager::gameData || !game::UIToast::instance) return;
    const std::string notice = Take();
    if (!notice.empty()) game::UIToast::ShowError(notice);
    SetEnabled(false);  // once per run
}

}  // namespace app
