#pragma once
// A small scene built in code, played headless by `umbral` until scenes load from data.

#include "engine/core/Scene.h"

namespace app {

void buildBuiltinScene(engine::Scene& scene);

}  // namespace app
