#pragma once
// The scene's hub of shared references (the cameras, two audio sources) and global script
// flags, with a lookup of components on its own object or below it.

#include "engine/audio/AudioSource.h"
#include "engine/core/Ref.h"
#include "engine/render/Camera.h"
#include "shell/Singleton.h"

namespace Umbral::Systems {

class ScriptManager : public Singleton<ScriptManager> {
 public:
  // --- Scene references ---
  engine::Ref<engine::Camera> MainCamera;  // the player's view
  engine::Ref<engine::Camera> ArmsCamera;  // draws the first-person arms
  engine::Ref<engine::AudioSource> AmbienceSource;
  engine::Ref<engine::AudioSource> SoundEffects;

  // --- Run-time flags (not shown to designers) ---
  bool ScriptEnabledGlobal = false;
  bool ScriptGlobalState = false;
  bool IsExamineRaycast = false;
  bool IsGrabRaycast = false;

  void onStart() override;

  // The T on this object, else the first T on its active descendants (depth-first), else
  // null. Searches every call: cheap enough for once a frame.
  template <class T>
  T* C() const {
    if (T* own = gameObject().getComponent<T>()) return own;
    for (const engine::Transform* child : transform().children())
      if (T* found = child->gameObject().getComponentInChildren<T>()) return found;
    return nullptr;
  }

  // The same search; writes the result (null when nothing is found) and says whether it found.
  template <class T>
  bool TryGetC(T*& script) const {
    script = C<T>();
    return script != nullptr;
  }
};

}  // namespace Umbral::Systems
