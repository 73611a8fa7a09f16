#pragma once
// The punch: a press anywhere on the screen (the primary pointer button going down, which a
// touch also raises) plays the animator state "PUNCH" on layer 1.

#include "engine/animation/Animator.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

class Attack_Manager : public engine::Component {
 public:
  // --- Designer fields ---
  engine::Ref<engine::Animator> animator;  // holds the state "PUNCH" on layer 1

  void onUpdate() override;

 private:
  void StartAttack();
};
