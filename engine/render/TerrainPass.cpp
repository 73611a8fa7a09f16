/*
 * Draws the terrains a camera sees, each as one triangle grid shaded with up to kMaxLayers
 * textures blended by a weights texture. draw() sweeps out dead entries, then asks prepare() for
 * each terrain's GPU copy. prepare() compares a fingerprint of the terrain's data with the one
 * last built and calls build() when it differs. The map of GPU copies is shared by all cameras, so
 * a terrain is built once and drawn for each.
 */
#include "engine/render/TerrainPass.h"

#include <algorithm>
#include <cmath>
#include <string>

#include <glm/gtc/matrix_inverse.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "engine/assets/Texture.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/render/Camera.h"
#include "engine/render/Lighting.h"
#include "engine/render/RenderFrame.h"
#include "engine/render/TextureCache.h"
#include "engine/render/shaders/terrain.frag.h"
#include "engine/render/shaders/terrain.vert.h"
#include "engine/terrain/Terrain.h"

namespace engine {
namespace {

constexpr GLint kWeightsUnit = TerrainPass::kMaxLayers;  // layers take units 0..3

// The weights texture: filtered, clamped at the terrain's edges.
void setWeightSampling() {
  // The weights texture has a single level, so the filter must be one that reads no mipmaps.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
}

}  // namespace

TerrainPass::TerrainPass(TextureCache& textures)
    : textures_(textures),
      program_("terrain", shaders::kTerrainVert, shaders::kTerrainFrag),
      lighting_(program_) {
  const GLuint p = program_.id();
  // The locations are filled in by position, so their order here has to follow the order of the
  // struct's fields.
  uniforms_ = {glGetUniformLocation(p, "uModelViewProjection"),
               glGetUniformLocation(p, "uModel"),
               glGetUniformLocation(p, "uNormalMatrix"),
               glGetUniformLocation(p, "uExtent"),
               glGetUniformLocation(p, "uLayerCount"),
               glGetUniformLocation(p, "uTileScale"),
               glGetUniformLocation(p, "uWeights"),
               {glGetUniformLocation(p, "uLayer0"), glGetUniformLocation(p, "uLayer1"),
                glGetUniformLocation(p, "uLayer2"), glGetUniformLocation(p, "uLayer3")}};
}

TerrainPass::~TerrainPass() {
  for (auto& [terrain, gpu] : terrains_)
    release(gpu);
}

// GL ignores the name 0 when deleting, so an empty entry can be passed too. Zeroing the names
// makes a second release harmless and lets prepare() see that nothing is built.
void TerrainPass::release(GpuTerrain& gpu) {
  glDeleteVertexArrays(1, &gpu.vertexArray);
  glDeleteBuffers(1, &gpu.vertexBuffer);
  glDeleteBuffers(1, &gpu.indexBuffer);
  glDeleteTextures(1, &gpu.weights);
  gpu.vertexArray = gpu.vertexBuffer = gpu.indexBuffer = gpu.weights = 0;
  gpu.indexCount = 0;
}

void TerrainPass::draw(const CameraView& view, const FrameLighting& light, int64_t frame) {
  sweep(frame);
  bool programSet = false;
  for (const Terrain* terrain : view.camera->scene().componentSet<Terrain>()) {
    if (!terrain->isActiveAndEnabled() || !view.sees(terrain->gameObject())) continue;
    const GpuTerrain* gpu = prepare(*terrain);
    if (!gpu) continue;
    // Program, lights and sampler units are set at the first terrain that is really drawn, so a
    // view without one costs no GL state changes. The program has to be current first, as uniform
    // calls act on the current one.
    if (!programSet) {
      glUseProgram(program_.id());
      lighting_.set(light, view.eye);
      glUniform1i(uniforms_.weights, kWeightsUnit);
      for (int i = 0; i < kMaxLayers; ++i)
        glUniform1i(uniforms_.layer[i], i);
      programSet = true;
    }
    const Mat4& model = terrain->transform().localToWorldMatrix();
    const Mat4 mvp = view.viewProjection * model;
    // The inverse transpose keeps normals at right angles to the surface under uneven scale:
    // scaled by (2, 1, 1), the normal (1, 1, 0) turns to (0.5, 1, 0), while the model matrix
    // itself would give (2, 1, 0).
    const glm::mat3 normalMatrix = glm::inverseTranspose(glm::mat3(model));
    glUniformMatrix4fv(uniforms_.modelViewProjection, 1, GL_FALSE, glm::value_ptr(mvp));
    glUniformMatrix4fv(uniforms_.model, 1, GL_FALSE, glm::value_ptr(model));
    glUniformMatrix3fv(uniforms_.normalMatrix, 1, GL_FALSE, glm::value_ptr(normalMatrix));
    const Vec3 size = terrain->size();
    glUniform2f(uniforms_.extent, size.x, size.z);
    const int layers = std::min(terrain->layerCount(), kMaxLayers);
    glUniform1i(uniforms_.layerCount, layers);
    // Two floats a layer, the repeats per unit of length: a tile of 4 by 8 gives 0.25 and 0.125.
    // The floor of 0.001 keeps a tile size of 0 from dividing by zero. Entries past the last layer
    // stay 0.
    float tileScale[2 * kMaxLayers] = {};
    for (int i = 0; i < kMaxLayers; ++i) {
      const TerrainLayer* layer = i < layers ? &terrain->layers[static_cast<size_t>(i)] : nullptr;
      if (layer) {
        tileScale[2 * i] = 1.0f / std::max(layer->tileSize.x, 1e-3f);
        tileScale[2 * i + 1] = 1.0f / std::max(layer->tileSize.y, 1e-3f);
      }
      // All layer units are bound for each terrain, the spare ones with what textureFor() gives
      // for null, so none keeps a picture from the terrain before.
      glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(i));
      glBindTexture(GL_TEXTURE_2D,
                    textures_.textureFor(layer ? layer->diffuseTexture : nullptr, frame));
    }
    glUniform2fv(uniforms_.tileScale, kMaxLayers, tileScale);
    glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(kWeightsUnit));
    glBindTexture(GL_TEXTURE_2D, gpu->weights);
    glBindVertexArray(gpu->vertexArray);
    glDrawElements(GL_TRIANGLES, gpu->indexCount, GL_UNSIGNED_INT, nullptr);
  }
  // The other passes bind their textures on unit 0.
  glActiveTexture(GL_TEXTURE0);
}

// Sums up what build() depends on in a few doubles, so that prepare() can notice edits without
// keeping a copy of the data. It reads all the heights and the drawn layers' weights on each call.
// The terrain must have a height field, which prepare() checks first.
TerrainPass::Fingerprint TerrainPass::fingerprint(const Terrain& terrain) {
  Fingerprint f{};
  const HeightfieldCollider* field = terrain.heightfield();
  // Both counts share one number: 129 columns and 65 rows give 129 x 65536 + 65 = 8454209.
  f[0] = field->columns * 65536.0 + field->rows;
  f[1] = terrain.alphamapWidth * 65536.0 + terrain.alphamapHeight;
  const Vec3 size = field->size;
  // The factors differ so that swapped sides show: a size of (10, 1, 20) adds up to 257, but (20,
  // 1, 10) to 177.
  f[2] = size.x * 3.0 + size.y * 7.0 + size.z * 11.0 + static_cast<double>(field->heights.size());
  for (float h : field->heights)
    f[3] += h;
  for (size_t i = 0; i < terrain.layers.size() && i < kMaxLayers; ++i) {
    f[4 + i] = static_cast<double>(terrain.layers[i].weights.size());
    for (float w : terrain.layers[i].weights)
      f[4 + i] += w;
  }
  return f;
}

const TerrainPass::GpuTerrain* TerrainPass::prepare(const Terrain& terrain) {
  if (!terrain.heightfield()) return nullptr;
  GpuTerrain& gpu = terrains_[&terrain];
  const Fingerprint now = fingerprint(terrain);
  // Rebuilds when the entry is new or its address now belongs to another terrain, when the data
  // changed, or when nothing is built though nothing was refused. A refused terrain is therefore
  // tried and logged again only after its data changes.
  if (gpu.owner.get() != &terrain || now != gpu.built || (!gpu.refused && !gpu.vertexArray)) {
    // Read before the owner is overwritten below; it keeps the message about too many layers from
    // being repeated at each later rebuild.
    const bool firstTime = gpu.owner.get() != &terrain;
    release(gpu);
    gpu.owner = const_cast<Terrain*>(&terrain);
    gpu.built = now;
    gpu.refused = false;
    const HeightfieldCollider& field = *terrain.heightfield();
    const char* problem = terrain.alphamapProblem();
    // build() divides by columns - 1 and rows - 1 and reads rows x columns heights, so it relies
    // on this test.
    if (!problem && (field.columns < 2 || field.rows < 2 ||
                     field.heights.size() !=
                         static_cast<size_t>(field.columns) * static_cast<size_t>(field.rows)))
      problem = "its height field needs at least 2 x 2 samples and exactly rows x columns heights";
    if (problem) {
      gpu.refused = true;
      log().error("ArgumentError: The terrain on '{}' is not drawn: {}",
                  terrain.gameObject().path(), problem);
      return nullptr;
    }
    if (firstTime && terrain.layerCount() > kMaxLayers)
      log().error("ArgumentError: The terrain on '{}' has {} layers; the first {} are drawn",
                  terrain.gameObject().path(), terrain.layerCount(), kMaxLayers);
    build(terrain, gpu);
  }
  return gpu.refused ? nullptr : &gpu;
}

// Expects a terrain that passed the checks in prepare() and an entry already released, since the
// GL names in it are overwritten. The vertex, index and texel arrays are members, so their memory
// is reused from one build to the next.
void TerrainPass::build(const Terrain& terrain, GpuTerrain& gpu) {
  const HeightfieldCollider& field = *terrain.heightfield();
  const int columns = field.columns, rows = field.rows;
  const Vec3 size = field.size;
  // Samples lie on both edges, so there is one gap fewer than samples: 5 columns over a width of
  // 20 are 5 apart.
  const float dx = size.x / static_cast<float>(columns - 1);
  const float dz = size.z / static_cast<float>(rows - 1);
  // Clamping lets the slopes below ask for neighbours beyond the edge and get the edge sample.
  // Stored heights are fractions of size.y, row after row.
  const auto height = [&](int i, int j) {
    i = std::clamp(i, 0, columns - 1);
    j = std::clamp(j, 0, rows - 1);
    return field.heights[static_cast<size_t>(j) * static_cast<size_t>(columns) +
                         static_cast<size_t>(i)] *
           size.y;
  };

  // Positions and normals (from the neighbours' slopes), six floats a sample.
  vertices_.clear();
  for (int j = 0; j < rows; ++j)
    for (int i = 0; i < columns; ++i) {
      // Inside the grid the slope spans two gaps, at an edge only one, and the divisor follows.
      // With dx = 5 and neighbours at heights 2 and 4 the slope is 2 / 10 = 0.2, which gives the
      // normal (-0.2, 1, 0) before scaling to unit length.
      const float slopeX =
          (height(i + 1, j) - height(i - 1, j)) /
          (dx * static_cast<float>(std::min(i + 1, columns - 1) - std::max(i - 1, 0)));
      const float slopeZ =
          (height(i, j + 1) - height(i, j - 1)) /
          (dz * static_cast<float>(std::min(j + 1, rows - 1) - std::max(j - 1, 0)));
      const Vec3 n = normalizeSafe(Vec3{-slopeX, 1.0f, -slopeZ});
      for (float v :
           {static_cast<float>(i) * dx, height(i, j), static_cast<float>(j) * dz, n.x, n.y, n.z})
        vertices_.push_back(v);
    }
  // Two triangles a quad, split along the same diagonal as the collider's.
  indices_.clear();
  for (int j = 0; j + 1 < rows; ++j)
    for (int i = 0; i + 1 < columns; ++i) {
      const auto at = [columns](int x, int z) { return static_cast<uint32_t>(z * columns + x); };
      // Both triangles run counter-clockwise seen from above. With 3 columns the first quad gives
      // 0, 3, 1 and 1, 3, 4.
      for (uint32_t index :
           {at(i, j), at(i, j + 1), at(i + 1, j), at(i + 1, j), at(i, j + 1), at(i + 1, j + 1)})
        indices_.push_back(index);
    }

  glGenVertexArrays(1, &gpu.vertexArray);
  glBindVertexArray(gpu.vertexArray);
  glGenBuffers(1, &gpu.vertexBuffer);
  glBindBuffer(GL_ARRAY_BUFFER, gpu.vertexBuffer);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices_.size() * sizeof(float)),
               vertices_.data(), GL_STATIC_DRAW);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 6 * sizeof(float), nullptr);
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, 6 * sizeof(float),
                        reinterpret_cast<const void*>(3 * sizeof(float)));
  glGenBuffers(1, &gpu.indexBuffer);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, gpu.indexBuffer);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices_.size() * sizeof(uint32_t)),
               indices_.data(), GL_STATIC_DRAW);
  glBindVertexArray(0);
  gpu.indexCount = static_cast<GLsizei>(indices_.size());

  // The weights: a texel per cell, the first four layers in r, g, b, a; row 0 at -z.
  const int width = terrain.alphamapWidth, depth = terrain.alphamapHeight;
  const size_t cells = static_cast<size_t>(width) * static_cast<size_t>(depth);
  // Starting from 0 gives the channels of absent layers no weight.
  texels_.assign(cells * 4, 0);
  // Weights are clamped to 0..1 and rounded to a byte: 0.5 becomes 127.5 and is stored as 128.
  for (size_t layer = 0; layer < terrain.layers.size() && layer < kMaxLayers; ++layer)
    for (size_t c = 0; c < cells; ++c)
      texels_[c * 4 + layer] = static_cast<uint8_t>(
          std::lround(std::clamp(terrain.layers[layer].weights[c], 0.0f, 1.0f) * 255.0f));
  glGenTextures(1, &gpu.weights);
  glBindTexture(GL_TEXTURE_2D, gpu.weights);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, depth, 0, GL_RGBA, GL_UNSIGNED_BYTE,
               texels_.data());
  setWeightSampling();
}

// draw() may run for several cameras in a frame, so the frame number limits the sweep to the first
// of them.
void TerrainPass::sweep(int64_t frame) {
  if (frame == lastSweep_) return;
  lastSweep_ = frame;
  for (auto it = terrains_.begin(); it != terrains_.end();)
    if (!it->second.owner) {
      release(it->second);
      it = terrains_.erase(it);
    } else {
      ++it;
    }
}

}  // namespace engine
