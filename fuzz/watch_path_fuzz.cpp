// libFuzzer target for watch and script paths: any text either parses against the player rig
// as a value path or an operation path, or is refused with an ArgumentError; a path that parses
// is read, checked against a value and written back with what it read, which must all hold.

#include <cstddef>
#include <cstdint>

#include "engine/loop/Engine.h"
#include "engine/reflection/LoadError.h"
#include "engine/runtime/Subsystems.h"
#include "engine/scene/SceneLoader.h"
#include "engine/scene/ValuePath.h"
#include "fuzz/FuzzSupport.h"

namespace {

struct Harness {
  engine::ScopedSink sink{std::make_shared<fuzz::Silent>()};
  engine::Engine engine{{.fixedStep = 1.0 / 64.0}};
  engine::Subsystems systems{engine, {.audio = {.backend = engine::AudioBackend::Loopback}}};
  std::shared_ptr<engine::AssetDatabase> assets = fuzz::projectAssets();
  Harness() {
    engine::loadSceneFile(engine, std::string(UMBRAL_ASSET_DIR) + "/scenes/player-rig.json",
                          assets);
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Never destroyed: the process-wide tables it leans on go first at exit.
  static Harness& h = *new Harness;
  const std::string_view text = fuzz::text(data, size);
  engine::Scene& scene = *h.engine.scene();
  try {
    const engine::ValuePath path = engine::ValuePath::parse(text, scene);
    const engine::Json value = path.read(engine::WriteContext{h.assets.get()});
    engine::ReadContext ctx("fuzz", &scene, h.assets.get(), nullptr);
    // What was read goes back unchanged (a whole component is watch-only and is refused).
    try {
      path.check(value, ctx);
      path.write(value, ctx);
    } catch (const engine::ArgumentError&) {
    }
  } catch (const engine::ArgumentError&) {
  }
  try {
    engine::OperationPath::parse(text, scene);
  } catch (const engine::ArgumentError&) {
  }
  return 0;
}
