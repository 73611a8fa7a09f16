#pragma once
// The renderer's terrains: each terrain's height field as a lit grid, coloured by its layers'
// textures, each repeated every tile size and blended by the alpha map's weights. The weights
// are a texture of one texel per cell, filtered, so the blend runs smoothly from cell centre to
// cell centre; where all weights are 0 the first layer shows. Up to kMaxLayers layers are drawn
// (more give one error line per terrain, and the first kMaxLayers show); a layer without a
// texture is white. Lit like every other surface (shaders/lighting.glsl: the sun and its
// shadows, the sky's ambient light, fog).
//
// GL data is built when a terrain is first drawn and again when its heights or weights change
// (their sizes or sums); a terrain's data is freed at the next render after it is destroyed.
// Layer textures come from the renderer's TextureCache. Everything here needs the renderer's GL
// context current.

#include <GLES3/gl3.h>

#include <array>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/math/Math.h"
#include "engine/render/GlResources.h"
#include "engine/render/Lighting.h"

namespace engine {

class Terrain;
class TextureCache;
struct CameraView;

class TerrainPass {
 public:
  static constexpr int kMaxLayers = 4;

  explicit TerrainPass(TextureCache& textures);
  ~TerrainPass();
  TerrainPass(const TerrainPass&) = delete;
  TerrainPass& operator=(const TerrainPass&) = delete;

  // Draws every active, enabled terrain on a layer the view's camera sees, opaque and
  // depth-tested, in the render's light, in render number `frame`.
  void draw(const CameraView& view, const FrameLighting& light, int64_t frame);

  size_t terrainCount() const { return terrains_.size(); }

 private:
  // What a terrain's GL data was built from: grid and alpha-map sizes, and sums of the heights
  // and of each drawn layer's weights.
  using Fingerprint = std::array<double, 4 + kMaxLayers>;

  struct GpuTerrain {
    Ref<Terrain> owner;
    Fingerprint built{};
    GLuint vertexArray = 0, vertexBuffer = 0, indexBuffer = 0, weights = 0;
    GLsizei indexCount = 0;
    bool refused = false;  // its data cannot be drawn (logged once per fingerprint)
  };

  // The terrain's GL data, built or rebuilt as needed; null when it cannot be drawn.
  const GpuTerrain* prepare(const Terrain& terrain);
  void build(const Terrain& terrain, GpuTerrain& gpu);
  // Frees the data of destroyed terrains.
  void sweep(int64_t frame);
  static Fingerprint fingerprint(const Terrain& terrain);
  static void release(GpuTerrain& gpu);

  TextureCache& textures_;
  GlProgram program_;
  LightingUniforms lighting_;
  struct {
    GLint modelViewProjection, model, normalMatrix, extent, layerCount, tileScale, weights,
        layer[kMaxLayers];
  } uniforms_{};
  std::unordered_map<const Terrain*, GpuTerrain> terrains_;
  int64_t lastSweep_ = 0;
  // Scratch of a build; it only grows.
  std::vector<float> vertices_;
  std::vector<uint32_t> indices_;
  std::vector<uint8_t> texels_;
};

}  // namespace engine
