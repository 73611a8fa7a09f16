#pragma once
// The demo's terrain station: a sign that says which texture is under the player, looked up
// with Utilities::TerrainPosToTex every frame.

#include <string>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class TextMesh;
class Terrain;
class Transform;
struct Texture;
}  // namespace engine

namespace app {

class TerrainReadout : public engine::Component {
 public:
  // --- Designer fields ---
  engine::Ref<engine::Terrain> terrain;
  engine::Ref<engine::Transform> target;  // whose position is looked up (the player)
  engine::Ref<engine::TextMesh> text;     // the sign's text
  std::string title = "TERRAIN";          // the sign's first line

  void onUpdate() override;

  // What the sign says under its title: a texture's name, or an invitation off the terrain.
  const std::string& shown() const { return shown_; }

 private:
  void show(const engine::Texture* texture, bool onTerrain);

  const engine::Texture* shownTexture_ = nullptr;
  bool shownOnTerrain_ = false;
  bool showing_ = false;
  std::string shown_;
};

}  // namespace app
