#include "controls/First_Person_Controller_Manager.h"

#include "engine/reflection/Registration.h"

namespace {

using DeviceType = First_Person_Controller_Manager::DeviceType;

[[maybe_unused]] const bool kDeviceType = engine::registerEnum<DeviceType>(
    "DeviceType", {{"Mobile", DeviceType::Mobile}, {"PC", DeviceType::PC}});

[[maybe_unused]] const auto kRegistration =
    engine::registerComponent<First_Person_Controller_Manager>(
        "First_Person_Controller_Manager", [](auto& t) {
          t.field("m_PlayerObj", &First_Person_Controller_Manager::m_PlayerObj);
          t.field("currentDeviceType", &First_Person_Controller_Manager::currentDeviceType);
        });

}  // namespace

void First_Person_Controller_Manager::onCreate() {
  devicetype = currentDeviceType;
  // Without a player (unset, destroyed, or no controller on it) the type still counts; there
  // is just nobody to hand control to.
  if (engine::GameObject* player = m_PlayerObj.get())
    if (auto* controller = player->getComponent<Controllable>()) controller->MakeControllable();
}
