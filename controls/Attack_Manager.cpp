#include "controls/Attack_Manager.h"

#include "engine/loop/Engine.h"
#include "engine/reflection/Registration.h"

namespace {

constexpr int kPunchLayer = 1;

[[maybe_unused]] const auto kRegistration =
    engine::registerComponent<Attack_Manager>("Attack_Manager", [](auto& t) {
      t.doc("The punch: a press anywhere on the screen plays the animator state PUNCH.");
      t.field("animator", &Attack_Manager::animator);
    });

}  // namespace

void Attack_Manager::onUpdate() {
  if (engine::input().getMouseButtonDown(0)) StartAttack();
}

void Attack_Manager::StartAttack() {
  // Without an animator (unset or destroyed) the press does nothing.
  if (engine::Animator* a = animator.get())
    // From the state's start; a punch already playing goes on as it is.
    a->play("PUNCH", kPunchLayer);
}
