/*
 * Plays the "flash" state on the first start in the process and hides splash_object on later ones.
 * From there the animation leads: its events call back into the operations registered here.
 */
#include "shell/Splash_Manager.h"

#include "engine/core/Log.h"
#include "engine/reflection/Registration.h"

namespace {

[[maybe_unused]] const auto kRegistration =
    engine::registerComponent<Splash_Manager>("Splash_Manager", [](auto& t) {
      t.doc("The splash shown once per launch, driven by its animation's events.");
      t.field("splash_object", &Splash_Manager::splash_object);
      t.operation("flash_sound", &Splash_Manager::flash_sound);
      t.operation("disappear", &Splash_Manager::disappear);
      t.operation("on_splash_end", &Splash_Manager::on_splash_end);
    });

}  // namespace

// Both components must sit on this object, since onStart and the hooks use them directly.
void Splash_Manager::onCreate() {
  animator = getComponent<engine::Animator>();
  audioSource = getComponent<engine::AudioSource>();
}

void Splash_Manager::onStart() {
  // The flag is static, so it outlives the scene: a second Splash_Manager created by a reload
  // takes this branch.
  if (splashPlayed) {
    splash_object->setActive(false);
    engine::log().info("Splash has already been played during this game launch.");
    return;
  }
  animator->play("flash");
  splashPlayed = true;
}

void Splash_Manager::flash_sound() {
  audioSource->play();
}

void Splash_Manager::disappear() {
  animator->play("disappear");
}
