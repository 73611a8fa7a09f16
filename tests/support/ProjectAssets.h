#pragma once
// The project's own asset files for tests and benchmarks: reading them, loading animation clips
// from them, and building the bone hierarchy an animator controller's clips were made for.

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>

#include "engine/animation/AnimationClip.h"
#include "engine/animation/AnimatorController.h"
#include "engine/core/Scene.h"

namespace test {

inline std::filesystem::path assetsRoot() {
  // This header sits in tests/support/; the assets are at the top of the source tree.
  return std::filesystem::path(__FILE__).parent_path().parent_path().parent_path() / "assets";
}

inline std::string readFile(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::stringstream bytes;
  bytes << file.rdbuf();
  return bytes.str();
}

// A clip by its path under assets/, as animator controllers name them.
inline engine::AnimationClipPtr clipAsset(std::string_view path) {
  const std::string bytes = readFile(assetsRoot() / path);
  return engine::loadAnimationClip(std::string_view(bytes), path);
}

// Every transform path a curve of the controller's clips names, made below `root` where missing.
inline void makeBones(const engine::AnimatorController& controller, engine::Scene& scene,
                      engine::GameObject& root) {
  for (const auto& clip : controller.clips())
    for (const auto& curve : clip->curves()) {
      engine::GameObject* at = &root;
      std::string_view rest = curve.path;
      while (!rest.empty()) {
        const size_t slash = rest.find('/');
        const std::string name(rest.substr(0, slash));
        engine::Transform* next = at->transform().find(name);
        at = next ? &next->gameObject() : &scene.createObject(name, at);
        rest = slash == std::string_view::npos ? std::string_view{} : rest.substr(slash + 1);
      }
    }
}

}  // namespace test
