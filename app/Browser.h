#pragma once
// The game in a browser page. The browser runs the frames: it calls one each time it draws the
// page, in step with the display, so `main` returns once the game is set up and nothing ever
// blocks or sleeps on the page's thread. The page (web/index.html) and its tests read the
// running game through the functions exported below.

#include <memory>

namespace app {

class PlaySession;

// Hands the session to the browser's frame callback; it lives until the game quits.
void playInBrowser(std::unique_ptr<PlaySession> session);

}  // namespace app

extern "C" {
// The value at a watch path of the running scene (docs/SCENES.md), "Player.position" for
// instance, as JSON text: {"frame": N, "value": ...}, or {"error": "..."} when there is no game
// or the path names nothing. The text stays valid until the next call.
const char* umbral_read(const char* path);
}
