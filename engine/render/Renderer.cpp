#include "engine/render/Renderer.h"

#include <GLES3/gl3.h>
#include <stb/stb_image_write.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <numbers>
#include <string>
#include <tuple>

#include <glm/gtc/matrix_inverse.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "engine/core/Errors.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/GlContext.h"
#include "engine/render/MeshRenderer.h"

namespace engine {
namespace {

Renderer* gCurrent = nullptr;

// Positions in the object's own space; normals at unit length.
struct Vertex {
  Vec3 position;
  Vec3 normal;
};

struct MeshData {
  std::vector<Vertex> vertices;
  std::vector<GLuint> indices;
};

MeshData boxMesh(Vec3 size) {
  MeshData m;
  const Vec3 half = size * 0.5f;
  // Each face: its normal and two axes spanning it.
  const Vec3 faces[6][3] = {{kRight, kUp, kForward}, {kLeft, kUp, kForward},
                            {kUp, kRight, kForward}, {kDown, kRight, kForward},
                            {kForward, kRight, kUp}, {kBack, kRight, kUp}};
  for (const auto& [n, u, v] : faces) {
    const auto base = static_cast<GLuint>(m.vertices.size());
    for (const auto& [su, sv] :
         {std::pair{-1.0f, -1.0f}, {1.0f, -1.0f}, {1.0f, 1.0f}, {-1.0f, 1.0f}})
      m.vertices.push_back({(n + u * su + v * sv) * half, n});
    for (GLuint i : {0u, 1u, 2u, 0u, 2u, 3u})
      m.indices.push_back(base + i);
  }
  return m;
}

MeshData planeMesh(float sizeX, float sizeZ) {
  const float x = sizeX * 0.5f, z = sizeZ * 0.5f;
  return {{{{-x, 0, -z}, kUp}, {{x, 0, -z}, kUp}, {{x, 0, z}, kUp}, {{-x, 0, z}, kUp}},
          {0, 1, 2, 0, 2, 3}};
}

// A capsule along y: two hemispheres of `radius` whose centres are `height - 2 * radius` apart,
// joined by a cylinder. A sphere is a capsule with no cylinder.
MeshData capsuleMesh(float radius, float height) {
  constexpr int kSlices = 32;
  constexpr int kHalfStacks = 8;  // rings from a pole to the equator
  const float offset = std::max(height * 0.5f - radius, 0.0f);
  MeshData m;
  int rings = 0;
  for (int half = 0; half < 2; ++half)
    for (int i = 0; i <= kHalfStacks; ++i, ++rings) {
      const float theta = std::numbers::pi_v<float> * 0.5f *
                          static_cast<float>(half * kHalfStacks + i) /
                          static_cast<float>(kHalfStacks);
      const float y = std::cos(theta), r = std::sin(theta);
      for (int j = 0; j <= kSlices; ++j) {
        const float phi = 2.0f * std::numbers::pi_v<float> * static_cast<float>(j) / kSlices;
        const Vec3 n{r * std::cos(phi), y, r * std::sin(phi)};
        m.vertices.push_back({n * radius + Vec3{0, half == 0 ? offset : -offset, 0}, n});
      }
    }
  constexpr GLuint kRow = kSlices + 1;
  for (GLuint ring = 0; ring + 1 < static_cast<GLuint>(rings); ++ring)
    for (GLuint j = 0; j < kSlices; ++j) {
      const GLuint a = ring * kRow + j, b = a + kRow;
      for (GLuint i : {a, b, a + 1, a + 1, b, b + 1})
        m.indices.push_back(i);
    }
  return m;
}

constexpr const char* kVertexShader = R"(#version 300 es
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
uniform mat4 uModelViewProjection;
uniform mat3 uNormalMatrix;
out vec3 vNormal;
void main() {
  vNormal = uNormalMatrix * aNormal;
  gl_Position = uModelViewProjection * vec4(aPosition, 1.0);
}
)";

constexpr const char* kFragmentShader = R"(#version 300 es
precision mediump float;
in vec3 vNormal;
uniform vec4 uColor;
uniform vec3 uToLight;
uniform vec3 uLightColor;
uniform vec3 uAmbient;
out vec4 fragColor;
void main() {
  float diffuse = max(dot(normalize(vNormal), uToLight), 0.0);
  fragColor = vec4(uColor.rgb * (uAmbient + uLightColor * diffuse), uColor.a);
}
)";

GLuint compile(GLenum type, const char* source) {
  const GLuint shader = glCreateShader(type);
  glShaderSource(shader, 1, &source, nullptr);
  glCompileShader(shader);
  GLint ok = GL_FALSE;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char log[1024] = {};
    glGetShaderInfoLog(shader, sizeof log, nullptr, log);
    glDeleteShader(shader);
    throw ArgumentError(std::string("A renderer shader does not compile: ") + log);
  }
  return shader;
}

Vec3 rgb(Rgba c) {
  return {c.r, c.g, c.b};
}

}  // namespace

struct Renderer::Mesh {
  GLuint vertexArray = 0;
  GLuint vertexBuffer = 0;
  GLuint indexBuffer = 0;
  GLsizei indexCount = 0;
};

struct Renderer::Gl {
  GLuint framebuffer = 0;
  GLuint colorBuffer = 0;
  GLuint depthBuffer = 0;
  GLuint program = 0;
  GLint modelViewProjection = -1, normalMatrix = -1, color = -1, toLight = -1, lightColor = -1,
        ambient = -1;
  // One mesh per distinct shape: (primitive, three size values).
  std::map<std::tuple<PrimitiveType, float, float, float>, Mesh> meshes;

  ~Gl() {
    for (auto& [key, m] : meshes) {
      glDeleteVertexArrays(1, &m.vertexArray);
      glDeleteBuffers(1, &m.vertexBuffer);
      glDeleteBuffers(1, &m.indexBuffer);
    }
    glDeleteProgram(program);
    glDeleteRenderbuffers(1, &colorBuffer);
    glDeleteRenderbuffers(1, &depthBuffer);
    glDeleteFramebuffers(1, &framebuffer);
  }
};

Rgba Image::at(int x, int y) const {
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
  context_ = std::make_unique<GlContext>();
  gl_ = std::make_unique<Gl>();

  glGenFramebuffers(1, &gl_->framebuffer);
  glBindFramebuffer(GL_FRAMEBUFFER, gl_->framebuffer);
  glGenRenderbuffers(1, &gl_->colorBuffer);
  glBindRenderbuffer(GL_RENDERBUFFER, gl_->colorBuffer);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, settings_.width, settings_.height);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER,
                            gl_->colorBuffer);
  glGenRenderbuffers(1, &gl_->depthBuffer);
  glBindRenderbuffer(GL_RENDERBUFFER, gl_->depthBuffer);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, settings_.width, settings_.height);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, gl_->depthBuffer);
  if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
    throw ArgumentError("The offscreen framebuffer is incomplete");

  const GLuint vs = compile(GL_VERTEX_SHADER, kVertexShader);
  GLuint fs = 0;
  try {
    fs = compile(GL_FRAGMENT_SHADER, kFragmentShader);
  } catch (...) {
    glDeleteShader(vs);
    throw;
  }
  gl_->program = glCreateProgram();
  glAttachShader(gl_->program, vs);
  glAttachShader(gl_->program, fs);
  glLinkProgram(gl_->program);
  glDeleteShader(vs);
  glDeleteShader(fs);
  GLint linked = GL_FALSE;
  glGetProgramiv(gl_->program, GL_LINK_STATUS, &linked);
  if (!linked) throw ArgumentError("The renderer's shader program does not link");
  gl_->modelViewProjection = glGetUniformLocation(gl_->program, "uModelViewProjection");
  gl_->normalMatrix = glGetUniformLocation(gl_->program, "uNormalMatrix");
  gl_->color = glGetUniformLocation(gl_->program, "uColor");
  gl_->toLight = glGetUniformLocation(gl_->program, "uToLight");
  gl_->lightColor = glGetUniformLocation(gl_->program, "uLightColor");
  gl_->ambient = glGetUniformLocation(gl_->program, "uAmbient");

  engine_.addSystem(FrameStep::Render, *this);
  gCurrent = this;
}

Renderer::~Renderer() {
  engine_.removeSystem(*this);
  if (gCurrent == this) gCurrent = nullptr;
  // GL objects go before their context, deleted in it; a context that can no longer be made
  // current goes with its objects at eglTerminate.
  try {
    context_->makeCurrent();
  } catch (const Error&) {
  }
  gl_.reset();
}

Renderer* Renderer::current() {
  return gCurrent;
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

const Renderer::Mesh& Renderer::meshFor(const MeshRenderer& r) {
  std::tuple<PrimitiveType, float, float, float> key{r.primitive, 0.0f, 0.0f, 0.0f};
  switch (r.primitive) {
    case PrimitiveType::Box:
      key = {r.primitive, r.size.x, r.size.y, r.size.z};
      break;
    case PrimitiveType::Plane:
      key = {r.primitive, r.size.x, 0.0f, r.size.z};
      break;
    case PrimitiveType::Sphere:
      key = {r.primitive, r.radius, 0.0f, 0.0f};
      break;
    case PrimitiveType::Capsule:
      key = {r.primitive, r.radius, r.height, 0.0f};
      break;
  }
  if (auto it = gl_->meshes.find(key); it != gl_->meshes.end()) return it->second;

  MeshData data;
  switch (r.primitive) {
    case PrimitiveType::Box:
      data = boxMesh(r.size);
      break;
    case PrimitiveType::Plane:
      data = planeMesh(r.size.x, r.size.z);
      break;
    case PrimitiveType::Sphere:
      data = capsuleMesh(r.radius, 2.0f * r.radius);
      break;
    case PrimitiveType::Capsule:
      data = capsuleMesh(r.radius, r.height);
      break;
  }
  Mesh m;
  glGenVertexArrays(1, &m.vertexArray);
  glBindVertexArray(m.vertexArray);
  glGenBuffers(1, &m.vertexBuffer);
  glBindBuffer(GL_ARRAY_BUFFER, m.vertexBuffer);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.vertices.size() * sizeof(Vertex)),
               data.vertices.data(), GL_STATIC_DRAW);
  glGenBuffers(1, &m.indexBuffer);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.indexBuffer);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER,
               static_cast<GLsizeiptr>(data.indices.size() * sizeof(GLuint)), data.indices.data(),
               GL_STATIC_DRAW);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                        reinterpret_cast<const void*>(offsetof(Vertex, position)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                        reinterpret_cast<const void*>(offsetof(Vertex, normal)));
  glBindVertexArray(0);
  m.indexCount = static_cast<GLsizei>(data.indices.size());
  return gl_->meshes.emplace(key, m).first->second;
}

void Renderer::render() {
  context_->makeCurrent();
  glBindFramebuffer(GL_FRAMEBUFFER, gl_->framebuffer);
  glViewport(0, 0, settings_.width, settings_.height);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LESS);
  // The z flip of the view mirrors winding, and planes are seen from both sides: no culling.
  glDisable(GL_CULL_FACE);

  cameras_.clear();
  meshRenderers_.clear();
  if (Scene* scene = engine_.scene())
    for (GameObject* root : scene->roots()) {
      // getComponentsInChildren empties its list first: gather each root's into a scratch one.
      root->getComponentsInChildren(cameraScratch_);
      cameras_.insert(cameras_.end(), cameraScratch_.begin(), cameraScratch_.end());
      root->getComponentsInChildren(meshScratch_);
      meshRenderers_.insert(meshRenderers_.end(), meshScratch_.begin(), meshScratch_.end());
    }
  std::erase_if(cameras_, [](Camera* c) { return !c->isActiveAndEnabled(); });
  std::erase_if(meshRenderers_, [](MeshRenderer* m) { return !m->isActiveAndEnabled(); });
  std::stable_sort(cameras_.begin(), cameras_.end(),
                   [](const Camera* a, const Camera* b) { return a->depth < b->depth; });

  if (cameras_.empty()) {
    // Nothing looks at the scene: the picture is black rather than last frame's.
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  }
  for (size_t i = 0; i < cameras_.size(); ++i)
    drawCamera(*cameras_[i], i == 0);
  glFlush();
}

void Renderer::drawCamera(const Camera& camera, bool clearColor) {
  GLbitfield clear = GL_DEPTH_BUFFER_BIT;
  if (clearColor) {
    const Rgba& c = camera.backgroundColor;
    glClearColor(c.r, c.g, c.b, c.a);
    clear |= GL_COLOR_BUFFER_BIT;
  }
  glClear(clear);

  glUseProgram(gl_->program);
  const Vec3 toLight = -normalizeSafe(settings_.lightDirection);
  glUniform3fv(gl_->toLight, 1, glm::value_ptr(toLight));
  const Vec3 lightColor = rgb(settings_.lightColor), ambient = rgb(settings_.ambientColor);
  glUniform3fv(gl_->lightColor, 1, glm::value_ptr(lightColor));
  glUniform3fv(gl_->ambient, 1, glm::value_ptr(ambient));

  const Mat4 viewProjection = this->viewProjection(camera);
  for (MeshRenderer* r : meshRenderers_) {
    const int layer = r->gameObject().layer();
    if (!(camera.cullingMask & (1u << layer))) continue;
    const Mesh& mesh = meshFor(*r);
    const Mat4& model = r->transform().localToWorldMatrix();
    const Mat4 mvp = viewProjection * model;
    // World-space normals: the inverse transpose keeps them perpendicular under uneven scale.
    const glm::mat3 normalMatrix = glm::inverseTranspose(glm::mat3(model));
    glUniformMatrix4fv(gl_->modelViewProjection, 1, GL_FALSE, glm::value_ptr(mvp));
    glUniformMatrix3fv(gl_->normalMatrix, 1, GL_FALSE, glm::value_ptr(normalMatrix));
    const Rgba& c = r->color;
    glUniform4f(gl_->color, c.r, c.g, c.b, c.a);
    glBindVertexArray(mesh.vertexArray);
    glDrawElements(GL_TRIANGLES, mesh.indexCount, GL_UNSIGNED_INT, nullptr);
  }
  glBindVertexArray(0);
}

Image Renderer::readPixels() {
  context_->makeCurrent();
  glBindFramebuffer(GL_FRAMEBUFFER, gl_->framebuffer);
  Image image;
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
  const Image image = readPixels();
  if (!stbi_write_png(path.string().c_str(), image.width, image.height, 4, image.pixels.data(),
                      image.width * 4))
    throw ArgumentError("Cannot write the screenshot " + path.string());
}

}  // namespace engine
