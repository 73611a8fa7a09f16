/*
 * Turns file changes on disk into a rebuilt scene, and a failed rebuild into a message on the
 * canvas. Control starts in poll, which limits how often the disk is looked at, and passes to
 * reload once a snapshot differs. The player's pose is read before the load and written back from
 * the loader's callback, so both scenes are alive at the right moments. Success replaces the
 * watched set, while refusal only adds to it and draws the error panel.
 */
#include "app/HotReload.h"

#include <algorithm>
#include <memory>

#include "camera/MouseLook.h"
#include "engine/assets/AssetDatabase.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/scene/SceneLoader.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/Widget.h"
#include "player/PlayerController.h"

namespace app {
namespace {

namespace fs = std::filesystem;
using Umbral::Player::MouseLook;

// The error's panel: along the bottom of the screen, in canvas units of 1280 x 720.
constexpr float kPanelWidth = 1240.0f;
constexpr float kLineHeight = 30.0f;
constexpr float kFontSize = 24.0f;
constexpr size_t kLineWidth = 96;  // characters
constexpr size_t kMostLines = 5;
const engine::Rgba kPanelColor{0.35f, 0.02f, 0.02f, 0.85f};

// Reading and restoring the pose both go through this lookup, so the same rule picks the player in
// the old scene and in the new one.
engine::GameObject* playerObject(engine::Scene& scene) {
  if (auto* player = scene.findObjectOfType<PlayerController>()) return &player->gameObject();
  if (auto* look = scene.findObjectOfType<MouseLook>())
    return &look->transform().root().gameObject();
  return nullptr;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Watched files
// ---------------------------------------------------------------------------------------------

WatchedFiles::Seen WatchedFiles::look(const fs::path& file) {
  // The error_code overloads keep a file that vanishes in the middle of a look from throwing. For
  // a missing file, time and size stay at their defaults, so two looks at a file that is still
  // missing compare equal and report no change.
  Seen s{file};
  std::error_code ec;
  s.exists = fs::is_regular_file(file, ec);
  if (!s.exists) return s;
  s.time = fs::last_write_time(file, ec);
  s.size = fs::file_size(file, ec);
  return s;
}

void WatchedFiles::watch(std::vector<fs::path> files) {
  seen_.clear();
  for (fs::path& f : files)
    seen_.push_back(look(f));
}

// Files already watched keep their earlier snapshot, so a change since the last look is still
// reported. Paths are compared as written, not resolved on disk.
void WatchedFiles::add(const std::vector<fs::path>& files) {
  for (const fs::path& f : files)
    if (std::none_of(seen_.begin(), seen_.end(), [&](const Seen& s) { return s.file == f; }))
      seen_.push_back(look(f));
}

// Goes through the whole list even after a difference is found, so each snapshot is renewed.
// Several files saved together thus cause one reload, not one per poll.
bool WatchedFiles::changed() {
  bool any = false;
  for (Seen& s : seen_) {
    const Seen now = look(s.file);
    any = any || now.exists != s.exists || now.time != s.time || now.size != s.size;
    s = now;
  }
  return any;
}

std::vector<fs::path> WatchedFiles::files() const {
  std::vector<fs::path> out;
  for (const Seen& s : seen_)
    out.push_back(s.file);
  return out;
}

// ---------------------------------------------------------------------------------------------
// The player's pose
// ---------------------------------------------------------------------------------------------

std::optional<PlayerPose> playerPose(engine::Scene& scene) {
  engine::GameObject* player = playerObject(scene);
  if (!player) return std::nullopt;
  PlayerPose pose;
  pose.position = player->transform().position();
  // Only a look that has started holds the rotation it turns from.
  if (auto* look = scene.findObjectOfType<MouseLook>(); look && look->isActiveAndEnabled())
    pose.look = PlayerPose::Look{look->playerOriginalRotation, look->GetRotation()};
  return pose;
}

void applyPlayerPose(engine::Scene& scene, const PlayerPose& pose) {
  engine::GameObject* player = playerObject(scene);
  if (!player) return;
  // The position is restored even when the pose holds no look, as for a scene whose MouseLook had
  // not started.
  player->transform().setPosition(pose.position);
  if (!pose.look) return;
  auto* look = scene.findObjectOfType<MouseLook>();
  if (!look) return;
  // The look takes the player's rotation as its own on its first frame and turns from there.
  look->transform().root().setLocalRotation(pose.look->rotation);
  look->SetRotation(pose.look->angles);
}

// Example: "aaaa bbbb cccc" with width 9 and one line first yields "aaaa bbbb"; as "cccc" is left
// over, that line is cut to six characters and becomes "aaaa b...", again 9 long.
std::vector<std::string> wrapText(const std::string& text, size_t width, size_t lines) {
  std::vector<std::string> out;
  size_t at = 0;
  // At least one character must remain beside the "..." below. A smaller width would make width -
  // 3 zero or wrap around, and a width of 0 would never advance.
  width = std::max<size_t>(width, 4);
  while (at < text.size() && out.size() < lines) {
    while (at < text.size() && text[at] == ' ')
      ++at;
    // Only spaces were left, so no blank line is added.
    if (at >= text.size()) break;
    size_t end = std::min(text.size(), at + width);
    if (end < text.size()) {
      // The search includes position `end` itself, so a word that stops exactly at the width stays
      // whole. Without a space after `at`, the word is cut at the width.
      const size_t space = text.rfind(' ', end);
      if (space != std::string::npos && space > at) end = space;
    }
    out.push_back(text.substr(at, end - at));
    at = end;
  }
  // Trailing spaces are skipped first, so they alone do not count as text left over.
  while (at < text.size() && text[at] == ' ')
    ++at;
  // With `lines` 0 there is no last line to mark.
  if (at < text.size() && !out.empty()) {
    std::string& last = out.back();
    if (last.size() + 3 > width) last.resize(width - 3);
    last += "...";
  }
  return out;
}

// ---------------------------------------------------------------------------------------------
// Reloading
// ---------------------------------------------------------------------------------------------

HotReload::HotReload(engine::Engine& engine, Settings settings, const engine::AssetDatabase& assets)
    : engine_(engine), settings_(std::move(settings)) {
  // Runs after settings_ has been filled, which sceneFiles reads for the scene's path.
  watched_.watch(sceneFiles(assets));
}

std::vector<fs::path> HotReload::sceneFiles(const engine::AssetDatabase& assets) const {
  std::vector<fs::path> files{settings_.scene};
  for (const std::string& path : assets.loadedPaths())
    files.push_back(assets.root() / path);
  return files;
}

bool HotReload::poll(double now) {
  // lastLook_ is empty at first, so the first poll looks at once. With an interval of 1.0 and a
  // look at 10.0, a poll at 10.9 returns here and one at 11.0 looks again.
  if (lastLook_ && now - *lastLook_ < settings_.interval) return false;
  lastLook_ = now;
  // The snapshots are already renewed here, so a refused file is not tried again on each poll,
  // only after its next change.
  if (!watched_.changed()) return false;
  return reload();
}

bool HotReload::reload() {
  // The pose has to be taken now, since loading replaces the running scene.
  engine::Scene* running = engine_.scene();
  const std::optional<PlayerPose> pose =
      running ? playerPose(*running) : std::optional<PlayerPose>();
  // A new database starts without the assets loaded for the running scene. The check and the load
  // share it, and its list of loaded paths decides what is watched afterwards.
  auto assets = std::make_shared<engine::AssetDatabase>(settings_.assetRoot);
  try {
    nlohmann::json document = engine::readSceneFile(settings_.scene);
    // Tried first beside the running scene, which a refused file must leave as it is.
    engine::checkSceneJson(engine_, document, settings_.scene.string(), assets);
    // The document is moved only here, after the check has used it. In the callback, afterBuild
    // comes before the pose, so the restored position wins over one afterBuild may set.
    engine::loadSceneJson(engine_, std::move(document), settings_.scene.string(), assets,
                          [this, pose](engine::Scene& scene) {
                            if (settings_.afterBuild) settings_.afterBuild(scene);
                            if (pose) applyPlayerPose(scene, *pose);
                          });
  } catch (const engine::Error& e) {
    // Stored before showError, which builds its text from it. Only engine::Error counts as a
    // refusal; other exceptions pass on to the caller.
    error_ = e.what();
    engine::log().error("The scene was not reloaded: {}", error_);
    // The running scene's files stay watched, and what this try read joins them. An asset it
    // refused is not among those (the database keeps only what loads), but the asset that was
    // there before is, so a mended one is seen.
    watched_.add(sceneFiles(*assets));
    showError();
    return false;
  }
  error_.clear();
  errorPanel_.reset();  // it went with the old scene
  // Replaces the whole list, so files that only the old scene used are no longer watched.
  watched_.watch(sceneFiles(*assets));
  engine::log().info("Reloaded {}", settings_.scene.string());
  return true;
}

void HotReload::showError() {
  engine::Scene* scene = engine_.scene();
  if (!scene) return;
  // A second refusal in a row replaces the earlier message instead of stacking a panel on it.
  if (engine::GameObject* old = errorPanel_.get()) scene->destroy(*old);
  const std::vector<std::string> lines =
      wrapText("The scene was not reloaded: " + error_, kLineWidth, kMostLines);
  // The extra 20 units are margins of 10 above and below the text: five lines give 30 * 5 + 20 =
  // 170.
  const float height = kLineHeight * static_cast<float>(lines.size()) + 20.0f;
  engine::GameObject& panel = scene->createObject("HotReloadError");
  auto& widget = panel.addComponent<engine::Widget>();
  widget.anchor = {0.5f, 0.0f};
  widget.pivot = {0.5f, 0.0f};
  widget.position = {0, 12};
  widget.size = {kPanelWidth, height};
  widget.pointerTarget = false;
  panel.addComponent<engine::Image>().color = kPanelColor;
  for (size_t i = 0; i < lines.size(); ++i) {
    engine::GameObject& line = scene->createObject("Line", &panel);
    auto& w = line.addComponent<engine::Widget>();
    w.anchor = {0.5f, 1.0f};
    w.pivot = {0.5f, 1.0f};
    // Offsets run down from the panel's top edge: the first line sits at -10, the second at -40.
    w.position = {0, -10.0f - kLineHeight * static_cast<float>(i)};
    w.size = {kPanelWidth - 24.0f, kLineHeight};
    w.pointerTarget = false;
    auto& label = line.addComponent<engine::Label>();
    label.text = lines[i];
    label.fontSize = kFontSize;
  }
  errorPanel_ = &panel;
}

}  // namespace app
