/*
 * Reduces the sun, the sky or the fallback settings to one FrameLighting, then copies such a value
 * into a shader program's uniforms. Sun and sky are chosen independently, so a scene may take one
 * from a component and the other from the settings. frameLighting leaves the shadow fields and
 * srgbTextures at their defaults, so they have to be filled in before set is called.
 */
#include "engine/render/Lighting.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/type_ptr.hpp>

#include "engine/core/Transform.h"
#include "engine/render/ColorSpace.h"
#include "engine/render/Light.h"
#include "engine/render/Renderer.h"
#include "engine/render/Sky.h"

namespace engine {

FrameLighting frameLighting(const DirectionalLight* sun, const Sky* sky,
                            const RenderSettings& settings) {
  FrameLighting l;
  if (sun) {
    // forward is the way the light travels, so the direction to the sun is its opposite.
    l.toSun = -normalizeSafe(sun->transform().forward());
    // Through more air the low sun loses its blue first, and below the horizon it is gone.
    const float height = std::clamp(l.toSun.y, 0.0f, 1.0f);
    // Full strength is reached at a height of 0.2, about 11.5 degrees up; a height of 0.1 gives
    // half.
    const float strength = std::clamp(height * 5.0f, 0.0f, 1.0f);
    // The square root makes the colour whiten sooner than the light brightens: at strength 0.25
    // the mix is already halfway to white.
    const Vec3 warmth = glm::mix(Vec3{1.0f, 0.55f, 0.3f}, kOne3, std::sqrt(strength));
    l.sunColor = linearRgb(sun->color) * (std::max(sun->intensity, 0.0f) * strength) * warmth;
  } else {
    // The settings' light gets no dimming or warming near the horizon.
    l.toSun = -normalizeSafe(settings.lightDirection);
    l.sunColor = linearRgb(settings.lightColor);
  }
  if (sky) {
    l.sky = true;
    l.zenith = linearRgb(sky->zenithColor);
    l.horizon = linearRgb(sky->horizonColor);
    l.below = linearRgb(sky->groundColor);
    const float ambient = std::max(sky->ambientIntensity, 0.0f);
    l.skyAmbient = glm::mix(l.horizon, l.zenith, 0.5f) * ambient;
    l.groundAmbient = l.below * ambient;
    l.fogDensity = std::max(sky->fogDensity, 0.0f);
    l.exposure = std::max(sky->exposure, 0.0f);
    // sunSize is the disc's full width in degrees, hence the half: a size of 2 gives the cosine of
    // 1 degree.
    l.sunCos = std::cos(0.5f * std::clamp(sky->sunSize, 0.0f, 30.0f) * kDegToRad);
  } else {
    // Without a sky, both ambient directions match, and fog and exposure keep their defaults of 0
    // and 1.
    l.skyAmbient = l.groundAmbient = linearRgb(settings.ambientColor);
  }
  return l;
}

// A uniform the program lacks gets location -1, which the glUniform calls ignore, so a program may
// use only some of these.
LightingUniforms::LightingUniforms(const GlProgram& p)
    : eye_(p.uniform("uEye")),
      toSun_(p.uniform("uToSun")),
      sunColor_(p.uniform("uSunColor")),
      skyAmbient_(p.uniform("uSkyAmbient")),
      groundAmbient_(p.uniform("uGroundAmbient")),
      zenith_(p.uniform("uZenith")),
      horizon_(p.uniform("uHorizon")),
      below_(p.uniform("uBelow")),
      fogDensity_(p.uniform("uFogDensity")),
      exposure_(p.uniform("uExposure")),
      shadows_(p.uniform("uShadows")),
      shadowMap_(p.uniform("uShadowMap")),
      shadowTexel_(p.uniform("uShadowTexel")),
      shadowMatrix_(p.uniform("uShadowMatrix")),
      shadowOffset_(p.uniform("uShadowOffset")),
      srgbTextures_(p.uniform("uSrgbTextures")) {}

void LightingUniforms::set(const FrameLighting& l, Vec3 eye) const {
  glUniform3fv(eye_, 1, glm::value_ptr(eye));
  glUniform3fv(toSun_, 1, glm::value_ptr(l.toSun));
  glUniform3fv(sunColor_, 1, glm::value_ptr(l.sunColor));
  glUniform3fv(skyAmbient_, 1, glm::value_ptr(l.skyAmbient));
  glUniform3fv(groundAmbient_, 1, glm::value_ptr(l.groundAmbient));
  glUniform3fv(zenith_, 1, glm::value_ptr(l.zenith));
  glUniform3fv(horizon_, 1, glm::value_ptr(l.horizon));
  glUniform3fv(below_, 1, glm::value_ptr(l.below));
  glUniform1f(fogDensity_, l.fogDensity);
  glUniform1f(exposure_, l.exposure);
  glUniform1i(shadows_, l.shadows);
  glUniform1i(shadowMap_, kShadowUnit);
  glUniform1f(shadowTexel_, l.shadowTexel);
  glUniformMatrix4fv(shadowMatrix_, 1, GL_FALSE, glm::value_ptr(l.shadowMatrix));
  glUniform1f(shadowOffset_, l.shadowOffset);
  glUniform1i(srgbTextures_, l.srgbTextures);
  // Unit 0 is made active again so that later texture binds do not replace the shadow map.
  glActiveTexture(GL_TEXTURE0 + kShadowUnit);
  glBindTexture(GL_TEXTURE_2D, l.shadowMap);
  glActiveTexture(GL_TEXTURE0);
}

}  // namespace engine
