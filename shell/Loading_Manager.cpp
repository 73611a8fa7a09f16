/*
 * Runs the loading screen as one routine, begun in onStart: it waits, opens the ads through the
 * GameManager, then switches its own object off.
 */
#include "shell/Loading_Manager.h"

#include "engine/reflection/Registration.h"
#include "shell/GameManager.h"

namespace {

[[maybe_unused]] const auto kRegistration =
    engine::registerComponent<Loading_Manager>("Loading_Manager", [](auto& t) {
      t.doc(
          "The loading screen: after delay seconds it has the GameManager switch advertising on, "
          "then hides itself.");
      t.field("delay", &Loading_Manager::delay)
          .unit("s")
          .doc("Game time the loading screen stays before advertising is switched on.");
    });

}  // namespace

void Loading_Manager::onStart() {
  startRoutine(afterDelay());
}

// The GameManager is looked up only after the wait, so it need not exist when the screen starts.
engine::Routine Loading_Manager::afterDelay() {
  co_await engine::WaitSeconds{delay};
  DeactivateAndLog();
}

void Loading_Manager::DeactivateAndLog() {
  // Without a GameManager this raises the missing-reference error and the screen stays.
  GameManager::Instance().Can_Show_Ads();
  // This is the routine's last act, so none of its work remains once the object is inactive.
  gameObject().setActive(false);
}
