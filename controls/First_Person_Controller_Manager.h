#pragma once
// The device-type selector: publishes, for the whole process, whether the game runs with the
// on-screen controls (Mobile) or with keyboard and mouse (PC), and makes the player
// controllable. It acts once, at its creation, so that every reader sees the published type
// from its own first frame on.

#include <cstdint>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"

// What the selector hands control to: the player controller takes it, so that the controls
// need not know the player's type (the player reads the controls, not the other way round).
class Controllable {
 public:
  virtual void MakeControllable() = 0;

 protected:
  ~Controllable() = default;
};

class First_Person_Controller_Manager : public engine::Component {
 public:
  enum class DeviceType : int32_t {
    Mobile = 0,  // on-screen joystick, run button and touch look
    PC = 1,      // keyboard axes, keys and mouse
  };

  // --- Designer fields ---
  engine::Ref<engine::GameObject> m_PlayerObj;  // carries the player controller (a Controllable)
  DeviceType currentDeviceType = DeviceType::Mobile;

  // The type published by the selector created last; Mobile until one is. It outlives
  // scenes.
  static DeviceType Get_CurrentDeviceType() { return devicetype; }

  void onCreate() override;

 private:
  static inline DeviceType devicetype = DeviceType::Mobile;
};
