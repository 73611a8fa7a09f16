/*
 * Publishes the chosen device type in a static shared by the whole process, then hands control to
 * the player object if it has a controller that accepts it. Both happen once, at creation.
 */
#include "controls/First_Person_Controller_Manager.h"

#include "engine/reflection/Registration.h"

namespace {

using DeviceType = First_Person_Controller_Manager::DeviceType;

[[maybe_unused]] const bool kDeviceType = engine::registerEnum<DeviceType>(
    "DeviceType", {{"Mobile", DeviceType::Mobile}, {"PC", DeviceType::PC}});

[[maybe_unused]] const auto kRegistration =
    engine::registerComponent<First_Person_Controller_Manager>(
        "First_Person_Controller_Manager", [](auto& t) {
          t.doc(
              "The device-type selector: publishes the configuration (Mobile or PC) and hands "
              "control to the player.");
          t.field("m_PlayerObj", &First_Person_Controller_Manager::m_PlayerObj)
              .doc("The player object, handed control at creation.");
          t.field("currentDeviceType", &First_Person_Controller_Manager::currentDeviceType)
              .doc(
                  "The configuration the game plays: Mobile (on-screen controls) or PC (keyboard "
                  "and mouse); `umbral play --device` overrides it.");
        });

}  // namespace

void First_Person_Controller_Manager::onCreate() {
  // Set before the handover below, so code run by MakeControllable already reads the new type. A
  // later change to the field is not published until a selector is created again.
  devicetype = currentDeviceType;
  // Without a player (unset, destroyed, or no controller on it) the type still counts; there
  // is just nobody to hand control to.
  if (engine::GameObject* player = m_PlayerObj.get())
    if (auto* controller = player->getComponent<Controllable>()) controller->MakeControllable();
}
