#pragma once
// The ears of the scene, on the camera: positioned sounds are panned and attenuated from its
// position and facing. With several, the one created last that is active and enabled hears;
// with none, positioned sounds are heard from the world's origin, facing +z.

#include "engine/core/Component.h"

namespace engine {

class AudioListener : public Component {
 public:
  static constexpr bool kDisallowMultiple = true;

  void onCreate() override { created_ = true; }

  // The listener of `scene` that hears, or null.
  static AudioListener* active(const Scene& scene);

 private:
  bool created_ = false;
};

}  // namespace engine
