// libFuzzer target for the asset readers: any bytes are a sound clip (when they start as a RIFF
// file does), or else an animation clip and an animator controller (whose clips resolve through
// the project's asset folder), and an asset path. Each either loads or is refused with an
// ArgumentError; what loads is sampled, so its data must be usable too.

#include <cstddef>
#include <cstdint>

#include "engine/animation/AnimationClip.h"
#include "engine/animation/AnimatorController.h"
#include "engine/audio/AudioClip.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::shared_ptr<engine::AssetDatabase> assets = fuzz::projectAssets();
  const std::string_view bytes = fuzz::text(data, size);
  if (bytes.substr(0, 4) == "RIFF") {
    try {
      const engine::AudioClipPtr clip = engine::loadWav(bytes, "fuzz.wav");
      if (!(clip->length() >= 0)) __builtin_trap();
    } catch (const engine::ArgumentError&) {
    }
    return 0;
  }
  try {
    const engine::AnimationClipPtr clip = engine::loadAnimationClip(bytes, "fuzz.clip.json");
    // Every curve sampled across and beyond the clip, and every event of two passes.
    for (size_t i = 0; i < clip->curves().size(); ++i)
      for (const float t : {-1.0f, 0.0f, clip->length() * 0.5f, clip->length(), 1e6f})
        (void)clip->sample(i, t);
    engine::forEachPassedEvent(*clip, 0.0, 2.0, true,
                               [](const engine::ClipEvent&) { return true; });
  } catch (const engine::ArgumentError&) {
  }
  try {
    engine::loadAnimatorController(bytes, "fuzz.controller.json", [](std::string_view reference) {
      return assets->load<engine::AnimationClip>(reference);
    });
  } catch (const engine::ArgumentError&) {
  }
  try {
    engine::AssetDatabase::normalise(bytes);
  } catch (const engine::ArgumentError&) {
  }
  return 0;
}
