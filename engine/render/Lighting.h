#pragma once
// The light of one render, worked out once from the scene's sun and sky (or the renderer's
// settings without them) in linear light, and the uniforms of shaders/lighting.glsl that every
// lit program shares.

#include <GLES3/gl3.h>

#include "engine/math/Math.h"
#include "engine/render/GlResources.h"

namespace engine {

class DirectionalLight;
class Sky;
struct RenderSettings;

struct FrameLighting {
  Vec3 toSun{0.0f, 1.0f, 0.0f};  // unit
  Vec3 sunColor{0.8f};           // times the intensity, dimmed near the horizon
  Vec3 skyAmbient{0.25f};        // from above
  Vec3 groundAmbient{0.25f};     // from below
  Vec3 zenith{0.0f}, horizon{0.0f}, below{0.0f};
  float fogDensity = 0.0f;  // 1/m
  float exposure = 1.0f;
  float sunCos = 1.0f;  // cosine of the sun disc's angular radius
  bool sky = false;     // a Sky draws behind the world
  // Filled in by the shadow pass when the sun casts shadows this render.
  bool shadows = false;
  Mat4 shadowMatrix{1.0f};    // world to shadow-map coordinates, 0..1
  float shadowTexel = 0.0f;   // one texel, in map coordinates
  float shadowOffset = 0.0f;  // m along the normal a receiver looks up its shadow from
  GLuint shadowMap = 0;
  // Whether textures are sampled in linear light already (sRGB textures), else decoded by the
  // shaders.
  bool srgbTextures = true;
};

// The scene's light: from `sun` and `sky` where there are (either may be null), else from
// `settings`. A sun below the horizon gives no light; one low in the sky is warmer and dimmer.
FrameLighting frameLighting(const DirectionalLight* sun, const Sky* sky,
                            const RenderSettings& settings);

// The uniforms of lighting.glsl in one program.
class LightingUniforms {
 public:
  // Texture unit of the shadow map in every lit program.
  static constexpr GLint kShadowUnit = 7;

  explicit LightingUniforms(const GlProgram& program);
  // With the program in use: the render's light seen from `eye`, and its shadow map bound.
  void set(const FrameLighting& light, Vec3 eye) const;

 private:
  GLint eye_, toSun_, sunColor_, skyAmbient_, groundAmbient_, zenith_, horizon_, below_,
      fogDensity_, exposure_, shadows_, shadowMap_, shadowTexel_, shadowMatrix_, shadowOffset_,
      srgbTextures_;
};

}  // namespace engine
