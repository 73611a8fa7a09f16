#include "shell/ScriptManager.h"

namespace Umbral::Systems {

void ScriptManager::onStart() {
  ScriptEnabledGlobal = true;
  ScriptGlobalState = true;
}

}  // namespace Umbral::Systems
