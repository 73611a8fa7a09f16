#include "app/TerrainReadout.h"

#include <filesystem>

#include "engine/assets/Texture.h"
#include "engine/core/Transform.h"
#include "engine/reflection/Registration.h"
#include "engine/render/TextMesh.h"
#include "engine/terrain/Terrain.h"
#include "util/Utilities.h"

namespace app {
namespace {

[[maybe_unused]] const auto kTerrainReadout =
    engine::registerComponent<TerrainReadout>("TerrainReadout", [](auto& t) {
      t.doc("The demo's terrain station: a sign naming the texture under the player.")
          .exampleOnly();
      t.field("terrain", &TerrainReadout::terrain);
      t.field("target", &TerrainReadout::target);
      t.field("text", &TerrainReadout::text);
      t.field("title", &TerrainReadout::title);
    });

}  // namespace

void TerrainReadout::onUpdate() {
  const engine::Vec3 position = target->position();
  // Off the patch the lookup would raise its out-of-range error; ask the terrain first.
  engine::AlphamapCell cell;
  if (!terrain->cellAt(position, cell)) {
    show(nullptr, false);
    return;
  }
  show(Quillmark::Utility::Utilities::TerrainPosToTex(*terrain, position).get(), true);
}

// The text changes only when what it shows does, so steady frames allocate nothing.
void TerrainReadout::show(const engine::Texture* texture, bool onTerrain) {
  if (showing_ && texture == shownTexture_ && onTerrain == shownOnTerrain_) return;
  showing_ = true;
  shownTexture_ = texture;
  shownOnTerrain_ = onTerrain;
  if (!onTerrain)
    shown_ = "step onto the patch";
  else if (texture)
    shown_ = "under foot: " + std::filesystem::path(texture->name).stem().string();
  else
    shown_ = "under foot: no texture";
  text->text = title + "\n" + shown_;
}

}  // namespace app
