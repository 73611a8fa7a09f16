/*
 * Passes each started sound to the one installed listener, or drops it when there is none.
 */
#include "engine/scene/TraceHooks.h"

namespace engine {
namespace {
TraceListener* gListener = nullptr;
}

void setTraceListener(TraceListener* listener) {
  gListener = listener;
}

void traceSoundStarted(std::string_view source, std::string_view clip, float volume) {
  if (gListener) gListener->soundStarted(source, clip, volume);
}

}  // namespace engine
