/*
 * Offers the advertising switch as a named operation and hands it straight to the ad gates, so no
 * ad manager type is named here.
 */
#include "shell/GameManager.h"

#include "engine/reflection/Registration.h"
#include "shell/AdGate.h"

namespace {

[[maybe_unused]] const auto kRegistration =
    engine::registerComponent<GameManager>("GameManager", [](auto& t) {
      t.doc("Switches advertising on when the loading screen ends.");
      t.operation("Can_Show_Ads", &GameManager::Can_Show_Ads);
      t.operation("Gamestart", &GameManager::Gamestart);
    });

}  // namespace

void GameManager::Can_Show_Ads() {
  openAdGates();
}
