#pragma once
// The body animator's rig as scene text: a player with its capsule and health on a floor, a
// camera holder with the script manager, the look control and the main camera, and a body whose
// model carries the body's animator and a ragdoll of three parts (hips, spine, head), each
// kinematic with a box (switched off until the ragdoll falls) and linked to the one below, on
// the ragdoll layer (which the player's ground and headroom tests leave out). Any piece may be
// left out.

#include <string>

#include "engine/math/Math.h"

namespace test {

struct BodyRig {
  bool player = true, scripts = true, health = true, look = true, camera = true, animator = true;
  bool body = true;        // the BodyAnimator itself
  std::string bodyFields;  // the BodyAnimator's fields, as JSON members
  bool skin = false;       // a skinned mesh ("Model/Skin", layer 0) over the three parts
  float bodyZ = 0;         // the body's place behind (-) or ahead of the camera, m
};

inline std::string bodyRigPart(const char* name, engine::Vec3 at, const char* connected) {
  const std::string joint =
      connected
          ? std::string(R"(, {"type": "Joint", "fields": {"connectedBody": "Player/Body/Model/)") +
                connected + R"(", "anchor": [0, -0.25, 0], "axis": [0, 1, 0]}})"
          : "";
  return std::string(R"({"name": ")") + name + R"(", "layer": "Ragdoll", "position": [)" +
         std::to_string(at.x) + "," + std::to_string(at.y) + "," + std::to_string(at.z) +
         R"(], "components": [{"type": "BoxCollider", "enabled": false, "fields": {"size": [0.2, 0.5, 0.2]}},
           {"type": "RigidBody", "fields": {"mass": 5, "isKinematic": true}})" +
         joint + "]";
}

inline std::string bodyRigText(const BodyRig& rig) {
  const std::string playerComponents =
      std::string(R"({"type": "CharacterControl", "fields": {"height": 2, "radius": 0.3}})") +
      (rig.player ? R"(, {"type": "PlayerController", "fields": {
          "mouseLook": {"object": "Player/Holder"},
          "surfaceCheckMask": [0], "slidingMask": [0],
          "groundCheckOffset": 0.1, "groundCheckRadius": 0.25}})"
                  : "") +
      (rig.health ? R"(, {"type": "HealthManager"})" : "");
  const std::string holderComponents =
      std::string(rig.scripts ? R"({"type": "ScriptManager", "fields": {)" : "") +
      (rig.scripts && rig.camera
           ? R"("MainCamera": {"object": "Player/Holder/Camera", "component": "Camera"})"
           : "") +
      (rig.scripts ? "}}" : "") +
      (rig.look ? std::string(rig.scripts ? ", " : "") +
                      R"({"type": "MouseLook", "fields": {"minimumX": -360, "maximumX": 360}})"
                : "");
  const std::string model =
      std::string(R"({"name": "Model", "components": [)") +
      (rig.animator
           ? R"({"type": "Animator", "fields": {"controller": "animation/body/Body.controller.json"}})"
           : "") +
      R"(], "children": [)" + bodyRigPart("Hips", {0, 1, 0}, nullptr) + R"(, "children": [)" +
      bodyRigPart("Spine", {0, 0.5, 0}, "Hips") + R"(, "children": [)" +
      bodyRigPart("Head", {0, 0.5, 0}, "Hips/Spine") + "}]}]}" +
      (rig.skin ? R"(, {"name": "Skin", "components": [{"type": "SkinnedMeshRenderer", "fields": {
          "bones": ["Player/Body/Model/Hips", "Player/Body/Model/Hips/Spine",
                    "Player/Body/Model/Hips/Spine/Head"],
          "vertices": [[-0.2, 1, 0], [0.2, 1, 0], [0, 2, 0]], "indices": [0, 1, 2],
          "boneIndices": [0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 0, 0],
          "boneWeights": [[1, 0, 0, 0], [1, 0, 0, 0], [1, 0, 0, 0]]}}]})"
                : "") +
      "]}";
  return std::string(R"({"objects": [
    {"name": "Systems", "components": [{"type": "First_Person_Controller_Manager",
                                        "fields": {"currentDeviceType": "PC"}}]},
    {"name": "Floor", "position": [0, -0.5, 0],
     "components": [{"type": "BoxCollider", "fields": {"size": [400, 1, 400]}}]},
    {"name": "Player", "position": [0, 1.02, 0], "components": [)") +
         playerComponents + R"(], "children": [
      {"name": "Holder", "position": [0, 0.9, 0], "components": [)" +
         holderComponents + R"(], "children": [
        {"name": "Camera", "tag": "MainCamera", "components": [{"type": "Camera"}]}]},
      {"name": "Body", "position": [0, -1, )" +
         std::to_string(rig.bodyZ) + R"(], "components": [)" +
         (rig.body ? R"({"type": "BodyAnimator", "fields": {)" + rig.bodyFields + "}}" : "") +
         R"(], "children": [)" + model + "]}]}]}";
}

}  // namespace test
