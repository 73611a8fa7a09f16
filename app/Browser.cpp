#include "app/Browser.h"

#include <emscripten.h>

#include <exception>
#include <string>

#include "app/Play.h"
#include "engine/loop/Engine.h"
#include "engine/scene/ValuePath.h"

namespace app {

namespace {

std::unique_ptr<PlaySession> running;
bool shown = false;  // the first frame

void runFrame() {
  if (!running->frame()) {
    emscripten_cancel_main_loop();
    running.reset();
    return;
  }
  if (!shown) {
    shown = true;
    // The page takes its loading screen away and notes the time.
    EM_ASM(if (Module["onFirstFrame"]) Module["onFirstFrame"](););
  }
}

}  // namespace

void playInBrowser(std::unique_ptr<PlaySession> session) {
  running = std::move(session);
  // 0: at the page's own frame rate; false: main returns instead of unwinding its stack.
  emscripten_set_main_loop(runFrame, 0, false);
}

}  // namespace app

extern "C" EMSCRIPTEN_KEEPALIVE const char* umbral_read(const char* path) {
  static std::string text;
  engine::Json answer;
  engine::Scene* scene = app::running ? app::running->engine().scene() : nullptr;
  if (!scene) {
    answer = {{"error", "no game is running"}};
  } else {
    try {
      const engine::ValuePath value = engine::ValuePath::parse(path, *scene);
      answer = {{"frame", app::running->engine().time().frameCount()},
                {"value", value.read(engine::WriteContext{})}};
    } catch (const std::exception& e) {
      answer = {{"error", e.what()}};
    }
  }
  text = answer.dump();
  return text.c_str();
}
