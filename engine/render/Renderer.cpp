#include "engine/render/Renderer.h"

#include <GLES3/gl3.h>
#include <stb/stb_image_write.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <fstream>
#include <sstream>
#include <string>

#include <glm/gtc/matrix_inverse.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "engine/core/Errors.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/particles/ParticleSystem.h"
#include "engine/render/Camera.h"
#include "engine/render/GlContext.h"
#include "engine/render/GlResources.h"
#include "engine/render/MeshCache.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/SpriteCache.h"
#include "engine/render/TerrainPass.h"
#include "engine/render/TextMesh.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Joystick.h"
#include "engine/ui/Label.h"
#include "engine/ui/Widget.h"

namespace engine {
namespace {

Renderer* gCurrent = nullptr;

// --- Shaders ---

constexpr const char* kLitVertex = R"(#version 300 es
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
uniform mat4 uModelViewProjection;
uniform mat4 uModel;
uniform mat3 uNormalMatrix;
out vec3 vNormal;
out vec3 vWorld;
void main() {
  vNormal = uNormalMatrix * aNormal;
  vWorld = (uModel * vec4(aPosition, 1.0)).xyz;
  gl_Position = uModelViewProjection * vec4(aPosition, 1.0);
}
)";

// Water: two crossing waves tilt the normal of a see-through plane over time, so its light
// moves while the surface stays flat. A triangle mesh is lit on the side it is seen from.
constexpr const char* kLitFragment = R"(#version 300 es
precision highp float;
in vec3 vNormal;
in vec3 vWorld;
uniform vec4 uColor;
uniform vec3 uToLight;
uniform vec3 uLightColor;
uniform vec3 uAmbient;
uniform vec3 uEye;
uniform float uTime;
uniform bool uRipple;
uniform bool uTwoSided;
out vec4 fragColor;
void main() {
  vec3 n = normalize(vNormal);
  if (uTwoSided) n = faceforward(n, vWorld - uEye, n);
  if (uRipple) {
    vec2 p = vWorld.xz;
    vec3 tilt = vec3(cos(p.x * 1.7 + uTime * 1.3) + 0.6 * cos((p.x + p.y) * 2.9 - uTime * 1.9), 0.0,
                     sin(p.y * 2.1 - uTime * 1.1) + 0.6 * sin((p.x - p.y) * 3.3 + uTime * 1.7));
    n = normalize(n + 0.12 * tilt);
  }
  float diffuse = max(dot(n, uToLight), 0.0);
  fragColor = vec4(uColor.rgb * (uAmbient + uLightColor * diffuse), uColor.a);
}
)";

// Flat quads of the canvas and of world text: a colour, a tinted sprite, or glyph coverage,
// optionally cut to the disc inscribed in the quad (uv 0..1 across it).
constexpr const char* kQuadVertex = R"(#version 300 es
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec2 aUv;
uniform mat4 uTransform;
out vec2 vUv;
void main() {
  vUv = aUv;
  gl_Position = uTransform * vec4(aPosition, 1.0);
}
)";

constexpr const char* kQuadFragment = R"(#version 300 es
precision mediump float;
in vec2 vUv;
uniform vec4 uColor;
uniform int uFill;  // 0 colour, 1 sprite, 2 glyphs
uniform bool uDisc;
uniform sampler2D uTexture;
out vec4 fragColor;
void main() {
  vec4 c = uColor;
  if (uFill == 1) c *= texture(uTexture, vUv);
  else if (uFill == 2) c.a *= texture(uTexture, vUv).r;
  if (uDisc) {
    float d = length(vUv * 2.0 - 1.0);
    c.a *= clamp((1.0 - d) / max(fwidth(d), 1e-4), 0.0, 1.0);  // a pixel-wide soft rim
  }
  // The empty parts of glyph quads must not hide what is drawn behind them later.
  if (c.a < 0.004) discard;
  fragColor = c;
}
)";

// Particles: one quad per particle, instanced, turned to face the camera; its alpha falls off
// from the centre and over the last fifth of its life.
constexpr const char* kParticleVertex = R"(#version 300 es
layout(location = 0) in vec2 aCorner;
layout(location = 1) in vec3 aCentre;
layout(location = 2) in vec3 aLife;  // age, lifetime, size
layout(location = 3) in vec4 aColor;
uniform mat4 uViewProjection;
uniform mat4 uModel;
uniform vec3 uRight;
uniform vec3 uUp;
out vec2 vCorner;
out vec4 vColor;
void main() {
  vec3 centre = (uModel * vec4(aCentre, 1.0)).xyz;
  float radius = 0.5 * aLife.z;
  float fade = aLife.y > 0.0 ? clamp((aLife.y - aLife.x) / (0.2 * aLife.y), 0.0, 1.0) : 1.0;
  vCorner = aCorner;
  vColor = vec4(aColor.rgb, aColor.a * fade);
  gl_Position = uViewProjection * vec4(centre + (uRight * aCorner.x + uUp * aCorner.y) * radius, 1.0);
}
)";

constexpr const char* kParticleFragment = R"(#version 300 es
precision mediump float;
in vec2 vCorner;
in vec4 vColor;
out vec4 fragColor;
void main() {
  float a = vColor.a * (1.0 - smoothstep(0.0, 1.0, length(vCorner)));
  if (a < 0.004) discard;
  fragColor = vec4(vColor.rgb, a);
}
)";

// The renderer hands the particle pool to GL as it is, one instance per particle.
static_assert(offsetof(Particle, lifetime) == offsetof(Particle, age) + sizeof(float) &&
                  offsetof(Particle, size) == offsetof(Particle, lifetime) + sizeof(float),
              "age, lifetime and size are read as one vec3");
static_assert(sizeof(Rgba) == 4 * sizeof(float), "a colour is read as a vec4");

enum QuadFill : GLint { kFillColor = 0, kFillSprite = 1, kFillGlyphs = 2 };

constexpr float kPressedShade = 0.75f;  // a held button's colour, times this
constexpr float kHandleShare = 0.5f;    // the joystick handle's size, of the base's
constexpr float kTimeWrap = 3600.0f;    // s; keeps the ripple's time precise in floats

Vec3 rgb(Rgba c) {
  return {c.r, c.g, c.b};
}

bool sees(const Camera& camera, const GameObject& object) {
  return (camera.cullingMask & (1u << object.layer())) != 0;
}

// A vertex array reading QuadVertex from `buffer`.
GLuint quadArray(GLuint buffer) {
  GLuint array = 0;
  glGenVertexArrays(1, &array);
  glBindVertexArray(array);
  glBindBuffer(GL_ARRAY_BUFFER, buffer);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(QuadVertex),
                        reinterpret_cast<const void*>(offsetof(QuadVertex, position)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(QuadVertex),
                        reinterpret_cast<const void*>(offsetof(QuadVertex, uv)));
  glBindVertexArray(0);
  return array;
}

std::string readFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw ArgumentError("The font " + path.string() + " cannot be opened");
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return std::move(bytes).str();
}

}  // namespace

struct Renderer::Gl {
  GLuint framebuffer = 0;
  GLuint colorBuffer = 0;
  GLuint depthBuffer = 0;

  GlProgram lit{"lit mesh", kLitVertex, kLitFragment};
  struct {
    GLint modelViewProjection, model, normalMatrix, color, toLight, lightColor, ambient, eye, time,
        ripple, twoSided;
  } litUniforms{};
  GlProgram quad{"quad", kQuadVertex, kQuadFragment};
  struct {
    GLint transform, color, fill, disc, texture;
  } quadUniforms{};
  GlProgram particle{"particle", kParticleVertex, kParticleFragment};
  struct {
    GLint viewProjection, model, right, up;
  } particleUniforms{};

  MeshCache meshes;
  SpriteCache sprites;
  TerrainPass terrains;
  GLuint atlasTexture = 0;

  StreamBuffer textBuffer, canvasBuffer, particleBuffer;
  GLuint textArray = 0, canvasArray = 0, particleArray = 0, cornerBuffer = 0;

  explicit Gl(const RenderSettings& settings) : sprites(settings.assetRoot) {
    glGenFramebuffers(1, &framebuffer);
    glGenRenderbuffers(1, &colorBuffer);
    glGenRenderbuffers(1, &depthBuffer);

    const GLuint l = lit.id();
    litUniforms = {glGetUniformLocation(l, "uModelViewProjection"),
                   glGetUniformLocation(l, "uModel"),
                   glGetUniformLocation(l, "uNormalMatrix"),
                   glGetUniformLocation(l, "uColor"),
                   glGetUniformLocation(l, "uToLight"),
                   glGetUniformLocation(l, "uLightColor"),
                   glGetUniformLocation(l, "uAmbient"),
                   glGetUniformLocation(l, "uEye"),
                   glGetUniformLocation(l, "uTime"),
                   glGetUniformLocation(l, "uRipple"),
                   glGetUniformLocation(l, "uTwoSided")};
    quadUniforms = {quad.uniform("uTransform"), quad.uniform("uColor"), quad.uniform("uFill"),
                    quad.uniform("uDisc"), quad.uniform("uTexture")};
    particleUniforms = {particle.uniform("uViewProjection"), particle.uniform("uModel"),
                        particle.uniform("uRight"), particle.uniform("uUp")};

    textArray = quadArray(textBuffer.id());
    canvasArray = quadArray(canvasBuffer.id());

    // Particles: the quad's corners per vertex, the rest per instance (pointed at per draw).
    const float corners[] = {-1, -1, 1, -1, -1, 1, 1, 1};
    glGenVertexArrays(1, &particleArray);
    glBindVertexArray(particleArray);
    glGenBuffers(1, &cornerBuffer);
    glBindBuffer(GL_ARRAY_BUFFER, cornerBuffer);
    glBufferData(GL_ARRAY_BUFFER, sizeof corners, corners, GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
    for (GLuint attribute : {1u, 2u, 3u}) {
      glEnableVertexAttribArray(attribute);
      glVertexAttribDivisor(attribute, 1);
    }
    glBindVertexArray(0);
  }

  ~Gl() {
    glDeleteVertexArrays(1, &textArray);
    glDeleteVertexArrays(1, &canvasArray);
    glDeleteVertexArrays(1, &particleArray);
    glDeleteBuffers(1, &cornerBuffer);
    glDeleteTextures(1, &atlasTexture);
    glDeleteRenderbuffers(1, &colorBuffer);
    glDeleteRenderbuffers(1, &depthBuffer);
    glDeleteFramebuffers(1, &framebuffer);
  }
};

Rgba PixelImage::at(int x, int y) const {
  if (x < 0 || y < 0 || x >= width || y >= height)
    throw OutOfRangeError("Pixel (" + std::to_string(x) + ", " + std::to_string(y) +
                          ") is outside the " + std::to_string(width) + "x" +
                          std::to_string(height) + " image");
  const uint8_t* p =
      &pixels[(static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4];
  return {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f};
}

Renderer::Renderer(Engine& engine, RenderSettings settings) : engine_(engine), settings_(settings) {
  if (settings_.width <= 0 || settings_.height <= 0)
    throw ArgumentError("The render size must be positive, got " + std::to_string(settings_.width) +
                        "x" + std::to_string(settings_.height));
  if (settings_.useCurrentContext) {
    if (!glGetString(GL_VERSION))
      throw ArgumentError(
          "The renderer was asked to draw with the current GL context, and none "
          "is current on this thread");
  } else {
    context_ = std::make_unique<GlContext>();
  }
  gl_ = std::make_unique<Gl>(settings_);
  allocateFramebuffer();
  engine_.input().setScreenSize(settings_.width, settings_.height);

  engine_.addSystem(FrameStep::Render, *this);
  gCurrent = this;
}

Renderer::~Renderer() {
  engine_.removeSystem(*this);
  if (gCurrent == this) gCurrent = nullptr;
  // GL objects go before their context, deleted in it; a context that can no longer be made
  // current goes with its objects at eglTerminate.
  try {
    makeCurrent();
  } catch (const Error&) {
  }
  gl_.reset();
}

Renderer* Renderer::current() {
  return gCurrent;
}

void Renderer::makeCurrent() {
  if (context_) context_->makeCurrent();
}

void Renderer::allocateFramebuffer() {
  glBindFramebuffer(GL_FRAMEBUFFER, gl_->framebuffer);
  glBindRenderbuffer(GL_RENDERBUFFER, gl_->colorBuffer);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, settings_.width, settings_.height);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER,
                            gl_->colorBuffer);
  glBindRenderbuffer(GL_RENDERBUFFER, gl_->depthBuffer);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, settings_.width, settings_.height);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, gl_->depthBuffer);
  if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
    throw ArgumentError("The offscreen framebuffer of " + std::to_string(settings_.width) + "x" +
                        std::to_string(settings_.height) + " is incomplete");
}

void Renderer::resize(int width, int height) {
  if (width <= 0 || height <= 0)
    throw ArgumentError("The render size must be positive, got " + std::to_string(width) + "x" +
                        std::to_string(height));
  makeCurrent();
  settings_.width = width;
  settings_.height = height;
  allocateFramebuffer();
  engine_.input().setScreenSize(width, height);
}

void Renderer::present(int drawableWidth, int drawableHeight) {
  // A headless context has no window to show the picture in.
  if (context_ || drawableWidth <= 0 || drawableHeight <= 0) return;
  glBindFramebuffer(GL_READ_FRAMEBUFFER, gl_->framebuffer);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
  glDisable(GL_SCISSOR_TEST);
  const bool sameSize = drawableWidth == settings_.width && drawableHeight == settings_.height;
  glBlitFramebuffer(0, 0, settings_.width, settings_.height, 0, 0, drawableWidth, drawableHeight,
                    GL_COLOR_BUFFER_BIT, sameSize ? GL_NEAREST : GL_LINEAR);
  glBindFramebuffer(GL_FRAMEBUFFER, gl_->framebuffer);
}

Mat4 Renderer::viewProjection(const Camera& camera) const {
  const Transform& t = camera.transform();
  // The view ignores the camera object's scale; engine space is left-handed (z forward) and
  // OpenGL's eye space looks down -z, so the view flips z.
  const Mat4 cameraToWorld = trs(t.position(), t.rotation(), kOne3);
  const Mat4 view = glm::scale(Mat4(1.0f), Vec3{1, 1, -1}) * glm::inverse(cameraToWorld);
  const float aspect = static_cast<float>(settings_.width) / static_cast<float>(settings_.height);
  const Mat4 projection = glm::perspectiveRH_NO(camera.fieldOfView * kDegToRad, aspect,
                                                camera.nearClip, camera.farClip);
  return projection * view;
}

const GlyphAtlas* Renderer::atlas() {
  if (atlas_ || fontFailed_) return atlas_.get();
  try {
    atlas_ = std::make_unique<GlyphAtlas>(readFile(settings_.fontPath));
  } catch (const Error& e) {
    fontFailed_ = true;
    log().error("ArgumentError: Text is not drawn: {} ({})", e.what(), settings_.fontPath.string());
    return nullptr;
  }
  glGenTextures(1, &gl_->atlasTexture);
  glBindTexture(GL_TEXTURE_2D, gl_->atlasTexture);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, atlas_->width(), atlas_->height(), 0, GL_RED,
               GL_UNSIGNED_BYTE, atlas_->coverage().data());
  glGenerateMipmap(GL_TEXTURE_2D);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  return atlas_.get();
}

void Renderer::render() {
  makeCurrent();
  ++renders_;
  gl_->meshes.sweep(renders_);
  gatherScene();
  uploadParticles();
  buildWorldText();

  glBindFramebuffer(GL_FRAMEBUFFER, gl_->framebuffer);
  glViewport(0, 0, settings_.width, settings_.height);
  // A window's context may carry other state; set everything the passes rely on.
  glDisable(GL_SCISSOR_TEST);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LESS);
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
  // Blending keeps the picture's alpha at 1 over an opaque background, so screenshots stay
  // opaque.
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  // The z flip of the view mirrors winding, and planes are seen from both sides: no culling.
  glDisable(GL_CULL_FACE);
  glActiveTexture(GL_TEXTURE0);

  glUseProgram(gl_->lit.id());
  const auto& u = gl_->litUniforms;
  const Vec3 toLight = -normalizeSafe(settings_.lightDirection);
  glUniform3fv(u.toLight, 1, glm::value_ptr(toLight));
  const Vec3 lightColor = rgb(settings_.lightColor), ambient = rgb(settings_.ambientColor);
  glUniform3fv(u.lightColor, 1, glm::value_ptr(lightColor));
  glUniform3fv(u.ambient, 1, glm::value_ptr(ambient));
  glUniform1f(u.time,
              static_cast<float>(std::fmod(engine_.time().time(), static_cast<double>(kTimeWrap))));

  if (cameras_.empty()) {
    // Nothing looks at the scene: the picture is black rather than last frame's.
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  }
  for (size_t i = 0; i < cameras_.size(); ++i)
    drawCamera(*cameras_[i], i == 0);
  if (const Canvas* canvas = Canvas::current()) {
    buildCanvas(*canvas);
    drawCanvas(*canvas);
  }
  glBindVertexArray(0);
  glFlush();
}

void Renderer::gatherScene() {
  cameras_.clear();
  meshRenderers_.clear();
  textMeshes_.clear();
  if (Scene* scene = engine_.scene())
    for (GameObject* root : scene->roots()) {
      // getComponentsInChildren empties its list first: gather each root's into a scratch one.
      root->getComponentsInChildren(cameraScratch_);
      cameras_.insert(cameras_.end(), cameraScratch_.begin(), cameraScratch_.end());
      root->getComponentsInChildren(meshScratch_);
      meshRenderers_.insert(meshRenderers_.end(), meshScratch_.begin(), meshScratch_.end());
      root->getComponentsInChildren(textScratch_);
      textMeshes_.insert(textMeshes_.end(), textScratch_.begin(), textScratch_.end());
    }
  std::erase_if(cameras_, [](Camera* c) { return !c->isActiveAndEnabled(); });
  std::erase_if(meshRenderers_, [](MeshRenderer* m) { return !m->isActiveAndEnabled(); });
  std::erase_if(textMeshes_, [](TextMesh* t) { return !t->isActiveAndEnabled(); });
  // Lowest depth first, ties in scene order. An insertion sort: cameras are few, and
  // std::stable_sort may take a buffer from the heap.
  for (size_t i = 1; i < cameras_.size(); ++i)
    for (size_t j = i; j > 0 && cameras_[j]->depth < cameras_[j - 1]->depth; --j)
      std::swap(cameras_[j], cameras_[j - 1]);
}

void Renderer::uploadParticles() {
  particleRuns_.clear();
  int total = 0;
  for (const ParticleSystem* system : ParticleSystem::all())
    if (system->isActiveAndEnabled() && system->particleCount() > 0) {
      particleRuns_.push_back({system, total, system->particleCount()});
      total += system->particleCount();
    }
  if (particleRuns_.empty()) return;
  // Every camera draws from this one upload.
  gl_->particleBuffer.reserve(static_cast<size_t>(total) * sizeof(Particle));
  for (const ParticleRun& run : particleRuns_)
    gl_->particleBuffer.write(static_cast<size_t>(run.first) * sizeof(Particle),
                              run.system->particles().data(),
                              static_cast<size_t>(run.count) * sizeof(Particle));
}

void Renderer::buildWorldText() {
  textRuns_.clear();
  textVertices_.clear();
  if (textMeshes_.empty()) return;
  const GlyphAtlas* font = atlas();
  if (!font) return;
  for (const TextMesh* t : textMeshes_) {
    if (t->text.empty() || !(t->characterSize > 0.0f)) continue;
    const auto first = static_cast<int>(textVertices_.size());
    font->layout(t->text, t->characterSize, textVertices_);
    textRuns_.push_back({t, first, static_cast<int>(textVertices_.size()) - first});
  }
  gl_->textBuffer.upload(textVertices_.data(), textVertices_.size() * sizeof(QuadVertex));
}

void Renderer::drawCamera(const Camera& camera, bool clearColor) {
  GLbitfield clear = GL_DEPTH_BUFFER_BIT;
  if (clearColor) {
    const Rgba& c = camera.backgroundColor;
    glClearColor(c.r, c.g, c.b, c.a);
    clear |= GL_COLOR_BUFFER_BIT;
  }
  glClear(clear);

  const Mat4 viewProjection = this->viewProjection(camera);
  drawOpaqueMeshes(camera, viewProjection);
  gl_->terrains.draw(camera, viewProjection, settings_, renders_);
  drawWorldText(camera, viewProjection);
  drawTranslucentMeshes(camera, viewProjection);
  drawParticles(camera, viewProjection);
}

void Renderer::drawMesh(const MeshRenderer& r, const Mat4& viewProjection, bool ripple) {
  const GpuMesh* mesh = gl_->meshes.meshFor(r, renders_);
  if (!mesh) return;
  const auto& u = gl_->litUniforms;
  const Mat4& model = r.transform().localToWorldMatrix();
  const Mat4 mvp = viewProjection * model;
  // World-space normals: the inverse transpose keeps them perpendicular under uneven scale.
  const glm::mat3 normalMatrix = glm::inverseTranspose(glm::mat3(model));
  glUniformMatrix4fv(u.modelViewProjection, 1, GL_FALSE, glm::value_ptr(mvp));
  glUniformMatrix4fv(u.model, 1, GL_FALSE, glm::value_ptr(model));
  glUniformMatrix3fv(u.normalMatrix, 1, GL_FALSE, glm::value_ptr(normalMatrix));
  glUniform4f(u.color, r.color.r, r.color.g, r.color.b, r.color.a);
  glUniform1i(u.ripple, ripple);
  glUniform1i(u.twoSided, r.primitive == PrimitiveType::Mesh);
  glBindVertexArray(mesh->vertexArray);
  glDrawElements(GL_TRIANGLES, mesh->indexCount, GL_UNSIGNED_INT, nullptr);
}

void Renderer::drawOpaqueMeshes(const Camera& camera, const Mat4& viewProjection) {
  glUseProgram(gl_->lit.id());
  const Vec3 eye = camera.transform().position();
  glUniform3fv(gl_->litUniforms.eye, 1, glm::value_ptr(eye));
  for (const MeshRenderer* r : meshRenderers_)
    if (r->color.a >= 1.0f && sees(camera, r->gameObject())) drawMesh(*r, viewProjection, false);
}

void Renderer::drawWorldText(const Camera& camera, const Mat4& viewProjection) {
  if (textRuns_.empty()) return;
  const auto& u = gl_->quadUniforms;
  glUseProgram(gl_->quad.id());
  glUniform1i(u.fill, kFillGlyphs);
  glUniform1i(u.disc, 0);
  glUniform1i(u.texture, 0);
  glBindTexture(GL_TEXTURE_2D, gl_->atlasTexture);
  glBindVertexArray(gl_->textArray);
  glEnable(GL_BLEND);
  // Signs sit on walls: pulled a little towards the viewer so the wall does not show through.
  glEnable(GL_POLYGON_OFFSET_FILL);
  glPolygonOffset(-1.0f, -1.0f);
  for (const TextRun& run : textRuns_) {
    if (!sees(camera, run.text->gameObject())) continue;
    const Mat4 mvp = viewProjection * run.text->transform().localToWorldMatrix();
    glUniformMatrix4fv(u.transform, 1, GL_FALSE, glm::value_ptr(mvp));
    const Rgba& c = run.text->color;
    glUniform4f(u.color, c.r, c.g, c.b, c.a);
    glDrawArrays(GL_TRIANGLES, run.first, run.count);
  }
  glDisable(GL_POLYGON_OFFSET_FILL);
  glDisable(GL_BLEND);
}

void Renderer::drawTranslucentMeshes(const Camera& camera, const Mat4& viewProjection) {
  translucent_.clear();
  const Vec3 eye = camera.transform().position();
  for (const MeshRenderer* r : meshRenderers_)
    if (r->color.a < 1.0f && sees(camera, r->gameObject()))
      translucent_.push_back({glm::distance(eye, r->transform().position()), r});
  if (translucent_.empty()) return;
  std::sort(translucent_.begin(), translucent_.end(),
            [](const Translucent& a, const Translucent& b) { return a.distance > b.distance; });
  glUseProgram(gl_->lit.id());
  glUniform3fv(gl_->litUniforms.eye, 1, glm::value_ptr(eye));
  glEnable(GL_BLEND);
  glDepthMask(GL_FALSE);
  for (const Translucent& t : translucent_)
    drawMesh(*t.renderer, viewProjection, t.renderer->primitive == PrimitiveType::Plane);
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
}

void Renderer::drawParticles(const Camera& camera, const Mat4& viewProjection) {
  if (particleRuns_.empty()) return;
  const auto& u = gl_->particleUniforms;
  glUseProgram(gl_->particle.id());
  glUniformMatrix4fv(u.viewProjection, 1, GL_FALSE, glm::value_ptr(viewProjection));
  const Vec3 right = camera.transform().right(), up = camera.transform().up();
  glUniform3fv(u.right, 1, glm::value_ptr(right));
  glUniform3fv(u.up, 1, glm::value_ptr(up));
  glBindVertexArray(gl_->particleArray);
  glBindBuffer(GL_ARRAY_BUFFER, gl_->particleBuffer.id());
  glEnable(GL_BLEND);
  glDepthMask(GL_FALSE);
  for (const ParticleRun& run : particleRuns_) {
    const ParticleSystem& system = *run.system;
    if (!sees(camera, system.gameObject())) continue;
    const Mat4 model = system.simulationSpace == ParticleSpace::Local
                           ? system.transform().localToWorldMatrix()
                           : Mat4(1.0f);
    glUniformMatrix4fv(u.model, 1, GL_FALSE, glm::value_ptr(model));
    // No base instance in GLES 3.0: the per-instance attributes start at the run instead.
    const size_t base = static_cast<size_t>(run.first) * sizeof(Particle);
    const auto at = [base](size_t member) { return reinterpret_cast<const void*>(base + member); };
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(Particle),
                          at(offsetof(Particle, position)));
    glVertexAttribPointer(2, 3, GL_FLOAT, GL_FALSE, sizeof(Particle), at(offsetof(Particle, age)));
    glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, sizeof(Particle),
                          at(offsetof(Particle, color)));
    glDrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, run.count);
  }
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
}

void Renderer::buildCanvas(const Canvas& canvas) {
  canvasDraws_.clear();
  canvasVertices_.clear();
  if (const Scene* scene = engine_.scene())
    for (const GameObject* root : scene->roots())
      addCanvasObject(*root, canvas);
}

// Depth-first, as the canvas finds presses: an object's own pieces, then its children over it.
void Renderer::addCanvasObject(const GameObject& object, const Canvas& canvas) {
  if (!object.activeInHierarchy() || object.destroying()) return;
  if (const Widget* widget = object.getComponent<Widget>()) {
    const Rect rect = canvas.pixelRect(*widget);
    const Joystick* stick = object.getComponent<Joystick>();
    if (stick && !stick->enabled()) stick = nullptr;
    Rgba handleColor{1.0f, 1.0f, 1.0f, 0.6f};

    const Image* image = object.getComponent<Image>();
    if (image && image->enabled()) {
      Rgba color = image->color;
      const Button* button = object.getComponent<Button>();
      if (button && button->enabled() && button->pressed())
        color = {color.r * kPressedShade, color.g * kPressedShade, color.b * kPressedShade,
                 color.a};
      const GLuint sprite = image->sprite.empty() ? 0 : gl_->sprites.texture(image->sprite, object);
      // A plain joystick base is round; a sprite brings its own shape.
      addCanvasQuad(rect.min, rect.max, color, sprite, stick && !sprite);
      handleColor = {lerp(color.r, 1.0f, 0.4f), lerp(color.g, 1.0f, 0.4f),
                     lerp(color.b, 1.0f, 0.4f), std::min(color.a + 0.2f, 1.0f)};
    }
    if (stick) {
      const Vec2 size = rect.size();
      const Vec2 half = Vec2(std::min(size.x, size.y) * kHandleShare * 0.5f);
      const Vec2 centre = rect.center() + stick->handleOffset() * canvas.scaleFactor();
      addCanvasQuad(centre - half, centre + half, handleColor, 0, true);
    }

    const Label* label = object.getComponent<Label>();
    const float lineHeight = label ? label->fontSize * canvas.scaleFactor() : 0.0f;
    if (label && label->enabled() && !label->text.empty() && lineHeight > 0.0f)
      if (const GlyphAtlas* font = atlas()) {
        const size_t first = canvasVertices_.size();
        font->layout(label->text, lineHeight, canvasVertices_);
        const Vec3 centre{rect.center(), 0.0f};
        for (size_t i = first; i < canvasVertices_.size(); ++i)
          canvasVertices_[i].position += centre;
        canvasDraws_.push_back({static_cast<int>(first),
                                static_cast<int>(canvasVertices_.size() - first), label->color,
                                gl_->atlasTexture, true, false});
      }
  }
  for (const Transform* child : object.transform().children())
    addCanvasObject(child->gameObject(), canvas);
}

void Renderer::addCanvasQuad(Vec2 min, Vec2 max, Rgba color, unsigned texture, bool disc) {
  const auto first = static_cast<int>(canvasVertices_.size());
  // Pictures keep their top row at v = 0.
  const QuadVertex bl{{min, 0}, {0, 1}}, br{{max.x, min.y, 0}, {1, 1}};
  const QuadVertex tr{{max, 0}, {1, 0}}, tl{{min.x, max.y, 0}, {0, 0}};
  for (const QuadVertex& v : {bl, br, tr, bl, tr, tl})
    canvasVertices_.push_back(v);
  canvasDraws_.push_back({first, 6, color, texture, false, disc});
}

void Renderer::drawCanvas(const Canvas& canvas) {
  if (canvasDraws_.empty()) return;
  gl_->canvasBuffer.upload(canvasVertices_.data(), canvasVertices_.size() * sizeof(QuadVertex));
  const auto& u = gl_->quadUniforms;
  glUseProgram(gl_->quad.id());
  // Canvas pixels from the bottom-left onto the whole picture.
  const Vec2 screen = glm::max(canvas.screenSize(), Vec2(1.0f));
  Mat4 toClip(1.0f);
  toClip[0][0] = 2.0f / screen.x;
  toClip[1][1] = 2.0f / screen.y;
  toClip[3][0] = -1.0f;
  toClip[3][1] = -1.0f;
  glUniformMatrix4fv(u.transform, 1, GL_FALSE, glm::value_ptr(toClip));
  glUniform1i(u.texture, 0);
  glBindVertexArray(gl_->canvasArray);
  glDisable(GL_DEPTH_TEST);
  glDepthMask(GL_FALSE);
  glEnable(GL_BLEND);
  for (const CanvasDraw& d : canvasDraws_) {
    glUniform4f(u.color, d.color.r, d.color.g, d.color.b, d.color.a);
    glUniform1i(u.fill, d.glyphs ? kFillGlyphs : (d.texture ? kFillSprite : kFillColor));
    glUniform1i(u.disc, d.disc);
    glBindTexture(GL_TEXTURE_2D, d.texture);
    glDrawArrays(GL_TRIANGLES, d.first, d.count);
  }
  glDisable(GL_BLEND);
  glDepthMask(GL_TRUE);
  glEnable(GL_DEPTH_TEST);
}

PixelImage Renderer::readPixels() {
  makeCurrent();
  glBindFramebuffer(GL_FRAMEBUFFER, gl_->framebuffer);
  PixelImage image;
  image.width = settings_.width;
  image.height = settings_.height;
  const size_t row = static_cast<size_t>(image.width) * 4;
  std::vector<uint8_t> bottomUp(row * static_cast<size_t>(image.height));
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, image.width, image.height, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
  // GL's first row is the bottom one; images start at the top.
  image.pixels.resize(bottomUp.size());
  for (int y = 0; y < image.height; ++y)
    std::copy_n(bottomUp.begin() + static_cast<std::ptrdiff_t>(row * static_cast<size_t>(y)), row,
                image.pixels.begin() +
                    static_cast<std::ptrdiff_t>(row * static_cast<size_t>(image.height - 1 - y)));
  return image;
}

void Renderer::saveScreenshot(const std::filesystem::path& path) {
  const PixelImage image = readPixels();
  if (!stbi_write_png(path.string().c_str(), image.width, image.height, 4, image.pixels.data(),
                      image.width * 4))
    throw ArgumentError("Cannot write the screenshot " + path.string());
}

}  // namespace engine
